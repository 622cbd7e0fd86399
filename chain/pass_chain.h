#pragma once
// The pass chain: a table of rows (pass, gate, state) run top to bottom over one module, each
// pass over the whole module before the next starts, the way the pipelines list them. A row's
// state is the pass object itself, built with its settings when the row is added; a row whose
// gate is false is skipped. The chain keeps the time each pass took, for benchmarks.
//
//   PassChain chain;
//   chain.add("CaptureListRewriter", true, CaptureListRewriter{false});
//   chain.add_module_pass("ImportRemover", cfg.remove_imports, [](Module& m) { remove_imports(m); });
//   if (auto r = chain.run(module); !r) return std::unexpected(r.error());
//
// Consecutive rows whose passes are made of hooks (visit/hook_group.h) share one walk: the
// chain decides which from what each row declares, its pass's hooks and whether it needs the
// finished tree (see needs_finished_tree) or starts a walk (see starts_group), with the gates
// read first. A chain may also turn on
// a layer that runs some rows its own way (RowSteering below): the census of
// chain/census/ is one, for the rows a benchmark shows are hot.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/diagnostics.h"
#include "common/error_chain.h"
#include "visit/hook_group.h"
#include "visit/visitors.h"

namespace zek::driver {

// Reports each refusal to the task's diagnostic handler; the error names the first.
ErrorChain report_refusals(std::vector<Diagnostic> errors);

// The refusals a pass kept in its `errors`, if it keeps any, reported and taken.
template <typename P>
std::optional<ErrorChain> take_refusals(P& pass) {
  if constexpr (requires { { pass.errors } -> std::same_as<std::vector<Diagnostic>&>; }) {
    if (!pass.errors.empty()) return report_refusals(std::exchange(pass.errors, {}));
  }
  return std::nullopt;
}

class ChainPass;

// Destroys a row's pass: one the chain made in its own room (see PassArena) is only destroyed
// there, one handed in was allocated on its own and is deleted.
struct PassDeleter {
  bool in_arena = false;
  void operator()(ChainPass* p) const noexcept;
};
using PassPtr = std::unique_ptr<ChainPass, PassDeleter>;

// Room for the pass objects of one chain: a few blocks, each taken at once, instead of one
// allocation per pass. The blocks outlive the chain's rows (see PassChain); a chain moved
// onto another hands it its blocks in exchange for the other's, which the moved-from chain
// frees once the rows in them are gone.
class PassArena {
 public:
  PassArena() = default;
  PassArena(PassArena&& o) noexcept : last_(std::exchange(o.last_, nullptr)), free_(std::exchange(o.free_, 0)) {}
  PassArena& operator=(PassArena&& o) noexcept {
    std::swap(last_, o.last_);
    std::swap(free_, o.free_);
    return *this;
  }
  PassArena(const PassArena&) = delete;
  PassArena& operator=(const PassArena&) = delete;
  ~PassArena();
  void* allocate(std::size_t size, std::size_t align);
  // A pass object made here.
  template <typename T, typename... A>
  PassPtr make(A&&... args) {
    void* at = allocate(sizeof(T), alignof(T));
    return PassPtr(new (at) T(std::forward<A>(args)...), PassDeleter{true});
  }

