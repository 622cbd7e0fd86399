/*
 * Answers questions about the shape of expressions, decorators, types and property keys, and
 * builds a few small nodes. The tests go by node kind and spelled name, with no lookup of what a
 * name refers to. Small helpers at the top match names, calls and string arguments, and the
 * decorator and number tests are put together from them. No function changes its input: returned
 * pointers and views refer to existing data, while returned nodes and strings are separate values.
 */
#include "utils/expr_predicates.h"

#include <absl/container/inlined_vector.h>

#include "ast/ident_name.h"

namespace zek::utils {

using namespace zek::ast;

namespace {

// Compares the spelling and ignores the hygiene context, so a local variable that shadows the name
// matches too.
bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == name;
}

// The callee of a call when it is an expression (not super or import).
const Expr* expr_callee(const CallExpr& c) {
  const auto* callee = c.callee.get_if<Box<Expr>>();
  return callee ? &**callee : nullptr;
}

// The call when `e` calls the identifier `name`.
const CallExpr* call_of(const Expr& e, std::string_view name) {
  const auto* call = e.get_if<CallExpr>();
  if (!call) return nullptr;
  const Expr* callee = expr_callee(*call);
  return callee && is_ident_named(*callee, name) ? call : nullptr;
}

// A template is a different node kind, so text in backquotes does not count as a string literal
// here.
const Str* as_str_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

// The string literal of a call with exactly one argument that is one.
const Str* single_string_arg(const CallExpr& c) {
  return c.args.size() == 1 ? as_str_lit(*c.args[0].expr) : nullptr;
}

// The elements of an array literal when it has at least `min` elements and no hole.
const List<Opt<ExprOrSpread>>* holeless_elems(const Expr& e, size_t min) {
  const auto* arr = e.get_if<ArrayLit>();
  // With `min` 1 an empty array is refused; with 0 it gives an empty list, on which a caller's
  // test of the elements passes at once.
  if (!arr || arr->elems.size() < min) return nullptr;
  for (const auto& el : arr->elems)
    if (!el) return nullptr;
  return &arr->elems;
}

Box<TsType> number_keyword() { return Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsNumberKeyword})); }

}  // namespace

// Matches `@name` and `@name(...)`, but not a member such as `@a.name`.
bool is_ident_or_call_named(const Decorator& d, std::string_view name) {
  return is_ident_named(*d.expr, name) || call_of(*d.expr, name) != nullptr;
}

bool has_decorator_named(const List<Decorator>& list, std::string_view name) {
  for (const Decorator& d : list)
    if (is_ident_or_call_named(d, name)) return true;
  return false;
}

// Stricter than has_decorator_named: the called form `@name()` does not match.
bool has_ident_decorator_named(const List<Decorator>& list, std::string_view name) {
  for (const Decorator& d : list)
    if (is_ident_named(*d.expr, name)) return true;
  return false;
}

bool has_overload_decl_decorator(const List<Decorator>& list) { return has_decorator_named(list, "ZEKOverloadDecl"); }

// The accepted form depends on the name: `throws` and `argumentLabel` count bare or called,
// ZEKUnionTypeObject and ZEKOverloadDecl only bare, and `withType` only called.
bool is_compiler_marker_expr(const Decorator& d) {
  if (is_ident_or_call_named(d, "throws")) return true;
  if (is_ident_or_call_named(d, "argumentLabel")) return true;
  const Expr& e = *d.expr;
  return is_ident_named(e, "ZEKUnionTypeObject") || is_ident_named(e, "ZEKOverloadDecl") ||
         call_of(e, "withType") != nullptr;
}

const Expr* find_source_map_position_decorator(const List<Decorator>& list) {
  for (const Decorator& d : list)
    if (is_ident_or_call_named(d, "ZEKSourceMapPosition")) return &*d.expr;
  return nullptr;
}

std::optional<std::string> named_call_string_arg(const Decorator& d, std::string_view name) {
  const auto* call = d.expr->get_if<CallExpr>();
  if (!call) return std::nullopt;
  const Expr* callee = expr_callee(*call);
  if (!callee) return std::nullopt;
  bool named = is_ident_named(*callee, name);
  // Takes `@a.name("x")` as well as `@name("x")`, whatever the object is. A computed key such as
  // `a["name"]` is not an identifier and does not match.
  if (const auto* m = callee->get_if<MemberExpr>()) {
    const auto* prop = m->prop.get_if<Ident>();
    named = prop && prop->sym.str() == name;
  }
  if (!named) return std::nullopt;
  const Str* s = single_string_arg(*call);
  if (!s) return std::nullopt;
  return std::string(s->value.str());
}

