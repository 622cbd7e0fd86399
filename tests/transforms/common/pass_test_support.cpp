#include "pass_test_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ast/debug.h"
#include "codegen/js/emitter.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/text_writer.h"
#include "common/diagnostics.h"
#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::pass_test {

using namespace zek::ast;

Module parse(std::string_view src, CommentStore* comments) { return parse_allowing(src, {}, comments); }

Module parse_jsx(std::string_view src) { return parse_allowing(src, {}, nullptr, true); }

Module parse_allowing(std::string_view src, std::string_view allowed, CommentStore* comments, bool jsx) {
  SourceFile file(SourceName::anon(), std::string(src), SourcePos(1));
  std::vector<parser::Error> errors;
  auto syntax = parser::SourceSyntax::typescript().with_switch(1, true).with_switch(0, jsx);
  auto r = parser::parse_module_source(file, syntax, 9, comments, errors);
  std::erase_if(errors, [&](const parser::Error& e) { return !allowed.empty() && e.kind().name() == allowed; });
  if (!r || !errors.empty()) {
    ADD_FAILURE() << "cannot parse: " << src;
    return Module{};
  }
  return std::move(*r);
}

std::string dump(const Module& m) { return debug_text(m.body, true); }

std::string print(const Module& m, bool minify) {
  std::string out;
  codegen::EmitterConfig cfg;
  cfg.minify = minify;
  auto r = codegen::print_js_module(m, out, nullptr, nullptr, nullptr, cfg);
  if (!r) return "<print error: " + r.error().message + ">";
  return out;
}

std::string print_kotlin(const Module& m) {
  std::string text;
  std::vector<SourceMapEntry> entries;
  codegen::kotlin::KotlinEmitter emitter(
      std::make_unique<codegen::BasicTextWriter>(text, &entries, codegen::WriterDialect::Kotlin), nullptr, nullptr);
  auto r = emitter.emit_module_body(m);
  if (!r) return "<print error: " + r.error().message + ">";
  return text;
}

void expect_module(const Module& got, std::string_view expected, std::string_view label) {
  Module want = parse(expected);
  // Minified text leaves raw literal spellings aside, so generated and parsed literals
  // compare alike; the readable form is shown on a difference.
  if (print(got, true) != print(want, true)) {
    ADD_FAILURE() << label << "\n--- got:\n" << print(got, false) << "--- want:\n" << print(want, false);
  }
}

void expect_printed(const Module& got, std::string_view expected, std::string_view label) {
  std::string text = print(got, false);
  if (text != expected) ADD_FAILURE() << label << "\n--- got:\n" << text << "--- want:\n" << expected;
}

void expect_abort(const std::function<void()>& op, std::string_view message, std::string_view label) {
  try {
    op();
    ADD_FAILURE() << label << ": no abort, wanted \"" << message << "\"";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), message) << label;
  }
}

void expect_deterministic(std::string_view src, const std::function<void(Module&)>& pass, std::string_view label,
                          std::string_view allowed) {
  expect_deterministic_with_comments(src, [&](Module& m, CommentStore&) { pass(m); }, label, allowed);
}

void expect_deterministic_with_comments(std::string_view src,
                                        const std::function<void(Module&, CommentStore&)>& pass,
                                        std::string_view label, std::string_view allowed) {
  auto run = [&] {
    HygieneHolder h;
    CommentStore store;
    Module m = parse_allowing(src, allowed, &store);
    pass(m, store);
    return dump(m);
  };
  std::string first = run();
  EXPECT_EQ(run(), first) << label << ": second run differs";
  std::vector<std::string> outs(8);
  {
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < outs.size(); ++i) threads.emplace_back([&, i] { outs[i] = run(); });
  }
  for (const auto& o : outs) EXPECT_EQ(o, first) << label << ": a thread's run differs";
}

}  // namespace zek::pass_test
