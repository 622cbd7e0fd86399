#pragma once
// The Swift pass tests: source in, one pass over the parsed module, the module printed as
// TypeScript (not minified), so that the markers the passes leave for the Swift printer show
// as they are.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "transforms/swift/chain_state.h"
#include "visit/visitors.h"

namespace zek::swift_pass_test {

using Pass = std::function<void(ast::Module&)>;

// The pass that walks the module's items with a fresh visitor V made from `args`.
template <typename V, typename... A>
Pass walk(A... args) {
  return [=](ast::Module& m) {
    V pass(args...);
    visit::visit_mut_with(m.body, pass);
  };
}

// The module of `src` (TypeScript without the dialect's restrictions) after `pass`, printed.
std::string ts_after(std::string_view src, const Pass& pass);
// The same printed as Kotlin: the typed printer that writes a property's accessors (until the
// Swift printer can show them).
std::string kotlin_after(std::string_view src, const Pass& pass);

// The road's preparation of `m` (parameter properties, nullable unions) and the declaration
// index it gives the chain: the index a test builds a chain from is the road's own.
swift::DeclIndex road_index(ast::Module& m);

struct Case {
  const char* src;
  const char* want;
};

// Each case's source through `pass`, printed, must be its `want`; a failure shows the text
// got as a C string literal.
void expect_table(std::initializer_list<Case> cases, const Pass& pass);
void expect_table(std::initializer_list<Case> cases, const Pass& pass,
                  std::string (*printer)(std::string_view, const Pass&));

}  // namespace zek::swift_pass_test
