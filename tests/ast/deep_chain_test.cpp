// Long single-child chains must copy, compare and drop without growing the stack per link.
#include <gtest/gtest.h>

#include "ast/equality.h"
#include "ast/nodes.h"

using namespace zek::ast;

namespace {
Expr chain(int depth, const char* leaf) {
  Expr e = Ident{SourceSpan::from(1, 2), zek::Atom(leaf), false};
  for (int i = 0; i < depth; ++i) {
    // Even i wraps the chain in a Bang unary and odd i in parentheses, so depth 3 gives
    // Bang(Paren(Bang(leaf))). Moving e into the new box keeps each step from copying the chain so
    // far.
    e = i % 2 ? Expr(ParenExpr{SourceSpan::from(1, 9), Box<Expr>(std::move(e))})
              : Expr(UnaryExpr{SourceSpan::from(1, 9), UnaryOperator::Bang, Box<Expr>(std::move(e))});
  }
  return e;
}
}  // namespace

TEST(DeepChain, CopyCompareDropHundredThousandLinks) {
  Expr a = chain(100000, "leaf_name_long");
  Expr b = a;  // deep copy
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(equals_ignoring_spans(a, b));
  // Only the leaf differs from a, so the mismatch sits 100000 links down.
  Expr c = chain(100000, "other_leaf_name");
  EXPECT_FALSE(a == c);
  EXPECT_FALSE(equals_ignoring_spans(a, c));
}

TEST(DeepChain, CopySharesAtomsAndReleasesThem) {
  zek::Atom name("a_dynamic_identifier_name");
  uint32_t before = name.dynamic_ref_count();
  {
    Expr a = chain(1000, "a_dynamic_identifier_name");
    Expr b = a;
    Expr c = b;
    // One reference for each leaf in a, b and c; the one held by name is already in before.
    EXPECT_EQ(name.dynamic_ref_count(), before + 3);
  }
  EXPECT_EQ(name.dynamic_ref_count(), before);
}
