// The two context resetters: a resolved module, the resetter over its items, then the names
// that still carry a context (in walk order) and the item count.
#include "bundler/context_reset.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/hygiene.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {
namespace {

using namespace zek::ast;

struct Kept final : visit::Visit {
  std::string names;
  void visit_ident(const Ident& n) override {
    if (n.span.ctxt != HygieneContext::empty()) names += (names.empty() ? "" : " ") + std::string(n.sym.str());
  }
};

std::string kept_after(std::string_view src, const std::function<void(List<ModuleItem>&)>& reset) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = pass_test::parse_module(src, {.loose = true});
  pass_test::resolve(m, pass_test::Marks::fresh());
  const size_t items = m.body.size();
  reset(m.body);
  EXPECT_EQ(m.body.size(), items) << src;
  Kept k;
  k.visit_module(m);
  return k.names;
}

TEST(ContextResetters, Rows) {
  const struct {
    const char* src;
    const char* module_keeps;  // after the module resetter
  } rows[] = {
      {"type T = number; let a: T = 1; f(a);", "T T"},
      {"interface I { m(p: number): void } let x: I; x;", "I p I"},
      // An implements entry is reset as an expression; an index signature is type syntax.
      {"export default interface J {} class C implements J { [k: string]: unknown; }", "J k"},
      {"function g<P>(q: P): P { return q; } g(1);", "P P P"},
      {"import x, { y as z } from 'm'; enum E { A = x } a.b.c; z;", ""},
      {"lab: for (;;) { break lab; } class D { #p = 1; m() { return this.#p; } }", ""},
  };
  // The bundle resetter's stretches of items, in order and last first.
  const auto in_order = [](size_t n, absl::FunctionRef<void(size_t)> f) {
    for (size_t i = 0; i < n; ++i) f(i);
  };
  const auto backwards = [](size_t n, absl::FunctionRef<void(size_t)> f) {
    for (size_t i = n; i-- > 0;) f(i);
  };
  for (const auto& r : rows) {
    EXPECT_EQ(kept_after(r.src, reset_module_contexts), r.module_keeps) << r.src;
    EXPECT_EQ(kept_after(r.src, [&](List<ModuleItem>& items) { reset_bundle_contexts(items, in_order); }), "") << r.src;
    EXPECT_EQ(kept_after(r.src, [&](List<ModuleItem>& items) { reset_bundle_contexts(items, backwards); }), "") << r.src;
  }
}

}  // namespace
}  // namespace zek::bundler
