#include "bundler/ordering.h"

#include <algorithm>
#include <deque>
#include <optional>

#include "common/log.h"
#include "common/scoped.h"
#include "transforms/base/resolver.h"
#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

uint64_t pair_key(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }

const Decl* declaration_of(const ModuleItem& item) {
  if (auto* s = item.get_if<Stmt>()) return s->get_if<Decl>();
  if (auto* ed = item.as<ModuleDecl>().get_if<ExportDecl>()) return &ed->decl;
  return nullptr;
}

// What an item declares: classes, functions, variables, and enums and namespaces (a use of one
// in another module of a cyclic chunk comes after it like a use of any declaration).
void declared_keys(const ModuleItem& item, std::vector<IdentKey>& out, std::vector<IdentKey>* uninitialised) {
  const Decl* d = declaration_of(item);
  if (!d) return;
  if (auto* c = d->get_if<ClassDecl>()) out.push_back(to_key(c->ident));
  else if (auto* f = d->get_if<FnDecl>()) out.push_back(to_key(f->ident));
  else if (auto* v = d->get_if<Box<VarDecl>>()) {
    for (const auto& dd : (*v)->decls) {
      std::vector<std::pair<Atom, HygieneContext>> names;
      transforms::collect_binding_names(dd.name, names);
      for (auto& [sym, ctxt] : names) {
        out.push_back(IdentKey{sym, ctxt});
        if (!dd.init && uninitialised) uninitialised->push_back(IdentKey{sym, ctxt});
      }
    }
  } else if (auto* e = d->get_if<Box<TsEnumDecl>>()) {
    out.push_back(to_key((*e)->id));
  } else if (auto* m = d->get_if<Box<TsModuleDecl>>()) {
    if (auto* id = (*m)->id.get_if<Ident>()) out.push_back(to_key(*id));
  }
}

// An insertion-ordered set of keys.
template <class K>
struct OrderedSet {
  std::vector<K> items;
  absl::flat_hash_set<K> seen;
  bool insert(const K& k) {
    if (!seen.insert(k).second) return false;
    items.push_back(k);
    return true;
  }
  bool contains(const K& k) const { return seen.contains(k); }
};

// The names an item needs while it runs, in first-use order, weak where the need arises only
// in deferred code (function bodies, arrows, methods; not constructors, object accessors,
// property values or static blocks), and the names deferred code declares for itself.
class RequiredIdCollector final : public visit::SkipTypes<visit::Visit> {
 public:
  OrderedSet<std::pair<IdentKey, StatementGraph::Kind>> required;
  absl::flat_hash_set<IdentKey> excluded;

  void insert(const IdentKey& k) { required.insert({k, in_weak_ ? StatementGraph::Kind::Weak : StatementGraph::Kind::Strong}); }

  // A name read is noted on the way in, in the hook: the walk then keeps long chains of
  // members, calls and operators in one activation.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, Ident>();
  void enter_expr(const Expr& e) override {
    if (auto* id = e.get_if<Ident>(); id && !(in_var_decl_ && in_assign_lhs_)) insert(to_key(*id));
  }
  void visit_pat(const Pat& p) override {
    if (auto* b = p.get_if<BindingIdent>()) {
      // A name this very declaration declares.
      if (!(in_var_decl_ && !in_assign_lhs_)) insert(to_key(b->id));
      return;
    }
    visit::visit_children_with(p, *this);
  }
  void visit_assign_expr(const AssignExpr& n) override {
    const bool saved = in_assign_lhs_;
    in_assign_lhs_ = true;
    visit::visit_with(n.left, *this);
    in_assign_lhs_ = false;
    visit_expr(*n.right);
    in_assign_lhs_ = saved;
  }
  void visit_var_declarator(const VarDeclarator& n) override {
    FlagScope declaring(in_var_decl_, true);
    if (in_weak_) {
      std::vector<std::pair<Atom, HygieneContext>> names;
      transforms::collect_binding_names(n.name, names);
      for (auto& [sym, ctxt] : names) excluded.insert(IdentKey{sym, ctxt});
    }
    visit_pat(n.name);
    if (n.init) visit_expr(**n.init);
  }
  void visit_prop(const Prop& p) override {
    if (auto* id = p.get_if<Ident>()) {
      insert(to_key(*id));
      return;
    }
    visit::visit_children_with(p, *this);
  }
  void visit_export_named_specifier(const ExportNamedSpecifier& n) override {
    auto* orig = n.orig.get_if<Ident>();
    if (!orig) stop(std::string(kStringNamesMessage));
    insert(to_key(*orig));
  }
  // An import needs nothing of the chunk.
  void visit_import_decl(const ImportDecl& n) override {
    if (n.asserts) visit::visit_with(**n.asserts, *this);
  }
  void visit_function(const Function& n) override { weak(n); }
  void visit_arrow_expr(const ArrowExpr& n) override { weak(n); }

 private:
  template <class N>
  void weak(const N& n) {
    FlagScope deferred(in_weak_, true);
    visit::visit_children_with(n, *this);
  }
  bool in_weak_ = false;
  bool in_var_decl_ = false;
  bool in_assign_lhs_ = false;
};

// The names whose members or prototype an item sets up (`F.prototype.m = g`, `a.b = c`,
// `Object.assign(F.prototype, o)`): the item then counts as one more declarer of the name.
class MemberInitCollector final : public visit::SkipTypes<visit::Visit> {
 public:
  OrderedSet<IdentKey> accessed;

