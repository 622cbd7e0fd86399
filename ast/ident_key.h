#pragma once
// The identity of an identifier: its name and the hygiene context of its span. Position and
// the optional flag are not part of it. Maps and sets of bindings are keyed by it.
#include <utility>

#include "ast/nodes.h"

namespace zek::ast {

struct IdentKey {
  Atom sym;
  HygieneContext ctxt;

  friend bool operator==(const IdentKey&, const IdentKey&) = default;
  template <typename H>
  friend H AbslHashValue(H h, const IdentKey& k) {
    return H::combine(std::move(h), k.sym, k.ctxt);
  }
};

// The atom is copied (a dynamic entry gains one reference).
inline IdentKey to_key(const Ident& id) { return IdentKey{id.sym, id.span.ctxt}; }
inline IdentKey to_key(const BindingIdent& id) { return to_key(id.id); }

}  // namespace zek::ast
