// Round trip: every parser fixture and a corpus of real library sources (rxjs, a
// development dependency: its TypeScript sources and its ES module build) is printed by the
// JavaScript printer and parsed again; the two trees must be equal apart from spans. Every
// source-map point recorded on the way must land on the token it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ast/equality.h"
#include "ast/span.h"
#include "print_support.h"
#include "visit/visitors.h"

namespace zek::codegen::testing {
namespace {

namespace fs = std::filesystem;
using namespace zek::ast;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

fs::path repo_root() { return fs::path(ZEK_FIXTURES_DIR).parent_path().parent_path(); }

std::vector<fs::path> files_under(const fs::path& dir, std::string_view ext) {
  std::vector<fs::path> out;
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool is_word_byte(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

// The token that starts at `at`: a word, or else one character.
std::string_view token_at(std::string_view text, size_t at) {
  if (at >= text.size()) return {};
  size_t end = at;
  while (end < text.size() && is_word_byte(static_cast<unsigned char>(text[end]))) ++end;
  if (end == at) ++end;
  return text.substr(at, end - at);
}

// Byte offset of an output line and UTF-16 column.
std::optional<size_t> output_offset(std::string_view out, const std::vector<size_t>& line_starts, uint32_t line,
                                    uint32_t column) {
  if (line >= line_starts.size()) return std::nullopt;
  size_t i = line_starts[line];
  uint32_t units = 0;
  while (units < column) {
    if (i >= out.size() || out[i] == '\n') return std::nullopt;
    unsigned char b = static_cast<unsigned char>(out[i]);
    size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    units += len == 4 ? 2 : 1;
    i += len;
  }
  return units == column ? std::optional<size_t>(i) : std::nullopt;
}

// A point names a start when the token after it in the output is the token after it in the
// source, and an end when the characters before it agree.
std::string check_points(std::string_view src, uint32_t file_start, std::string_view out,
                         const std::vector<SourceMapEntry>& entries) {
  std::vector<size_t> line_starts{0};
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n') line_starts.push_back(i + 1);
  }
  for (const SourceMapPlace& e : resolve_source_map_places(out, entries)) {
    size_t s = e.pos - file_start;
    auto o = output_offset(out, line_starts, e.line, e.column);
    if (s > src.size() || !o) return "point outside the texts at " + std::to_string(e.pos);
    // Modifiers the printer drops by design ("public" on a property, "type" on an import,
    // "abstract", "override") stand before the token the point names.
    for (;;) {
      std::string_view w = token_at(src, s);
      if (w != "public" && w != "type" && w != "abstract" && w != "override" && w != "declare") break;
      if (w == token_at(out, *o)) break;
      s += w.size();
      while (s < src.size() && std::isspace(static_cast<unsigned char>(src[s]))) ++s;
    }
    bool start = !token_at(src, s).empty() && token_at(src, s) == token_at(out, *o) &&
                 !std::isspace(static_cast<unsigned char>(out[*o]));
    bool end = s > 0 && *o > 0 && src[s - 1] == out[*o - 1] && !std::isspace(static_cast<unsigned char>(src[s - 1]));
    // The end of a statement that the source left to automatic semicolon insertion lands
    // after the semicolon the printer writes.
    end = end || (*o > 0 && out[*o - 1] == ';' && s > 0 && src[s - 1] != ';');
    // A do-while statement ends at its ")": the printer leaves its semicolon out.
    end = end || (s > 1 && *o > 0 && src[s - 1] == ';' && src[s - 2] == out[*o - 1] && out[*o - 1] == ')');
    // A negative number literal type starts, in the tree, at its digits after the "-".
    start = start || (*o + 1 < out.size() && out[*o] == '-' && s > 0 && src[s - 1] == '-' &&
                      token_at(src, s) == token_at(out, *o + 1));
    if (!start && !end) {
      auto around = [](std::string_view t, size_t at) {
        size_t from = at >= 20 ? at - 20 : 0;
        return std::string(t.substr(from, at - from)) + "|" + std::string(t.substr(at, 20));
      };
      return "point " + std::to_string(e.pos) + " at \"" + around(src, s) + "\" lands at " + std::to_string(e.line) +
             ":" + std::to_string(e.column) + " \"" + around(out, *o) + "\"";
    }
  }
  return "";
}

// The allow-list: what the printer drops by design, cleared from both trees before they are
// compared.
struct DroppedByDesign : visit::VisitMut {
  // "type" of type-only imports and exports: the printed modules are declarations whose
  // imports are all types anyway.
  void visit_mut_import_decl(ImportDecl& n) override {
    n.type_only = false;
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_import_named_specifier(ImportNamedSpecifier& n) override { n.is_type_only = false; }
  void visit_mut_named_export(NamedExport& n) override {
    n.type_only = false;
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_export_named_specifier(ExportNamedSpecifier& n) override { n.is_type_only = false; }
  void visit_mut_export_all(ExportAll& n) override { n.type_only = false; }
  // Type arguments of calls: the JavaScript printer leaves them to inference.
  void visit_mut_call_expr(CallExpr& n) override {
    n.type_args.reset();
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_opt_call(OptCall& n) override {
    n.type_args.reset();
    visit::visit_mut_children_with(n, *this);
  }
  // Class modifiers the printer does not write: abstract, optional, override, declare, and
  // "public" on a property.
  void visit_mut_class(Class& n) override {
    n.is_abstract = false;
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_class_method(ClassMethod& n) override {
    n.is_abstract = n.is_optional = n.is_override = false;
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_private_method(PrivateMethod& n) override {
    n.is_abstract = n.is_optional = n.is_override = false;
    n.accessibility.reset();
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_class_prop(ClassProp& n) override {
    n.is_abstract = n.is_optional = n.is_override = n.declare = n.definite = false;
    if (n.accessibility == AccessModifier::Public) n.accessibility.reset();
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_private_prop(PrivateProp& n) override {
    n.is_optional = n.is_override = n.definite = false;
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_constructor(Constructor& n) override {
    n.is_optional = n.is_override = false;
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_auto_accessor(AutoAccessor& n) override {
    n.type_ann.reset();
    n.accessibility.reset();
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_var_declarator(VarDeclarator& n) override {
    n.definite = false;
    visit::visit_mut_children_with(n, *this);
  }
};

void drop_by_design(ast::Module& m) {
  DroppedByDesign v;
  visit::visit_mut_with(m, v);
}

constexpr std::string_view kUnparsed = "the source does not parse: ";

// Prints a source, parses the text again and compares the trees; "" when all is well.
std::string round_trip(const std::string& src, parser::SourceSyntax syntax) {
  PrintOptions opts;
  opts.syntax = syntax;
  opts.source_map = true;
  ParsedSource first = parse_source(src, opts);
  if (!first.module) return std::string(kUnparsed) + first.errors;
  Printed printed = print_parsed(first, opts);
  if (printed.print_error) return "print failed: " + *printed.print_error;
  ParsedSource second = parse_source(printed.text, opts);
  if (!second.module) return "the printed text does not parse (" + second.errors + "):\n" + printed.text;
  drop_by_design(*first.module);
  drop_by_design(*second.module);
  bool same = ast::with_contexts_ignored([&] { return ast::equals_ignoring_spans(*first.module, *second.module); });
  if (!same) {
    // Name the first top-level item whose trees differ, as source and as printed.
    const auto& a = first.module->body;
    const auto& b = second.module->body;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      bool eq = ast::with_contexts_ignored([&] { return ast::equals_ignoring_spans(a[i], b[i]); });
      if (eq) continue;
      SourceSpan sa = ast::span_of(a[i]), sb = ast::span_of(b[i]);
      return "item " + std::to_string(i) + " differs:\n" + src.substr(sa.lo.value - 1, sa.hi.value - sa.lo.value) +
             "\n--- printed as ---\n" + printed.text.substr(sb.lo.value - 1, sb.hi.value - sb.lo.value);
    }
    return "the printed text has " + std::to_string(b.size()) + " items, the source " + std::to_string(a.size());
  }
  return check_points(src, 1, printed.text, printed.entries);
}

// TypeScript with decorators and literal types, without the dialect's restrictions.
parser::SourceSyntax ts() {
  return parser::SourceSyntax::typescript().with_switch(1, true).with_switch(3, true).with_switch(8, true);
}

TEST(RoundTrip, ParserFixtures) {
  const struct {
    const char* name;
    parser::SourceSyntax syntax;
  } fixtures[] = {
      {"valid_corpus.ts", ts()},
      {"typical_module.ts", ts()},
      {"valid_corpus.tsx", ts().with_switch(0, true)},
  };
  for (const auto& f : fixtures) {
    std::string src = read_file(fs::path(ZEK_FIXTURES_DIR) / "parser" / f.name);
    ASSERT_FALSE(src.empty()) << f.name;
    EXPECT_EQ(round_trip(src, f.syntax), "") << f.name;
  }
}

// The printers' benchmark module, printed without comments and with a source map, gives the
// text and the points it has always given (the fixture: the text, and a "position offset"
// line per point).
TEST(RoundTrip, TypicalModulePrintsItsKnownTextAndPoints) {
  const fs::path dir = fs::path(ZEK_FIXTURES_DIR);
  PrintOptions opts;
  opts.syntax = parser::SourceSyntax::typescript().with_switch(1, true).with_switch(3, true);
  opts.comments = false;
  opts.source_map = true;
  const Printed printed = print_source(read_file(dir / "parser" / "typical_module.ts"), opts);
  ASSERT_EQ(printed.parse_errors, "");
  ASSERT_FALSE(printed.print_error);
  EXPECT_EQ(printed.text, read_file(dir / "printer" / "typical_module.js"));
  std::string points;
  for (const SourceMapEntry& e : printed.entries) points += std::to_string(e.pos) + " " + std::to_string(e.offset) + "\n";
  EXPECT_EQ(points, read_file(dir / "printer" / "typical_module.points"));
}

// Items after the TypeScript module forms that start with "(" or "[" stay items of their own.
TEST(RoundTrip, ModuleFormsEndTheirStatement) {
  for (const char* src : {"export = x;\n(function () {})();", "import a = require('m');\n[1].forEach(f);",
                          "export as namespace N;\n(x);", "import b = A.B;\n(y);"}) {
    EXPECT_EQ(round_trip(src, ts()), "") << src;
  }
}

TEST(RoundTrip, LibraryCorpus) {
  fs::path lib = repo_root() / "node_modules" / "rxjs";
  auto ts_files = files_under(lib / "src", ".ts");
  auto js_files = files_under(lib / "dist" / "esm", ".js");
  ASSERT_GT(ts_files.size(), 100u) << "the corpus is missing: run scripts/setup.sh (npm ci) first";
  ASSERT_GT(js_files.size(), 100u) << "the corpus is missing: run scripts/setup.sh (npm ci) first";
  // Files the parser does not read are no printer matter; they are listed here with the
  // reason, so that a new one shows up.
  const std::vector<std::string> unparsed_expected = {
      // a computed property signature in an interface ([Symbol.observable]: ...)
      "src/internal/types.ts",
  };
  std::vector<std::string> unparsed;
  auto check = [&](const fs::path& p, parser::SourceSyntax syntax) {
    std::string r = round_trip(read_file(p), syntax);
    if (r.starts_with(kUnparsed)) unparsed.push_back(fs::relative(p, lib).generic_string());
    else EXPECT_EQ(r, "") << p;
  };
  for (const auto& p : ts_files) check(p, ts());
  for (const auto& p : js_files) check(p, parser::SourceSyntax::plain());
  EXPECT_EQ(unparsed, unparsed_expected);
}

}  // namespace
}  // namespace zek::codegen::testing

namespace zek::codegen::testing {
namespace {

// The ArkTS printer differs in a few forms only; its text of the same sources still parses.
TEST(RoundTrip, ArkTsTextParses) {
  const struct {
    const char* name;
    parser::SourceSyntax syntax;
  } fixtures[] = {
      {"valid_corpus.ts", ts()},
      {"typical_module.ts", ts()},
      {"valid_corpus.tsx", ts().with_switch(0, true)},
  };
  for (const auto& f : fixtures) {
    PrintOptions opts;
    opts.syntax = f.syntax;
    opts.printer = Printer::ArkTs;
    Printed printed = print_source(read_file(fs::path(ZEK_FIXTURES_DIR) / "parser" / f.name), opts);
    ASSERT_EQ(printed.parse_errors, "") << f.name;
    ParsedSource again = parse_source(printed.text, opts);
    EXPECT_EQ(again.errors, "") << f.name << ":\n" << printed.text;
  }
}

}  // namespace
}  // namespace zek::codegen::testing