  void visit_pat(const Pat& p) override {
    FlagScope pattern(in_rhs_, false);
    visit::visit_children_with(p, *this);
  }
  void visit_assign_expr(const AssignExpr& n) override {
    const bool saved = in_rhs_;
    if (auto* pat = n.left.get_if<Box<Pat>>()) {
      visit_pat(**pat);
      if (auto* e = (*pat)->get_if<Box<Expr>>()) check(**e);
    } else {
      const Expr& target = *n.left.as<Box<Expr>>();
      visit::visit_with(target, *this);
      check(target);
    }
    in_rhs_ = true;
    visit::visit_with(*n.right, *this);
    in_rhs_ = saved;
  }
  // The arguments of Object.assign(...) are walked as assigned to (its callee, a read of
  // Object.assign, holds nothing the walk notes); a member read is looked at on the way out.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, CallExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CallExpr, MemberExpr>();
  void enter_expr(const Expr& e) override {
    auto* call = e.get_if<CallExpr>();
    auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
    if (!callee || !is_object_assign(**callee)) return;
    assigns_.push_back({&e, in_object_assign_});
    in_object_assign_ = true;
  }
  void leave_expr(const Expr& e) override {
    if (auto* m = e.get_if<MemberExpr>()) {
      auto* obj = m->obj->get_if<Ident>();
      auto* prop = m->prop.get_if<Ident>();
      if ((!in_rhs_ || in_object_assign_) && obj && prop && prop->sym.str() == "prototype") accessed.insert(to_key(*obj));
    } else if (!assigns_.empty() && assigns_.back().first == &e) {
      in_object_assign_ = assigns_.back().second;
      assigns_.pop_back();
    }
  }

 private:
  // The Object.assign calls being walked, with in_object_assign_ as each found it.
  std::vector<std::pair<const Expr*, bool>> assigns_;
  static bool is_object_assign(const Expr& e) {
    auto* m = e.get_if<MemberExpr>();
    auto* obj = m ? m->obj->get_if<Ident>() : nullptr;
    auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
    return obj && prop && obj->sym.str() == "Object" && prop->sym.str() == "assign";
  }
  void check(const Expr& target) {
    const Expr* e = &target;
    if (!e->is<MemberExpr>()) return;
    while (auto* m = e->get_if<MemberExpr>()) e = m->obj.get();
    if (auto* id = e->get_if<Ident>()) accessed.insert(to_key(*id));
  }
  bool in_object_assign_ = false;
  bool in_rhs_ = false;
};

// Whether an item initialises a variable declared without a value: binds it in a pattern
// (`S = 1`), or passes it where it may be filled in (`(function (S) {})(S || (S = {}))`, the
// form of lowered enums and namespaces).
class LateInitFinder final : public visit::SkipTypes<visit::Visit> {
 public:
  explicit LateInitFinder(IdentKey target) : target_(std::move(target)) {}
  bool found = false;

  void visit_pat(const Pat& p) override {
    if (auto* b = p.get_if<BindingIdent>()) {
      if (to_key(b->id) == target_) found = true;
      return;
    }
    visit::visit_children_with(p, *this);
  }
  void visit_ident(const Ident& n) override {
    if (in_complex_ && to_key(n) == target_) found = true;
  }
  void visit_expr_or_spread(const ExprOrSpread& n) override {
    FlagScope complex(in_complex_, true);
    visit::visit_children_with(n, *this);
  }
  // A member read's object is walked as complex, its computed key as what holds the read:
  // the hooks keep long chains in one activation.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, MemberExpr>();
  void enter_expr(const Expr& e) override {
    auto* m = e.get_if<MemberExpr>();
    if (!m) return;
    reads_.push_back({&*m->obj, in_complex_});
    in_complex_ = true;
  }
  // A member's name is no use of the variable.
  void visit_member_key(const MemberKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, *this);
  }
  void leave_expr(const Expr& e) override {
    if (!reads_.empty() && reads_.back().first == &e) {
      in_complex_ = reads_.back().second;
      reads_.pop_back();
    }
  }

 private:
  IdentKey target_;
  bool in_complex_ = false;
  // The objects of the member reads being walked, until their walk ends, with in_complex_ as
  // the read found it.
  std::vector<std::pair<const Expr*, bool>> reads_;
};

}  // namespace

void StatementGraph::add_edge(uint32_t a, uint32_t b, Kind kind) {
  auto [it, fresh] = edges_.insert_or_assign(pair_key(a, b), kind);
  if (!fresh) return;  // a second edge between the same nodes changes its strength only
  const auto at = static_cast<uint32_t>(edges_.size() - 1);
  adjacency_[a].push_back({b, true, at});
  if (a != b) adjacency_[b].push_back({a, false, at});
}

bool StatementGraph::has_path(uint32_t a, uint32_t b) const {
  if (followed_ != edges_.size()) follow_edges();
  return reached_.contains(pair_key(a, b));
}

