/*
 * Makes numeric values explicit with one NumberLowering walk over the module items. On the way up
 * it casts the left operands of divisions, renames Number when number objects are on, and
 * annotates untyped declarators. Object entries, and class properties when number objects are on,
 * are handled on entry, before their values change shape. Where an entry hook deals with a whole
 * untyped value itself, it runs NumberLiteralRewriter over it, wraps it and skips the children, so
 * nothing is walked twice. The annotation is read off a value before the wrapper goes on, because
 * infer_number_type_ann judges the shape the value has at that moment.
 */
#include "transforms/common/numbers.h"

#include "transforms/common/type_queries.h"
#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

constexpr std::string_view kNumberObject = "ZEKNumber";

TsType number_type() { return TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsNumberKeyword}); }

Box<TsTypeAnn> annotation(TsType t) { return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(t))}); }

bool is_number_keyword(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsNumberKeyword;
}

// The base type is a reference named exactly Number.
bool is_number_ref(const TsType& t) {
  auto ref = find_type_ref(t, false);
  if (!ref) return false;
  const auto* id = ref->as<TsTypeRef>().type_name.get_if<Ident>();
  return id && id->sym.str() == "Number";
}

bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == name;
}

// A division the rule has already seen (the walk leaves the operands first) is no number
// expression any more: either its left operand is not one, or that operand is now a cast.
bool is_seen_division(const Expr& e) {
  // For 1 / 2 / 3 the inner 1 / 2 is left first and becomes (1 as number) / 2. At the outer
  // division this gives true, so the result is (1 as number) / 2 / 3 with a single cast.
  const Expr* inner = &utils::without_parens(e);
  const auto* bin = inner->get_if<BinExpr>();
  return bin && bin->op == BinaryOperator::Div;
}

void division_rule(Expr& e) {
  auto* bin = e.get_if<BinExpr>();
  // A chain of divisions is answered at each step without walking down the steps before it.
  if (!bin || bin->op != BinaryOperator::Div || is_seen_division(*bin->left) || !utils::is_number_expr(*bin->left))
    return;
  Box<Expr> left = std::move(bin->left);
  Box<Expr> cast(Expr(TsAsExpr{SourceSpan(), false, std::move(left), Box<TsType>(number_type())}));
  // The parentheses are needed because `as` binds more loosely than `/`: written out without them,
  // the cast would not stay on the left operand alone.
  bin->left = tk::paren(SourceSpan(), std::move(cast));
}

template <typename N>
void walk_literals(N& n) {
  NumberLiteralRewriter r;
  visit::visit_mut_with(n, r);
}

// The move empties slot, so the caller has to assign the result back to that same slot.
Box<Expr> wrapped(Box<Expr>& slot) { return wrap_in_new_zek_number(std::move(slot)); }

}  // namespace

Opt<Box<TsTypeAnn>> infer_number_type_ann(const Expr& e) {
  if (utils::is_number_expr(e)) return annotation(number_type());
  if (utils::is_number_array_lit(e)) return annotation(TsType(TsArrayType{SourceSpan(), Box<TsType>(number_type())}));
  return std::nullopt;
}

Box<Expr> wrap_in_new_zek_number(Box<Expr> e) {
  return tk::new_expr({.span = SourceSpan(),
                       .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom(kNumberObject)}),
                       .args = tk::args(std::move(e))});
}

void wrap_number_elements(List<Opt<ExprOrSpread>>& elems) {
  // Holes stay holes. Callers test is_number_array_lit first, as nothing here checks that an
  // element is numeric.
  for (auto& e : elems)
    if (e) e->expr = wrap_in_new_zek_number(std::move(e->expr));
}

void NumberLiteralRewriter::leave_expr(Expr& e) { division_rule(e); }

void NumberLowering::leave_expr(Expr& e) {
  division_rule(e);
  if (!number_objects_) return;
  if (auto* call = e.get_if<CallExpr>()) {
    auto* callee = call->callee.get_if<Box<Expr>>();
    if (callee && is_ident_named(**callee, "Number")) *callee = tk::ident_expr({.span = SourceSpan(), .name = Atom(kNumberObject)});
  } else if (auto* n = e.get_if<NewExpr>(); n && is_ident_named(*n->callee, "Number")) {
    // Renaming in place keeps the identifier's own span, where the call above gets a new
    // identifier without one.
    n->callee->as<Ident>().sym = Atom(kNumberObject);
  }
}

