// A member of a value typed `any` or `unknown` (written `Object` in ArkTS), or cast to one, is
// refused at its place, wherever the name is bound so and not bound again nearer; a name the
// code narrows keeps its members.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "arkts_road.h"
#include "transforms/arkts/untyped_members.h"

namespace zek::arkts {
namespace transforms_arkts_untyped_members_test {

// Builds the expected message for a member read by name. `member("a", "x")` speaks of a value
// typed `any` and quotes `a.x`. For a cast, `how` is "cast to" and `value` is empty, so the quoted
// text is just `.x`; for an array element, `value` carries the brackets, as in `xs[...]`.
std::string member(const std::string& value, const std::string& name, const std::string& keyword = "any",
                   const std::string& how = "typed") {
  // The separator is a plain dot whatever the source has: for `w?.b` the message quotes `w.b`,
  // while the place still covers `w?.b`.
  return "a member of a value " + how + " `" + keyword + "` (`" + value + "." + name +
         "`) cannot be written as ArkTS, which writes that type `Object`, a type without the member `" + name +
         "`; give the value a type that declares `" + name + "`, or cast it to one where the member is used";
}

// The counterpart for a read by key. The key itself is not quoted, so `e[0]` appears as `e[...]`,
// and the keyword is fixed because the table reads by key only from a value typed `any`.
std::string by_key(const std::string& value) {
  return "a member of a value typed `any` (`" + value +
         "[...]`) cannot be written as ArkTS, which writes that type `Object`, a type without members read by key; "
         "give the value a type that declares them, or cast it to one where the member is used";
}

// One source text with the refusals it must give, listed in source order. An empty list means that
// the code has to pass without a refusal.
struct Case {
  const char* name;
  const char* src;
  // Each refusal: its message and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

TEST(ArkTsUntypedMembers, Table) {
  // The nearest binding decides: in the shadowing row every `o.k` belongs to another `o`, and only
  // `o.q` reads the parameter. A test of the name clears its members, and a call counts as one
  // when its value is read, so `const ok = isP(o)` clears `o.k` but the statement `log(o);` does
  // not. Members that every object has, such as `toString`, pass. An array of untyped values is
  // itself typed, so `xs.length` passes and `xs[0].d` does not; a loop variable takes the
  // element's type unless it has its own, as `w: P` has.
  const Case cases[] = {
      {"parameters of functions, arrows, methods, setters and constructors; reads, writes, calls, updates",
       "function f(a: any) { return a.x; }\nconst g = (b: unknown) => { b.y = 1; };\n"
       "class K { m(c: any) { c.run(); } set s(d: any) { d.n++; } constructor(e: any, public p: any) { e[0]; } }",
       {{member("a", "x"), "a.x"},
        {member("b", "y", "unknown"), "b.y"},
        {member("c", "run"), "c.run"},
        {member("d", "n"), "d.n"},
        {by_key("e"), "e[0]"}}},
      {"variables, defaults, unions with null, optional chains, non-null assertions and parentheses",
       "let v: any = 1;\nfunction f(w: any | null = null, u?: any) { return [v.a, w?.b, (u!).c, (v).d]; }",
       {{member("v", "a"), "v.a"}, {member("w", "b"), "w?.b"}, {member("u", "c"), "(u!).c"}, {member("v", "d"), "(v).d"}}},
      {"casts to `any` and `unknown`, in both forms",
       "function f(p: P) { return [(p as any).x, (<unknown>p).y, (p as P).z]; }",
       {{member("", "x", "any", "cast to"), "(p as any).x"}, {member("", "y", "unknown", "cast to"), "(<unknown>p).y"}}},
      {"a name bound again nearer by a parameter, a variable, a loop, a catch, a function or a class",
       "function f(o: any) {\n  const g = (o: P) => o.k;\n  { let o: P = p; o.k; }\n  for (const o of ps) o.k;\n"
       "  try {} catch (o) { o.k; }\n  function h(o: P) { return o.k; }\n  class o2 {}\n"
       "  switch (1) { case 1: let o = p; o.k; }\n  return o.q;\n}",
       {{member("o", "q"), "o.q"}}},
      {"a name bound so again nearer, in a block, a loop's head, a catch",
       "function f(o: P) {\n  { let o: any = 1; o.a; }\n  for (let o: any = 0; o; ) o.b;\n  try {} catch (o: any) { o.c; }\n"
       "  return o.d;\n}",
       {{member("o", "a"), "o.a"}, {member("o", "b"), "o.b"}, {member("o", "c"), "o.c"}}},
      {"the members every object has; names of other types, and names bound nowhere",
       "function f(o: any, s: string) { return [o.toString(), o.valueOf(), o.constructor, o.hasOwnProperty('a'), "
       "o.isPrototypeOf(s), o.propertyIsEnumerable('b'), o.toLocaleString(), s.length, g.k, this.k]; }",
       {}},
      {"a name narrowed by `typeof`, `instanceof`, `in`, or given to a call whose value is read",
       "function a(o: any) { if (typeof o === 'string') return o.length; }\n"
       "function b(o: any) { return o instanceof P ? o.k : 0; }\n"
       "function c(o: any) { return 'k' in o ? o.k : 0; }\n"
       "function d(o: any) { if (isP(o)) return o.k; }\n"
       "function e(o: any) { const ok = isP(o); return ok ? o.k : 0; }",
       {}},
      {"a call statement given the name tests nothing",
       "function f(o: any) { log(o); return o.k; }",
       {{member("o", "k"), "o.k"}}},
      {"properties of a class typed so, of its constructor's parameters too, read through `this` in its members",
       "class K {\n  d: any = null;\n  constructor(public c: unknown, e: P) {}\n"
       "  m() { return [this.d.x, this.c.y, () => this.d.z, this.d.toString()]; }\n}",
       {{member("this.d", "x"), "this.d.x"}, {member("this.c", "y", "unknown"), "this.c.y"}, {member("this.d", "z"), "this.d.z"}}},
      {"a property of another type, of the same name declared otherwise too, of another class, narrowed",
       "class K {\n  p: P = q;\n  d: any = null;\n  d2: any = null;\n  d2(): void {}\n"
       "  m() { class J { d: P = q; n() { return this.d.x; } } return [this.p.x, this.d2.y, o.d.x]; }\n"
       "  n() { return this.d instanceof P ? this.d.x : 0; }\n}",
       {}},
      {"elements of arrays of such values: read by index, bound by a loop of no type of its own, of a rest parameter, "
       "of a property",
       "function f(xs: any[], ys: Array<unknown>, ...zs: any[]) {\n  for (const x of xs) x.a;\n  for (const y of ys as P[]) y.b;\n"
       "  for (const w: P of xs) w.c;\n  return [xs[0].d, ys[1].e, zs[0].f, xs.length, xs[0].toString()];\n}\n"
       "class K { items: any[] = []; m() { return this.items[0].g; } }",
       {{member("x", "a"), "x.a"},
        {member("xs[...]", "d"), "xs[0].d"},
        {member("ys[...]", "e", "unknown"), "ys[1].e"},
        {member("zs[...]", "f"), "zs[0].f"},
        {member("this.items[...]", "g"), "this.items[0].g"}}},
      {"an array narrowed through an element", "function f(xs: any[]) { return xs[0] instanceof P ? xs[0].k : 0; }", {}},
      {"exported functions and default-exported classes",
       "export function g(o: unknown) { return o.b; }\nexport default class D { m(o: any) { return o.c; } }",
       {{member("o", "b", "unknown"), "o.b"}, {member("o", "c"), "o.c"}}},
  };
  for (const auto& c : cases) {
    // Each case is parsed and checked inside a scope of its own, so one row's tree is not carried
    // into the next.
    pass_test::run_in_hygiene_scope([&] {
      // The same string is parsed and then handed to the comparison, since the places of the
      // refusals are positions in this text.
      const std::string src = c.src;
      ast::Module m = pass_test::parse_module(src, kArkTsRoad);
      // The walk returns its refusals instead of printing a module, so a row compares messages and
      // places; the case's name goes along to tell the rows apart.
      pass_test::expect_refused(c.name, src, refuse_members_of_untyped_values(m.body), c.refused);
    });
  }
}

}  // namespace transforms_arkts_untyped_members_test
}  // namespace zek::arkts
