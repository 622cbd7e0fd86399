// The builders: what a pass builds with them reads like the source it stands for.
#include <gtest/gtest.h>

#include "ast/equality.h"
#include "tests/support/pass_harness.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "visit/visitors.h"

using namespace zek;
using namespace zek::ast;

namespace {

// x ** y becomes Math.pow(x, y), at the span of the operator expression.
struct PowLowering : visit::VisitMut {
  // Operands are lowered before the operator that holds them. For x ** y ** z, the inner y ** z
  // becomes Math.pow(y, z) first, and the outer call then takes that result as its second
  // argument.
  void leave_expr(Expr& e) override {
    auto* bin = e.get_if<BinExpr>();
    if (!bin || bin->op != BinaryOperator::Exp) return;
    // Saved before the operands are taken and the node is replaced, so that the new call, its
    // callee and `Math` all share the operator's position.
    SourceSpan s = bin->span;
    Box<Expr> pow = tk::call({.span = s,
                              .callee = tk::member({.span = s, .obj = tk::ident_expr({.span = s, .name = "Math"}),
                                                    .prop = "pow"}),
                              .args = tk::args(take(bin->left), take(bin->right))});
    // The call is complete and owns both operands by now, so overwriting e, and with it the node
    // behind bin, loses nothing.
    e = take(pow);
  }
};

// Counts the loops a statement is nested in, with the state held for the subtree.
struct LoopDepth : visit::VisitMut {
  int depth = 0;
  // The depth at each `x`, in the order the walk meets them.
  std::vector<int> seen;
  void visit_mut_for_stmt(ForStmt& n) override {
    // The guard has to be a named local: it restores the old depth when it goes out of scope, and
    // an unnamed one would do so before the children were walked.
    auto inner = tk::scoped_set(depth, depth + 1);
    // Overriding the visit replaces the default descent, so without this call nothing inside a
    // loop would be reached. The depth is already raised here, so the loop's header counts as
    // inside too.
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_ident(Ident& n) override {
    if (n.sym == Atom("x")) seen.push_back(depth);
  }
};

// In the parenthesised row the parentheses remain around the lowered inner call, since the pass
// replaces only the operator expression within them.
const pass_test::Row kPowRows[] = {
    {"assigned", "a = x ** y;", "a = Math.pow(x, y);"},
    {"right-nested", "f(x ** y ** z);", "f(Math.pow(x, Math.pow(y, z)));"},
    {"parenthesised left", "(a ** b) ** c;", "Math.pow((Math.pow(a, b)), c);"},
    {"nothing to do", "a + b;", "a + b;"},
};

TEST(ToolkitBuilders, PassesBuiltWithThemRead) { pass_test::expect_rows(kPowRows, {pass_test::walk<PowLowering>()}); }

TEST(ToolkitBuilders, StatementsAndLiterals) {
  // The source `0;` is just something to parse. The pass discards it and builds the whole body, so
  // the expected text is compared with builder output alone.
  pass_test::expect_pass("0;", "let r = a ? 'y' : null; if (r) {} else f(this, 1.5, true);", [](Module& m) {
    SourceSpan s;
    m.body.clear();
    m.body.push_back(tk::item(tk::var_decl(
        {.span = s,
         .kind = VarDeclKind::Let,
         .name = tk::binding({.span = s, .name = "r"}),
         .init = tk::cond({.span = s,
                           .test = tk::ident_expr({.span = s, .name = "a"}),
                           .cons = tk::str_expr({.span = s, .value = "y"}),
                           .alt = tk::null_expr(s)})})));
    // Covers both branch forms: an empty block must still print as `{}`, and the else branch is a
    // bare expression statement. The call mixes `this`, a number and a boolean to exercise
    // variadic arguments.
    m.body.push_back(tk::item(tk::if_stmt(
        {.span = s,
         .test = tk::ident_expr({.span = s, .name = "r"}),
         .cons = tk::block_stmt(s, {}),
         .alt = tk::expr_stmt(s, tk::call({.span = s,
                                           .callee = tk::ident_expr({.span = s, .name = "f"}),
                                           .args = tk::args(tk::this_expr(s), tk::num_expr({.span = s, .value = 1.5}),
                                                            tk::bool_expr({.span = s, .value = true}))}))})));
  });
}

// One argument at a time, for argument lists built in a loop.
TEST(ToolkitBuilders, SingleArguments) {
  pass_test::expect_pass("0;", "g(a, ...b);", [](Module& m) {
    SourceSpan s;
    List<ExprOrSpread> args;
    args.push_back(tk::arg(tk::ident_expr({.span = s, .name = "a"})));
    args.push_back(tk::arg(tk::ident_expr({.span = s, .name = "b"})));
    // A spread is marked by the presence of a span, not by its content, so even an empty one turns
    // `b` into `...b`.
    args.back().spread = s;
    m.body.clear();
    m.body.push_back(tk::item(tk::expr_stmt(
        s, tk::call({.span = s, .callee = tk::ident_expr({.span = s, .name = "g"}), .args = std::move(args)}))));
  });
}

// Declarations of several bindings, each with or without a value, from names already made.
TEST(ToolkitBuilders, DeclarationsOfSeveralBindings) {
  struct Entry {
    const char* name;
    const char* init;  // nullptr: no value
  };
  struct Case {
    VarDeclKind kind;
    std::vector<Entry> entries;
    const char* want;
  } cases[] = {
      {VarDeclKind::Var, {{"a", "x"}, {"b", nullptr}, {"c", "y"}}, "var a = x, b, c = y;"},
      {VarDeclKind::Let, {{"r", nullptr}}, "let r;"},
      {VarDeclKind::Const, {{"k", "v"}, {"j", "w"}}, "const k = v, j = w;"},
  };
  for (const Case& c : cases) {
    pass_test::expect_pass("0;", c.want, [&](Module& m) {
      SourceSpan s;
      List<VarDeclarator> decls;
      for (const Entry& e : c.entries) {
        // Stays empty when the entry has no value, so the declarator prints without an equals
        // sign. In the first case b has none, which gives `var a = x, b, c = y`.
        Opt<Box<Expr>> init;
        if (e.init) init = tk::ident_expr({.span = s, .name = e.init});
        decls.push_back(tk::declarator(
            {.span = s, .name = tk::binding(tk::ident({.span = s, .name = e.name})), .init = std::move(init)}));
      }
      m.body.clear();
      m.body.push_back(tk::item(tk::var_decls({.span = s, .kind = c.kind, .decls = std::move(decls)})));
    });
  }
}

// The declaration and each declarator carry the spans they are given; a bound name keeps its own.
TEST(ToolkitBuilders, DeclarationsKeepTheirSpans) {
  // Three different spans, each within the one before (1 to 20, 5 to 9, 5 to 6), so a builder that
  // put one in the place of another would be caught.
  SourceSpan outer = SourceSpan::from(1, 20);
  SourceSpan one = SourceSpan::from(5, 9);
  SourceSpan name_span = SourceSpan::from(5, 6);
  List<VarDeclarator> decls;
  decls.push_back(tk::declarator(
      {.span = one, .name = tk::binding(tk::ident({.span = name_span, .name = "a"})), .init = std::nullopt}));
  Stmt st = tk::var_decls({.span = outer, .kind = VarDeclKind::Let, .decls = std::move(decls)});
  const VarDecl& d = *st.as<Decl>().as<Box<VarDecl>>();
  EXPECT_EQ(d.span, outer);
  // Stops the test on a wrong count, since the first declarator is indexed below.
  ASSERT_EQ(d.decls.size(), 1u);
  EXPECT_EQ(d.decls[0].span, one);
  EXPECT_EQ(d.decls[0].name.as<BindingIdent>().id.span, name_span);
  // Neither flag is passed to the builders, so both must come out unset.
  EXPECT_FALSE(d.declare);
  EXPECT_FALSE(d.decls[0].definite);
}

TEST(ToolkitBuilders, ScopedStateIsRestoredAfterTheSubtree) {
  // Parsing and walking by hand, without a row helper, needs the hygiene scope to be opened here.
  pass_test::run_in_hygiene_scope([] {
    Module m = pass_test::parse_module("x; for (;;) { x; for (;;) x; x; } x;");
    LoopDepth pass;
    visit::visit_mut_with(m.body, pass);
    // The five uses of x stand before the loops, in the outer loop, in the inner loop, back in the
    // outer one and after both. The second 1 and the last 0 show the depth being restored on the
    // way out.
    EXPECT_EQ(pass.seen, (std::vector<int>{0, 1, 2, 1, 0}));
    EXPECT_EQ(pass.depth, 0);
  });
}

// take() leaves each type's placeholder in the box: the tree stays whole.
TEST(ToolkitBuilders, TakeLeavesThePlaceholder) {
  Box<Expr> e = tk::ident_expr({.span = SourceSpan(), .name = "a"});
  // The expression moves out, but e still points to a valid node, so a walk that meets the box
  // afterwards does not find a null pointer.
  Expr got = take(e);
  EXPECT_TRUE(got.is<Ident>());
  EXPECT_TRUE(is_placeholder(*e));
  Box<Pat> p(tk::binding({.span = SourceSpan(), .name = "b"}));
  EXPECT_TRUE(take(p).is<BindingIdent>());
  EXPECT_TRUE(is_placeholder(*p));
  Decl d = dummy_decl();
  EXPECT_TRUE(is_placeholder(d));
  Box<Stmt> s(tk::return_stmt(SourceSpan(), std::nullopt));
  // Unlike take, replace leaves a node chosen by the caller in the box and hands back the old one.
  Stmt old = replace(s, tk::expr_stmt(SourceSpan(), tk::null_expr(SourceSpan())));
  EXPECT_TRUE(old.is<ReturnStmt>());
  EXPECT_TRUE(s->is<ExprStmt>());
  Box<Expr> copy_source = tk::str_expr({.span = SourceSpan(), .value = "v"});
  Box<Expr> copy = tk::clone(copy_source);
  // A clone is a separate node with equal content, so changing one copy does not change the other.
  EXPECT_NE(copy.get(), copy_source.get());
  EXPECT_TRUE(*copy == *copy_source);
}

}  // namespace
