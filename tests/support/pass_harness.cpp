#include "tests/support/pass_harness.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "ast/debug.h"
#include "ast/equality.h"
#include "common/hygiene.h"
#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::pass_test {

using namespace zek::ast;

Module parse_module(std::string_view src) {
  SourceFile file(SourceName::anon(), std::string(src), SourcePos(1));
  std::vector<parser::Error> errors;
  auto syntax = parser::SourceSyntax::typescript().with_switch(1, true);
  auto r = parser::parse_module_source(file, syntax, 9, nullptr, errors);
  if (!r || !errors.empty()) {
    ADD_FAILURE() << "cannot parse: " << src;
    return Module{};
  }
  return std::move(*r);
}

void run_in_hygiene_scope(const std::function<void()>& f) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  f();
}

void expect_same_module(const Module& got, std::string_view expected, std::string_view src) {
  Module want = parse_module(expected);
  bool same = with_contexts_ignored([&] { return equals_ignoring_spans(got, want); });
  EXPECT_TRUE(same) << "source:   " << src << "\nexpected: " << expected << "\ngot:\n"
                    << debug_text(got, true) << "\nwanted:\n"
                    << debug_text(want, true);
}

}  // namespace zek::pass_test
