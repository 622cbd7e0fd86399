/*
 * Runs an ordered list of passes over one module, changing it in place and stopping at the first
 * failure. Missing passes are looked for before the first one runs, so that error leaves the tree
 * untouched; a later error leaves the changes made so far.
 */
#include "driver/pass_chain.h"

#include "common/diagnostics.h"

namespace zek::driver {

PassChain& PassChain::add_row(std::string name, bool gate, std::unique_ptr<ChainPass> pass, RowGate kind) {
  rows_.push_back(PassRow{std::move(name), gate, std::move(pass), kind});
  return *this;
}

// A null pass is an error only if its gate is on and its kind is Optional; run skips other null
// rows and records them as not run.
std::optional<ErrorChain> PassChain::unavailable_row() const {
  for (const PassRow& row : rows_)
    if (!row.pass && row.gate && row.kind == RowGate::Optional)
      return ErrorChain::message(row.name + " is not available in this build");
  return std::nullopt;
}

// Timings include the pass that failed but no later row: if the third of five rows refuses, three
// remain.
std::expected<void, ErrorChain> PassChain::run(ast::Module& m) {
  timings_.clear();
  if (auto missing = unavailable_row()) return std::unexpected(std::move(*missing));
  timings_.reserve(rows_.size());
  visit::take_walk_too_deep();  // a stale state of an earlier walk on this thread is not ours
  for (PassRow& row : rows_) {
    if (!row.gate || !row.pass) {
      timings_.push_back(PassTiming{row.name, false, {}});
      continue;
    }
    auto start = std::chrono::steady_clock::now();
    row.pass->run(m);
    timings_.push_back(PassTiming{row.name, true, std::chrono::steady_clock::now() - start});
    if (visit::take_walk_too_deep()) return std::unexpected(ErrorChain::message(visit::kTooDeeplyNested));
    if (auto refused = row.pass->take_error()) return std::unexpected(std::move(*refused));
    if (check_) {
      auto broken = find_broken_node(m);
      // The check's own walk can set the too-deep state, which would otherwise be blamed on the
      // next pass.
      visit::take_walk_too_deep();
      if (broken) internal_error("pass " + row.name + " left " + *broken + " in the tree");
    }
  }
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

// A moved-from box outranks other findings; among those, the first met is kept.
std::optional<std::string> find_broken_node(const ast::Module& m) {
  BrokenNodeFinder finder;
  visit::visit_with(m.body, finder);
  if (finder.walk_state.null_box) return "a moved-from box";
  return finder.found;
}

}  // namespace zek::driver
