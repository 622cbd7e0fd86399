/*
 * Adapts the shared pass harness to the calls the pass tests make. The parse helpers all end in
 * parse_allowing and the print helpers in print_module, differing only in the Road options they
 * set. The determinism check repeats the whole cycle of parse, pass and dump and compares the
 * dumps as strings.
 */
#include "pass_test_support.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "ast/debug.h"
#include "common/diagnostics.h"
#include "tests/support/pass_harness.h"

namespace zek::pass_test {

using namespace zek::ast;

Module parse(std::string_view src, CommentStore* comments) { return parse_allowing(src, {}, comments); }

Module parse_jsx(std::string_view src) { return parse_allowing(src, {}, nullptr, true); }

Module parse_allowing(std::string_view src, std::string_view allowed, CommentStore* comments, bool jsx) {
  return parse_module(src, Road{.jsx = jsx, .allowed_report = allowed}, comments);
}

std::string dump(const Module& m) { return debug_text(m.body, true); }

// Works byte by byte and escapes just three characters, so a"b becomes a\"b, while a tab passes
// through as it is.
std::string c_literal(std::string_view text) {
  std::string lit;
  for (char ch : text) {
    if (ch == '\n') lit += "\\n";
    else if (ch == '"') lit += "\\\"";
    else if (ch == '\\') lit += "\\\\";
    else lit += ch;
  }
  return lit;
}

std::string print(const Module& m, bool minify) { return print_module(m, Road{.minify = minify}); }

std::string print_kotlin(const Module& m) { return print_module(m, Road{.printer = Printer::Kotlin}); }

void expect_module(const Module& got, std::string_view expected, std::string_view label) {
  expect_module(got, expected, Road{}, label);
}

void expect_module_with_types(const Module& got, std::string_view expected, std::string_view label) {
  // The expected source goes through the same parser and printer as the result, so its layout
  // doesn't matter, but it must parse without reports.
  Module want = parse(expected);
  std::string got_text = print(got, false);
  std::string want_text = print(want, false);
  if (got_text != want_text) ADD_FAILURE() << label << "\n--- got:\n" << got_text << "--- want:\n" << want_text;
}

void expect_printed(const Module& got, std::string_view expected, std::string_view label) {
  expect_module(got, expected, Road{.want = Want::Text}, label);
}

void expect_abort(const std::function<void()>& op, std::string_view message, std::string_view label) {
  try {
    op();
    // Reached only when op returns normally. An exception of a type other than InternalError is
    // not caught here and goes on to the caller.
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
    // Declared first, so fresh globals are in place for the parse and the pass and outlive the
    // module and the comments.
    HygieneHolder h;
    CommentStore store;
    Module m = parse_allowing(src, allowed, &store);
    pass(m, store);
    return dump(m);
  };
  std::string first = run();
  EXPECT_EQ(run(), first) << label << ": second run differs";
  // Sized before the threads start: each one writes its own element, and the vector never
  // reallocates under them.
  std::vector<std::string> outs(8);
  {
    // The jthreads join when this block ends, so outs is complete before it is read below. The
    // index is captured by value because the loop goes on changing it.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < outs.size(); ++i) threads.emplace_back([&, i] { outs[i] = run(); });
  }
  for (const auto& o : outs) EXPECT_EQ(o, first) << label << ": a thread's run differs";
}

}  // namespace zek::pass_test
