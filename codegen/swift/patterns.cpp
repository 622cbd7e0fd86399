// Binding patterns: names with their types in Swift's parameter shape, and the structured
// patterns in their source shape.
#include "ast/span.h"
#include "codegen/swift/emitter.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

// Prints binding patterns for the Swift output: plain names take Swift's `name: Type` shape, while
// array and object patterns keep their source shape. emit_pat dispatches on the kind, and the
// emitters for rest, default and object patterns call back into it for their nested parts.
// Destructuring is not rejected during printing, so callers that cannot accept it run
// refuse_destructuring first. Two emitter flags steer the types: omit_param_types suppresses the
// annotations, and escaping_next_param is consumed by the first binding that prints one.
bool is_optional_type(const TsTypeAnn& ann) { return ann.type_ann->is<TsOptionalType>(); }

// The type argument of Escaping<T>, the dialect's mark of a closure parameter that escapes.
const TsType* escaping_argument(const TsTypeAnn& ann) {
  const auto* ref = ann.type_ann->get_if<TsTypeRef>();
  if (!ref || !ref->type_params || (*ref->type_params)->params.empty()) return nullptr;
  // Only a type name that is a plain identifier can match; any other form of name gives null, and
  // the annotation is then printed as written.
  const auto* id = ref->type_name.get_if<Ident>();
  if (!id || id->sym.str() != "Escaping") return nullptr;
  return (*ref->type_params)->params[0].get();
}

}  // namespace

void SwiftEmitter::emit_pat(const Pat& p) {
  guard_depth(p);
  switch (p.kind()) {
    case PatKind::Ident: emit_binding_ident(p.as<BindingIdent>()); break;
    case PatKind::Array: emit_array_pat(p.as<ArrayPat>()); break;
    case PatKind::Rest: emit_rest_pat(p.as<RestPat>()); break;
    case PatKind::Object: emit_object_pat(p.as<ObjectPat>()); break;
    case PatKind::Assign: emit_assign_pat(p.as<AssignPat>()); break;
    case PatKind::Invalid: {
      const auto& inv = p.as<Invalid>();
      leading_comments(inv.span.lo, false);
      w_.write_literal("<invalid>", inv.span);
      break;
    }
    case PatKind::Expr: emit_expr(*p.as<Box<Expr>>()); break;
  }
  // One place covers the trailing comments of every kind. The rest item of an object pattern calls
  // emit_rest_pat directly and so does not pass here.
  if (comments_) trailing_comments(span_of(p).hi, true);
}

// Looks through a default and then a rest, in that order, so `[a] = x` is tested as `[a]`. Nothing
// deeper is searched, and names and other kinds simply return.
void SwiftEmitter::refuse_destructuring(const Pat& p) const {
  const Pat* pat = &p;
  if (const auto* a = pat->get_if<AssignPat>()) pat = a->left.get();
  if (const auto* r = pat->get_if<RestPat>()) pat = r->arg.get();
  if (const auto* a = pat->get_if<ArrayPat>()) [[unlikely]]
    refuse("an array destructuring pattern cannot be written as Swift; bind its elements one by one", a->span.lo);
  if (const auto* o = pat->get_if<ObjectPat>()) [[unlikely]]
    refuse("an object destructuring pattern cannot be written as Swift; bind its members one by one", o->span.lo);
}

void SwiftEmitter::emit_binding_ident(const BindingIdent& b) {
  emit_name(b.id);
  // Leaving here also drops the "?" of an optional name, since in Swift that mark belongs to the
  // type.
  if (!b.type_ann || omit_param_types) return;
  const TsTypeAnn& ann = **b.type_ann;
  punct(":");
  bool escaping_written = false;
  if (escaping_next_param) {
    space();
    punct("@escaping");
    space();
    // Cleared at once so that the request marks one binding only; escaping_written remembers it,
    // so a parameter also typed Escaping<T> does not get the attribute twice.
    escaping_next_param = false;
    escaping_written = true;
  } else {
    opt_space();
  }
  if (const TsType* inner = escaping_argument(ann)) {
    if (!escaping_written) {
      punct("@escaping");
      space();
    }
    emit_ts_type(*inner);
  } else {
    emit_ts_type_ann(ann);
  }
  // `x?: T` comes out as `x: T?`. An annotation that is already an optional type brings its own
  // mark, and a second would make a nested optional.
  if (b.id.optional && !is_optional_type(ann)) punct("?");
}

