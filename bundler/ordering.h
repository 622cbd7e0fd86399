#pragma once
// The order of a merged bundle's items: modules in groups (a module once everything it imports
// is placed, modules that import each other together), and inside a group that needs it, each
// item after the items that declare what it needs, a module's items in source order where
// nothing forces otherwise, and the bundler's own items after the modules' unless needed.
#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "bundler/bundler.h"

namespace zek::bundler {

// The dependencies between the items of one chunk: a → b when item a needs a binding item b
// declares (weak when the need arises only inside a function body). Each node keeps the set of
// nodes it reaches (kept up as edges come, an approximation: a node that reaches `a` learns of
// `b` only, not of what `b` reaches), so a path test is a lookup.
class StatementGraph {
 public:
  enum class Kind : uint8_t { Strong, Weak };
  struct Neighbour {
    uint32_t id;
    bool outgoing;
  };
  explicit StatementGraph(uint32_t n) : adjacency_(n), reach_(n) {}
  void add_edge(uint32_t a, uint32_t b, Kind kind);
  bool has_path(uint32_t a, uint32_t b) const { return reach_[a].contains(b); }
  std::optional<Kind> edge(uint32_t a, uint32_t b) const;
  const std::vector<Neighbour>& neighbours(uint32_t a) const { return adjacency_[a]; }
  // The nodes a breadth-first walk from `start` meets along edges of one direction, `start`
  // first.
  std::vector<uint32_t> reachable_from(uint32_t start, bool outgoing) const;

 private:
  std::vector<std::vector<Neighbour>> adjacency_;
  absl::flat_hash_map<uint64_t, Kind> edges_;
  std::vector<absl::flat_hash_set<uint32_t>> reach_;
};

// The graph of a chunk's items, from the bindings they declare and the names they use.
StatementGraph build_statement_graph(const ast::List<ast::ModuleItem>& items);

// The groups of modules in placing order, from the entry and the modules of the record.
std::vector<std::vector<ModuleId>> module_groups(std::vector<ModuleId> initial, const ModuleGraph& graph,
                                                 const std::vector<std::vector<ModuleId>>& cycles);

// The items of `record` in order, as one list.
ast::List<ast::ModuleItem> sort_items(MergedModules& record, ModuleId entry, const ModuleGraph& graph,
                                      const std::vector<std::vector<ModuleId>>& cycles);

}  // namespace zek::bundler
