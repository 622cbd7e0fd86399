// The statement injector: statements inserted while walking inside a statement land around
// it, in statement lists and module item lists alike; a single-statement slot or an arrow's
// expression body is made a block first, so they run only when the statement does.
#include <gtest/gtest.h>

#include "common/diagnostics.h"
#include "tests/support/pass_harness.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/fresh_names.h"
#include "transforms/toolkit/injector.h"

using namespace zek;
using namespace zek::ast;

namespace {

// x ** y: `const p = Math.pow(x, y);` before the statement, and p in its place.
struct PowHoisting : tk::StmtInjector {
  // One name source serves the whole walk, so a second temporary in the same tree gets another
  // name: the else-if chain row ends with p and then p1.
  tk::FreshNames names;
  void leave_expr(Expr& e) override {
    auto* bin = e.get_if<BinExpr>();
    if (!bin || bin->op != BinaryOperator::Exp) return;
    // Copied out now, because the last line of this method overwrites the node that bin points
    // into.
    SourceSpan s = bin->span;
    // The same identifier goes into the declaration and into the place of the operator, so the two
    // cannot drift apart if the name had to be changed to stay unique.
    Ident p = names.make("p", s);
    // The operands are moved, not copied, into the call. This empties the operator node, which is
    // acceptable only because it is replaced below.
    Box<Expr> pow = tk::call({.span = s,
                              .callee = tk::member({.span = s, .obj = tk::ident_expr({.span = s, .name = "Math"}),
                                                    .prop = "pow"}),
                              .args = tk::args(take(bin->left), take(bin->right))});
    insert_before(tk::var_decl({.span = s, .kind = VarDeclKind::Const, .name = Pat(BindingIdent{p, std::nullopt}),
                                .init = std::move(pow)}));
    // Must stay last: assigning to e destroys the operator expression, and bin dangles from here
    // on.
    e = Expr(p);
  }
};

// `after();` after every call of `mark`.
struct AfterMarks : tk::StmtInjector {
  // The marked call itself is left as it is; only a statement is added. The added call names
  // `after`, so it does not meet the condition below.
  void leave_expr(Expr& e) override {
    const auto* call = e.get_if<CallExpr>();
    // A callee need not be an expression, so the lookup may give null even for a call.
    const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
    // Only a plain identifier counts: `mark()` matches, while a member call such as `a.mark()`
    // does not.
    if (!callee || !(*callee)->is<Ident>() || (*callee)->as<Ident>().sym != Atom("mark")) return;
    SourceSpan s;
    insert_after(tk::expr_stmt(s, tk::call({.span = s, .callee = tk::ident_expr({.span = s, .name = "after"}),
                                            .args = {}})));
  }
};

// Each row gives a name, the source and the expected result. The else-if rows matter most: b ** 2
// in `else if (b ** 2)` may be computed only once a has proved false, so the inner if moves into a
// block with its temporary. The test of a first `if` is evaluated whenever the statement runs, so
// its temporary can stand before it without a block.
const pass_test::Row kHoisting[] = {
    {"statement list", "x = y ** z; f();", "const p = Math.pow(y, z); x = p; f();"},
    {"if branch", "if (c) x = y ** z;", "if (c) { const p = Math.pow(y, z); x = p; }"},
    {"if test stays before the if", "if (a ** 2) f();", "const p = Math.pow(a, 2); if (p) f();"},
    {"else-if chain", "if (a) f(); else if (b) g(c ** 2); else h(d ** 3);",
     "if (a) f(); else if (b) { const p = Math.pow(c, 2); g(p); } else { const p1 = Math.pow(d, 3); h(p1); }"},
    {"else-if test", "if (a) f(); else if (b ** 2) g();",
     "if (a) f(); else { const p = Math.pow(b, 2); if (p) g(); }"},
    {"while body", "while (c) a = b ** 2;", "while (c) { const p = Math.pow(b, 2); a = p; }"},
    {"for-of body", "for (const k of ks) f(k ** 2);", "for (const k of ks) { const p = Math.pow(k, 2); f(p); }"},
    {"do-while body", "do a = b ** 2; while (c);", "do { const p = Math.pow(b, 2); a = p; } while (c);"},
    {"block body untouched", "for (;;) { f(k ** 2); }", "for (;;) { const p = Math.pow(k, 2); f(p); }"},
    {"nested slots", "if (a) while (b) f(c ** 2);", "if (a) while (b) { const p = Math.pow(c, 2); f(p); }"},
    {"arrow body", "const f = (a) => a ** 2;", "const f = (a) => { const p = Math.pow(a, 2); return p; };"},
    {"arrow block body", "const f = (a) => { return a ** 2; };",
     "const f = (a) => { const p = Math.pow(a, 2); return p; };"},
    {"class method", "class A { m() { return this.x ** 2; } }",
     "class A { m() { const p = Math.pow(this.x, 2); return p; } }"},
    {"class field", "class A { x = 2 ** 3; }", "const p = Math.pow(2, 3); class A { x = p; }"},
    {"exported declaration", "export const v = 2 ** 8;", "const p = Math.pow(2, 8); export const v = p;"},
    {"labelled statement", "L: x = y ** 2;", "const p = Math.pow(y, 2); L: x = p;"},
    {"labelled loop body", "L: while (c) { if (d) continue L; x = y ** 2; }",
     "L: while (c) { if (d) continue L; const p = Math.pow(y, 2); x = p; }"},
    {"function body", "function f() { if (a) return b ** 2; }",
     "function f() { if (a) { const p = Math.pow(b, 2); return p; } }"},
    {"switch case", "switch (a) { case 1: f(b ** 2); }", "switch (a) { case 1: const p = Math.pow(b, 2); f(p); }"},
    {"nothing to do", "if (c) x = y * z;", "if (c) x = y * z;"},
};

// Every row that hoists expects its first temporary to be p, so numbering carried over from one
// row to the next would fail here.
TEST(StmtInjector, InsertBefore) { pass_test::expect_rows(kHoisting, {pass_test::walk<PowHoisting>()}); }

// In the arrow row the expression body first becomes a return statement, and the insertion goes
// after that statement. In the last row the walk is inside an export, not a plain statement, so
// the insertion lands in the module item list.
const pass_test::Row kAfter[] = {
    {"statement list", "mark(); f();", "mark(); after(); f();"},
    {"if branch", "if (c) mark();", "if (c) { mark(); after(); }"},
    {"arrow body", "const f = () => mark();", "const f = () => { return mark(); after(); };"},
    {"module item", "export default mark();", "export default mark(); after();"},
};

TEST(StmtInjector, InsertAfter) { pass_test::expect_rows(kAfter, {pass_test::walk<AfterMarks>()}); }

TEST(StmtInjector, InsertingOutsideAnyStatementIsAnInternalError) {
  // The pass is never started on a tree, so it has no current statement to insert around.
  AfterMarks pass;
  EXPECT_THROW(pass.insert_before(tk::expr_stmt(SourceSpan(), tk::null_expr(SourceSpan()))), InternalError);
}

}  // namespace
