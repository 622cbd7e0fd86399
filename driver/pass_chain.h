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
#include <chrono>
#include <concepts>
#include <expected>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error_chain.h"
#include "visit/visitors.h"

namespace zek::driver {

// One pass of a chain, whatever its kind.
class ChainPass {
 public:
  virtual ~ChainPass() = default;
  virtual void run(ast::Module& m) = 0;
  // A pass that can find input it must refuse says so here, after run; the chain stops.
  virtual std::optional<ErrorChain> take_error() { return std::nullopt; }
};

// A visitor run over every module item in order, statements and module declarations alike.
template <typename P>
  requires std::derived_from<P, visit::VisitMut>
class VisitorPass final : public ChainPass {
 public:
  explicit VisitorPass(P pass) : pass_(std::move(pass)) {}
  void run(ast::Module& m) override { visit::visit_mut_with(m.body, pass_); }
  P& pass() { return pass_; }

 private:
  P pass_;
};

// A pass that takes the whole module at once.
class ModulePass final : public ChainPass {
 public:
  explicit ModulePass(std::function<void(ast::Module&)> fn) : fn_(std::move(fn)) {}
  void run(ast::Module& m) override { fn_(m); }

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

 private:
  std::function<std::expected<void, ErrorChain>(ast::Module&)> fn_;
  std::optional<ErrorChain> error_;
};

// How a row's gate is decided: by options (an optional row) or not at all (it always runs).
// Only a row whose pass is missing reads it: options may not turn such a row on.
enum class RowGate : uint8_t { Always, Optional };

struct PassRow {
  std::string name;
  bool gate;
  std::unique_ptr<ChainPass> pass;  // null while the pass is not built
  RowGate kind = RowGate::Optional;
};

struct PassTiming {
  std::string_view name;
  bool ran;
  std::chrono::nanoseconds time;
};

class PassChain {
 public:
  // A visitor pass with its state; it runs when `gate` is true.
  template <typename P>
    requires std::derived_from<P, visit::VisitMut>
  PassChain& add(std::string name, bool gate, P pass) {
    return add_row(std::move(name), gate, std::make_unique<VisitorPass<P>>(std::move(pass)));
  }
  // A module-level pass; it runs when `gate` is true.
  PassChain& add_module_pass(std::string name, bool gate, std::function<void(ast::Module&)> fn) {
    return add_row(std::move(name), gate, std::make_unique<ModulePass>(std::move(fn)));
  }
  // A module-level pass that may refuse its input (see CheckedModulePass).
  PassChain& add_checked_module_pass(std::string name, bool gate,
                                     std::function<std::expected<void, ErrorChain>(ast::Module&)> fn) {
    return add_row(std::move(name), gate, std::make_unique<CheckedModulePass>(std::move(fn)));
  }
  PassChain& add_row(std::string name, bool gate, std::unique_ptr<ChainPass> pass, RowGate kind = RowGate::Optional);
  // A row whose pass is not built yet keeps its place and its gate. Turned on by options, it
  // fails the whole run before any pass has touched the module ("<name> is not available in
  // this build"); a row that always runs is passed over and shows as not run in the timings.
  PassChain& add_unbuilt(std::string name, bool gate, RowGate kind) {
    return add_row(std::move(name), gate, nullptr, kind);
  }
  // The first row that is turned on by options but not built, as the error the run gives.
  std::optional<ErrorChain> unavailable_row() const;

  // Runs the rows in order, after checking that every row the options turn on is built. A
  // pass that refuses its input ends the run with its error. A walk stopped by the depth guard ends the run with the error
  // "too deeply nested"; the module is then half rewritten and must not be printed.
  std::expected<void, ErrorChain> run(ast::Module& m);

  const std::vector<PassRow>& rows() const { return rows_; }
  // One entry per row of the last run, in row order.
  const std::vector<PassTiming>& timings() const { return timings_; }

  // For tests: after every pass that ran, check that the tree is whole (no placeholder left
  // by take(), no moved-from box); a broken tree is an internal error naming the pass.
  void check_after_each_pass(bool on) { check_ = on; }

 private:
  std::vector<PassRow> rows_;
  std::vector<PassTiming> timings_;
  bool check_ = false;
};

// What is wrong with a tree that a pass should have left whole: a placeholder expression or
// pattern, a declaration without declarators, or a moved-from box; nothing when it is whole.
std::optional<std::string> find_broken_node(const ast::Module& m);

}  // namespace zek::driver
