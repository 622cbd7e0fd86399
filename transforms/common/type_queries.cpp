/*
 * Answers questions about types, property names, decorators and statements without changing them.
 * Many of the type queries look through optional and parenthesized layers and into the members of
 * a union, where the first match in list order wins, and report "nothing found" as an empty
 * optional. find_type_ref is the base of the queries that name a reference, and any_through that
 * of several yes-or-no tests. The jump queries are a separate group in which statements and blocks
 * call each other.
 */
#include "transforms/common/type_queries.h"

#include "common/diagnostics.h"
#include "transforms/common/param_shapes.h"
#include "utils/expr_predicates.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// The type inside optional and parenthesized layers.
const TsType& unwrap(const TsType& t) {
  // The result points into t, so it must not outlive it.
  const TsType* cur = &t;
  for (;;) {
    if (const auto* o = cur->get_if<TsOptionalType>()) cur = o->type_ann.get();
    else if (const auto* p = cur->get_if<TsParenthesizedType>()) cur = p->type_ann.get();
    else return *cur;
  }
}

// Gives null for an intersection, which shares its node type with unions.
const TsUnionType* as_union(const TsType& t) {
  const auto* ui = t.get_if<TsUnionOrIntersectionType>();
  return ui ? ui->get_if<TsUnionType>() : nullptr;
}

const Ident* plain_name(const TsTypeRef& ref) { return ref.type_name.get_if<Ident>(); }

bool is_array_name(const Ident* id) {
  return id && (id->sym.str() == "Array" || id->sym.str() == "ZEKArray");
}

// The first type argument of a reference, when it has one.
const TsType* first_type_arg(const TsTypeRef& ref) {
  if (!ref.type_params || ref.type_params->get()->params.empty()) return nullptr;
  return ref.type_params->get()->params.front().get();
}

// Any member of a union (after unwrapping) that satisfies `pred`, or `pred` of the type.
template <typename Pred>
bool any_through(const TsType& t, Pred pred) {
  // Layers and unions can alternate, so each union member is unwrapped again by the recursive
  // call. A union without members satisfies nothing.
  const TsType& u = unwrap(t);
  if (const auto* un = as_union(u)) {
    for (const auto& m : un->types)
      if (any_through(*m, pred)) return true;
    return false;
  }
  return pred(u);
}

}  // namespace

bool is_function_type(const TsType& t) {
  return any_through(t, [](const TsType& u) { return u.is<TsFnOrConstructorType>(); });
}

// An alias is looked up by its plain name; a qualified reference such as ns.Handler does not
// match.
bool is_fn_type_or_alias(const TsType& t, const FnAliasTable& aliases) {
  return any_through(t, [&](const TsType& u) {
    if (u.is<TsFnOrConstructorType>()) return true;
    const auto* ref = u.get_if<TsTypeRef>();
    const Ident* id = ref ? plain_name(*ref) : nullptr;
    return id && aliases.contains(id->sym);
  });
}

bool is_nullable_type(const TsType& t) {
  // unwrap would also remove the optional layer that is being asked about, so just the parentheses
  // are peeled here.
  const TsType* cur = &t;
  while (const auto* p = cur->get_if<TsParenthesizedType>()) cur = p->type_ann.get();
  if (cur->is<TsOptionalType>()) return true;
  if (const auto* un = as_union(*cur)) {
    for (const auto& m : un->types)
      if (ts_keyword_kind_of(*m) == TsKeywordKind::TsNullKeyword) return true;
  }
  return false;
}

bool is_json_object_type(const TsType& t) {
  return any_through(t, [](const TsType& u) {
    const auto* ref = u.get_if<TsTypeRef>();
    const Ident* id = ref ? plain_name(*ref) : nullptr;
    return id && id->sym.str() == "ZEKJSONObject";
  });
}

// In a union the first member with a keyword decides, and null is a keyword too: string | null
// gives string, null | string gives null, and Foo | number gives number.
std::optional<TsKeywordKind> ts_keyword_kind_of(const TsType& t) {
  const TsType& u = unwrap(t);
  if (const auto* k = u.get_if<TsKeywordType>()) return k->kind;
  if (const auto* un = as_union(u)) {
    for (const auto& m : un->types)
      if (auto k = ts_keyword_kind_of(*m)) return k;
  }
  return std::nullopt;
}