// Turns `@keyword("x")` into the identifier `x`. The member form is taken only on ZEKAndroid or
// ZEKiOS, unlike in named_call_string_arg, where the object is free. The span is the whole
// decorator's for the bare form and the object's for the member form.
std::optional<Ident> as_keyword_call_ident(const Decorator& d) {
  const auto* call = d.expr->get_if<CallExpr>();
  if (!call) return std::nullopt;
  const Expr* callee = expr_callee(*call);
  if (!callee) return std::nullopt;
  SourceSpan span;
  if (is_ident_named(*callee, "keyword")) {
    span = d.span;
  } else if (const auto* m = callee->get_if<MemberExpr>()) {
    const auto* prop = m->prop.get_if<Ident>();
    const auto* obj = m->obj->get_if<Ident>();
    if (!prop || prop->sym.str() != "keyword" || !obj) return std::nullopt;
    if (obj->sym.str() != "ZEKAndroid" && obj->sym.str() != "ZEKiOS") return std::nullopt;
    span = obj->span;
  } else {
    return std::nullopt;
  }
  const Str* s = single_string_arg(*call);
  if (!s) return std::nullopt;
  return Ident{span, s->value, false};
}

std::optional<std::string_view> reactive_decorator_arg(const List<Decorator>& list) {
  for (const Decorator& d : list) {
    const CallExpr* call = call_of(*d.expr, "reactive");
    if (!call) continue;
    // A `reactive` call without exactly one string argument does not end the search; a later
    // decorator may still answer.
    if (const Str* s = single_string_arg(*call)) return s->value.str();
  }
  return std::nullopt;
}

// The decorator's name plays no part: the first call with both type arguments and a single string
// argument wins, so `@x<T>("a")` gives the `<T>` list.
const TsTypeParamInstantiation* find_single_string_arg_call(const List<Decorator>& list) {
  for (const Decorator& d : list) {
    const auto* call = d.expr->get_if<CallExpr>();
    if (!call || !expr_callee(*call) || !call->type_args) continue;
    if (single_string_arg(*call)) return &**call->type_args;
  }
  return nullptr;
}

std::optional<Expr> by_call_argument(const Decorator& d) {
  const CallExpr* call = call_of(*d.expr, "by");
  if (!call || call->args.size() != 1) return std::nullopt;
  // Copies the argument, so the result does not depend on the decorator's lifetime.
  return Expr(*call->args[0].expr);
}

std::optional<Expr> find_by_decorator_argument(const List<Decorator>& list) {
  for (const Decorator& d : list)
    if (auto arg = by_call_argument(d)) return arg;
  return std::nullopt;
}

bool is_number_expr(const Expr& start) {
  // The operands still to look at. A long operator chain nests on its left: the right operand
  // is looked at first (most chains hold a name somewhere on the right, which answers at
  // once), the left one waits in the list, which so stays short; the stack stays flat on
  // every shape.
  absl::InlinedVector<const Expr*, 8> pending;
  const Expr* e = &start;
  // `e` and `pending` together are the operands not yet proven, so the answer is true only when a
  // number literal is met with the list empty. For `1 + 2 * 3` the list grows to 1, 2 while `e` is
  // 3, then 2 and 1 are taken off and the result is true. For `(1 + 2) * x` the name `x` gives
  // false before the left side is opened.
  for (;;) {
    if (const auto* lit = e->get_if<Lit>()) {
      if (!lit->is<Number>()) return false;
      if (pending.empty()) return true;
      e = pending.back();
      pending.pop_back();
      continue;
    }
    if (const auto* p = e->get_if<ParenExpr>()) {
      e = &*p->expr;
      continue;
    }
    if (const auto* u = e->get_if<UnaryExpr>()) {
      // Other unary operators, such as `!` and `typeof`, do not give a number.
      if (u->op != UnaryOperator::Minus && u->op != UnaryOperator::Plus && u->op != UnaryOperator::Tilde) return false;
      e = &*u->arg;
      continue;
    }
    if (const auto* b = e->get_if<BinExpr>()) {
      switch (b->op) {
        case BinaryOperator::LShift: case BinaryOperator::RShift: case BinaryOperator::ZeroFillRShift:
        case BinaryOperator::Add: case BinaryOperator::Sub: case BinaryOperator::Mul: case BinaryOperator::Div:
        case BinaryOperator::Mod: case BinaryOperator::BitOr: case BinaryOperator::BitXor:
        case BinaryOperator::BitAnd: case BinaryOperator::Exp:
          break;
        default:
          return false;
      }
      pending.push_back(&*b->left);
      e = &*b->right;
      continue;
    }
    if (const auto* c = e->get_if<CallExpr>()) {
      const Expr* callee = expr_callee(*c);
      const auto* m = callee ? callee->get_if<MemberExpr>() : nullptr;
      const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
      // `x.inv()` stands for `~x`, so the object is tested in place of the call.
      if (!prop || prop->sym.str() != "inv") return false;
      e = &*m->obj;
      continue;
    }
    return false;
  }
}

