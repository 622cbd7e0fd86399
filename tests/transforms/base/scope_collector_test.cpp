// The renaming's scope tree, by printing: source in (unresolved, so names are plain texts),
// the collector run over the module's items, the tree out as
//   F|B(queue; sorted set){children}
// for function and block scopes.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/transforms/base/support.h"
#include "transforms/base/scope_collector.h"

using namespace zek;
using namespace zek::base_test;
using namespace zek::transforms;

namespace transforms_base_scope_collector_test {

// Source text is parsed and walked into a tree of scopes, which is then flattened to one line and
// compared with the expected shape. In each scope the queue holds the names bound there, in the
// order recorded, while the set also holds names that are merely used. The walk must be finished
// before the root scope is moved out of the collector. Later tests go past the shape: they fold
// scopes without bindings, gather names upward and ask whether a new name is free.
std::string tree(const ScopeNode& s) {
  std::string out = s.scope_kind == ScopeNodeKind::FunctionScope ? "F(" : "B(";
  for (size_t i = 0; i < s.rename_queue.size(); ++i) out += (i ? " " : "") + s.rename_queue[i].sym.to_string();
  std::vector<std::string> set;
  for (const IdentKey& k : s.name_set) set.push_back(k.sym.to_string());
  // The set is sorted so that the text does not depend on its iteration order; the queue is left
  // alone because its order is part of what is tested.
  std::sort(set.begin(), set.end());
  out += ";";
  for (const std::string& n : set) out += " " + n;
  out += ")";
  if (!s.child_scopes.empty()) {
    out += "{";
    for (size_t i = 0; i < s.child_scopes.size(); ++i) out += (i ? " " : "") + tree(*s.child_scopes[i]);
    out += "}";
  }
  return out;
}

ScopeNode collect(const char* source, bool catch_params_outside = false, bool fold = false) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = parse_module(source, true, true);
  ScopeBindingCollector c(HygieneMark::root(), catch_params_outside);
  // Folding is chosen before the first item is visited, since it decides which scopes the walk
  // leaves in the tree.
  c.fold_scopes_without_bindings = fold;
  for (const ModuleItem& item : m.body) c.visit_module_item(item);
  // Function-scoped bindings found in nested blocks wait here for their function or the root; one
  // left over would be missing from the tree.
  EXPECT_TRUE(c.pending_fn_scoped.empty());
  c.end_walk();
  return std::move(c.scope);
}

struct Case {
  const char* source;
  const char* tree;
  // When true, the catch parameter is bound in the scope around the clause: `try {} catch (e) {}`
  // gives `F(e; e){B(;) B(;)}` instead of `F(;){B(;) B(e; e)}`.
  bool catch_params_outside = false;
};

void run(const std::vector<Case>& cases, bool fold = false) {
  for (const Case& c : cases)
    EXPECT_EQ(tree(collect(c.source, c.catch_params_outside, fold)), c.tree) << c.source;
}


// A use enters only the set: `let { a = b } = c;` queues `a` but records `a b c`. Labels, plain
// property names and `arguments` are not recorded, and a name declared twice, like `f` in the last
// case, is queued once.
TEST(ScopeBindingCollector, Recording) {
  run({
      {"", "F(;)"},
      {"let x = y;", "F(x; x y)"},
      {"let { a = b } = c;", "F(a; a b c)"},
      {"let { [k]: v } = o;", "F(v; k o v)"},
      {"[a, b] = c;", "F(; a b c)"},
      {"o.p; o[k]; l: for (;;) break l; x = { p: 1, s };", "F(; k o s x){B(;){B(;)}}"},
      {"x = { a = 1 };", "F(; x)"},
      {"let v: Foo; let w: ns.Foo;", "F(v w; Foo v w)"},
      {"type A = B; enum E { m = y } interface I extends J { foo: string }", "F(A E; A E J foo)"},
      {"let a; export { a as b }; export { c } from 'm';", "F(a; a)"},
      {"import d, { x as y } from 'm';", "F(d y; d y)"},
      {"x = { set s(p) {} };", "F(; p x){B(;)}"},
      {"function arguments(arguments) { arguments; }", "F(;){F(;)}"},
      {"let f; function f() {}", "F(f; f){F(;)}"},
  });
}