void StatementGraph::follow_edges() const {
  // The answers of an edge's pair depend on every edge before it: start over.
  reached_.clear();
  std::vector<std::pair<uint32_t, uint32_t>> order(edges_.size());  // the edges as they came
  for (uint32_t a = 0; a < adjacency_.size(); ++a)
    for (const Neighbour& nb : adjacency_[a])
      if (nb.outgoing) order[nb.edge] = {a, nb.id};
  std::vector<uint32_t> seen(adjacency_.size(), 0);
  uint32_t walk = 0;
  std::vector<uint32_t> met;
  // The nodes met from `start` along the edges of one direction among the first `count` edges,
  // `start` first, into `met`; each marked with the walk's number in `seen`.
  auto walk_from = [&](uint32_t start, bool outgoing, uint32_t count) {
    ++walk;
    met.assign(1, start);
    seen[start] = walk;
    for (size_t i = 0; i < met.size(); ++i)
      for (const Neighbour& nb : adjacency_[met[i]]) {
        if (nb.edge >= count) break;  // a node's edges stand in the order they came
        if (nb.outgoing != outgoing || seen[nb.id] == walk) continue;
        seen[nb.id] = walk;
        met.push_back(nb.id);
      }
  };
  auto joined = [&](uint32_t x, uint32_t y) {
    return edges_.contains(pair_key(x, y)) || edges_.contains(pair_key(y, x));
  };
  // Records the answers the last walk gives for the pairs `node` forms with the nodes an edge
  // joins it to: `node` reaches each of them the walk met (`node_reaches`), or each of them the
  // walk met reaches `node`. Looked at from the smaller side: the walk's nodes or the node's edges.
  auto keep_met = [&](uint32_t node, bool node_reaches) {
    auto keep = [&](uint32_t x) { reached_.insert(node_reaches ? pair_key(node, x) : pair_key(x, node)); };
    if (met.size() < adjacency_[node].size()) {
      for (uint32_t x : met)
        if (x != node && joined(node, x)) keep(x);
    } else {
      for (const Neighbour& nb : adjacency_[node])
        if (nb.id != node && seen[nb.id] == walk) keep(nb.id);
    }
  };
  for (uint32_t e = 0; e < order.size(); ++e) {
    const auto [a, b] = order[e];
    if (!reached_.insert(pair_key(a, b)).second) continue;
    // a reaches what b reaches; what reaches a reaches b.
    walk_from(b, true, e + 1);
    keep_met(a, true);
    walk_from(a, false, e + 1);
    keep_met(b, false);
  }
  followed_ = order.size();
}

std::optional<StatementGraph::Kind> StatementGraph::edge(uint32_t a, uint32_t b) const {
  auto it = edges_.find(pair_key(a, b));
  if (it == edges_.end()) return std::nullopt;
  return it->second;
}

StatementGraph build_statement_graph(const List<ModuleItem>& items, const absl::flat_hash_set<IdentKey>* made_early) {
  const auto n = static_cast<uint32_t>(items.size());
  StatementGraph g(n);
  absl::flat_hash_map<IdentKey, std::vector<uint32_t>> declaring;
  // A later declaration without a value of the same name takes the place of an earlier one.
  std::vector<std::pair<IdentKey, uint32_t>> uninitialised;
  std::vector<IdentKey> keys, no_value;
  for (uint32_t i = 0; i < n; ++i) {
    keys.clear();
    no_value.clear();
    declared_keys(items[i], keys, &no_value);
    for (auto& k : keys) declaring[k].push_back(i);
    for (auto& k : no_value) {
      auto at = std::find_if(uninitialised.begin(), uninitialised.end(), [&](const auto& e) { return e.first == k; });
      if (at == uninitialised.end()) uninitialised.emplace_back(k, i);
      else at->second = i;
    }
    MemberInitCollector members;
    visit::visit_with(items[i], members);
    for (const IdentKey& k : members.accessed.items) {
      auto it = declaring.find(k);
      if (it == declaring.end()) continue;
      for (uint32_t d : it->second)
        if (d != i) g.add_edge(i, d, StatementGraph::Kind::Strong);
      if (std::find(it->second.begin(), it->second.end(), i) == it->second.end()) it->second.push_back(i);
    }
  }
  for (const auto& [k, d] : uninitialised)
    for (uint32_t j = d + 1; j < n; ++j) {
      LateInitFinder f(k);
      visit::visit_with(items[j], f);
      if (!f.found) continue;
      declaring[k].push_back(j);
      break;
    }
  auto made_ahead = [&](const ModuleItem& item) {
    if (!made_early || made_early->empty()) return false;
    keys.clear();
    declared_keys(item, keys, nullptr);
    return std::any_of(keys.begin(), keys.end(), [&](const IdentKey& k) { return made_early->contains(k); });
  };
  auto is_function = [&](uint32_t d) {
    const Decl* decl = declaration_of(items[d]);
    return decl && decl->is<FnDecl>();
  };
  for (uint32_t i = 0; i < n; ++i) {
    RequiredIdCollector c;
    visit::visit_with(items[i], c);
    const bool ahead = made_ahead(items[i]);
    for (const auto& [key, kind] : c.required.items) {
      if (c.excluded.contains(key)) continue;
      auto it = declaring.find(key);
      if (it == declaring.end()) continue;
      for (uint32_t d : it->second)
        if (d != i && (!ahead || is_function(d))) g.add_edge(i, d, kind);
    }
  }
  return g;
}

