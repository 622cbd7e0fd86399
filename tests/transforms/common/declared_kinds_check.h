#pragma once
// A pass that names the kinds its hooks act on (kLeaveExprKinds and its siblings) is walked
// with its hooks called for those kinds only, so a kind it acts on but left out of the
// declaration would silently not be rewritten. The check runs a pass twice over every source:
// once walked as its own type (the declaration honoured) and once in the walks' unknown state,
// where every hook is called for every kind. The printed trees must be the same.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pass_test_support.h"
#include "visit/visitors.h"

namespace zek::pass_test {

// Sources holding the expression and statement kinds the target passes act on, and kinds
// around them that they do not.
inline constexpr std::string_view kDeclaredKindSources[] = {
    "let a = 1; let b = 2.5; a += b; a **= 2; a = a + b * 3 - (a / b); c = !d; e = ~a; a >>>= 1;",
    "let m: Map; let s: Set = new Set(); x instanceof Map; y instanceof Array; el.getAndroidView();",
    "if (a) f(); else if (b) g(); else { h(); } const r = /ab+c/g; q = a ? /x/ : 'y';",
    "for (const k in o) { f(k); } for (const v of xs) g(v); outer: for (let i = 0; i < n; i++) { if (i) continue outer; }",
    "while (a) { a--; } do { b++; } while (b < 3); switch (x) { case 1: y(); case 2: break; default: z(); }",
    "blk: { if (a) break blk; f(); } lp: while (a) { switch (b) { case 1: continue lp; default: break lp; } }",
    "typeof x === 'string'; typeof y == 'number' && typeof z !== 'boolean'; const t = typeof w;",
    "function f(n: number): number { return n * 2 + Number('3'); } const g = (x) => x + 1; new Foo(1, 2);",
    "kiv_request('a', 1).then((r) => r); kiv.request(x, f(y)); class C { m() { return this.v++; } }",
    "a?.b?.c; a?.[k]; a?.b(); x = o.p?.[i]?.q; Number.MAX_VALUE; Number.isNaN(v); -Number.EPSILON;",
    "const o = { a: 1, b: [1, 2], 'c d': { e: 2 } }; const arr = xs as number[]; const n = v as any as Foo;",
    "const d = new Date(); const ar = new Array<number>(3); const st = new Set<string>(); const i = f<number>;",
    "async function h() { const r = await p; return await q(r); } const fe = function (x?: number) { return this.y + x; };",
    "const j = JSON.parse(s) as Foo; z instanceof Bar<number>; mapOf(a, b); Css.Color.red; C.prototype;",
};

template <typename Make>
std::string run_declared(std::string_view src, Make& make, bool typed) {
  auto m = parse(src);
  auto pass = make(m);
  // Marked as found with nothing kept: the typed entries (also those a pass calls on itself)
  // leave it so, and every hook is called for every kind.
  if (!typed) pass.walk_state.kept = visit::kWalkFound;
  for (auto& item : m.body) {
    if (typed) visit::visit_mut_with(item, pass);
    else visit::visit_mut_with(item, static_cast<visit::VisitMut&>(pass));
  }
  if (typed) {
    EXPECT_NE(pass.walk_state.kept, 0u) << "the typed walk did not know the pass's type";
  }
  return print(m, false);
}

// `make(module)` gives the pass for one run over `module`.
template <typename Make>
void expect_declared_kinds_cover(std::string_view name, Make make) {
  for (std::string_view src : kDeclaredKindSources)
    EXPECT_EQ(run_declared(src, make, true), run_declared(src, make, false)) << name << ": " << src;
}

}  // namespace zek::pass_test
