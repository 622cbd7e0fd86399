// The expression simplifier: one table per kind of fold, source in, printed JavaScript out;
// complete programs also run in Node before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opt_test_support.h"
#include "transforms/optimization/effects.h"
#include "transforms/optimization/expr_simplifier.h"
#include "tests/support/nested_source.h"
#include "tests/support/run_on_stack.h"

using namespace zek;
using namespace zek::opt_test;

namespace transforms_optimization_expr_simplifier_test {

void simplify(Env& env, ast::Module& m) {
  opt::ExprSimplifier s(env.unresolved, opt::ExprSimplifierConfig{});
  s.visit_mut_module_items(m.body);
}

void simplify_assume_pure(Env& env, ast::Module& m) {
  opt::ExprSimplifier s(env.unresolved, opt::ExprSimplifierConfig{{}, true});
  s.visit_mut_module_items(m.body);
}

TEST(ExprSimplifier, UnaryConditionalParenAndSequence) {
  check_table(simplify, {
      {"let a = [1]; delete a[1 + 2];", "let a = [1]; delete a[1 + 2];"},
      {"a?.[1 + 2];", "a?.[1 + 2];"},
      {"x = -NaN;", "x = NaN;"},
      {"let NaN_ = 1; x = -5;", "let NaN_ = 1; x = -5;"},
      {"x = !0; y = !1;", "x = !0; y = !1;"},
      {"x = !function () {}();", "x = !function () {}();"},
      {"x = !'';", "x = true;"},
      // typeof of an undeclared name does not throw; the name alone would.
      {"console.log(!(typeof undeclaredName, 0));", "console.log(true);", true},
      {"console.log(!(f(), 0)); function f() { console.log('f'); }", "console.log((f(), true)); function f() { console.log('f'); }", true},
      {"console.log(~5, ~3.5, ~'-1', ~4294967296, ~'-2147483649');",
       "console.log(-6, ~3.5, 0, -1, -2147483648);", true},
      {"console.log(~-1);", "console.log(~-1);", true},
      {"console.log(+'12', +true, +'x', +[5]);", "console.log(12, 1, NaN, 5);", true},
      {"x = void 1; y = void 0; z = void f();", "x = void 0; y = void 0; z = void f();"},
      {"let a = 1, b = 2; console.log(true ? a : b);", "let a = 1, b = 2; console.log(a);", true},
      {"const obj = {m() { return this === obj; }}; console.log((1 ? obj.m : 2)());",
       "const obj = {m() { return this === obj; }}; console.log((1 ? obj.m : 2)());", true},
      {"x = (f(), 1) ? a : b;", "x = (f(), 1) ? a : b;"},
      {"x = (a); y = (a + b) * 2;", "x = a; y = (a + b) * 2;"},
      {"let b = 2; console.log((1, b));", "let b = 2; console.log(b);", true},
      {"x = ([a, b], c);", "x = (a, b, c);"},
      {"x = (a, b);", "x = (a, b);"},
  });
}

TEST(ExprSimplifier, Callees) {
  check_table(simplify, {
      {"const obj = {v: 1, m() { return this && this.v; }}; console.log((1, 2, obj.m)());",
       "const obj = {v: 1, m() { return this && this.v; }}; console.log((0, obj.m)());", true},
      {"x = (0, obj.m)();", "x = (0, obj.m)();"},
      {"x = (f(), obj.m)();", "x = (0, f(), obj.m)();"},
      {"x = (a, f)();", "x = (a, f)();"},
      {"x = (true ? obj.m : g)();", "x = (true ? obj.m : g)();"},
      {"x = (true ? (f(), g) : h)();", "x = (0, f(), g)();"},
      // Parentheses around a member callee keep `this`: they go, and no 0 is put in front.
      {"const obj = {v: 7, m() { return this.v; }}; console.log((obj.m)());",
       "const obj = {v: 7, m() { return this.v; }}; console.log(obj.m());", true},
      {"x = [f, g][0](); y = ({a: f}).a();", "x = [f, g][0](); y = ({a: f}).a();"},
  });
}

TEST(ExprSimplifier, SpreadsAndDefaults) {
  check_table(simplify, {
      {"console.log([...[1, , 2], 3]);", "console.log([1, void 0, 2, 3]);", true},
      {"x = [...a, ...[b]];", "x = [...a, b];"},
      {"let b = 2; console.log(JSON.stringify({...{a: 1}, b}));", "let b = 2; console.log(JSON.stringify({a: 1, b}));", true},
      {"x = {...{}};", "x = {};"},
      {"x = {...{get a() { return 1; }}};", "x = {...{get a() { return 1; }}};"},
      // A __proto__ key in the spread literal sets that literal's prototype, not a property.
      {"const p = {q: 1}; console.log(({...{__proto__: p}}).q);", "const p = {q: 1}; console.log(({...{__proto__: p}}).q);", true},
      {"function f(a = undefined) {}", "function f(a) {}"},
      {"function g(undefined) { return function f(a = undefined) {}; }",
       "function g(undefined) { return function f(a = undefined) {}; }"},
      {"function f(a = void 0) {}", "function f(a) {}"},
      {"function f(a = void g()) {}", "function f(a = void g()) {}"},
      {"[1, 2][0] = 3; [1, 2][0]++;", "[1, 2][0] = 3; [1, 2][0]++;"},
  });
  check_table(simplify_assume_pure, {
      {"x = void f();", "x = void 0;"},
  });
}

TEST(ExprSimplifier, BinaryFolds) {
  check_table(simplify, {
      {"console.log(1 + 2, 'a' + 'b', 'a' + 1, 1 + 'a', [1] + [2]);", "console.log(3, 'ab', 'a1', '1a', '12');", true},
      {"x = y + 1;", "x = y + 1;"},
      {"console.log(0.1 + 0.2);", "console.log(0.1 + 0.2);", true},
      {"console.log(10 / 4, 1 / 3, 1 / 0, 0 / 0, 5 % 0, 5 % 3, -5 % 3);",
       "console.log(2.5, 1 / 3, 1 / 0, 0 / 0, 5 % 0, 2, -5 % 3);", true},
      {"console.log(2 ** 10, 2 ** 0);", "console.log(1024, 1);", true},
      // JavaScript's exponentiation, not C's: 1 ** NaN and (-1) ** Infinity are NaN.
      {"console.log(1 ** NaN, 1 ** undefined, (-1) ** Infinity);", "console.log(NaN, NaN, (-1) ** Infinity);", true},
      // x ** 0 is 1n for a BigInt: only known operands fold.
      {"let a = 5n, b = 2n; console.log(typeof ((a - b) ** 0));", "let a = 5n, b = 2n; console.log(typeof ((a - b) ** 0));", true},
      {"console.log('5' - 1, undefined - 1, true + 1);", "console.log('5' - 1, NaN, 2);", true},
      // Operands whose value can be known: literals, unary operators, array literals and the
      // global undefined, NaN and Infinity; a local `undefined`, other names, sequences and
      // templates are not.
      {"console.log('a' + undefined, 'a' + NaN, 'a' + Infinity, 'a' + !0, 'a' + void 0, 'a' + [1, 2], 6 | !0);",
       "console.log('aundefined', 'aNaN', 'aInfinity', 'atrue', 'aundefined', 'a1,2', 7);", true},
      {"function f(undefined) { return ['a' + undefined, undefined | 1]; } console.log(f(2));",
       "function f(undefined) { return ['a' + undefined, undefined | 1]; } console.log(f(2));", true},
      {"function f() { return 'b'; } let b = 'b'; console.log('a' + b, 'a' + (f(), 'b'), 'a' + `b`, 1 + (f(), 3));",
       "function f() { return 'b'; } let b = 'b'; console.log('a' + b, 'a' + (f(), 'b'), 'a' + `b`, 1 + (f(), 3));", true},
      {"console.log(1 << 2, 1 << 32, -1 >>> 0, 4294967295 >>> 0);", "console.log(4, 1, -1 >>> 0, 4294967295);", true},
      {"console.log(5 | 2, 2147483648 | 0);", "console.log(7, -2147483648);", true},
      // Multiplication is not re-associated: (x * 0.1) * 3 differs from x * 0.3.
      {"let x = 0.1; console.log(x * 3 * 3, x | 2 | 4);", "let x = 0.1; console.log(x * 3 * 3, x | 6);", true},
      {"x = y + 1 + 2;", "x = y + 1 + 2;"},
      {"x = 'a' < 'b'; y = 1 == 1; z = a || b; w = a ?? b;", "x = 'a' < 'b'; y = 1 == 1; z = a || b; w = a ?? b;"},
      // Numbers print as JavaScript prints them inside strings.
      {"console.log('a' + 1e21, 'a' + 1e-7, 'a' + 0.000001);", "console.log('a1e+21', 'a1e-7', 'a0.000001');", true},
      // Literal operands: texts with escapes and other scripts, whole, fractional and large
      // numbers, either side, and chains folded from the left.
      {"console.log('\\u00e9' + 1, 2.5 + '\\n', 'a' + 9007199254740993, 'x' + null, true + 'y', 1 + 2 + 'a', 'a' + 1 + 2);",
       "console.log('\\u00e91', '2.5\\n', 'a9007199254740992', 'xnull', 'truey', '3a', 'a12');", true},
      // Only an operator whose right operand may be known is tried.
      {"console.log((x => [x + 1, 1 + x, x * 2, 2 * x, x - 1 - 2, 1 - 2 - x])(3));",
       "console.log((x => [x + 1, 1 + x, x * 2, 2 * x, x - 1 - 2, -1 - x])(3));", true},
      // A concatenation keeps the effects of what it drops, by not folding.
      {"function f() { console.log('f'); } console.log('x' + void f());", "function f() { console.log('f'); } console.log('x' + void f());", true},
      {"console.log('x' + {toString() { return 'y'; }});", "console.log('x' + {toString() { return 'y'; }});", true},
      {"console.log('a' + [...'bc']);", "console.log('a' + [...'bc']);", true},
  });
}

TEST(ExprSimplifier, MemberFolds) {
  check_table(simplify, {
      {"console.log([1, 2, 3].length, [1, , 3].length);", "console.log(3, 3);", true},
      {"x = [f(), 2].length; y = [...a].length;", "x = [f(), 2].length; y = [...a].length;"},
      {"console.log([1, 2, 3][1]);", "console.log((0, 2));", true},
      {"function f() { console.log('f'); } console.log([f(), 2, 3][1]);",
       "function f() { console.log('f'); } console.log((f(), 2));", true},
      {"x = [1, 2, g()][1];", "x = [1, 2, g()][1];"},
      {"console.log([1, , 3][1]);", "console.log((0, void 0));", true},
      {"x = [1, 2][2]; y = [1, 2][0.5]; z = [1, 2]['0'];", "x = [1, 2][2]; y = [1, 2][0.5]; z = [1, 2]['0'];"},
      // Lengths and indexes count UTF-16 code units, escapes as the characters they stand for.
      {"console.log('abc'.length, '\\u00e9t\\u00e9'.length, '\\ud83d\\ude00'.length, 'a\\u{1F600}'.length);",
       "console.log(3, 3, 2, 3);", true},
      {"console.log('abc'[1], 'abc'[3], '\\u00e9'[0], '\\u00e9x'[1]);", "console.log('b', 'abc'[3], '\\u00e9', 'x');", true},
      {"console.log('\\ud83d\\ude00'[0] === '\\ud83d');", "console.log('\\ud83d\\ude00'[0] === '\\ud83d');", true},
      {"console.log(({a: 1, b: 2}).a, ({a: 1, a: 2}).a);", "console.log(1, 2);", true},
      // The other values of a literal object (templates, nested arrays and objects) and the
      // literals before an index leave nothing behind; a call before an index stays.
      {"function f() { console.log('f'); } console.log(({a: `x`, b: [1, {c: 2}], 'd': 'y'}).b, [1, 'x', 3][2], [1, f(), 'z', 4][3]);",
       "function f() { console.log('f'); } console.log([1, {c: 2}], (0, 3), (f(), 4));", true},
      {"x = ({a: 1}).b; y = ({a: f()}).a; z = ({yield: 1}).yield;", "x = ({a: 1}).b; y = ({a: f()}).a; z = ({yield: 1}).yield;"},
      {"console.log(({__proto__: 1}).__proto__ === Object.prototype);", "console.log(({__proto__: 1}).__proto__ === Object.prototype);", true},
      {"x = 'abc'.length;", "x = 3;"},
      // Parameters, expression and return statements and unary operands: plain ones are kept
      // as written, the others still walked (the operand of delete never is).
      {"function f(a, [b = [1][0]], c = 'ab'.length) { x.y++; -a.b; !'ab'.length; delete [1][0]; typeof a.b; return a.b; } function g() { return 'ab'.length; } x; a.b;",
       "function f(a, [b = (0, 1)], c = 2) { x.y++; -a.b; !2; delete [1][0]; typeof a.b; return a.b; } function g() { return 2; } x; a.b;"},
      // Calls and assignments nested in arguments and values: plain ones kept as written, the
      // others still walked.
      {"f(g(x), h(y = z), a.k('ab'.length), m(n = [1][0]), o.p = q(r), s = t.u(v.w = 1));",
       "f(g(x), h(y = z), a.k(2), m(n = (0, 1)), o.p = q(r), s = t.u(v.w = 1));"},
      // Switches: plain discriminants and case tests are kept as written, the others and every
      // case's statements are still walked.
      {"switch (a.b) { case 'x': y = 'ab'.length; break; case [1][0]: case c[d]: default: }",
       "switch (a.b) { case 'x': y = 2; break; case (0, 1): case c[d]: default: }"},
      {"switch ('ab'.length) { case x: }", "switch (2) { case x: }"},
      // Array and object literals and unary operators that hold nothing to fold are kept as
      // written; those with spreads, methods, computed keys or foldable parts are walked.
      {"var a = [1, x.y, -1, void 0, !0, typeof x, [], {}], b = {k: 1, 'l': x, 2: [y], m}, c = [...[1]], d = {...{k: 1}}, e = {[k]: 'ab'.length}, f = {g() { return 'ab'.length; }}, h = [!1, -NaN, void 1, +'2'];",
       "var a = [1, x.y, -1, void 0, !0, typeof x, [], {}], b = {k: 1, 'l': x, 2: [y], m}, c = [1], d = {k: 1}, e = {[k]: 2}, f = {g() { return 2; }}, h = [!1, NaN, void 0, 2];"},
      // Declarations: plain names and values are kept as written, patterns and other values
      // still walked.
      {"var a = b, c = [1, 2][0], [d = 'ab'.length] = e, f = x[y].z, g = 'ab'.length, h = x[[3][0]];",
       "var a = b, c = (0, 1), [d = 2] = e, f = x[y].z, g = 2, h = x[(0, 3)];"},
      // Targets, assigned values, callees and arguments of plain shapes (names, reads by name,
      // updates, operators over names) are kept as written; the others are still folded.
      {"x = a.b.c; y = 'abc'.length; a.b = [1, 2].length; a[[1, 2][0]] = 3; a.b.c(a.b, 'abc'.length, x + 1, 1 + 2, x.y++, x * y, this.z);",
       "x = a.b.c; y = 3; a.b = 2; a[[1, 2][0]] = 3; a.b.c(a.b, 3, x + 1, 3, x.y++, x * y, this.z);"},
      {"x = obj.length;", "x = obj.length;"},
  });
}


// The pass walks the kinds it meets most itself: that walk must make the calls, folds and
// level counts of the generic walk. Each source runs both ways and must print the same.
std::string printed_walking(const std::string& src, bool generic) {
  Env env;
  ast::Module m = parse(env, src);
  opt::ExprSimplifier s(env.unresolved, opt::ExprSimplifierConfig{});
  s.generic_walk_only = generic;
  s.visit_mut_module_items(m.body);
  return print(m);
}

using zek::testing::repeat;

TEST(ExprSimplifier, OwnWalkMatchesTheGenericWalk) {
  std::vector<std::string> sources = {
      // Parentheses and conditional branches deeper than the frames the pass's walk takes.
      "x = " + repeat("(", 100) + "1 + 2" + repeat(")", 100) + ";",
      "x = " + repeat("a ? 1 + 2 : ", 60) + "'ab'.length;",
      "x = " + repeat("(a ? b : ", 40) + "[1][0]" + repeat(")", 40) + ";",
      // Operator chains: left spines longer than the pass's loop holds, right-nested chains,
      // chains whose operands fold and chains of strings.
      "x = " + repeat("1 + ", 40) + "1; y = " + repeat("a + ", 40) + "2 * 3;",
      "x = 2 ** " + repeat("2 ** ", 50) + "1; y = a ** " + repeat("b ** ", 50) + "(1 + 2);",
      "x = " + repeat("'a' + ", 30) + "'b'; y = " + repeat("(1 | 2) + ", 20) + "('ab'.length << 1);",
      "x = a + (b + (c + (1 + 2))) + d * (e * (f * 3 * 4)); y = (a || b) && (1 + 2 || c) ?? d;",
      "x = " + repeat("[", 30) + "1 + 2" + repeat("]", 30) + "; y = [[1, [2, 3]], 4][0][1][0] + 'abc'[1] + ({a: {b: 1}}).a.b;",
      // Member reads and computed keys, nested; writes, callees and updates around them.
      "x = a[b[c[1 + 2]]]; a[[1][0]] = [2][0]; f[0 + 1]([1][0]); a[1 + 2]++; [1, 2][0]().p; delete a[1 + 2];",
      // The kinds this pass overrides, inside the kinds its walk takes, and the other way round.
      "x = (a, 1 + 2) + f(2 * 3, (g, [1][0]))[0] + !(1 + 2) + typeof (a ? 'x' + 'y' : 3) + (b = 1 + 2) + ++c[1 + 2];",
      "x = [...[1, 2], 1 + 2, , {a: 1 + 2, ...{b: 3}}][1] + `t${1 + 2}` + (() => 1 + 2)() + (function () { return [1][0]; })();",
      "x = a?.[1 + 2] + (void 0 === undefined ? 1 : 0) + -NaN + +'2' + ~5 + (1, 2) + (a ? undefined : void 0);",
      std::string(kTypicalUnit),
  };
  for (const std::string& src : sources) EXPECT_EQ(printed_walking(src, false), printed_walking(src, true)) << src;
}

// Expressions nested past the depth guard, built without the parser (whose nesting limit they
// pass): the pass's walk stops where the generic walk stops. Each shape wraps `1 + 2` in one
// kind of node, as many times as it takes to reach the guard and a few times more or fewer.
using Box = ast::Box<ast::Expr>;
using Wrap = Box (*)(Box inner);

Box name(const char* n) { return Box(ast::Expr(ast::Ident{ast::SourceSpan(), Atom(n), false})); }

Box in_array(Box inner) {
  ast::List<ast::Opt<ast::ExprOrSpread>> elems;
  elems.push_back(ast::ExprOrSpread{std::nullopt, std::move(inner)});
  return Box(ast::Expr(ast::ArrayLit{ast::SourceSpan(), std::move(elems)}));
}
Box in_object_of_read(Box inner) {
  return Box(ast::Expr(ast::MemberExpr{ast::SourceSpan(), std::move(inner), ast::MemberKey(ast::Ident{ast::SourceSpan(), Atom("p"), false})}));
}
Box in_key_of_read(Box inner) {
  return Box(ast::Expr(ast::MemberExpr{ast::SourceSpan(), name("o"), ast::MemberKey(ast::ComputedPropName{ast::SourceSpan(), std::move(inner)})}));
}
Box in_test(Box inner) { return Box(ast::Expr(ast::CondExpr{ast::SourceSpan(), std::move(inner), name("a"), name("b")})); }
Box operation(ast::BinaryOperator op, Box left, Box right) {
  return Box(ast::Expr(ast::BinExpr{ast::SourceSpan(), op, ast::SourceSpan(), std::move(left), std::move(right)}));
}
Box in_operand(Box inner) { return operation(ast::BinaryOperator::Mul, name("a"), in_array(std::move(inner))); }
Box in_typeof(Box inner) { return Box(ast::Expr(ast::UnaryExpr{ast::SourceSpan(), ast::UnaryOperator::TypeOf, std::move(inner)})); }
Box in_mixed(Box inner) {
  // The branch walked in place, parentheses and a left link around a key of a read.
  Box e = operation(ast::BinaryOperator::Add, in_key_of_read(std::move(inner)), name("c"));
  e = Box(ast::Expr(ast::ParenExpr{ast::SourceSpan(), std::move(e)}));
  return Box(ast::Expr(ast::CondExpr{ast::SourceSpan(), name("a"), name("b"), std::move(e)}));
}

// `wrap(wrap(... 1 + 2 ...));` with `n` wraps, through the pass.
DeepRun run_deep(Wrap wrap, int n, bool generic) {
  Env env;
  ast::Module m = parse(env, "x;");
  Box root = operation(ast::BinaryOperator::Add, opt::num_lit(1, ast::SourceSpan()), opt::num_lit(2, ast::SourceSpan()));
  // A fold replaces the operator in its box.
  const ast::Expr* inner = root.get();
  for (int i = 0; i < n; ++i) root = wrap(std::move(root));
  m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr = std::move(root);
  opt::ExprSimplifier s(env.unresolved, opt::ExprSimplifierConfig{});
  s.generic_walk_only = generic;
  s.visit_mut_module_items(m.body);
  visit::take_walk_too_deep();
  return DeepRun{s.walk_too_deep(), inner->is<ast::Lit>()};
}

TEST(ExprSimplifier, OwnWalkStopsAtTheGuardWhereTheGenericWalkStops) {
  // On a stack where only the depth count stops a walk.
  zek::testing::run_on_stack(size_t{256} << 20, [] {
    expect_own_walk_stops_like_generic<Wrap>(
        {&in_array, &in_object_of_read, &in_key_of_read, &in_test, &in_operand, &in_typeof, &in_mixed}, 25000, run_deep);
  });
}


// The same for statements: each shape wraps `1 + 2;` in a block and a conditional or a loop.
using StmtBox = ast::Box<ast::Stmt>;
using StmtWrap = StmtBox (*)(StmtBox inner);

StmtBox in_block(StmtBox inner) {
  ast::List<ast::Stmt> stmts;
  stmts.push_back(ast::Stmt(ast::ExprStmt{ast::SourceSpan(), name("g")}));
  stmts.push_back(std::move(*inner));
  return StmtBox(ast::Stmt(ast::BlockStmt{ast::SourceSpan(), std::move(stmts)}));
}
StmtBox in_then_block(StmtBox inner) {
  return StmtBox(ast::Stmt(ast::IfStmt{ast::SourceSpan(), name("a"), in_block(std::move(inner)), std::nullopt}));
}
StmtBox in_else_block(StmtBox inner) {
  return StmtBox(ast::Stmt(ast::IfStmt{ast::SourceSpan(), name("a"), StmtBox(ast::Stmt(ast::EmptyStmt{ast::SourceSpan()})),
                                       in_block(std::move(inner))}));
}
StmtBox in_while_block(StmtBox inner) {
  return StmtBox(ast::Stmt(ast::WhileStmt{ast::SourceSpan(), name("a"), in_block(std::move(inner))}));
}
StmtBox in_do_block(StmtBox inner) {
  return StmtBox(ast::Stmt(ast::DoWhileStmt{ast::SourceSpan(), name("a"), in_block(std::move(inner))}));
}

DeepRun run_deep_stmts(StmtWrap wrap, int n, bool generic) {
  Env env;
  ast::Module m = parse(env, "x;");
  Box sum = operation(ast::BinaryOperator::Add, opt::num_lit(1, ast::SourceSpan()), opt::num_lit(2, ast::SourceSpan()));
  const ast::Expr* inner = sum.get();
  StmtBox root(ast::Stmt(ast::ExprStmt{ast::SourceSpan(), std::move(sum)}));
  for (int i = 0; i < n; ++i) root = wrap(std::move(root));
  m.body[0] = ast::ModuleItem(std::move(*root));
  opt::ExprSimplifier s(env.unresolved, opt::ExprSimplifierConfig{});
  s.generic_walk_only = generic;
  s.visit_mut_module_items(m.body);
  visit::take_walk_too_deep();
  return DeepRun{s.walk_too_deep(), inner->is<ast::Lit>()};
}

TEST(ExprSimplifier, OwnStatementWalkStopsAtTheGuardWhereTheGenericWalkStops) {
  zek::testing::run_on_stack(size_t{256} << 20, [] {
    expect_own_walk_stops_like_generic<StmtWrap>(
        {&in_block, &in_then_block, &in_else_block, &in_while_block, &in_do_block}, 12000, run_deep_stmts);
  });
}

}  // namespace