// Adds calls and constructions of `Number` and `ZEKNumber` to the plain number expressions; their
// arguments are not looked at, so `Number("3")` passes.
bool is_number_like_expr(const Expr& e) {
  if (is_number_expr(e)) return true;
  if (const auto* n = e.get_if<NewExpr>())
    return is_ident_named(*n->callee, "Number") || is_ident_named(*n->callee, "ZEKNumber");
  return call_of(e, "Number") != nullptr || call_of(e, "ZEKNumber") != nullptr;
}

bool is_number_array_lit(const Expr& e) {
  const auto* elems = holeless_elems(e, 1);
  if (!elems) return false;
  for (const auto& el : *elems)
    if (!is_number_expr(*el->expr)) return false;
  return true;
}

// True for a `+` unless the left side is plainly text or the right side is plainly a number: `a +
// "x"` and `a + b` pass, `"x" + a` and `a + 1` do not.
bool may_add_string_to_number(const BinExpr& b) {
  if (b.op != BinaryOperator::Add) return false;
  const auto* l = b.left->get_if<Lit>();
  const auto* r = b.right->get_if<Lit>();
  return !(l && l->is<Str>()) && !b.left->is<Tpl>() && !(r && r->is<Number>());
}

bool is_object_array_lit(const Expr& e) {
  const auto* elems = holeless_elems(e, 1);
  if (!elems) return false;
  for (const auto& el : *elems)
    if (!el->expr->is<ObjectLit>()) return false;
  return true;
}

bool is_new_zek_number(const Expr& e) {
  const auto* n = e.get_if<NewExpr>();
  return n && is_ident_named(*n->callee, "ZEKNumber");
}

// Gives `number` for `3` and `number[]` for `[1, 2]`. An empty array gives `number[]` too, because
// the minimum is 0 here, whereas is_number_array_lit refuses it.
std::optional<TsTypeAnn> infer_number_type_ann(const Expr& e) {
  if (is_number_like_expr(e)) return TsTypeAnn{SourceSpan(), number_keyword()};
  const auto* elems = holeless_elems(e, 0);
  if (!elems) return std::nullopt;
  for (const auto& el : *elems)
    if (!is_number_like_expr(*el->expr)) return std::nullopt;
  return TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsArrayType{SourceSpan(), number_keyword()}))};
}

bool is_map_of_fn_name(std::string_view text) { return text == "_zM" || text == "zekMapOf"; }

// Takes off one layer and copies what is inside: `Promise<Promise<T>>` gives `Promise<T>`. A
// promise without type arguments, or with more than one, gives none.
std::optional<TsType> promise_inner_type(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  if (!ref) return std::nullopt;
  const auto* name = ref->type_name.get_if<Ident>();
  if (!name || (name->sym.str() != "Promise" && name->sym.str() != "ZEKPromise")) return std::nullopt;
  if (!ref->type_params || (*ref->type_params)->params.size() != 1) return std::nullopt;
  return TsType(*(*ref->type_params)->params[0]);
}

// True for a function type with a rest parameter, such as `(...a: T[]) => void`. Constructor
// types, and function types nested inside other types, give false.
bool contains_tagged_member(const TsType& t) {
  const auto* fn_or_ctor = t.get_if<TsFnOrConstructorType>();
  const auto* fn = fn_or_ctor ? fn_or_ctor->get_if<TsFnType>() : nullptr;
  if (!fn) return false;
  for (const TsFnTypeParam& p : fn->params)
    if (p.is<RestPat>()) return true;
  return false;
}

