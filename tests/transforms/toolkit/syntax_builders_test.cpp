// The syntax builders of the common transforms, against what the parser reads for the same
// text where the source has a spelling for it, and by shape where it does not.
#include <gtest/gtest.h>

#include <string>

#include "ast/debug.h"
#include "ast/equality.h"
#include "tests/support/pass_harness.h"
#include "transforms/toolkit/syntax_builders.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::toolkit;

namespace {

// The annotation of `let v: <type>;`.
TsTypeAnn ann_of(const std::string& type) {
  // Wrapping the text in a declaration makes the parser read it in type position. The module is
  // local, so the annotation must be returned as a copy.
  Module m = pass_test::parse_module("let v: " + type + ";");
  const auto& decl = *m.body.at(0).as<Stmt>().as<Decl>().as<Box<VarDecl>>();
  return *decl.decls.at(0).name.as<BindingIdent>().type_ann.value();
}
TsType type_of(const std::string& type) { return *ann_of(type).type_ann; }
// The text is read as a statement, so it must not begin with something that opens another kind of
// statement, such as `{` or `function`.
Expr expr_of(const std::string& src) {
  Module m = pass_test::parse_module(src + ";");
  return *m.body.at(0).as<Stmt>().as<ExprStmt>().expr;
}
// The built tree and the parsed one come from different places, so their positions and hygiene
// contexts differ even when the syntax agrees. A passing comparison therefore says nothing about
// spans; those are checked separately with kAt.
bool same(const auto& a, const auto& b) {
  return with_contexts_ignored([&] { return equals_ignoring_spans(a, b); });
}
// Differs from the default span, so a builder that drops the span it was given is noticed.
const SourceSpan kAt = SourceSpan::from(7, 9);

TEST(SyntaxBuilders, TypesMatchTheirSpelling) {
  // Nullable: the given type (in parentheses when it is a function or an array type) and
  // then null, as the two members of a union.
  struct Nullable {
    const char* given;
    // The spelling expected for the first union member, with parentheses where they are required.
    const char* first;
  } nullables[] = {
      {"(a: number) => void", "((a: number) => void)"},
      {"new () => A", "(new () => A)"},
      {"string[]", "(string[])"},
      {"Array<string>", "Array<string>"},
      {"a | b", "a | b"},
  };
  for (const auto& n : nullables) {
    SCOPED_TRACE(n.given);
    TsTypeAnn got = make_nullable_type_ann(type_of(n.given));
    // A union that is given stays one nested member: `a | b` yields two members, (a | b) and null,
    // not three.
    const auto& members = got.type_ann->as<TsUnionOrIntersectionType>().as<TsUnionType>().types;
    // Fatal on a mismatch, since the next lines index both members.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_TRUE(same(*members[0], type_of(n.first))) << debug_text(*members[0], true);
    EXPECT_EQ(members[1]->as<TsKeywordType>().kind, TsKeywordKind::TsNullKeyword);
  }
  // The generic row borrows the parsed arguments of `Array<K, V>` and puts them under another
  // name, so `Map<K, V>` shows that they are carried over unchanged.
  struct Case {
    const char* name;
    TsTypeAnn got;
    const char* want;
  } cases[] = {
      {"any", make_any_type_ann(), "any"},
      {"reference", make_ts_type_ann_ref("ZEKArray", kAt), "ZEKArray"},
      {"generic", make_generic_type_ann("Map", ann_of("Array<K, V>").type_ann->as<TsTypeRef>().type_params, kAt),
       "Map<K, V>"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same(c.got, ann_of(c.want))) << c.want;
  }
  // The builders treat the span differently: a plain reference puts it on the annotation and on
  // the name, while the generic one leaves the inner reference with an empty span.
  EXPECT_EQ(make_ts_type_ann_ref("A", kAt).span, kAt);
  EXPECT_EQ(make_ts_type_ref("A", kAt).as<TsTypeRef>().type_name.as<Ident>().span, kAt);
  EXPECT_EQ(make_generic_type_ann("A", std::nullopt, kAt).type_ann->as<TsTypeRef>().span, SourceSpan());
}

TEST(SyntaxBuilders, OptionalLayers) {
  TsType fn = type_of("() => void");
  // Two optional layers around a function, built by hand. Both must go before the function is seen
  // and put in parentheses.
  TsType twice(TsOptionalType{SourceSpan(), Box<TsType>(TsType(TsOptionalType{SourceSpan(), Box<TsType>(fn)}))});
  EXPECT_TRUE(same(strip_optional_paren_fn(twice), type_of("(() => void)")));
  // The parentheses do not depend on an optional layer having been removed.
  EXPECT_TRUE(same(strip_optional_paren_fn(fn), type_of("(() => void)")));
  TsType opt_ref(TsOptionalType{SourceSpan(), Box<TsType>(type_of("A"))});
  // A type that is not a function loses its optional layer and gains no parentheses.
  EXPECT_TRUE(same(strip_optional_paren_fn(opt_ref), type_of("A")));
  TsType paren_opt(TsParenthesizedType{SourceSpan(), Box<TsType>(opt_ref)});
  // Stripping starts from the outside and stops at the first layer that is not optional, so an
  // optional type within parentheses is left alone.
  EXPECT_TRUE(same(strip_optional_paren_fn(paren_opt), paren_opt));
  EXPECT_TRUE(make_optional_any_type().as<TsOptionalType>().type_ann->is<TsKeywordType>());
  EXPECT_TRUE(same(*make_optional_type_ann("A").type_ann, opt_ref));
  EXPECT_TRUE(same(make_array_type("A"), type_of("A[]")));
}

TEST(SyntaxBuilders, DottedPaths) {
  // A leading `this` must become the keyword expression, not an identifier spelled that way.
  EXPECT_TRUE(same(make_member_chain_from_path("this", kAt), expr_of("this")));
  EXPECT_EQ(make_member_chain_from_path("this", kAt).as<ThisExpr>().span, kAt);
  Expr chain = make_member_chain_from_path("this.a.b", kAt);
  EXPECT_TRUE(same(chain, expr_of("this.a.b")));
  // The chain nests to the left: the outer node is `.b`, its object is `this.a`, and `this` is
  // innermost. The span must reach each level looked at here.
  const auto& outer = chain.as<MemberExpr>();
  EXPECT_EQ(outer.span, kAt);
  EXPECT_EQ(outer.prop.as<Ident>().span, kAt);
  EXPECT_EQ(outer.obj->as<MemberExpr>().obj->as<ThisExpr>().span, kAt);
  // After the first segment, `this` is an ordinary property name.
  EXPECT_TRUE(same(make_member_chain_from_path("a.this", kAt), expr_of("a.this")));

  TsEntityName pair = make_ts_entity_name("kotlin.Pair");
  EXPECT_TRUE(same(pair, type_of("kotlin.Pair").as<TsTypeRef>().type_name));
  // Unlike the expression chain above, a type name keeps a leading `this` as an identifier.
  const auto& this_x = *make_ts_entity_name("this.x").as<Box<TsQualifiedName>>();
  EXPECT_EQ(this_x.left.as<Ident>().sym, Atom("this"));
  // Consecutive dots are not merged: b is on the right of the top node, and the left side is
  // itself a qualified name with a segment of its own.
  TsEntityName doubled = make_ts_entity_name("a..b");
  const auto& top = *doubled.as<Box<TsQualifiedName>>();
  EXPECT_EQ(top.right.sym, Atom("b"));
  EXPECT_EQ(top.left.as<Box<TsQualifiedName>>()->right.sym, Atom(""));
  EXPECT_EQ(make_ts_entity_name("").as<Ident>().sym, Atom(""));
}

TEST(SyntaxBuilders, DecoratorsCastsAndImports) {
  // Returns a reference into the decorator, so the result must not outlive it. The temporaries
  // passed below last until the end of their full expression, which is long enough.
  auto callee_of = [](const Decorator& d) -> const Expr& { return *d.expr->as<CallExpr>().callee.as<Box<Expr>>(); };
  auto args_of = [](const Decorator& d) -> const List<ExprOrSpread>& { return d.expr->as<CallExpr>().args; };

  Decorator empty_label = make_call_with_str_arg("argumentLabel", "");
  EXPECT_TRUE(same(callee_of(empty_label), expr_of("argumentLabel")));
  ASSERT_EQ(args_of(empty_label).size(), 1u);
  EXPECT_EQ(args_of(empty_label)[0].expr->as<Lit>().as<Str>().value, Atom(""));
  EXPECT_FALSE(args_of(empty_label)[0].expr->as<Lit>().as<Str>().raw);

  EXPECT_TRUE(same(*make_call_with_ident_arg("reactive", "state").expr, expr_of("reactive(state)")));
  // The flag selects the object on which `keyword` is looked up. Only the callee is compared, so
  // the keyword argument is not covered by these two lines.
  EXPECT_TRUE(same(callee_of(make_keyword_decorator(true, "inline")), expr_of("ZEKiOS.keyword")));
  EXPECT_TRUE(same(callee_of(make_keyword_decorator(false, "reified")), expr_of("ZEKAndroid.keyword")));

  EXPECT_TRUE(same(*make_generic_self_cast(type_of("T")), expr_of("GENERIC_TYPE_SELF as T")));
  // An assignment whose left side is the name as an expression (the parser reads it as a
  // binding pattern instead).
  ExprOrSpread named_arg = make_named_generic_self_arg("cls", type_of("T"));
  const auto& assign = named_arg.expr->as<AssignExpr>();
  EXPECT_EQ(assign.op, AssignOperator::Assign);
  EXPECT_TRUE(same(*assign.left.as<Box<Expr>>(), expr_of("cls")));
  EXPECT_TRUE(same(*assign.right, expr_of("GENERIC_TYPE_SELF as T")));
  EXPECT_FALSE(make_generic_self_arg(type_of("T")).spread);

  // Without a name the import has no specifiers and is there only for its side effects.
  ModuleItem side_effect = make_import_decl(std::nullopt, "./a");
  EXPECT_TRUE(side_effect.as<ModuleDecl>().as<ImportDecl>().specifiers.empty());
  ModuleItem named = make_import_decl("x", "./a");
  const auto& spec = named.as<ModuleDecl>().as<ImportDecl>().specifiers.at(0).as<ImportNamedSpecifier>();
  EXPECT_EQ(spec.local.sym, Atom("x"));
  // With no separate imported name, the local name x is also the name asked of the module, as in
  // `import { x }`.
  EXPECT_FALSE(spec.imported);
  EXPECT_EQ(named.as<ModuleDecl>().as<ImportDecl>().src->value, Atom("./a"));
}

}  // namespace
