#include "transforms/common/unoffered_globals.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "transforms/common/bound_names.h"
#include "utils/unoffered_globals.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

using AtomSet = absl::flat_hash_set<Atom>;

AtomSet atom_set(std::initializer_list<std::string_view> texts) {
  AtomSet set;
  for (std::string_view t : texts) set.insert(Atom(t));
  return set;
}

// Globals that neither road has a form of in any use (utils::unoffered_global_names). Kotlin
// has no Date either, nor does its runtime offer one; Swift's Foundation has its own, which the
// Swift road writes the source's constructions for.
const AtomSet& unoffered_names(GlobalsRoad road) {
  static const AtomSet both = [] {
    AtomSet set;
    for (std::string_view t : utils::unoffered_global_names()) set.insert(Atom(t));
    return set;
  }();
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

// The type references by a listed name (the first name of a qualified one), and the listed
// names that interfaces, aliases and type parameters declare.
class UnofferedGlobalReads::TypeNames final : public visit::Visit {
 public:
  explicit TypeNames(UnofferedGlobalReads& reads) : reads_(reads) {}
  void visit_ts_type_ref(const TsTypeRef& n) override {
    reads_.type_ref(n);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_type_param(const TsTypeParam& n) override {
    reads_.declared_type(n.name);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_interface_decl(const TsInterfaceDecl& n) override {
    reads_.declared_type(n.id);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_type_alias_decl(const TsTypeAliasDecl& n) override {
    reads_.declared_type(n.id);
    visit::visit_children_with(n, *this);
  }

 private:
  UnofferedGlobalReads& reads_;
};

void UnofferedGlobalReads::type_ref(const TsTypeRef& n) {
  const TsEntityName* name = &n.type_name;
  while (const auto* q = name->get_if<Box<TsQualifiedName>>()) name = &(*q)->left;
  if (const Ident& id = name->as<Ident>(); unoffered_names(road_).contains(id.sym))
    reads_.push_back({id.sym, std::string(id.sym.str()), id.span, nullptr});
}

void UnofferedGlobalReads::declared_type(const Ident& id) {
  if (unoffered_names(road_).contains(id.sym)) declared_types_.push_back(id.sym);
}

std::vector<Diagnostic> UnofferedGlobalReads::types_refused(const Module& module, const std::vector<char>& walk,
                                                            GlobalsRoad road) {
  UnofferedGlobalReads reads(road);
  TypeNames reader(reads);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_with(module.body[i], reader);
  if (reads.empty()) return {};
  return reads.refusals(collect_bound_names(module.body));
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
        bound.namespaces.contains(r.name) || std::ranges::find(declared_types_, r.name) != declared_types_.end())
      continue;
    errors.push_back(Diagnostic::error(fmt::format("`{}` cannot be written as {}: neither {} nor the runtime of the "
                                                   "generated code offers it",
                                                   r.what, target, target))
                         .with_span(r.span));
  }
  return errors;
}

}  // namespace zek::transforms
