#include "kotlin_print_support.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/comments.h"
#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::kotlin_test {

using namespace zek::ast;
using codegen::kotlin::EmitterConfig;
using codegen::kotlin::KotlinEmitter;

namespace {

parser::SourceSyntax syntax(bool jsx) {
  return parser::SourceSyntax::typescript().with_switch(1, true).with_switch(0, jsx);
}

}  // namespace

Printed print_module(std::string_view src, EmitterConfig config, bool jsx,
                     const std::function<void(Module&, KotlinEmitter&)>& prepare) {
  Printed out;
  SourceFileMap files;
  auto file = files.new_source_file(SourceName::anon(), std::string(src));
  if (!file) {
    ADD_FAILURE() << "cannot register source";
    return out;
  }
  out.source = std::string(src);
  out.start = (*file)->start_pos().value;
  CommentStore comments;
  std::vector<parser::Error> errors;
  auto module = parser::parse_module_source(**file, syntax(jsx), 9, &comments, errors);
  if (!module || !errors.empty()) {
    ADD_FAILURE() << "cannot parse: " << src;
    return out;
  }
  std::string text;
  KotlinEmitter emitter(std::make_unique<codegen::BasicTextWriter>(text, &out.entries, codegen::WriterDialect::Kotlin),
                        &comments, &files, config);
  if (prepare) prepare(*module, emitter);
  auto r = emitter.emit_module_body(*module);
  out.text = r ? text : "error: " + std::string(r.error().message);
  // A print without a comment store takes shorter ways through the printer: for a source
  // without comments it must give the same text and points.
  if (src.find("//") == std::string_view::npos && src.find("/*") == std::string_view::npos) {
    std::vector<parser::Error> again_errors;
    auto again = parser::parse_module_source(**file, syntax(jsx), 9, nullptr, again_errors);
    if (!again || !again_errors.empty()) {
      ADD_FAILURE() << "cannot parse again: " << src;
      return out;
    }
    std::string bare_text;
    std::vector<SourceMapEntry> bare_entries;
    KotlinEmitter bare(std::make_unique<codegen::BasicTextWriter>(bare_text, &bare_entries, codegen::WriterDialect::Kotlin),
                       nullptr, &files, config);
    if (prepare) prepare(*again, bare);
    auto bare_r = bare.emit_module_body(*again);
    EXPECT_EQ(bare_r ? bare_text : "error: " + std::string(bare_r.error().message), out.text)
        << "printed without a comment store: " << src;
    // A print that stops (too deep for the thread's stack) stops at another place.
    if (r) {
      EXPECT_TRUE(bare_entries == out.entries) << "points printed without a comment store: " << src;
    }
  }
  return out;
}

std::string kotlin(std::string_view src, EmitterConfig config, bool jsx) {
  return print_module(src, config, jsx).text;
}

std::string kotlin_expr(std::string_view src, EmitterConfig config, bool jsx) {
  std::string text = kotlin(std::string("(") + std::string(src) + ");", config, jsx);
  // The snippet is printed as a parenthesised expression statement: take the parentheses
  // and the line end off again.
  if (text.ends_with("\n")) text.pop_back();
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') return text.substr(1, text.size() - 2);
  return text;
}

}  // namespace zek::kotlin_test
