#pragma once
// Nodes whose default walk departs from field-declaration order. A specialisation of
// WalkOrder<T> hands the walked children to `f` in walk order; children it leaves out are not
// walked. For a struct the children are its fields; for a node enum, the live payload (or
// nothing). Every other node keeps the generic walk: declaration order, spans included.
#include <type_traits>

#include "ast/nodes.h"

namespace zek::visit {

template <typename T>
struct WalkOrder;

template <typename T>
concept HasWalkOrder = requires { WalkOrder<T>::kCustom; };

// A constructor runs its body before the super call that the dialect records beside it, and
// the walk follows that: key, parameters, body, then the super call, then the decorators.
template <>
struct WalkOrder<Constructor> {
  static constexpr bool kCustom = true;
  template <typename N, typename F>
  static void walk(N& n, F&& f) {
    f(n.span);
    f(n.key);
    f(n.params);
    f(n.body);
    f(n.super_expr);
    f(n.decorators);
  }
};

// A statement made only of decorators is opaque to every walk: neither its span nor its
// decorators reach a visitor, and no method is called for it.
template <>
struct WalkOrder<Stmt> {
  static constexpr bool kCustom = true;
  // Whether the walk enters a statement whose payload is P.
  template <typename P>
  static constexpr bool kEnters = !std::is_same_v<P, DecoratorStmt>;
  template <typename N, typename F>
  static void walk(N& n, F&& f) {
    n.visit([&](auto& payload) {
      if constexpr (kEnters<std::remove_cvref_t<decltype(payload)>>) f(payload);
    });
  }
};

}  // namespace zek::visit
