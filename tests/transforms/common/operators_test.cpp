/*
 * Checks two passes that change a parsed module's body in place: expand_compound_assigns, which
 * writes an assignment like `a |= b` out as `a = a | b`, and lower_operators, which rewrites
 * function types in parameters and properties under a set of switches. Table rows hold a source
 * and the text expected after the pass, and the tests parse, transform and compare. The expansion
 * is also checked by running programs in Node before and after it, since a target that is now read
 * and written separately must still have its object and key evaluated once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/pass_harness.h"
#include "node_run_support.h"
#include "pass_test_support.h"
#include "transforms/common/operators.h"

namespace zek::transforms {
namespace transforms_common_operators_test {

using namespace zek::pass_test;

// Only Expands reads want; the Node test takes just name and src, because there the output of the
// untouched source is the expectation.
struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// The backslash in `?\?=` breaks up a trigraph that older C++ modes turn into `#`. A target that
// can be repeated without effects, such as `x[i]` or `this.p`, is written twice as it stands.
// Otherwise the object is saved first and the key second: `x[i++] &= 1` puts x in _ref and the old
// i in _ref1, so i rises once and the read and the write reach the same element. `+=` and `-=`
// must come back unchanged, while `**=`, `&&=` and `||=` are expanded.
const Case kCompound[] = {
    {"shift", "a <<= 2;", "a = a << 2;"},
    {"right operands", "a >>= b; a >>>= b + c; a >>>= f(x);", "a = a >> b; a = a >>> (b + c); a = a >>> f(x);"},
    {"nullish", "a ?\?= b ? c : d;", "a = a ?? (b ? c : d);"},
    {"bitwise on a member", "obj.f |= g(); a ^= ~b;", "obj.f = obj.f | g(); a = a ^ (~b);"},
    {"a power and the logical assignments expanded, other operators stay", "a += 1; a **= 2; a &&= b; a ||= b; a -= c; a = 1;",
     "a += 1; a = a ** 2; a = a && b; a = a || b; a -= c; a = 1;"},
    {"children first", "a |= (b &= c);", "a = a | (b = b & c);"},
    {"assignment on the right", "a |= b = c; a ?\?= () => 1;", "a = a | (b = c); a = a ?? (() => 1);"},
    {"logical right of nullish", "a ?\?= b || c;", "a = a ?? (b || c);"},
    // An expansion that is a statement of its own takes its temporaries with their values in
    // a declaration before it; one read as a value assigns them as its target is read.
    {"key with effects", "x[i++] &= 1;", "const _ref = x, _ref1 = i++; _ref[_ref1] = _ref[_ref1] & 1;"},
    {"stable keys", "x[i] ^= 1; x['k'] |= 2; x[0] &= 3; this.p >>= 1;",
     "x[i] = x[i] ^ 1; x['k'] = x['k'] | 2; x[0] = x[0] & 3; this.p = this.p >> 1;"},
    {"this with a key with effects", "this[k()] |= 2;", "const _ref = k(); this[_ref] = this[_ref] | 2;"},
    {"object with effects", "f().p |= 1; a.b.c ?\?= d;",
     "const _ref = f(); _ref.p = _ref.p | 1; const _ref1 = a.b; _ref1.c = _ref1.c ?? d;"},
    {"super", "class C extends B { m() { super.x |= 1; super[k()] &= 2; } }",
     "class C extends B { m() { super.x = super.x | 1; const _ref = k(); super[_ref] = super[_ref] & 2; } }"},
    {"arrow body", "const f = () => x[g()] |= 1;",
     "const f = () => { var _ref, _ref1; return (_ref = x)[(_ref1 = g())] = _ref[_ref1] | 1; };"},
    {"nested in a key", "x[i |= 1] &= 2;", "const _ref = x, _ref1 = i = i | 1; _ref[_ref1] = _ref[_ref1] & 2;"},
    {"a key with effects inside a plain expansion", "a |= (x[i++] &= 1);", "var _ref, _ref1; a = a | ((_ref = x)[(_ref1 = i++)] = _ref[_ref1] & 1);"},
    {"a plain expansion inside one with temporaries", "x[f()] |= (a ^= 2);", "const _ref = x, _ref1 = f(); _ref[_ref1] = _ref[_ref1] | (a = a ^ 2);"},
    {"temporaries numbered in order across statements", "x[f()] |= 1; a ^= 2; y[g()] &= 3; b.c |= x[h()] ^= 4;",
     "const _ref = x, _ref1 = f(); _ref[_ref1] = _ref[_ref1] | 1; a = a ^ 2; const _ref2 = y, _ref3 = g();"
     " _ref2[_ref3] = _ref2[_ref3] & 3; var _ref4, _ref5;"
     " b.c = b.c | ((_ref4 = x)[(_ref5 = h())] = _ref4[_ref5] ^ 4);"},
    {"loop test and single-statement body", "while (x[i++] |= 0) if (c) y[j++] >>= 1; else a |= 1;",
     "var _ref, _ref1; while ((_ref = x)[(_ref1 = i++)] = _ref[_ref1] | 0) if (c) { const _ref2 = y, _ref3 = j++;"
     " _ref2[_ref3] = _ref2[_ref3] >> 1; } else a = a | 1;"},
    {"parenthesised targets", "(a) |= 1; (x[f()]) &= 2; (o.p) ^= 3;",
     "(a) = a | 1; const _ref = x, _ref1 = f(); (_ref[_ref1]) = _ref[_ref1] & 2; (o.p) = o.p ^ 3;"},
    // No renamer follows: a temporary takes no name the module gives a value (a member name or
    // a property key names none).
    {"names of the module skipped", "const _ref = 1; function g() { return _ref2; } x[f()] &= 1; log(_ref);",
     "const _ref = 1; function g() { return _ref2; } const _ref1 = x, _ref3 = f(); _ref1[_ref3] = _ref1[_ref3] & 1; log(_ref);"},
    {"member names and keys are no clash", "o._ref = { _ref1: 1 }; x[f()] &= 1;",
     "o._ref = { _ref1: 1 }; const _ref = x, _ref1 = f(); _ref[_ref1] = _ref[_ref1] & 1;"},
};

TEST(OperatorAssignRewriter, Expands) {
  HygieneHolder h;
  for (const auto& c : kCompound) {
    // Each row needs a fresh parse, because the pass edits the module it is given.
    auto m = parse(c.src);
    expand_compound_assigns(m.body);
    expect_module(m, c.want, c.name);
  }
}

// Items of a namespace body belong to the namespace's item: a temporary goes into the body.
TEST(OperatorAssignRewriter, InNamespaceBodies) {
  HygieneHolder h;
  auto m = parse("a |= 1; x[f()] |= 2; b ^= 3; y[g()] &= 4;");
  ast::List<ast::ModuleItem> inner;
  // Starts at 1 so that `a |= 1` stays a module item while the other three statements move into
  // the namespace; one run then covers both levels.
  for (size_t i = 1; i < m.body.size(); ++i) inner.push_back(std::move(m.body[i]));
  // The moved-from entries still count as items until they are cut off here, and the pass would
  // otherwise walk them.
  m.body.resize(1);
  ast::TsModuleDecl ns{ast::SourceSpan(), false, false, ast::IdentOrStr(ast::Ident{ast::SourceSpan(), Atom("N"), false}),
                       ast::TsNamespaceContent(ast::TsModuleBlock{ast::SourceSpan(), std::move(inner)})};
  m.body.push_back(ast::ModuleItem(ast::Stmt(ast::Decl(ast::Box<ast::TsModuleDecl>(std::move(ns))))));
  expand_compound_assigns(m.body);
  // Compares the printer's exact text, indentation included. Both declarations must stand inside
  // the braces, directly before the statement that uses them, with the second pair numbered on as
  // _ref2 and _ref3.
  EXPECT_EQ(print(m, false),
            "a = a | 1;\nmodule N {\n    const _ref = x, _ref1 = f();\n    _ref[_ref1] = _ref[_ref1] | 2;\n"
            "    b = b ^ 3;\n    const _ref2 = y, _ref3 = g();\n    _ref2[_ref3] = _ref2[_ref3] & 4;\n}\n");
}

// The source needs an object and key pair, a lone object temporary and a plain expansion, so an
// unstable choice of names or order would show in the text.
TEST(OperatorAssignRewriter, Deterministic) {
  expect_deterministic("x[i++] &= 1; f().p ?\?= 2; a |= b;", [](ast::Module& m) { expand_compound_assigns(m.body); },
                       "compound");
}

// Several programs count evaluations. In the accessor one, get() and the getter each raise n once,
// so it prints 7 (5 | 2) and 2. In `x[(x = y, 0)] |= 4` the old array must be saved before the key
// runs: it receives 1 | 4 = 5, and y still prints 10, 20. Saving x after the key would turn y[0]
// into 10 | 4 = 14.
TEST(OperatorAssignRewriter, SameOutputInNode) {
  const Case programs[] = {
      {"index with effects", "let x = [1, 2, 3]; let i = 0; x[i++] &= 1; x[i++] |= 8; console.log(x, i);", ""},
      {"object and accessor run once",
       "let n = 0; const o = { get p() { n++; return this._p; }, set p(v) { this._p = v; }, _p: 5 };"
       " function get() { n++; return o; } get().p |= 2; console.log(o._p, n);", ""},
      {"nullish", "let a = null; a ?\?= 3; let b = 0; b ?\?= 4; let q; q ?\?= 1 || 2; console.log(a, b, q);", ""},
      {"key function once", "let k = 0; const arr = [5, 6, 7]; function key() { k++; return 1; } arr[key()] >>= 1; arr[key()] <<= 2; console.log(arr, k);", ""},
      {"chain of operators", "let s = 0; s ^= 5; s >>>= 1; s |= 8; s &= 12; console.log(s);", ""},
      {"nested", "let a = 1, b = 2, c = 4; a |= (b &= c); console.log(a, b);", ""},
      {"arrow", "const f = (o) => o[o.i++] |= 16; const o = [1, 2]; o.i = 0; f(o); f(o); console.log(o, o.i);", ""},
      {"member of a call", "let m = { a: { b: 1 } }; let calls = 0; function pick() { calls++; return m; } pick().a.b ^= 3; console.log(m.a.b, calls);", ""},
      {"parenthesised right", "let x = 7; x >>= 1 + 0; x <<= true ? 2 : 3; let y = 1; x |= y = 2; console.log(x, y);", ""},
      {"key reassigning the object", "let x = [1, 2]; const y = [10, 20]; x[(x = y, 0)] |= 4; console.log(x, y);", ""},
      {"in a loop", "const a = [0, 0, 0]; let j = 0; while (j < 3) a[j++] ^= j; console.log(a, j);", ""},
  };
  HygieneHolder h;
  // Parallel lists: index i must mean the same program in all three, so each pass of the loop adds
  // one entry to every list.
  std::vector<std::string> labels, before, after;
  for (const auto& p : programs) {
    auto m = parse(p.src);
    expand_compound_assigns(m.body);
    labels.push_back(p.name);
    before.push_back(p.src);
    after.push_back(print(m, false));
  }
  // Called once after the loop, with all programs together; the labels tell which program an entry
  // belongs to.
  expect_same_in_node(labels, before, after);
}

// Carries its own switches, so one table can run the same kind of declaration under different
// settings.
struct TypeCase {
  const char* name;
  OperatorsLoweringSwitches switches;
  const char* src;
  const char* want;
};

TEST(OperatorsLowering, FunctionTypes) {
  HygieneHolder h;
  // The kotlin set keeps the defaults declared in OperatorsLoweringSwitches, so a change of those
  // defaults shifts the rows that use it; the other sets spell out their values.
  const OperatorsLoweringSwitches kotlin{}, swift{.a = false, .b = false, .c = true},
      plugin{.a = false, .b = true, .c = false}, plugin_x{.a = true, .b = true, .c = false};
  // An optional function type gains parentheses and a trailing `?`, so `g?: () => void` becomes
  // `g?: (() => void)?`, but a union or an arrow function's parameter stays. The expected `h: ()
  // => void` for a definite property on Kotlin has no `!` either, so that row shows only that the
  // type gets no parentheses.
  const TypeCase cases[] = {
      {"optional parameter", kotlin, "function f(g?: () => void) {}", "function f(g?: (() => void)?) {}\n"},
      {"union parameter stays", kotlin, "function f(g?: null | (() => void)) {}", "function f(g?: null | (() => void)) {}\n"},
      {"plain parameter stays", kotlin, "function f(g: () => void) {}", "function f(g: () => void) {}\n"},
      {"signature", kotlin, "interface I { f?: () => void; s?: string; g: () => void; }",
       "interface I {\n    f?: (() => void)?;\n    s?: string;\n    g: () => void;\n}\n"},
      {"optional class property", kotlin, "class C { h?: () => void; }", "class C {\n    h?: (() => void)?;\n}\n"},
      {"definite on Swift", swift, "class C { h!: () => void; k: () => void; }",
       "class C {\n    h: (() => void);\n    k: () => void;\n}\n"},
      {"definite on Kotlin stays", kotlin, "class C { h!: () => void; }", "class C {\n    h: () => void;\n}\n"},
      {"plugin", plugin, "class C { h: () => void; o?: new () => C; }",
       "class C {\n    h: (() => void);\n    o?: (new() => C)?;\n}\n"},
      {"plugin with isX", plugin_x, "class C { h: () => void; }", "class C {\n    h: () => void;\n}\n"},
      {"constructor and method parameters", kotlin, "class C { constructor(a?: () => void) {} m(b?: () => number) {} }",
       "class C {\n    constructor(a?: (() => void)?){}\n    m(b?: (() => number)?) {}\n}\n"},
      {"arrow parameters are patterns", kotlin, "const f = (g?: () => void) => g;", "const f = (g?: () => void)=>g;\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_operators(m.body, c.switches);
    // The wanted text is the printer's own layout, such as `constructor(...){}` without a space
    // but `m(...) {}` with one, so a change in the printer breaks these rows too.
    expect_printed(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
