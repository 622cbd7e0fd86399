// Shape predicates over parsed sources: decorator markers, marker-call arguments, numeric
// shapes, runtime names and types, and the small builders.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ast/debug.h"
#include "ast/equality.h"
#include "utils/expr_predicates.h"
#include "utils_test_support.h"

using namespace zek::ast;
using namespace zek::utils;
using namespace zek::utils_test;

namespace {

TEST(ExprPredicates, CompilerMarkers) {
  struct Case {
    const char* decorator;
    bool marker;
  };
  // The accepted form differs by name: throws and argumentLabel count bare or called, the two ZEK
  // names only bare, and withType only when called. Names are case-sensitive, and a member such as
  // "a.throws" does not match.
  const std::vector<Case> cases = {
      {"@throws", true},
      {"@throws(Error)", true},
      {"@argumentLabel", true},
      {"@argumentLabel(\"x\")", true},
      {"@ZEKUnionTypeObject", true},
      {"@ZEKUnionTypeObject()", false},
      {"@ZEKOverloadDecl", true},
      {"@ZEKOverloadDecl()", false},
      {"@withType", false},
      {"@withType(T)", true},
      {"@Throws", false},
      {"@a.throws", false},
      {"@Rename(\"x\")", false},
  };
  for (const auto& c : cases) {
    List<Decorator> ds = parse_decorators(c.decorator);
    // The assertion ends the test when the count is wrong, so reading ds[0] below stays within the
    // list.
    ASSERT_EQ(ds.size(), 1u) << c.decorator;
    EXPECT_EQ(is_compiler_marker_expr(ds[0]), c.marker) << c.decorator;
  }
}

TEST(ExprPredicates, DecoratorLists) {
  struct Case {
    const char* decorators;
    const char* name;
    bool named, ident_named, overload;
  };
  // The three answers differ in strictness. A lookup by name accepts a bare identifier or a call
  // of one, the identifier lookup accepts only the bare form, and the overload lookup takes both
  // forms of its fixed name and ignores the name column. For "@a.b" the last part of the member is
  // not enough.
  const std::vector<Case> cases = {
      {"@final", "final", true, true, false},
      {"@Rename(\"x\")", "Rename", true, false, false},
      {"@a @b(1) @c", "b", true, false, false},
      {"@a.b", "b", false, false, false},
      {"@ZEKOverloadDecl", "x", false, false, true},
      {"@ZEKOverloadDecl()", "x", false, false, true},
      {"@x", "X", false, false, false},
  };
  for (const auto& c : cases) {
    List<Decorator> ds = parse_decorators(c.decorators);
    EXPECT_EQ(has_decorator_named(ds, c.name), c.named) << c.decorators;
    EXPECT_EQ(has_ident_decorator_named(ds, c.name), c.ident_named) << c.decorators;
    EXPECT_EQ(has_overload_decl_decorator(ds), c.overload) << c.decorators;
  }
  List<Decorator> ds = parse_decorators("@a @ZEKSourceMapPosition(1, 2) @ZEKSourceMapPosition");
  const Expr* pos = find_source_map_position_decorator(ds);
  ASSERT_NE(pos, nullptr);
  // The result points at the expression inside the list and is not a copy, so the list must
  // outlive it. The call form in second place is the one found.
  EXPECT_EQ(pos, &*ds[1].expr);
  // The list here is a temporary. That does no harm because the pointer is only compared with null
  // within the same statement.
  EXPECT_EQ(find_source_map_position_decorator(parse_decorators("@a")), nullptr);
}

TEST(ExprPredicates, NamedCallStringArg) {
  struct Case {
    const char* decorator;
    std::optional<std::string> arg;
  };
  // The name may be the last part of a member chain, as in "x.y.split", but there must be exactly
  // one argument and it must be a string literal.
  const std::vector<Case> cases = {
      {"@split(\"a\")", "a"},
      {"@x.y.split(\"a\")", "a"},
      {"@split(\"a\", \"b\")", std::nullopt},
      {"@split(a)", std::nullopt},
      {"@split", std::nullopt},
      {"@other(\"a\")", std::nullopt},
  };
  for (const auto& c : cases) {
    List<Decorator> ds = parse_decorators(c.decorator);
    EXPECT_EQ(named_call_string_arg(ds[0], "split"), c.arg) << c.decorator;
  }
}

TEST(ExprPredicates, KeywordCallIdent) {
  struct Case {
    const char* decorator;
    std::optional<std::string> name;
    // Offsets in "@... class C {}" of the span the identifier gets (from the parsed tree).
    bool decorator_span;
  };
  // For the rows without a name the span flag is not read, since the loop moves on before it. Of
  // the member forms, the two listed platform objects are accepted and "other" is refused.
  const std::vector<Case> cases = {
      {"@keyword(\"fun\")", "fun", true},
      {"@ZEKiOS.keyword(\"self\")", "self", false},
      {"@ZEKAndroid.keyword(\"open\")", "open", false},
      {"@keyword(\"a\", \"b\")", std::nullopt, false},
      {"@keyword(x)", std::nullopt, false},
      {"@other.keyword(\"a\")", std::nullopt, false},
      {"@keyword", std::nullopt, false},
  };
  for (const auto& c : cases) {
    List<Decorator> ds = parse_decorators(c.decorator);
    std::optional<Ident> got = as_keyword_call_ident(ds[0]);
    // Both sides must agree on whether a name exists before either optional is dereferenced; rows
    // that expect none then leave through the continue below.
    ASSERT_EQ(got.has_value(), c.name.has_value()) << c.decorator;
    if (!got) continue;
    EXPECT_EQ(got->sym.str(), *c.name);
    EXPECT_FALSE(got->optional);
    // A plain keyword call lends the identifier the span of the whole decorator. In the member
    // form the span is that of the object, for example "ZEKiOS", so it is read back from the
    // callee in the parsed tree.
    if (c.decorator_span) {
      EXPECT_EQ(got->span, ds[0].span);
    } else {
      const auto& callee = *ds[0].expr->as<CallExpr>().callee.as<Box<Expr>>();
      EXPECT_EQ(got->span, callee.as<MemberExpr>().obj->as<Ident>().span);
    }
  }
}

TEST(ExprPredicates, ReactiveTypeArgsAndBy) {
  // The bare decorator and the one with a number are passed over, and the first with a single
  // string, "deep", wins over the later "x".
  EXPECT_EQ(reactive_decorator_arg(parse_decorators("@reactive @reactive(1) @reactive(\"deep\") @reactive(\"x\")")),
            std::optional<std::string_view>("deep"));
  EXPECT_EQ(reactive_decorator_arg(parse_decorators("@reactive(\"a\", \"b\")")), std::nullopt);

  // A match needs both type arguments and a single string argument. The first decorator has a
  // number and the second no type arguments, so the third is found, with a member as callee, and
  // the fourth is not reached.
  List<Decorator> ds = parse_decorators("@a<T>(1) @b(\"x\") @c.d<U, V>(\"y\") @e<W>(\"z\")");
  const TsTypeParamInstantiation* targs = find_single_string_arg_call(ds);
  ASSERT_NE(targs, nullptr);
  // The address is compared, which shows that the result refers to the node in the list and not to
  // a copy with equal content.
  EXPECT_EQ(targs, &**ds[2].expr->as<CallExpr>().type_args);
  EXPECT_EQ(targs->params.size(), 2u);
  EXPECT_EQ(find_single_string_arg_call(parse_decorators("@a(\"x\") @b<T>()")), nullptr);

  // The bare form has no argument to give and is skipped, so the first call supplies the result,
  // ahead of "@by(x)".
  List<Decorator> by = parse_decorators("@a @by(lazy(() => 1)) @by(x)");
  std::optional<Expr> arg = find_by_decorator_argument(by);
  ASSERT_TRUE(arg.has_value());
  EXPECT_TRUE(*arg == *by[1].expr->as<CallExpr>().args[0].expr);
  // The argument is returned as a value: it equals the one in the tree but lives at another
  // address, so changing it leaves the decorator alone.
  EXPECT_NE(&*arg, &*by[1].expr->as<CallExpr>().args[0].expr);
  // Two arguments are refused just as the bare form is; exactly one is required.
  EXPECT_FALSE(by_call_argument(parse_decorators("@by(a, b)")[0]).has_value());
  EXPECT_FALSE(by_call_argument(parse_decorators("@by")[0]).has_value());
}

TEST(ExprPredicates, NumericShapes) {
  struct Case {
    const char* src;
    bool number, number_like, number_array, object_array, new_zek_number;
  };
  // A number expression is built from number literals by arithmetic, bitwise and shift operators,
  // parentheses, unary signs or inv(), and one other leaf such as x spoils it. The number-like
  // test also takes Number and ZEKNumber, called or constructed, whatever their arguments. Array
  // tests fail on an empty array or a hole, but look through a spread, so "[1, ...2]" passes.
  const std::vector<Case> cases = {
      {"-(1 + 2)", true, true, false, false, false},
      {"~5", true, true, false, false, false},
      {"(2 ** 3)", true, true, false, false, false},
      {"1 << 2 >>> 3 | 4 & 5 ^ 6 % 7", true, true, false, false, false},
      {"!1", false, false, false, false, false},
      {"typeof 1", false, false, false, false, false},
      {"x + 1", false, false, false, false, false},
      {"1 + x", false, false, false, false, false},
      {"1 < 2", false, false, false, false, false},
      {"1 ?? 2", false, false, false, false, false},
      {"\"1\"", false, false, false, false, false},
      {"(1).inv()", true, true, false, false, false},
      {"x.inv()", false, false, false, false, false},
      {"new ZEKNumber(x)", false, true, false, false, true},
      {"new Number()", false, true, false, false, false},
      {"Number(s)", false, true, false, false, false},
      {"ZEKNumber(s, t)", false, true, false, false, false},
      {"a.Number(s)", false, false, false, false, false},
      {"[]", false, false, false, false, false},
      {"[1, , 2]", false, false, false, false, false},
      {"[1, ...2]", false, false, true, false, false},
      {"[1, \"a\"]", false, false, false, false, false},
      {"[1, -2]", false, false, true, false, false},
      {"[{}, {a: 1}]", false, false, false, true, false},
      {"[{}, , {}]", false, false, false, false, false},
      {"[{}, 1]", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    Box<Expr> e = parse_expr(c.src);
    EXPECT_EQ(is_number_expr(*e), c.number) << c.src;
    EXPECT_EQ(is_number_like_expr(*e), c.number_like) << c.src;
    EXPECT_EQ(is_number_array_lit(*e), c.number_array) << c.src;
    EXPECT_EQ(is_object_array_lit(*e), c.object_array) << c.src;
    EXPECT_EQ(is_new_zek_number(*e), c.new_zek_number) << c.src;
  }
}

// A number chain of a million operands nests a million deep on its left: it is answered
// without following it by recursion.
TEST(ExprPredicates, MillionOperandNumberChains) {
  // The text starts with "1", gains 999998 times the operand "2" and then the last operand, which
  // makes one million. The lambda returns a std::string by value, although its return expression
  // is a reference to the local string.
  auto chain = [](const char* op, const char* last) {
    std::string s = "1";
    for (int i = 0; i < 999998; ++i) (s += op) += "2";
    return (s += op) += last;
  };
  for (const char* op : {" + ", " / ", " | "}) {
    EXPECT_TRUE(is_number_expr(*parse_expr(chain(op, "3")))) << op;
    // The foreign operand comes last, which makes it the right side of the outermost operator; a
    // single unfit operand must turn the whole answer to false.
    EXPECT_FALSE(is_number_expr(*parse_expr(chain(op, "x")))) << op;
  }
}

TEST(ExprPredicates, InferNumberTypeAnn) {
  enum Want { None, Num, NumArray };
  struct Case {
    const char* src;
    Want want;
  };
  // An empty array is typed as a number array here, although the plain array test above refuses
  // it. Elements need only be number-like, so "[1, Number(s)]" qualifies, while a hole or an
  // unknown name gives no type.
  const std::vector<Case> cases = {
      {"new ZEKNumber(x)", Num}, {"Number(s)", Num},   {"1 + 2", Num},        {"[1, Number(s)]", NumArray},
      {"[]", NumArray},          {"[x]", None},        {"[1, , 2]", None},    {"x", None},
      {"\"1\"", None},
  };
  for (const auto& c : cases) {
    std::optional<TsTypeAnn> ann = infer_number_type_ann(*parse_expr(c.src));
    ASSERT_EQ(ann.has_value(), c.want != None) << c.src;
    if (!ann) continue;
    // The annotation is made up and matches no source text, hence the dummy span.
    EXPECT_TRUE(ann->span.is_dummy());
    // This pointer reads into ann, which stays alive for the rest of the loop body. For an array
    // it moves on to the element type, so the keyword check at the end serves both cases.
    const TsType* t = &*ann->type_ann;
    if (c.want == NumArray) {
      ASSERT_TRUE(t->is<TsArrayType>()) << c.src;
      t = &*t->as<TsArrayType>().elem_type;
    }
    ASSERT_TRUE(t->is<TsKeywordType>()) << c.src;
    EXPECT_EQ(t->as<TsKeywordType>().kind, TsKeywordKind::TsNumberKeyword);
  }
}

TEST(ExprPredicates, RuntimeNames) {
  for (const char* yes : {"_zM", "zekMapOf"}) EXPECT_TRUE(is_map_of_fn_name(yes)) << yes;
  // Near misses in letter case, a trailing space and an added digit show that the whole name is
  // compared.
  for (const char* no : {"_zm", "_zM ", "zekmapof", "zekMapOf2", "", "_zA"}) EXPECT_FALSE(is_map_of_fn_name(no)) << no;

  struct TypeCase {
    const char* type;
    const char* inner;  // null: none
  };
  // Only a plain Promise or ZEKPromise with exactly one type argument has an inner type. A
  // qualified name, two arguments or none gives no result, and the inner type may itself be
  // generic.
  const std::vector<TypeCase> promises = {
      {"Promise<string>", "string"},
      {"ZEKPromise<Array<number>>", "Array<number>"},
      {"ZEKPromise<a, b>", nullptr},
      {"Promise", nullptr},
      {"ns.Promise<string>", nullptr},
      {"promise<string>", nullptr},
  };
  for (const auto& c : promises) {
    std::optional<TsType> inner = promise_inner_type(parse_type(c.type));
    ASSERT_EQ(inner.has_value(), c.inner != nullptr) << c.type;
    if (inner) {
      EXPECT_TRUE(equals_ignoring_spans(*inner, parse_type(c.inner))) << c.type;
    }
  }

  struct TaggedCase {
    const char* type;
    bool tagged;
  };
  // What decides is a rest parameter in a function type, alone or after others. A constructor type
  // with the same parameter is not matched.
  const std::vector<TaggedCase> tagged = {
      {"(a: string, ...rest: any[]) => void", true},
      {"(...rest: any[]) => void", true},
      {"(a: string) => void", false},
      {"new (...rest: any[]) => void", false},
      {"Array<string>", false},
  };
  for (const auto& c : tagged) EXPECT_EQ(contains_tagged_member(parse_type(c.type)), c.tagged) << c.type;
}

TEST(ExprPredicates, OriginalPositionProp) {
  struct Case {
    const char* object;
    const char* value;  // null: none
  };
  // Only a key-value pair with a plain identifier key counts, and the first one wins, so "[1, 2]"
  // is returned and not 3. String, shorthand and computed keys are passed over.
  const std::vector<Case> cases = {
      {"({a: 1, __$originalPosition: [1, 2], __$originalPosition: 3})", "[1, 2]"},
      {"({...x, \"__$originalPosition\": 1})", nullptr},
      {"({__$originalPosition})", nullptr},
      {"({[__$originalPosition]: 1})", nullptr},
      {"({})", nullptr},
  };
  for (const auto& c : cases) {
    Box<Expr> e = parse_expr(c.object);
    const ObjectLit& obj = e->as<ParenExpr>().expr->as<ObjectLit>();
    std::optional<Expr> got = find_original_position_prop(obj.props);
    ASSERT_EQ(got.has_value(), c.value != nullptr) << c.object;
    if (got) {
      EXPECT_TRUE(equals_ignoring_spans(*got, *parse_expr(c.value))) << c.object;
    }
  }
}

TEST(ExprPredicates, ValidIdentName) {
  for (const char* yes : {"a", "_", "$x", "a1", "café", "a\u200Cb"}) EXPECT_TRUE(is_valid_ident_name(zek::Atom(yes))) << yes;
  // Words reserved only in strict or module code, such as "let", "static" and "await", are refused
  // along with the general keywords, and so is "eval".
  for (const char* no : {"", "1a", "a-b", "class", "let", "await", "yield", "static", "private", "eval", "a b"})
    EXPECT_FALSE(is_valid_ident_name(zek::Atom(no))) << no;
}

TEST(ExprPredicates, Builders) {
  Decorator d = by_decorator("lazy");
  EXPECT_TRUE(d.span.is_dummy());
  // Reading the built decorator back with the call predicate checks that builder and reader agree
  // on its shape.
  EXPECT_EQ(named_call_string_arg(d, "by"), std::optional<std::string>("lazy"));
  const CallExpr& call = d.expr->as<CallExpr>();
  EXPECT_FALSE(call.type_args.has_value());
  // The literal was not read from source, so it carries no raw text that could disagree with its
  // value.
  EXPECT_FALSE(call.args[0].expr->as<Lit>().as<Str>().raw.has_value());
  EXPECT_TRUE(call.span.is_dummy());

  TsTypeAnn ann = zek_promise_type_ann(parse_type("string"));
  EXPECT_TRUE(ann.span.is_dummy());
  EXPECT_TRUE(equals_ignoring_spans(*ann.type_ann, parse_type("ZEKPromise<string>")));
  // Wrapping and unwrapping must cancel out, so a change to the promise name in one helper has to
  // be made in the other as well.
  std::optional<TsType> back = promise_inner_type(*ann.type_ann);
  ASSERT_TRUE(back.has_value());
  EXPECT_TRUE(equals_ignoring_spans(*back, parse_type("string")));
}

}  // namespace
