#pragma once
// Dead-code elimination: removes the declarations, declarators, import specifiers and
// assignments that nothing uses. Each iteration counts every use of every binding
// (DceAnalyzer), discounts groups of declarations that only use each other, follows chains of
// declarations that only declarations going with them use, and then removes what has no uses
// left; callers repeat { reset(); run_on_module() } while `changed` is set.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "ast/ident_key.h"
#include "common/large_blocks.h"
#include "transforms/optimization/declared_names.h"
#include "transforms/optimization/effects.h"
#include "visit/visitors.h"

namespace zek::opt {

// The pass's tables grow to megabytes on a large module and all die when the pass ends, in the
// middle of a call whose later passes take none of their room: kept in blocks of their own, they
// go back to the system then instead of staying in the heap beside the tree.
template <typename T>
using DceVector = std::vector<T, LargeBlockAlloc<T>>;

struct DceConfig {
  // A binding with one of these names is never removed, whatever its context.
  std::vector<Atom> retained_names;
  std::vector<Atom> pure_names;
  // When false, only bindings inside functions (var) or blocks (others) may go.
  bool remove_top_level = true;
  // When true, an import that lost all its specifiers stays as a bare import.
  bool keep_bare_imports = false;
  // Whole variable declarations whose declarators are all unused go, initialisers kept as
  // an expression statement.
  bool drop_unused_var_decls = false;
  // Every expression counts as free of side effects; unused import specifiers and
  // assignments to members of unused objects go too.
  bool assume_pure = false;
  // With assume_pure: what the code of an unused declaration runs still counts. A declarator
  // whose initialiser may have an effect stays (with drop_unused_var_decls, a declaration left
  // with only such declarators becomes their initialisers as a statement), and so do a class
  // whose definition may have one and an assignment to a member of an unused object whose value
  // may have one; everything else goes as under assume_pure. Those are judged by the finer rules
  // of static evaluation, with `new` of a name in `pure_constructors` free of effects of its own.
  bool keep_initialiser_effects = false;
  std::vector<Atom> pure_constructors;
};

struct UseCounts {
  uint32_t reads = 0;
  uint32_t writes = 0;
};

// The result of one iteration's usage analysis. Every binding the analysis meets gets a node
// number (its position in `node_keys`); counts, top-level marks and edges are kept by number.
struct DceData {
  DceVector<ast::IdentKey> node_keys;
  // Numbering: one open-addressed table of node numbers, found by the hash of the atom's
  // word and the context id and told apart by their keys in `node_keys` (no atom is copied
  // to look a name up), kept at most half full. Most uses are of a name met before: one
  // probe finds it. A slot holds its node + 1, and 0 when free, so that a fresh table is
  // zeroed memory.
  DceVector<uint32_t> slots;
  size_t slot_count = 0;
  // 64 - log2(slot_count): the hash's top bits pick the first slot.
  uint32_t slot_shift = 64;
  // Mixed into every hash: differs from process to process (it comes from where the
  // program is loaded), so that names chosen to collide in one do not in another. Node
  // numbers, and so every result, do not depend on it.
  uint64_t slot_seed = process_seed();
  static uint64_t process_seed();
  [[gnu::always_inline]] size_t slot_of(uint64_t word, uint32_t ctxt) const {
    return static_cast<size_t>(
        ((word ^ slot_seed ^ (uint64_t{ctxt} * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull) >> slot_shift);
  }
  // All uses of each binding wherever they are; `has_counts` tells which bindings have an
  // entry at all (a declaration whose code uses something gets a number without one).
  DceVector<UseCounts> counts;
  DceVector<uint8_t> has_counts;
  // Bindings used by code that belongs to no declaration.
  DceVector<uint8_t> top_level;
  // Edges from -> to: code belonging to the declaration of `from` uses `to`. Appended as the
  // uses are met (one pair may appear more than once, its uses then add up).
  struct Edge {
    uint32_t from;
    uint32_t to;
    UseCounts uses;
  };
  DceVector<Edge> edges;
  // The nodes of the declarations the analysis attributed code to, once or more each: every
  // edge starts at one of them.
  DceVector<uint32_t> path_nodes;
  // Members of a group of two or more declarations that use each other (set by
  // discount_closed_cycles; empty or shorter when there is none), the number of each
  // member's group, and by group number whether it was closed (its members' uses of each
  // other discounted).
  static constexpr uint32_t kNoGroup = UINT32_MAX;
  DceVector<uint8_t> in_group;
  DceVector<uint32_t> group;
  DceVector<uint8_t> group_closed;
  // Bindings whose every use lies in declarations that this iteration's walk removes, so
  // that they go in the same walk (set by DeadCodeEliminator::mark_dead_chains; empty or
  // shorter when there is none). Their counts still hold those uses.
  DceVector<uint8_t> dead;
  // The code calls something named `eval`, uses `arguments` or holds an if-expression, whose
  // uses depend on more than the code itself.
  bool context_dependent = false;
  // Some use lies in a declaration nested in another one with no function between them (a
  // declaration in a class's static block): it makes an edge from each.
  bool nested_paths = false;

  // Where the removal walk can change something, so that it can leave out the statements
  // where it cannot. A region is a statement met as an element of a statement or module-item
  // list (by address), with the region around it (kNoRegion at the top).
  static constexpr uint32_t kNoRegion = UINT32_MAX;
  struct Region {
    const void* at;
    uint32_t parent;
    // A module item (else a statement).
    bool item;
  };
  // A declaration of (or an assignment to) a binding, by node, in a region: the walk changes
  // it only when the binding has no reads left. An import specifier in a namespace's block and
  // an assignment to a member of a member of a binding are noted too: with every expression
  // counted as free of effects, the walk drops them by the same rule.
  struct Site {
    uint32_t node;
    uint32_t region;
    bool is_decl;
  };
  DceVector<Region> regions;
  DceVector<Site> sites;
  // Every use counted inside the code of a declaration, in the order met: the binding's node,
  // with kWriteBit set for a write. Each removable declaration and each declarator (by
  // address) holds the stretch of it that its own code made, nested ones within; they are
  // listed in the order their analysis ended, which is the order the removal walk decides
  // on them. The removal record takes a removed piece's uses from here.
  static constexpr uint32_t kWriteBit = uint32_t{1} << 31;
  // Where the use was made: in code that belongs to no declaration (a top-level use), or in
  // the code of the innermost statement declaration holding it and of nothing nested in it
  // (one edge, from that declaration's binding). Neither: somewhere else.
  static constexpr uint32_t kTopLevelBit = uint32_t{1} << 30;
  static constexpr uint32_t kOwnCodeBit = uint32_t{1} << 29;
  static constexpr uint32_t kNodeMask = kOwnCodeBit - 1;
  struct PieceUses {
    const void* at;
    uint32_t begin;
    uint32_t end;
    // A declaration that is an element of a statement list the walk always enters (the
    // module's, a function body's, a block's, a namespace's...), or a declarator of one (not
    // one exported, in a loop's head...): the walk meets it and decides on it by its
    // binding's counts. `at` is then a Decl, or a VarDeclarator when `declarator` is set.
    bool statement = false;
    bool declarator = false;
  };
  DceVector<uint32_t> use_log;
  DceVector<PieceUses> pieces;
  // Regions holding a change that does not depend on any counts: an empty statement in a
  // list, an empty declaration, a called function expression that returns an object...
  DceVector<uint32_t> forced;

  uint32_t node_of(const ast::IdentKey& k) {
    return number(k.sym.word(), k.ctxt.id, [&] { return k; });
  }
  // The node of a name met by the analysis (numbered now if it is new); `key` makes its
  // IdentKey, called only for a new name.
  template <typename MakeKey>
  [[gnu::always_inline]] uint32_t number(uint64_t word, uint32_t ctxt, MakeKey&& key) {
    if (slot_count == 0) [[unlikely]]
      size_slots(32);
    const size_t mask = slot_count - 1;
    for (size_t i = slot_of(word, ctxt);; i = (i + 1) & mask) {
      const uint32_t s = slots[i];
      if (s == 0) return add_node(i, key());
      const ast::IdentKey& k = node_keys[s - 1];
      if (k.sym.word() == word && k.ctxt.id == ctxt) return s - 1;
    }
  }
  // Numbers a new name in its free slot.
  uint32_t add_node(size_t slot, ast::IdentKey k);
  // Makes the table hold at least `names` names at most half full (numbered names stay).
  void size_slots(size_t names);
  // Between the analysis's start and its end the tables by node (counts, has_counts,
  // top_level) may be longer than node_keys; the end cuts them to it.
  void grow_node_tables();
  void fit_node_tables();
  // Empties every table, keeping what they allocated where the tables allow it.
  void clear();
  // The bytes the tables hold allocated.
  size_t bytes() const;
  // Makes room for as many bindings, edges, regions and sites as `other` holds, so that an
  // analysis of nearly the same code fills its tables without growing them step by step.
  void reserve_like(const DceData& other);
  // Makes room for the tables of a first analysis of `bytes` of source, from how densely
  // typical code holds names, uses and statements.
  void reserve_for_source(size_t bytes);
  static constexpr size_t kBytesPerName = 48, kBytesPerEdge = 32, kBytesPerRegion = 32, kBytesPerSite = 48,
                          kBytesPerLoggedUse = 128, kBytesPerPiece = 64;
  std::optional<uint32_t> find_node(const ast::IdentKey& k) const;
  // Called for every use the analysis meets: kept inline.
  [[gnu::always_inline]] void add_edge(uint32_t from, uint32_t to, bool is_write) {
    if (edges.empty() || edges.back().from != from || edges.back().to != to) edges.push_back({from, to, {}});
    UseCounts& u = edges.back().uses;
    if (is_write) ++u.writes;
    else ++u.reads;
  }
  [[gnu::always_inline]] void add_use(uint32_t node, bool is_write) {
    has_counts[node] = 1;
    if (is_write) ++counts[node].writes;
    else ++counts[node].reads;
  }
  // The counts of a binding, none when it has no entry.
  const UseCounts* use_counts_of(const ast::IdentKey& k) const;
  bool is_dead(uint32_t node) const { return node < dead.size() && dead[node]; }
  bool is_top_level_ref(const ast::IdentKey& k) const;
};

// Subtracts the uses that the members of a closed group of declarations (a strongly
// connected component nothing outside it reaches, and no top-level code uses) make of each
// other.
void discount_closed_cycles(DceData& data);

// Fills `data` with the uses of every identifier in the module items.
void analyze_usage(const ast::List<ast::ModuleItem>& items, DceData& data);
// Fills `data` with the uses inside one declaration, declarator or statement, analysed on its
// own: uses that the whole module's analysis leaves out for the enclosing declarations (their
// own names) are counted here.
void analyze_usage(const ast::Decl& d, DceData& data);
void analyze_usage(const ast::VarDeclarator& d, DceData& data);

class DeadCodeEliminator : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Every use recorded as removed, in order (see record_removed).
  struct Removal {
    uint32_t node;
    UseCounts uses;
  };
  // A statement or module item the walk leaves out: its address, and where it starts.
  struct Skip {
    const void* at;
    uint32_t lo;
  };
  // The memory the pass works in: the analyses' tables and the walk's. A pass given none has
  // its own; run_dce lends it the ones the thread kept from its last run, so that the run
  // fills pages an earlier run touched instead of fresh ones (the first touch of a page costs
  // the system more than the pass spends on the page's contents). Emptied before each use.
  struct Tables {
    // One analysis per iteration, the last one's kept for comparison: an analysis nobody else
    // holds any more is emptied and filled again.
    std::vector<std::shared_ptr<DceData>> analyses;
    // The analysis of each removed piece (see record_removed).
    DceData scratch;
    DceVector<UseCounts> removed_uses;
    DceVector<Removal> journal;
    DceVector<uint32_t> touched;
    DceVector<uint32_t> kept_decls;
    DceVector<Skip> skips;
    // By region (plan_skips) and by node (removals_leave_candidate).
    DceVector<uint8_t> live_regions;
    DceVector<uint8_t> kept_nodes;
    // mark_dead_chains's: the counts left by node, the statement pieces by node (offsets by
    // node into `pieces_of`), the bindings left to follow, and which logged uses were taken
    // away (by use, the first one at or after it not taken). By piece, the first piece listed
    // before it that a removal of it takes along, and the first piece at or after it that a
    // removal of a piece holding it still has to take (the others are taken already, or are
    // no statement pieces). By group: whether it is followed, the uses of its members that
    // code outside it makes, and the members (offsets by group into `members`); by node, the
    // uses the other members of its group make of it.
    struct Chains {
      DceVector<UseCounts> left;
      DceVector<uint32_t> first;
      DceVector<uint32_t> pieces_of;
      DceVector<uint32_t> work;
      DceVector<uint32_t> untaken;
      DceVector<uint32_t> nested_from;
      DceVector<uint32_t> pending;
      DceVector<uint8_t> followed;
      DceVector<uint32_t> outside;
      DceVector<uint32_t> group_first;
      DceVector<uint32_t> members;
      DceVector<UseCounts> inside;
    } chains;
    // Drops the names the tables hold (they keep atoms alive), keeping the memory.
    void drop_names();
    size_t bytes() const;
  };

  explicit DeadCodeEliminator(DceConfig config, HygieneMark unresolved_mark, Tables* tables = nullptr);
  DeadCodeEliminator(const DeadCodeEliminator&) = delete;
  DeadCodeEliminator& operator=(const DeadCodeEliminator&) = delete;

  ExprContext expr_ctx;
  // What judges the code that an unused declaration runs: expr_ctx, unless the configuration
  // keeps the effects of initialisers.
  ExprContext decl_ctx;
  DceConfig config;
  std::shared_ptr<const DceData> data;
  std::shared_ptr<const IdentKeySet> declared_names;
  uint16_t iteration = 0;
  // Walk every statement, also where the analysis shows that nothing can change (the tests
  // compare both).
  bool walk_everything = false;
  // Remove in one walk the declarations that only declarations going in it use, instead of
  // one link of such a chain per iteration (the tests compare both).
  bool follow_chains = true;
  bool changed = false;
  bool in_fn = false;
  bool in_block = false;
  std::optional<ast::VarDeclKind> var_decl_kind;

  void reset();
  void run_on_module(ast::Module& m);

  bool is_droppable_binding(const ast::IdentKey& name, bool is_var) const;
  bool is_droppable_assign_target(const ast::IdentKey& name);

  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::List<ast::Stmt>& stmts) override;
  void visit_mut_module_item(ast::ModuleItem& item) override;
  void leave_stmt(ast::Stmt& s) override;
  void visit_mut_decl(ast::Decl& d) override;
  void visit_mut_var_decl(ast::VarDecl& v) override;
  void visit_mut_var_declarator(ast::VarDeclarator& d) override;
  void visit_mut_assign_expr(ast::AssignExpr& a) override;
  void leave_expr(ast::Expr& e) override;
  // The kinds the two hooks rewrite: the walk leaves out the hooks for every other node.
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<ast::Stmt, ast::ExprStmt, ast::Decl>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr, ast::AssignExpr>();
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_block_stmt(ast::BlockStmt& b) override;
  void visit_mut_static_block(ast::StaticBlock& b) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_getter_prop(ast::GetterProp& g) override;
  void visit_mut_setter_prop(ast::SetterProp& s) override;
  void visit_mut_with_stmt(ast::WithStmt& w) override;
  void visit_mut_for_stmt(ast::ForStmt& f) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& f) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& f) override;
  void visit_mut_ts_module_decl(ast::TsModuleDecl& m) override;

 private:
  template <typename Elem>
  void fold_list(ast::List<Elem>& list);
  void walk_block_stmts(ast::List<ast::Stmt>& stmts);
  // Whether a binding's state changed since the previous iteration to one that allows a
  // removal; when none did, the iteration's walk would change nothing and is skipped.
  bool has_new_candidate(const DceData& previous) const;
  // The names the module declares (see is_droppable_assign_target).
  const IdentKeySet& declared();

  void start_removal_record();
  void keep_decl(const ast::IdentKey& name);
  void record_use_removed(uint32_t node, UseCounts uses);
  void record_removed_uses(const DceData& part);
  // A removed piece: its uses, as the analysis logged them. `mark` is the journal's length
  // when the walk entered the piece: what was recorded since came from inside it.
  void record_removed(const ast::Decl& d, size_t mark);
  void record_removed(const ast::VarDeclarator& d, size_t mark);
  bool record_logged_uses(const void* piece, size_t mark);
  void record_removed_write(const ast::Ident& target, bool with_read);
  bool removals_leave_candidate() const;
  // Chooses the list elements the walk leaves out: those holding no place where it could
  // change anything with this iteration's counts.
  void plan_skips();
  // Sets `d.dead`: the bindings whose every use goes with the module's statement
  // declarations that the walk removes once their bindings are dead or unused.
  void mark_dead_chains(DceData& d, const ast::List<ast::ModuleItem>& items);
  // Whether the walk removes a statement piece once its binding is dead or unused: judged
  // before the walk, which only ever leaves code freer of side effects.
  bool removed_when_unused(const DceData::PieceUses& piece) const;
  // mark_dead_chains's steps: the groups of declarations whose uses from outside are
  // followed; taking away the uses of a removed piece (by index), with those of the pieces
  // nested in it; a followed group that no code outside uses any more.
  void start_following_groups(const DceData& d);
  void take_away_uses(DceData& d, uint32_t piece);
  void close_group(DceData& d, uint32_t g);

  std::shared_ptr<const DceData> previous_data_;
  // An analysis to fill: one of the tables' that nobody holds, emptied, or a new one.
  std::shared_ptr<DceData> empty_analysis();
  // `config.retained_names` as a set: a road may retain every name a large module exports.
  std::unordered_set<Atom> retained_;
  std::unique_ptr<Tables> own_tables_;
  Tables& tables_;
  // The uses the walk removed, by node of `data`, and the nodes that lost any; the names of
  // the declarations it kept. Kept while `removals_exact_`: every removal was of code whose
  // uses are its own.
  DceVector<UseCounts>& removed_uses_ = tables_.removed_uses;
  DceVector<Removal>& journal_ = tables_.journal;
  // The next piece of `data->pieces` the walk may remove; cleared when the walk meets pieces
  // in another order than the analysis did, and each removed piece is then analysed again.
  size_t next_piece_ = 0;
  bool pieces_in_order_ = false;
  DceVector<uint32_t>& touched_ = tables_.touched;
  DceVector<uint32_t>& kept_decls_ = tables_.kept_decls;
  DceData& scratch_ = tables_.scratch;
  bool removals_exact_ = false;
  // The statements and module items that the walk leaves out, in the order the analysis met
  // them, which is the order the walk meets them: each is looked for in turn (see leave_out).
  DceVector<Skip>& skips_ = tables_.skips;
  size_t next_skip_ = 0;
  template <typename Elem>
  bool leave_out(const Elem& el);
  // A declaration visit_mut_decl removes: the statement holding it becomes empty as the walk
  // leaves it (leave_stmt).
  const ast::Decl* dropped_decl_ = nullptr;
  // Expressions leave_expr replaced so far (see visit_mut_var_declarator).
  uint64_t expr_rewrites_ = 0;
  // The last walk's removals leave nothing to remove: the next iteration does nothing.
  bool settled_ = false;
  const ast::List<ast::ModuleItem>* module_items_ = nullptr;
  bool declared_ready_ = false;
};

// What run_dce keeps of its tables for the thread's next run, at most: a huge module's are
// dropped rather than held for the life of the thread. Kept tables also count in the bound of
// what the module keeps between calls, all threads together (common/kept_memory.h): tables the
// bound has no room for are dropped too.
inline constexpr size_t kDceSpareBytes = size_t{16} << 20;
// Runs the pass until an iteration changes nothing, in the tables the thread kept from its
// last run (see DeadCodeEliminator::Tables). They are kept again afterwards, also when the
// run fails, unless they hold more than `keep_at_most` bytes.
void run_dce(ast::Module& m, DceConfig config, HygieneMark unresolved_mark, size_t keep_at_most = kDceSpareBytes);
// The bytes of tables the thread keeps for its next run (0 when none).
size_t dce_spare_bytes();
// Lets go of the tables the thread keeps when they hold more than `bytes`: for a caller about to
// hold much else, whose large run is seldom followed by another.
void drop_dce_spares_over(size_t bytes);

}  // namespace zek::opt