void SwiftEmitter::emit_rest_pat(const RestPat& r) {
  leading_comments(r.span.lo, false);
  emit_pat(*r.arg);
  // The dots depend on the type: `...xs: T` becomes `xs: T...`, but with no type to print only the
  // inner pattern is written.
  if (!r.type_ann || omit_param_types) return;
  punct(":");
  opt_space();
  emit_ts_type_ann(**r.type_ann);
  // Swift's variadic parameter: the type, then the dots.
  w_.write_punct("...", r.dot3_token);
}

void SwiftEmitter::emit_array_pat(const ArrayPat& p) {
  SharedForms::array_pat_elems(*this, p, lf::CommaList);
  if (p.type_ann && !omit_param_types) {
    punct(":");
    space();
    emit_ts_type_ann(**p.type_ann);
    if (p.optional) punct("?");
  }
  mark(p.span.hi);
}

void SwiftEmitter::emit_assign_pat(const AssignPat& a) {
  leading_comments(a.span.lo, false);
  mark(a.span.lo);
  // The left side prints its own type, so the default lands after it, as in `a: T = 1`.
  emit_pat(*a.left);
  opt_space();
  punct("=");
  opt_space();
  emit_expr(*a.right);
  mark(a.span.hi);
}

void SwiftEmitter::emit_object_pat(const ObjectPat& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  punct("{");
  // An empty pattern is "{}", with no blank inside.
  if (!p.props.empty()) {
    emit_list(p.span, p.props.data(), p.props.size(), true, lf::ObjectPatProps,
              [&](const ObjectPatItem& item) {
                switch (item.kind()) {
                  case ObjectPatItemKind::KeyValue: {
                    const auto& kv = item.as<KeyValuePatProp>();
                    // Position 0 means no source position, so a plain minimum would be wrong: a
                    // key at 0 with a value at 40 must start at 40.
                    const SourceSpan key = span_of(kv.key), value = span_of(*kv.value);
                    // The property starts where its first part starts (a made-up part has none).
                    SourcePos lo = key.lo.value != 0 && (value.lo.value == 0 || key.lo.value < value.lo.value)
                                       ? key.lo
                                       : value.lo;
                    leading_comments(lo, false);
                    mark(lo);
                    punct("\"");
                    emit_prop_name(kv.key);
                    punct("\"");
                    punct(":");
                    opt_space();
                    emit_pat(*kv.value);
                    opt_space();
                    // For the end a plain maximum is enough, because a missing position of 0 loses
                    // to a real one.
                    return mark(key.hi.value > value.hi.value ? key.hi : value.hi);
                  }
                  case ObjectPatItemKind::Assign:
                    return SharedForms::assign_pat_prop(*this, item.as<AssignPatProp>());
                  case ObjectPatItemKind::Rest: return emit_rest_pat(item.as<RestPat>());
                }
              },
              [](const ObjectPatItem& item) { return span_of(item); });
  }
  punct("}");
  if (p.type_ann && !omit_param_types) {
    punct(":");
    space();
    emit_ts_type_ann(**p.type_ann);
    if (p.optional) punct("?");
  }
  mark(p.span.hi);
}

void SwiftEmitter::emit_fn_type_params(SourceSpan parent, const List<TsFnTypeParam>& params) {
  // A leading `this: T` types the receiver, no argument.
  const auto* first = params.empty() ? nullptr : params[0].get_if<BindingIdent>();
  // For `(this: T, a: U)` the list starts at index 1 with one entry. An empty list leaves skip at
  // 0, so the subtraction below cannot wrap.
  const size_t skip = first && first->id.sym.str() == "this" ? 1 : 0;
  return emit_list(parent, params.data() + skip, params.size() - skip, true, lf::CallArguments,
                   [&](const TsFnTypeParam& p) {
                     // Swift function types take no argument labels, but accept a parameter name
                     // after an underscore: `(_ a: T)`.
                     if (!keep_argument_labels) punct("_ ");
                     return emit_fn_type_param(p);
                   },
                   [](const TsFnTypeParam& p) { return span_of(p); });
}

void SwiftEmitter::emit_fn_type_param(const TsFnTypeParam& p) { return SharedForms::fn_type_param(*this, p); }

}  // namespace zek::codegen::swift
