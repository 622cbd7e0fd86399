/*
 * Runs a chain's rows over one module from top to bottom, letting neighbouring rows made of hooks
 * share a walk. A run first refuses missing rows that options turned on, then for each open row
 * finds how far its group reaches and runs either the group or the row alone. Both paths record
 * timings and end in the depth and refusal checks, and the first error stops the run. Pass objects
 * live in the chain's arena, and rows taken from a plan get theirs only when first needed.
 */
#include "chain/pass_chain.h"

#include <algorithm>
#include <cstddef>
#include <ostream>

#include "common/diagnostics.h"

namespace zek::driver {

std::ostream& operator<<(std::ostream& out, RowName n) { return out << n.view(); }

// A block's header; the room handed out follows it.
struct PassArena::Block {
  Block* before;
};

namespace {
// Most chains' passes fit in one block of this size.
constexpr std::size_t kArenaBlock = 32 * 1024;
// The pointer's size rounded up to the strictest ordinary alignment, so that the room after the
// header starts aligned: with 8-byte pointers and an alignment of 16, (8 + 15) / 16 * 16 = 16.
constexpr std::size_t kBlockHeader = (sizeof(void*) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                     alignof(std::max_align_t);
}  // namespace

// Frees raw storage only and runs no pass destructor, so the passes made here must already be
// destroyed.
PassArena::~PassArena() {
  while (last_) {
    // Read before the block is freed, since the link lives inside it.
    Block* before = last_->before;
    ::operator delete(static_cast<void*>(last_));
    last_ = before;
  }
}

// Hands out room from the end of the newest block towards its start, so free_ is both the bytes
// left and the offset where they end.
void* PassArena::allocate(std::size_t size, std::size_t align) {
  if (align > alignof(std::max_align_t)) internal_error("a pass object aligned beyond what the chain's room gives");
  // The room left in the block being filled, taken from its end down.
  if (last_ && free_ >= size) {
    // Rounding the offset down keeps the object aligned and can only widen the gap above it: with
    // 100 bytes free, a size of 24 and an alignment of 16, 76 becomes 64, and 64 bytes stay free.
    const std::size_t at = (free_ - size) / align * align;
    free_ = at;
    return reinterpret_cast<std::byte*>(last_) + kBlockHeader + at;
  }
  // An object larger than the usual block gets a block of exactly its size, which leaves free_ at
  // 0. What was left in the previous block is not used again.
  const std::size_t room = std::max(kArenaBlock, size);
  auto* block = static_cast<Block*>(::operator new(kBlockHeader + room));
  block->before = last_;
  last_ = block;
  free_ = (room - size) / align * align;
  return reinterpret_cast<std::byte*>(block) + kBlockHeader + free_;
}

PassPtr ChainPass::copy_into(PassArena&) const { internal_error("a pass of a planned chain that cannot be copied"); }

// Appends rows that have no pass yet, only a pointer to the plan's; a row unbuilt in the plan
// stays unbuilt here.
void PassChain::take_rows_of(std::shared_ptr<const PassChain> plan) {
  // As much room as the plan made, for the rows a call adds too.
  rows_.reserve(plan->rows_.capacity());
  for (const PassRow& row : plan->rows_) {
    rows_.emplace_back(row.name, PassPtr(), row.gate, row.kind, row.fused, row.needs_finished_tree, row.starts_group,
                       row.pass ? row.pass.get() : row.model);
  }
  // The rows hold raw pointers into the plan, so it must be kept alive as long as they are.
  plan_ = std::move(plan);
}

void PassChain::give_pass(RowName name, PassPtr pass) {
  // Passes are given in row order, mostly: the search starts after the row given one last.
  for (size_t n = 0; n < rows_.size(); ++n) {
    // Wraps round to cover every row once: with 5 rows and given_ at 3, the order is 3, 4, 0, 1,
    // 2.
    const size_t i = (given_ + n) % rows_.size();
    PassRow& row = rows_[i];
    // A row that already has its pass is passed over, so a second pass of the same name goes to
    // the next such row, or fails if there is none.
    if (row.name == name && row.model && !row.pass) {
      row.pass = std::move(pass);
      given_ = i + 1;
      return;
    }
  }
  internal_error("a pass given for row " + std::string(name) + ", which is no row of a plan still to be made");
}

ChainPass& PassChain::make_from_model(PassRow& row) {
  row.pass = row.model->copy_into(arena_);
  return *row.pass;
}

PassChain& PassChain::add_row(RowName name, bool gate, std::unique_ptr<ChainPass> pass, RowGate kind) {
  // This pass has its own heap allocation, so its deleter must delete it, not just destroy it in
  // place.
  return add_row(name, gate, PassPtr(pass.release(), PassDeleter{false}), kind);
}

PassChain& PassChain::add_row(RowName name, bool gate, PassPtr pass, RowGate kind) {
  rows_.emplace_back(name, std::move(pass), gate, kind);
  return *this;
}

PassChain& PassChain::fused_with(std::initializer_list<RowName> rows) {
  if (rows_.empty()) internal_error("a fused group named before any row");
  // Taken from the head of the group, so an unbuilt head gives unbuilt followers, which the run
  // then treats by the same gate and kind.
  const bool gate = rows_.back().gate, built = rows_.back().built();
  const RowGate kind = rows_.back().kind;
  for (RowName name : rows) {
    add_row(name, gate, built ? make_pass<FusedRow>() : PassPtr(), kind);
    rows_.back().fused = true;
  }
  return *this;
}

void PassChain::steer_with(std::unique_ptr<RowSteering> layer) { steering_ = std::move(layer); }

// The list must not be empty, as its first entry names the error. Without a current handler
// nothing is emitted, but the error is still returned.
ErrorChain report_refusals(std::vector<Diagnostic> errors) {
  if (auto* handler = DiagnosticHandler::current())
    for (const auto& d : errors) handler->emit(d);
  return ErrorChain::message(std::string(errors.front().first_message()));
}

std::optional<ErrorChain> PassChain::unavailable_row() const {
  for (const PassRow& row : rows_)
    if (!row.built() && row.gate && row.kind == RowGate::Optional)
      return ErrorChain::message(std::string(row.name) + " is not available in this build");
  return std::nullopt;
}

bool PassChain::fuses_by_default() {
#ifdef ZEK_CHAIN_UNFUSED
  return false;
#else
  return true;
#endif
}

PassChain& PassChain::needs_finished_tree() {
  if (rows_.empty()) internal_error("a row's need named before any row");
  // Keeps the row out of made_of_hooks, so it neither joins a walk above nor heads one.
  rows_.back().needs_finished_tree = true;
  return *this;
}

PassChain& PassChain::starts_group() {
  if (rows_.empty()) internal_error("a row's need named before any row");
  // Read by group_end only for rows after the first, so this row can still head a group.
  rows_.back().starts_group = true;
  return *this;
}

namespace {

bool open(const PassRow& row) { return row.gate && row.built(); }

// Whether the row's pass is made of hooks (or will be, once made for the module).
bool made_of_hooks(const PassRow& row) {
  if (row.needs_finished_tree || row.fused) return false;
  // Asked of a pass not made yet, which is never run: it says only whether it is a member.
  auto& pass = const_cast<ChainPass&>(row.shape());
  // The tables belong to the type and exist before make_for, while hook_member is null until then;
  // hence the separate test for made-for-module passes below.
  if (!pass.hook_tables()) return false;
  return pass.made_for_module() || pass.hook_member();
}

}  // namespace

size_t PassChain::group_end(size_t first) const {
  // A row the steering layer takes runs its own way: its pass is not asked what it is made of.
  auto joins = [&](size_t i) { return !(steering_ && steering_->takes_row(i)) && made_of_hooks(rows_[i]); };
  if (!fuse_ || !joins(first)) return first + 1;
  size_t end = first + 1, members = 1;
  for (size_t j = first + 1; j < rows_.size() && members < visit::HookGroup::kMaxMembers; ++j) {
    // Passed over without moving the end, so closed or idle rows count only between members: for
    // hook, closed, hook, closed from row 0, the end is 3.
    if (!open(rows_[j]) || rows_[j].shape().idle()) continue;
    if (!joins(j) || rows_[j].shape().made_for_module() || rows_[j].starts_group) break;
    end = j + 1;
    ++members;
  }
  return end;
}

std::optional<ErrorChain> PassChain::after_row(PassRow& row, ast::Module& m) {
  if (visit::take_walk_too_deep()) return ErrorChain::message(visit::kTooDeeplyNested);
  // Needs row.pass to exist, so it must not be reached for a plan's row whose pass was never made.
  if (auto refused = row.pass->take_error()) return refused;
  return std::nullopt;
}

std::optional<ErrorChain> PassChain::run_group(size_t first, size_t end, ast::Module& m) {
  visit::HookGroup group;
  group.reserve(end - first);
  // Must come before members are gathered, as the pass has no hook_member until it is made. Only
  // the first row can need this, since group_end stops at any later one.
  if (ChainPass& pass = made(first); pass.made_for_module()) pass.make_for(m);
  for (size_t j = first; j < end; ++j) {
    if (!open(rows_[j])) continue;
    ChainPass& pass = made(j);
    if (!pass.idle()) group.add(*pass.hook_member(), *pass.hook_tables());
  }
  const auto start = now();
  group.walk(m.body);
  const auto spent = now() - start;
  // The walk's time is its first row's; the others show as run.
  for (size_t j = first; j < end; ++j) {
    timings_.push_back(PassTiming{rows_[j].name, open(rows_[j]), j == first ? spent : std::chrono::nanoseconds{}});
    if (steering_ && open(rows_[j])) steering_->ran_whole(j, rows_[j]);
  }
  if (group.walk_too_deep()) return ErrorChain::message(visit::kTooDeeplyNested);
  // Refusals are looked for in row order once the shared walk is over, so the earliest row's error
  // is the one returned.
  for (size_t j = first; j < end; ++j)
    if (open(rows_[j]))
      if (auto error = after_row(rows_[j], m)) return error;
  return std::nullopt;
}

std::optional<ErrorChain> PassChain::run_alone(size_t i, ast::Module& m) {
  PassRow& row = rows_[i];
  std::chrono::nanoseconds own{};
  const auto start = now();
  const SteeredRow steered = steering_ ? steering_->run_row(i, row, m, own) : SteeredRow::Runner;
  if (steered == SteeredRow::Runner) {
    made(i).run(m);
    if (steering_) steering_->ran_whole(i, row);
  }
  // One clock covers the steering layer's work and the pass, so the layer's own share is taken
  // off.
  timings_.push_back(PassTiming{row.name, true, now() - start - own});
  // Where no walk ran, none stopped at the depth guard and the pass refused nothing.
  if (steered == SteeredRow::Untouched) return std::nullopt;
  return after_row(row, m);
}

std::expected<void, ErrorChain> PassChain::run(ast::Module& m) {
  timings_.clear();
  // Checked before any pass runs, so this failure leaves the module untouched.
  if (auto missing = unavailable_row()) return std::unexpected(std::move(*missing));
  timings_.reserve(rows_.size());
  visit::take_walk_too_deep();  // a stale state of an earlier walk on this thread is not ours
  if (steering_) steering_->begin_run(*this, m, timed_, check_);
  for (size_t i = 0; i < rows_.size();) {
    PassRow& row = rows_[i];
    if (!open(row)) {
      timings_.push_back(PassTiming{row.name, false, {}});
      ++i;
      continue;
    }
    const size_t end = group_end(i);
    if (auto error = end > i + 1 ? run_group(i, end, m) : run_alone(i, m)) return std::unexpected(std::move(*error));
    if (check_) {
      auto broken = find_broken_node(m);
      // The check walks the tree too; clearing its depth state keeps the next row from being
      // blamed for it.
      visit::take_walk_too_deep();
      // After a shared walk the last row of the group is named, though any member may have broken
      // the tree.
      if (broken) internal_error("pass " + std::string(rows_[end - 1].name) + " left " + *broken + " in the tree");
    }
    i = end;
  }
  if (steering_) steering_->end_run(m);
  return {};
}

namespace {

class BrokenNodeFinder : public visit::Visit {
 public:
  std::optional<std::string> found;
  void visit_invalid(const ast::Invalid&) override {
    if (!found) found = "a placeholder expression or pattern";
  }
  void visit_var_decl(const ast::VarDecl& d) override {
    if (d.decls.empty() && !found) found = "a declaration without declarators";
    visit::visit_children_with(d, *this);
  }
};

}  // namespace

std::optional<std::string> find_broken_node(const ast::Module& m) {
  BrokenNodeFinder finder;
  visit::visit_with(m.body, finder);
  // A moved-from box is reported ahead of anything the hooks found.
  if (finder.walk_state.null_box) return "a moved-from box";
  return finder.found;
}

}  // namespace zek::driver