ChunkPlan plan_modules(ModuleId entry, absl::FunctionRef<std::vector<ModuleId>(ModuleId)> deps_of) {
  ChunkPlan p;
  p.entry = entry;
  std::vector<ModuleId> path{entry};
  // Where each module stands on the path, latest last.
  absl::flat_hash_map<ModuleId, std::vector<uint32_t>> on_path{{entry, {0}}};
  absl::flat_hash_set<ModuleId> visited;
  absl::flat_hash_set<std::pair<ModuleId, ModuleId>> walked;
  // A cycle whose modules all stand in one cycle listed before it adds nothing to the groups
  // module_groups makes (each of its modules meets the earlier cycle first, which brings in all
  // of them), and is left out. Two cheap tests find most such cycles:
  // - `covered`: the last cycle met, path[start, end), listed or not, while the path still holds
  //   it (it has not been cut below `end` since). A module whose dependencies stand on the path
  //   meets a cycle for each of them, all ending at the path's end, and one that starts inside
  //   the covered stretch holds only modules it holds. Without this, a barrel module whose
  //   modules import it back would list cycles holding the cube of their number in all.
  // - `widest`: the modules of the listed cycle that holds the most. In one large import cycle
  //   most of the cycles met lie inside it.
  struct Stretch {
    size_t start = 0, end = 0;
  };
  std::optional<Stretch> covered;
  absl::flat_hash_set<ModuleId> widest;
  // The walk keeps an explicit stack (a long import chain does not deepen the native stack):
  // each frame is a module and the index of its next dependency.
  struct Frame {
    ModuleId id;
    std::vector<ModuleId> deps;
    size_t next = 0;
  };
  std::vector<Frame> stack;
  auto enter = [&](ModuleId m) {
    if (visited.contains(m)) {
      auto at = on_path.find(m);
      if (at != on_path.end() && !at->second.empty()) {
        const size_t start = at->second.back();
        const auto first = path.begin() + static_cast<ptrdiff_t>(start);
        if (!covered || covered->end != path.size() || start < covered->start) {
          covered = Stretch{start, path.size()};
          if (!std::all_of(first, path.end(), [&](ModuleId x) { return widest.contains(x); })) {
            const auto& cycle = p.cycles.emplace_back(first, path.end());
            absl::flat_hash_set<ModuleId> members(cycle.begin(), cycle.end());
            if (members.size() > widest.size()) widest = std::move(members);
          }
        }
      }
    }
    ModuleId last = path.back();
    if (!walked.insert({last, m}).second) return;
    on_path[m].push_back(static_cast<uint32_t>(path.size()));
    path.push_back(m);
    if (visited.insert(m).second) p.all.push_back(m);
    p.graph.add_node(m);
    stack.push_back(Frame{m, deps_of(m)});
  };
  enter(entry);
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.next == f.deps.size()) {
      stack.pop_back();
      on_path[path.back()].pop_back();
      path.pop_back();
      if (covered && path.size() < covered->end) covered.reset();
      continue;
    }
    ModuleId dep = f.deps[f.next++];
    ModuleId from = f.id;
    if (!p.graph.has_edge(from, dep)) p.graph.add_edge(from, dep);
    enter(dep);
  }
  return p;
}

