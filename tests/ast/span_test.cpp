// Spans of nodes with and without a span field of their own.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ast/nodes.h"
#include "ast/reflect.h"
#include "ast/span.h"

using namespace zek::ast;

namespace ast_span_test {
// Checks span_of on nodes that store a span, on nodes whose span is joined from their parts, and
// on enums that pass the question on to their payload. A table of hand-built nodes gives the
// expected result for each rule, and two further tests cover joining and very deep nesting. The
// last test goes through all enum types and compares each enum's answer with the one its payload
// gives, which reaches variants the table leaves out.
SourceSpan sp(uint32_t lo, uint32_t hi, uint32_t ctxt = 0) { return SourceSpan::from(lo, hi, ctxt); }
Ident id(const char* name, uint32_t lo, uint32_t hi, uint32_t ctxt = 0) { return Ident{sp(lo, hi, ctxt), zek::Atom(name), false}; }
// Everything but the span keeps its default, since the cases only look at positions. The result is
// boxed because that is how the nodes here hold their function.
Box<Function> function_at(uint32_t lo, uint32_t hi) {
  Function f;
  f.span = sp(lo, hi);
  return Box<Function>(std::move(f));
}
Box<Class> class_at(uint32_t lo, uint32_t hi) {
  Class c;
  c.span = sp(lo, hi);
  return Box<Class>(std::move(c));
}
// a.b.c with the context of each segment given.
TsQualifiedName qualified_abc() {
  // Each segment has a different context, so the result shows which one was used: a to b joins to
  // 10..13, adding c gives 10..15, and context 7 comes from a.
  TsQualifiedName ab{TsEntityName(id("a", 10, 11, 7)), id("b", 12, 13, 8)};
  return TsQualifiedName{TsEntityName(Box<TsQualifiedName>(std::move(ab))), id("c", 14, 15, 9)};
}

// The node is built and dropped inside the function, and only its span comes back, so nodes of
// unrelated types fit into one table.
struct SpanCase {
  const char* name;
  std::function<SourceSpan()> span;
  SourceSpan want;
};

TEST(Span, Rules) {
  // Names are placed so that a wrong rule shows. The function expression's name is at 10..11 but
  // the answer is the function's 1..30, and the method's key at 1..2 lies outside its function,
  // yet the answer stays 2..20.
  const std::vector<SpanCase> cases = {
      {"spread ...a", [] { return span_of(SpreadElement{sp(10, 13), Box<Expr>(Expr(id("a", 13, 14)))}); },
       sp(10, 14)},
      {"qualified a.b.c takes a's context", [] { return span_of(qualified_abc()); }, sp(10, 15, 7)},
      {"entity name holding a.b.c", [] { return span_of(TsEntityName(Box<TsQualifiedName>(qualified_abc()))); },
       sp(10, 15, 7)},
      {"named function expression", [] { return span_of(Expr(FnExpr{id("f", 10, 11), function_at(1, 30)})); },
       sp(1, 30)},
      {"function declaration as a decl",
       [] { return span_of(Decl(FnDecl{id("f", 10, 11), false, function_at(2, 40)})); }, sp(2, 40)},
      {"class declaration as a module item",
       [] { return span_of(ModuleItem(Stmt(Decl(ClassDecl{id("C", 7, 8), false, class_at(1, 50)})))); },
       sp(1, 50)},
      {"class expression", [] { return span_of(Expr(ClassExpr{std::nullopt, class_at(3, 9)})); }, sp(3, 9)},
      {"method property", [] { return span_of(Prop(MethodProp{PropKey(id("m", 1, 2)), function_at(2, 20)})); },
       sp(2, 20)},
      {"key-value property",
       [] { return span_of(Prop(KeyValueProp{PropKey(id("k", 5, 6)), Box<Expr>(Expr(id("v", 8, 12)))})); },
       sp(5, 12)},
      {"assign property", [] { return span_of(AssignProp{id("k", 5, 6), Box<Expr>(Expr(ThisExpr{sp(9, 13)}))}); },
       sp(5, 13)},
      {"computed property key",
       [] { return span_of(PropKey(ComputedPropName{sp(4, 9), Box<Expr>(Expr(id("x", 5, 8)))})); }, sp(4, 9)},
      {"object item holding a shorthand", [] { return span_of(ObjectLitItem(Box<Prop>(Prop(id("s", 3, 4))))); },
       sp(3, 4)},
      {"dotted JSX tag a.b.c",
       [] {
         // The inner a.b covers 2..5 with context 5 from a; joining c, which ends at 7, gives 2..7
         // and keeps that context.
         JSXMemberExpr ab{JSXObject(id("a", 2, 3, 5)), id("b", 4, 5)};
         return span_of(JSXTagName(JSXMemberExpr{JSXObject(Box<JSXMemberExpr>(std::move(ab))), id("c", 6, 7)}));
       },
       sp(2, 7, 5)},
      {"namespaced JSX name", [] { return span_of(Expr(JSXNamespacedName{id("svg", 2, 5), id("path", 6, 10)})); },
       sp(2, 10)},
      {"JSX element expression",
       [] {
         JSXElement e;
         e.span = sp(1, 12);
         return span_of(Expr(Box<JSXElement>(std::move(e))));
       },
       sp(1, 12)},
      {"if used as an expression",
       [] { return span_of(Expr(IfStmt{sp(3, 30), Box<Expr>(), Box<Stmt>(), std::nullopt})); }, sp(3, 30)},
      {"literal", [] { return span_of(Expr(Lit(Null{sp(1, 5)}))); }, sp(1, 5)},
      {"boxed try statement",
       [] {
         TryStmt t;
         t.span = sp(1, 40);
         return span_of(Stmt(Box<TryStmt>(std::move(t))));
       },
       sp(1, 40)},
      {"binding identifier", [] { return span_of(Pat(BindingIdent{id("x", 4, 5), std::nullopt})); }, sp(4, 5)},
      {"key-value pattern property",
       [] {
         return span_of(ObjectPatItem(
             KeyValuePatProp{PropKey(id("k", 2, 3)), Box<Pat>(Pat(BindingIdent{id("v", 5, 6), std::nullopt}))}));
       },
       sp(2, 6)},
      {"spread argument", [] { return span_of(ExprOrSpread{sp(3, 6), Box<Expr>(Expr(id("a", 6, 7)))}); }, sp(3, 7)},
      {"plain argument", [] { return span_of(ExprOrSpread{std::nullopt, Box<Expr>(Expr(id("a", 6, 7)))}); },
       sp(6, 7)},
      {"default re-export specifier", [] { return span_of(ExportSpec(ExportDefaultSpecifier{id("d", 8, 9)})); },
       sp(8, 9)},
      {"index signature, span last", [] { return span_of(ClassMember(TsIndexSignature{{}, std::nullopt, false, false, sp(2, 9)})); },
       sp(2, 9)},
      {"parts out of source order",
       [] { return span_of(KeyValueProp{PropKey(id("k", 20, 21)), Box<Expr>(Expr(id("v", 3, 4)))}); }, sp(4, 20)},
  };
  for (const SpanCase& c : cases) EXPECT_EQ(c.span(), c.want) << c.name;
}

TEST(Span, JoinOrdersPositions) {
  // A join takes the start of the first span and the end of the second, here 30 and 10, then swaps
  // them if they are reversed. The result is 10..30 with the first span's context 2, not the full
  // cover 5..40.
  SourceSpan j = join_spans(sp(30, 40, 2), sp(5, 10, 3));
  EXPECT_LE(j.lo.value, j.hi.value);
  EXPECT_EQ(j, sp(10, 30, 2));
}

TEST(Span, LongDottedNameFoldsWithoutRecursion) {
  TsEntityName name = id("n0", 1, 2);
  // Each round wraps the name so far as the left side of a new one, 99,999 levels deep in the end.
  // The last segment, i = 99,999, ends at 2 * 99,999 + 2 = 200,000, while the start comes from n0
  // at the very bottom.
  for (uint32_t i = 1; i < 100000; ++i)
    name = TsEntityName(Box<TsQualifiedName>(TsQualifiedName{std::move(name), id("n", 2 * i + 1, 2 * i + 2)}));
  EXPECT_EQ(span_of(name), sp(1, 200000));
}

// For every variant of E whose payload is a struct with a span field: the enum's span of a
// value holding that payload with a distinct span, against the payload's own span.
template <typename E>
void check_variant_spans(std::vector<std::string>& wrong) {
  // The payload list begins with void; matching it separately leaves just the real payload types
  // in Ps.
  [&]<typename... Ps>(TypeList<void, Ps...>) {
    uint32_t at = 10;
    (
        [&] {
          using P = Ps;
          if constexpr (NodeTraits<P>::is_struct && detail::index_in<P>(typename E::Payloads{}) >= 0) {
            // Payloads without a span member of their own are skipped here, because there is
            // nothing to set a distinct span on.
            if constexpr (requires(P p) { p.span = SourceSpan(); }) {
              P payload{};
              payload.span = sp(at, at + 5);
              // Every payload checked gets a fresh range, 10..15, then 20..25 and so on, so no two
              // variants share an expected span.
              at += 10;
              // Has to be read before the next line moves the payload into the enum.
              const SourceSpan want = span_of(payload);
              const E value(std::move(payload));
              if (!(span_of(value) == want))
                wrong.push_back(std::string(NodeTraits<E>::name) + "::" + std::string(NodeTraits<P>::name));
            }
          }
        }(),
        ...);
  }(typename E::Payloads{});
}

TEST(Span, EnumSpansAgreeWithTheirPayloadsForEveryVariant) {
  std::vector<std::string> wrong;
  for_each_node_type([&](auto tag) {
    using T = typename decltype(tag)::type;
    // The compile-time check is needed because the function uses T::Payloads, which it expects of
    // an enum type.
    if constexpr (NodeTraits<T>::is_enum) check_variant_spans<T>(wrong);
  });
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " variants, first " << (wrong.empty() ? "" : wrong.front());
}

}  // namespace ast_span_test