// Finds the first type reference in t. With unwrap_array set, one array layer is opened:
// Array<Foo> gives Foo, and Array<Array<Foo>> gives Array<Foo> because the flag is cleared after
// the first layer. An Array without type arguments is returned as the reference it is.
std::optional<TsType> find_type_ref(const TsType& t, bool unwrap_array) {
  const TsType* cur = &t;
  for (;;) {
    if (const auto* ref = cur->get_if<TsTypeRef>()) {
      const TsType* arg = first_type_arg(*ref);
      if (unwrap_array && arg && is_array_name(plain_name(*ref))) {
        cur = arg;
        unwrap_array = false;
        continue;
      }
      return *cur;
    }
    if (const auto* arr = cur->get_if<TsArrayType>()) {
      // The element comes back whatever its kind, so string[] gives the keyword string. A result
      // is certain to be a TsTypeRef only when unwrap_array is false, which is what the callers
      // below that use as<TsTypeRef> pass.
      if (unwrap_array) return *arr->elem_type;
      return std::nullopt;
    }
    if (const auto* o = cur->get_if<TsOptionalType>()) {
      cur = o->type_ann.get();
      continue;
    }
    if (const auto* p = cur->get_if<TsParenthesizedType>()) {
      cur = p->type_ann.get();
      continue;
    }
    if (const auto* un = as_union(*cur)) {
      for (const auto& m : un->types)
        if (auto found = find_type_ref(*m, unwrap_array)) return found;
    }
    return std::nullopt;
  }
}

// A qualified name is flattened into one identifier, so ns.Foo<T> gives the name "ns.Foo" with the
// arguments <T>. The arguments are moved out of the copy in found, not out of t.
std::optional<TypeRefIdent> find_type_ref_ident(const TsType& t) {
  auto found = find_type_ref(t, false);
  if (!found) return std::nullopt;
  auto& ref = found->as<TsTypeRef>();
  if (const Ident* id = plain_name(ref)) return TypeRefIdent{*id, std::move(ref.type_params)};
  Ident joined{SourceSpan(), Atom(entity_name_text(ref.type_name)), false};
  return TypeRefIdent{std::move(joined), std::move(ref.type_params)};
}

// Unlike find_type_ref_ident, this gives nothing for a qualified name.
std::optional<TypeRefNameAndArgs> type_ref_name_and_args(const TsType& t) {
  auto found = find_type_ref(t, false);
  if (!found) return std::nullopt;
  auto& ref = found->as<TsTypeRef>();
  const Ident* id = plain_name(ref);
  if (!id) return std::nullopt;
  return TypeRefNameAndArgs{id->sym, std::move(ref.type_params)};
}

// Returns the array type itself, not its element: Foo[] | null gives Foo[].
std::optional<TsType> find_array_type(const TsType& t) {
  const TsType& u = unwrap(t);
  if (u.is<TsArrayType>()) return u;
  if (const auto* ref = u.get_if<TsTypeRef>()) {
    if (is_array_name(plain_name(*ref))) return u;
    return std::nullopt;
  }
  if (const auto* un = as_union(u)) {
    for (const auto& m : un->types)
      if (auto found = find_array_type(*m)) return found;
  }
  return std::nullopt;
}

// The array must not sit in a union, but its element may be one: (Foo | null)[] gives Foo, while
// Foo[] | null gives nothing.
std::optional<Atom> array_elem_type_name(const TsType& t) {
  const TsType& u = unwrap(t);
  const TsType* elem = nullptr;
  if (const auto* arr = u.get_if<TsArrayType>()) elem = arr->elem_type.get();
  if (const auto* ref = u.get_if<TsTypeRef>(); ref && is_array_name(plain_name(*ref))) elem = first_type_arg(*ref);
  if (!elem) return std::nullopt;
  auto found = find_type_ref(*elem, false);
  if (!found) return std::nullopt;
  const Ident* id = plain_name(found->as<TsTypeRef>());
  if (!id) return std::nullopt;
  return id->sym;
}

// A function type is read directly, a plain name through the alias table. A constructor type gives
// nothing here although is_function_type accepts it, so a true answer there does not promise a
// signature.
std::optional<FnSignature> fn_signature_of_type(const TsType& t, const FnAliasTable& aliases) {
  const TsType& u = unwrap(t);
  if (const auto* f = u.get_if<TsFnOrConstructorType>()) {
    const auto* fn = f->get_if<TsFnType>();
    if (!fn) return std::nullopt;
    return FnSignature{fn_params_to_params(fn->params), *fn->type_ann};
  }
  if (const auto* ref = u.get_if<TsTypeRef>()) {
    const Ident* id = plain_name(*ref);
    if (!id) return std::nullopt;
    auto it = aliases.find(id->sym);
    if (it == aliases.end()) return std::nullopt;
    return FnSignature{it->second.params, *it->second.return_type};
  }
  if (const auto* un = as_union(u)) {
    for (const auto& m : un->types)
      if (auto sig = fn_signature_of_type(*m, aliases)) return sig;
  }
  return std::nullopt;
}

// The keys a, "a" and ["a"] all give the text a. A computed key that is not a string literal, such
// as [a], gives nothing, as does a number.
std::optional<std::string> prop_name_to_string(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return std::string(id->sym.str());
  if (const auto* s = key.get_if<Str>()) return std::string(s->value.str());
  if (const auto* c = key.get_if<ComputedPropName>()) {
    const auto* lit = c->expr->get_if<Lit>();
    if (const Str* s = lit ? lit->get_if<Str>() : nullptr) return std::string(s->value.str());
  }
  return std::nullopt;
}

