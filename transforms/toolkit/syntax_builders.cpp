/*
 * Builds small syntax tree fragments from text and from nodes handed over by value, which are
 * moved into the result. The file-local helpers make the leaves (names, string literals,
 * arguments), and the public functions nest them into types, annotations, expressions, decorators
 * and imports. Dotted paths are split by segments and then folded from the left. Nothing is kept
 * between calls, so the functions can be called in any order.
 */
#include "transforms/toolkit/syntax_builders.h"

#include <utility>
#include <vector>

namespace zek::toolkit {
namespace {

// The text goes into the atom as it is, so a dotted path given here would become one identifier
// with dots in it; paths have to go through segments first.
Ident name_ident(std::string_view name, SourceSpan span = SourceSpan()) { return Ident{span, Atom(name), false}; }
Box<Expr> name_expr(std::string_view name) { return Box<Expr>(name_ident(name)); }
TsType plain_ref(std::string_view name) {
  return TsType(TsTypeRef{SourceSpan(), TsEntityName(name_ident(name)), std::nullopt});
}
TsType parenthesized(TsType type) { return TsType(TsParenthesizedType{SourceSpan(), Box<TsType>(std::move(type))}); }
Box<Expr> str_lit(std::string_view text) { return Box<Expr>(Lit(Str{SourceSpan(), Atom(text), std::nullopt})); }
ExprOrSpread arg(Box<Expr> e) { return ExprOrSpread{std::nullopt, std::move(e)}; }
// The callee may be any expression, which lets the same helper serve both plain names and member
// accesses such as the keyword decorator's.
Decorator call_decorator(Box<Expr> callee, List<ExprOrSpread> args) {
  Box<Expr> call(CallExpr{SourceSpan(), CallTarget(std::move(callee)), std::move(args), std::nullopt});
  return Decorator{SourceSpan(), std::move(call)};
}

// The segments of a dotted path, left to right; empty ones kept.
std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t dot = path.find('.', start);
    // The rest after the last dot is a segment too, even when empty: "a." gives "a" and "".
    if (dot == std::string_view::npos) {
      out.push_back(path.substr(start));
      return out;
    }
    out.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

}  // namespace

TsType make_keyword_type(TsKeywordKind kind) { return TsType(TsKeywordType{SourceSpan(), kind}); }

TsType make_optional_any_type() {
  return TsType(TsOptionalType{SourceSpan(), Box<TsType>(make_keyword_type(TsKeywordKind::TsAnyKeyword))});
}

TsTypeAnn make_any_type_ann() { return TsTypeAnn{SourceSpan(), Box<TsType>(make_keyword_type(TsKeywordKind::TsAnyKeyword))}; }

TsTypeAnn make_optional_any_type_ann() { return TsTypeAnn{SourceSpan(), Box<TsType>(make_optional_any_type())}; }

// Delegates to the atom version, so both forms give the reference and its name the same span.
TsType make_ts_type_ref(std::string_view name, SourceSpan span) { return make_ts_type_ref_of(Atom(name), span); }

TsType make_ts_type_ref_of(Atom name, SourceSpan span) {
  return TsType(TsTypeRef{span, TsEntityName(Ident{span, std::move(name), false}), std::nullopt});
}

TsTypeAnn make_ts_type_ann_ref(std::string_view name, SourceSpan span) {
  return TsTypeAnn{span, Box<TsType>(make_ts_type_ref(name, span))};
}

// The order of the two arguments matters: the key type comes first, the value type second.
TsTypeParamInstantiation make_string_keyed_type_args(TsType value) {
  List<Box<TsType>> args;
  args.reserve(2);
  args.push_back(Box<TsType>(make_keyword_type(TsKeywordKind::TsStringKeyword)));
  args.push_back(Box<TsType>(std::move(value)));
  return TsTypeParamInstantiation{SourceSpan(), std::move(args)};
}

namespace {
TsTypeAnn string_map_type_ann(TsType value) {
  TsType ref(TsTypeRef{SourceSpan(), TsEntityName(name_ident("Map")),
                       Box<TsTypeParamInstantiation>(make_string_keyed_type_args(std::move(value)))});
  return TsTypeAnn{SourceSpan(), Box<TsType>(std::move(ref))};
}
}  // namespace

TsTypeAnn make_string_any_map_type_ann() { return string_map_type_ann(make_keyword_type(TsKeywordKind::TsAnyKeyword)); }

TsTypeAnn make_string_optional_any_map_type_ann() { return string_map_type_ann(make_optional_any_type()); }

TsTypeAnn make_generic_type_ann(std::string_view name, Opt<Box<TsTypeParamInstantiation>> type_args,
                                SourceSpan span) {
  // Without type arguments this is the same node that plain_ref builds. The caller's span goes on
  // the annotation only.
  TsType ref(TsTypeRef{SourceSpan(), TsEntityName(name_ident(name)), std::move(type_args)});
  return TsTypeAnn{span, Box<TsType>(std::move(ref))};
}

TsTypeAnn make_optional_type_ann(std::string_view name) {
  TsType optional(TsOptionalType{SourceSpan(), Box<TsType>(plain_ref(name))});
  return TsTypeAnn{SourceSpan(), Box<TsType>(std::move(optional))};
}

TsType make_array_type(std::string_view name) { return TsType(TsArrayType{SourceSpan(), Box<TsType>(plain_ref(name))}); }

TsTypeAnn make_nullable_type_ann(TsType type) {
  // Without parentheses "() => T | null" would read as a function returning "T | null". Other
  // types go in bare, and a union passed in stays nested as the first member instead of being
  // flattened.
  if (type.is<TsFnOrConstructorType>() || type.is<TsArrayType>()) type = parenthesized(std::move(type));
  TsUnionType u;
  u.span = SourceSpan();
  u.types.push_back(Box<TsType>(std::move(type)));
  u.types.push_back(Box<TsType>(make_keyword_type(TsKeywordKind::TsNullKeyword)));
  TsType un(TsUnionOrIntersectionType(std::move(u)));
  return TsTypeAnn{SourceSpan(), Box<TsType>(std::move(un))};
}

TsType strip_optional_paren_fn(const TsType& type) {
  // Only the pointer moves through the optional layers, so the copy below is made once, of the
  // innermost type. A parenthesized type ends the loop: optional layers inside the parentheses
  // stay.
  const TsType* t = &type;
  while (const auto* opt = t->get_if<TsOptionalType>()) t = &*opt->type_ann;
  TsType copy = *t;
  // The argument is const and stays as it was; the parentheses go around the copy.
  if (copy.is<TsFnOrConstructorType>()) return parenthesized(std::move(copy));
  return copy;
}

TsEntityName make_ts_entity_name(std::string_view path) {
  std::vector<std::string_view> parts = segments(path);
  TsEntityName name(name_ident(parts[0]));
  for (size_t i = 1; i < parts.size(); ++i) {
    // The name so far becomes the left side of the next one: "a.b.c" goes from a to (a.b) and then
    // to ((a.b).c). It is moved into the new node before being assigned again.
    name = TsEntityName(Box<TsQualifiedName>(TsQualifiedName{std::move(name), name_ident(parts[i])}));
  }
  return name;
}

Expr make_member_chain_from_path(std::string_view path, SourceSpan span) {
  std::vector<std::string_view> parts = segments(path);
  // Only the first segment is checked for "this": "this.a" starts from a this expression, while in
  // "a.this" the second segment is an ordinary property name.
  Expr chain = parts[0] == "this" ? Expr(ThisExpr{span}) : Expr(name_ident(parts[0], span));
  for (size_t i = 1; i < parts.size(); ++i) {
    // Each step makes the chain so far the object of a new access, so the last segment ends up
    // outermost.
    chain = Expr(MemberExpr{span, Box<Expr>(std::move(chain)), MemberKey(name_ident(parts[i], span))});
  }
  return chain;
}

Box<Expr> make_generic_self_cast(TsType type) {
  return Box<Expr>(TsAsExpr{SourceSpan(), false, name_expr("GENERIC_TYPE_SELF"), Box<TsType>(std::move(type))});
}

ExprOrSpread make_generic_self_arg(TsType type) { return arg(make_generic_self_cast(std::move(type))); }

ExprOrSpread make_named_generic_self_arg(std::string_view name, TsType type) {
  // The label is expressed as an assignment whose left side is the parameter name; the cast is the
  // same one the unlabelled form passes.
  Box<Expr> assign(AssignExpr{SourceSpan(), AssignOperator::Assign, AssignLeft(name_expr(name)),
                              make_generic_self_cast(std::move(type))});
  return arg(std::move(assign));
}

Decorator make_call_by_name(std::string_view callee, List<ExprOrSpread> args) {
  return call_decorator(name_expr(callee), std::move(args));
}

// The text becomes a string literal, as in @callee("x"); make_call_with_ident_arg differs only in
// passing an identifier, as in @callee(x).
Decorator make_call_with_str_arg(std::string_view callee, std::string_view text) {
  List<ExprOrSpread> args;
  args.push_back(arg(str_lit(text)));
  return make_call_by_name(callee, std::move(args));
}

Decorator make_call_with_ident_arg(std::string_view callee, std::string_view name) {
  List<ExprOrSpread> args;
  args.push_back(arg(name_expr(name)));
  return make_call_by_name(callee, std::move(args));
}

Decorator make_keyword_decorator(bool ios, std::string_view keyword_text) {
  // The callee is a member access, so it can't go through make_call_by_name, which makes a single
  // identifier of its text.
  Box<Expr> callee(MemberExpr{SourceSpan(), name_expr(ios ? "ZEKiOS" : "ZEKAndroid"),
                              MemberKey(name_ident("keyword"))});
  List<ExprOrSpread> args;
  args.push_back(arg(str_lit(keyword_text)));
  return call_decorator(std::move(callee), std::move(args));
}

ModuleItem make_import_decl(Opt<std::string_view> name, std::string_view source) {
  ImportDecl d;
  d.span = SourceSpan();
  d.src = Box<Str>(Str{SourceSpan(), Atom(source), std::nullopt});
  d.type_only = false;
  // An absent name leaves the specifier list empty, which gives the bare import "source". A name
  // that is present but empty still adds a specifier.
  if (name) d.specifiers.push_back(ImportSpec(ImportNamedSpecifier{SourceSpan(), name_ident(*name), std::nullopt, false}));
  return ModuleItem(ModuleDecl(std::move(d)));
}

}  // namespace zek::toolkit
