#include "transforms/common/unoffered_globals.h"

#include <initializer_list>
#include <string_view>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "transforms/common/bound_names.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

using AtomSet = absl::flat_hash_set<Atom>;

AtomSet atom_set(std::initializer_list<std::string_view> texts) {
  AtomSet set;
  for (std::string_view t : texts) set.insert(Atom(t));
  return set;
}

// Globals that neither road has a form of in any use: the error classes besides Error (which
// both runtimes offer as their error class), reflection and proxies, weak collections, the
// global object, the URI codings and the other global functions outside the runtimes' own,
// typed arrays and big integers. Kotlin has no Date either, nor does its runtime offer one;
// Swift's Foundation has its own, which the Swift road writes the source's constructions for.
const AtomSet& unoffered_names(GlobalsRoad road) {
  static const AtomSet both = atom_set({
      "TypeError", "RangeError", "SyntaxError", "ReferenceError", "EvalError", "URIError", "AggregateError",
      "Reflect", "Proxy", "WeakMap", "WeakSet", "WeakRef", "FinalizationRegistry", "Intl", "globalThis",
      "encodeURIComponent", "decodeURIComponent", "encodeURI", "decodeURI", "escape", "unescape", "eval",
      "isFinite", "BigInt", "ArrayBuffer", "SharedArrayBuffer", "DataView", "Atomics", "Uint8Array",
      "Int32Array", "Float64Array",
  });
  static const AtomSet kotlin = [] {
    AtomSet set = both;
    set.insert(Atom("Date"));
    return set;
  }();
  return road == GlobalsRoad::Kotlin ? kotlin : both;
}

// Globals the roads offer, some of whose statics they do not: every member of Object (Kotlin
// reads `Object` as java.lang.Object, Swift has none; an empty set), and the statics of String
// that build a string from character codes or raw template parts.
const absl::flat_hash_map<Atom, AtomSet>& unoffered_members() {
  static const absl::flat_hash_map<Atom, AtomSet> members = {
      {Atom("Object"), AtomSet()},
      {Atom("String"), atom_set({"fromCharCode", "fromCodePoint", "raw"})},
  };
  return members;
}

}  // namespace

void UnofferedGlobalReads::leave_expr(const Expr& e) {
  if (const auto* id = e.get_if<Ident>()) {
    if (unoffered_names(road_).contains(id->sym)) reads_.push_back({id->sym, std::string(id->sym.str()), id->span, &e});
    return;
  }
  const auto* m = e.get_if<MemberExpr>();
  const auto* obj = m ? m->obj->get_if<Ident>() : nullptr;
  if (!obj) return;
  const auto* prop = m->prop.get_if<Ident>();
  if (unoffered_names(road_).contains(obj->sym)) {
    // The global was noted as its object was left (a computed key is left after it): a named
    // member names the read, unless a pass made it (Swift's `X.self` of a type test), which
    // leaves the global alone at its place.
    if (prop && !m->span.is_dummy() && !reads_.empty() && reads_.back().expr == m->obj.get()) {
      reads_.back().what = fmt::format("{}.{}", obj->sym.str(), prop->sym.str());
      reads_.back().span = m->span;
    }
    return;
  }
  const auto& members = unoffered_members();
  const auto it = members.find(obj->sym);
  if (it == members.end()) return;
  if (!prop) {
    reads_.push_back({obj->sym, fmt::format("{}[...]", obj->sym.str()), m->span, &e});
  } else if (it->second.empty() || it->second.contains(prop->sym)) {
    reads_.push_back({obj->sym, fmt::format("{}.{}", obj->sym.str(), prop->sym.str()), m->span, &e});
  }
}

void UnofferedGlobalReads::prop(const Prop& n) {
  if (const auto* id = n.get_if<Ident>(); id && unoffered_names(road_).contains(id->sym))
    reads_.push_back({id->sym, std::string(id->sym.str()), id->span, nullptr});
}

std::vector<Diagnostic> UnofferedGlobalReads::refusals(const BoundNames& bound) const {
  std::vector<Diagnostic> errors;
  const std::string_view target = road_ == GlobalsRoad::Kotlin ? "Kotlin" : "Swift";
  for (const Read& r : reads_) {
    if (bound.classes.contains(r.name) || bound.functions.contains(r.name) || bound.enums.contains(r.name) ||
        bound.others.contains(r.name) || bound.shorthand_pattern_keys.contains(r.name) ||
        bound.namespaces.contains(r.name))
      continue;
    errors.push_back(Diagnostic::error(fmt::format("`{}` cannot be written as {}: neither {} nor the runtime of the "
                                                   "generated code offers it",
                                                   r.what, target, target))
                         .with_span(r.span));
  }
  return errors;
}

}  // namespace zek::transforms
