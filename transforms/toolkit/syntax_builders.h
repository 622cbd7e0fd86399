#pragma once
// The small constructors with which passes build type references and annotations, dotted
// member chains and type names, the decorator calls that hand annotations to the printers,
// the generic-self cast and single-specifier imports. Plain functions without state: a name
// given as text becomes an atom unchanged (no escaping, no trimming); every node they build
// carries the empty span unless a span is taken and the function says where it goes.
#include <string_view>

#include "ast/nodes.h"

namespace zek::toolkit {

using namespace zek::ast;

// ---- types
// The keyword type of `kind` (number, string...), without a position.
TsType make_keyword_type(TsKeywordKind kind);
// T?, where T is `any`.
TsType make_optional_any_type();
// : any
TsTypeAnn make_any_type_ann();
// : any?
TsTypeAnn make_optional_any_type_ann();
// A reference to `name`, the reference and its name at `span`.
TsType make_ts_type_ref(std::string_view name, SourceSpan span);
// The same for a name that is an atom already (one a pass keeps made, say).
TsType make_ts_type_ref_of(Atom name, SourceSpan span);
// An annotation at `span` holding make_ts_type_ref(name, span).
TsTypeAnn make_ts_type_ann_ref(std::string_view name, SourceSpan span);
// An annotation at `span` holding a reference to `name` (empty spans) with the given type
// arguments, moved in.
TsTypeAnn make_generic_type_ann(std::string_view name, Opt<Box<TsTypeParamInstantiation>> type_args,
                                SourceSpan span);
// : name?
TsTypeAnn make_optional_type_ann(std::string_view name);
// name[]
TsType make_array_type(std::string_view name);
// <string, value>: the type arguments of a map keyed by strings.
TsTypeParamInstantiation make_string_keyed_type_args(TsType value);
// : Map<string, any>
TsTypeAnn make_string_any_map_type_ann();
// : Map<string, any?>
TsTypeAnn make_string_optional_any_map_type_ann();
// : T | null, a function, constructor or array type T put in parentheses first.
TsTypeAnn make_nullable_type_ann(TsType type);
// A copy of `type` without its outer optional layers; a function or constructor type that
// remains is put in parentheses.
TsType strip_optional_paren_fn(const TsType& type);

// ---- names and expressions
// a.b.c as a type name, nested to the left; empty segments stay as empty names.
TsEntityName make_ts_entity_name(std::string_view path);
// a.b.c as a member chain, every node at `span`; a first segment `this` is the this
// expression.
Expr make_member_chain_from_path(std::string_view path, SourceSpan span);
// GENERIC_TYPE_SELF as T
Box<Expr> make_generic_self_cast(TsType type);
ExprOrSpread make_generic_self_arg(TsType type);
// name = GENERIC_TYPE_SELF as T, a labelled argument.
ExprOrSpread make_named_generic_self_arg(std::string_view name, TsType type);

// ---- decorators (each a decorator holding a call, empty spans)
// @callee(args...)
Decorator make_call_by_name(std::string_view callee, List<ExprOrSpread> args);
// @callee("text")
Decorator make_call_with_str_arg(std::string_view callee, std::string_view text);
// @callee(name)
Decorator make_call_with_ident_arg(std::string_view callee, std::string_view name);
// @ZEKAndroid.keyword("text") (ios false) or @ZEKiOS.keyword("text") (ios true)
Decorator make_keyword_decorator(bool ios, std::string_view keyword);

// ---- module items
// import { name } from "source", or import "source" without a name.
ModuleItem make_import_decl(Opt<std::string_view> name, std::string_view source);

}  // namespace zek::toolkit
