#pragma once
// The namespace object of a module the bundle wraps, made to behave as an ES module's: the
// object the wrapper returns becomes, in place, one whose every export is a getter reading the
// module's binding at the time it is read, its names in the order of their UTF-16 code units,
// without a prototype and with `Symbol.toStringTag` "Module"; the constant holds it frozen, so
// that a write throws as a write to a namespace does in module code.
#include <optional>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "common/hygiene.h"

namespace zek::bundler {

// `init` is the constant's initialiser, the call that returns `object`; `globals` the context of
// names the bundle reads as globals (`Object`, `Symbol`).
void make_namespace_live(ast::Box<ast::Expr>& init, ast::ObjectLit& object, HygieneContext globals);

// An ES module's namespace reads a binding to describe it, so that listing the names of one
// whose module has not yet run throws, as the read does (`Object.keys(ns)`), where the getters
// of the live object are not called. For an object code may read that early: `init`, the live
// object, becomes a proxy of it that reads the binding before describing it; `globals` as above.
void read_before_describing(ast::Box<ast::Expr>& init, HygieneContext globals);

// A Kotlin or Swift object holds the values its entries had when it was made. Of the bindings
// namespace objects hold (each with the namespace constants that hold it), the first assignment
// in `items` (the bundle's, in their final order) that may run once a constant holding its
// binding is made: one later at the top level, or in code that may run later (a function, an
// accessor, a constructor). Through that object the binding would read stale.
struct StaleWrite {
  ast::IdentKey binding;
  SourceSpan at;
};
using HeldBindings = absl::flat_hash_map<ast::IdentKey, std::vector<ast::IdentKey>>;
std::optional<StaleWrite> stale_namespace_write(const ast::List<ast::ModuleItem>& items, const HeldBindings& held);

// Whether `a` comes before `b` in the order of their UTF-16 code units (texts in UTF-8).
bool utf16_less(std::string_view a, std::string_view b);

}  // namespace zek::bundler