 private:
  struct Block;
  Block* last_ = nullptr;  // the block being filled; each block points to the one before it
  std::size_t free_ = 0;    // bytes left at its end
};

// One pass of a chain, whatever its kind.
class ChainPass {
 public:
  virtual ~ChainPass() = default;
  virtual void run(ast::Module& m) = 0;
  // A pass that can find input it must refuse says so here, after run; the chain stops.
  virtual std::optional<ErrorChain> take_error() { return std::nullopt; }
  // A pass made of hooks only, which can share its walk with its neighbours: the visitor and
  // the tables of its type. None for every other pass.
  virtual visit::VisitMut* hook_member() { return nullptr; }
  virtual const visit::HookMemberTables* hook_tables() const { return nullptr; }
  // A pass made for the module it walks, from the tree the rows above left: made here, before
  // a walk it starts (hook_member is the made pass then). It can share a walk with the rows
  // below it, never with those above.
  virtual bool made_for_module() const { return false; }
  virtual void make_for(ast::Module&) {}
  // A row that does nothing on this road (see PassChain::add_idle).
  virtual bool idle() const { return false; }
  // A pass as this one was made, before any run, in `room`: the pass of a chain made from a
  // plan (see PassChain::take_rows_of), copied from the plan's own, which never runs. A pass
  // that cannot be copied is an internal error here: its chain cannot be planned.
  virtual PassPtr copy_into(PassArena& room) const;
};

inline void PassDeleter::operator()(ChainPass* p) const noexcept {
  if (in_arena) p->~ChainPass();
  else delete p;
}

// The copy_into of a pass type T: T's copy, made in the room.
template <typename T>
PassPtr copy_pass_into(const T& pass, PassArena& room) {
  if constexpr (std::is_copy_constructible_v<T>) return room.make<T>(pass);
  else return pass.ChainPass::copy_into(room);
}

// A visitor run over every module item in order, statements and module declarations alike.
template <typename P>
  requires std::derived_from<P, visit::VisitMut>
class VisitorPass final : public ChainPass {
 public:
  explicit VisitorPass(P&& pass) : pass_(std::move(pass)) {}
  void run(ast::Module& m) override { visit::visit_mut_with(m.body, pass_); }
  // A pass that finds input it must refuse keeps the refusals in its `errors`.
  std::optional<ErrorChain> take_error() override { return take_refusals(pass_); }
  visit::VisitMut* hook_member() override {
    if constexpr (visit::kHookOnly<P>) return &pass_;
    return nullptr;
  }
  const visit::HookMemberTables* hook_tables() const override {
    if constexpr (visit::kHookOnly<P>) return &visit::kHookMemberTables<P>;
    return nullptr;
  }
  P& pass() { return pass_; }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  P pass_;
};

// A visitor made for the module it walks (it reads the whole module first, e.g. for the
// names it must not make or the declarations it looks up).
template <typename P>
  requires std::derived_from<P, visit::VisitMut>
class ModuleVisitorPass final : public ChainPass {
 public:
  explicit ModuleVisitorPass(std::function<P(ast::Module&)> make) : make_(std::move(make)) {}
  void run(ast::Module& m) override {
    make_for(m);
    visit::visit_mut_with(m.body, *pass_);
  }
  // A pass that finds input it must refuse keeps the refusals in its `errors`.
  std::optional<ErrorChain> take_error() override { return pass_ ? take_refusals(*pass_) : std::nullopt; }
  bool made_for_module() const override { return true; }
  void make_for(ast::Module& m) override { pass_.emplace(make_(m)); }
  visit::VisitMut* hook_member() override {
    if constexpr (visit::kHookOnly<P>) return pass_ ? &*pass_ : nullptr;
    return nullptr;
  }
  const visit::HookMemberTables* hook_tables() const override {
    if constexpr (visit::kHookOnly<P>) return &visit::kHookMemberTables<P>;
    return nullptr;
  }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  std::function<P(ast::Module&)> make_;
  std::optional<P> pass_;
};

// The pass of a row that does nothing on this road (see PassChain::add_idle).
class IdlePass final : public ChainPass {
 public:
  void run(ast::Module&) override {}
  bool idle() const override { return true; }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }
};

// A pass that takes the whole module at once.
class ModulePass final : public ChainPass {
 public:
  explicit ModulePass(std::function<void(ast::Module&)> fn) : fn_(std::move(fn)) {}
  void run(ast::Module& m) override { fn_(m); }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  std::function<void(ast::Module&)> fn_;
};

// A module-level pass that may refuse its input: the error ends the run, later rows do not run.
class CheckedModulePass final : public ChainPass {
 public:
  explicit CheckedModulePass(std::function<std::expected<void, ErrorChain>(ast::Module&)> fn) : fn_(std::move(fn)) {}
  void run(ast::Module& m) override {
    if (auto r = fn_(m); !r) error_ = std::move(r.error());
  }
  std::optional<ErrorChain> take_error() override { return std::exchange(error_, std::nullopt); }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  std::function<std::expected<void, ErrorChain>(ast::Module&)> fn_;
  std::optional<ErrorChain> error_;
};

// How a row's gate is decided: by options (an optional row) or not at all (it always runs).
// Only a row whose pass is missing reads it: options may not turn such a row on.
enum class RowGate : uint8_t { Always, Optional };

// A row's name: a static text (a literal), which the chain keeps a view of, not a copy.
class RowName {
 public:
  constexpr RowName(std::string_view text) : text_(text) {}
  constexpr RowName(const char* text) : text_(text) {}
  constexpr operator std::string_view() const { return text_; }
  operator std::string() const { return std::string(text_); }
  constexpr std::string_view view() const { return text_; }
  friend constexpr bool operator==(RowName a, RowName b) { return a.text_ == b.text_; }
  friend std::ostream& operator<<(std::ostream& out, RowName n);

 private:
  std::string_view text_;
};

// The gate and the flags follow the pass, side by side, so that a row takes no more room
// than its fields need.
struct PassRow {
  RowName name;
  PassPtr pass;  // null while the pass is not built, or not made yet (see model)
  bool gate;
  RowGate kind = RowGate::Optional;
  // The row's work is done by the walk of the row above it: one of a fused group (see
  // PassChain::fused_with).
  bool fused = false;
  // The row shares no walk with its neighbours (see PassChain::needs_finished_tree).
  bool needs_finished_tree = false;
  // The row shares no walk with the rows above it (see PassChain::starts_group).
  bool starts_group = false;
  // In a chain made from a plan: the plan's pass, which the row's own is copied from when the
  // row first runs (see PassChain::made); it tells what the pass is made of meanwhile.
  const ChainPass* model = nullptr;
  // The row has a pass, made or to be made.
  bool built() const { return pass || model; }
  // The row's pass, or the one it is to be copied from.
  const ChainPass& shape() const { return pass ? *pass : *model; }
};

