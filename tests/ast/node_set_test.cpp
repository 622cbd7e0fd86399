// Every node type of the description: default values exist, copy, compare and print.
#include <gtest/gtest.h>

#include "ast/debug.h"
#include "ast/equality.h"
#include "ast/reflect.h"

using namespace zek::ast;

// Runs over the whole list of node types, then pins down the text debug_text prints and the order
// in which for_each_field visits fields. Types reach the generic lambdas as tags, so each body is
// compiled once per node type, and NodeTraits<T>::is_struct decides at compile time which checks
// apply. The tests share no state: each builds default nodes and sets just the fields it looks at.
TEST(NodeSet, EveryNodeDefaultsCopiesComparesAndPrints) {
  int count = 0;
  for_each_node_type([&](auto tag) {
    using T = typename decltype(tag)::type;
    ++count;
    T a{};
    T b = a;
    EXPECT_TRUE(a == b) << NodeTraits<T>::name;
    EXPECT_TRUE(equals_ignoring_spans(a, b)) << NodeTraits<T>::name;
    std::string text = debug_text(a);
    EXPECT_FALSE(text.empty()) << NodeTraits<T>::name;
    // A search with rfind from position 0 can match only at the start, so this is a prefix test: a
    // struct's text opens with its type name.
    if constexpr (NodeTraits<T>::is_struct) {
      EXPECT_EQ(text.rfind(NodeTraits<T>::name, 0), 0u) << text;
    }
  });
  // Adding or removing a node type changes this number, so it has to be updated together with the
  // list.
  EXPECT_EQ(count, 218);
}

TEST(NodeSet, KeywordFieldNamesPrintWithoutUnderscore) {
  TsTypeParam p;
  p.default_ = Box<TsType>();
  std::string text = debug_text(p);
  EXPECT_NE(text.find("default: Some("), std::string::npos) << text;
  EXPECT_EQ(text.find("default_"), std::string::npos) << text;
  ClassDecl c;
  EXPECT_NE(debug_text(c).find(", class: Class {"), std::string::npos) << debug_text(c);
}

TEST(NodeSet, FieldlessEnumsPrintTheirVariantName) {
  ClassMethod m;
  m.kind = MethodKind::Getter;
  m.accessibility = AccessModifier::Protected;
  std::string text = debug_text(m);
  EXPECT_NE(text.find("kind: Getter"), std::string::npos) << text;
  EXPECT_NE(text.find("accessibility: Some(Protected)"), std::string::npos) << text;
  TsKeywordType k;
  k.kind = TsKeywordKind::TsIntrinsicKeyword;
  EXPECT_NE(debug_text(k).find("kind: TsIntrinsicKeyword"), std::string::npos);
  // The number is pinned as well as the name: an enumerator inserted ahead of this one fails here.
  EXPECT_EQ(static_cast<int>(TsKeywordKind::TsIntrinsicKeyword), 12);
  EXPECT_EQ(keyword_text(TsKeywordKind::TsIntrinsicKeyword), "intrinsic");
  EXPECT_EQ(keyword_text(TsKeywordKind::TsBigIntKeyword), "bigint");
  TsMappedType t;
  t.optional = MappedTypeModifier::Minus;
  EXPECT_NE(debug_text(t).find("optional: Some(Minus)"), std::string::npos);
}

namespace {
template <typename T>
std::vector<std::string> field_names() {
  std::vector<std::string> names;
  T node{};
  NodeTraits<T>::for_each_field(node, [&](auto field, const auto&) { names.emplace_back(field.name); });
  return names;
}
}  // namespace

TEST(NodeSet, FieldsKeepTheirDeclarationOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(field_names<TsIndexSignature>(), (V{"params", "type_ann", "readonly", "is_static", "span"}));
  // The span has no fixed place: second here, last in TsIndexSignature, first in TsTypeParam.
  EXPECT_EQ(field_names<JSXOpeningElement>(), (V{"name", "span", "attrs", "self_closing", "type_args"}));
  EXPECT_EQ(field_names<Function>(), (V{"params", "decorators", "span", "body", "is_generator", "is_async",
                                        "is_throws", "type_params", "return_type"}));
  EXPECT_EQ(field_names<TsTypeParam>(),
            (V{"span", "name", "is_in", "is_out", "is_const", "constraint", "default"}));
  // No C++ spelling leaks into a field name.
  for_each_node_type([&](auto tag) {
    using T = typename decltype(tag)::type;
    if constexpr (NodeTraits<T>::is_struct) {
      for (const std::string& n : field_names<T>()) EXPECT_NE(n.back(), '_') << NodeTraits<T>::name << "." << n;
    }
  });
}
