#pragma once
// Read-only questions passes ask of syntax nodes: what a type stands for (a function, a
// nullable value, the JSON object, a keyword, a reference, an array), the text of a property
// or dotted type name, the argument label a parameter's decorators give, whether statements
// hold a jump, and which base class a native component extends. None changes its input;
// a node returned is a copy the caller owns. A shape not handled gives false or none.
#include <optional>
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "transforms/common/module_name_tables.h"

namespace zek::transforms {

// Function-type aliases by name: the parameters and return annotation each one stands for.
using FnAliasTable = tsl::ordered_map<Atom, FnTypeAliasSig, std::hash<Atom>>;

// ---- type predicates (optional and parenthesized types are looked through; an
// intersection is never a match)
// A function or constructor type, or a union with one among its members.
bool is_function_type(const ast::TsType& t);
// is_function_type, or a plain reference to a key of the table.
bool is_fn_type_or_alias(const ast::TsType& t, const FnAliasTable& aliases);
// T?, or a union with the null keyword among its members (parentheses stripped first).
bool is_nullable_type(const ast::TsType& t);
// A plain reference to ZEKJSONObject, also as a union member.
bool is_json_object_type(const ast::TsType& t);
// The keyword a keyword type is; for a union, its first member that has one.
std::optional<ast::TsKeywordKind> ts_keyword_kind_of(const ast::TsType& t);

// ---- type queries
// The first type reference reached; with `unwrap`, Array<T>/ZEKArray<T> stands for T once
// and T[] gives its element type.
std::optional<ast::TsType> find_type_ref(const ast::TsType& t, bool unwrap);
struct TypeRefIdent {
  ast::Ident ident;
  ast::Opt<ast::Box<ast::TsTypeParamInstantiation>> type_args;
};
// The reference's name (a dotted one joined into one identifier) and its type arguments.
std::optional<TypeRefIdent> find_type_ref_ident(const ast::TsType& t);
struct TypeRefNameAndArgs {
  Atom name;
  ast::Opt<ast::Box<ast::TsTypeParamInstantiation>> type_args;
};
// The same for a plain name only.
std::optional<TypeRefNameAndArgs> type_ref_name_and_args(const ast::TsType& t);
// A copy of the first array type: T[], Array or ZEKArray (with or without type arguments).
std::optional<ast::TsType> find_array_type(const ast::TsType& t);
// The plain name of the reference an array's element type holds (unions not looked into at
// the top).
std::optional<Atom> array_elem_type_name(const ast::TsType& t);
struct FnSignature {
  ast::List<ast::Param> params;
  ast::TsTypeAnn return_type;
};
// The parameters and return annotation of a function type or of an alias of one.
std::optional<FnSignature> fn_signature_of_type(const ast::TsType& t, const FnAliasTable& aliases);

// ---- texts
// The name of an identifier or string key, or of a computed key that is directly a string
// literal.
std::optional<std::string> prop_name_to_string(const ast::PropKey& key);
// a.b.c
std::string entity_name_text(const ast::TsEntityName& name);

// ---- decorators
// Some decorator is the bare identifier `name` (a call of it does not count).
bool has_ident_named(const ast::List<ast::Decorator>& decorators, std::string_view name);
// The text of the first argumentLabel("...") decorator.
std::optional<std::string> find_argument_label(const ast::List<ast::Decorator>& decorators);
// The same, an empty label giving the fallback.
std::optional<std::string> argument_label_or(const ast::List<ast::Decorator>& decorators,
                                             std::string_view fallback);

// ---- statements and targets
// A return, break or throw anywhere in the statements (nested functions and classes are not
// looked into), or a continue outside any loop of theirs.
bool stmts_contain_jump(const ast::List<ast::Stmt>& stmts);
bool stmt_contains_jump(const ast::Stmt& s, bool in_loop);
bool block_contains_jump(const ast::BlockStmt& b, bool in_loop);
// The class a generated native component extends on the target; a target without native
// components ends the compile task.
std::string component_base_class_name(ast::TargetLanguage target, std::optional<std::string> class_name);

}  // namespace zek::transforms
