#pragma once
// The order of a merged bundle's items: modules in groups (a module once everything it imports
// is placed, modules that import each other together), and inside a group that needs it, each
// item after the items that declare what it needs, a module's items in source order where
// nothing forces otherwise, and the bundler's own items after the modules' unless needed.
#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/functional/function_ref.h>

#include "bundler/bundler.h"
#include "utils/static_eval.h"

namespace zek::bundler {

// The dependencies between the items of one chunk: a → b when item a needs a binding item b
// declares (weak when the need arises only inside a function body). A path test follows an
// approximation of reachability kept up as edges come: an edge a → b tells a of b and of what b
// reaches, and tells what reaches a of b only, not of what b reaches.
class StatementGraph {
 public:
  enum class Kind : uint8_t { Strong, Weak };
  struct Neighbour {
    uint32_t id;
    bool outgoing;
    uint32_t edge;  // the edge's place in the order the edges came
  };
  explicit StatementGraph(uint32_t n) : adjacency_(n) {}
  void add_edge(uint32_t a, uint32_t b, Kind kind);
  // Whether `a` reaches `b` in the approximation. Asked only of two nodes an edge joins (either
  // way): only those answers are kept, so the graph's memory grows with its edges, not with the
  // square of its nodes.
  bool has_path(uint32_t a, uint32_t b) const;
  std::optional<Kind> edge(uint32_t a, uint32_t b) const;
  const std::vector<Neighbour>& neighbours(uint32_t a) const { return adjacency_[a]; }

 private:
  // Replays the edges in the order they came, keeping the path answers for the pairs of nodes
  // the edges join.
  void follow_edges() const;

  std::vector<std::vector<Neighbour>> adjacency_;
  absl::flat_hash_map<uint64_t, Kind> edges_;
  mutable absl::flat_hash_set<uint64_t> reached_;  // the pairs (a, b) where a reaches b
  mutable size_t followed_ = 0;                    // the edges `reached_` was kept for
};

// The graph of a chunk's items, from the bindings they declare and the names they use. An item
// declaring one of `made_early` (namespace objects code reads before their module ran) needs only
// the functions it names: its getters read the other bindings when they are called.
StatementGraph build_statement_graph(const ast::List<ast::ModuleItem>& items,
                                     const absl::flat_hash_set<ast::IdentKey>* made_early = nullptr);

// The walk of a bundle's plan: every module `entry` reaches, depth first (each dependency edge
// walked once), with the module graph and the import cycles met. A cycle is the stretch of the
// walk's path from the module it comes back to. A cycle whose modules all stand in a cycle
// listed before it is left out: the groups module_groups makes are the same without it.
ChunkPlan plan_modules(ModuleId entry, absl::FunctionRef<std::vector<ModuleId>(ModuleId)> deps_of);

// The groups of modules in placing order, from the entry and the modules of the record.
std::vector<std::vector<ModuleId>> module_groups(std::vector<ModuleId> initial, const ModuleGraph& graph,
                                                 const std::vector<std::vector<ModuleId>>& cycles);

// Whether an item runs code whose order against other modules' code the sources fix: what it
// declares aside (a function, a type, a class whose definition runs nothing, a variable set to a
// value that computes nothing), an item runs code.
bool runs_code(const ast::ModuleItem& item, const utils::PurityContext& ctx);

// The place of each module the entry reaches in the order the sources run them: a module after
// the modules it imports, in the order it imports them, each once; of modules that import each
// other, the first one the walk enters runs last.
absl::flat_hash_map<ModuleId, uint32_t> evaluation_order(ModuleId entry, const ModuleGraph& graph);

// Whether an item is one of the bundler's own (an alias or namespace constant, an export list),
// made in the context `injected`.
bool is_injected_item(const ast::ModuleItem& item, HygieneContext injected);

// The items of `record` in order, as one list; `made_early` as for build_statement_graph.
ast::List<ast::ModuleItem> sort_items(MergedModules& record, ModuleId entry, const ModuleGraph& graph,
                                      const std::vector<std::vector<ModuleId>>& cycles,
                                      const absl::flat_hash_set<ast::IdentKey>* made_early = nullptr);

}  // namespace zek::bundler
