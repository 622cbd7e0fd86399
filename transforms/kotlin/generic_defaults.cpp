/*
 * Fills in type arguments by copying each missing default into the reference. One sweep of the
 * top-level items maps declared names to their type parameter lists, keeping a list only when no
 * default in it names a parameter or the declaration itself, and a second walk appends the copies.
 * The map points into the module being rewritten, which holds because the walk extends the
 * argument lists of references and leaves the items and parameter lists in place.
 */
#include "transforms/kotlin/generic_defaults.h"

#include <algorithm>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "utils/decl_ids.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// Enums and functions set `name` but return null: they offer no defaults here, yet their names
// must count when the caller looks for duplicates. Other declarations leave `name` as it came.
const TsTypeParamDecl* declared_params(const Decl& d, Atom& name) {
  const Opt<Box<TsTypeParamDecl>>* params = nullptr;
  if (const auto* c = d.get_if<ClassDecl>()) {
    name = c->ident.sym;
    params = &c->class_->type_params;
  } else if (const auto* i = d.get_if<Box<TsInterfaceDecl>>()) {
    name = (*i)->id.sym;
    params = &(*i)->type_params;
  } else if (const auto* a = d.get_if<Box<TsTypeAliasDecl>>()) {
    name = (*a)->id.sym;
    params = &(*a)->type_params;
  } else if (const auto* e = d.get_if<Box<TsEnumDecl>>()) {
    name = (*e)->id.sym;
  } else if (const auto* f = d.get_if<FnDecl>()) {
    name = f->ident.sym;
  }
  return params && *params ? &***params : nullptr;
}

// Whether a type names one of `params`, or the declaration itself (whose references the
// defaults are copied into).
class NamesParam : public visit::Visit {
 public:
  NamesParam(const TsTypeParamDecl& params, Atom own) : params_(params), own_(own) {}
  bool found = false;
  void visit_ts_type_ref(const TsTypeRef& n) override {
    if (const auto* id = n.type_name.get_if<Ident>()) {
      found |= id->sym == own_;
      for (const TsTypeParam& p : params_.params) found |= p.name.sym == id->sym;
    }
    // The arguments are searched too, so the T inside `Array<T>` is found.
    visit::visit_children_with(n, *this);
  }
  void visit_ts_type_query(const TsTypeQuery&) override { found = true; }

 private:
  const TsTypeParamDecl& params_;
  const Atom own_;
};

// One unusable default rejects the whole declaration, and having none gives false as well: `<T, U
// = T>` fails, `<T, U = string>` passes.
bool defaults_usable(const TsTypeParamDecl& params, Atom own) {
  bool any = false;
  for (const TsTypeParam& p : params.params) {
    if (!p.default_) continue;
    any = true;
    NamesParam names(params, own);
    visit::visit_with(**p.default_, names);
    if (names.found) return false;
  }
  return any;
}

class DefaultTypeArgs : public visit::VisitMut {
 public:
  explicit DefaultTypeArgs(const absl::flat_hash_map<Atom, const TsTypeParamDecl*>& generics) : generics_(generics) {}
  void leave_ts_type_ref(TsTypeRef& n) override {
    const auto* id = n.type_name.get_if<Ident>();
    auto it = id ? generics_.find(id->sym) : generics_.end();
    if (it == generics_.end()) return;
    const auto& params = it->second->params;
    const size_t given = n.type_params ? n.type_params->get()->params.size() : 0;
    if (given >= params.size()) return;
    // The missing parameters are all checked before anything is written, so a reference is not
    // left half filled. For `<A, B = string, C = number>` with one argument, `given` is 1 and
    // string and number are appended; with none, A has no default and the reference stays.
    for (size_t i = given; i < params.size(); ++i)
      if (!params[i].default_) return;
    if (!n.type_params) n.type_params = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{n.span, {}});
    for (size_t i = given; i < params.size(); ++i) n.type_params->get()->params.push_back(*params[i].default_);
  }

 private:
  const absl::flat_hash_map<Atom, const TsTypeParamDecl*>& generics_;
};

// Whether a declaration of the module's top has a type parameter with a default: a look at
// the items alone, which most modules end with.
bool declares_default(const Module& module) {
  for (const ModuleItem& item : module.body) {
    const Decl* decl = utils::item_decl(item);
    if (!decl) continue;
    Atom name;
    const TsTypeParamDecl* params = declared_params(*decl, name);
    if (params && std::ranges::any_of(params->params, [](const TsTypeParam& p) { return p.default_.has_value(); }))
      return true;
  }
  return false;
}

}  // namespace

void fill_default_type_args(Module& module) {
  if (!declares_default(module)) return;
  absl::flat_hash_map<Atom, const TsTypeParamDecl*> generics;
  absl::flat_hash_set<Atom> seen, twice;
  for (const ModuleItem& item : module.body) {
    const Decl* decl = utils::item_decl(item);
    if (!decl) continue;
    Atom name;
    const TsTypeParamDecl* params = declared_params(*decl, name);
    if (name.str().empty()) continue;
    if (!seen.insert(name).second) twice.insert(name);
    if (params && defaults_usable(*params, name)) generics.insert_or_assign(name, params);
  }
  if (generics.empty()) return;
  // Duplicates go only after the sweep, since a third declaration of a name could put it back into
  // the map.
  for (const Atom& name : twice) generics.erase(name);
  if (generics.empty()) return;
  DefaultTypeArgs pass(generics);
  for (ModuleItem& item : module.body) visit::visit_mut_with(item, pass);
}

}  // namespace zek::kotlin