// The row of a pass whose work the walk of its fused group's first row does (see
// PassChain::fused_with): it runs nothing itself.
class FusedRow final : public ChainPass {
 public:
  void run(ast::Module&) override {}
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }
};

struct PassTiming {
  std::string_view name;
  bool ran;
  std::chrono::nanoseconds time;
};

// What the steering layer did with a row it was given (see RowSteering::run_row).
enum class SteeredRow : uint8_t {
  Runner,     // nothing: the runner runs the row
  Ran,        // it ran the row its own way
  Untouched,  // it found nothing the row's pass could act on: the pass did not run, nor any walk
};

// A layer over the chain's runner that runs some rows its own way (walking a pass only over
// the module items it can change, say); the rows it leaves, the runner runs.
class PassChain;

class RowSteering {
 public:
  virtual ~RowSteering() = default;
  // Before the first row of a run of `chain`: whether the run is timed (the layer reads the
  // clock only then) and whether the tree is checked after each pass.
  virtual void begin_run(PassChain& chain, ast::Module& m, bool timed, bool check) = 0;
  // Runs row `i` (gate open, pass built) its own way, or leaves it untouched, and says which;
  // `own` is set to the time it spent on work of its own (not the pass's). A row it runs has
  // its pass made first (PassChain::made); one it leaves untouched needs none.
  virtual SteeredRow run_row(size_t i, PassRow& row, ast::Module& m, std::chrono::nanoseconds& own) = 0;
  // After the runner ran row `i` itself, over the whole module.
  virtual void ran_whole(size_t i, const PassRow& row) = 0;
  // Whether the layer may run row `i` its own way: a row it may not can share a walk.
  virtual bool takes_row(size_t i) const = 0;
  // After the last row of a run in which no row failed.
  virtual void end_run(const ast::Module& m) = 0;
};

class PassChain {
 public:
  // A visitor pass with its state; it runs when `gate` is true.
  template <typename P>
    requires std::derived_from<P, visit::VisitMut>
  PassChain& add(RowName name, bool gate, P pass) {
    return add_row(name, gate, make_pass<VisitorPass<P>>(std::move(pass)));
  }
  // A visitor made by `make` for the module it walks.
  template <typename P>
  PassChain& add_made_for_module(RowName name, bool gate, std::function<P(ast::Module&)> make) {
    return add_row(name, gate, make_pass<ModuleVisitorPass<P>>(std::move(make)));
  }
  // A row whose pass this road gives nothing to act on (its table of names is empty here): it
  // shows as run and changes nothing, and the walks of the rows around it are shared over it.
  PassChain& add_idle(RowName name) { return add_row(name, true, make_pass<IdlePass>()); }
  // A module-level pass; it runs when `gate` is true.
  PassChain& add_module_pass(RowName name, bool gate, std::function<void(ast::Module&)> fn) {
    return add_row(name, gate, make_pass<ModulePass>(std::move(fn)));
  }
  // A module-level pass that may refuse its input (see CheckedModulePass).
  PassChain& add_checked_module_pass(RowName name, bool gate,
                                     std::function<std::expected<void, ErrorChain>(ast::Module&)> fn) {
    return add_row(name, gate, make_pass<CheckedModulePass>(std::move(fn)));
  }
  PassChain& add_row(RowName name, bool gate, std::unique_ptr<ChainPass> pass, RowGate kind = RowGate::Optional);
  PassChain& add_row(RowName name, bool gate, PassPtr pass, RowGate kind = RowGate::Optional);
  // A row whose pass is not built yet keeps its place and its gate. Turned on by options, it
  // fails the whole run before any pass has touched the module ("<name> is not available in
  // this build"); a row that always runs is passed over and shows as not run in the timings.
  PassChain& add_unbuilt(RowName name, bool gate, RowGate kind) { return add_row(name, gate, PassPtr(), kind); }
  // A fused group: the pass of the row added last runs one walk that does the work of the rows
  // named here too, in the order named (a walk built to leave the tree they would leave one
  // after the other). They follow it in the table with its gate and show as run when it runs;
  // their own rows run nothing. The table so shows every pass that runs, fused or not.
  PassChain& fused_with(std::initializer_list<RowName> rows);
  // The row added last needs the tree as the rows above it leave it, whole, before it starts,
  // and the rows below start on the tree it leaves: it shares no walk. Declared by a row whose
  // hooks read what the rows above change below the node they are called for, or act on what
  // an earlier row's leave hooks make, or that changes the list of module items.
  PassChain& needs_finished_tree();
  // The row added last starts a walk of its own, which the rows below it made of hooks may
  // share: declared by a row that acts on what a row above it makes on the way out of a node
  // (a shared walk has left the nodes below by then), where the rows below read nothing the
  // rows above leave unfinished.
  PassChain& starts_group();
  // The first row that is turned on by options but not built, as the error the run gives.
  std::optional<ErrorChain> unavailable_row() const;