std::vector<std::vector<ModuleId>> module_groups(std::vector<ModuleId> initial, const ModuleGraph& graph,
                                                 const std::vector<std::vector<ModuleId>>& cycles) {
  std::deque<ModuleId> queue(initial.begin(), initial.end());
  absl::flat_hash_set<ModuleId> emitted;
  absl::flat_hash_set<ModuleId> retried;
  // Modules put back behind their imports since the last group: one coming back again stands
  // in a cycle the cycle list does not cover, and goes alone.
  absl::flat_hash_set<ModuleId> deferred;
  std::vector<std::vector<ModuleId>> groups;
  auto out_of = [&](ModuleId id) {
    std::vector<ModuleId> out;
    for (const auto& nb : graph.neighbours(id))
      if (nb.outgoing) out.push_back(nb.id);
    return out;
  };
  // The listed cycles that hold each module, in the list's order.
  absl::flat_hash_map<ModuleId, std::vector<uint32_t>> cycles_of;
  for (uint32_t c = 0; c < cycles.size(); ++c)
    for (ModuleId x : cycles[c]) {
      auto& of = cycles_of[x];
      if (of.empty() || of.back() != c) of.push_back(c);
    }
  // Per collection below: the collection that last put a cycle's members in its group (stamped
  // with its number, so that it needs no clearing), and from then on how far from the cycle's
  // start every member is visited.
  std::vector<uint32_t> cycle_stamp(cycles.size(), 0);
  std::vector<size_t> cursor(cycles.size(), 0);
  uint32_t collection = 0;
  // The members of every listed cycle that holds `id`, then, member by member, what the same
  // collection gives for each member not yet visited (depth first; each module visited once).
  // That is the members in the order a depth-first walk meets their cycles: each module, when
  // visited, adds the cycles that hold it, then visits their members in turn. A cycle already
  // added adds nothing, and a member before a cycle's cursor is visited already, so one large
  // cycle is walked once rather than once per member.
  auto related = [&](ModuleId id) {
    ++collection;
    OrderedSet<ModuleId> group;
    absl::flat_hash_set<ModuleId> visited;
    struct Frame {
      const std::vector<uint32_t>* cycles;  // the cycles that hold the module
      size_t cycle = 0;                     // the one whose members are being visited
      size_t next = 0;                      // the next member of it to visit
    };
    static const std::vector<uint32_t> kNone;
    std::vector<Frame> stack;
    auto open = [&](ModuleId m) {
      visited.insert(m);
      auto found = cycles_of.find(m);
      const std::vector<uint32_t>& holding = found == cycles_of.end() ? kNone : found->second;
      for (uint32_t c : holding) {
        if (cycle_stamp[c] == collection) continue;
        cycle_stamp[c] = collection;
        cursor[c] = 0;
        for (ModuleId x : cycles[c]) group.insert(x);
      }
      stack.push_back(Frame{&holding});
    };
    open(id);
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.cycle == f.cycles->size()) {
        stack.pop_back();
        continue;
      }
      const uint32_t c = (*f.cycles)[f.cycle];
      const std::vector<ModuleId>& members = cycles[c];
      size_t at = std::max(f.next, cursor[c]);
      while (at < members.size() && visited.contains(members[at])) {
        if (cursor[c] == at) cursor[c] = at + 1;
        ++at;
      }
      if (at == members.size()) {
        ++f.cycle;
        f.next = 0;
        continue;
      }
      f.next = at + 1;
      if (cursor[c] == at) cursor[c] = at + 1;
      open(members[at]);  // `f` is not used past this point: the stack may move
    }
    return group;
  };
  auto emit = [&](std::vector<ModuleId> group) {
    for (ModuleId m : group) emitted.insert(m);
    retried.clear();
    deferred.clear();
    groups.push_back(std::move(group));
  };
  while (!queue.empty()) {
    ModuleId id = queue.front();
    queue.pop_front();
    if (emitted.contains(id)) continue;
    std::vector<ModuleId> deps;
    for (ModuleId d : out_of(id))
      if (!emitted.contains(d)) deps.push_back(d);
    if (deps.empty()) {
      emit({id});
      continue;
    }
    OrderedSet<ModuleId> members = related(id);
    std::vector<ModuleId> group(members.items.rbegin(), members.items.rend());
    if (group.empty()) {
      if (!deferred.insert(id).second) {
        emit({id});
        continue;
      }
      queue.push_front(id);
      for (auto it = deps.rbegin(); it != deps.rend(); ++it) queue.push_front(*it);
      continue;
    }
    std::vector<ModuleId> outside;
    for (ModuleId m : group)
      for (ModuleId d : out_of(m))
        if (!emitted.contains(d) && !members.contains(d)) outside.push_back(d);
    if (!outside.empty()) {
      if (retried.insert(id).second) {
        queue.push_front(id);
        for (auto it = outside.rbegin(); it != outside.rend(); ++it) queue.push_front(*it);
        continue;
      }
      // The modules outside lead back into the cycle: they join its group.
      log_event(LogLevel::Info, "zek_bundler::modules::sort::chunk", "Using slow, fallback logic for topological sorting");
      for (ModuleId d : outside)
        if (members.insert(d)) group.push_back(d);
    }
    emit(std::move(group));
  }
  return groups;
}

bool is_injected_item(const ModuleItem& item, HygieneContext injected) {
  if (auto* s = item.get_if<Stmt>()) {
    auto* d = s->get_if<Decl>();
    auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
    return v && (*v)->span.ctxt == injected;
  }
  auto* named = item.as<ModuleDecl>().get_if<NamedExport>();
  return named && named->span.ctxt == injected;
}

