// The dead-code elimination's driver and removal walk: each iteration analyses the module,
// then removes the bindings (and the assignments to them) that have no uses left.
#include "transforms/optimization/dce.h"

#include <optional>
#include <string_view>

#include "ast/span.h"
#include "common/kept_memory.h"
#include "common/scoped.h"
#include "transforms/base/helpers.h"
#include "utils/expr_predicates.h"

namespace zek::opt {

using namespace zek::ast;

namespace {

class FlagScope {
 public:
  FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~FlagScope() { flag_ = saved_; }

 private:
  bool& flag_;
  bool saved_;
};

bool is_empty_stmt(const Stmt& s) {
  return s.is<EmptyStmt>() || (s.is<BlockStmt>() && s.as<BlockStmt>().stmts.empty());
}

bool is_removable_item(const Stmt& s) { return is_empty_stmt(s); }
bool is_removable_item(const ModuleItem& it) {
  const Stmt* s = it.get_if<Stmt>();
  return s && is_empty_stmt(*s);
}

Stmt* stmt_of(Stmt& s) { return &s; }
Stmt* stmt_of(ModuleItem& it) { return it.get_if<Stmt>(); }

bool is_use_asm(const Stmt* s) {
  if (!s) return false;
  const ExprStmt* es = s->get_if<ExprStmt>();
  if (!es || !is_str_lit(*es->expr)) return false;
  return es->expr->as<Lit>().as<Str>().value.str() == "use asm";
}

const Ident* assign_target_ident(AssignLeft& left) {
  if (Box<Expr>* e = left.get_if<Box<Expr>>()) return (*e)->get_if<Ident>();
  Pat& p = *left.as<Box<Pat>>();
  if (const BindingIdent* b = p.get_if<BindingIdent>()) return &b->id;
  if (Box<Expr>* e = p.get_if<Box<Expr>>()) return (*e)->get_if<Ident>();
  return nullptr;
}

bool is_invalid_target(const AssignLeft& left) {
  if (const Box<Expr>* e = left.get_if<Box<Expr>>()) return (*e)->is<Invalid>();
  return left.as<Box<Pat>>()->is<Invalid>();
}

constexpr std::string_view kOverload = "__overload__";

// The name a `name__overload__N` binding overloads, which decides whether it goes: it has no
// counts of its own. None for any other name.
std::optional<std::string_view> overloaded_name(const Atom& sym) {
  // An inline atom holds at most 7 bytes: too short for the marker (most names are).
  if (sym.kind() == Atom::Kind::Inline) return std::nullopt;
  const std::string_view text = sym.str();
  const size_t p = text.find(kOverload);
  if (p == std::string_view::npos) return std::nullopt;
  return text.substr(0, p);
}

ExprContext initialiser_context(const DceConfig& config, HygieneMark unresolved_mark) {
  if (!config.assume_pure || !config.keep_initialiser_effects)
    return make_expr_context(unresolved_mark, config.pure_names, config.assume_pure);
  ExprContext ctx = make_expr_context(unresolved_mark, config.pure_names, false);
  ctx.exact_definitions = true;
  ctx.pure_constructors = config.pure_constructors;
  return ctx;
}

}  // namespace

DeadCodeEliminator::DeadCodeEliminator(DceConfig cfg, HygieneMark unresolved_mark, Tables* tables)
    : expr_ctx(make_expr_context(unresolved_mark, cfg.pure_names, cfg.assume_pure)),
      decl_ctx(initialiser_context(cfg, unresolved_mark)),
      config(std::move(cfg)),
      data(std::make_shared<DceData>()),
      declared_names(std::make_shared<IdentKeySet>()),
      retained_(config.retained_names.begin(), config.retained_names.end()),
      own_tables_(tables ? nullptr : std::make_unique<Tables>()),
      tables_(tables ? *tables : *own_tables_) {}

std::shared_ptr<DceData> DeadCodeEliminator::empty_analysis() {
  for (const std::shared_ptr<DceData>& d : tables_.analyses) {
    if (d.use_count() == 1) {
      d->clear();
      return d;
    }
  }
  return tables_.analyses.emplace_back(std::make_shared<DceData>());
}

void DeadCodeEliminator::Tables::drop_names() {
  for (const std::shared_ptr<DceData>& d : analyses) d->clear();
  scratch.clear();
}

size_t DeadCodeEliminator::Tables::bytes() const {
  size_t n = scratch.bytes();
  for (const std::shared_ptr<DceData>& d : analyses) n += sizeof(DceData) + d->bytes();
  auto held = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return n + held(analyses) + held(removed_uses) + held(journal) + held(touched) + held(kept_decls) + held(skips) +
         held(live_regions) + held(kept_nodes) + held(chains.left) + held(chains.binding) + held(chains.first) + held(chains.pieces_of) +
         held(chains.work) + held(chains.untaken) + held(chains.nested_from) + held(chains.pending) + held(chains.outside) + held(chains.followed) +
         held(chains.group_first) + held(chains.members) + held(chains.inside);
}

void DeadCodeEliminator::reset() {
  ++iteration;
  changed = false;
  previous_data_ = std::move(data);
  data = std::make_shared<DceData>();
}

void DeadCodeEliminator::run_on_module(Module& m) {
  visit::prime_walk(*this);
  // The last walk's removals left no binding that could go now: the analysis would find
  // nothing new, and the walk would change nothing.
  if (settled_) {
    settled_ = false;
    return;
  }
  module_items_ = &m.body;
  std::shared_ptr<DceData> fresh = empty_analysis();
  // Each iteration meets about the bindings the last one met.
  if (previous_data_ && !previous_data_->node_keys.empty()) fresh->reserve_like(*previous_data_);
  else if (m.span.hi.value < SourcePos::kReservedStart && m.span.hi.value > m.span.lo.value)
    fresh->reserve_for_source(m.span.hi.value - m.span.lo.value);
  if (item_runner) analyze_usage(m.body, *fresh, *item_runner);
  else analyze_usage(m.body, *fresh);
  discount_closed_cycles(*fresh);
  mark_dead_chains(*fresh, m.body);
  data = std::move(fresh);
  // After the first iteration only a binding whose counts changed can lead to a removal:
  // every other decision comes out as it did, and it kept what it met.
  if (iteration > 1 && previous_data_ && !has_new_candidate(*previous_data_)) return;
  plan_skips();
  start_removal_record();
  // The walk injects no helpers; a record of its own keeps anything it might mark away from
  // the module's record.
  transforms::Helpers helpers(true);
  transforms::HelpersScope helpers_scope(helpers);
  // The nodes the removals free are freed as one drop: what they owe their memory chunks is
  // settled once, not after each of them.
  DropBatch batch;
  visit_mut_module_items(m.body);
  module_items_ = nullptr;
  if (changed && removals_exact_) settled_ = !removals_leave_candidate();
}

namespace {

// What a removal decision reads of a binding: its counts (none when it has no entry) and
// whether top-level code uses it.
struct BindingState {
  bool has_counts = false;
  bool top_level = false;
  bool dead = false;
  UseCounts counts;

