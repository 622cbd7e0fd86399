#pragma once
// The pass tests' harness: source in, passes run over the whole module, the result compared
// with the expected source (both read by the parser; positions and hygiene contexts aside).
#include <functional>
#include <string>
#include <string_view>

#include "ast/nodes.h"

namespace zek::pass_test {

// The module read from `src` (TypeScript syntax); a parse failure fails the calling test.
ast::Module parse_module(std::string_view src);

// Runs `run` over the module of `src` inside a hygiene store, and checks that the result is
// the module of `expected`. On a difference the message shows both trees' debug forms.
template <typename Run>
void expect_pass(std::string_view src, std::string_view expected, Run&& run);

// Implementation details of expect_pass.
void run_in_hygiene_scope(const std::function<void()>& f);
void expect_same_module(const ast::Module& got, std::string_view expected, std::string_view src);

template <typename Run>
void expect_pass(std::string_view src, std::string_view expected, Run&& run) {
  run_in_hygiene_scope([&] {
    ast::Module m = parse_module(src);
    run(m);
    expect_same_module(m, expected, src);
  });
}

}  // namespace zek::pass_test
