// Moving the tagged enums: moved values keep their content, and the values moved from stay
// ordinary values (readable, comparable, assignable, destructible) whichever way the enum
// moves (by copying its bytes, or variant by variant).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/debug.h"
#include "ast/nodes.h"

using namespace zek::ast;

namespace ast_enum_moves_test {
SourceSpan sp(uint32_t lo, uint32_t hi) { return SourceSpan::from(lo, hi, 0); }
// Longer than an inline atom and not a built-in word, so it is reference counted.
const char* const kLongName = "a_name_long_enough_to_be_counted";
Ident id(const char* name, uint32_t at) { return Ident{sp(at, at + 1), zek::Atom(name), false}; }
Expr ident_expr(const char* name, uint32_t at) { return Expr(id(name, at)); }
Expr paren(Expr inner, uint32_t lo, uint32_t hi) { return Expr(ParenExpr{sp(lo, hi), Box<Expr>(std::move(inner))}); }
Stmt expr_stmt(Expr e, uint32_t lo, uint32_t hi) { return Stmt(ExprStmt{sp(lo, hi), Box<Expr>(std::move(e))}); }
Decl var_decl(const char* name, uint32_t at) {
  VarDecl v;
  v.span = sp(at, at + 10);
  VarDeclarator d;
  d.span = sp(at + 4, at + 9);
  d.name = Pat(BindingIdent{id(name, at + 4), std::nullopt});
  d.init = Box<Expr>(Expr(Lit(Number{sp(at + 8, at + 9), 1.0, zek::SharedText("1")})));
  v.decls.push_back(std::move(d));
  return Decl(Box<VarDecl>(std::move(v)));
}

// Every move of `sample`, checked against a deep copy taken first.
template <typename E>
void check_moves(E sample, const char* what) {
  SCOPED_TRACE(what);
  const E original = sample;
  E moved(std::move(sample));
  EXPECT_TRUE(moved == original);
  if constexpr (detail::vacant_whole_v<E>) {
    // What a moved-from enum holds is a whole value of one of its variants.
    EXPECT_FALSE(debug_text(sample).empty());
    EXPECT_TRUE(sample == sample);
  }
  E assigned;
  assigned = std::move(moved);
  EXPECT_TRUE(assigned == original);
  E& alias = assigned;
  assigned = std::move(alias);
  EXPECT_TRUE(assigned == original);
  // Values moved from take new content.
  sample = original;
  moved = std::move(assigned);
  EXPECT_TRUE(sample == original);
  EXPECT_TRUE(moved == original);
  EXPECT_EQ(debug_text(moved), debug_text(original));
  // Growing a vector moves every element it holds.
  std::vector<E> many;
  for (int i = 0; i < 40; ++i) many.push_back(original);
  for (const E& e : many) EXPECT_TRUE(e == original);
}

TEST(EnumMoves, MovedValuesKeepContentAndSourcesStayUsable) {
  check_moves(ident_expr(kLongName, 3), "Expr, identifier");
  check_moves(paren(paren(ident_expr("x", 2), 1, 3), 0, 4), "Expr, nested boxes");
  check_moves(Expr(), "Expr, the placeholder");
  check_moves(Stmt(BlockStmt{sp(0, 9), {expr_stmt(ident_expr("y", 2), 2, 4), Stmt()}}), "Stmt, block");
  check_moves(Stmt(var_decl(kLongName, 1)), "Stmt, declaration");
  check_moves(ModuleItem(expr_stmt(ident_expr("z", 1), 0, 2)), "ModuleItem, statement");
  check_moves(Pat(BindingIdent{id("p", 5), std::nullopt}), "Pat, binding");
  check_moves(Lit(Str{sp(0, 5), zek::Atom(kLongName), zek::SharedText("'raw'")}), "Lit, string");
  check_moves(PropKey(id("key", 0)), "PropKey, identifier");
  check_moves(TsType(TsKeywordType{sp(0, 6), TsKeywordKind::TsStringKeyword}), "TsType, keyword");
  check_moves(ClassMember(ClassProp{sp(0, 8), PropKey(id("field", 0))}), "ClassMember, property");
  // Enums whose every variant holds a box move by their bytes and leave a hollow value
  // behind, which is only assigned or destroyed.
  static_assert(detail::relocates_v<Decl> && !detail::vacant_whole_v<Decl>);
  check_moves(var_decl("v", 0), "Decl, variable");
  check_moves(Decl(FnDecl{id(kLongName, 0), false, Box<Function>()}), "Decl, function");
  check_moves(Stmt(Decl(ClassDecl{id("C", 0), false, Box<Class>()})), "Stmt, class declaration");
  check_moves(ForHead(Box<Pat>(Pat(BindingIdent{id("h", 5), std::nullopt}))), "ForHead, pattern");
  check_moves(AssignLeft(Box<Expr>(ident_expr(kLongName, 1))), "AssignLeft, expression");
  // Enums with neither a cheap nor a hollow variant move variant by variant.
  static_assert(!detail::relocates_v<TsFnOrConstructorType>);
  check_moves(TsFnOrConstructorType(TsFnType{sp(0, 9), {}, std::nullopt, Box<TsTypeAnn>()}),
              "TsFnOrConstructorType, function type");
}

TEST(EnumMoves, HollowValuesTakeNewContent) {
  // A hollow value assigned from every kind of source, then destroyed.
  Decl source = var_decl(kLongName, 2);
  const Decl original = source;
  std::vector<Decl> taken;
  taken.push_back(std::move(source));
  source = Decl(FnDecl{id("f", 0), true, Box<Function>()});
  EXPECT_TRUE(source.is<FnDecl>());
  EXPECT_TRUE(source.as<FnDecl>().declare);
  Decl other(std::move(source));
  source = original;
  EXPECT_TRUE(source == original);
  EXPECT_TRUE(taken[0] == original);
  Decl hollow(std::move(other));
  Decl again(std::move(other));  // from a hollow value: hollow again
  again = std::move(hollow);
  EXPECT_TRUE(again.is<FnDecl>());
}

TEST(EnumMoves, APartAssignedToItsWholeSurvives) {
  struct Case {
    const char* what;
    Expr whole;
    Expr expected;
  };
  Case cases[] = {
      {"one level", paren(ident_expr("a", 1), 0, 2), ident_expr("a", 1)},
      {"two levels", paren(paren(ident_expr("b", 2), 1, 3), 0, 4), paren(ident_expr("b", 2), 1, 3)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.whole = std::move(*c.whole.as<ParenExpr>().expr);
    EXPECT_TRUE(c.whole == c.expected);
  }
  Stmt block(BlockStmt{sp(0, 9), {expr_stmt(ident_expr("s", 2), 2, 4)}});
  block = std::move(block.as<BlockStmt>().stmts[0]);
  EXPECT_TRUE(block == expr_stmt(ident_expr("s", 2), 2, 4));
  ModuleItem item(Stmt(BlockStmt{sp(0, 9), {Stmt(var_decl("w", 1))}}));
  item = ModuleItem(std::move(item.as<Stmt>().as<BlockStmt>().stmts[0]));
  EXPECT_TRUE(item == ModuleItem(Stmt(var_decl("w", 1))));
}

TEST(EnumMoves, SharedNamesAndTextsAreNeitherLostNorFreedTwice) {
  const zek::Atom name(kLongName);
  const zek::SharedText raw("'raw text'");
  const uint32_t names_before = name.dynamic_ref_count();
  const uint64_t texts_before = raw.ref_count();
  {
    std::vector<Expr> exprs;
    std::vector<Stmt> stmts;
    for (int i = 0; i < 50; ++i) {
      exprs.push_back(Expr(Lit(Str{sp(0, 5), name, raw})));
      stmts.push_back(expr_stmt(std::move(exprs.back()), 0, 6));
    }
    EXPECT_EQ(name.dynamic_ref_count(), names_before + 50);
    EXPECT_EQ(raw.ref_count(), texts_before + 50);
    for (const Expr& e : exprs) EXPECT_TRUE(e == Expr());
    std::vector<Stmt> kept(std::make_move_iterator(stmts.begin()), std::make_move_iterator(stmts.end()));
    stmts.clear();
    EXPECT_EQ(name.dynamic_ref_count(), names_before + 50);
  }
  EXPECT_EQ(name.dynamic_ref_count(), names_before);
  EXPECT_EQ(raw.ref_count(), texts_before);
}

TEST(EnumMoves, OnlyKnownHoldersAreMovedByTheirBytes) {
  // The tree's own holders own through plain pointers and words.
  static_assert(detail::relocatable_v<Box<Expr>> && detail::relocatable_v<List<Stmt>> &&
                detail::relocatable_v<Opt<SharedText>> && detail::relocatable_v<zek::Atom>);
  static_assert(detail::relocates_v<Expr> && detail::relocates_v<Stmt> && detail::relocates_v<ModuleItem> &&
                detail::relocates_v<Pat> && detail::relocates_v<TsType> && detail::relocates_v<ClassMember> &&
                detail::relocates_v<Prop>);
  // A string may point into itself; a payload holding one would move variant by variant.
  static_assert(!detail::relocatable_v<std::string> && !detail::relocatable_v<Opt<std::string>>);
  SUCCEED();
}

}  // namespace ast_enum_moves_test
