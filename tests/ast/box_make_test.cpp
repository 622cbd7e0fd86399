// Box<T>::make builds a node in its memory from the payload's fields: the node must be the one
// that building the payload first and boxing it gives (variant, every field, the fields left
// out defaulted), and a construction that throws must give its memory back.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ast/debug.h"
#include "ast/node_pool.h"
#include "ast/nodes.h"

namespace zek::ast {
namespace {

SourceSpan sp(uint32_t lo, uint32_t hi) { return SourceSpan::from(lo, hi, 0); }
// Longer than an inline atom, so the node holds a counted reference.
const char* const kLongName = "a_name_long_enough_to_be_counted";
Box<Expr> ident(const char* name, uint32_t at) { return Box<Expr>(Ident{sp(at, at + 1), Atom(name), false}); }

template <typename T>
struct Case {
  const char* name;
  std::function<Box<T>()> made;
  std::function<Box<T>()> boxed;
};

template <typename T>
void check(const std::vector<Case<T>>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Box<T> made = c.made();
    Box<T> boxed = c.boxed();
    ASSERT_TRUE(made);
    EXPECT_EQ(debug_text(*made), debug_text(*boxed));
    EXPECT_TRUE(*made == *boxed);
    // The made node is an ordinary node: it copies and drops like any other.
    Box<T> copy = made;
    EXPECT_TRUE(*copy == *boxed);
  }
}

TEST(BoxMake, ExprPayloadsMatchBoxedPayloads) {
  check<Expr>({
      {"payload with boxed children",
       [] {
         return Box<Expr>::make<BinExpr>(sp(0, 5), BinaryOperator::Add, sp(2, 3), ident("a", 0), ident(kLongName, 4));
       },
       [] {
         return Box<Expr>(BinExpr{sp(0, 5), BinaryOperator::Add, sp(2, 3), ident("a", 0), ident(kLongName, 4)});
       }},
      {"trailing fields left to their defaults",
       [] { return Box<Expr>::make<Ident>(sp(1, 2)); },
       [] { return Box<Expr>(Ident{sp(1, 2)}); }},
      {"payload converted from another node in a field",
       [] { return Box<Expr>::make<ParenExpr>(sp(0, 3), Ident{sp(1, 2), Atom("x"), true}); },
       [] { return Box<Expr>(ParenExpr{sp(0, 3), Box<Expr>(Ident{sp(1, 2), Atom("x"), true})}); }},
      {"enum payload built in place in turn",
       [] { return Box<Expr>::make<Lit>(std::in_place_type<Str>, sp(0, 4), Atom(kLongName), SharedText("'ab'")); },
       [] { return Box<Expr>(Lit(Str{sp(0, 4), Atom(kLongName), SharedText("'ab'")})); }},
      {"enum payload from a finished payload",
       [] { return Box<Expr>::make<Lit>(Number{sp(0, 1), 1.5, std::nullopt}); },
       [] { return Box<Expr>(Lit(Number{sp(0, 1), 1.5, std::nullopt})); }},
  });
}

TEST(BoxMake, TypeEnumsAndPlainNodes) {
  auto members = [] {
    List<Box<TsType>> m;
    m.push_back(Box<TsType>(TsKeywordType{sp(0, 6), TsKeywordKind::TsStringKeyword}));
    m.push_back(Box<TsType>(TsKeywordType{sp(9, 15), TsKeywordKind::TsNumberKeyword}));
    return m;
  };
  check<TsType>({
      {"nested enum variant",
       [&] {
         return Box<TsType>::make<TsUnionOrIntersectionType>(std::in_place_type<TsIntersectionType>, sp(0, 15),
                                                             members());
       },
       [&] {
         return Box<TsType>(TsUnionOrIntersectionType(TsIntersectionType{sp(0, 15), members()}));
       }},
  });
  auto decls = [] {
    List<VarDeclarator> d(1);
    d[0].span = sp(4, 5);
    return d;
  };
  check<VarDecl>({
      {"plain node struct",
       [&] { return Box<VarDecl>::make<VarDecl>(sp(0, 6), VarDeclKind::Let, true, decls()); },
       [&] { return Box<VarDecl>(VarDecl{sp(0, 6), VarDeclKind::Let, true, decls()}); }},
  });
}

// A large, rarely used payload is held through a Box inside its enum and still reads as itself:
// built in place or from a finished payload, it is the same node, and a copy owns a payload of
// its own.
TEST(BoxMake, PayloadsHeldThroughABox) {
  auto getter = [] { return GetterProp{sp(0, 9), PropKey(Ident{sp(4, 5), Atom(kLongName), false}), std::nullopt,
                                       BlockStmt{sp(7, 9)}}; };
  check<Prop>({
      {"payload built in place in its box",
       [&] {
         return Box<Prop>::make<GetterProp>(sp(0, 9), PropKey(Ident{sp(4, 5), Atom(kLongName), false}), std::nullopt,
                                            BlockStmt{sp(7, 9)});
       },
       [&] { return Box<Prop>(Prop(getter())); }},
  });
  check<TsType>({
      {"type payload from a finished payload",
       [] { return Box<TsType>::make<TsInferType>(sp(0, 7), TsTypeParam{sp(6, 7)}); },
       [] { return Box<TsType>(TsType(TsInferType{sp(0, 7), TsTypeParam{sp(6, 7)}})); }},
  });

  Prop p(getter());
  ASSERT_TRUE(p.is<GetterProp>());
  EXPECT_EQ(p.kind(), Prop::Kind::Getter);
  EXPECT_EQ(p.get_if<SetterProp>(), nullptr);
  ASSERT_NE(p.get_if<GetterProp>(), nullptr);
  EXPECT_EQ(&p.as<GetterProp>(), &*p.as<Box<GetterProp>>());
  Prop copy = p;
  copy.as<GetterProp>().span = sp(1, 9);
  EXPECT_EQ(p.as<GetterProp>().span, sp(0, 9));
  EXPECT_FALSE(copy == p);
  Prop moved = std::move(copy);
  EXPECT_EQ(moved.as<GetterProp>().span, sp(1, 9));

  ObjectLitItem spread(SpreadElement{sp(0, 4), ident("rest", 3)});
  ASSERT_TRUE(spread.is<SpreadElement>());
  EXPECT_EQ(spread.as<SpreadElement>().dot3_token, sp(0, 4));
}

struct ThrowsOnCopy {
  ThrowsOnCopy() = default;
  ThrowsOnCopy(const ThrowsOnCopy&) { throw std::runtime_error("copy"); }
};
struct HoldsThrower {
  int a = 0;
  ThrowsOnCopy t;
};

TEST(BoxMake, ThrowingConstructionGivesTheMemoryBack) {
  if (!detail::kNodePoolEnabled) GTEST_SKIP() << "tree nodes use the ordinary heap in this build";
  const size_t base = node_pool_bytes_in_use();
  const ThrowsOnCopy t;
  for (int i = 0; i < 20000; ++i) {
    EXPECT_THROW({ auto b = Box<HoldsThrower>::make<HoldsThrower>(i, t); }, std::runtime_error);
  }
  EXPECT_LE(node_pool_bytes_in_use(), base + detail::kChunkBytes);
}

}  // namespace
}  // namespace zek::ast
