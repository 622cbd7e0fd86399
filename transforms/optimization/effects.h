#pragma once
// Shared pieces of the optimizer passes: the expression context they hand to static
// evaluation, the nodes folds build, and keeping the side effects of the parts a fold drops.
#include <optional>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/span.h"
#include "utils/static_eval.h"

namespace zek::opt {

// What every optimizer pass tells static evaluation about names.
using ExprContext = utils::PurityContext;

// The context of a pass: the unresolved context is the empty context with `unresolved_mark`
// applied (the hygiene globals must be installed on the thread).
ExprContext make_expr_context(HygieneMark unresolved_mark, std::vector<Atom> pure_names, bool assume_pure);

// ---- nodes the folds build
ast::Box<ast::Expr> num_lit(double value, SourceSpan span);
ast::Box<ast::Expr> bool_lit(bool value, SourceSpan span);
ast::Box<ast::Expr> str_lit(std::string_view value, SourceSpan span);
// `void 0`, both nodes with the given span.
ast::Box<ast::Expr> void_zero(SourceSpan span);
// The identifier NaN in the unresolved context.
ast::Box<ast::Expr> nan_ident(SourceSpan span, const ExprContext& ctx);
// The node of a computed number: NaN as the global identifier, a negative value (negative
// zero included) as a negation of its magnitude, anything else as a number literal.
// Infinities have no literal form; callers do not fold them.
ast::Box<ast::Expr> number_expr(double value, SourceSpan span, const ExprContext& ctx);
// The same nodes by value, for a fold that puts them in place of the folded expression
// itself (no box of their own to make and free).
ast::Expr num_lit_value(double value, SourceSpan span);
ast::Expr str_lit_value(std::string_view value, SourceSpan span);
ast::Expr number_value(double value, SourceSpan span, const ExprContext& ctx);

bool is_num_lit(const ast::Expr& e, double* value = nullptr);
bool is_str_lit(const ast::Expr& e);
// An identifier with that name, whatever its context.
bool is_ident_named(const ast::Expr& e, std::string_view name);
// The global `undefined`, `NaN`... (an identifier in the unresolved context).
bool is_global_named(const ast::Expr& e, const ExprContext& ctx, std::string_view name);

// `value` when no source has effects left, else a sequence of the sources' effects (taken with
// utils::extract_side_effects_to) followed by `value`, with `span`.
ast::Box<ast::Expr> preserve_effects(SourceSpan span, ast::Box<ast::Expr> value, ast::List<ast::Box<ast::Expr>> sources,
                                     const ExprContext& ctx);

// A node made only of literal values: literals (no regular expressions; infinite numbers and
// array holes only with `allow_non_json`), templates without expressions, arrays and object
// literals of such values (key-value properties with identifier, string or integral number
// keys). Wrappers (parentheses, `as`, `satisfies`, assertions, instantiations) are looked through.
// Stricter than utils::is_literal_expr, which the lowering passes use with its cost: that one
// walks into dialect if-expressions and super accesses and takes a key within 1e-10 of an
// integer as integral; here those are not literal values, so that no fold treats them as data.
bool is_literal_value(const ast::Expr& e, bool allow_non_json);
bool is_literal_value_prop(const ast::ObjectLitItem& item, bool allow_non_json);
// An identifier or string key with exactly `name`, or a computed key holding such a string.
bool prop_name_eq(const ast::PropKey& key, std::string_view name);

// Takes the expression out of its box, leaving the placeholder.
inline ast::Box<ast::Expr> take_box(ast::Box<ast::Expr>& b) {
  ast::Box<ast::Expr> out = std::move(b);
  b = ast::Box<ast::Expr>(ast::Expr());
  return out;
}

// Whether an object literal holds only shorthand names and `key: value` properties with a
// plain key whose value `value_idle` accepts: a method or accessor holds statements, a spread
// or computed key runs code of its own. Both simplifiers ask it before leaving a literal unwalked.
template <class ValueIdle>
bool plain_props_only(const ast::ObjectLit& o, ValueIdle&& value_idle) {
  for (const ast::ObjectLitItem& item : o.props) {
    const ast::Box<ast::Prop>* p = item.get_if<ast::Box<ast::Prop>>();
    if (!p || !*p) return false;
    if ((*p)->is<ast::Ident>()) continue;
    const ast::KeyValueProp* kv = (*p)->get_if<ast::KeyValueProp>();
    if (!kv || kv->key.is<ast::ComputedPropName>() || !kv->value || !value_idle(*kv->value)) return false;
  }
  return true;
}

}  // namespace zek::opt