  bool operator==(const BindingState& o) const {
    return has_counts == o.has_counts && top_level == o.top_level && dead == o.dead &&
           counts.reads == o.counts.reads && counts.writes == o.counts.writes;
  }
  // Every removal needs a dead binding, or one without counts or without reads.
  bool may_go() const { return dead || !has_counts || counts.reads == 0; }
};

BindingState state_of(const DceData& d, std::optional<uint32_t> node) {
  BindingState s;
  if (!node) return s;
  s.has_counts = d.has_counts[*node] != 0;
  s.top_level = d.top_level[*node] != 0;
  s.dead = d.is_dead(*node);
  if (s.has_counts) s.counts = d.counts[*node];
  return s;
}

}  // namespace

// The walk only removes what its decisions allow, and a decision reads the counts of one
// binding and the code below the node it decides on (walked, and so settled, before it). A
// node that survived the last walk therefore survives this one unless its binding's state
// changed to one that allows a removal.
bool DeadCodeEliminator::has_new_candidate(const DceData& prev) const {
  for (uint32_t i = 0; i < data->node_keys.size(); ++i) {
    const BindingState now = state_of(*data, i);
    if (!now.may_go()) continue;
    if (!(now == state_of(prev, prev.find_node(data->node_keys[i])))) return true;
  }
  for (uint32_t i = 0; i < prev.node_keys.size(); ++i) {
    if (data->find_node(prev.node_keys[i])) continue;
    // Gone from the analysis: no counts now.
    if (!(BindingState{} == state_of(prev, i))) return true;
  }
  return false;
}

// A declaration or assignment changes only when its binding is dead or has no reads (or no
// counts at all); what else the walk changes the analysis noted as forced. A list element
// with neither inside it is left out. Only the outermost such elements are noted: the walk
// never reaches the others. Elements the analysis did not meet are always walked.
void DeadCodeEliminator::plan_skips() {
  skips_.clear();
  next_skip_ = 0;
  if (walk_everything) return;
  const DceData& d = *data;
  auto& live = tables_.live_regions;
  live.assign(d.regions.size(), 0);
  auto mark = [&](uint32_t r) {
    while (r != DceData::kNoRegion && !live[r]) {
      live[r] = 1;
      r = d.regions[r].parent;
    }
  };
  for (uint32_t r : d.forced) mark(r);
  for (const DceData::Site& site : d.sites)
    if (d.is_dead(site.node) || !d.has_counts[site.node] || d.counts[site.node].reads == 0) mark(site.region);
  // Made afresh with each pass: room for them at once instead of growing step by step.
  skips_.reserve(d.regions.size() / 2);
  for (uint32_t r = 0; r < d.regions.size(); ++r) {
    const DceData::Region& region = d.regions[r];
    if (live[r] || (region.parent != DceData::kNoRegion && !live[region.parent])) continue;
    const SourceSpan span = region.item ? span_of(*static_cast<const ModuleItem*>(region.at))
                                        : span_of(*static_cast<const Stmt*>(region.at));
    skips_.push_back({region.at, span.lo.value});
  }
}

// Whether the walk leaves out this list element. The walk meets the elements in the order
// the analysis did, except where it does not enter (import declarations, the declarations in
// a `for` head, ...) or where earlier passes moved code: a planned element that starts before
// the one met now was not met in its turn, and is passed by (were it met later, it is walked,
// which is always correct).
template <typename Elem>
bool DeadCodeEliminator::leave_out(const Elem& el) {
  if (next_skip_ < skips_.size() && skips_[next_skip_].at == &el) {
    ++next_skip_;
    return true;
  }
  if (next_skip_ == skips_.size()) return false;
  const uint32_t lo = span_of(el).lo.value;
  while (next_skip_ < skips_.size() && skips_[next_skip_].lo < lo) ++next_skip_;
  if (next_skip_ < skips_.size() && skips_[next_skip_].at == &el) {
    ++next_skip_;
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Removal record: what the walk took away, so that the next iteration's counts are known
// without a new analysis when the removals allow it.

void DeadCodeEliminator::start_removal_record() {
  settled_ = false;
  removed_uses_.assign(data->node_keys.size(), UseCounts{});
  journal_.clear();
  next_piece_ = 0;
  pieces_in_order_ = true;
  touched_.clear();
  kept_decls_.clear();
  // The counts of code whose uses depend on its surroundings (eval, `arguments`,
  // if-expressions) are left to the next analysis, and so are those of a statement the walk
  // removes without noting its uses (see leave_stmt).
  removals_exact_ = config.remove_top_level && !data->context_dependent;
}

// Only bindings the analysis counted can lose uses, so a kept declaration of any other
// binding is not recorded.
void DeadCodeEliminator::keep_decl(const IdentKey& name) {
  if (std::optional<uint32_t> n = data->find_node(name); n && data->has_counts[*n]) kept_decls_.push_back(*n);
}

void DeadCodeEliminator::record_use_removed(uint32_t node, UseCounts uses) {
  UseCounts& r = removed_uses_[node];
  if (r.reads == 0 && r.writes == 0) touched_.push_back(node);
  r.reads += uses.reads;
  r.writes += uses.writes;
  journal_.push_back({node, uses});
}

void DeadCodeEliminator::record_removed_uses(const DceData& part) {
  if (!removals_exact_) return;
  if (part.context_dependent) {
    removals_exact_ = false;
    return;
  }
  for (uint32_t i = 0; i < part.node_keys.size(); ++i) {
    if (!part.has_counts[i]) continue;
    std::optional<uint32_t> n = data->find_node(part.node_keys[i]);
    // A use the module's analysis did not count (a name of an enclosing declaration), or of
    // a member of a group of declarations: the next analysis settles it.
    if (!n || !data->has_counts[*n] || (*n < data->in_group.size() && data->in_group[*n])) {
      removals_exact_ = false;
      return;
    }
    record_use_removed(*n, part.counts[i]);
  }
}

// The analysis logged the uses of every declaration and declarator it met, in the order the
// walk decides on them. The log counts what the piece held when analysed, removals inside it
// included: those were recorded since `mark` and are taken back first. Its counts are
// exactly what the next analysis no longer meets, in the surroundings the piece had.
bool DeadCodeEliminator::record_logged_uses(const void* piece, size_t mark) {
  if (!pieces_in_order_) return false;
  const auto& pieces = data->pieces;
  size_t i = next_piece_;
  while (i < pieces.size() && pieces[i].at != piece) ++i;
  if (i == pieces.size()) {
    pieces_in_order_ = false;
    return false;
  }
  next_piece_ = i + 1;
  for (size_t k = mark; k < journal_.size(); ++k) {
    UseCounts& r = removed_uses_[journal_[k].node];
    r.reads -= journal_[k].uses.reads;
    r.writes -= journal_[k].uses.writes;
  }
  journal_.resize(mark);
  for (uint32_t k = pieces[i].begin; k < pieces[i].end; ++k) {
    const uint32_t entry = data->use_log[k];
    const uint32_t n = entry & DceData::kNodeMask;
    // A use of a member of a group of declarations: the next analysis settles it.
    if (n < data->in_group.size() && data->in_group[n]) {
      removals_exact_ = false;
      return true;
    }
    const bool is_write = (entry & DceData::kWriteBit) != 0;
    record_use_removed(n, UseCounts{is_write ? 0u : 1u, is_write ? 1u : 0u});
  }
  return true;
}

void DeadCodeEliminator::record_removed(const Decl& d, size_t mark) {
  if (!removals_exact_ || record_logged_uses(&d, mark)) return;
  scratch_.clear();
  analyze_usage(d, scratch_);
  record_removed_uses(scratch_);
}

void DeadCodeEliminator::record_removed(const VarDeclarator& d, size_t mark) {
  if (!removals_exact_ || record_logged_uses(&d, mark)) return;
  scratch_.clear();
  analyze_usage(d, scratch_);
  record_removed_uses(scratch_);
}

void DeadCodeEliminator::record_removed_write(const Ident& target, bool with_read) {
  if (!removals_exact_) return;
  std::optional<uint32_t> n = data->find_node(to_key(target));
  if (!n || !data->has_counts[*n] || (*n < data->in_group.size() && data->in_group[*n])) {
    removals_exact_ = false;
    return;
  }
  record_use_removed(*n, UseCounts{with_read ? 1u : 0u, 1u});
}

// Whether a binding whose uses the walk removed could go in the next iteration: it has no
// reads left and a declaration the walk kept (without one nothing of it is left to remove,
// since an assignment would have left a write).
bool DeadCodeEliminator::removals_leave_candidate() const {
  auto& kept = tables_.kept_nodes;
  kept.clear();
  bool lost_all = false;
  for (uint32_t n : touched_) {
    const UseCounts& old = data->counts[n];
    const UseCounts& gone = removed_uses_[n];
    if (gone.reads > old.reads || gone.writes > old.writes) return true;
    const uint32_t reads = old.reads - gone.reads, writes = old.writes - gone.writes;
    if (reads != 0) continue;
    if (writes != 0) return true;
    if (kept.empty()) {
      kept.assign(data->node_keys.size(), 0);
      for (uint32_t k : kept_decls_) kept[k] = 1;
      // Declarations in elements the walk left out were kept too, unrecorded; any
      // declaration the analysis met counts as kept (at worst one more analysis runs).
      if (!skips_.empty())
        for (const DceData::Site& site : data->sites)
          if (site.is_decl) kept[site.node] = 1;
    }
    if (kept[n]) return true;
    lost_all = true;
  }
  if (!lost_all) return false;
  // A binding without counts lets `name__overload__N` go when it is `name`.
  for (const IdentKey& k : data->node_keys)
    if (overloaded_name(k.sym) && k.sym.str().size() > kOverload.size()) return true;
  return false;
}

const IdentKeySet& DeadCodeEliminator::declared() {
  // Collected on first use. Code removed before then only declared names whose every use
  // went with it, so no assignment left in the module is affected by their absence.
  if (!declared_ready_) {
    if (declared_names->empty() && module_items_)
      declared_names = std::make_shared<IdentKeySet>(collect_declared_names(*module_items_));
    declared_ready_ = true;
  }
  return *declared_names;
}

namespace {

// The tables the thread's last run left (see DeadCodeEliminator::Tables). The library keeps
// no thread-local variable of its own besides the thread context: the holder sits in one of
// the context's per-thread slots, made on the thread's first run and freed when it ends.
// The tables kept count in what the module keeps between calls (common/kept_memory.h), over all
// threads together: on a pool of many threads, each keeping the tables of the largest module it
// ran would hold that much per thread for good.
struct SpareHolder {
  std::unique_ptr<DeadCodeEliminator::Tables> tables;
  size_t reserved = 0;  // bytes of the bound the kept tables hold

  // Keeps `t` when the bound has room for it; otherwise it is freed.
  void keep(std::unique_ptr<DeadCodeEliminator::Tables> t) {
    const size_t bytes = t->bytes();
    if (!reserve_kept(bytes)) return;
    let_go();
    tables = std::move(t);
    reserved = bytes;
  }
  std::unique_ptr<DeadCodeEliminator::Tables> take() {
    let_go();
    return std::move(tables);
  }
  void let_go() {
    release_kept(reserved);
    reserved = 0;
  }
};

void*& spare_slot() { return thread_detail::scoped_slot<SpareHolder>(); }

void free_spare(void* holder) {
  spare_slot() = nullptr;
  auto* h = static_cast<SpareHolder*>(holder);
  h->let_go();
  delete h;
}

SpareHolder& spare_holder() {
  void*& slot = spare_slot();
  if (!slot) {
    auto holder = std::make_unique<SpareHolder>();
    thread_detail::at_thread_exit(&free_spare, holder.get());
    slot = holder.release();
  }
  return *static_cast<SpareHolder*>(slot);
}

// Lends a run the thread's spare tables (new ones when there are none, as for a run inside a
// run) and keeps them again when it ends, however it ends, unless they grew past the limit.
class SpareTables {
 public:
  explicit SpareTables(size_t keep_at_most)
      : keep_at_most_(keep_at_most),
        holder_(spare_holder()),
        tables_(holder_.take()) {
    if (!tables_) tables_ = std::make_unique<DeadCodeEliminator::Tables>();
  }
  ~SpareTables() {
    if (tables_->bytes() > keep_at_most_) return;
    tables_->drop_names();
    holder_.keep(std::move(tables_));
  }
  SpareTables(const SpareTables&) = delete;
  SpareTables& operator=(const SpareTables&) = delete;
  DeadCodeEliminator::Tables* get() { return tables_.get(); }

 private:
  size_t keep_at_most_;
  SpareHolder& holder_;
  std::unique_ptr<DeadCodeEliminator::Tables> tables_;
};

}  // namespace

namespace {

void run_dce_with(Module& m, DceConfig config, HygieneMark unresolved_mark, size_t keep_at_most,
                  const PieceRunner* run) {
  // Declared first: the pass lets go of the tables before they are kept.
  SpareTables tables(keep_at_most);
  DeadCodeEliminator pass(std::move(config), unresolved_mark, tables.get());
  pass.item_runner = run;
  do {
    pass.reset();
    pass.run_on_module(m);
  } while (pass.changed);
  pass.free_removed();
}

}  // namespace

void DeadCodeEliminator::free_removed() {
  if (removed_.empty()) return;
  // Most of what a large module loses is whole declarations: freed side by side, in stretches.
  const size_t n = removed_.size(), stretches = std::min<size_t>(n, 32);
  (*item_runner)(stretches, [&](size_t at) {
    DropBatch batch;
    for (size_t i = n * at / stretches; i < n * (at + 1) / stretches; ++i) removed_[i] = Stmt(EmptyStmt{SourceSpan()});
  });
  removed_.clear();
}

void run_dce(Module& m, DceConfig config, HygieneMark unresolved_mark, size_t keep_at_most) {
  run_dce_with(m, std::move(config), unresolved_mark, keep_at_most, nullptr);
}

void run_dce(Module& m, DceConfig config, HygieneMark unresolved_mark, size_t keep_at_most, PieceRunner run) {
  run_dce_with(m, std::move(config), unresolved_mark, keep_at_most, &run);
}

size_t dce_spare_bytes() {
  const auto* holder = static_cast<const SpareHolder*>(spare_slot());
  return holder && holder->tables ? holder->tables->bytes() : 0;
}

void drop_dce_spares_over(size_t bytes) {
  auto* holder = static_cast<SpareHolder*>(spare_slot());
  if (holder && holder->tables && holder->tables->bytes() > bytes) holder->take();
}

// ---------------------------------------------------------------------------------------
// Decisions

bool DeadCodeEliminator::is_droppable_binding(const IdentKey& name, bool is_var) const {
  if (!config.remove_top_level) {
    if (is_var && !in_fn) return false;
    if (!is_var && !in_block) return false;
    if (data->is_top_level_ref(name)) return false;
  }
  if (retained_.contains(name.sym)) return false;
  const std::optional<uint32_t> node = data->find_node(name);
  // Every use left goes in this walk, with the declarations holding it.
  if (node && data->is_dead(*node)) return true;
  if (node && data->has_counts[*node]) return data->counts[*node].reads == 0 && data->counts[*node].writes == 0;
  if (const auto overloaded = overloaded_name(name.sym)) {
    for (size_t i = 0; i < data->node_keys.size(); ++i)
      if (data->has_counts[i] && data->node_keys[i].sym.str() == *overloaded) return false;
  }
  return true;
}

bool DeadCodeEliminator::is_droppable_assign_target(const IdentKey& name) {
  if (!config.remove_top_level && !in_block) return false;
  if (retained_.contains(name.sym)) return false;
  const UseCounts* u = data->use_counts_of(name);
  if (!u || u->reads != 0) return false;
  return declared().contains(name);
}

// ---------------------------------------------------------------------------------------
// Lists

template <typename Elem>
void DeadCodeEliminator::fold_list(List<Elem>& list) {
  if (list.empty()) return;
  if (is_use_asm(stmt_of(list.front()))) return;
  for (Elem& el : list) {
    if constexpr (std::is_same_v<Elem, ModuleItem>) {
      if (ModuleDecl* md = el.template get_if<ModuleDecl>(); md && md->template is<ImportDecl>()) {
        ImportDecl& imp = md->template as<ImportDecl>();
        const bool had = !imp.specifiers.empty();
        if (expr_ctx.assume_no_side_effects) {
          List<ImportSpec> kept;
          for (ImportSpec& s : imp.specifiers) {
            const Ident& local = s.is<ImportNamedSpecifier>()     ? s.as<ImportNamedSpecifier>().local
                                 : s.is<ImportDefaultSpecifier>() ? s.as<ImportDefaultSpecifier>().local
                                                                  : s.as<ImportStarAsSpecifier>().local;
            if (is_droppable_binding(to_key(local), false)) {
              changed = true;
            } else {
              // A specifier kept is a declaration kept: one that loses its readers goes next.
              if (removals_exact_) keep_decl(to_key(local));
              kept.push_back(std::move(s));
            }
          }
          imp.specifiers = std::move(kept);
        }
        if (imp.asserts) visit_mut_object_lit(**imp.asserts);
        if (had && imp.specifiers.empty() && !config.keep_bare_imports) {
          changed = true;
          el = ModuleItem(Stmt(EmptyStmt{}));
        }
        continue;
      }
      if (leave_out(el)) continue;
      visit_mut_module_item(el);
    } else {
      if (leave_out(el)) continue;
      visit_mut_stmt(el);
    }
  }
  // Most lists lose nothing: they are compacted in place, without a new buffer.
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (is_removable_item(list[i])) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

void DeadCodeEliminator::visit_mut_module_items(List<ModuleItem>& items) { fold_list(items); }
void DeadCodeEliminator::visit_mut_stmts(List<Stmt>& stmts) { fold_list(stmts); }

void DeadCodeEliminator::walk_block_stmts(List<Stmt>& stmts) {
  FlagScope b(in_block, true);
  visit_mut_stmts(stmts);
}

void DeadCodeEliminator::visit_mut_module_item(ModuleItem& item) {
  if (Stmt* s = item.get_if<Stmt>()) {
    visit_mut_stmt(*s);
    return;
  }
  ModuleDecl& md = item.as<ModuleDecl>();
  switch (md.kind()) {
    case ModuleDecl::Kind::ExportDecl: {
      Decl& d = md.as<ExportDecl>().decl;
      if (Box<VarDecl>* v = d.get_if<Box<VarDecl>>()) {
        for (VarDeclarator& vd : (*v)->decls)
          if (vd.init) visit_mut_expr(**vd.init);
      } else {
        // The exported declaration itself always stays.
        switch (d.kind()) {
          // Only the class or function itself holds what the walk changes.
          case Decl::Kind::Class: visit_mut_class(*d.as<ClassDecl>().class_); break;
          case Decl::Kind::Fn: visit_mut_function(*d.as<FnDecl>().function); break;
          case Decl::Kind::TsEnum: visit::visit_mut_children_with(*d.as<Box<TsEnumDecl>>(), *this); break;
          case Decl::Kind::TsModule: visit_mut_ts_module_decl(*d.as<Box<TsModuleDecl>>()); break;
          default: break;
        }
      }
      return;
    }
    case ModuleDecl::Kind::ExportNamed:
      if (md.as<NamedExport>().asserts) visit_mut_object_lit(**md.as<NamedExport>().asserts);
      return;
    case ModuleDecl::Kind::ExportAll:
      if (md.as<ExportAll>().asserts) visit_mut_object_lit(**md.as<ExportAll>().asserts);
      return;
    case ModuleDecl::Kind::ExportDefaultExpr: visit_mut_expr(*md.as<ExportDefaultExpr>().expr); return;
    case ModuleDecl::Kind::TsExportAssignment: visit_mut_expr(*md.as<TsExportAssignment>().expr); return;
    default: return;
  }
}

// ---------------------------------------------------------------------------------------
// Statements and declarations

// After a statement's children are walked (the walks run this hook around every statement).
void DeadCodeEliminator::leave_stmt(Stmt& s) {
  if (expr_ctx.assume_no_side_effects) {
    if (ExprStmt* es = s.get_if<ExprStmt>()) {
      if (AssignExpr* a = es->expr->get_if<AssignExpr>()) {
        const Expr* target = nullptr;
        if (const Box<Expr>* e = a->left.get_if<Box<Expr>>()) target = e->get();
        else if (const Box<Expr>* pe = a->left.as<Box<Pat>>()->get_if<Box<Expr>>()) target = pe->get();
        const MemberExpr* m = target ? target->get_if<MemberExpr>() : nullptr;
        const MemberExpr* inner = m ? m->obj->get_if<MemberExpr>() : nullptr;
        const Ident* x = inner ? inner->obj->get_if<Ident>() : nullptr;
        if (x && is_droppable_assign_target(to_key(*x)) && !utils::may_have_side_effects(*a->right, decl_ctx)) {
          changed = true;
          // What the statement used goes unnoted.
          removals_exact_ = false;
          s = Stmt(EmptyStmt{es->span});
          return;
        }
      }
    }
  }
  Decl* d = s.get_if<Decl>();
  if (d && d == dropped_decl_) {
    // The statement goes with its declaration, which is freed here and not first replaced, or
    // with a runner by free_removed.
    dropped_decl_ = nullptr;
    if (item_runner) removed_.push_back(std::move(s));
    s = Stmt(EmptyStmt{SourceSpan()});
    return;
  }
  Box<VarDecl>* vp = d ? d->get_if<Box<VarDecl>>() : nullptr;
  if (!vp) return;
  VarDecl& v = **vp;
  if (v.decls.empty()) {
    s = Stmt(EmptyStmt{v.span});
    return;
  }
  if (config.drop_unused_var_decls) {
    // Declarators left here keep an initialiser with effects. One whose binding goes only
    // because this walk removes its readers is left to the next iteration: the same removals may
    // leave its initialiser's targets unread, and then free of effects, as taking one link per
    // iteration finds.
    const auto dead_by_chain_only = [&](const IdentKey& name) {
      const std::optional<uint32_t> node = data->find_node(name);
      if (!node || !data->is_dead(*node) || !data->has_counts[*node]) return false;
      return data->counts[*node].reads != 0 || data->counts[*node].writes != 0;
    };
    bool all = true;
    for (const VarDeclarator& vd : v.decls) {
      const BindingIdent* b = vd.name.get_if<BindingIdent>();
      if (!b || !is_droppable_binding(to_key(*b), v.kind == VarDeclKind::Var) || dead_by_chain_only(to_key(*b))) {
        all = false;
        break;
      }
    }
    if (all) {
      changed = true;
      List<Box<Expr>> inits;
      for (VarDeclarator& vd : v.decls)
        if (vd.init) inits.push_back(std::move(*vd.init));
      const SourceSpan span = v.span;
      if (inits.empty()) s = Stmt(EmptyStmt{span});
      else if (inits.size() == 1) s = Stmt(ExprStmt{span, std::move(inits[0])});
      else s = Stmt(ExprStmt{span, Box<Expr>(Expr(SeqExpr{SourceSpan(), std::move(inits)}))});
      return;
    }
  }
  if (v.decls.empty()) s = Stmt(EmptyStmt{v.span});
}

void DeadCodeEliminator::visit_mut_var_decl(VarDecl& v) {
  std::optional<VarDeclKind> saved = var_decl_kind;
  var_decl_kind = v.kind;
  for (VarDeclarator& d : v.decls) visit_mut_var_declarator(d);
  var_decl_kind = saved;
  size_t kept = 0;
  for (size_t i = 0; i < v.decls.size(); ++i) {
    if (v.decls[i].name.is<Invalid>()) continue;
    if (kept != i) v.decls[kept] = std::move(v.decls[i]);
    ++kept;
  }
  v.decls.erase(v.decls.begin() + static_cast<std::ptrdiff_t>(kept), v.decls.end());
}

void DeadCodeEliminator::visit_mut_var_declarator(VarDeclarator& d) {
  const size_t mark = journal_.size();
  const BindingIdent* b = d.name.get_if<BindingIdent>();
  const bool droppable = b && is_droppable_binding(to_key(*b), var_decl_kind == VarDeclKind::Var);
  // The walk only ever makes an initialiser freer of side effects (a call of a function
  // expression becomes the object it returns, an assignment its value), so one that has
  // none now has none after it either: such a declarator goes without its walk.
  if (droppable && d.init && utils::may_have_side_effects(**d.init, decl_ctx)) {
    // Only an expression's rewrite can take side effects away: without one it keeps them.
    const uint64_t rewrites = expr_rewrites_;
    visit::visit_mut_children_with(d, *this);
    if (expr_rewrites_ == rewrites || utils::may_have_side_effects(**d.init, decl_ctx)) {
      if (removals_exact_) keep_decl(to_key(*b));
      return;
    }
  } else if (!droppable) {
    visit::visit_mut_children_with(d, *this);
    if (b && removals_exact_) keep_decl(to_key(*b));
    return;
  }
  changed = true;
  record_removed(d, mark);
  d.name = Pat(Invalid{});
}

namespace {

// Members whose definition may run code or whose key is only known at run time keep an
// unused class. Under the finer rules only a static member's value counts: an instance
// member's runs when an instance is made, and no instance of an unused class is.
bool class_members_block_removal(const Class& c, const ExprContext& ctx) {
  // The heritage expression, decorators and static blocks run when the class is defined.
  if (utils::class_may_have_side_effects(c, ctx)) return true;
  for (const ClassMember& m : c.body) {
    switch (m.kind()) {
      case ClassMember::Kind::Method:
        if (m.as<ClassMethod>().key.is<ComputedPropName>()) return true;
        break;
      case ClassMember::Kind::ClassProp: {
        const ClassProp& p = m.as<ClassProp>();
        if (p.key.is<ComputedPropName>()) return true;
        if (p.value && utils::member_value_counts_at_definition(p.is_static, ctx) &&
            utils::may_have_side_effects(**p.value, ctx))
          return true;
        break;
      }
      case ClassMember::Kind::PrivateProp: {
        const PrivateProp& p = m.as<PrivateProp>();
        if (p.value && utils::member_value_counts_at_definition(p.is_static, ctx) &&
            utils::may_have_side_effects(**p.value, ctx))
          return true;
        break;
      }
      case ClassMember::Kind::AutoAccessor: {
        const AutoAccessor& a = m.as<AutoAccessor>();
        if (const PropKey* k = a.key.get_if<PropKey>(); k && k->is<ComputedPropName>()) return true;
        if (a.value && utils::member_value_counts_at_definition(a.is_static, ctx) &&
            utils::may_have_side_effects(**a.value, ctx))
          return true;
        break;
      }
      case ClassMember::Kind::StaticBlock: return true;
      default: break;
    }
  }
  return false;
}

// The name of a declaration whose removal only its name's counts decide (a function's, an
// interface's, a type alias's or an enum's): nothing its own walk changes can keep it.
const Ident* name_alone_decides(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Fn: return &d.as<FnDecl>().ident;
    case Decl::Kind::TsInterface: return &d.as<Box<TsInterfaceDecl>>()->id;
    case Decl::Kind::TsTypeAlias: return &d.as<Box<TsTypeAliasDecl>>()->id;
    case Decl::Kind::TsEnum: return &d.as<Box<TsEnumDecl>>()->id;
    default: return nullptr;
  }
}

}  // namespace

void DeadCodeEliminator::visit_mut_decl(Decl& d) {
  // Declarations kept inside this one are gone with it when it goes.
  const size_t kept_before = kept_decls_.size();
  const size_t mark = journal_.size();
  // One that goes whatever its code holds goes without a walk of that code.
  if (const Ident* name = name_alone_decides(d)) {
    if (is_droppable_binding(to_key(*name), true)) {
      changed = true;
      record_removed(d, mark);
      dropped_decl_ = &d;
      return;
    }
    visit::visit_mut_children_with(d, *this);
    if (removals_exact_) keep_decl(to_key(*name));
    return;
  }
  visit::visit_mut_children_with(d, *this);
  const ClassDecl* c = d.get_if<ClassDecl>();
  if (!c) return;
  if (is_droppable_binding(to_key(c->ident), false) && !class_members_block_removal(*c->class_, decl_ctx)) {
    changed = true;
    kept_decls_.resize(kept_before);
    record_removed(d, mark);
    dropped_decl_ = &d;
  } else if (removals_exact_) {
    keep_decl(to_key(c->ident));
  }
}

// ---------------------------------------------------------------------------------------
// Chains of dead declarations

namespace {

// The binding by which the walk decides on a statement piece; none for a piece it never
// removes (a namespace, a declarator of a pattern).
const Ident* statement_binding(const DceData::PieceUses& piece) {
  if (piece.declarator) {
    const BindingIdent* b = static_cast<const VarDeclarator*>(piece.at)->name.get_if<BindingIdent>();
    return b ? &b->id : nullptr;
  }
  const Decl& d = *static_cast<const Decl*>(piece.at);
  if (const ClassDecl* c = d.get_if<ClassDecl>()) return &c->ident;
  return name_alone_decides(d);
}

}  // namespace

bool DeadCodeEliminator::removed_when_unused(const DceData::PieceUses& piece) const {
  if (piece.declarator) {
    const VarDeclarator& d = *static_cast<const VarDeclarator*>(piece.at);
    return !d.init || !utils::may_have_side_effects(**d.init, decl_ctx);
  }
  const ClassDecl* c = static_cast<const Decl*>(piece.at)->get_if<ClassDecl>();
  return !c || !class_members_block_removal(*c->class_, decl_ctx);
}

namespace {

bool is_unused(const DceData& d, uint32_t v, const UseCounts& c) {
  return !d.has_counts[v] || (c.reads == 0 && c.writes == 0);
}

}  // namespace

// A removed declaration takes its uses along, which may leave a binding it used without any,
// whose declaration goes next, and so on: one link of such a chain per iteration would cost a
// chain of n declarations n analyses. The chains are followed here instead, on the counts the
// iterations would find: a binding is dead once every use counted of it lies in declarations
// that go (a binding using itself, say, stays, as it does in every iteration). Only statement
// declarations are followed: the walk meets each of them and decides on it by its binding.
// A group of declarations that use each other goes once the uses from outside it are gone, as
// the next analysis's discount would find; a group whose uses cannot all be told apart (made
// from outside or inside) is left to that analysis.
void DeadCodeEliminator::mark_dead_chains(DceData& d, const List<ModuleItem>& items) {
  // Where the walk decides by position, or the uses of code depend on its surroundings, the
  // iterations take one link at a time.
  if (!follow_chains || !config.remove_top_level || d.context_dependent || items.empty()) return;
  if (const Stmt* s = items.front().get_if<Stmt>(); s && is_use_asm(s)) return;
  constexpr uint32_t kNone = UINT32_MAX;
  // A binding decided by more than its counts (kept by name, an overload) is not followed.
  const auto binding_of = [&](const DceData::PieceUses& p) {
    const Ident* name = p.statement ? statement_binding(p) : nullptr;
    if (!name || retained_.contains(name->sym) || overloaded_name(name->sym)) return kNone;
    return d.find_node(to_key(*name)).value_or(kNone);
  };
  Tables::Chains& t = tables_.chains;
  const auto n = static_cast<uint32_t>(d.node_keys.size());
  // The statement pieces of every binding in one array: `first` counts them, then ends each
  // binding's run, then (filled from the back) starts it.
  t.first.assign(n + 1, 0);
  // Each piece's binding, looked up once.
  t.binding.resize(d.pieces.size());
  bool any_unused = false;
  for (uint32_t i = 0; i < d.pieces.size(); ++i) {
    const uint32_t v = t.binding[i] = binding_of(d.pieces[i]);
    if (v == kNone) continue;
    ++t.first[v];
    any_unused = any_unused || is_unused(d, v, d.counts[v]);
  }
  // Every chain starts at a declaration that is unused already.
  if (!any_unused) return;
  for (uint32_t v = 0; v < n; ++v) t.first[v + 1] += t.first[v];
  t.pieces_of.resize(t.first[n]);
  for (uint32_t i = 0; i < d.pieces.size(); ++i)
    if (const uint32_t v = t.binding[i]; v != kNone) t.pieces_of[--t.first[v]] = i;

  t.left.assign(d.counts.begin(), d.counts.end());
  d.dead.assign(n, 0);
  t.work.clear();
  for (uint32_t v = 0; v < n; ++v) {
    if (t.first[v] == t.first[v + 1] || !is_unused(d, v, t.left[v])) continue;
    d.dead[v] = 1;
    t.work.push_back(v);
  }
  const auto uses = static_cast<uint32_t>(d.use_log.size());
  t.untaken.resize(uses + 1);
  for (uint32_t i = 0; i <= uses; ++i) t.untaken[i] = i;
  // The pieces nested in each piece are listed just before it (the log is in the order the
  // analysis of each ended): a piece's run reaches back over those of the pieces it holds,
  // which are found already.
  const auto pieces = static_cast<uint32_t>(d.pieces.size());
  t.nested_from.resize(pieces);
  t.pending.resize(pieces + 1);
  for (uint32_t p = 0; p < pieces; ++p) {
    const uint32_t begin = d.pieces[p].begin;
    uint32_t first = p;
    while (first > 0 && d.pieces[first - 1].begin >= begin && d.pieces[first - 1].end > begin)
      first = t.nested_from[first - 1];
    t.nested_from[p] = first;
    t.pending[p] = d.pieces[p].statement ? p : p + 1;
  }
  t.pending[pieces] = pieces;
  start_following_groups(d);
  while (!t.work.empty()) {
    const uint32_t v = t.work.back();
    t.work.pop_back();
    for (uint32_t k = t.first[v]; k < t.first[v + 1]; ++k)
      if (removed_when_unused(d.pieces[t.pieces_of[k]])) take_away_uses(d, t.pieces_of[k]);
  }
}

// A group that the analysis's discount left open (used from outside) is followed when each
// use of its members is a use from one declaration or from top-level code: then the uses from
// outside are the members' counts less those of the edges inside the group, and the group
// closes when the removed pieces took them all.
void DeadCodeEliminator::start_following_groups(const DceData& d) {
  Tables::Chains& t = tables_.chains;
  t.followed.clear();
  // A use in a declaration nested in another one makes an edge from each.
  if (d.nested_paths) return;
  const auto groups = static_cast<uint32_t>(d.group_closed.size());
  t.followed.assign(groups, 0);
  bool any = false;
  for (uint32_t g = 0; g < groups; ++g) any |= (t.followed[g] = !d.group_closed[g]);
  if (!any) return;
  const auto n = static_cast<uint32_t>(d.node_keys.size());
  // The members of every group in one array, as the statement pieces by binding.
  t.group_first.assign(groups + 1, 0);
  for (uint32_t v = 0; v < n; ++v)
    if (d.in_group[v]) ++t.group_first[d.group[v]];
  for (uint32_t g = 0; g < groups; ++g) t.group_first[g + 1] += t.group_first[g];
  t.members.resize(t.group_first[groups]);
  for (uint32_t v = n; v-- > 0;)
    if (d.in_group[v]) t.members[--t.group_first[d.group[v]]] = v;

  std::vector<uint64_t> counted(groups, 0), within(groups, 0);
  for (uint32_t v = 0; v < n; ++v)
    if (d.in_group[v]) counted[d.group[v]] += uint64_t{d.counts[v].reads} + d.counts[v].writes;
  t.inside.assign(n, UseCounts{});
  for (const DceData::Edge& e : d.edges) {
    const uint32_t g = d.group[e.to];
    if (g == DceData::kNoGroup || d.group[e.from] != g || !t.followed[g]) continue;
    within[g] += uint64_t{e.uses.reads} + e.uses.writes;
    // The discount leaves a binding's uses of itself.
    if (e.from == e.to) continue;
    t.inside[e.to].reads += e.uses.reads;
    t.inside[e.to].writes += e.uses.writes;
  }
  t.outside.assign(groups, 0);
  for (uint32_t g = 0; g < groups; ++g) {
    if (!t.followed[g]) continue;
    if (counted[g] < within[g]) t.followed[g] = 0;
    else t.outside[g] = static_cast<uint32_t>(counted[g] - within[g]);
  }
}

namespace {

// The first place at or after `i` that `next` leads to itself from (a union-find's root, the
// path halved on the way).
uint32_t next_open(DceVector<uint32_t>& next, uint32_t i) {
  while (next[i] != i) {
    next[i] = next[next[i]];
    i = next[i];
  }
  return i;
}

}  // namespace

// The uses of a removed piece go, with those of every piece nested in it: each logged use
// once, however many of the pieces holding it go. The nested pieces are listed just before it,
// the innermost first: taken in that order, each use goes with the innermost statement piece
// holding it, whose binding made the use when it is marked as made by its own code.
void DeadCodeEliminator::take_away_uses(DceData& d, uint32_t piece) {
  Tables::Chains& t = tables_.chains;
  // A piece that ends where this one starts holds none of its uses, nor is one listed before
  // it nested in this one (mark_dead_chains found where the nested ones begin). Each use, and
  // each nested statement piece, is taken once: those taken already are passed over.
  const uint32_t first = t.nested_from[piece];
  for (uint32_t k = next_open(t.pending, first);; k = next_open(t.pending, k + 1)) {
    if (k > piece) k = piece;
    const DceData::PieceUses& p = d.pieces[k];
    for (uint32_t i = next_open(t.untaken, p.begin); i < p.end; i = next_open(t.untaken, i + 1)) {
      t.untaken[i] = i + 1;
      const uint32_t entry = d.use_log[i];
      const uint32_t u = entry & DceData::kNodeMask;
      UseCounts& c = t.left[u];
      if (u < d.in_group.size() && d.in_group[u]) {
        // Uses inside a group are the discount's; one that the group is not followed for, or
        // that cannot be told to come from outside, is the next analysis's.
        const uint32_t g = d.group[u];
        if (t.followed.empty() || !t.followed[g]) continue;
        bool from_outside = (entry & DceData::kTopLevelBit) != 0;
        if (entry & DceData::kOwnCodeBit) {
          // A piece the walk decides on by no binding of the graph cannot tell.
          const Ident* by = statement_binding(p);
          const std::optional<uint32_t> from = by ? d.find_node(to_key(*by)) : std::nullopt;
          from_outside = from && d.group[*from] != g;
        }
        if (!from_outside) {
          t.followed[g] = 0;
          continue;
        }
        if (entry & DceData::kWriteBit) --c.writes;
        else --c.reads;
        if (--t.outside[g] == 0) close_group(d, g);
        continue;
      }
      if (entry & DceData::kWriteBit) --c.writes;
      else --c.reads;
      if (d.dead[u] || !is_unused(d, u, c) || overloaded_name(d.node_keys[u].sym)) continue;
      d.dead[u] = 1;
      if (t.first[u] != t.first[u + 1]) t.work.push_back(u);
    }
    // Every use of the piece and of the pieces nested in it is taken now.
    for (uint32_t j = next_open(t.pending, t.nested_from[k]); j <= k; j = next_open(t.pending, j + 1)) t.pending[j] = j + 1;
    if (k == piece) break;
  }
}

// No use from outside is left: the next analysis finds the group closed and discounts the
// members' uses of each other.
void DeadCodeEliminator::close_group(DceData& d, uint32_t g) {
  Tables::Chains& t = tables_.chains;
  t.followed[g] = 0;
  for (uint32_t k = t.group_first[g]; k < t.group_first[g + 1]; ++k) {
    const uint32_t w = t.members[k];
    UseCounts& c = t.left[w];
    c.reads -= t.inside[w].reads;
    c.writes -= t.inside[w].writes;
    if (d.dead[w] || !is_unused(d, w, c) || overloaded_name(d.node_keys[w].sym)) continue;
    d.dead[w] = 1;
    if (t.first[w] != t.first[w + 1]) t.work.push_back(w);
  }
}

void DeadCodeEliminator::visit_mut_assign_expr(AssignExpr& a) {
  visit::visit_mut_children_with(a, *this);
  const Ident* id = assign_target_ident(a.left);
  if (!id) return;
  if (!is_droppable_assign_target(to_key(*id))) return;
  if (utils::may_have_side_effects(*a.right, expr_ctx)) return;
  changed = true;
  record_removed_write(*id, a.op != AssignOperator::Assign);
  a.left = AssignLeft(Box<Pat>(Pat(Invalid{})));
}

// After an expression's children are walked.
void DeadCodeEliminator::leave_expr(Expr& e) {
  if (CallExpr* c = e.get_if<CallExpr>()) {
    // (function () { return { a, b: c }; })() is that object literal.
    Box<Expr>* callee = c->callee.get_if<Box<Expr>>();
    FnExpr* fe = callee && *callee ? utils::without_parens(**callee).get_if<FnExpr>() : nullptr;
    if (!fe || !c->args.empty() || fe->ident) return;
    Function& f = *fe->function;
    if (f.is_async || f.is_generator || !f.params.empty() || !f.body || f.body->stmts.size() != 1) return;
    ReturnStmt* r = f.body->stmts[0].get_if<ReturnStmt>();
    if (!r || !r->arg || !(*r->arg)->is<ObjectLit>()) return;
    for (const ObjectLitItem& item : (*r->arg)->as<ObjectLit>().props) {
      const Box<Prop>* p = item.get_if<Box<Prop>>();
      if (!p) return;
      if ((*p)->is<Ident>()) continue;
      const KeyValueProp* kv = (*p)->get_if<KeyValueProp>();
      if (!kv || !kv->value->is<Ident>()) return;
    }
    changed = true;
    // The call's function goes: its type annotations held uses.
    if (f.return_type || f.type_params) removals_exact_ = false;
    Expr obj = std::move(**r->arg);
    e = std::move(obj);
    ++expr_rewrites_;
    return;
  }
  if (AssignExpr* a = e.get_if<AssignExpr>(); a && is_invalid_target(a->left)) {
    Expr value = std::move(*a->right);
    e = std::move(value);
    ++expr_rewrites_;
  }
}

// ---------------------------------------------------------------------------------------
// Walk flags

void DeadCodeEliminator::visit_mut_function(Function& f) {
  FlagScope fn(in_fn, true);
  // Plain named parameters hold nothing the walk could change (types are not entered).
  for (const Param& p : f.params) {
    if (!p.decorators.empty() || !p.pat.is<BindingIdent>()) {
      visit_mut_params(f.params);
      break;
    }
  }
  visit_mut_decorators(f.decorators);
  if (f.body) walk_block_stmts(f.body->stmts);
}

void DeadCodeEliminator::visit_mut_arrow_expr(ArrowExpr& a) {
  visit_mut_pats(a.params);
  if (BlockStmt* b = a.body->get_if<BlockStmt>()) walk_block_stmts(b->stmts);
  else visit_mut_expr(*a.body->as<Box<Expr>>());
}

void DeadCodeEliminator::visit_mut_block_stmt(BlockStmt& b) { walk_block_stmts(b.stmts); }
void DeadCodeEliminator::visit_mut_static_block(StaticBlock& b) { walk_block_stmts(b.body.stmts); }
void DeadCodeEliminator::visit_mut_constructor(Constructor& c) {
  visit_mut_prop_key(c.key);
  visit_mut_ctor_params(c.params);
  if (c.body) walk_block_stmts(c.body->stmts);
  if (c.super_expr) visit_mut_call_expr(*c.super_expr);
  visit_mut_decorators(c.decorators);
}
void DeadCodeEliminator::visit_mut_getter_prop(GetterProp& g) {
  visit_mut_prop_key(g.key);
  if (g.body) walk_block_stmts(g.body->stmts);
}
void DeadCodeEliminator::visit_mut_setter_prop(SetterProp& s) {
  visit_mut_prop_key(s.key);
  visit_mut_pat(*s.param);
  if (s.body) walk_block_stmts(s.body->stmts);
}
void DeadCodeEliminator::visit_mut_with_stmt(WithStmt& w) { visit_mut_expr(*w.obj); }
void DeadCodeEliminator::visit_mut_for_stmt(ForStmt& f) {
  if (f.init && f.init->is<Box<Expr>>()) visit_mut_expr(*f.init->as<Box<Expr>>());
  if (f.test) visit_mut_expr(**f.test);
  if (f.update) visit_mut_expr(**f.update);
  visit_mut_stmt(*f.body);
}
void DeadCodeEliminator::visit_mut_for_in_stmt(ForInStmt& f) {
  if (Box<Pat>* p = f.left.get_if<Box<Pat>>()) visit_mut_pat(**p);
  visit_mut_expr(*f.right);
  visit_mut_stmt(*f.body);
}
void DeadCodeEliminator::visit_mut_for_of_stmt(ForOfStmt& f) {
  if (Box<Pat>* p = f.left.get_if<Box<Pat>>()) visit_mut_pat(**p);
  visit_mut_expr(*f.right);
  visit_mut_stmt(*f.body);
}
void DeadCodeEliminator::visit_mut_ts_module_decl(TsModuleDecl& m) {
  if (!m.body) return;
  TsNamespaceContent* c = &*m.body;
  while (TsNamespaceDecl* n = c->get_if<TsNamespaceDecl>()) c = n->body.get();
  visit_mut_module_items(c->as<TsModuleBlock>().body);
}

}  // namespace zek::opt