// A `var` is queued in its function but stays in the set of each block it passed through, so `x`
// two blocks down gives `F(x; x){B(; x){B(; x)}}`. A named function expression adds a scope for
// its own name around the one holding its parameters and body.
TEST(ScopeBindingCollector, ChildScopes) {
  run({
      {"function f() { { { var x; } } }", "F(f; f){F(x; x){B(; x){B(; x)}}}"},
      {"{ let a; }", "F(;){B(a; a)}"},
      {"{ function g() {} }", "F(g; g){B(; g){F(;)}}"},
      {"function f() { for (var k in o) {} }", "F(f; f){F(k; k){B(; k o){B(;)}}}"},
      {"var top;", "F(top; top)"},
      {"try {} catch (e) {}", "F(e; e){B(;) B(;)}", true},
      {"try {} catch (e) {}", "F(;){B(;) B(e; e)}"},
      {"x = function f(a) { a; };", "F(; x){F(f; f){F(a; a)}}"},
      {"function g(...r) {}", "F(g; g){F(r; g r)}"},
      {"function h(): T { }", "F(h; h){F(;)}"},
      {"x = class C { m() {} };", "F(; x){F(C; C){F(;)}}"},
      {"class D { m() {} }", "F(D; D){F(;)}"},
      {"class K { constructor() {} [a]() {} }", "F(K; K a){F(;) F(;)}"},
      {"{ var arguments; }", "F(;){B(;)}"},
      {"{}", "F(;){B(;)}"},
  });
}

// Folded, a scope that declares nothing leaves its names to its parent and its children in its
// place, in their order; a scope that declares something stays, however deep.
TEST(ScopeBindingCollector, FoldsScopesWithoutBindings) {
  // In the fourth case the outer block declares nothing, so `w` moves to the root and the blocks
  // of `z` and `v` become the root's children, in that order.
  run(
      {
          {"function f() { { { var x; } } }", "F(f; f){F(x; x)}"},
          {"{ let a; }", "F(;){B(a; a)}"},
          {"if (c) { g(y); } function h(p) { { q; } }", "F(h; c g h y){F(p; p q)}"},
          {"{ { let z; } w; { let v; } }", "F(; w){B(z; z) B(v; v)}"},
          {"try {} catch (e) {}", "F(e; e)", true},
          {"try { t; } catch (e) { u; }", "F(; t){B(e; e u)}"},
          {"x = () => { let k; }; y = () => 1;", "F(; x y){F(k; k)}"},
          {"function g() { function i() {} }", "F(g; g){F(i; i)}"},
      },
      true);
}

TEST(ScopeBindingCollector, GatherAndTakeNames) {
  ScopeNode root = collect("let a; function f(b) { let c; { let d; } }");
  // Gathering adds the names of inner scopes to the sets of the scopes around them and leaves the
  // queues unchanged, so `d` reaches both `f`'s scope and the root.
  root.gather_child_names();
  EXPECT_EQ(tree(root), "F(a f; a b c d f){F(b c; b c d){B(d; d)}}");

  // The source was never resolved, so its names carry the empty context and these keys must do the
  // same to match.
  const IdentKey a{Atom("a"), HygieneContext()};
  const IdentKey d{Atom("d"), HygieneContext()};
  const IdentKey z{Atom("z"), HygieneContext()};
  TakenNameIndex outer;
  outer.add(Atom("n"), d);
  TakenNameIndex inner;
  // The inner index only points at the outer one, so `outer` has to outlive it.
  inner.outer_index = &outer;
  inner.add(Atom("m"), a);
  EXPECT_TRUE(root.can_take_name(a, Atom("m"), inner));    // only a itself took m
  EXPECT_TRUE(root.can_take_name(z, Atom("q"), inner));    // nobody took q
  EXPECT_FALSE(root.can_take_name(z, Atom("m"), inner));   // a took m and occurs here
  EXPECT_FALSE(root.can_take_name(z, Atom("n"), inner));   // d took n, one level out
  EXPECT_TRUE(root.child_scopes[0]->child_scopes[0]->can_take_name(z, Atom("m"), inner));  // a not in the block
}

TEST(ScopeBindingCollector, RecordedSuperCallIsAUseInTheConstructor) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = parse_module("class K extends B { constructor(p: number) {} }");
  Constructor& ctor = m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_->body[0].as<Constructor>();
  CallExpr call{SourceSpan(), CallTarget(Super{SourceSpan()}), {}, std::nullopt};
  call.args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Ident{SourceSpan(), Atom("q"), false}))});
  ctor.super_expr = std::move(call);
  ScopeBindingCollector c(HygieneMark::root(), false);
  for (const ModuleItem& item : m.body) c.visit_module_item(item);
  // `q` belongs beside `p` in the constructor's scope; it would be absent if the recorded call
  // were not walked.
  EXPECT_EQ(tree(c.scope), "F(K; B K){F(p; p q)}");
}

}  // namespace transforms_base_scope_collector_test
