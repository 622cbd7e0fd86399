// The branch simplifier: statements (labels, if, try, loops, declarations, expression
// statements), the expression and pattern folds, and the statement-list folding; tables of
// source and printed output, complete programs also run in Node.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opt_test_support.h"
#include "transforms/optimization/branch_simplifier.h"
#include "transforms/optimization/effects.h"
#include "transforms/optimization/expr_simplifier.h"
#include "tests/support/nested_source.h"
#include "tests/support/run_on_stack.h"

using namespace zek;
using namespace zek::opt_test;

namespace {

void branch(Env& env, ast::Module& m) {
  opt::BranchSimplifier b(env.unresolved, {}, false);
  b.visit_mut_module_items(m.body);
}

TEST(BranchSimplifier, Statements) {
  check_table(branch, {
      {"function f() { L: break L; M: ; N: {} O: { g(); } }", "function f() { O: { g(); } }"},
      {"if (true) a(); else { var x = 1; b(); }", "var x; a();"},
      {"if (false) { var y = f(); }", "var y;"},
      {"function h() { console.log('h'); } if (h(), 0) a();", "function h() { console.log('h'); } h();", true},
      {"if (c) x(); else ;", "if (c) x();"},
      {"if (c) x(); else {}", "if (c) x();"},
      {"if (c) ; else ;", "if (c) ;"},
      {"if (a) if (b) x(); else y();", "if (a) { if (b) x(); else y(); }"},
      {"while (1) f();", "while (true) f();"},
      // Loop heads and switch heads: plain names, literals, member reads and operators over
      // them stay as written; sequences, patterns and functions inside them are folded.
      {"for (let i = 0, n = a.b[c + 1].d; i < n && !a[i].e; i++, --n) g(i);",
       "for (let i = 0, n = a.b[c + 1].d; i < n && !a[i].e; i++, --n) g(i);"},
      {"for (let i = (0, x); (1, y); (2, z)) g(); for (x = (0, y); ; ) break;",
       "for (let i = x; y; z) g(); for (x = y; ; ) break;"},
      {"for (let {a = void 0} = o; a < (() => { if (true) return 1; })(); a++) g();",
       "for (let {a} = o; a < (() => { return 1; })(); a++) g();"},
      {"switch ((0, x)) { case (1, y): g(); break; case a.b: h(); }", "switch (x) { case y: g(); break; case a.b: h(); }"},
      {"for (let a = [1, ...x, -y], b = {k: y, 'l': [z], m}; ; ) break; for (let a = [(0, x)], b = {k() { if (true) return 1; }}; ; ) break;",
       "for (let a = [1, ...x, -y], b = {k: y, 'l': [z], m}; ; ) break; for (let a = [x], b = {k() { return 1; }}; ; ) break;"},
      // Parameters: plain names stay, defaults of undefined go.
      {"function f(a, b = void 0, {c = undefined, d}, [e = void 0] = []) { return (a, b, c, d, e); }",
       "function f(a, b, {c, d}, [e] = []) { return (a, b, c, d, e); }"},
      {"while (g(), false) { var k; }", "while (g(), false) var k;"},
      {"while (0) { var k = 1; }", "var k;"},
      {"let n = 0; do { n++; break; n++; } while (false); console.log(n);", "let n = 0; n++; console.log(n);", true},
      {"do { if (c) break; } while (false)", "do { if (c) break; } while (false)"},
      {"do x(); while (1)", "for (;;) x();"},
      // A break nested in a block would leave nothing (or an outer loop) once the loop is gone.
      {"let n = 0; do { try { n++; break; } catch (e) {} n++; } while (false); console.log(n);",
       "let n = 0; do { try { n++; break; } catch (e) {} n++; } while (false); console.log(n);", true},
      // A block without declarations is spliced first: its break is then the loop's own.
      {"let n = 0; do { { n++; break; } n++; } while (false); console.log(n);", "let n = 0; n++; console.log(n);", true},
      {"let n = 0; for (const i of [1, 2]) { do { n += i; continue; } while (false); n += 10; } console.log(n);",
       "let n = 0; for (const i of [1, 2]) { n += i; n += 10; } console.log(n);", true},
      {"let n = 0; for (const i of [1, 2]) { do { if (i) { n += i; } try { continue; } catch (e) {} } while (false); n += 10; } console.log(n);",
       "let n = 0; for (const i of [1, 2]) { do { if (i) { n += i; } try { continue; } catch (e) {} } while (false); n += 10; } console.log(n);", true},
      // Names declared after the cut survive.
      {"do { f(); break; var late = 1; } while (false); console.log(late);", "f(); var late; console.log(late);"},
      {"for (i = 0; false; i++) { var t; }", "for (i = 0; false;) var t;"},
      {"for (; false;) {}", ""},
      {"for (; 0;) x();", ""},
      {"try {} catch (e) { var z; } finally { 'use strict'; f(); }", "'use strict'; var z; f();"},
      {"try {} catch (e) {}", ""},
      {"try { a(); } finally {}", "a();"},
      {"var {} = 1, [] = [], x = 2;", "var x = 2;"},
      {"const {} = foo();", "const {} = foo();"},
      // Destructuring null throws; an iterable is required for [].
      {"try { let {} = null; console.log('no'); } catch (e) { console.log('threw'); }",
       "try { let {} = null; console.log('no'); } catch (e) { console.log('threw'); }", true},
      {"try { var [] = 1; console.log('no'); } catch (e) { console.log('threw'); }",
       "try { var [] = 1; console.log('no'); } catch (e) { console.log('threw'); }", true},
      {"'use strict'; 1;", "'use strict';"},
  });
}

TEST(BranchSimplifier, ExpressionAndPatternFolds) {
  check_table(branch, {
      {"({} = f()); ([, ,] = [1, 2]);", "({} = f());"},
      // ({} = v) throws for null or undefined, ([,] = v) iterates v: both stay.
      {"let v = null; try { ({} = v); console.log('no'); } catch (e) { console.log('threw'); }",
       "let v = null; try { ({} = v); console.log('no'); } catch (e) { console.log('threw'); }", true},
      {"x = x;", "x = x;"},
      {"let c = 1; console.log(c ? undefined : void 0);", "let c = 1; console.log(undefined);", true},
      {"x = c() ? undefined : void 0; y = c ? undefined : void f();", "x = c() ? undefined : void 0; y = c ? undefined : void f();"},
      {"let a = 1, b = 2, c = 3; console.log((a, b, c));", "let a = 1, b = 2, c = 3; console.log((a, b, c));", true},
      {"x = (0, obj.m)();", "x = (0, obj.m)();"},
      {"let x = 1; y = (0, x, eval)('1'); z = (0, f(), 1, eval)('1');", "let x = 1; y = (0, x, eval)('1'); z = (0, f(), eval)('1');"},
      {"function f(x = undefined) {} function g(x = void 0) {}", "function f(x) {} function g(x) {}"},
      // Without its default, a missing argument would be destructured and throw.
      {"function f({} = 1) { return 'ok'; } console.log(f());", "function f({} = 1) { return 'ok'; } console.log(f());", true},
      // Destructuring a missing element throws; an element read may run a getter.
      {"try { const [a, {}] = [1]; console.log(a); } catch (e) { console.log('threw'); }",
       "try { const [a, {}] = [1]; console.log(a); } catch (e) { console.log('threw'); }", true},
      {"const {a = void 0} = v;", "const {a} = v;"},
      {"for (;1;) x();", "for (;;) x();"},
      {"for (0; i < n; 0) x();", "for (; i < n;) x();"},
  });
}

TEST(BranchSimplifier, StatementLists) {
  check_table(branch, {
      {"function f() { return; var a = 1, b; function g() {} h(); }", "function f() { var a, b; return; function g() {} }"},
      {"function f() { return; let x = 1; }", "function f() { return; }"},
      {"function f() { throw e; if (c) { var z; } }", "function f() { var z; throw e; }"},
      {"function f() { return; a(); b(); }", "function f() { return; }"},
      {"throw e; export const k = 1;", "throw e; export const k = 1;"},
      {"throw e; export function k() {} var v;", "export function k() {} var v; throw e;"},
      {"{} { var a; f(); }", "var a; f();"},
      {"{ let a; } { function g() {} } { class C {} }", "{ let a; } { function g() {} } { class C {} }"},
      {"function f() { { var a; return; } }", "function f() { var a; return; }"},
      {"{ var a; { let b; } }", "var a; { let b; }"},
      {"function f() { { var a; return; } g(); }", "function f() { var a; return; g(); }"},
      // Several changes in one list: elements dropped, blocks of one and of several statements
      // inlined, a jump that moves what follows it, and the kept elements between them.
      {"function f() { a(); ; { b(); } c(); {} { d(); e(); } g(); }", "function f() { a(); b(); c(); d(); e(); g(); }"},
      {"function f() { ; ; { a(); b(); c(); } d(); }", "function f() { a(); b(); c(); d(); }"},
      {"function f() { a(); if (true) if (b) x(); else y(); c(); }", "function f() { a(); { if (b) x(); else y(); } c(); }"},
      {"function f() { ; a(); { b(); } return; function g() {} var v; h(); }", "function f() { a(); b(); var v; return; function g() {} }"},
      {"10n;", "10n;"},
      {"function f() { 10n; }", "function f() {}"},
      {"if (true) if (b) x(); else y();", "{ if (b) x(); else y(); }"},
      {"if (false) if (b) x(); else y(); else { var z; }", "{ var z; }"},
      {"function g() { console.log('g'); } if ((g(), false)) if (b) x(); else y();",
       "function g() { console.log('g'); } g();", true},
      // A function declared in a removed block is local to that block: its name is not hoisted.
      {"function g() { return 'outer'; } function f() { return g(); if (c) { function g() {} } } console.log(f());",
       "function g() { return 'outer'; } function f() { return g(); } console.log(f());", true},
  });
}

// A block that keeps its declarations is folded by its own walk and once more by the list
// that holds it; nested such blocks, with the folds each level offers, come out as before.
TEST(BranchSimplifier, KeptBlocksInKeptBlocks) {
  check_table(branch, {
      {"{ let a; { let b; { let c; f(); } } }", "{ let a; { let b; { let c; f(); } } }"},
      {"function f() { { let a; g(); { let b; return; h(); } i(); } j(); }",
       "function f() { { let a; g(); { let b; return; } i(); } j(); }"},
      {"function f() { { let a; return; { let b; g(); } } }", "function f() { { let a; return; } }"},
      {"function f() { { let a; { let b; return; var v = 1; function g() {} { let c; var w; } } } }",
       "function f() { { let a; { let b; var v, w; return; function g() {} } } }"},
      {"function f() { { let a; if (x) { let b; { let c; return; d(); } e(); } else { let z; { let y; throw q; w(); } } } }",
       "function f() { { let a; if (x) { let b; { let c; return; } e(); } else { let z; { let y; throw q; } } } }"},
      {"{ let a; if (true) { let b; if (true) { let c; f(); } } }", "{ let a; { let b; { let c; f(); } } }"},
      {"{ let a; { if (true) { let b; { let c; if (false) { var v; } } } } }", "{ let a; { let b; { let c; var v; } } }"},
      {"{ let a; 10n; { let b; 10n; { let c; 10n; } } } 10n;", "{ let a; { let b; { let c; } } } 10n;"},
      // Entered from a branch whose list left the list flag unset: the literal stays there.
      {"if (x) {} else { let a; 10n; { let b; 10n; } }", "if (x) {} else { let a; 10n; { let b; } }"},
      // The second fold changes what the first left: the block the first made of a branch
      // taken is spliced by the second.
      {"{ let a; if (true) if (b) x(); else y(); }", "{ let a; if (b) x(); else y(); }"},
      {"{ let a; { let b; if (true) if (c) x(); else y(); } }", "{ let a; { let b; if (c) x(); else y(); } }"},
      {"L: { let a; { let b; break L; c(); } d(); }", "L: { let a; { let b; break L; } d(); }"},
      {"for (;;) { let a; { let b; if (x) continue; else break; g(); } }",
       "for (;;) { let a; { let b; if (x) continue; else break; g(); } }"},
      {"{ function g() {} { function h() {} { class C {} } } }", "{ function g() {} { function h() {} { class C {} } } }"},
      {"{ const a = 1; { const b = 2; if (a) { const c = 3; { 1; } } } }", "{ const a = 1; { const b = 2; if (a) { const c = 3; } } }"},
  });
}

TEST(BranchSimplifier, Switches) {
  check_table(branch, {
      {"switch (f()) {}", "f();"},
      {"let x = 1; switch (x) {}", "let x = 1; x;"},
      {"let x = 1; switch (x) { case 1: break; default: break; }", "let x = 1; x;"},
      {"function f() { console.log('f'); } switch (f()) { default: console.log('a'); break; console.log('b'); }",
       "function f() { console.log('f'); } f(); console.log('a');", true},
      // Case 1 is dropped but its var stays declared; case 4 contributes var s.
      {"switch (2) { case 1: var p = 1; case 2: q(); case 3: r(); break; case 4: var s; }", "var p, s; q(); r();"},
      // No tolerance: only strictly equal values match.
      {"switch (1) { case 1.00000000001: console.log('a'); break; default: console.log('b'); }", "console.log('b');", true},
      {"let c = 'a'; switch ('a') { case 'b': x(); case c: y(); case 'a': z(); }",
       "let c = 'a'; switch ('a') { case c: y(); case 'a': z(); }"},
      // Two names may hold the same value: nothing is assumed.
      {"let v = 1, w = 1; switch (v) { case w: console.log('w'); break; case v: console.log('v'); }",
       "let v = 1, w = 1; switch (v) { case w: console.log('w'); break; case v: console.log('v'); }", true},
      {"let v = NaN; switch (v) { case v: console.log('same'); break; default: console.log('nan'); }",
       "let v = NaN; switch (v) { case v: console.log('same'); break; default: console.log('nan'); }", true},
      {"switch (1) { case 2: a(); case 3: b(); }", ""},
      {"switch (1) { case 2: var a; case 3: var b; }", "var a, b;"},
      {"switch (true) { case true: console.log('t'); }", "console.log('t');", true},
      {"let x = 1; switch (x) { case 1: case 2: default: f(); }", "let x = 1; x; f();"},
      // A default that falls through keeps what follows it.
      {"switch (3) { default: console.log('a'); case 4: console.log('b'); }", "console.log('a'); console.log('b');", true},
      {"switch (3) { default: console.log('a'); break; case 4: console.log('b'); }", "console.log('a');", true},
      {"let i = 0; switch (1) { case i++: a(); }", "let i = 0; switch (1) { case i++: a(); }"},
      // Tests after the matching case never run.
      {"function t() { console.log('t'); return 2; } switch (1) { case 1: console.log('one'); break; case t(): console.log('two'); }",
       "function t() { console.log('t'); return 2; } console.log('one');", true},
      {"function t() { console.log('t'); return 2; } let x = 1; switch (x) { case 1: case t(): default: console.log('d'); }",
       "function t() { console.log('t'); return 2; } let x = 1; switch (x) { case 1: case t(): default: console.log('d'); }", true},
      // A break inside a nested block would leave the wrong statement once the switch is gone.
      {"for (const i of [1, 2]) { switch (1) { case 1: try { console.log(i); break; } catch (e) {} console.log('after'); } console.log('loop'); }",
       "for (const i of [1, 2]) { switch (1) { case 1: try { console.log(i); break; } catch (e) {} console.log('after'); } console.log('loop'); }", true},
      // A conditional break in a case fallen into keeps the switch.
      {"let c = true; switch (1) { case 1: console.log('a'); case 2: if (c) break; console.log('b'); }",
       "let c = true; switch (1) { case 1: console.log('a'); case 2: if (c) break; console.log('b'); }", true},
      // A default before a dropped case falls into it.
      {"let k = 5; switch (k) { default: console.log('d'); case 2: console.log('two'); }",
       "let k = 5; switch (k) { default: console.log('d'); case 2: console.log('two'); }", true},
      {"switch (5) { default: console.log('d'); case 2: console.log('two'); case k: console.log('k'); }",
       "switch (5) { default: console.log('d'); case 2: console.log('two'); case k: console.log('k'); }"},
      {"switch (void 0) { case undefined: console.log('u'); break; default: console.log('d'); }", "console.log('u');", true},
      // A BigInt test cannot be judged here: the default is not assumed to run.
      {"switch (1n) { case 1n: console.log('one'); break; default: console.log('d'); }",
       "switch (1n) { case 1n: console.log('one'); break; default: console.log('d'); }", true},
      // A `let` in a case reaches the whole switch: nothing is moved out of it.
      {"switch (2) { case 1: let x; case 2: console.log('two'); }", "switch (2) { case 1: let x; case 2: console.log('two'); }", true},
      // A discriminant no case can be judged against: only a switch without cases, a lone
      // default or empty cases before a final default fold.
      {"let o = { k: 1 }; switch (o.k) {}", "let o = { k: 1 }; o.k;", true},
      {"let o = { k: 1 }; switch (o.k) { default: console.log('d'); }", "let o = { k: 1 }; o.k; console.log('d');", true},
      {"let o = { k: 1 }; switch (o.k) { case 1: case 2: default: console.log('d'); }",
       "let o = { k: 1 }; o.k; console.log('d');", true},
      {"let o = { k: 1 }; switch (o.k) { case 1: console.log('one'); default: console.log('d'); }",
       "let o = { k: 1 }; switch (o.k) { case 1: console.log('one'); default: console.log('d'); }", true},
      {"let o = { k: 1 }; switch (o.k) { case 1: case 2: }", "let o = { k: 1 }; o.k;", true},
      {"let o = { k: NaN }; switch (o.k) { case NaN: console.log('n'); break; default: console.log('d'); }",
       "let o = { k: NaN }; switch (o.k) { case NaN: console.log('n'); break; default: console.log('d'); }", true},
      {"let o = { k: 1 }; switch ((o.k, 1)) { case 1: console.log('one'); }",
       "let o = { k: 1 }; switch ((o.k, 1)) { case 1: console.log('one'); }", true},
  });
}


// The pass walks the statements it meets most itself: that walk must make the calls, folds and
// level counts of the generic walk. Each source runs both ways and must print the same.
std::string printed_walking(const std::string& src, bool generic) {
  Env env;
  ast::Module m = parse(env, src);
  opt::BranchSimplifier b(env.unresolved, {}, false);
  b.generic_walk_only = generic;
  b.visit_mut_module_items(m.body);
  return print(m);
}

using zek::testing::repeat;

TEST(BranchSimplifier, OwnWalkMatchesTheGenericWalk) {
  const std::vector<std::string> sources = {
      // Else-if chains, loop bodies and blocks deeper than the frames the pass's walk takes.
      "function f(a) { " + repeat("if (a) g(); else ", 50) + "if (false) { var v = 1; } else h(); }",
      repeat("while (a) ", 40) + "{ if (true) g(); else h(); }",
      repeat("{ ", 40) + "if (0) g(); else { h(); }" + repeat(" }", 40),
      repeat("do ", 30) + "{ g(); break; }" + repeat(" while (false);", 30),
      repeat("for (;;) ", 30) + "{ if (1) { g(); } break; }",
      // Each kind it takes, inside the others, with the folds of its leave hook.
      "if (a) { while (0) { var w; } } else if (b) { do { x(); } while (false); } else { for (; false; ) y(); }",
      "switch (a) { case 1: if (true) { g(); } break; default: while (b) { if (c) break; } } (0, x), y; a ? void 0 : undefined;",
      "L: { if (a) break L; g(); } try {} finally { h(); } if (a) ; else ; if (a) if (b) x(); else y();",
      "function f() { if (a) return 1; else return 2; g(); } (function () { while (true) { if (x) { break; } } })();",
      std::string(kTypicalUnit),
  };
  for (const std::string& src : sources) EXPECT_EQ(printed_walking(src, false), printed_walking(src, true)) << src;
}

// Statements nested past the depth guard, built without the parser (whose nesting limit they
// pass): the pass's walk stops where the generic walk stops. Each shape wraps a loop holding
// `if (false) g();` (which folds to an empty statement where the walk reaches it) in one kind
// of statement, as many times as it takes to reach the guard and a few times more or fewer.
using Stmts = ast::Box<ast::Stmt>;
using Wrap = Stmts (*)(Stmts inner);

ast::Box<ast::Expr> name(const char* n) { return ast::Box<ast::Expr>(ast::Expr(ast::Ident{ast::SourceSpan(), Atom(n), false})); }
ast::Stmt call_stmt() {
  return ast::Stmt(ast::ExprStmt{ast::SourceSpan(), name("g")});
}
// A block with a `let` of its own, which the list folding does not splice into its parent.
Stmts in_block(Stmts inner) {
  ast::List<ast::VarDeclarator> decls;
  decls.push_back(ast::VarDeclarator{ast::SourceSpan(), ast::Pat(ast::BindingIdent{ast::Ident{ast::SourceSpan(), Atom("q"), false}, std::nullopt}),
                                     std::nullopt, false, false});
  ast::List<ast::Stmt> stmts;
  stmts.push_back(ast::Stmt(ast::Decl(ast::Box<ast::VarDecl>(ast::VarDecl{ast::SourceSpan(), ast::VarDeclKind::Let, false, std::move(decls)}))));
  stmts.push_back(std::move(*inner));
  return Stmts(ast::Stmt(ast::BlockStmt{ast::SourceSpan(), std::move(stmts)}));
}
Stmts in_then(Stmts inner) { return Stmts(ast::Stmt(ast::IfStmt{ast::SourceSpan(), name("a"), std::move(inner), std::nullopt})); }
Stmts in_else(Stmts inner) {
  return Stmts(ast::Stmt(ast::IfStmt{ast::SourceSpan(), name("a"), Stmts(call_stmt()), std::move(inner)}));
}
Stmts in_while(Stmts inner) { return Stmts(ast::Stmt(ast::WhileStmt{ast::SourceSpan(), name("a"), std::move(inner)})); }
Stmts in_do(Stmts inner) { return Stmts(ast::Stmt(ast::DoWhileStmt{ast::SourceSpan(), name("a"), std::move(inner)})); }
Stmts in_for(Stmts inner) {
  return Stmts(ast::Stmt(ast::ForStmt{ast::SourceSpan(), std::nullopt, name("a"), std::nullopt, std::move(inner)}));
}
// A conditional's other branch and loop bodies are walked in place (no level of their own):
// each shape nests a block or a branch taken as well.
Stmts in_then_block(Stmts inner) { return in_then(in_block(std::move(inner))); }
Stmts in_else_block(Stmts inner) { return in_else(in_block(std::move(inner))); }
Stmts in_while_block(Stmts inner) { return in_while(in_block(std::move(inner))); }
Stmts in_for_block(Stmts inner) { return in_for(in_block(std::move(inner))); }
Stmts in_mixed(Stmts inner) { return in_block(in_else(in_while(in_do(in_then(std::move(inner)))))); }

DeepRun run_deep(Wrap wrap, int n, bool generic) {
  Env env;
  ast::Module m = parse(env, "x;");
  Stmts inner(ast::Stmt(ast::IfStmt{ast::SourceSpan(), ast::Box<ast::Expr>(ast::Expr(ast::Lit(ast::Bool{ast::SourceSpan(), false}))),
                                    Stmts(call_stmt()), std::nullopt}));
  // The fold replaces the conditional in the loop's box.
  const ast::Stmt* folded = inner.get();
  Stmts root = in_while(std::move(inner));
  for (int i = 0; i < n; ++i) root = wrap(std::move(root));
  m.body[0] = ast::ModuleItem(std::move(*root));
  opt::BranchSimplifier b(env.unresolved, {}, false);
  b.generic_walk_only = generic;
  b.visit_mut_module_items(m.body);
  visit::take_walk_too_deep();
  return DeepRun{b.walk_too_deep(), !folded->is<ast::IfStmt>()};
}

TEST(BranchSimplifier, OwnWalkStopsAtTheGuardWhereTheGenericWalkStops) {
  zek::testing::run_on_stack(size_t{256} << 20, [] {
    expect_own_walk_stops_like_generic<Wrap>(
        {&in_then_block, &in_else_block, &in_while_block, &in_for_block, &in_mixed}, 12000, run_deep);
  });
}

// Blocks that keep their declarations nested thousands deep, each with an empty statement
// after the next: every list is folded twice, by its own walk and by its holder's, and a
// second fold of a list that changed nothing would walk all the lists below it again. The fold
// must finish on a worker's stack (where it may stop at the depth guard) and on an ample one
// (where every level keeps its declaration and loses its empty statement).
TEST(BranchSimplifier, DeeplyNestedKeptBlocksFinish) {
  constexpr int kLevels = 2000;
  for (const size_t stack : {size_t{2} << 20, size_t{256} << 20}) {
    zek::testing::run_on_stack(stack, [&] {
      Env env;
      ast::Module m = parse(env, "x;");
      ast::List<ast::Stmt> innermost;
      innermost.push_back(call_stmt());
      Stmts root(ast::Stmt(ast::BlockStmt{ast::SourceSpan(), std::move(innermost)}));
      for (int i = 0; i < kLevels; ++i) {
        root = in_block(std::move(root));
        root->as<ast::BlockStmt>().stmts.push_back(ast::Stmt(ast::EmptyStmt{ast::SourceSpan()}));
      }
      m.body[0] = ast::ModuleItem(std::move(*root));
      opt::BranchSimplifier b(env.unresolved, {}, false);
      b.visit_mut_module_items(m.body);
      const bool too_deep = visit::take_walk_too_deep();
      if (stack > (size_t{64} << 20)) {
        ASSERT_FALSE(too_deep);
      }
      if (too_deep) return;
      // Each level holds its `let` and the next level; the innermost block, which declares
      // nothing, is spliced into the last.
      const ast::Stmt* at = &m.body[0].as<ast::Stmt>();
      for (int i = 0; i < kLevels; ++i) {
        const ast::List<ast::Stmt>& stmts = at->as<ast::BlockStmt>().stmts;
        ASSERT_EQ(stmts.size(), 2u) << i;
        ASSERT_TRUE(stmts[0].is<ast::Decl>()) << i;
        at = &stmts[1];
      }
      EXPECT_TRUE(at->is<ast::ExprStmt>());
    });
  }
}

// Both simplifiers over a module whose middle item is nested past the depth guard, the items
// around it holding folds: item by item (simplify_module_items) or one run after the other.
struct DeepModuleRun {
  bool expr_too_deep;
  bool branch_too_deep;
  bool inner_folded;
  // The module printed without the deep item.
  std::string around;
  bool operator==(const DeepModuleRun&) const = default;
};

DeepModuleRun run_deep_module(Wrap wrap, int n, bool item_by_item) {
  Env env;
  ast::Module m = parse(env, "function a(x) { if (false) g(); return 1 + 2; } x; function c() { while (0) {} return !1; }");
  Stmts inner(ast::Stmt(ast::IfStmt{ast::SourceSpan(), ast::Box<ast::Expr>(ast::Expr(ast::Lit(ast::Bool{ast::SourceSpan(), false}))),
                                    Stmts(call_stmt()), std::nullopt}));
  const ast::Stmt* folded = inner.get();
  Stmts root = in_while(std::move(inner));
  for (int i = 0; i < n; ++i) root = wrap(std::move(root));
  m.body[1] = ast::ModuleItem(std::move(*root));
  opt::SettledStatements notes(opt::make_expr_context(env.unresolved, {}, false));
  opt::ExprSimplifier e(env.unresolved, opt::ExprSimplifierConfig{});
  opt::BranchSimplifier b(env.unresolved, {}, false);
  e.settled_out = &notes;
  b.settled = &notes;
  if (item_by_item) {
    opt::simplify_module_items(e, b, m.body);
  } else {
    e.visit_mut_module_items(m.body);
    b.visit_mut_module_items(m.body);
  }
  visit::take_walk_too_deep();
  DeepModuleRun run{e.walk_too_deep(), b.walk_too_deep(), !folded->is<ast::IfStmt>(), ""};
  EXPECT_EQ(m.body.size(), 3u);
  m.body.erase(m.body.begin() + 1);
  run.around = print(m);
  return run;
}

// Around the wraps where each pass stops at the guard (two under to two over), the item-by-item
// run stops where the other does, and the items after the deep one are folded alike.
TEST(SimplifyModuleItems, StopsAtTheGuardAsOneRunAfterTheOther) {
  zek::testing::run_on_stack(size_t{256} << 20, [] {
    for (const Wrap wrap : {&in_then_block, &in_mixed}) {
      for (const bool expr_flag : {true, false}) {
        auto stops = [&](int n) {
          const DeepModuleRun r = run_deep_module(wrap, n, false);
          return expr_flag ? r.expr_too_deep : r.branch_too_deep;
        };
        int lo = 1, hi = 12000;
        while (lo < hi) {
          const int mid = (lo + hi) / 2;
          if (stops(mid)) hi = mid;
          else lo = mid + 1;
        }
        ASSERT_LT(lo, 12000);
        for (int n = lo - 2; n <= lo + 2; ++n) EXPECT_EQ(run_deep_module(wrap, n, true), run_deep_module(wrap, n, false)) << n;
      }
    }
    // Well past the guard, both stop, and the items around come out as one run after the other
    // leaves them.
    const DeepModuleRun far = run_deep_module(&in_then_block, 11000, true);
    EXPECT_TRUE(far.expr_too_deep && far.branch_too_deep);
    EXPECT_EQ(far, run_deep_module(&in_then_block, 11000, false));
  });
}

}  // namespace
