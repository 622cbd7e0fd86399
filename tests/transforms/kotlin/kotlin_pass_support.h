#pragma once
// The Kotlin pass tests: source in, one pass over the parsed module, the module printed as
// Kotlin (or as TypeScript, where the Kotlin printer would hide what the pass did).
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "tests/support/pass_harness.h"

namespace zek::kotlin_pass_test {

using Pass = std::function<void(ast::Module&)>;

// The module of `src` after `pass`, printed as Kotlin.
std::string kotlin_after(std::string_view src, const Pass& pass, bool jsx = false);
// The same printed as TypeScript (not minified).
std::string ts_after(std::string_view src, const Pass& pass, bool jsx = false);

struct Case {
  const char* src;
  const char* want;
};

// Each case's source through `pass`, printed by `printer` (kotlin_after or ts_after), must
// be its `want`; a failure shows the text got as a C string literal.
using Printer = std::string (*)(std::string_view, const Pass&, bool);
void expect_table(std::initializer_list<Case> cases, const Pass& pass, Printer printer, bool jsx = false);

using pass_test::wrap_in_namespace;

}  // namespace zek::kotlin_pass_test
