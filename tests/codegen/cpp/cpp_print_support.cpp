/*
 * Parses a source snippet, prints the tree through CppEmitter and hands back the text, the
 * source-map points and the failing span as a Printed. cpp and expect_cases go through
 * print_module, while print_items drives one emitter over the items of a module in turn. A source
 * that cannot be registered or parsed is a test failure, but a refusal by the printer comes back
 * as text beginning "error: ", so that tests can compare it. pos_of and has_point then tie the two
 * sides together: one turns a place in the source into a position, the other looks for a point of
 * that position in the text.
 */
#include "cpp_print_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/comments.h"
#include "common/source_files.h"
#include "parser/context_flags.h"
#include "parser/entries.h"

namespace zek::cpp_test {

using namespace zek::ast;
using codegen::cpp::CppEmitter;
using codegen::cpp::EmitterConfig;

namespace {

// The C++ road's switches (decorators, imports without specifiers, literal types), and
// further ones so that every form the printer writes can be reached: no early errors,
// accessors in object literals, unions of any members.
parser::SourceSyntax syntax(bool jsx) {
  namespace sw = parser::syntax_switch;
  return parser::SourceSyntax::typescript()
      .with_switch(sw::jsx, jsx)
      .with_switch(sw::decorators, true)
      .with_switch(sw::no_early_errors, true)
      .with_switch(sw::allow_import_without_specifiers, true)
      .with_switch(sw::allow_complex_union_type, true)
      .with_switch(sw::allow_ts_lit_type, true);
}

// The module of `file`, printed; `comments` may be null.
Printed print_parsed(const SourceFile& file, const SourceFileMap& files, CommentStore* comments,
                     EmitterConfig config, bool jsx, const Prepare& prepare) {
  Printed out;
  // Set before the parse, so a result that stops early still carries the base that pos_of adds to
  // its offsets.
  out.start = file.start_pos().value;
  std::vector<parser::Error> errors;
  auto module = parser::parse_module_source(file, syntax(jsx), 9, comments, errors);
  // A tree that comes with parse errors counts as a failure too, so nothing half-read is ever
  // printed.
  if (!module || !errors.empty()) {
    // print_module compares against this exact string to report the failure; the two must change
    // together.
    out.text = "error: cannot parse";
    return out;
  }
  if (prepare) prepare(*module);
  std::string text;
  CppEmitter emitter(std::make_unique<codegen::BasicTextWriter>(text, &out.entries), comments, &files, config);
  auto r = emitter.emit_module(*module);
  // On failure the partial text is dropped, while the points recorded up to the stop remain in
  // out.entries.
  out.text = r ? text : "error: " + std::string(r.error().message);
  out.error_span = emitter.error_span();
  return out;
}

}  // namespace

Printed print_module(std::string_view src, EmitterConfig config, bool jsx, const Prepare& prepare) {
  SourceFileMap files;
  auto file = files.new_source_file(SourceName::anon(), std::string(src));
  if (!file) {
    ADD_FAILURE() << "cannot register source";
    return {};
  }
  CommentStore comments;
  Printed out = print_parsed(**file, files, &comments, config, jsx, prepare);
  if (out.text == "error: cannot parse") ADD_FAILURE() << "cannot parse: " << src;
  // A print without a comment store takes shorter ways through the printer: for a source
  // without comments it must give the same text and points.
  if (src.find("//") == std::string_view::npos && src.find("/*") == std::string_view::npos) {
    // This parses again and so runs `prepare` a second time, on a new tree: a callback must make
    // the same change on each run and must not use up what it captured.
    Printed bare = print_parsed(**file, files, nullptr, config, jsx, prepare);
    EXPECT_EQ(bare.text, out.text) << "printed without a comment store: " << src;
    EXPECT_TRUE(bare.entries == out.entries) << "points printed without a comment store: " << src;
  }
  return out;
}

std::string cpp(std::string_view src, bool jsx) { return print_module(src, {}, jsx).text; }

std::vector<Printed> print_items(std::string_view src) {
  SourceFileMap files;
  auto file = files.new_source_file(SourceName::anon(), std::string(src));
  if (!file) {
    ADD_FAILURE() << "cannot register source";
    return {};
  }
  std::vector<parser::Error> errors;
  auto module = parser::parse_module_source(**file, syntax(false), 9, nullptr, errors);
  if (!module || !errors.empty()) {
    ADD_FAILURE() << "cannot parse: " << src;
    return {};
  }
  std::string text;
  CppEmitter emitter(std::make_unique<codegen::BasicTextWriter>(text), nullptr, &files);
  std::vector<Printed> out;
  for (const ModuleItem& item : module->body) {
    Printed p;
    p.start = (*file)->start_pos().value;
    // All items append to the one `text`, so each item's share starts at the length before it.
    // After "f(1);\n" the next item starts at byte 6. What a failed item left behind also lies
    // before the next start and does not leak into it.
    const size_t before = text.size();
    auto r = emitter.emit_module_item(item);
    p.text = r ? text.substr(before) : "error: " + std::string(r.error().message);
    // Read after successes as well, which lets a test see how long the emitter keeps the span of
    // an earlier failure.
    p.error_span = emitter.error_span();
    out.push_back(std::move(p));
  }
  return out;
}

void expect_cases(std::initializer_list<Case> cases, bool jsx) {
  for (const Case& c : cases) {
    const std::string got = cpp(c.src, jsx);
    if (got == c.want) continue;
    std::string lit;
    for (char ch : got) {
      // Newline, quote and backslash are escaped so that the text can be pasted back as a `want`;
      // other bytes, a tab for instance, go in raw.
      if (ch == '\n') lit += "\\n";
      else if (ch == '"') lit += "\\\"";
      else if (ch == '\\') lit += "\\\\";
      else lit += ch;
    }
    ADD_FAILURE() << c.src << "\n want: " << c.want << "\n got:  " << got << "\n as literal: \"" << lit << "\"";
  }
}

ModuleItem namespace_item(const char* name, Opt<TsNamespaceContent> body) {
  TsModuleDecl d{SourceSpan(), false, false, IdentOrStr(Ident{SourceSpan(), Atom(name), false}), std::move(body)};
  return ModuleItem(Stmt(Decl(Box<TsModuleDecl>(std::move(d)))));
}

uint32_t pos_of(const Printed& p, std::string_view src, std::string_view needle, size_t from) {
  // A missing needle is reported without stopping the test, and the position returned then means
  // nothing.
  const size_t at = src.find(needle, from);
  EXPECT_NE(at, std::string_view::npos) << needle;
  return p.start + static_cast<uint32_t>(at);
}

bool has_point(const Printed& p, uint32_t pos, std::string_view at) {
  // Only the first occurrence is looked at, so `at` must be long enough to be found first at the
  // intended token.
  const size_t offset = p.text.find(at);
  if (offset == std::string::npos) return false;
  for (const SourceMapEntry& e : p.entries)
    if (e.pos == pos && e.offset == offset) return true;
  return false;
}

}  // namespace zek::cpp_test
