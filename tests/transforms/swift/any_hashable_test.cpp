// Map keys and Set elements typed any or unknown become AnyHashable.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "tests/support/pass_harness.h"
#include "swift_pass_support.h"
#include "transforms/swift/any_hashable.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

TEST(SwiftAnyHashableRewriter, Table) {
  expect_table(
      {
          {"let m: Map<any, string> = new Map<any, string>();",
           "let m: Map<AnyHashable, string> = new Map<AnyHashable, string>();\n"},
          {"let a: ZEKMap<unknown, number>; let b: ZEKSet<any>; let c = new Set<unknown>();",
           "let a: ZEKMap<AnyHashable, number>;\nlet b: ZEKSet<AnyHashable>;\nlet c = new Set<AnyHashable>();\n"},
          // Only an any or unknown first argument.
          {"let a: Map<string, any>; let b: Set<number>;", "let a: Map<string, any>;\nlet b: Set<number>;\n"},
          // Nested collections, inside out.
          {"let a: Map<any, Map<any, boolean>>; let b: Array<Set<any>>;",
           "let a: Map<AnyHashable, Map<AnyHashable, boolean>>;\nlet b: Array<Set<AnyHashable>>;\n"},
          // Wrong counts, other names, qualified and member names, parentheses and unions stay.
          {"let a: Map<any>; let b: Set<any, string>; let c: map<any, V>; let d: MAP<any, V>;",
           "let a: Map<any>;\nlet b: Set<any, string>;\nlet c: map<any, V>;\nlet d: MAP<any, V>;\n"},
          {"let a: ns.Map<any, V>; let b: Map<(any), V>; let c: Map<any | null, V>;",
           "let a: ns.Map<any, V>;\nlet b: Map<(any), V>;\nlet c: Map<any | null, V>;\n"},
          // Instantiation expressions.
          {"makeMap = Map<any, V>;", "makeMap = Map<AnyHashable, V>;\n"},
      },
      walk<swift::SwiftAnyHashableRewriter>());
}

// The printer writes no type arguments of calls: they are read from the tree.
TEST(SwiftAnyHashableRewriter, CallTypeArguments) {
  pass_test::HygieneHolder h;
  Module m = pass_test::parse_module("Set<any>(x); a.Map<any, V>(); f?.<any, V>();", pass_test::Road{.loose = true});
  swift::SwiftAnyHashableRewriter pass;
  visit::visit_mut_with(m.body, pass);
  auto first_arg = [&](size_t i) -> const TsType& {
    const Expr& e = *m.body[i].as<Stmt>().as<ExprStmt>().expr;
    const auto* args = e.is<CallExpr>() ? &e.as<CallExpr>().type_args
                       : e.is<OptChainExpr>() && e.as<OptChainExpr>().base->is<OptCall>()
                           ? &e.as<OptChainExpr>().base->as<OptCall>().type_args
                           : nullptr;
    EXPECT_TRUE(args && *args) << i;
    static const TsType none(TsKeywordType{SourceSpan(), TsKeywordKind::TsNeverKeyword});
    return args && *args ? *(**args)->params[0] : none;
  };
  EXPECT_EQ(first_arg(0).as<TsTypeRef>().type_name.as<Ident>().sym, Atom("AnyHashable"));
  // A member callee and an optional call keep theirs (the name of the latter is no collection).
  EXPECT_TRUE(first_arg(1).is<TsKeywordType>());
  EXPECT_TRUE(first_arg(2).is<TsKeywordType>());
}

TEST(SwiftAnyHashableRewriter, OptionalKeys) {
  EXPECT_EQ(ts_after("let a: Set<any>;",
                     [](Module& m) {
                       // An optional key type of any (as the road's null unions leave it).
                       auto& ann = *m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().type_ann;
                       auto& ref = ann->type_ann->as<TsTypeRef>();
                       auto& key = *(*ref.type_params)->params[0];
                       key = TsType(TsOptionalType{SourceSpan(), Box<TsType>(key)});
                       swift::SwiftAnyHashableRewriter pass;
                       visit::visit_mut_with(m.body, pass);
                     }),
            "let a: Set<AnyHashable?>;\n");
  // The replacement has no position.
  pass_test::HygieneHolder h;
  auto replaced = swift::any_hashable_replacement(TsType(TsKeywordType{SourceSpan::from(3, 6), TsKeywordKind::TsAnyKeyword}));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->as<TsTypeRef>().span, SourceSpan());
  EXPECT_FALSE(swift::any_hashable_replacement(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsStringKeyword})));
}

}  // namespace
}  // namespace zek::swift_pass_test