// Finds the first property whose key is written as a plain identifier; spread items and quoted or
// computed keys are passed over. The value is copied.
std::optional<Expr> find_original_position_prop(const List<ObjectLitItem>& props) {
  for (const ObjectLitItem& item : props) {
    const auto* prop = item.get_if<Box<Prop>>();
    if (!prop) continue;
    const auto* kv = (*prop)->get_if<KeyValueProp>();
    if (!kv) continue;
    const auto* key = kv->key.get_if<Ident>();
    if (key && key->sym.str() == "__$originalPosition") return Expr(*kv->value);
  }
  return std::nullopt;
}

bool is_valid_ident_name(const Atom& name) { return !name.empty() && !fix_ident_name(name.str()).has_value(); }

// Wider than is_valid_ident_name in that reserved names pass too: they cannot name a variable but
// can stand as a property name.
bool is_identifier_name(std::string_view text) { return !fix_ident_name(text) || is_reserved_name(text); }

// `a`, `"a"` and `["a"]` all give the identifier `a`. A text that is no identifier name, such as
// `"a-b"`, and a computed key that is not a string literal give none.
std::optional<Ident> member_key_name(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return *id;
  const Str* text = key.get_if<Str>();
  if (const auto* computed = key.get_if<ComputedPropName>()) {
    const auto* lit = computed->expr->get_if<Lit>();
    text = lit ? lit->get_if<Str>() : nullptr;
  }
  if (!text || !is_identifier_name(text->value.str())) return std::nullopt;
  // Keeps the span of the string literal, so positions still lead to the key as it was written.
  return Ident{text->span, text->value, false};
}

// Builds `@by("text")` with empty spans. The text goes in as one string literal, which
// by_call_argument hands back when it reads the result.
Decorator by_decorator(std::string_view text) {
  CallExpr call{SourceSpan(), CallTarget(Box<Expr>(Expr(Ident{SourceSpan(), Atom("by"), false}))), {}, std::nullopt};
  call.args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Lit(Str{SourceSpan(), Atom(text), std::nullopt})))});
  return Decorator{SourceSpan(), Box<Expr>(Expr(std::move(call)))};
}

// Judges the statement itself only: a block or a label around a loop gives false.
bool is_loop_stmt(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::While:
    case Stmt::Kind::DoWhile:
    case Stmt::Kind::For:
    case Stmt::Kind::ForIn:
    case Stmt::Kind::ForOf: return true;
    default: return false;
  }
}

// The counterpart of promise_inner_type, which gives `t` back when it reads the type built here.
TsTypeAnn zek_promise_type_ann(TsType t) {
  TsTypeParamInstantiation args{SourceSpan(), {}};
  args.params.push_back(Box<TsType>(std::move(t)));
  TsTypeRef ref{SourceSpan(), TsEntityName(Ident{SourceSpan(), Atom("ZEKPromise"), false}),
                Box<TsTypeParamInstantiation>(std::move(args))};
  return TsTypeAnn{SourceSpan(), Box<TsType>(TsType(std::move(ref)))};
}

// Finds the member that `a.b = 1`, `a.b++` or `delete a.b` changes. The assignment operator is not
// tested, so `a.b += 1` counts too, and parentheses around the target are looked through.
const MemberExpr* member_written_by(const Expr& e) {
  const Expr* target = nullptr;
  if (const auto* a = e.get_if<AssignExpr>()) {
    // A destructuring target is a pattern and not an expression, so `[a.b] = c` gives null here;
    // the overload for patterns takes its parts one by one.
    if (const auto* left = a->left.get_if<Box<Expr>>()) target = left->get();
  } else if (const auto* u = e.get_if<UpdateExpr>()) {
    target = u->arg.get();
  } else if (const auto* d = e.get_if<UnaryExpr>(); d && d->op == UnaryOperator::Delete) {
    target = d->arg.get();
  }
  return target ? without_parens(*target).get_if<MemberExpr>() : nullptr;
}

// A pattern that holds an expression is a write to something that exists already, as `a.b` in
// `[a.b] = c`; a pattern that binds a name gives null.
const MemberExpr* member_written_by(const Pat& p) {
  const auto* e = p.get_if<Box<Expr>>();
  return e ? without_parens(**e).get_if<MemberExpr>() : nullptr;
}

}  // namespace zek::utils
