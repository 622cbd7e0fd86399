// The two equalities over pairs of trees that differ in one respect each.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ast/equality.h"
#include "ast/nodes.h"

using namespace zek::ast;
using zek::BigIntSign;
using zek::HygieneContext;

namespace ast_equality_test {

// The context travels inside the span, so two spans over the same positions still differ under ==
// when their ctxt differs.
SourceSpan sp(uint32_t lo, uint32_t hi, uint32_t ctxt = 0) { return SourceSpan::from(lo, hi, ctxt); }
// The span is one position wide whatever the length of the name, so changing only the name leaves
// every span alone.
Ident id(const char* name, uint32_t at = 1, uint32_t ctxt = 0, bool optional = false) {
  return Ident{sp(at, at + 1, ctxt), zek::Atom(name), optional};
}
Expr ident_expr(const char* name, uint32_t at = 1, uint32_t ctxt = 0) { return id(name, at, ctxt); }
// A null raw becomes an absent optional, not an empty text, which lets a case set a literal
// without source text against one that has it.
Expr num(double v, uint32_t at = 1, const char* raw = nullptr) {
  Number n{sp(at, at + 1), v, raw ? Opt<SharedText>(SharedText(raw)) : std::nullopt};
  return Lit(std::move(n));
}
Expr str(const char* value, const char* raw, uint32_t at = 1) {
  return Lit(Str{sp(at, at + 3), zek::Atom(value), raw ? Opt<SharedText>(SharedText(raw)) : std::nullopt});
}
Expr bigint(BigIntSign sign, std::vector<uint64_t> limbs, const char* raw, uint32_t at = 1) {
  BigInt b{sp(at, at + 2), Box<zek::BigIntValue>(zek::BigIntValue{sign, std::move(limbs)}),
           raw ? Opt<SharedText>(SharedText(raw)) : std::nullopt};
  return Lit(std::move(b));
}
// Everything but the spread marker moves with at: the callee sits at at and the argument at at +
// 2. The caller passes the marker's span itself, or nullopt for a plain argument.
Expr call(Opt<SourceSpan> spread, uint32_t at = 1) {
  CallExpr c;
  c.span = sp(at, at + 8);
  c.callee = CallTarget(Box<Expr>(ident_expr("f", at)));
  c.args.push_back(ExprOrSpread{spread, Box<Expr>(ident_expr("a", at + 2))});
  return c;
}
// Both forms have two elements, so a hole is told apart by the second entry being absent and not
// by the list length.
Expr array(bool hole) {
  ArrayLit a{sp(1, 9), {}};
  a.elems.push_back(ExprOrSpread{std::nullopt, Box<Expr>(ident_expr("a"))});
  if (hole) a.elems.push_back(std::nullopt);
  else a.elems.push_back(ExprOrSpread{std::nullopt, Box<Expr>(ident_expr("b"))});
  return a;
}
// Without arguments the optional list stays absent; emplace makes it present but empty. Those are
// the two states the matrix expects to differ.
Expr new_expr(bool with_args) {
  NewExpr n;
  n.span = sp(1, 8);
  n.callee = Box<Expr>(ident_expr("X", 5));
  if (with_args) n.args.emplace();
  return n;
}
// Only the operator's span depends on op_at. The operands stay at 1 and 5 and the whole at 1 to 6.
Expr bin(uint32_t op_at) {
  return BinExpr{sp(1, 6), BinaryOperator::Add, sp(op_at, op_at + 1), Box<Expr>(ident_expr("a", 1)),
                 Box<Expr>(ident_expr("b", 5))};
}
Expr paren(const char* inner, uint32_t at) { return ParenExpr{sp(at, at + 3), Box<Expr>(ident_expr(inner, at + 1))}; }
Expr regex(const char* flags) { return Lit(Regex{sp(1, 5), SharedText("a+"), SharedText(flags)}); }
// Raw text is the same either way; only the presence of the cooked text changes.
Expr tpl(bool cooked) {
  Tpl t{sp(1, 5), {}, {}};
  t.quasis.push_back(TplElement{sp(2, 4), true, cooked ? Opt<SharedText>(SharedText("\\u")) : std::nullopt,
                                SharedText("\\u")});
  return t;
}
// The value v and the outer spans are fixed, so two of these objects can differ only through their
// keys.
Expr keyed_object(PropKey key) {
  ObjectLit o{sp(1, 9), {}};
  o.props.push_back(ObjectLitItem(Box<Prop>(Prop(KeyValueProp{std::move(key), Box<Expr>(ident_expr("v", 6))}))));
  return o;
}
// Both variants get the same span and the same two member types, which leaves the variant itself
// as the only difference.
TsType union_or_intersection(bool is_union) {
  List<Box<TsType>> types;
  types.push_back(Box<TsType>(TsType(TsKeywordType{sp(1, 7), TsKeywordKind::TsStringKeyword})));
  types.push_back(Box<TsType>(TsType(TsKeywordType{sp(10, 16), TsKeywordKind::TsNumberKeyword})));
  if (is_union) return TsUnionOrIntersectionType(TsUnionType{sp(1, 16), std::move(types)});
  return TsUnionOrIntersectionType(TsIntersectionType{sp(1, 16), std::move(types)});
}
TsType mapped(Opt<MappedTypeModifier> readonly) {
  TsMappedType m;
  m.span = sp(1, 20);
  m.readonly = readonly;
  return m;
}
// Moves the closing tag, the name inside it and the end of the whole element together: 10 gives a
// closing tag at 10 to 16, its name at 12 and an element at 1 to 16. The opening tag stays put.
Expr jsx(uint32_t closing_at) {
  JSXElement e;
  e.span = sp(1, closing_at + 6);
  e.opening.name = JSXTagName(id("div", 2));
  e.opening.span = sp(1, 6);
  e.closing = JSXClosingElement{sp(closing_at, closing_at + 6), JSXTagName(id("div", closing_at + 2))};
  return Box<JSXElement>(std::move(e));
}
// The declaration's own span is 1 to 12 with or without a body, so the body's presence is the
// single difference.
Stmt module_decl(bool with_body) {
  TsModuleDecl m;
  m.span = sp(1, 12);
  m.id = IdentOrStr(id("NS", 11));
  if (with_body) m.body = TsNamespaceContent(TsModuleBlock{sp(14, 16), {}});
  return Decl(Box<TsModuleDecl>(std::move(m)));
}

// Pairs of values with the expected answers of ==, of equals_ignoring_spans and of
// equals_ignoring_spans inside with_contexts_ignored.
struct EqCase {
  const char* name;
  // The comparisons are stored as closures to hide the type of the trees, so that Expr, Stmt,
  // TsType and other pairs fit in one vector.
  std::function<bool()> full, ignoring, ignoring_ctxt;
  bool want_full, want_ignoring, want_ignoring_ctxt;
};
template <typename T>
EqCase eq_case(const char* name, T a, T b, bool full, bool ignoring, bool ignoring_ctxt) {
  // The closures outlive this call, so they share ownership of the trees. Copying a case, as
  // std::function requires to be possible, then copies pointers and not whole trees.
  auto pa = std::make_shared<T>(std::move(a));
  auto pb = std::make_shared<T>(std::move(b));
  return EqCase{name,
                [=] { return *pa == *pb; },
                [=] { return equals_ignoring_spans(*pa, *pb); },
                [=] { return with_contexts_ignored([&] { return equals_ignoring_spans(*pa, *pb); }); },
                full, ignoring, ignoring_ctxt};
}
template <typename T>
EqCase eq_case(const char* name, T a, T b, bool full, bool ignoring) {
  // For pairs where contexts play no part: the answer with contexts ignored is expected to equal
  // the one that ignores spans.
  return eq_case(name, std::move(a), std::move(b), full, ignoring, ignoring);
}


TEST(Equality, Matrix) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::vector<EqCase> cases;
  cases.push_back(eq_case("same tree at two positions", paren("x", 1), paren("x", 40), false, true));
  cases.push_back(eq_case("different inner name", paren("x", 1), paren("y", 1), false, false));
  // The context is stored in the span, yet ignoring spans does not ignore it for identifiers; the
  // pair becomes equal only inside with_contexts_ignored.
  cases.push_back(eq_case("ident contexts differ", ident_expr("x", 1, 1), ident_expr("x", 1, 2), false, false, true));
  cases.push_back(eq_case("ident names differ under ignored contexts", ident_expr("x", 1, 1),
                          ident_expr("y", 1, 2), false, false, false));
  // The optional flag counts for == only; the comparison that ignores spans skips it as well.
  cases.push_back(eq_case("ident optional flag", id("x", 1, 0, true), id("x", 1, 0, false), false, true));
  cases.push_back(eq_case("binding ident contexts", BindingIdent{id("x", 1, 3), std::nullopt},
                          BindingIdent{id("x", 9, 4), std::nullopt}, false, false, true));
  // Equality under == does not imply equality under the other comparison: == takes 0.0 and -0.0 as
  // equal numbers, while equals_ignoring_spans tells the signs apart.
  cases.push_back(eq_case("zero and negative zero", num(0.0), num(-0.0), true, false));
  // NaN equals nothing, itself included, in both comparisons, so a tree holding one is not even
  // equal to its own copy.
  cases.push_back(eq_case("NaN and NaN", num(nan), num(nan), false, false));
  // The first 1 is the value and the second the position. Raw text is part of == but not of
  // equals_ignoring_spans, and the string and big integer cases below follow the same rule.
  cases.push_back(eq_case("numbers with different raw", num(1, 1, "1"), num(1, 1, "1.0"), false, true));
  cases.push_back(eq_case("strings with different quotes", str("a", "'a'"), str("a", "\"a\""), false, true));
  cases.push_back(eq_case("string raw absent and present", str("a", nullptr), str("a", "'a'"), false, true));
  cases.push_back(eq_case("string values differ", str("a", "'a'"), str("b", "'a'"), false, false));
  cases.push_back(eq_case("spread and unspread argument", call(sp(3, 6)), call(std::nullopt), false, false));
  // The second call is shifted by 27 throughout, marker included (3 to 30), so the presence of a
  // spread matters but its place does not.
  cases.push_back(eq_case("spread markers at different positions", call(sp(3, 6)), call(sp(30, 33), 28), false, true));
  cases.push_back(eq_case("hole against element", array(true), array(false), false, false));
  cases.push_back(eq_case("new without and with empty arguments", new_expr(false), new_expr(true), false, false));
  // When both signs are NoSign the limbs are not compared: an empty list equals {7, 9} even under
  // ==. The raw text is kept the same because it would otherwise make == false.
  cases.push_back(eq_case("zero-sign big integers, different limbs", bigint(BigIntSign::NoSign, {}, "0n"),
                          bigint(BigIntSign::NoSign, {7, 9}, "0n"), true, true));
  cases.push_back(eq_case("big integers, different signs", bigint(BigIntSign::Plus, {5}, "5n"),
                          bigint(BigIntSign::Minus, {5}, "5n"), false, false));
  cases.push_back(eq_case("big integers, different raw", bigint(BigIntSign::Plus, {5}, "5n"),
                          bigint(BigIntSign::Plus, {5}, "0x5n"), false, true));
  cases.push_back(eq_case("operator spans differ", bin(3), bin(4), false, true));
  cases.push_back(eq_case("regex flags differ", regex("g"), regex("i"), false, false));
  // Unlike the raw text of a literal, an absent cooked text still counts when spans are ignored.
  cases.push_back(eq_case("template cooked absent and present", tpl(false), tpl(true), false, false));
  // Numeric keys follow the same zero rule as number literals: equal under ==, different when
  // spans are ignored.
  cases.push_back(eq_case("numeric keys 0 and -0", keyed_object(PropKey(Number{sp(2, 3), 0.0, std::nullopt})),
                          keyed_object(PropKey(Number{sp(2, 3), -0.0, std::nullopt})), true, false));
  // Both keys spell k, but they are different variants of PropKey, and the variant is compared
  // before any name could match.
  cases.push_back(eq_case("identifier key against string key", keyed_object(PropKey(id("k", 2))),
                          keyed_object(PropKey(Str{sp(2, 3), zek::Atom("k"), std::nullopt})), false, false));
  cases.push_back(eq_case("string keys with different raw",
                          keyed_object(PropKey(Str{sp(2, 5), zek::Atom("k"), SharedText("'k'")})),
                          keyed_object(PropKey(Str{sp(2, 5), zek::Atom("k"), SharedText("\"k\"")})), false, true));
  cases.push_back(eq_case("this at two positions", Expr(ThisExpr{sp(1, 5)}), Expr(ThisExpr{sp(7, 11)}), false, true));
  cases.push_back(eq_case("invalid at two positions", Expr(Invalid{sp(1, 5)}), Expr(Invalid{}), false, true));
  cases.push_back(eq_case("union against intersection", union_or_intersection(true),
                          union_or_intersection(false), false, false));
  // An absent modifier is a state of its own and does not stand for any of the enum's values.
  cases.push_back(eq_case("mapped modifier absent against True", mapped(std::nullopt),
                          mapped(MappedTypeModifier::True), false, false));
  cases.push_back(eq_case("mapped modifier Plus against Minus", mapped(MappedTypeModifier::Plus),
                          mapped(MappedTypeModifier::Minus), false, false));
  cases.push_back(eq_case("closing tag moved", jsx(10), jsx(12), false, true));
  cases.push_back(eq_case("module without body against empty body", module_decl(false), module_decl(true),
                          false, false));
  cases.push_back(eq_case("empty class members", ClassMember(EmptyStmt{sp(1, 2)}),
                          ClassMember(EmptyStmt{sp(5, 6)}), false, true));
  // The third closure switches contexts off and the next case's second one needs them on again, so
  // a switch that stayed on would also upset later rows.
  for (const EqCase& c : cases) {
    EXPECT_EQ(c.full(), c.want_full) << c.name << " (==)";
    EXPECT_EQ(c.ignoring(), c.want_ignoring) << c.name << " (ignoring spans)";
    EXPECT_EQ(c.ignoring_ctxt(), c.want_ignoring_ctxt) << c.name << " (ignoring spans and contexts)";
  }
}

TEST(Equality, ContextSwitchIsScopedAndDoesNotTouchFullEquality) {
  // Same name and position, contexts 1 and 2: the pair is equal only when both spans and contexts
  // are ignored.
  Expr a = ident_expr("x", 1, 1), b = ident_expr("x", 1, 2);
  EXPECT_FALSE(contexts_ignored());
  with_contexts_ignored([&] {
    EXPECT_TRUE(contexts_ignored());
    EXPECT_FALSE(a == b);  // spans (with their contexts) still count here
    with_contexts_ignored([&] { EXPECT_TRUE(equals_ignoring_spans(a, b)); });
    // Leaving the inner scope has to bring back the outer scope's setting, not simply clear it, or
    // the rest of this callback would compare contexts again.
    EXPECT_TRUE(contexts_ignored());
  });
  EXPECT_FALSE(contexts_ignored());
  try {
    // Leaves the scope by an exception, so the check after the catch holds only if the setting is
    // restored during unwinding. The declared int return makes this a callable with a result,
    // unlike the void ones above.
    with_contexts_ignored([]() -> int { throw 1; });
  } catch (int) {
  }
  EXPECT_FALSE(contexts_ignored());
}

}  // namespace ast_equality_test
