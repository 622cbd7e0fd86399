// Uses ArkTS has no text for are refused at their place: `this` read by a function of a
// declaration or an expression (its arrows' too), a function expression no arrow function
// stands for, a generator, and a write of a member of a module's namespace, where the namespace import
// alone binds the name.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "arkts_road.h"
#include "transforms/arkts/unwritable_uses.h"

namespace zek::arkts {
namespace transforms_arkts_unwritable_uses_test {

// The place is the word `this` itself, not the function around it. A `this` in an arrow belongs to
// the nearest function that is not an arrow, so `function () { return () => this.x; }` is refused
// once, with this same message.
constexpr const char* kThis =
    "`this` in a function that is not a method cannot be written as ArkTS, which reads `this` in the members of a "
    "class only; make the function a method of a class, or pass the object it reads as a parameter";

// Used for declarations and for methods of classes and object literals, with the whole function as
// the place. A generator written as a function expression gets the `no_arrow` text instead.
constexpr const char* kGenerator =
    "a generator cannot be written as ArkTS, which has no generators; return the values it yields in an array, or "
    "an object of a class that hands them out one by one";

// The caller supplies the backticks inside `what`, because the wording differs: `ns.a = 1` passes
// the quoted member, while for `ns[k] = 4` the member is not known by name and the text becomes "a
// member of `ns`".
std::string written(const char* what) {
  return std::string("a write of ") + what +
         ", a member of a module's namespace (read-only: in the source the write throws), cannot be written as "
         "ArkTS; let the module that declares it write it";
}

// `does` says what the function expression uses and `lacks` why an arrow cannot take its place.
// `instead` adds advice, which the table gives for `arguments` and for a function's own name, but
// not for a generator, `new.target` or a `this` parameter.
std::string no_arrow(const std::string& does, const std::string& lacks, const std::string& instead = {}) {
  // With `instead` left empty the message ends after `lacks`, without a dangling semicolon.
  return "a function expression that " + does +
         " cannot be written as ArkTS, which has no function expressions, and an arrow function " + lacks +
         (instead.empty() ? "" : "; " + instead);
}

// A row passes only by its refusals; where the list is empty, the source holds look-alikes that
// must be let through.
struct Case {
  const char* name;
  const char* src;
  // Each refusal: its message and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

// The rows go in three groups: `this` outside a method, function expressions and generators, then
// writes through a namespace import. The groups with refusals are paired with rows of near misses,
// so a change that widens a check shows up as clearly as one that narrows it.
TEST(ArkTsUnwritableUses, Table) {
  // `new.target` in an arrow counts for the function around it, yet in `fact` only the inner
  // function is refused. `arguments` is refused only beside declared parameters. A name must be
  // read as the function's own: of two nested `outer`, only the inner is refused, and `{ outer: 1
  // }.outer` is just a key. A function that reads `this` gets that refusal alone, even if it reads
  // `arguments` too. For namespaces, `ns.o.p = 2` passes, as it writes to an object the member
  // holds, and a parameter also called `ns` keeps its writes from being refused.
  const Case cases[] = {
      {"a function declaration, a function expression, an arrow inside one, a `this` parameter",
       "function f() { return this; }\nconst g = function () { return () => this.x; };\n"
       "const h = function (this: T) { return this; };",
       {{kThis, "this"}, {kThis, "this"}, {kThis, "this"}}},
      {"a function inside a class's method, constructor, static block and property value",
       "class C { m() { return function () { return this; }; } constructor() { function k() { return this; } }\n"
       "  static { [1].map(function () { return this; }); } p = function () { return this; }; }",
       {{kThis, "this"}, {kThis, "this"}, {kThis, "this"}, {kThis, "this"}}},
      {"`this` of a class's members, their arrows and nested classes, of an object literal's methods (refused "
       "apart), and at the top level",
       "class C { p = this; q = () => this; m() { return [this, () => this, class { k = this; }]; }\n"
       "  constructor() { this.p = 1; } static { this.s = 2; } get g() { return this; } }\n"
       "function f() { return class { m() { return this; } }; }\n"
       "const o = { m() { return this; }, get g() { return this; }, set s(v) { this.v = v; } };\nthis.top = 1;",
       {}},
      {"function expressions no arrow function stands for",
       "const a = function* () { yield 1; };\n"
       "const b = function fact(n) { return [1].map(function () { return new.target; }); };\n"
       "const c = function () { return () => new.target; };\nconst d = function (x) { return arguments[x]; };\n"
       "const e = function (this: T, x) { return x; };\n"
       "const f = function outer() { return function outer() { return outer; }; };\n"
       "use(function go() { class K { p = this; } return go; });",
       {{no_arrow("is a generator", "cannot be one"), "function* () { yield 1; }"},
        {no_arrow("reads `new.target`", "has no `new.target` of its own"), "function () { return new.target; }"},
        {no_arrow("reads `new.target`", "has no `new.target` of its own"), "function () { return () => new.target; }"},
        {no_arrow("reads `arguments` and declares parameters", "has no `arguments` of its own",
                  "read all its arguments through one rest parameter instead"),
         "function (x) { return arguments[x]; }"},
        {no_arrow("declares a `this` parameter", "cannot declare one"), "function (this: T, x) { return x; }"},
        {no_arrow("reads its own name `outer`", "has no name of its own",
                  "make it the value of a `const` whose name it does not bind inside, and read that name"),
         "function outer() { return outer; }"},
        {no_arrow("reads its own name `go`", "has no name of its own",
                  "make it the value of a `const` whose name it does not bind inside, and read that name"),
         "function go() { class K { p = this; } return go; }"}}},
      {"generators of declarations and methods",
       "function* g() { yield 1; }\nexport default function* () {}\nconst o = { *m() { yield 1; } };\n"
       "class K { async *n() {} }",
       {{kGenerator, "function* g() { yield 1; }"},
        {kGenerator, "function* () {}"},
        {kGenerator, "*m() { yield 1; }"},
        {kGenerator, "async *n() {}"}}},
      {"ones an arrow stands for, a key and a member of its name, declarations, methods, constructors, and a `this` "
       "refused by itself",
       "const a = function () { return arguments; };\nconst b = function named(n) { return n; };\n"
       "const k = function outer() { return { outer: 1 }.outer; };\n"
       "const o = { n(x) { return arguments; } };\nclass K { constructor(x) { new.target; } }\n"
       "const t = function (x) { return [this, arguments]; };",
       {{kThis, "this"}}},
      {"assignments of each operator, updates, deletes, parentheses, a computed member, patterns and loop heads",
       "import * as ns from 'm';\nns.a = 1; ns.b += 2; ns.c++; --ns.d; delete ns.e; (ns.f) = 3; ns[k] = 4;\n"
       "[ns.g] = xs; ({ k: ns.h } = o); for (ns.i of xs) {}",
       {{written("`ns.a`"), "ns.a"},
        {written("`ns.b`"), "ns.b"},
        {written("`ns.c`"), "ns.c"},
        {written("`ns.d`"), "ns.d"},
        {written("`ns.e`"), "ns.e"},
        {written("`ns.f`"), "ns.f"},
        {written("a member of `ns`"), "ns[k]"},
        {written("`ns.g`"), "ns.g"},
        {written("`ns.h`"), "ns.h"},
        {written("`ns.i`"), "ns.i"}}},
      {"a write inside a function, and one of a member's member; reads and calls stay",
       "import d, * as ns from 'm';\nexport function f() { ns.a = 1; ns.o.p = 2; ns.g(ns.b); return ns.c; }",
       {{written("`ns.a`"), "ns.a"}}},
      {"a name the module binds otherwise too, a named and a default import, an object",
       "import * as ns from 'm';\nimport { n } from 'n';\nimport d from 'd';\n"
       "function f(ns: any) { ns.a = 1; }\nn.a = 2; d.b = 3;\nconst o = { x: 1 };\no.x = 4;",
       {}},
  };
  for (const auto& c : cases) {
    // The lambda borrows the case by reference, so neither the source nor the expected list is
    // copied for it.
    pass_test::run_in_hygiene_scope([&] {
      // Kept for the whole check, since each place is compared as a stretch of this very text,
      // such as `ns.f` without the parentheses of `(ns.f) = 3`.
      const std::string src = c.src;
      ast::Module m = pass_test::parse_module(src, kArkTsRoad);
      // One walk yields all three groups of refusals, so a row also fails on a refusal of another
      // group: the row whose last function reads both `this` and `arguments` expects exactly one.
      pass_test::expect_refused(c.name, src, refuse_uses_without_arkts_text(m.body), c.refused);
    });
  }
}

}  // namespace transforms_arkts_unwritable_uses_test
}  // namespace zek::arkts
