/*
 * Turns a TypeScript snippet into Swift text and source-map points for the printer tests.
 * `print_module` does the work: it parses, lets the caller reshape the tree, prints, and for a
 * source without comments repeats all of it to check that the item-releasing print agrees. The
 * other printing helpers trim or forward its text, and `points_of` reads the source, start and
 * entries it stored. A source that cannot be registered or parsed is recorded as a test failure; a
 * failed print comes back as the text.
 */
#include "swift_print_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/comments.h"
#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::swift_test {

using namespace zek::ast;
using codegen::swift::EmitterConfig;
using codegen::swift::SwiftEmitter;

namespace {

parser::SourceSyntax syntax(bool jsx) { return parser::SourceSyntax::typescript().with_switch(1, true).with_switch(0, jsx); }

// With `spent`, the module's items go as they are printed, as a large bundle's do.
std::string print_with(Module& m, CommentStore* comments, const SourceFileMap& files, EmitterConfig config,
                       std::vector<SourceMapEntry>& entries, bool spent = false) {
  std::string text;
  SwiftEmitter emitter(std::make_unique<codegen::BasicTextWriter>(text, &entries), comments, &files, config);
  auto r = spent ? emitter.emit_spent_module_body(m) : emitter.emit_module_body(m);
  return r ? text : "error: " + std::string(r.error().message);
}

}  // namespace

Printed print_module(std::string_view src, EmitterConfig config, bool jsx, const Prepare& prepare) {
  Printed out;
  SourceFileMap files;
  auto file = files.new_source_file(SourceName::custom("input.ts"), std::string(src));
  if (!file) {
    ADD_FAILURE() << "cannot register source";
    return out;
  }
  out.source = std::string(src);
  // Positions in the tree and the points count from here, not from zero, so `points_of` adds it to
  // an offset in the source.
  out.start = (*file)->start_pos().value;
  CommentStore comments;
  std::vector<parser::Error> errors;
  auto module = parser::parse_module_source(**file, syntax(jsx), 9, &comments, errors);
  if (!module || !errors.empty()) {
    std::string why;
    for (const auto& e : errors) why += " " + e.message();
    if (!module) why += " " + module.error().message();
    ADD_FAILURE() << "cannot parse:" << why << "\n" << src;
    return out;
  }
  if (prepare) prepare(*module, &comments);
  // Asked after `prepare`, so comments it adds count too and rule out the second print.
  const bool has_comments = !comments.empty();
  out.text = print_with(*module, &comments, files, config, out.entries);
  if (!has_comments) {
    std::vector<parser::Error> again_errors;
    // A fresh tree, because `prepare` has already reshaped the first one. It comes from the same
    // registered file, which keeps the positions equal and the points comparable.
    auto again = parser::parse_module_source(**file, syntax(jsx), 9, nullptr, again_errors);
    if (!again || !again_errors.empty()) {
      ADD_FAILURE() << "cannot parse again: " << src;
      return out;
    }
    if (prepare) prepare(*again, nullptr);
    // The second print lets go of the items as it goes, as a large bundle's print does (which
    // has no comments either): the text and the points are the same.
    std::vector<SourceMapEntry> bare_entries;
    EXPECT_EQ(print_with(*again, nullptr, files, config, bare_entries, true), out.text)
        << "printed without a comment store: " << src;
    if (!out.text.starts_with("error:")) {
      EXPECT_TRUE(bare_entries == out.entries) << "points printed without a comment store: " << src;
    }
  }
  return out;
}

std::string swift(std::string_view src, EmitterConfig config, bool jsx) { return print_module(src, config, jsx).text; }

std::string swift_expr(std::string_view src, EmitterConfig config, bool jsx) {
  // The parentheses make a snippet such as `{}` or `function () {}` parse as an expression, not as
  // a block or a declaration.
  std::string text = swift(std::string("(") + std::string(src) + ");", config, jsx);
  if (text.ends_with("\n")) text.pop_back();
  // Takes off one outer pair only: "(a)" becomes "a", and text without the pair is returned whole.
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') return text.substr(1, text.size() - 2);
  return text;
}

std::string points_of(const Printed& p, std::initializer_list<const char*> needles) {
  std::string out;
  const auto places = resolve_source_map_places(p.text, p.entries);
  for (const char* n : needles) {
    // Each needle has to occur in the source, since the result of `find` is used unchecked.
    const size_t off = p.source.find(n);
    const uint32_t pos = p.start + static_cast<uint32_t>(off);
    out += n;
    out += "@";
    bool found = false;
    // When several points share a position, the first one in the list is reported.
    for (const auto& e : places) {
      if (e.pos == pos) {
        out += std::to_string(e.line) + ":" + std::to_string(e.column);
        found = true;
        break;
      }
    }
    if (!found) out += "none";
    // The space follows the last item as well, so expected strings end in one, as in "x@none ".
    out += " ";
  }
  return out;
}

EmitterConfig plugin_config() {
  EmitterConfig c;
  c.is_plugin = true;
  return c;
}

EmitterConfig pure_swift_config() {
  EmitterConfig c;
  c.is_pure_swift = true;
  return c;
}

}  // namespace zek::swift_test