  // Runs the rows in order, after checking that every row the options turn on is built. A
  // pass that refuses its input ends the run with its error. A walk stopped by the depth guard
  // ends the run with the error "too deeply nested"; the module is then half rewritten and
  // must not be printed.
  std::expected<void, ErrorChain> run(ast::Module& m);

  const std::vector<PassRow>& rows() const { return rows_; }
  // The pass of row `i` (built), made now if the row's pass is still its plan's (see
  // PassRow::model).
  ChainPass& made(size_t i) {
    PassRow& row = rows_[i];
    return row.pass ? *row.pass : make_from_model(row);
  }
  // Room for `n` rows, for a table whose length is known.
  void reserve_rows(size_t n) { rows_.reserve(n); }
  // One entry per row of the last run, in row order; a row's time leaves out the work of the
  // steering layer's own. The times are taken only when asked for (time_passes): a compile
  // does not read the clock; all times are zero then.
  const std::vector<PassTiming>& timings() const { return timings_; }
  void time_passes(bool on) { timed_ = on; }

  // For tests: after every pass that ran, check that the tree is whole (no placeholder left
  // by take(), no moved-from box); a broken tree is an internal error naming the pass.
  void check_after_each_pass(bool on) { check_ = on; }
  // For tests: every row walks on its own, row after row (off: rows made of hooks share walks).
  void fuse_rows(bool on) { fuse_ = on; }

 protected:
  // A pass object made in the chain's own room.
  template <typename T, typename... A>
  PassPtr make_pass(A&&... args) {
    return arena_.make<T>(std::forward<A>(args)...);
  }
  // Takes the rows of `plan`, a chain built once for options that many calls share and never
  // run itself: each row's pass is copied from the plan's when the row first runs, so that a
  // row whose pass finds nothing to act on costs no pass. The plan is kept while this chain
  // lives; rows added afterwards are this chain's own.
  void take_rows_of(std::shared_ptr<const PassChain> plan);
  // Row `name` of a chain made from a plan gets `pass`, made for this chain alone (of the type
  // of the plan's, with what one call brings), in place of a copy of the plan's.
  void give_pass(RowName name, PassPtr pass);
  // The layer that runs some rows its own way, if one is turned on.
  void steer_with(std::unique_ptr<RowSteering> layer);
  RowSteering* steering() const { return steering_.get(); }

 private:
  ChainPass& make_from_model(PassRow& row);
  // The rows from `first` on that share its walk (consecutive rows made of hooks, closed rows
  // between them passed over), or none: the index after the last.
  size_t group_end(size_t first) const;
  // Runs the rows [first, end) of one group in one walk; the error of the first that failed.
  std::optional<ErrorChain> run_group(size_t first, size_t end, ast::Module& m);
  // Runs row `i` on its own (or the steering layer does); its error, if it failed.
  std::optional<ErrorChain> run_alone(size_t i, ast::Module& m);
  // After a row (or a group ending with it) ran: the depth guard, the refusals, the check.
  std::optional<ErrorChain> after_row(PassRow& row, ast::Module& m);

  // The clock's time when the passes are timed, else the start of the clock.
  std::chrono::steady_clock::time_point now() const {
    return timed_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  }

  // The plan the rows were taken from (see take_rows_of), whose passes theirs are copied from.
  std::shared_ptr<const PassChain> plan_;
  size_t given_ = 0;  // the row after the one given a pass last (see give_pass)
  // Declared before the rows, so that the passes in it are destroyed before it is freed.
  PassArena arena_;
  std::vector<PassRow> rows_;
  std::vector<PassTiming> timings_;
  std::unique_ptr<RowSteering> steering_;
  bool timed_ = false;
  bool check_ = false;
  bool fuse_ = fuses_by_default();

 public:
  // Whether chains fuse rows unless told otherwise: true, but in a build configured with
  // ZEK_CHAIN_UNFUSED=ON, whose every chain runs every row on its own (a run of all the tests
  // in it compares the two).
  static bool fuses_by_default();
};

// What is wrong with a tree that a pass should have left whole: a placeholder expression or
// pattern, a declaration without declarators, or a moved-from box; nothing when it is whole.
std::optional<std::string> find_broken_node(const ast::Module& m);

}  // namespace zek::driver
