// Declared identifiers of parsed statements, in order, and their hoisted `var` declaration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "utils/decl_ids.h"
#include "utils_test_support.h"

using namespace zek::ast;
using namespace zek::utils;
using namespace zek::utils_test;

namespace {

// Joining with single spaces lets one string comparison check order, count and duplicates
// together; an empty list gives an empty string.
std::string names(const List<Ident>& ids) {
  std::string out;
  for (const Ident& id : ids) {
    if (!out.empty()) out += ' ';
    out += id.sym.str();
  }
  return out;
}

TEST(DeclIds, CollectedInOrder) {
  struct Case {
    const char* src;
    const char* names;
  };
  // Function declarations give their name, parameters and body declarations. Function expressions
  // are not entered, yet arrow functions are, so "g((p) => { var r; })" gives "p r". Class, enum,
  // interface and type names are absent, although class members and enum initializers are still
  // walked. Assignment patterns such as "[a, b] = [1, 2]" declare nothing, and a name declared
  // twice is listed twice.
  const std::vector<Case> cases = {
      {"if (x) { var a = 1; let [b, , ...c] = d; function f(p) { var q; } }", "a b c f p q"},
      {"if (x) { g(function h(p) { var r; }); }", ""},
      {"if (x) { g((p) => { var r; }); }", "p r"},
      {"{ class K { m(m1) { let inner; } } }", "m1 inner"},
      {"{ class K { constructor(c1) {} static { var s; } p = (a1) => 1; set v(sv) {} } }", "c1 s a1 sv"},
      {"a = function g(h) {};", ""},
      {"declare var dv;", ""},
      {"for (const k of list) {}", "k"},
      {"for (x in o) {}", "x"},
      {"try {} catch (e) { var inner; }", "e inner"},
      {"var { a, b: { c }, d = (e) => 1, [k]: z, ...rest } = o;", "a c e d z rest"},
      {"var [x = function y(q) {}] = o;", "x"},
      {"var a, a;", "a a"},
      {"let t = { m(mp) {}, get g() { var gv; } };", "t mp gv"},
      {"const z = class Named { m(mp) {} };", "z mp"},
      {"interface I { a: number } ", ""},
      {"type T = (a: number) => void;", ""},
      {"enum E { A = ((p) => p)(1) }", "p"},
      {"function outer(a, { b } = {}) { function inner(c) {} }", "outer a b inner c"},
      {"([a, b] = [1, 2]);", ""},
      {"label: for (var i = 0, j; ;) { let w; }", "i j w"},
      {"switch (x) { case 1: let s1; default: var s2; }", "s1 s2"},
  };
  for (const auto& c : cases) EXPECT_EQ(names(collect_decls(parse_stmt(c.src))), c.names) << c.src;
}

TEST(DeclIds, ModuleItemsAndExports) {
  struct Case {
    const char* src;
    const char* names;
  };
  // An exported declaration counts like a plain one and imports give nothing. A default function
  // is skipped with its body, while a default class still gives its method parameters.
  const std::vector<Case> cases = {
      {"export const a = 1, { b } = o;", "a b"},
      {"export function f(p) {}", "f p"},
      {"export default function (p) { var q; }", ""},
      {"export default class { m(mp) {} }", "mp"},
      {"export default ((p) => p);", "p"},
      {"import d, { a as b } from 'm';", ""},
  };
  for (const auto& c : cases) {
    Module m = parse_module(c.src);
    // One collector serves all items of the module, so its ids build up in source order.
    DeclIdCollector collector;
    for (const ModuleItem& item : m.body) collector.visit_module_item(item);
    EXPECT_EQ(names(collector.ids), c.names) << c.src;
  }
}

TEST(DeclIds, KeepsIdentifiersWhole) {
  Stmt s = parse_stmt("var a = 1;");
  // The identifier keeps its span and context.
  s.as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().id.span.ctxt = zek::HygieneContext(5);
  // The statement is copied after its context was set to 5 by hand. A collector that rebuilt the
  // identifier from its text alone would lose that value.
  List<Ident> ids = collect_decls(Box<Stmt>(Stmt(s)));
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids[0].span.ctxt, zek::HygieneContext(5));
  // The name stands at offset 4 of "var a = 1;" and its position is 5, so positions count from 1.
  EXPECT_EQ(ids[0].span.lo.value, 5u);
}

TEST(DeclIds, Hoist) {
  // With nothing declared there is no declaration at all, rather than one with an empty list.
  EXPECT_FALSE(hoist_declared_ids(Box<Stmt>(parse_stmt("f(x);"))).has_value());

  std::optional<VarDecl> d = hoist_declared_ids(Box<Stmt>(parse_stmt("{ var a; let [a, b] = c; }")));
  ASSERT_TRUE(d.has_value());
  // The block holds both a var and a let, and the names of both end up in a single var
  // declaration.
  EXPECT_EQ(d->kind, VarDeclKind::Var);
  EXPECT_FALSE(d->declare);
  EXPECT_TRUE(d->span.is_dummy());
  // The name "a" is declared by the var and again by the let pattern. Both are kept, which is
  // valid because var allows redeclaration.
  ASSERT_EQ(d->decls.size(), 3u);
  const char* want[] = {"a", "a", "b"};
  for (size_t i = 0; i < 3; ++i) {
    const VarDeclarator& v = d->decls[i];
    const auto& b = v.name.as<BindingIdent>();
    EXPECT_EQ(b.id.sym.str(), want[i]);
    EXPECT_FALSE(b.type_ann.has_value());
    EXPECT_FALSE(v.init.has_value());
    EXPECT_FALSE(v.definite);
    EXPECT_FALSE(v.is_lazy);
    // The declaration as a whole has no source position, but each declarator takes the span of its
    // identifier and so still points into the source.
    EXPECT_EQ(v.span, b.id.span);
    EXPECT_FALSE(v.span.is_dummy());
  }
}

}  // namespace
