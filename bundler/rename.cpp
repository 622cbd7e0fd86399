// The bundle renamer: the declaration collector, the choice of names and the runs over the
// module and its units.
#include "bundler/rename.h"

#include <algorithm>
#include <string>

#include "common/hygiene.h"
#include "transforms/base/finders.h"
#include "transforms/base/restore.h"

namespace zek::bundler {

using namespace zek::ast;
using transforms::Restore;
using transforms::ScopeNode;

bool is_framework_name(std::string_view name) {
  return std::find(std::begin(kFrameworkNames), std::end(kFrameworkNames), name) != std::end(kFrameworkNames);
}

// ---- DeclaredBindingCollector

void DeclaredBindingCollector::record(const Ident& id) {
  IdentKey key = to_key(id);
  if (eval_mark) {
    HygieneMark outer = HygieneGlobals::expect_current().outer_mark(id.span.ctxt);
    if (outer == *eval_mark || outer.is_descendant_of(*eval_mark)) {
      preserved.insert(std::move(key));
      return;
    }
  }
  bindings.insert(std::move(key));
}

void DeclaredBindingCollector::enter_expr(const Expr&) {
  mode_outside_.push_back(decl_mode);
  decl_mode = false;
}

void DeclaredBindingCollector::leave_expr(const Expr&) {
  decl_mode = mode_outside_.back();
  mode_outside_.pop_back();
}

void DeclaredBindingCollector::visit_binding_ident(const BindingIdent& n) {
  if (n.type_ann) visit_ts_type_ann(**n.type_ann);
  if (decl_mode) record(n.id);
}

void DeclaredBindingCollector::visit_assign_pat_prop(const AssignPatProp& n) {
  if (n.value) visit_expr(**n.value);
  if (decl_mode) record(n.key);
}

void DeclaredBindingCollector::visit_param(const Param& n) {
  Restore mode(decl_mode, true);
  visit_decorators(n.decorators);
  visit_pat(n.pat);
}

void DeclaredBindingCollector::visit_constructor(const Constructor& n) {
  visit_prop_key(n.key);
  {
    Restore mode(decl_mode, true);
    for (const CtorParam& p : n.params) visit_ctor_param(p);
  }
  if (n.super_expr) visit_call_expr(*n.super_expr);
  if (n.body) visit_block_stmt(*n.body);
  visit_decorators(n.decorators);
}

void DeclaredBindingCollector::visit_arrow_expr(const ArrowExpr& n) {
  Restore mode(decl_mode, true);
  for (const Pat& p : n.params) visit_pat(p);
  // The body follows in the parameters' mode: an expression body clears it as any expression
  // does, and a block body's declarations set it where they declare.
  visit_arrow_body(*n.body);
  if (n.type_params) visit_ts_type_param_decl(**n.type_params);
  if (n.return_type) visit_ts_type_ann(**n.return_type);
}

void DeclaredBindingCollector::visit_var_declarator(const VarDeclarator& n) {
  {
    Restore mode(decl_mode, true);
    visit_pat(n.name);
  }
  if (n.init) visit_expr(**n.init);
}

void DeclaredBindingCollector::visit_catch_clause(const CatchClause& n) {
  Restore mode(decl_mode, true);
  if (n.param) visit_pat(*n.param);
  decl_mode = false;
  visit_block_stmt(n.body);
}

void DeclaredBindingCollector::visit_fn_decl(const FnDecl& n) {
  visit_function(*n.function);
  record(n.ident);
}

void DeclaredBindingCollector::visit_fn_expr(const FnExpr& n) {
  visit_function(*n.function);
  if (n.ident) record(*n.ident);
}

void DeclaredBindingCollector::visit_class_decl(const ClassDecl& n) {
  visit_class(*n.class_);
  record(n.ident);
}

void DeclaredBindingCollector::visit_class_expr(const ClassExpr& n) {
  visit_class(*n.class_);
  if (n.ident) record(*n.ident);
}

void DeclaredBindingCollector::visit_import_decl(const ImportDecl& n) {
  for (const ImportSpec& s : n.specifiers) {
    if (const auto* named = s.get_if<ImportNamedSpecifier>()) record(named->local);
    else if (const auto* def = s.get_if<ImportDefaultSpecifier>()) record(def->local);
    else record(s.as<ImportStarAsSpecifier>().local);
  }
  if (n.asserts) visit_object_lit(**n.asserts);
}

void DeclaredBindingCollector::visit_ts_type_alias_decl(const TsTypeAliasDecl& n) { record(n.id); }

// An interface is a binding of the bundle as a type alias is (see the renamer's scopes): its
// uses are no free references.
void DeclaredBindingCollector::visit_ts_interface_decl(const TsInterfaceDecl& n) {
  visit::visit_children_with(n, *this);
  record(n.id);
}

// An enum declares its name as a value: left out, its uses would read as free references of
// that name, and the enum would be renamed away from a name nothing else holds.
void DeclaredBindingCollector::visit_ts_enum_decl(const TsEnumDecl& n) {
  visit::visit_children_with(n, *this);
  record(n.id);
}

void DeclaredBindingCollector::visit_named_export(const NamedExport& n) {
  if (n.asserts) visit_object_lit(**n.asserts);
}

void DeclaredBindingCollector::visit_prop_key(const PropKey& n) {
  if (const auto* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void DeclaredBindingCollector::visit_member_key(const MemberKey& n) {
  if (const auto* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

// ---- the choice of names

namespace {

// Whether a binding named `candidate`, declared in `scope`, would capture a free reference of
// the framework's that the scope (or a scope inside it) makes.
bool shadows_framework_ref(const ScopeNode& scope, const Atom& candidate, const NameLimits& limits) {
  auto it = limits.framework_refs.find(candidate);
  if (it == limits.framework_refs.end()) return false;
  for (const IdentKey& ref : it->second)
    if (scope.name_set.contains(ref)) return true;
  return false;
}

}  // namespace

void assign_names(ScopeNode& scope, const NameLimits& limits, ReverseNameMap& taken, bool is_root) {
  List<IdentKey> queue = std::move(scope.rename_queue);
  scope.rename_queue.clear();
  // Per name, where the search for the scope's next binding of that name starts. A candidate
  // refused to one binding is refused to every later one of the scope: the names to avoid stay,
  // and a name taken by a binding of the scope (all of them are in its names) stays taken. So
  // many bindings of one name take one candidate each, not all the refused ones again.
  absl::flat_hash_map<Atom, uint32_t> next_counter;
  for (const IdentKey& id : queue) {
    if (taken.took.contains(id)) continue;
    if (id.sym.str() == "eval") continue;
    uint32_t& counter = next_counter[id.sym];
    while (true) {
      Atom candidate = transforms::rename_candidate(id.sym, counter);
      if (limits.avoid.contains(candidate)) continue;
      if (!is_root && shadows_framework_ref(scope, candidate, limits)) continue;
      if (!scope.can_take_name(id, candidate, taken)) continue;
      taken.add(candidate, id);
      break;
    }
  }
  // The scope's names are asked no more: each child tests its candidates against its own. The
  // outermost scope holds the names of the whole bundle, which go before the children's names
  // are given out.
  decltype(scope.name_set)().swap(scope.name_set);
  for (Box<ScopeNode>& child : scope.child_scopes) assign_names(*child, limits, taken, false);
}

// ---- the runs

namespace {

using FrameworkRefs = absl::flat_hash_map<Atom, std::vector<IdentKey>>;

// The names no binding may receive, of the identifiers `used` read with a context and the
// bindings declared: those of the free references and those of every preserved declaration
// (eval mode). The framework names are left out; their free references go to `refs`.
absl::flat_hash_set<Atom> names_of(const absl::flat_hash_set<IdentKey>& used, const DeclaredBindingCollector& declared,
                                   FrameworkRefs* refs) {
  absl::flat_hash_set<Atom> out;
  auto add = [&](const IdentKey& k, bool free) {
    if (!is_framework_name(k.sym.str())) {
      out.insert(k.sym);
    } else if (free && refs) {
      auto& list = (*refs)[k.sym];
      if (std::find(list.begin(), list.end(), k) == list.end()) list.push_back(k);
    }
  };
  for (const IdentKey& k : used)
    if (!declared.bindings.contains(k)) add(k, !declared.preserved.contains(k));
  for (const IdentKey& k : declared.preserved) add(k, false);
  return out;
}

// The names no binding of a node may receive: those of its free references (identifiers with a
// context that nothing in the node declares) and, in eval mode, those of every declaration
// that must stay (names_of).
template <typename Walk>
absl::flat_hash_set<Atom> names_in_use(Walk&& walk, bool eval_mode, FrameworkRefs* refs) {
  // The walkers are handed to `walk` as visitors of the interface: each learns its own
  // defaults first, so that long chains are walked in one activation.
  transforms::ContextIdentCollector used;
  visit::prime_walk(used);
  walk(used);
  DeclaredBindingCollector declared(eval_mode ? std::optional(HygieneMark::root()) : std::nullopt);
  visit::prime_walk(declared);
  walk(declared);
  return names_of(used.ids, declared, refs);
}

template <typename Walk>
bool contains_eval(Walk&& walk) {
  transforms::EvalCallFinder finder(true);
  visit::prime_walk(finder);
  walk(finder);
  return finder.found;
}

template <typename Walk>
RenameMap run_map(Walk&& walk, const NameLimits& limits, bool is_module,
                  const absl::flat_hash_set<IdentKey>& first = {}) {
  transforms::ScopeBindingCollector scopes(HygieneMark::root(), true);
  scopes.interfaces_bind = true;
  scopes.fold_scopes_without_bindings = true;
  visit::prime_walk(scopes);
  walk(scopes);
  scopes.end_walk();
  scopes.scope.gather_child_names();
  // The top-level bindings that are to keep their names take them before the others.
  if (!first.empty())
    std::stable_partition(scopes.scope.rename_queue.begin(), scopes.scope.rename_queue.end(),
                          [&](const IdentKey& k) { return first.contains(k); });
  ReverseNameMap taken;
  assign_names(scopes.scope, limits, taken, is_module);
  // The name each binding took is what the run renames it to.
  return std::move(taken.took);
}

}  // namespace

void PreservingRenamer::visit_mut_module(Module& m) {
  rename_module(m, [](size_t n, absl::FunctionRef<void(size_t)> f) {
    for (size_t i = 0; i < n; ++i) f(i);
  });
}

namespace {

// What a stretch of the module's items holds: whether it calls eval, the identifiers it reads
// with a context and the bindings it declares (without eval's mode).
struct StretchNames {
  bool eval = false;
  absl::flat_hash_set<IdentKey> used;
  DeclaredBindingCollector declared;
};

// Stretches of the items a module's gathering walks are split into, at most: enough for a pool
// to share, few enough that their sets cost little to join.
constexpr size_t kGatherStretches = 32;

}  // namespace

void PreservingRenamer::rename_module(Module& m, PieceRunner run) {
  auto items = [&](visit::Visit& v) { v.visit_module_items(m.body); };
  // The walks that gather names see each item apart from the others: they go by stretches of
  // items, which `run` may walk side by side, and their findings are joined.
  const size_t stretches = std::min(m.body.size(), kGatherStretches);
  std::vector<StretchNames> found(stretches);
  run(stretches, [&](size_t at) {
    StretchNames& here = found[at];
    transforms::EvalCallFinder eval(true);
    transforms::ContextIdentCollector used;
    visit::prime_walk(eval);
    visit::prime_walk(used);
    visit::prime_walk(here.declared);
    for (size_t i = m.body.size() * at / stretches; i < m.body.size() * (at + 1) / stretches; ++i) {
      eval.visit_module_item(m.body[i]);
      used.visit_module_item(m.body[i]);
      here.declared.visit_module_item(m.body[i]);
    }
    here.eval = eval.found;
    here.used = std::move(used.ids);
  });
  const bool has_eval = std::any_of(found.begin(), found.end(), [](const StretchNames& s) { return s.eval; });
  framework_refs_.clear();
  if (has_eval) {
    // Eval's mode tells the declarations that stay from the others: the module is walked again.
    unresolved_ = names_in_use(items, true, &framework_refs_);
  } else {
    absl::flat_hash_set<IdentKey> used;
    DeclaredBindingCollector declared;
    for (StretchNames& s : found) {
      used.merge(s.used);
      declared.bindings.merge(s.declared.bindings);
    }
    unresolved_ = names_of(used, declared, &framework_refs_);
  }
  held_names_read_free_.clear();
  for (const Atom& name : reserved_)
    if (unresolved_.contains(name)) held_names_read_free_.push_back(name);
  for (const IdentKey& k : kept_)
    if (unresolved_.contains(k.sym)) held_names_read_free_.push_back(k.sym);
  std::sort(held_names_read_free_.begin(), held_names_read_free_.end(),
            [](const Atom& a, const Atom& b) { return a.str() < b.str(); });
  unresolved_.insert(reserved_.begin(), reserved_.end());
  // With eval, code made at run time may name any top-level binding: the module's own run
  // would keep every name, so only the units below get runs.
  if (!has_eval) {
    RenameMap map = run_map(items, NameLimits{unresolved_, framework_refs_}, true, kept_);
    transforms::RenameApplier applier(map);
    visit::visit_mut_with(m, applier);
    return;
  }
  visit_mut_module_items(m.body);
}

template <typename N, typename Scan, typename Apply>
void PreservingRenamer::unit(N& n, Scan&& scan, Apply&& apply) {
  if (contains_eval(scan)) {
    visit::visit_mut_children_with(n, *this);
    return;
  }
  absl::flat_hash_set<Atom> avoid = unresolved_;
  FrameworkRefs refs = framework_refs_;
  for (const Atom& name : names_in_use(scan, false, &refs)) avoid.insert(name);
  RenameMap map = run_map(scan, NameLimits{avoid, refs}, false);
  transforms::RenameApplier applier(map);
  visit::prime_walk(applier);
  apply(applier);
}

void PreservingRenamer::visit_mut_arrow_expr(ArrowExpr& n) {
  unit(n, [&](visit::Visit& v) { v.visit_arrow_expr(n); }, [&](visit::VisitMut& v) { v.visit_mut_arrow_expr(n); });
}

void PreservingRenamer::visit_mut_fn_expr(FnExpr& n) {
  unit(n, [&](visit::Visit& v) { v.visit_fn_expr(n); }, [&](visit::VisitMut& v) { v.visit_mut_fn_expr(n); });
}

void PreservingRenamer::visit_mut_fn_decl(FnDecl& n) {
  // The declared name belongs to the enclosing scope, not to the unit's run.
  unit(n, [&](visit::Visit& v) { v.visit_function(*n.function); }, [&](visit::VisitMut& v) { v.visit_mut_fn_decl(n); });
}

void PreservingRenamer::visit_mut_class_decl(ClassDecl& n) {
  unit(n, [&](visit::Visit& v) { v.visit_class(*n.class_); }, [&](visit::VisitMut& v) { v.visit_mut_class_decl(n); });
}

void PreservingRenamer::visit_mut_getter_prop(GetterProp& n) {
  unit(n, [&](visit::Visit& v) { v.visit_getter_prop(n); }, [&](visit::VisitMut& v) { v.visit_mut_getter_prop(n); });
}

void PreservingRenamer::visit_mut_setter_prop(SetterProp& n) {
  unit(n, [&](visit::Visit& v) { v.visit_setter_prop(n); }, [&](visit::VisitMut& v) { v.visit_mut_setter_prop(n); });
}

void PreservingRenamer::visit_mut_method_prop(MethodProp& n) {
  unit(n, [&](visit::Visit& v) { v.visit_method_prop(n); }, [&](visit::VisitMut& v) { v.visit_mut_method_prop(n); });
}

void PreservingRenamer::visit_mut_constructor(Constructor& n) {
  unit(n, [&](visit::Visit& v) { v.visit_constructor(n); }, [&](visit::VisitMut& v) { v.visit_mut_constructor(n); });
}

void PreservingRenamer::visit_mut_class_method(ClassMethod& n) {
  unit(n, [&](visit::Visit& v) { v.visit_class_method(n); }, [&](visit::VisitMut& v) { v.visit_mut_class_method(n); });
}

void PreservingRenamer::visit_mut_private_method(PrivateMethod& n) {
  unit(n, [&](visit::Visit& v) { v.visit_function(*n.function); },
       [&](visit::VisitMut& v) { v.visit_mut_private_method(n); });
}

}  // namespace zek::bundler
