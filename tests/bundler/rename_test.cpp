// The bundle renamer by printing: modules resolved apart (as merging leaves them: same texts,
// different contexts), their items put together, the renamer run, the module printed.
#include "bundler/rename.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/hygiene.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {
namespace bundler_rename_test {

using namespace zek::ast;

// No resolve step is set: run resolves each module itself, with marks it picks, and the collector
// rows want their input unresolved.
const pass_test::Road kRoad{.loose = true};

// Gives the identifiers named `from` the text `to`, keeping their contexts: a free reference of
// one module placed inside another's function, as inlined aliases place them.
class Retext final : public visit::VisitMut {
 public:
  // Both texts are held as views, so what they point into must outlive the visitor; run passes the
  // views of a Case, which outlives it.
  Retext(std::string_view from, std::string_view to) : from_(from), to_(to) {}
  void visit_mut_ident(Ident& n) override {
    // Only the text changes. In the row that turns `b` into `a`, `return b + a` becomes two
    // identifiers spelled `a` that differ by context alone, and the renamer has to print them as
    // `a__1 + a`.
    if (n.sym.str() == from_) n.sym = Atom(to_);
  }

 private:
  std::string_view from_, to_;
};

struct Case {
  const char* name;
  // Each entry is parsed and resolved on its own, then the items are joined in this order. The
  // order matters to the expected names: of equal top-level bindings, the earlier one keeps the
  // text.
  std::vector<std::string_view> modules;
  std::string_view want;
  // Optional: after resolving, identifiers spelled `from` take the text `to`, keeping contexts.
  std::string_view from = {};
  // Read only when `from` is not empty; the change then applies to every module of the row.
  std::string_view to = {};
};

// A new name is the old text, `__` and a number counted up from 1 past names already held. In the
// row of many bindings the first `a` stays and the second becomes `a__1`; for the third, `a__2` is
// held by a binding and `a__3` by a free reference, so it gets `a__4`, and the last `a__5`. The
// suffix goes onto the whole text, so a source `a__1` that must move becomes `a__1__1`, not
// `a__2`.
const Case kCases[] = {
    {"two functions of one name: the first keeps it, each reference follows its binding",
     {"function f() {} f();", "function f() { return 1; } f();"},
     "function f() {} f(); function f__1() { return 1; } f__1();"},
    {"a binding never takes the name of a free reference, even where the two never meet",
     {"let x = 1; g(x);", "function h() { return x; }"},
     "let x__1 = 1; g(x__1); function h() { return x; }"},
    {"three bindings of one text in one scope", {"let a = 1;", "let a = 2;", "let a = 3;"},
     "let a = 1; let a__1 = 2; let a__2 = 3;"},
    {"a source name equal to an earlier new name moves on", {"let a = 1;", "let a = 2;", "let a__1 = 3;"},
     "let a = 1; let a__1 = 2; let a__1__1 = 3;"},
    {"many bindings of one text go past the names a binding or a free reference holds",
     {"let a = 1;", "let a__2 = 0; g(a__3);", "let a = 2;", "let a = 3;", "let a = 4;"},
     "let a = 1; let a__2 = 0; g(a__3); let a__1 = 2; let a__4 = 3; let a__5 = 4;"},
    {"an inner binding keeps its text when it does not see the outer one",
     {"let a = 1; function f() { let a = 2; return a; }"},
     "let a = 1; function f() { let a = 2; return a; }"},
    {"an inner binding moves when the outer binding of its text is used inside",
     {"let a = 1; function f() { let b = 2; return b + a; }"},
     "let a = 1; function f() { let a__1 = 2; return a__1 + a; }", "b", "a"},
    {"sibling functions keep their locals", {"function f() { let i = 0; } function g() { let i = 1; }"},
     "function f() { let i = 0; } function g() { let i = 1; }"},
    {"a shorthand pattern keeps its key", {"let a = 1;", "const { a } = o; g(a);"},
     "let a = 1; const { a: a__1 } = o; g(a__1);"},
    {"an exported binding that moves keeps its exported name", {"function f() {} f();", "export function f() {}"},
     "function f() {} f(); function f__1() {} export { f__1 as f };"},
    {"a top-level framework class keeps its name beside a free reference", {"class GenApp {}", "new GenApp();"},
     "class GenApp {} new GenApp();"},
    {"two framework classes visible together", {"class GenApp {}", "class GenApp { x = 1; }"},
     "class GenApp {} class GenApp__1 { x = 1; }"},
    {"a nested binding with a framework name moves where the framework's own reference is",
     {"function f() { const VueComponent = 1; g(VueComponent, X); } function h() { const VueComponent = 2; }"},
     "function f() { const VueComponent__1 = 1; g(VueComponent__1, VueComponent); } "
     "function h() { const VueComponent = 2; }",
     "X", "VueComponent"},
    {"eval keeps the names of its function and of the top level; other functions get runs of their own",
     {"let x = 0; function f() { let x = 1; eval('x'); } function g() { let y = 2; return y; }"},
     "let x = 0; function f() { let x = 1; eval('x'); } function g() { let y__1 = 2; return y__1; }"},
    {"eval in a nested unit: the eval-free arrow beside it gets its own run",
     {"function f() { eval(''); const k = (p) => p; }"},
     "function f() { eval(''); const k = (p__1) => p__1; }"},
    {"type references follow their aliases", {"type T = number; let a: T = 1;", "type T = string; let b: T = '';"},
     "type T = number; let a: T = 1; type T__1 = string; let b: T__1 = '';"},
    {"a member call of eval is no eval", {"let a = 1;", "let a = 2; o.eval(a);"},
     "let a = 1; let a__1 = 2; o.eval(a__1);"},
    {"a top-level binding takes a name an inner binding holds where the two never meet",
     {"let a = 1; function f() { let a__1 = 0; return a + a__1; }", "let a = 2; g(a);"},
     "let a = 1; function f() { let a__1 = 0; return a + a__1; } let a__1 = 2; g(a__1);"},
    {"an inner binding moves past the name a top-level binding it sees took",
     {"let a = 1;", "let a = 2; function f() { let a__1 = 0; return a + a__1; }"},
     "let a = 1; let a__1 = 2; function f() { let a__1__1 = 0; return a__1 + a__1__1; }"},
    {"a renamed exported declaration is exported under its name after it, before the next item",
     {"export let a = 1; export function f() { return a; }", "export let a = 2; export function f() { return a; } g();"},
     "export let a = 1; export function f() { return a; } let a__1 = 2; export { a__1 as a }; "
     "function f__1() { return a__1; } export { f__1 as f }; g();"},
};

// Walks the renamer's stretches of items last first, where run gives it a runner.
void backwards(size_t n, absl::FunctionRef<void(size_t)> f) {
  // The test compares before it decrements, so the unsigned index is safe at the end: n = 3 calls
  // 2, 1, 0, and n = 0 calls nothing.
  for (size_t i = n; i-- > 0;) f(i);
}

// Merges the row's modules, renames and returns the printed text. The caller must have a
// HygieneGlobals scope open, since the marks and contexts made here belong to it.
std::string run(const Case& c, bool stretches_backwards = false) {
  Module merged;
  // One mark for the free references of all modules, so the same free name in two modules is one
  // identifier. The other mark is made afresh for each module, which keeps their equally spelled
  // top-level bindings apart.
  const HygieneMark unresolved = HygieneMark::fresh();
  for (std::string_view src : c.modules) {
    Module m = pass_test::parse_module(src, kRoad);
    pass_test::resolve(m, pass_test::Marks{unresolved, HygieneMark::fresh()});
    // This has to follow resolving. Done earlier, `let b = 2; return b + a` would read `let a = 2;
    // return a + a`, and both references would bind to the inner variable.
    if (!c.from.empty()) {
      Retext retext(c.from, c.to);
      retext.visit_mut_module(m);
    }
    for (ModuleItem& item : m.body) merged.body.push_back(std::move(item));
  }
  PreservingRenamer renamer;
  // Both entries must give the same names; the first lets the test choose the order in which the
  // stretches are walked.
  if (stretches_backwards) renamer.rename_module(merged, backwards);
  else renamer.visit_mut_module(merged);
  return pass_test::print_module(merged, kRoad);
}

TEST(BundleRenamer, Rows) {
  for (const Case& c : kCases) {
    // Fresh hygiene state for each row, in force for both runs and for parsing their output again.
    HygieneGlobals globals;
    HygieneGlobals::Scope scope(globals);
    const std::string got = run(c);
    // The printed text is parsed again and compared, not the renamed tree, whose identifiers still
    // carry contexts: what counts is that the names alone tell the bindings apart.
    pass_test::expect_module(pass_test::parse_module(got, kRoad), c.want, kRoad, c.name, got);
    // The items' walks go by stretches, in any order.
    const std::string by_stretches = run(c, true);
    pass_test::expect_module(pass_test::parse_module(by_stretches, kRoad), c.want, kRoad, c.name, by_stretches);
  }
}

// The same merged module renames to the same text every time.
TEST(BundleRenamer, SameInputSameNames) {
  std::string first;
  for (int i = 0; i < 4; ++i) {
    HygieneGlobals globals;
    HygieneGlobals::Scope scope(globals);
    // `a` is declared three times, and `b` twice beside a free `b` in the last module, so several
    // names must move. The empty last text is `want`, which run does not read.
    const std::string got = run(Case{"", {"let a = 1; let b = 2;", "let b = 3; let a = 4;", "let a = 5; f(a, b);"}, ""});
    if (i == 0) first = got;
    EXPECT_EQ(got, first);
  }
}

// What the declaration collector records, names sorted, for each source (unresolved: every
// binding has the empty context, and nothing is kept apart).
struct DeclCase {
  const char* src;
  // The names joined by single spaces, empty when nothing is declared. The sort goes by bytes, so
  // capitals come first, as in "I T".
  const char* want;
};

// Some rows mark where recording stops: the parameter of a function type counts but that of an
// interface method does not, a method's parameter in an object literal counts but a setter's does
// not, and assignment targets, enum members and export specifiers add nothing.
const DeclCase kDeclCases[] = {
    {"let f: (a: number) => void;", "a f"},
    {"type T = U; interface I { m(p: T): void }", "I T"},
    {"f(a = 1); new C(b = g());", ""},
    {"[a = 1] = xs;", ""},
    {"import d, { x as y } from 'm'; import * as ns from 'n';", "d ns y"},
    {"try {} catch (e) { let z = e; }", "e z"},
    {"class C { constructor(p, public q) {} m(r) {} }", "C p q r"},
    {"({ set s(v) {}, m(w) {} });", "w"},
    {"const k = (a, { b, c = d }) => a;", "a b c k"},
    {"function g(x = y) {} const h = function named() {};", "g h named x"},
    {"enum E { A = B }", "E"},
    {"for (const v of vs) {} for (w in o) {}", "v"},
    {"export { a as b }; export default class D {}", "D"},
};

TEST(DeclaredBindingCollector, Rows) {
  for (const DeclCase& c : kDeclCases) {
    HygieneGlobals globals;
    HygieneGlobals::Scope scope(globals);
    Module m = pass_test::parse_module(c.src, kRoad);
    // Built without a mark, the collector keeps no declaration apart, so `preserved` must stay
    // empty below.
    DeclaredBindingCollector d;
    d.visit_module_items(m.body);
    std::vector<std::string> names;
    for (const IdentKey& k : d.bindings) names.push_back(std::string(k.sym.str()));
    // Sorted so that the expectation does not rest on the order in which the collector holds its
    // bindings.
    std::sort(names.begin(), names.end());
    std::string got;
    for (const std::string& n : names) got += (got.empty() ? "" : " ") + n;
    EXPECT_EQ(got, c.want) << c.src;
    EXPECT_TRUE(d.preserved.empty()) << c.src;
  }
}

// In a module with eval every declaration is kept apart, none is a plain binding.
TEST(DeclaredBindingCollector, EvalModeKeepsEveryDeclaration) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = pass_test::parse_module("function g() { let q = 1; } eval('');", kRoad);
  pass_test::resolve(m, pass_test::Marks::fresh());
  // Passing a mark is what differs from the rows above: declarations now go to `preserved` instead
  // of `bindings`.
  DeclaredBindingCollector d(HygieneMark::root());
  d.visit_module_items(m.body);
  EXPECT_TRUE(d.bindings.empty());
  // The two are `g` and `q`: the local of a nested function is kept as well, though the eval call
  // stands at the top level.
  EXPECT_EQ(d.preserved.size(), 2u);
}

}  // namespace
}  // namespace zek::bundler