void NumberLowering::leave_var_declarator(VarDeclarator& n) {
  if (!n.init) return;
  auto* id = n.name.get_if<BindingIdent>();
  if (!id) return;
  Box<Expr>& init = *n.init;
  if (!id->type_ann) {
    // The children were walked before this hook, so the tests here see a division in its rewritten
    // form. With number objects, `let n = 1` becomes `let n: number = new ZEKNumber(1)`, and `[1,
    // 2]` gets number[] and two wrapped elements.
    id->type_ann = infer_number_type_ann(*init);
    if (!number_objects_) return;
    if (utils::is_number_expr(*init)) init = wrapped(init);
    else if (utils::is_number_array_lit(*init)) wrap_number_elements(init->as<ArrayLit>().elems);
    return;
  }
  if (!number_objects_) return;
  const TsType& t = *(*id->type_ann)->type_ann;
  if (is_number_keyword(t)) {
    if (utils::is_number_expr(*init)) init = wrapped(init);
  } else if (is_number_ref(t) && utils::is_number_expr(*init)) {
    init = wrapped(init);
  }
}

// A numeric value is walked for its divisions alone; a key other than a computed one holds
// nothing the pass rewrites.
visit::Flow NumberLowering::enter_key_value_prop(KeyValueProp& n) {
  if (utils::is_number_expr(*n.value)) {
    walk_literals(*n.value);
    if (number_objects_) n.value = wrapped(n.value);
    return visit::Flow::Skip;
  }
  if (utils::is_number_array_lit(*n.value)) {
    walk_literals(*n.value);
    if (number_objects_) wrap_number_elements(n.value->as<ArrayLit>().elems);
    return visit::Flow::Skip;
  }
  return visit::Flow::Descend;
}

// Without number objects, an untyped numeric value is typed once it is walked.
void NumberLowering::leave_class_prop(ClassProp& n) {
  if (!number_objects_ && n.value && !n.type_ann) n.type_ann = infer_number_type_ann(**n.value);
}

visit::Flow NumberLowering::enter_class_prop(ClassProp& n) {
  if (!number_objects_) return visit::Flow::Descend;
  // A typed property is wrapped first and then descended into, so the walk still reaches the
  // divisions inside the new wrapper. An untyped numeric one is annotated, walked and wrapped
  // below, and its children are skipped.
  if (n.value && n.type_ann) {
    Box<Expr>& value = *n.value;
    const TsType& t = *(*n.type_ann)->type_ann;
    if (is_number_keyword(t)) {
      if (utils::is_number_expr(*value)) value = wrapped(value);
    } else if (auto ref = find_type_ref(t, false); ref && ref->as<TsTypeRef>().type_name.is<Ident>()) {
      if (is_number_ref(t) && utils::is_number_expr(*value)) value = wrapped(value);
    } else if (const auto* arr = t.get_if<TsArrayType>(); arr && is_number_keyword(*arr->elem_type) &&
                                                          utils::is_number_array_lit(*value)) {
      wrap_number_elements(value->as<ArrayLit>().elems);
    }
    return visit::Flow::Descend;
  }
  if (n.value) {
    Box<Expr>& value = *n.value;
    if (utils::is_number_expr(*value)) {
      n.type_ann = infer_number_type_ann(*value);
      walk_literals(*value);
      value = wrapped(value);
      return visit::Flow::Skip;
    }
    if (utils::is_number_array_lit(*value)) {
      n.type_ann = infer_number_type_ann(*value);
      walk_literals(*value);
      wrap_number_elements(value->as<ArrayLit>().elems);
      return visit::Flow::Skip;
    }
  }
  return visit::Flow::Descend;
}

void lower_numbers(List<ModuleItem>& items, bool number_objects) {
  NumberLowering pass(number_objects);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
