#pragma once
// What a pass leaves behind when it takes a node out of the tree, and small builders.
//
// Every placeholder carries the empty span (lo, hi and ctxt 0) throughout; an identifier
// inside one has the empty atom as its name.
#include <type_traits>
#include <utility>

#include "ast/nodes.h"

namespace zek::ast {

// The Invalid expression with the empty span.
Expr placeholder_expr();
// A new box holding the Invalid pattern with the empty span.
Box<Pat> placeholder_pat();
// Empty span, a new box holding the placeholder expression as `obj`, and as `prop` the
// Ident variant with the empty atom (not optional).
MemberExpr placeholder_member_expr();
// A Var declaration holding a new empty VarDecl: kind Var, not declared, no declarators.
Decl dummy_decl();

// Take a node out and leave the matching placeholder in its place.
Expr take_expr(Expr& e);
Expr take_expr(Box<Expr>& e);
Pat take_pat(Pat& p);
Pat take_pat(Box<Pat>& p);
MemberExpr take_member_expr(MemberExpr& m);
Decl take_decl(Decl& d);

// The placeholder a node of type T leaves when it is taken out: the ones above for
// expressions, patterns, member expressions and declarations, and a default node (empty
// span, empty lists, absent options) for every other type.
template <typename T>
T placeholder_of() {
  if constexpr (std::is_same_v<T, Expr>) return placeholder_expr();
  else if constexpr (std::is_same_v<T, Pat>) return Pat(Invalid{SourceSpan()});
  else if constexpr (std::is_same_v<T, MemberExpr>) return placeholder_member_expr();
  else if constexpr (std::is_same_v<T, Decl>) return dummy_decl();
  else return T();
}

// Takes the node out of any box (or inline slot), leaving its placeholder: the box stays
// valid, so a later walk or drop of the tree is safe.
template <typename T>
T take(Box<T>& slot) {
  return std::exchange(*slot, placeholder_of<T>());
}
template <typename T>
T take(T& slot) {
  return std::exchange(slot, placeholder_of<T>());
}
// Puts `value` in the slot and hands back what was there.
template <typename T>
T replace(Box<T>& slot, T value) {
  return std::exchange(*slot, std::move(value));
}
template <typename T>
T replace(T& slot, T value) {
  return std::exchange(slot, std::move(value));
}
// Whether a node is the placeholder that take() leaves for its type, where that placeholder
// is recognisable (an Invalid expression or pattern, a declaration without declarators).
bool is_placeholder(const Expr& e);
bool is_placeholder(const Pat& p);
bool is_placeholder(const Decl& d);

// One expression from a list: a single expression is returned itself (no sequence around
// it); an empty list or several expressions become a sequence with the empty span holding
// the whole list in order.
Box<Expr> expr_from_exprs(List<Box<Expr>> exprs);

}  // namespace zek::ast