std::string entity_name_text(const TsEntityName& name) {
  if (const auto* id = name.get_if<Ident>()) return std::string(id->sym.str());
  const auto& q = *name.as<Box<TsQualifiedName>>();
  // The left side is itself an entity name, so a.b.C is built up as a, then a.b, then a.b.C.
  std::string text = entity_name_text(q.left);
  text += '.';
  text += q.right.sym.str();
  return text;
}

// Matches a decorator written as a bare name; @name() is a call and does not count.
bool has_ident_named(const List<Decorator>& decorators, std::string_view name) {
  for (const auto& d : decorators) {
    const auto* id = d.expr->get_if<Ident>();
    if (id && id->sym.str() == name) return true;
  }
  return false;
}

std::optional<std::string> find_argument_label(const List<Decorator>& decorators) {
  for (const auto& d : decorators)
    if (auto text = utils::named_call_string_arg(d, "argumentLabel")) return text;
  return std::nullopt;
}

// There are three outcomes: nothing without a label, the fallback when the label is the empty
// string, and otherwise the label itself.
std::optional<std::string> argument_label_or(const List<Decorator>& decorators, std::string_view fallback) {
  auto label = find_argument_label(decorators);
  if (label && label->empty()) return std::string(fallback);
  return label;
}

bool block_contains_jump(const BlockStmt& b, bool in_loop) {
  for (const auto& s : b.stmts)
    if (stmt_contains_jump(s, in_loop)) return true;
  return false;
}

// Searches s for a jump statement. A return, throw or break counts at any statement depth, even a
// break that ends a loop or switch inside s. Expressions and nested function declarations are not
// looked into.
bool stmt_contains_jump(const Stmt& s, bool in_loop) {
  // Bodies are followed in a loop rather than by recursion where a statement has one child,
  // so long label or if-else chains take no stack per link.
  const Stmt* cur = &s;
  for (;;) {
    switch (cur->kind()) {
      case Stmt::Kind::Block: return block_contains_jump(cur->as<BlockStmt>(), in_loop);
      case Stmt::Kind::Return:
      case Stmt::Kind::Break:
      case Stmt::Kind::Throw: return true;
      // A continue below a loop met on the way is taken to stay within it: while (a) { continue; }
      // gives false, a continue outside such a loop gives true.
      case Stmt::Kind::Continue: return !in_loop;
      case Stmt::Kind::Labeled: cur = cur->as<LabeledStmt>().body.get(); continue;
      case Stmt::Kind::With: cur = cur->as<WithStmt>().body.get(); continue;
      case Stmt::Kind::If: {
        const auto& i = cur->as<IfStmt>();
        // The first branch needs a recursive call because the else branch still has to be
        // searched; that one then becomes the next link of the loop.
        if (stmt_contains_jump(*i.cons, in_loop)) return true;
        if (!i.alt) return false;
        cur = i.alt->get();
        continue;
      }
      case Stmt::Kind::Switch:
        for (const auto& c : cur->as<SwitchStmt>().cases)
          for (const auto& st : c.cons)
            if (stmt_contains_jump(st, in_loop)) return true;
        return false;
      case Stmt::Kind::Try: {
        const auto& t = *cur->as<Box<TryStmt>>();
        if (block_contains_jump(t.block, in_loop)) return true;
        if (t.handler && block_contains_jump(t.handler->body, in_loop)) return true;
        return t.finalizer && block_contains_jump(*t.finalizer, in_loop);
      }
      // From a loop body downward in_loop stays true. It is a by-value parameter, so the
      // statements after this loop in the caller's list are still searched with the caller's
      // value.
      case Stmt::Kind::While: cur = cur->as<WhileStmt>().body.get(); in_loop = true; continue;
      case Stmt::Kind::DoWhile: cur = cur->as<DoWhileStmt>().body.get(); in_loop = true; continue;
      case Stmt::Kind::For: cur = cur->as<ForStmt>().body.get(); in_loop = true; continue;
      case Stmt::Kind::ForIn: cur = cur->as<ForInStmt>().body.get(); in_loop = true; continue;
      case Stmt::Kind::ForOf: cur = cur->as<ForOfStmt>().body.get(); in_loop = true; continue;
      default: return false;
    }
  }
}

// The search starts outside a loop, so a continue that belongs to a loop around stmts counts as a
// jump.
bool stmts_contain_jump(const List<Stmt>& stmts) {
  for (const auto& s : stmts)
    if (stmt_contains_jump(s, false)) return true;
  return false;
}

// The class name is tested first and overrides the target; another name has no effect. A target
// other than Kotlin or Swift is reported as an internal error.
std::string component_base_class_name(TargetLanguage target, std::optional<std::string> class_name) {
  if (class_name && *class_name == "KivNativeViewElementImpl") return "KivNativeViewComponent";
  switch (target) {
    case TargetLanguage::Kotlin: return "ViewComponent";
    case TargetLanguage::Swift: return "KivViewComponent";
    default: internal_error("not implemented: target language not supported");
  }
}

}  // namespace zek::transforms