namespace {

bool is_export_list(const ModuleItem& item) {
  const auto* d = item.get_if<ModuleDecl>();
  return d && d->is<NamedExport>();
}

struct IgnoreFlags {
  bool all = false;
  bool weak = false;
};

IgnoreFlags ignore_flags(const ModuleItem& item) {
  const Decl* d = declaration_of(item);
  if (!d) return {};
  if (d->is<FnDecl>()) return {true, true};
  if (auto* c = d->get_if<ClassDecl>()) return c->class_->super_class ? IgnoreFlags{false, true} : IgnoreFlags{true, true};
  return {};
}

struct Range {
  uint32_t start, end;  // [start, end)
  bool contains(uint32_t i) const { return i >= start && i < end; }
};

// The order of a chunk's items.
std::vector<uint32_t> statement_order(const List<ModuleItem>& items, const std::vector<Range>& modules,
                                      Range injected, const StatementGraph& g) {
  const auto n = static_cast<uint32_t>(items.size());
  std::deque<uint32_t> stack;
  for (const Range& r : modules) stack.push_back(r.start);
  for (const Range& r : modules)
    for (uint32_t i = r.start; i < r.end; ++i) stack.push_back(i);
  for (uint32_t i = injected.start; i < injected.end; ++i) stack.push_back(i);
  std::vector<bool> emitted(n, false);
  uint32_t emitted_count = 0;
  absl::flat_hash_set<uint64_t> detour;
  std::vector<uint32_t> order;
  // The module range that holds item i, if any: the ranges stand in order, apart, none empty.
  auto range_of = [&](uint32_t i) -> const Range* {
    auto after =
        std::upper_bound(modules.begin(), modules.end(), i, [](uint32_t x, const Range& r) { return x < r.start; });
    if (after == modules.begin()) return nullptr;
    const Range* r = &*std::prev(after);
    return r->contains(i) ? r : nullptr;
  };
  auto pull_injected_needing = [&](uint32_t i) {
    for (const auto& nb : g.neighbours(i))
      if (!nb.outgoing && injected.contains(nb.id) && !emitted[nb.id]) stack.push_front(nb.id);
  };
  auto emit = [&](uint32_t i) {
    emitted[i] = true;
    ++emitted_count;
    order.push_back(i);
  };
  // Per module range, the first item not yet emitted: the search for an earlier item still to
  // come starts there, not at the range's start, so a range emitted in order costs its length
  // once rather than its square.
  std::vector<uint32_t> first_open;
  first_open.reserve(modules.size());
  for (const Range& r : modules) first_open.push_back(r.start);
  // Injected items that need each other in a cycle would come back without end: after this
  // many steps the rest goes in index order.
  const uint64_t budget = (uint64_t{n} + 1) * (uint64_t{n} + 1) * 4 + 64;
  uint64_t steps = 0;
  while (emitted_count < n && !stack.empty() && ++steps < budget) {
    uint32_t i = stack.front();
    stack.pop_front();
    if (emitted[i]) continue;
    const Range* range = range_of(i);
    const bool is_inj = injected.contains(i);
    std::vector<uint32_t> candidates;
    for (const auto& nb : g.neighbours(i)) {
      if (!nb.outgoing) continue;
      uint32_t d = nb.id;
      if (range && range->contains(d)) continue;
      if (!is_inj && g.has_path(d, i) && !detour.insert(pair_key(i, d)).second) continue;
      if (emitted[d]) continue;
      candidates.push_back(d);
    }
    if (!candidates.empty()) {
      const IgnoreFlags flags = ignore_flags(items[i]);
      std::vector<uint32_t> push;
      for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        uint32_t d = *it;
        if (std::find(push.begin(), push.end(), d) != push.end()) continue;
        bool ignorable = flags.all || (flags.weak && g.edge(i, d) == StatementGraph::Kind::Weak);
        if (ignorable && g.has_path(d, i)) continue;
        push.push_back(d);
      }
      if (!push.empty()) {
        stack.push_front(i);
        for (uint32_t d : push) stack.push_front(d);
        continue;
      }
    }
    if (!range) {
      pull_injected_needing(i);
      emit(i);
      continue;
    }
    bool deferred = false;
    uint32_t& open = first_open[static_cast<size_t>(range - modules.data())];
    while (open < range->end && emitted[open]) ++open;
    for (uint32_t j = open; j < range->end; ++j) {
      if (emitted[j] || j == i) continue;
      if (j > i) break;
      if (!detour.insert(pair_key(i, j)).second) continue;
      pull_injected_needing(i);
      stack.push_front(i);
      stack.push_front(j);
      deferred = true;
      break;
    }
    if (!deferred) emit(i);
  }
  for (uint32_t i = 0; i < n; ++i)
    if (!emitted[i]) order.push_back(i);
  return order;
}

// Whether a declaration computes something when its module runs: a function, a type, a class
// whose definition runs nothing and a variable set to a value that computes nothing do not.
bool declaration_runs_code(const Decl& d, const utils::PurityContext& ctx) {
  switch (d.kind()) {
    case Decl::Kind::Fn:
    case Decl::Kind::TsInterface:
    case Decl::Kind::TsTypeAlias: return false;
    case Decl::Kind::Class: return utils::class_may_have_side_effects(*d.as<ClassDecl>().class_, ctx);
    case Decl::Kind::Var:
      for (const VarDeclarator& v : d.as<Box<VarDecl>>()->decls)
        if (v.init && utils::may_have_side_effects(**v.init, ctx)) return true;
      return false;
    case Decl::Kind::TsEnum:
      for (const TsEnumMember& m : d.as<Box<TsEnumDecl>>()->members)
        if (m.init && utils::may_have_side_effects(**m.init, ctx)) return true;
      return false;
    case Decl::Kind::TsModule: return !d.as<Box<TsModuleDecl>>()->declare;
    default: return true;
  }
}

}  // namespace

bool runs_code(const ModuleItem& item, const utils::PurityContext& ctx) {
  if (const Stmt* s = item.get_if<Stmt>()) {
    if (s->is<EmptyStmt>()) return false;
    const Decl* d = s->get_if<Decl>();
    return !d || declaration_runs_code(*d, ctx);
  }
  const ModuleDecl& m = item.as<ModuleDecl>();
  switch (m.kind()) {
    case ModuleDecl::Kind::Import:
    case ModuleDecl::Kind::ExportNamed:
    case ModuleDecl::Kind::ExportAll: return false;
    case ModuleDecl::Kind::ExportDecl: return declaration_runs_code(m.as<ExportDecl>().decl, ctx);
    case ModuleDecl::Kind::ExportDefaultExpr: return utils::may_have_side_effects(*m.as<ExportDefaultExpr>().expr, ctx);
    case ModuleDecl::Kind::ExportDefaultDecl: {
      const DefaultExportDecl& d = m.as<ExportDefaultDecl>().decl;
      if (const auto* c = d.get_if<ClassExpr>()) return utils::class_may_have_side_effects(*c->class_, ctx);
      return false;
    }
    default: return true;
  }
}

absl::flat_hash_map<ModuleId, uint32_t> evaluation_order(ModuleId entry, const ModuleGraph& graph) {
  absl::flat_hash_map<ModuleId, uint32_t> rank;
  absl::flat_hash_set<ModuleId> entered{entry};
  std::vector<std::pair<ModuleId, size_t>> stack{{entry, 0}};
  while (!stack.empty()) {
    auto& [id, next] = stack.back();
    const auto& neighbours = graph.neighbours(id);
    while (next < neighbours.size() && (!neighbours[next].outgoing || entered.contains(neighbours[next].id))) ++next;
    if (next == neighbours.size()) {
      rank.emplace(id, static_cast<uint32_t>(rank.size()));
      stack.pop_back();
      continue;
    }
    const ModuleId dep = neighbours[next++].id;
    entered.insert(dep);
    stack.push_back({dep, 0});
  }
  return rank;
}

