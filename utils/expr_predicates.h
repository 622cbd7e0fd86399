#pragma once
// Questions about the shape of small parts of the tree, shared by the printers and passes:
// the dialect's compiler-marker decorators and the string arguments of marker calls, numeric
// expressions, runtime-library names and types; and a few builders of the same vocabulary.
//
// Every function is pure: it never changes its argument and a shape that does not match gives
// false or none. A returned node is a deep copy unless the comment says "reference".
// Identifiers are compared by name only, byte for byte; their hygiene context is ignored.
#include <optional>
#include <string>
#include <string_view>

#include "ast/nodes.h"

namespace zek::utils {

// ---- compiler-marker decorators

// The decorator's expression is the identifier `name` or a call of it (any arguments).
bool is_ident_or_call_named(const ast::Decorator& d, std::string_view name);
// Some decorator of the list is `name` or a call of it.
bool has_decorator_named(const ast::List<ast::Decorator>& list, std::string_view name);
// Some decorator of the list is the bare identifier `name` (a call does not count).
bool has_ident_decorator_named(const ast::List<ast::Decorator>& list, std::string_view name);
// Some decorator is ZEKOverloadDecl, bare or called.
bool has_overload_decl_decorator(const ast::List<ast::Decorator>& list);
// A decorator that no printer prints: throws and argumentLabel (bare or called), the bare
// ZEKUnionTypeObject and ZEKOverloadDecl, and a call of withType.
bool is_compiler_marker_expr(const ast::Decorator& d);
// Reference to the expression of the first ZEKSourceMapPosition decorator (bare or called).
const ast::Expr* find_source_map_position_decorator(const ast::List<ast::Decorator>& list);

// ---- marker calls with one argument

// For `name("s")` or `any.name("s")` (exactly one argument, a string literal): "s".
std::optional<std::string> named_call_string_arg(const ast::Decorator& d, std::string_view name);
// For keyword("k"), ZEKAndroid.keyword("k") or ZEKiOS.keyword("k"): the identifier k, with
// the decorator's span for the bare form and the ZEKAndroid/ZEKiOS identifier's span for
// the member form.
std::optional<ast::Ident> as_keyword_call_ident(const ast::Decorator& d);
// The text of the string argument of the first reactive("...") decorator (a reference to the
// literal's text).
std::optional<std::string_view> reactive_decorator_arg(const ast::List<ast::Decorator>& list);
// Reference to the type arguments of the first decorator that calls anything with type
// arguments and exactly one string-literal argument.
const ast::TsTypeParamInstantiation* find_single_string_arg_call(const ast::List<ast::Decorator>& list);
// For by(x) with exactly one argument: a copy of x.
std::optional<ast::Expr> by_call_argument(const ast::Decorator& d);
// The first by(x) argument of the list.
std::optional<ast::Expr> find_by_decorator_argument(const ast::List<ast::Decorator>& list);

// ---- parentheses

// What stands inside the parentheses around `e` (`e` itself where it has none). Inline: passes
// call it at every node they look into.
inline const ast::Expr& without_parens(const ast::Expr& e) {
  const ast::Expr* at = &e;
  while (const auto* p = at->get_if<ast::ParenExpr>()) at = p->expr.get();
  return *at;
}
inline ast::Expr& without_parens(ast::Expr& e) {
  ast::Expr* at = &e;
  while (auto* p = at->get_if<ast::ParenExpr>()) at = p->expr.get();
  return *at;
}

// ---- writes

// Reference to the member expression an expression writes, reached through parentheses: the
// target of an assignment of any operator (`o.a = 1`, `o[k] += 1`), of an update (`o.a++`) or of
// a `delete`; none for every other expression and target. A pattern that an assignment
// destructures into is a pattern of its own (below).
const ast::MemberExpr* member_written_by(const ast::Expr& e);
// The same for a pattern an assignment or a loop's head writes: one that holds an expression
// (`[o.a] = xs`, `({ k: o.b } = v)`, `for (o.c of xs)`).
const ast::MemberExpr* member_written_by(const ast::Pat& p);

// ---- numeric shapes

// A numeric literal reached through parentheses, "-", "+", "~", arithmetic and bitwise
// operators whose every operand is numeric, and `.inv()` calls on numeric receivers.
bool is_number_expr(const ast::Expr& e);
// is_number_expr, or new Number(..)/new ZEKNumber(..), or a call of Number or ZEKNumber.
bool is_number_like_expr(const ast::Expr& e);
// A non-empty array literal without holes whose every element is numeric.
bool is_number_array_lit(const ast::Expr& e);
// A `+` that may add a string to a number: one whose left operand is no literal string or
// template and whose right one is no literal number (most sums are one or the other).
bool may_add_string_to_number(const ast::BinExpr& b);
// A non-empty array literal without holes whose every element is an object literal.
bool is_object_array_lit(const ast::Expr& e);
// new ZEKNumber(..) (arguments not examined).
bool is_new_zek_number(const ast::Expr& e);
// The annotation number for a number-like expression, number[] for an array literal (empty
// included) of number-like elements without holes; none otherwise.
std::optional<ast::TsTypeAnn> infer_number_type_ann(const ast::Expr& e);

// ---- runtime names and types

// "_zM" and "zekMapOf", exactly.
bool is_map_of_fn_name(std::string_view text);
// The single type argument of Promise<T> or ZEKPromise<T> (a plain name, not a dotted one).
std::optional<ast::TsType> promise_inner_type(const ast::TsType& t);
// A function type (not a constructor type) with a rest parameter.
bool contains_tagged_member(const ast::TsType& t);
// A copy of the value of the first key-value property keyed by the identifier
// __$originalPosition (a string key, a shorthand and spreads do not count).
std::optional<ast::Expr> find_original_position_prop(const ast::List<ast::ObjectLitItem>& props);
// The atom's text is a valid identifier name that is not a reserved word.
bool is_valid_ident_name(const Atom& name);
// The text is an identifier name (a reserved word included: a member may be named by one).
bool is_identifier_name(std::string_view text);
// The name a class member's key gives it: an identifier, or a string literal, in brackets or
// not, whose text is an identifier name (as if it were written bare); none for any other key.
std::optional<ast::Ident> member_key_name(const ast::PropKey& key);
// A while, do-while, for, for-in or for-of statement: what a continue can name.
bool is_loop_stmt(const ast::Stmt& s);

// ---- builders (every span is the empty span)

// The decorator by("text").
ast::Decorator by_decorator(std::string_view text);
// The annotation ZEKPromise<t>.
ast::TsTypeAnn zek_promise_type_ann(ast::TsType t);

}  // namespace zek::utils
