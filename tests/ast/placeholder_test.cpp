// Placeholders left by taking nodes out, builders, identifier keys and the tagged enums.
#include <gtest/gtest.h>

#include <absl/container/flat_hash_set.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "ast/placeholders.h"
#include "ast/span.h"

using namespace zek::ast;

namespace ast_placeholder_test {
// Checks what stays behind when a node is moved out of its slot, how a list of expressions becomes
// one, what makes two identifier keys equal, and how the tagged enums expose their payload. The
// first test spells out the contents of each placeholder field by field, so the take tests can
// compare whole nodes with a freshly made placeholder. Nodes are built by two small helpers and
// nothing is shared between tests.
SourceSpan sp(uint32_t lo, uint32_t hi, uint32_t ctxt = 0) { return SourceSpan::from(lo, hi, ctxt); }
// The span is one position wide however long the name is, so positions here only tell nodes apart.
// The context travels inside the span, and that is where the key tests vary it.
Ident id(const char* name, uint32_t at, uint32_t ctxt = 0, bool optional = false) {
  return Ident{sp(at, at + 1, ctxt), zek::Atom(name), optional};
}

TEST(Placeholders, CarryEmptySpansAndNames) {
  Expr e = placeholder_expr();
  ASSERT_EQ(e.kind(), ExprKind::Invalid);
  EXPECT_EQ(e.as<Invalid>().span, SourceSpan());
  Box<Pat> p = placeholder_pat();
  ASSERT_TRUE(p->is<Invalid>());
  EXPECT_EQ(span_of(*p), SourceSpan());
  MemberExpr m = placeholder_member_expr();
  EXPECT_EQ(m.span, SourceSpan());
  ASSERT_TRUE(m.obj->is<Invalid>());
  EXPECT_EQ(m.obj->as<Invalid>().span, SourceSpan());
  ASSERT_EQ(m.prop.kind(), MemberKeyKind::Ident);
  EXPECT_TRUE(m.prop.as<Ident>().sym.empty());
  EXPECT_EQ(m.prop.as<Ident>().span, SourceSpan());
  EXPECT_FALSE(m.prop.as<Ident>().optional);
  Decl d = dummy_decl();
  ASSERT_EQ(d.kind(), DeclKind::Var);
  // The variable declaration is held in a box, so the payload type to ask for is Box<VarDecl>,
  // followed by one more dereference.
  const VarDecl& v = *d.as<Box<VarDecl>>();
  EXPECT_EQ(v.span, SourceSpan());
  EXPECT_EQ(v.kind, VarDeclKind::Var);
  EXPECT_FALSE(v.declare);
  EXPECT_TRUE(v.decls.empty());
  // The defaults of these types are the placeholders.
  EXPECT_TRUE(Expr() == placeholder_expr());
  EXPECT_TRUE(Pat() == *placeholder_pat());
  EXPECT_TRUE(MemberExpr() == placeholder_member_expr());
  EXPECT_TRUE(Decl() == dummy_decl());
}

TEST(Placeholders, TakeLeavesThePlaceholder) {
  Box<Expr> slot(Expr(id("x", 4)));
  // Taking moves the node out but leaves the box filled, which is why the slot can be dereferenced
  // again below.
  Expr taken = take_expr(slot);
  EXPECT_EQ(taken.as<Ident>().sym.str(), "x");
  EXPECT_TRUE(*slot == placeholder_expr());
  Box<Pat> pslot(Pat(BindingIdent{id("p", 2), std::nullopt}));
  EXPECT_TRUE(take_pat(pslot).is<BindingIdent>());
  EXPECT_TRUE(*pslot == *placeholder_pat());
  MemberExpr m{sp(1, 4), Box<Expr>(Expr(id("a", 1))), MemberKey(id("b", 3))};
  MemberExpr mt = take_member_expr(m);
  // The taken node keeps its own span, while the whole-node comparison below covers span, object
  // and property of what was left behind.
  EXPECT_EQ(mt.span, sp(1, 4));
  EXPECT_TRUE(m == placeholder_member_expr());
  Decl d(FnDecl{id("f", 1), false, Box<Function>()});
  EXPECT_EQ(take_decl(d).kind(), DeclKind::Fn);
  EXPECT_TRUE(d == dummy_decl());
}

TEST(Placeholders, ExprFromExprs) {
  List<Box<Expr>> one;
  one.push_back(Box<Expr>(Expr(id("a", 1))));
  // The address is noted before the list is moved away, so the check can tell the same node from
  // an equal copy.
  const Expr* original = one.front().get();
  Box<Expr> single = expr_from_exprs(std::move(one));
  EXPECT_EQ(single.get(), original);  // the very expression, not a sequence of one
  List<Box<Expr>> two;
  two.push_back(Box<Expr>(Expr(id("a", 1))));
  two.push_back(Box<Expr>(Expr(id("b", 5))));
  Box<Expr> seq = expr_from_exprs(std::move(two));
  ASSERT_EQ(seq->kind(), ExprKind::Seq);
  EXPECT_EQ(seq->as<SeqExpr>().span, SourceSpan());
  ASSERT_EQ(seq->as<SeqExpr>().exprs.size(), 2u);
  EXPECT_EQ(seq->as<SeqExpr>().exprs[1]->as<Ident>().sym.str(), "b");
  // An empty list is valid input and gives a sequence with no expressions; only a list of exactly
  // one skips the sequence.
  Box<Expr> none = expr_from_exprs({});
  ASSERT_EQ(none->kind(), ExprKind::Seq);
  EXPECT_TRUE(none->as<SeqExpr>().exprs.empty());
}

TEST(IdentKey, IdentityIsNameAndContext) {
  EXPECT_NE(to_key(id("x", 1, 1)), to_key(id("x", 1, 2)));
  EXPECT_EQ(to_key(id("x", 1, 1)), to_key(id("x", 50, 1)));
  EXPECT_EQ(to_key(id("x", 1, 1, true)), to_key(id("x", 1, 1, false)));
  EXPECT_NE(to_key(id("x", 1, 1)), to_key(id("y", 1, 1)));
  // A binding identifier gives the same key as a plain one: positions 3 and 9 differ, but both
  // have the name x and context 4.
  EXPECT_EQ(to_key(BindingIdent{id("x", 3, 4), std::nullopt}), to_key(id("x", 9, 4)));
  absl::flat_hash_set<IdentKey> set;
  set.insert(to_key(id("x", 1, 1)));
  set.insert(to_key(id("x", 7, 1, true)));
  set.insert(to_key(id("x", 1, 2)));
  // The first two inserts share name x and context 1 despite different positions and optional
  // flags, so they fall together; context 2 adds the second entry. This needs the hash to ignore
  // the same fields as equality does.
  EXPECT_EQ(set.size(), 2u);
  EXPECT_TRUE(set.contains(to_key(id("x", 99, 2))));
}

TEST(IdentKey, KeyHoldsOneMoreReference) {
  Ident name = id("a_dynamic_key_name_here", 1);
  const uint32_t before = name.sym.dynamic_ref_count();
  {
    // The inner block ends the key's life before the last check: the count must rise by one while
    // the key exists and return to its earlier value afterwards.
    IdentKey k = to_key(name);
    EXPECT_EQ(name.sym.dynamic_ref_count(), before + 1);
  }
  EXPECT_EQ(name.sym.dynamic_ref_count(), before);
}

TEST(TaggedEnums, KindIsAsGetIf) {
  Expr lit = Lit(Number{sp(1, 2), 1.5, std::nullopt});
  EXPECT_EQ(lit.kind(), ExprKind::Lit);
  EXPECT_EQ(lit.variant_name(), "Lit");
  EXPECT_TRUE(lit.is<Lit>());
  EXPECT_FALSE(lit.is<Ident>());
  // Two enums are nested here: the expression holds a literal, which itself holds the number, so
  // reaching the value takes two steps.
  EXPECT_EQ(lit.as<Lit>().kind(), LitKind::Num);
  EXPECT_EQ(lit.as<Lit>().as<Number>().value, 1.5);
  EXPECT_EQ(lit.get_if<Ident>(), nullptr);
  ASSERT_NE(lit.get_if<Lit>(), nullptr);

  // The payload type selects the variant, and their names need not match: an IfStmt stored in an
  // expression becomes ZekIfExpr.
  Expr zek_if = IfStmt{sp(1, 9), Box<Expr>(), Box<Stmt>(), std::nullopt};
  EXPECT_EQ(zek_if.kind(), ExprKind::ZekIfExpr);
  EXPECT_EQ(zek_if.variant_name(), "ZekIfExpr");
  EXPECT_EQ(static_cast<int>(ExprKind::ZekIfExpr), 38);

  Stmt try_stmt = Box<TryStmt>();
  EXPECT_EQ(try_stmt.kind(), StmtKind::Try);
  EXPECT_TRUE(try_stmt.is<Box<TryStmt>>());
  EXPECT_EQ(static_cast<int>(StmtKind::ZekDecoratorExpr), 19);

  Pat rest = RestPat{sp(1, 5), sp(1, 4), placeholder_pat(), std::nullopt};
  EXPECT_EQ(rest.kind(), PatKind::Rest);
  // The same payload type can belong to several enums, each with its own kind for it.
  ObjectPatItem item = RestPat{};
  EXPECT_EQ(item.kind(), ObjectPatItemKind::Rest);

  // visit calls the function with the live payload.
  ModuleItem mi = Stmt(ExprStmt{sp(4, 8), Box<Expr>()});
  std::string seen;
  // The lambda is compiled for every payload type of ModuleItem, so the variant_name call sits
  // behind a compile-time check. If another payload were live, seen would stay empty and the
  // comparison below would fail.
  mi.visit([&](const auto& p) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(p)>, Stmt>) seen = p.variant_name();
  });
  EXPECT_EQ(seen, "Expr");
}

TEST(TaggedEnums, DefaultVariants) {
  // Of the enums listed here, only Expr and Pat start out as Invalid. The others default to an
  // ordinary variant, so a default value of those cannot be told from a real one by its kind.
  EXPECT_EQ(Expr().kind(), ExprKind::Invalid);
  EXPECT_EQ(Pat().kind(), PatKind::Invalid);
  EXPECT_EQ(Decl().kind(), DeclKind::Var);
  EXPECT_EQ(Stmt().kind(), StmtKind::Empty);
  EXPECT_EQ(ModuleItem().kind(), ModuleItemKind::Stmt);
  EXPECT_EQ(ClassMember().kind(), ClassMemberKind::Empty);
  EXPECT_EQ(TsEntityName().kind(), TsEntityNameKind::Ident);
  EXPECT_EQ(JSXObject().kind(), JSXObjectKind::Ident);
  EXPECT_EQ(Lit().kind(), LitKind::Str);
  EXPECT_EQ(TsType().kind(), TsTypeKind::TsKeywordType);
}

}  // namespace ast_placeholder_test