namespace {

// In `order`, the first item that runs code of a module the sources run after the module of an
// item that runs code later: that item and the later one. `rank` gives each item's module's
// place in the sources' order, none for an item that runs no code of its own.
std::optional<std::pair<uint32_t, uint32_t>> first_out_of_order(const std::vector<uint32_t>& order,
                                                                const std::vector<std::optional<uint32_t>>& rank) {
  std::optional<uint32_t> latest;  // of the items so far, the one of the module the sources run last
  for (uint32_t i : order) {
    if (!rank[i]) continue;
    if (latest && *rank[i] < *rank[*latest]) return std::pair{*latest, i};
    if (!latest || *rank[i] > *rank[*latest]) latest = i;
  }
  return std::nullopt;
}

}  // namespace

List<ModuleItem> sort_items(MergedModules& record, ModuleId entry, const ModuleGraph& graph,
                            const std::vector<std::vector<ModuleId>>& cycles,
                            const absl::flat_hash_set<IdentKey>* made_early) {
  // Each module's items: its prepended items, its body, its appended items.
  absl::flat_hash_map<ModuleId, List<ModuleItem>> by_module;
  OrderedSet<ModuleId> initial;
  initial.insert(entry);
  // A module's first list is taken over whole, not copied item by item: a large module's items
  // are then in one list, not in two.
  size_t count = 0;
  auto take = [&](ModuleId id, List<ModuleItem>& items) {
    count += items.size();
    auto& mine = by_module[id];
    if (mine.empty()) {
      mine = std::move(items);
    } else {
      for (auto& i : items) mine.push_back(std::move(i));
      List<ModuleItem>().swap(items);
    }
    initial.insert(id);
  };
  // Modules queue in the record's order; a module's items are its prepended items, its body and
  // its appended items.
  for (auto& [id, m] : record.modules) initial.insert(id);
  for (auto& [id, items] : record.prepended) take(id, items);
  for (auto& [id, m] : record.modules) take(id, m.body);
  for (auto& [id, items] : record.appended) take(id, items);

  // Modules that import each other are one group, whose items are ordered each after what it
  // needs, the entry's module first. Where that runs the code of two of them in another order
  // than the sources do, or sets what code needs before the sources would (they would read it
  // unset, or throw), the group's items are written as the sources run them instead: module
  // after module in the sources' order, each in its own order. Where even that cannot keep the
  // order (a namespace object the bundle builds needs a later module's binding), the bundle is
  // refused there.
  std::optional<absl::flat_hash_map<ModuleId, uint32_t>> ranks;
  utils::PurityContext purity;
  purity.unresolved_refs_are_pure = true;
  purity.exact_definitions = true;
  auto rank_of = [&](ModuleId id) -> std::optional<uint32_t> {
    auto at = ranks->find(id);
    if (at == ranks->end()) return std::nullopt;
    return at->second;
  };
  // The place in the sources' order of the module of each item that runs code, none for others.
  auto code_ranks = [&](const List<ModuleItem>& items, const std::vector<Range>& rs, const std::vector<ModuleId>& ids) {
    std::vector<std::optional<uint32_t>> r(items.size());
    for (size_t m = 0; m < rs.size(); ++m)
      if (auto rank = rank_of(ids[m]))
        for (uint32_t i = rs[m].start; i < rs[m].end; ++i)
          if (runs_code(items[i], purity)) r[i] = rank;
    return r;
  };
  // Whether a variable or class is needed, while it runs, by code of a module the sources run
  // before the variable's own (where the declaration needs that code back, no order sets it
  // first, in the bundle as in the sources).
  auto set_early = [&](const List<ModuleItem>& items, const std::vector<Range>& rs, const std::vector<ModuleId>& ids,
                       const StatementGraph& g) {
    for (size_t m = 0; m < rs.size(); ++m) {
      const std::optional<uint32_t> rank = rank_of(ids[m]);
      if (!rank) continue;
      for (uint32_t d = rs[m].start; d < rs[m].end; ++d) {
        const Decl* decl = declaration_of(items[d]);
        if (!decl || !(decl->is<Box<VarDecl>>() || decl->is<ClassDecl>())) continue;
        for (const auto& nb : g.neighbours(d)) {
          if (nb.outgoing || g.edge(nb.id, d) != StatementGraph::Kind::Strong || g.has_path(d, nb.id)) continue;
          const auto user = std::upper_bound(rs.begin(), rs.end(), nb.id,
                                             [](uint32_t x, const Range& r) { return x < r.start; });
          if (user == rs.begin() || !std::prev(user)->contains(nb.id)) continue;
          const std::optional<uint32_t> user_rank = rank_of(ids[static_cast<size_t>(std::prev(user) - rs.begin())]);
          if (user_rank && *user_rank < *rank) return true;
        }
      }
    }
    return false;
  };
  // Whether the chunk holds a namespace object code reads before its module ran: the bindings
  // it describes are set where the sources set them, not ahead for the object.
  auto made_ahead_in = [&](const List<ModuleItem>& items, Range injected) {
    if (!made_early || made_early->empty()) return false;
    std::vector<IdentKey> keys;
    for (uint32_t i = injected.start; i < injected.end; ++i) declared_keys(items[i], keys, nullptr);
    return std::any_of(keys.begin(), keys.end(), [&](const IdentKey& k) { return made_early->contains(k); });
  };
  auto keep_evaluation_order = [&](List<ModuleItem>& chunk, const std::vector<Range>& rs, Range& injected,
                                   const StatementGraph& first_graph, std::vector<uint32_t> order,
                                   const std::vector<ModuleId>& ids) {
    if (!ranks) ranks = evaluation_order(entry, graph);
    std::vector<std::optional<uint32_t>> item_ranks = code_ranks(chunk, rs, ids);
    if (!first_out_of_order(order, item_ranks) && !set_early(chunk, rs, ids, first_graph) && !made_ahead_in(chunk, injected))
      return order;
    std::vector<size_t> by_rank(rs.size());
    for (size_t m = 0; m < rs.size(); ++m) by_rank[m] = m;
    std::stable_sort(by_rank.begin(), by_rank.end(), [&](size_t a, size_t b) {
      return rank_of(ids[a]).value_or(UINT32_MAX) < rank_of(ids[b]).value_or(UINT32_MAX);
    });
    List<ModuleItem> again;
    again.reserve(chunk.size());
    std::vector<std::optional<uint32_t>> again_ranks;
    again_ranks.reserve(chunk.size());
    for (size_t m : by_rank)
      for (uint32_t i = rs[m].start; i < rs[m].end; ++i) {
        again.push_back(std::move(chunk[i]));
        again_ranks.push_back(item_ranks[i]);
      }
    // One range: the modules' items keep the order they now stand in.
    const std::vector<Range> one{Range{0, static_cast<uint32_t>(again.size())}};
    Range again_injected{static_cast<uint32_t>(again.size()), 0};
    for (uint32_t i = injected.start; i < injected.end; ++i) {
      again.push_back(std::move(chunk[i]));
      again_ranks.emplace_back();
    }
    again_injected.end = static_cast<uint32_t>(again.size());
    chunk = std::move(again);
    injected = again_injected;
    StatementGraph g = build_statement_graph(chunk, made_early);
    order = statement_order(chunk, one, injected, g);
    if (auto bad = first_out_of_order(order, again_ranks))
      stop_at(Diagnostic::error("modules that import each other cannot run in the bundle in the order the sources run "
                                "them: this would run before code that the sources run first")
                  .with_span(span_of(chunk[bad->first]))
                  .span_note(span_of(chunk[bad->second]), "the code that the sources run first"));
    return order;
  };

  List<ModuleItem> out;
  out.reserve(count);
  for (const auto& group : module_groups(std::move(initial.items), graph, cycles)) {
    std::vector<std::pair<ModuleId, List<ModuleItem>*>> members;
    for (auto it = group.rbegin(); it != group.rend(); ++it) {
      auto found = by_module.find(*it);
      if (found == by_module.end()) continue;
      std::erase_if(found->second, [](const ModuleItem& i) {
        auto* s = i.get_if<Stmt>();
        return s && s->is<EmptyStmt>();
      });
      if (!found->second.empty()) members.emplace_back(*it, &found->second);
    }
    if (members.empty()) continue;
    bool leaf = group.size() == 1 && std::none_of(graph.neighbours(group[0]).begin(), graph.neighbours(group[0]).end(),
                                                  [](const ModuleGraph::Neighbour& nb) { return nb.outgoing; });
    if (leaf) {
      for (auto& i : *members[0].second) out.push_back(std::move(i));
      continue;
    }
    List<ModuleItem> chunk;
    std::vector<Range> ranges;
    std::vector<ModuleId> member_ids;  // the module of each range
    List<ModuleItem> injected_items;
    for (auto& [id, items] : members) {
      Range r{static_cast<uint32_t>(chunk.size()), 0};
      for (auto& i : *items) {
        if (is_injected_item(i, record.injected_ctxt)) injected_items.push_back(std::move(i));
        else chunk.push_back(std::move(i));
      }
      r.end = static_cast<uint32_t>(chunk.size());
      if (r.end > r.start) {
        ranges.push_back(r);
        member_ids.push_back(id);
      }
    }
    Range injected{static_cast<uint32_t>(chunk.size()), 0};
    for (auto& i : injected_items) chunk.push_back(std::move(i));
    injected.end = static_cast<uint32_t>(chunk.size());
    // The items of one module keep their order among themselves, and an export list declares
    // nothing, so no item needs one: a module whose injected items are all export lists stands
    // as it is, the lists after the declarations they name.
    if (ranges.size() <= 1 && std::all_of(chunk.begin() + injected.start, chunk.end(), is_export_list)) {
      for (auto& i : chunk) out.push_back(std::move(i));
      continue;
    }
    StatementGraph g = build_statement_graph(chunk, made_early);
    std::vector<uint32_t> order = statement_order(chunk, ranges, injected, g);
    if (ranges.size() > 1) order = keep_evaluation_order(chunk, ranges, injected, g, std::move(order), member_ids);
    for (uint32_t i : order) out.push_back(std::move(chunk[i]));
  }
  return out;
}

}  // namespace zek::bundler
