// Usage analysis of the dead-code elimination: counts every read and write of every binding
// and attributes each use to the declarations whose code contains it (or to top-level code),
// then discounts groups of declarations that only use each other.
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <span>

#include "ast/fetch_ahead.h"
#include "ast/held_top.h"
#include "transforms/optimization/dce.h"
#include "utils/expr_predicates.h"

namespace zek::opt {

using namespace zek::ast;

uint64_t DceData::process_seed() {
  static const uint64_t seed = (reinterpret_cast<uintptr_t>(&process_seed) >> 4) * 0xD6E8FEB86659FD93ull;
  return seed;
}

uint32_t DceData::add_node(size_t slot, IdentKey k) {
  const auto fresh = static_cast<uint32_t>(node_keys.size());
  node_keys.push_back(std::move(k));
  slots[slot] = fresh + 1;
  // The tables by node grow in steps ahead of the names (zeroed: no counts, not top-level)
  // and are cut to the names met when the analysis ends.
  if (fresh >= counts.size()) grow_node_tables();
  if (node_keys.size() * 2 > slot_count) size_slots(node_keys.size() * 2);
  return fresh;
}

void DceData::size_slots(size_t names) {
  size_t size = 64;
  while (size < names * 2) size *= 2;
  if (size <= slot_count) return;
  DceVector<uint32_t> fresh(size, 0);
  slots.swap(fresh);
  slot_count = size;
  slot_shift = static_cast<uint32_t>(64 - std::countr_zero(size));
  const size_t mask = size - 1;
  for (uint32_t n = 0; n < node_keys.size(); ++n) {
    size_t i = slot_of(node_keys[n].sym.word(), node_keys[n].ctxt.id);
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = n + 1;
  }
}

void DceData::grow_node_tables() {
  // Doubling: reused tables may hold room for far more names than this analysis meets, and
  // what they grow to is zeroed.
  const size_t n = std::max<size_t>(counts.size() * 2, 64);
  counts.resize(n);
  has_counts.resize(n);
  top_level.resize(n);
}

void DceData::fit_node_tables() {
  const size_t n = node_keys.size();
  counts.resize(n);
  has_counts.resize(n);
  top_level.resize(n);
}

void DceData::clear() {
  // Every numbered name holds one slot, and no other slot is taken: without names the table
  // is already free.
  if (!node_keys.empty()) std::memset(slots.data(), 0, slot_count * sizeof(uint32_t));  // zeroed: free
  node_keys.clear();
  use_log.clear();
  pieces.clear();
  counts.clear();
  has_counts.clear();
  top_level.clear();
  edges.clear();
  path_nodes.clear();
  in_group.clear();
  group.clear();
  group_closed.clear();
  dead.clear();
  context_dependent = false;
  nested_paths = false;
  regions.clear();
  sites.clear();
  forced.clear();
}

size_t DceData::bytes() const {
  auto held = [](const auto& v) { return v.capacity() * sizeof(v[0]); };
  return slot_count * sizeof(uint32_t) + held(node_keys) + held(counts) + held(has_counts) + held(top_level) +
         held(edges) + held(path_nodes) + held(in_group) + held(group) + held(group_closed) + held(dead) +
         held(regions) + held(sites) + held(use_log) + held(pieces) + held(forced);
}

void DceData::reserve_like(const DceData& other) {
  const size_t n = other.node_keys.size();
  node_keys.reserve(n);
  size_slots(n);
  counts.reserve(n);
  has_counts.reserve(n);
  top_level.reserve(n);
  edges.reserve(other.edges.size());
  regions.reserve(other.regions.size());
  sites.reserve(other.sites.size());
  use_log.reserve(other.use_log.size());
  pieces.reserve(other.pieces.size());
}

void DceData::reserve_for_source(size_t bytes) {
  const size_t names = bytes / kBytesPerName;
  size_slots(names);
  node_keys.reserve(names);
  counts.reserve(names);
  has_counts.reserve(names);
  top_level.reserve(names);
  edges.reserve(bytes / kBytesPerEdge);
  regions.reserve(bytes / kBytesPerRegion);
  sites.reserve(bytes / kBytesPerSite);
  use_log.reserve(bytes / kBytesPerLoggedUse);
  pieces.reserve(bytes / kBytesPerPiece);
}

std::optional<uint32_t> DceData::find_node(const IdentKey& k) const {
  if (slot_count == 0) return std::nullopt;
  const uint64_t word = k.sym.word();
  const uint32_t ctxt = k.ctxt.id;
  const size_t mask = slot_count - 1;
  for (size_t i = slot_of(word, ctxt);; i = (i + 1) & mask) {
    const uint32_t s = slots[i];
    if (s == 0) return std::nullopt;
    if (node_keys[s - 1].sym.word() == word && node_keys[s - 1].ctxt.id == ctxt) return s - 1;
  }
}

const UseCounts* DceData::use_counts_of(const IdentKey& k) const {
  std::optional<uint32_t> n = find_node(k);
  if (!n || !has_counts[*n]) return nullptr;
  return &counts[*n];
}

bool DceData::is_top_level_ref(const IdentKey& k) const {
  std::optional<uint32_t> n = find_node(k);
  return n && top_level[*n];
}

// ---------------------------------------------------------------------------------------
// Cycle discount

void discount_closed_cycles(DceData& data) {
  if (data.edges.empty()) return;
  const uint32_t n = static_cast<uint32_t>(data.node_keys.size());
  // Every member of a group of two or more has an edge to another member, which has edges of
  // its own: without an edge to a node that may have some (a declaration code was
  // attributed to) there is no group, and nothing to discount.
  {
    std::vector<uint8_t> may_have_out(n, 0);
    for (uint32_t v : data.path_nodes) may_have_out[v] = 1;
    bool chain = false;
    for (const DceData::Edge& e : data.edges) {
      if (e.from != e.to && may_have_out[e.to]) {
        chain = true;
        break;
      }
    }
    if (!chain) return;
  }
  // The successors of every node in one array (offsets by node), filled from the edge list in
  // two passes: no list per node. A pair listed twice is a successor twice, which changes no
  // group.
  std::vector<uint32_t> first(n + 1, 0);
  for (const DceData::Edge& e : data.edges) ++first[e.from + 1];
  for (uint32_t v = 0; v < n; ++v) first[v + 1] += first[v];
  std::vector<uint32_t> succ(data.edges.size());
  {
    std::vector<uint32_t> fill(first.begin(), first.end() - 1);
    for (const DceData::Edge& e : data.edges) succ[fill[e.from]++] = e.to;
  }

  // Tarjan's algorithm, iterative so that long dependency chains need no stack depth. Only
  // nodes with successors start a search: any other node is a group of its own.
  constexpr uint32_t kUnvisited = UINT32_MAX;
  std::vector<uint32_t> index(n, kUnvisited), low(n, 0), comp(n, kUnvisited);
  std::vector<uint32_t> comp_size;
  std::vector<char> on_stack(n, 0);
  std::vector<uint32_t> stack;
  uint32_t next_index = 0;
  struct Frame {
    uint32_t v;
    uint32_t i;
  };
  std::vector<Frame> frames;
  for (uint32_t root = 0; root < n; ++root) {
    if (index[root] != kUnvisited || first[root] == first[root + 1]) continue;
    frames.push_back({root, first[root]});
    index[root] = low[root] = next_index++;
    stack.push_back(root);
    on_stack[root] = 1;
    while (!frames.empty()) {
      Frame& f = frames.back();
      if (f.i < first[f.v + 1]) {
        uint32_t w = succ[f.i++];
        if (index[w] == kUnvisited) {
          index[w] = low[w] = next_index++;
          stack.push_back(w);
          on_stack[w] = 1;
          frames.push_back({w, first[w]});
        } else if (on_stack[w]) {
          low[f.v] = std::min(low[f.v], index[w]);
        }
        continue;
      }
      const uint32_t v = f.v;
      frames.pop_back();
      if (!frames.empty()) low[frames.back().v] = std::min(low[frames.back().v], low[v]);
      if (low[v] == index[v]) {
        const uint32_t c = static_cast<uint32_t>(comp_size.size());
        uint32_t size = 0, w;
        do {
          w = stack.back();
          stack.pop_back();
          on_stack[w] = 0;
          comp[w] = c;
          ++size;
        } while (w != v);
        comp_size.push_back(size);
      }
    }
  }

  // A group of two or more is closed when no top-level code uses a member and no edge enters
  // it from outside. Groups are numbered in the order of their first member's node.
  data.in_group.assign(n, 0);
  data.group.assign(n, DceData::kNoGroup);
  std::vector<uint32_t> number(comp_size.size(), DceData::kNoGroup);
  uint32_t groups = 0;
  for (uint32_t v = 0; v < n; ++v) {
    if (comp[v] == kUnvisited || comp_size[comp[v]] < 2) continue;
    data.in_group[v] = 1;
    if (number[comp[v]] == DceData::kNoGroup) number[comp[v]] = groups++;
    data.group[v] = number[comp[v]];
  }
  if (groups == 0) return;
  std::vector<char> closed(comp_size.size(), 0);
  for (size_t c = 0; c < comp_size.size(); ++c) closed[c] = comp_size[c] >= 2;
  for (uint32_t v = 0; v < n; ++v)
    if (comp[v] != kUnvisited && data.top_level[v]) closed[comp[v]] = 0;
  for (const DceData::Edge& e : data.edges) {
    if (comp[e.to] != kUnvisited && comp[e.from] != comp[e.to]) closed[comp[e.to]] = 0;
  }
  data.group_closed.assign(groups, 0);
  for (size_t c = 0; c < comp_size.size(); ++c)
    if (number[c] != DceData::kNoGroup) data.group_closed[number[c]] = closed[c];
  for (const DceData::Edge& e : data.edges) {
    const uint32_t from = e.from, to = e.to;
    const UseCounts& use = e.uses;
    if (from == to || comp[to] == kUnvisited || comp[from] != comp[to] || !closed[comp[to]]) continue;
    data.has_counts[to] = 1;
    UseCounts& u = data.counts[to];
    // Wraps below zero on purpose: such a binding then counts as used.
    u.reads -= use.reads;
    u.writes -= use.writes;
  }
}

// ---------------------------------------------------------------------------------------
// The analyzer

namespace {

struct AnalyzerScope {
  std::vector<IdentKey> arguments_affected;
  std::vector<uint32_t> decl_path;  // node numbers
  IdentKeySet eval_affected;
  bool found_eval = false;
  bool found_arguments = false;
};

template <typename T>
class Restore {
 public:
  Restore(T& slot, T value) : slot_(slot), saved_(std::move(slot)) { slot_ = std::move(value); }
  ~Restore() { slot_ = std::move(saved_); }

 private:
  T& slot_;
  T saved_;
};

class DceAnalyzer final : public visit::Visit {
 public:
  DceAnalyzer(DceData& data, bool whole_module) : data_(data), log_pieces_(whole_module) {
    scopes_.emplace_back();
  }

  void visit_module_items(const List<ModuleItem>& items) override;
  // The items of a stretch of the module's, analysed as in the walk of all of them.
  void visit_item_stretch(const List<ModuleItem>& items, size_t begin, size_t end) {
    visit_region_elements(items, std::span<const ModuleItem>(items).subspan(begin, end - begin));
  }
  void visit_stmts(const List<Stmt>& stmts) override;
  // The statements and expressions the analysis meets most are walked by the analysis itself
  // (walk_stmt, walk_expr), as the generic walk would walk them but without its calls for
  // every node; any other kind goes to the generic walk, whose calls of the statements and
  // expressions inside come back here.
  void visit_stmt(const Stmt& s) override { stmt(s); }
  void visit_expr(const Expr& e) override { expr(e); }
  void visit_module_item(const ModuleItem& item) override;
  void visit_decl(const Decl& d) override;
  // An exported declaration always stays: its own uses are not logged as a piece's.
  void visit_decl_as(const Decl& d, bool removable);
  void visit_function(const Function& f) override;
  void visit_arrow_expr(const ArrowExpr& a) override;
  void visit_fn_decl(const FnDecl& f) override;
  void visit_class_decl(const ClassDecl& c) override;
  void visit_ts_interface_decl(const TsInterfaceDecl& i) override;
  void visit_var_declarator(const VarDeclarator& d) override;
  void visit_declarator_parts(const VarDeclarator& d);
  // Every identifier the walk reaches as an expression is a read. An identifier anywhere
  // else is a label, a key, a declared name or a type-level name, which the overrides below
  // leave out (or count as they should): the walk must never reach it.
  void visit_ident(const Ident& i) override { read(i); }
  void visit_if_stmt(const IfStmt& s) override;
  // The statements that may hold a statement of their own: an if met as that statement is
  // noted as one (see visit_if_stmt).
  void visit_with_stmt(const WithStmt& s) override {
    expr(s.obj);
    // The walk does not enter the body.
    Restore<bool> entered(walk_enters_, false);
    visit_body(*s.body);
  }
  void visit_while_stmt(const WhileStmt& s) override {
    expr(s.test);
    visit_body(*s.body);
  }
  void visit_do_while_stmt(const DoWhileStmt& s) override {
    expr(s.test);
    visit_body(*s.body);
  }
  void visit_for_stmt(const ForStmt& s) override {
    // A declaration in the head is its declarators (as in a statement list).
    if (s.init) {
      if (const Box<VarDecl>* v = s.init->get_if<Box<VarDecl>>()) {
        // The walk does not enter a declaration in the head.
        Restore<bool> entered(walk_enters_, false);
        for (const VarDeclarator& vd : (*v)->decls) visit_var_declarator(vd);
      } else {
        visit_for_init(*s.init);
      }
    }
    if (s.test) expr(*s.test);
    if (s.update) expr(*s.update);
    visit_body(*s.body);
  }
  void visit_for_in_stmt(const ForInStmt& s) override {
    for_head(s.left);
    expr(s.right);
    visit_body(*s.body);
  }
  void visit_for_of_stmt(const ForOfStmt& s) override {
    for_head(s.left);
    expr(s.right);
    visit_body(*s.body);
  }
  void for_head(const ForHead& h) {
    // The walk enters a pattern there, not a declaration.
    Restore<bool> entered(walk_enters_, walk_enters_ && h.is<Box<Pat>>());
    visit_for_head(h);
  }
  void visit_prop(const Prop& p) override;
  void visit_assign_prop(const AssignProp& p) override { expr(p.value); }
  void visit_prop_key(const PropKey& k) override {
    if (!k.is<Ident>()) visit::visit_children_with(k, *this);
  }
  void visit_member_expr(const MemberExpr& m) override {
    expr(m.obj);
    visit_member_key(m.prop);
  }

  void visit_member_key(const MemberKey& k) override {
    if (k.is<ComputedPropName>()) visit::visit_children_with(k, *this);
  }
  void visit_super_key(const SuperKey& k) override {
    if (!k.is<Ident>()) visit::visit_children_with(k, *this);
  }
  void visit_private_name(const PrivateName&) override {}
  void visit_ident_or_str(const IdentOrStr&) override {}
  void visit_ts_entity_name(const TsEntityName&) override {}
  void visit_ts_predicate_subject(const TsPredicateSubject&) override {}
  void visit_ts_type_param(const TsTypeParam& p) override {
    if (p.constraint) visit_ts_type(**p.constraint);
    if (p.default_) visit_ts_type(**p.default_);
  }
  void visit_ts_type_alias_decl(const TsTypeAliasDecl& d) override {
    if (d.type_params) visit_ts_type_param_decl(**d.type_params);
    visit_ts_type(*d.type_ann);
  }
  void visit_ts_enum_decl(const TsEnumDecl& d) override { visit_ts_enum_members(d.members); }
  void visit_ts_namespace_decl(const TsNamespaceDecl& d) override { visit_ts_namespace_content(*d.body); }
  void visit_ts_import_equals_decl(const TsImportEqualsDecl&) override {}
  void visit_ts_namespace_export_decl(const TsNamespaceExportDecl&) override {}
  void visit_labeled_stmt(const LabeledStmt& s) override { visit_body(*s.body); }
  void visit_break_stmt(const BreakStmt&) override {}
  void visit_continue_stmt(const ContinueStmt&) override {}
  void visit_jsx_attr_key(const JSXAttrKey&) override {}
  void visit_jsx_tag_name(const JSXTagName&) override {}
  void visit_jsx_object(const JSXObject&) override {}
  void visit_jsx_member_expr(const JSXMemberExpr&) override {}
  void visit_jsx_namespaced_name(const JSXNamespacedName&) override {}
  void visit_import_named_specifier(const ImportNamedSpecifier&) override {}
  void visit_import_default_specifier(const ImportDefaultSpecifier&) override {}
  void visit_import_star_as_specifier(const ImportStarAsSpecifier&) override {}
  void visit_export_namespace_specifier(const ExportNamespaceSpecifier&) override {}
  void visit_export_default_specifier(const ExportDefaultSpecifier&) override {}
  void visit_export_named_specifier(const ExportNamedSpecifier&) override {}
  void visit_call_expr(const CallExpr& c) override;
  void visit_constructor(const Constructor& c) override;
  void visit_assign_expr(const AssignExpr& a) override;
  void visit_binding_ident(const BindingIdent& b) override;
  void visit_assign_pat_prop(const AssignPatProp& p) override;
  void visit_fn_expr(const FnExpr& f) override;
  void visit_class_expr(const ClassExpr& c) override;
  void visit_jsx_opening_element(const JSXOpeningElement& e) override;
  void visit_jsx_closing_element(const JSXClosingElement& e) override;
  void visit_ts_type_ref(const TsTypeRef& t) override;
  void visit_ts_type_query(const TsTypeQuery&) override {}

 private:
  // One level of the analysis's own walk, counted against the walk's depth guard like a call
  // of the generic walk: at the guard's threshold the generic walk takes the node instead,
  // and with it the guard's slow path (the stack check, the limit).
  [[gnu::always_inline]] void stmt(const Stmt& s) {
    visit::WalkState& w = walk_state;
    if (w.depth + 1 >= w.check_at) [[unlikely]] {
      Visit::visit_stmt(s);
      return;
    }
    ++w.depth;
    walk_stmt(s);
    --w.depth;
  }
  void expr(const Expr& e) {
    // A literal holds no name; a name is read where it stands.
    if (e.is<Lit>()) return;
    if (const Ident* i = e.get_if<Ident>()) {
      read_name(*i);
      return;
    }
    visit::WalkState& w = walk_state;
    if (w.depth + 1 >= w.check_at) [[unlikely]] {
      Visit::visit_expr(e);
      return;
    }
    ++w.depth;
    walk_expr(e);
    --w.depth;
  }
  // A child in a box: a moved-from box is noted as the generic walk notes it, and passed by.
  void expr(const Box<Expr>& e) {
    if (!e) [[unlikely]] {
      walk_state.null_box = true;
      return;
    }
    expr(*e);
  }
  void walk_stmt(const Stmt& s);
  void walk_expr(const Expr& e);
  // A name read by itself: out of line, so that the walk's frame is not entered for it.
  [[gnu::noinline]] void read_name(const Ident& i) { read(i); }
  void walk_args(const List<ExprOrSpread>& args) {
    for (const ExprOrSpread& a : args) expr(a.expr);
  }
  void walk_object(const ObjectLit& o);
  // The operator chain being walked, innermost link last (see walk_expr).
  std::vector<const BinExpr*> chain_;
  // A chain of member reads, calls (optional ones too), `new` and non-null assertions, walked
  // in one activation: down its spine to the innermost operand, then each link's parts after
  // its head on the way back up, as the recursive walk orders them. The links being walked,
  // innermost last.
  void walk_access_chain(const Expr& top);
  std::vector<const Expr*> access_;
  // The types of a chain of `as` and `satisfies` being walked, innermost last (see walk_expr).
  std::vector<const Box<TsType>*> asserted_;
  // A call's look at what it calls (eval, a called function expression), and the callee to
  // walk (none for a call of super or import).
  const Box<Expr>* call_head(const CallExpr& c);
  void record_use(const IdentKey& id, bool is_write) { record_use(id.sym, data_.node_of(id), is_write); }
  // Called for every identifier the analysis counts: kept inline, with the rare paths
  // (numbering a new name, growing a table) out of line.
  [[gnu::always_inline]] void read(const Ident& id) { record_use(id.sym, node_of(id), false); }
  [[gnu::always_inline]] void write(const Ident& id) { record_use(id.sym, node_of(id), true); }
  [[gnu::always_inline]] void record_use(const Atom& sym, uint32_t to, bool is_write);
  // The nodes of the function, class and interface being analysed: their uses inside their
  // own code are not counted (numbered before their code is analysed).
  static constexpr uint32_t kNoOwnName = UINT32_MAX;
  // The node of a binding: one probe of the numbering table for a name met before.
  [[gnu::always_inline]] uint32_t node_of(const Ident& id) {
    return data_.number(id.sym.word(), id.span.ctxt.id, [&] { return to_key(id); });
  }
  template <typename F>
  void with_path(const IdentKey& id, F&& body) {
    const uint32_t node = data_.node_of(id);
    data_.path_nodes.push_back(node);
    std::vector<uint32_t>& path = scopes_.back().decl_path;
    const size_t old = path.size();
    path.push_back(node);
    const size_t saved_scope = path_scope_;
    path_scope_ = scopes_.size() - 1;
    body(node);
    scopes_.back().decl_path.resize(old);
    path_scope_ = saved_scope;
  }
  // Runs `body` in a child scope, then carries its findings (direct eval, `arguments`) over.
  template <typename F>
  void with_child_scope(bool is_arrow, F&& body) {
    scopes_.emplace_back();
    body();
    // Read where it stands (nothing is added to the scopes meanwhile), then dropped.
    const AnalyzerScope& child = scopes_.back();
    AnalyzerScope& parent = scopes_[scopes_.size() - 2];
    if (child.found_eval) {
      for (const IdentKey& k : child.eval_affected) data_.add_use(data_.node_of(k), false);
      parent.found_eval = true;
      data_.context_dependent = true;
    }
    if (child.found_arguments) {
      for (const IdentKey& k : child.arguments_affected) data_.add_use(data_.node_of(k), false);
      if (is_arrow) parent.found_arguments = true;
      data_.context_dependent = true;
    }
    scopes_.pop_back();
  }
  void jsx_name(const JSXTagName& n);
  template <typename Elem>
  void visit_region_list(const List<Elem>& list);
  // The elements of `list` that `elements` holds, as the walk of the whole list meets them.
  template <typename Elem>
  void visit_region_elements(const List<Elem>& list, std::span<const Elem> elements);
  void site(const Ident& id, bool is_decl) { data_.sites.push_back({node_of(id), region_, is_decl}); }
  void force() {
    if (region_ != DceData::kNoRegion) data_.forced.push_back(region_);
  }
  // Logs the uses `body` makes as the piece `at` (whole-module analyses only); a statement
  // piece is decided by `binding`'s counts.
  template <typename F>
  void as_piece(const void* at, F&& body, bool statement = false, bool declarator = false,
                const Ident* binding = nullptr) {
    if (!log_pieces_) {
      body();
      return;
    }
    const auto begin = static_cast<uint32_t>(data_.use_log.size());
    ++open_pieces_;
    if (statement) {
      Restore<uint32_t> own(statement_binding_, binding ? node_of(*binding) : kNoOwnName);
      body();
    } else {
      body();
    }
    --open_pieces_;
    data_.pieces.push_back({at, begin, static_cast<uint32_t>(data_.use_log.size()), statement, declarator});
  }
  void declarator(const VarDeclarator& d, bool statement);

  DceData& data_;
  const bool log_pieces_;
  const Atom arguments_{"arguments"};
  // Pieces being analysed: their uses go to the log.
  uint32_t open_pieces_ = 0;
  uint32_t region_ = DceData::kNoRegion;
  // The declaration that is the element of a statement list being analysed, until its
  // analysis starts (see PieceUses::statement), and whether the removal walk enters every
  // statement list here.
  const Decl* statement_decl_ = nullptr;
  bool walk_enters_ = true;
  // The binding of the innermost statement piece being analysed (see kOwnCodeBit).
  uint32_t statement_binding_ = kNoOwnName;
  // The tree memory the statement lists fetched ahead and have not analysed past.
  ast::FetchedRange fetched_;
  std::vector<AnalyzerScope> scopes_;
  // The innermost scope whose declaration path is not empty (kNoScope when none is): the
  // declarations a use met now is attributed to.
  static constexpr size_t kNoScope = SIZE_MAX;
  size_t path_scope_ = kNoScope;
  uint32_t current_class_ = kNoOwnName, current_fn_ = kNoOwnName, current_interface_ = kNoOwnName;
  void visit_body(const Stmt& s) {
    statement_if_ = s.get_if<IfStmt>();
    visit_stmt(s);
  }
  // The IfStmt of the statement being entered (see visit_if_stmt).
  const IfStmt* statement_if_ = nullptr;
  friend class DeclaredNameWalk;
};

// The walk of a declarator's name: the names it binds are declared, not written, down to
// the first expression (a default value, a computed key), which the analysis walks as any
// other. Type names in annotations are read.
class DeclaredNameWalk : public visit::Visit {
 public:
  explicit DeclaredNameWalk(DceAnalyzer& a) : a_(a) {}
  void visit_expr(const Expr& e) override { a_.visit_expr(e); }
  void visit_binding_ident(const BindingIdent& b) override {
    if (b.type_ann) visit_ts_type_ann(**b.type_ann);
  }
  void visit_assign_pat_prop(const AssignPatProp& p) override { a_.visit_assign_pat_prop(p); }
  void visit_ts_type_ref(const TsTypeRef& t) override {
    const TsEntityName* n = &t.type_name;
    while (const Box<TsQualifiedName>* q = n->get_if<Box<TsQualifiedName>>()) n = &(*q)->left;
    a_.read(n->as<Ident>());
    if (t.type_params) visit_ts_type_param_instantiation(**t.type_params);
  }
  void visit_ts_type_query(const TsTypeQuery&) override {}

 private:
  DceAnalyzer& a_;
};

inline void DceAnalyzer::record_use(const Atom& sym, uint32_t to, bool is_write) {
  if (sym == arguments_) {
    scopes_.back().found_arguments = true;
    data_.context_dependent = true;
  }
  if (to == current_fn_ || to == current_class_ || to == current_interface_) return;
  const std::vector<uint32_t>* path = path_scope_ == kNoScope ? nullptr : &scopes_[path_scope_].decl_path;
  if (path) {
    for (uint32_t from : *path) data_.add_edge(from, to, is_write);
    if (path->size() > 1) [[unlikely]]
      data_.nested_paths = true;
  } else {
    data_.top_level[to] = 1;
  }
  data_.add_use(to, is_write);
  if (open_pieces_) {
    const uint32_t where = !path ? DceData::kTopLevelBit
                           : path->size() == 1 && path->front() == statement_binding_ ? DceData::kOwnCodeBit
                                                                                      : 0;
    data_.use_log.push_back(to | where | (is_write ? DceData::kWriteBit : 0));
  }
}

bool is_empty_stmt(const Stmt& s) {
  return s.is<EmptyStmt>() || (s.is<BlockStmt>() && s.as<BlockStmt>().stmts.empty());
}

bool is_use_asm(const Stmt& s) {
  const ExprStmt* es = s.get_if<ExprStmt>();
  return es && is_str_lit(*es->expr) && es->expr->as<Lit>().as<Str>().value.str() == "use asm";
}

const Stmt* stmt_of(const Stmt& s) { return &s; }
const Stmt* stmt_of(const ModuleItem& it) { return it.get_if<Stmt>(); }

// Every element of a list is a region of its own; an empty statement is dropped by the list
// around it, a change in the enclosing region.
template <typename Elem>
void DceAnalyzer::visit_region_list(const List<Elem>& list) {
  visit_region_elements(list, std::span<const Elem>(list));
}

template <typename Elem>
void DceAnalyzer::visit_region_elements(const List<Elem>& list, std::span<const Elem> elements) {
  const uint32_t outer = region_;
  // The walk leaves a 'use asm' list as it is, with all that is in it.
  const Stmt* front = list.empty() ? nullptr : stmt_of(list.front());
  Restore<bool> entered(walk_enters_, walk_enters_ && !(front && is_use_asm(*front)));
  // The next element's subtree is fetched while this one is analysed (ast/fetch_ahead.h): on a
  // tree larger than the caches the analysis otherwise waits on every node in turn.
  ast::ListFetch<std::span<const Elem>> fetch(fetched_, elements);
  for (size_t i = 0; i < elements.size(); ++i) {
    const Elem& el = elements[i];
    fetch.before(i);
    const Stmt* s;
    if constexpr (std::is_same_v<Elem, Stmt>) s = &el;
    else s = el.template get_if<Stmt>();
    if (s && is_empty_stmt(*s)) force();
    region_ = static_cast<uint32_t>(data_.regions.size());
    data_.regions.push_back({&el, outer, !std::is_same_v<Elem, Stmt>});
    statement_if_ = s ? s->get_if<IfStmt>() : nullptr;
    statement_decl_ = walk_enters_ && s ? s->get_if<Decl>() : nullptr;
    if constexpr (std::is_same_v<Elem, Stmt>) visit_stmt(el);
    else visit_module_item(el);
    region_ = outer;
  }
}

// The kinds below are walked as the generic walk walks them: their fields in order, each
// through the analysis's method for it. Chains that the parser builds without a depth limit
// (operator chains) take no nesting per link, as in the generic walk.
void DceAnalyzer::walk_stmt(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::Expr: expr(s.as<ExprStmt>().expr); return;
    case Stmt::Kind::Decl: visit_decl(s.as<Decl>()); return;
    case Stmt::Kind::Return:
      if (const Opt<Box<Expr>>& arg = s.as<ReturnStmt>().arg) expr(*arg);
      return;
    case Stmt::Kind::Block: visit_stmts(s.as<BlockStmt>().stmts); return;
    case Stmt::Kind::If: visit_if_stmt(s.as<IfStmt>()); return;
    case Stmt::Kind::For: visit_for_stmt(s.as<ForStmt>()); return;
    case Stmt::Kind::Switch: {
      const SwitchStmt& sw = s.as<SwitchStmt>();
      expr(sw.discriminant);
      for (const SwitchCase& c : sw.cases) {
        if (c.test) expr(*c.test);
        visit_stmts(c.cons);
      }
      return;
    }
    case Stmt::Kind::Throw: expr(s.as<ThrowStmt>().arg); return;
    case Stmt::Kind::Empty:
    case Stmt::Kind::Break:
    case Stmt::Kind::Continue:
    case Stmt::Kind::Debugger: return;
    default: Visit::visit_stmt(s); return;
  }
}

void DceAnalyzer::walk_object(const ObjectLit& o) {
  for (const ObjectLitItem& item : o.props) {
    if (const SpreadElement* sp = item.get_if<SpreadElement>()) {
      expr(sp->expr);
      continue;
    }
    const Box<Prop>& p = item.as<Box<Prop>>();
    if (!p) [[unlikely]] {
      walk_state.null_box = true;
      continue;
    }
    if (const KeyValueProp* kv = p->get_if<KeyValueProp>()) {
      if (const ComputedPropName* c = kv->key.get_if<ComputedPropName>()) expr(c->expr);
      expr(kv->value);
    } else {
      visit_prop(*p);
    }
  }
}

void DceAnalyzer::walk_expr(const Expr& e0) {
  const Expr* e = &e0;
  // Each kind whose walk ends with an expression of its own goes on with it here.
  for (;;) {
    switch (e->kind()) {
      case Expr::Kind::Ident: read(e->as<Ident>()); return;
      case Expr::Kind::Lit:
      case Expr::Kind::This: return;
      case Expr::Kind::Member:
      case Expr::Kind::Call:
      case Expr::Kind::OptChain:
      case Expr::Kind::New:
      case Expr::Kind::TsNonNull: walk_access_chain(*e); return;
      case Expr::Kind::Assign: visit_assign_expr(e->as<AssignExpr>()); return;
      case Expr::Kind::Bin: {
        const BinExpr* b = &e->as<BinExpr>();
        if (b->left && !b->left->is<BinExpr>()) {
          expr(*b->left);
          if (!b->right) {
            walk_state.null_box = true;
            return;
          }
          e = b->right.get();
          continue;
        }
        // Down the left spine, the leftmost operand, then each link's right operand on the
        // way back up; the top link's right operand goes on in this loop.
        const size_t base = chain_.size();
        chain_.push_back(b);
        while (b->left && b->left->is<BinExpr>()) {
          b = &b->left->as<BinExpr>();
          chain_.push_back(b);
        }
        expr(b->left);
        while (chain_.size() > base + 1) {
          const BinExpr* link = chain_.back();
          chain_.pop_back();
          expr(link->right);
        }
        const BinExpr* top = chain_.back();
        chain_.pop_back();
        if (!top->right) {
          walk_state.null_box = true;
          return;
        }
        e = top->right.get();
        continue;
      }
      case Expr::Kind::Unary: {
        const Box<Expr>& arg = e->as<UnaryExpr>().arg;
        if (!arg) {
          walk_state.null_box = true;
          return;
        }
        e = arg.get();
        continue;
      }
      case Expr::Kind::Update: {
        const Box<Expr>& arg = e->as<UpdateExpr>().arg;
        if (!arg) {
          walk_state.null_box = true;
          return;
        }
        e = arg.get();
        continue;
      }
      case Expr::Kind::Paren: {
        const Box<Expr>& inner = e->as<ParenExpr>().expr;
        if (!inner) {
          walk_state.null_box = true;
          return;
        }
        e = inner.get();
        continue;
      }
      case Expr::Kind::TsAs:
      case Expr::Kind::TsSatisfies: {
        // A chain of them (a as T as U ...): down to the innermost operand, then each link's
        // type on the way back up, as the recursive walk orders them.
        const size_t base = asserted_.size();
        const Box<Expr>* operand = nullptr;
        for (const Expr* x = e;;) {
          if (const auto* as = x->get_if<TsAsExpr>()) {
            asserted_.push_back(&as->type_ann);
            operand = &as->expr;
          } else if (const auto* sat = x->get_if<TsSatisfiesExpr>()) {
            asserted_.push_back(&sat->type_ann);
            operand = &sat->expr;
          } else {
            break;
          }
          if (!*operand) break;
          x = operand->get();
        }
        expr(*operand);
        while (asserted_.size() > base) {
          const Box<TsType>& type = *asserted_.back();
          asserted_.pop_back();
          if (type) visit_ts_type(*type);
          else walk_state.null_box = true;
        }
        return;
      }
      case Expr::Kind::Cond: {
        const CondExpr& c = e->as<CondExpr>();
        expr(c.test);
        expr(c.cons);
        if (!c.alt) {
          walk_state.null_box = true;
          return;
        }
        e = c.alt.get();
        continue;
      }
      case Expr::Kind::Array:
        for (const Opt<ExprOrSpread>& el : e->as<ArrayLit>().elems)
          if (el) expr(el->expr);
        return;
      case Expr::Kind::Object: walk_object(e->as<ObjectLit>()); return;
      case Expr::Kind::Seq:
        for (const Box<Expr>& x : e->as<SeqExpr>().exprs) expr(x);
        return;
      case Expr::Kind::Tpl:
        for (const Box<Expr>& x : e->as<Tpl>().exprs) expr(x);
        return;
      default: Visit::visit_expr(*e); return;
    }
  }
}

void DceAnalyzer::walk_access_chain(const Expr& top) {
  // Down the spine: each link's part before its head (a call's look at what it calls), then
  // the head, until the innermost operand.
  const size_t base = access_.size();
  const Expr* operand = &top;
  for (;;) {
    const Expr& e = *operand;
    // The head, in its box; none for a call of super or import, which has no callee to walk.
    const Box<Expr>* head = nullptr;
    bool broken = false;
    switch (e.kind()) {
      case Expr::Kind::Member: head = &e.as<MemberExpr>().obj; break;
      case Expr::Kind::Call: head = call_head(e.as<CallExpr>()); break;
      case Expr::Kind::New: head = &e.as<NewExpr>().callee; break;
      case Expr::Kind::TsNonNull: head = &e.as<TsNonNullExpr>().expr; break;
      case Expr::Kind::OptChain: {
        const Box<OptChainTarget>& target = e.as<OptChainExpr>().base;
        if (!target) broken = true;
        else if (const MemberExpr* m = target->get_if<MemberExpr>()) head = &m->obj;
        else head = &target->as<OptCall>().callee;
        break;
      }
      default: break;
    }
    if (!head && !broken && !e.is<CallExpr>()) break;  // the innermost operand
    access_.push_back(&e);
    // A moved-from box is noted as the generic walk notes it.
    if (broken || (head && !*head)) walk_state.null_box = true;
    operand = head && *head ? head->get() : nullptr;
    if (!operand) break;
  }
  if (operand) expr(*operand);
  // Back up: each link's parts after its head, innermost first.
  while (access_.size() > base) {
    const Expr& e = *access_.back();
    access_.pop_back();
    switch (e.kind()) {
      case Expr::Kind::Member: visit_member_key(e.as<MemberExpr>().prop); break;
      case Expr::Kind::Call: {
        const CallExpr& c = e.as<CallExpr>();
        walk_args(c.args);
        if (c.type_args) visit_ts_type_param_instantiation(**c.type_args);
        break;
      }
      case Expr::Kind::New: {
        const NewExpr& n = e.as<NewExpr>();
        if (n.args) walk_args(*n.args);
        if (n.type_args) visit_ts_type_param_instantiation(**n.type_args);
        break;
      }
      case Expr::Kind::OptChain: {
        const Box<OptChainTarget>& target = e.as<OptChainExpr>().base;
        if (!target) break;
        if (const MemberExpr* m = target->get_if<MemberExpr>()) {
          visit_member_key(m->prop);
        } else {
          const OptCall& c = target->as<OptCall>();
          walk_args(c.args);
          if (c.type_args) visit_ts_type_param_instantiation(**c.type_args);
        }
        break;
      }
      default: break;
    }
  }
}

void DceAnalyzer::visit_module_items(const List<ModuleItem>& items) { visit_region_list(items); }
void DceAnalyzer::visit_stmts(const List<Stmt>& stmts) { visit_region_list(stmts); }

void DceAnalyzer::visit_decl(const Decl& d) { visit_decl_as(d, true); }

void DceAnalyzer::visit_decl_as(const Decl& d, bool removable) {
  const bool statement = &d == statement_decl_;
  statement_decl_ = nullptr;
  switch (d.kind()) {
    case Decl::Kind::TsTypeAlias: site(d.as<Box<TsTypeAliasDecl>>()->id, true); break;
    case Decl::Kind::TsEnum: site(d.as<Box<TsEnumDecl>>()->id, true); break;
    case Decl::Kind::Var: {
      const VarDecl& v = *d.as<Box<VarDecl>>();
      if (v.decls.empty()) force();
      // Its declarators are the pieces; nothing else in it holds a name.
      for (const VarDeclarator& vd : v.decls) declarator(vd, statement);
      return;
    }
    default: break;
  }
  // A function or class declaration is its own method's at once; other kinds take the walk.
  auto walk = [&] {
    if (const FnDecl* f = d.get_if<FnDecl>()) visit_fn_decl(*f);
    else if (const ClassDecl* c = d.get_if<ClassDecl>()) visit_class_decl(*c);
    else visit::visit_children_with(d, *this);
  };
  if (!removable) {
    walk();
    return;
  }
  // The binding whose code the declaration's is (see kOwnCodeBit).
  const Ident* binding = nullptr;
  if (const FnDecl* f = d.get_if<FnDecl>()) binding = &f->ident;
  else if (const ClassDecl* c = d.get_if<ClassDecl>()) binding = &c->ident;
  else if (const Box<TsInterfaceDecl>* i = d.get_if<Box<TsInterfaceDecl>>()) binding = &(*i)->id;
  as_piece(&d, walk, statement, false, binding);
}

void collect_param_idents(const Pat& p, std::vector<IdentKey>& out) {
  switch (p.kind()) {
    case Pat::Kind::Ident: out.push_back(to_key(p.as<BindingIdent>())); return;
    case Pat::Kind::Array:
      for (const Opt<Pat>& el : p.as<ArrayPat>().elems)
        if (el) collect_param_idents(*el, out);
      return;
    case Pat::Kind::Rest: collect_param_idents(*p.as<RestPat>().arg, out); return;
    case Pat::Kind::Object:
      for (const ObjectPatItem& it : p.as<ObjectPat>().props) {
        if (const KeyValuePatProp* kv = it.get_if<KeyValuePatProp>()) collect_param_idents(*kv->value, out);
        else if (const AssignPatProp* a = it.get_if<AssignPatProp>()) out.push_back(to_key(a->key));
        else collect_param_idents(*it.as<RestPat>().arg, out);
      }
      return;
    case Pat::Kind::Assign: collect_param_idents(*p.as<AssignPat>().left, out); return;
    default: return;
  }
}

void DceAnalyzer::visit_function(const Function& f) {
  with_child_scope(false, [&] {
    for (const Param& p : f.params) {
      visit_decorators(p.decorators);
      visit_pat(p.pat);
    }
    visit_decorators(f.decorators);
    if (f.body) visit_stmts(f.body->stmts);
    if (f.type_params) visit_ts_type_param_decl(**f.type_params);
    if (f.return_type) visit_ts_type_ann(**f.return_type);
    AnalyzerScope& s = scopes_.back();
    if (s.found_eval) s.eval_affected = collect_declared_names(f);
    if (s.found_arguments)
      for (const Param& p : f.params) collect_param_idents(p.pat, s.arguments_affected);
  });
}

void DceAnalyzer::visit_arrow_expr(const ArrowExpr& a) {
  with_child_scope(true, [&] {
    for (const Pat& p : a.params) visit_pat(p);
    visit_arrow_body(*a.body);
    if (a.type_params) visit_ts_type_param_decl(**a.type_params);
    if (a.return_type) visit_ts_type_ann(**a.return_type);
    AnalyzerScope& s = scopes_.back();
    if (s.found_eval) {
      for (const Pat& p : a.params) s.eval_affected.merge(collect_declared_names(p));
      if (const BlockStmt* b = a.body->get_if<BlockStmt>()) {
        for (const Stmt& st : b->stmts) s.eval_affected.merge(collect_declared_names(st));
      } else {
        s.eval_affected.merge(collect_declared_names(*a.body->as<Box<Expr>>()));
      }
    }
  });
}

void DceAnalyzer::visit_fn_decl(const FnDecl& f) {
  site(f.ident, true);
  const IdentKey k = to_key(f.ident);
  with_path(k, [&](uint32_t node) {
    Restore<uint32_t> r(current_fn_, node);
    visit_function(*f.function);
  });
  if (!f.function->decorators.empty()) read(f.ident);
}

void DceAnalyzer::visit_class_decl(const ClassDecl& c) {
  site(c.ident, true);
  const IdentKey k = to_key(c.ident);
  with_path(k, [&](uint32_t node) {
    Restore<uint32_t> r(current_class_, node);
    visit_class(*c.class_);
  });
  if (!c.class_->decorators.empty()) read(c.ident);
}

void DceAnalyzer::visit_ts_interface_decl(const TsInterfaceDecl& i) {
  site(i.id, true);
  const IdentKey k = to_key(i.id);
  with_path(k, [&](uint32_t node) {
    Restore<uint32_t> r(current_interface_, node);
    if (i.type_params) visit_ts_type_param_decl(**i.type_params);
    visit_ts_expr_with_type_args_list(i.extends);
    visit_ts_interface_body(i.body);
  });
}

void DceAnalyzer::visit_var_declarator(const VarDeclarator& d) { declarator(d, false); }

void DceAnalyzer::declarator(const VarDeclarator& d, bool statement) {
  const BindingIdent* b = d.name.get_if<BindingIdent>();
  if (b) site(b->id, true);
  else if (d.name.is<Invalid>()) force();  // the walk drops such a declarator
  as_piece(&d, [&] { visit_declarator_parts(d); }, statement, true, b ? &b->id : nullptr);
}

void DceAnalyzer::visit_declarator_parts(const VarDeclarator& d) {
  // A plain name without a type is declared, not written: nothing to count.
  const BindingIdent* name = d.name.get_if<BindingIdent>();
  if (!name || name->type_ann) {
    // The walk enters an exported declarator's initialiser alone.
    Restore<bool> entered(walk_enters_, false);
    DeclaredNameWalk names(*this);
    visit::prime_walk(names);
    // Its nesting adds to the analysis's own under the depth guard.
    names.walk_state.depth = walk_state.depth;
    names.visit_pat(d.name);
  }
  if (d.init) {
    const Expr& init = **d.init;
    if (name && (init.is<FnExpr>() || init.is<ArrowExpr>())) {
      const IdentKey k = to_key(*name);
      with_path(k, [&](uint32_t node) {
        Restore<uint32_t> r(current_fn_, node);
        expr(init);
      });
    } else {
      expr(init);
    }
  }
}

// An if in a statement's place (a list element or a statement's body) is noted as the walk
// enters that place; an if met without the note is an if-expression.
void DceAnalyzer::visit_if_stmt(const IfStmt& s) {
  // An else-if chain nests without a depth limit: an else branch that is an if goes on in
  // this loop, as visit_body would walk it.
  for (const IfStmt* cur = &s;;) {
    if (cur != statement_if_) data_.context_dependent = true;
    statement_if_ = nullptr;
    expr(cur->test);
    visit_body(*cur->cons);
    if (!cur->alt) return;
    const Stmt& alt = **cur->alt;
    const IfStmt* next = alt.get_if<IfStmt>();
    if (!next) return visit_body(alt);
    statement_if_ = next;
    cur = next;
  }
}

void DceAnalyzer::visit_prop(const Prop& p) {
  if (const Ident* i = p.get_if<Ident>()) {
    read(*i);
    return;
  }
  visit::visit_children_with(p, *this);
}

const Box<Expr>* DceAnalyzer::call_head(const CallExpr& c) {
  const Box<Expr>* callee = c.callee.get_if<Box<Expr>>();
  if (!callee || !*callee) return callee;
  if (is_ident_named(**callee, "eval")) {
    scopes_.back().found_eval = true;
    data_.context_dependent = true;
  }
  // A called function expression without arguments may be replaced by the object it returns.
  if (utils::without_parens(**callee).is<FnExpr>() && c.args.empty()) force();
  return callee;
}

void DceAnalyzer::visit_call_expr(const CallExpr& c) {
  if (const Box<Expr>* callee = call_head(c)) expr(*callee);
  walk_args(c.args);
  if (c.type_args) visit_ts_type_param_instantiation(**c.type_args);
}

void DceAnalyzer::visit_constructor(const Constructor& c) {
  if (c.super_expr) {
    const Box<Expr>* callee = c.super_expr->callee.get_if<Box<Expr>>();
    if (callee && is_ident_named(**callee, "eval")) {
      scopes_.back().found_eval = true;
      data_.context_dependent = true;
    }
  }
  visit::visit_children_with(c, *this);
}

namespace {

const Ident* assigned_ident(const AssignLeft& left) {
  if (const Box<Expr>* e = left.get_if<Box<Expr>>()) return (*e)->get_if<Ident>();
  const Pat& p = *left.as<Box<Pat>>();
  if (const BindingIdent* b = p.get_if<BindingIdent>()) return &b->id;
  if (const Box<Expr>* e = p.get_if<Box<Expr>>()) return (*e)->get_if<Ident>();
  return nullptr;
}

const Expr* assigned_expr(const AssignLeft& left) {
  if (const Box<Expr>* e = left.get_if<Box<Expr>>()) return e->get();
  if (const Box<Expr>* e = left.as<Box<Pat>>()->get_if<Box<Expr>>()) return e->get();
  return nullptr;
}

// X for a target X.a.b (either key may be computed): where every expression counts as free
// of effects, the walk removes a statement assigning to it once X has no reads.
const Ident* member_owner(const AssignLeft& left) {
  const Expr* t = assigned_expr(left);
  const MemberExpr* m = t ? t->get_if<MemberExpr>() : nullptr;
  const MemberExpr* inner = m ? m->obj->get_if<MemberExpr>() : nullptr;
  return inner ? inner->obj->get_if<Ident>() : nullptr;
}

// X for a target X.prototype.m or X.prototype[k].
const Ident* prototype_owner(const AssignLeft& left) {
  const Ident* owner = member_owner(left);
  if (!owner) return nullptr;
  const Ident* p = assigned_expr(left)->as<MemberExpr>().obj->as<MemberExpr>().prop.get_if<Ident>();
  if (!p || p->sym.str() != "prototype") return nullptr;
  return owner;
}

bool is_invalid_target(const AssignLeft& left) {
  if (const Box<Expr>* e = left.get_if<Box<Expr>>()) return (*e)->is<Invalid>();
  return left.as<Box<Pat>>()->is<Invalid>();
}

}  // namespace

void DceAnalyzer::visit_assign_expr(const AssignExpr& a) {
  if (is_invalid_target(a.left)) force();  // the walk replaces it by its value
  if (const Ident* id = assigned_ident(a.left)) {
    // One name, numbered once for its site and its uses.
    const uint32_t node = node_of(*id);
    data_.sites.push_back({node, region_, false});
    if (a.op != AssignOperator::Assign) record_use(id->sym, node, false);
    record_use(id->sym, node, true);
    expr(a.right);
    return;
  }
  if (const Ident* owner = member_owner(a.left)) data_.sites.push_back({node_of(*owner), region_, false});
  if (a.op == AssignOperator::Assign) {
    if (const Ident* owner = prototype_owner(a.left)) {
      // X.prototype.m = v writes X; the names v uses are still used, by X's methods.
      write(*owner);
      expr(a.right);
      return;
    }
  }
  visit::visit_children_with(a, *this);
}

void DceAnalyzer::visit_binding_ident(const BindingIdent& b) {
  write(b.id);
  if (b.type_ann) visit_ts_type_ann(**b.type_ann);
}

void DceAnalyzer::visit_assign_pat_prop(const AssignPatProp& p) {
  if (p.value) expr(*p.value);
  write(p.key);
}

void DceAnalyzer::visit_fn_expr(const FnExpr& f) {
  visit_function(*f.function);
  if (f.ident && !f.function->decorators.empty()) read(*f.ident);
}

void DceAnalyzer::visit_class_expr(const ClassExpr& c) {
  visit_class(*c.class_);
  if (c.ident && !c.class_->decorators.empty()) read(*c.ident);
}

void DceAnalyzer::jsx_name(const JSXTagName& n) {
  if (const Ident* i = n.get_if<Ident>()) {
    read(*i);
  } else if (const JSXMemberExpr* m = n.get_if<JSXMemberExpr>()) {
    const JSXObject* o = &m->obj;
    while (const Box<JSXMemberExpr>* inner = o->get_if<Box<JSXMemberExpr>>()) o = &(*inner)->obj;
    read(o->as<Ident>());
  }
}

void DceAnalyzer::visit_jsx_opening_element(const JSXOpeningElement& e) {
  jsx_name(e.name);
  visit_jsx_attr_items(e.attrs);
  if (e.type_args) visit_ts_type_param_instantiation(**e.type_args);
}

void DceAnalyzer::visit_jsx_closing_element(const JSXClosingElement& e) { jsx_name(e.name); }

void DceAnalyzer::visit_ts_type_ref(const TsTypeRef& t) {
  const TsEntityName* n = &t.type_name;
  while (const Box<TsQualifiedName>* q = n->get_if<Box<TsQualifiedName>>()) n = &(*q)->left;
  read(n->as<Ident>());
  if (t.type_params) visit_ts_type_param_instantiation(**t.type_params);
}

void DceAnalyzer::visit_module_item(const ModuleItem& item) {
  const ModuleDecl* md = item.get_if<ModuleDecl>();
  if (!md) {
    visit_stmt(item.as<Stmt>());
    return;
  }
  switch (md->kind()) {
    case ModuleDecl::Kind::Import: {
      const ImportDecl& imp = md->as<ImportDecl>();
      // Where every expression counts as free of effects, the walk drops the specifiers whose
      // bindings have no uses. The module's own imports are always walked; those of a
      // namespace's block are where its region is.
      if (region_ != DceData::kNoRegion && data_.regions[region_].parent != DceData::kNoRegion) {
        for (const ImportSpec& s : imp.specifiers) {
          if (const ImportNamedSpecifier* n = s.get_if<ImportNamedSpecifier>()) site(n->local, true);
          else if (const ImportDefaultSpecifier* d = s.get_if<ImportDefaultSpecifier>()) site(d->local, true);
          else site(s.as<ImportStarAsSpecifier>().local, true);
        }
      }
      if (imp.asserts) visit_object_lit(**imp.asserts);
      return;
    }
    case ModuleDecl::Kind::ExportDecl: {
      const Decl& d = md->as<ExportDecl>().decl;
      switch (d.kind()) {
        case Decl::Kind::Var: {
          std::vector<Ident> ids;
          for (const VarDeclarator& v : d.as<Box<VarDecl>>()->decls) {
            std::vector<IdentKey> keys;
            collect_param_idents(v.name, keys);
            for (const IdentKey& k : keys) record_use(k, false);
          }
          break;
        }
        case Decl::Kind::Class: read(d.as<ClassDecl>().ident); break;
        case Decl::Kind::Fn: read(d.as<FnDecl>().ident); break;
        default: break;
      }
      visit_decl_as(d, false);
      return;
    }
    case ModuleDecl::Kind::ExportNamed: {
      const NamedExport& n = md->as<NamedExport>();
      for (const ExportSpec& s : n.specifiers)
        if (const ExportNamedSpecifier* ns = s.get_if<ExportNamedSpecifier>())
          if (const Ident* local = ns->orig.get_if<Ident>()) read(*local);
      if (n.asserts) visit_object_lit(**n.asserts);
      return;
    }
    case ModuleDecl::Kind::ExportDefaultDecl: {
      const DefaultExportDecl& d = md->as<ExportDefaultDecl>().decl;
      // The walk does not enter it.
      Restore<bool> entered(walk_enters_, false);
      if (const ClassExpr* c = d.get_if<ClassExpr>()) visit_class_expr(*c);
      else if (const FnExpr* f = d.get_if<FnExpr>()) visit_fn_expr(*f);
      else visit_ts_interface_decl(*d.as<Box<TsInterfaceDecl>>());
      return;
    }
    case ModuleDecl::Kind::ExportDefaultExpr: expr(md->as<ExportDefaultExpr>().expr); return;
    case ModuleDecl::Kind::TsExportAssignment: expr(md->as<TsExportAssignment>().expr); return;
    case ModuleDecl::Kind::ExportAll:
      if (md->as<ExportAll>().asserts) visit_object_lit(**md->as<ExportAll>().asserts);
      return;
    default: return;
  }
}

}  // namespace

void analyze_usage(const List<ModuleItem>& items, DceData& data) {
  DceAnalyzer a(data, true);
  visit::prime_walk(a);
  a.visit_module_items(items);
  data.fit_node_tables();
}

namespace {

// The module's items go by stretches of at least this many, and in this many stretches at most:
// enough for a pool to share, few enough that joining their tables costs little beside them.
constexpr size_t kItemsPerStretch = 16;
constexpr size_t kUsageStretches = 32;

}  // namespace

void analyze_usage(const List<ModuleItem>& items, DceData& data, PieceRunner run) {
  const size_t stretches = std::min(items.size() / kItemsPerStretch, kUsageStretches);
  if (stretches < 2) {
    analyze_usage(items, data);
    return;
  }
  // Every stretch is analysed as the walk of all the items meets it, and the walk carries
  // nothing from one item to the next: joined in order, the stretches' tables are the walk's.
  std::vector<DceData> parts(stretches);
  run(stretches, [&](size_t at) {
    DceAnalyzer a(parts[at], true);
    visit::prime_walk(a);
    a.visit_item_stretch(items, items.size() * at / stretches, items.size() * (at + 1) / stretches);
    parts[at].fit_node_tables();
  });
  join_usage(data, parts, run);
}

void join_usage(DceData& data, const std::vector<DceData>& parts, PieceRunner run) {
  using Edge = DceData::Edge;
  // Each part's names in the order it met them: those new here are numbered in that order, as
  // one walk of all the parts would have numbered them.
  size_t names = data.node_keys.size();
  for (const DceData& part : parts) names += part.node_keys.size();
  data.node_keys.reserve(names);
  data.size_slots(names);
  std::vector<std::vector<uint32_t>> nodes(parts.size());
  for (size_t k = 0; k < parts.size(); ++k) {
    const DceData& part = parts[k];
    std::vector<uint32_t>& node = nodes[k];
    node.resize(part.node_keys.size());
    for (uint32_t v = 0; v < part.node_keys.size(); ++v) node[v] = data.node_of(part.node_keys[v]);
    for (uint32_t v = 0; v < part.node_keys.size(); ++v) {
      const uint32_t n = node[v];
      if (part.has_counts[v]) {
        data.has_counts[n] = 1;
        data.counts[n].reads += part.counts[v].reads;
        data.counts[n].writes += part.counts[v].writes;
      }
      if (part.top_level[v]) data.top_level[n] = 1;
    }
  }
  // Where each part's rows go in the joined tables. A part's first edge goes on the last edge
  // before it when it joins the same pair, as add_edge joins them: its uses are added once the
  // rows are copied.
  struct Place {
    size_t edge, path, region, site, forced, use, piece;
    size_t first_edge = 0;      // 1 when the first edge goes on an earlier one
    size_t joins = SIZE_MAX;    // that earlier edge
  };
  std::vector<Place> at(parts.size());
  Place end{data.edges.size(),   data.path_nodes.size(), data.regions.size(), data.sites.size(),
            data.forced.size(),  data.use_log.size(),    data.pieces.size()};
  size_t last_edge = data.edges.empty() ? SIZE_MAX : data.edges.size() - 1;
  std::optional<std::pair<uint32_t, uint32_t>> last_pair;
  if (!data.edges.empty()) last_pair.emplace(data.edges.back().from, data.edges.back().to);
  for (size_t k = 0; k < parts.size(); ++k) {
    const DceData& part = parts[k];
    at[k] = end;
    if (!part.edges.empty()) {
      const std::pair<uint32_t, uint32_t> first{nodes[k][part.edges.front().from], nodes[k][part.edges.front().to]};
      if (last_pair == first) {
        at[k].first_edge = 1;
        at[k].joins = last_edge;
      }
      end.edge += part.edges.size() - at[k].first_edge;
      if (end.edge > at[k].edge) last_edge = end.edge - 1;
      last_pair.emplace(nodes[k][part.edges.back().from], nodes[k][part.edges.back().to]);
    }
    end.path += part.path_nodes.size();
    end.region += part.regions.size();
    end.site += part.sites.size();
    end.forced += part.forced.size();
    end.use += part.use_log.size();
    end.piece += part.pieces.size();
  }
  data.edges.resize(end.edge);
  data.path_nodes.resize(end.path);
  data.regions.resize(end.region);
  data.sites.resize(end.site);
  data.forced.resize(end.forced);
  data.use_log.resize(end.use);
  data.pieces.resize(end.piece);
  // The rows, by part, each with its names and places renumbered.
  run(parts.size(), [&](size_t k) {
    const DceData& part = parts[k];
    const std::vector<uint32_t>& node = nodes[k];
    const Place& p = at[k];
    const auto region_base = static_cast<uint32_t>(p.region);
    auto region = [&](uint32_t r) { return r == DceData::kNoRegion ? DceData::kNoRegion : r + region_base; };
    Edge* edge = data.edges.data() + p.edge;
    for (size_t e = p.first_edge; e < part.edges.size(); ++e)
      *edge++ = {node[part.edges[e].from], node[part.edges[e].to], part.edges[e].uses};
    uint32_t* path = data.path_nodes.data() + p.path;
    for (uint32_t v : part.path_nodes) *path++ = node[v];
    DceData::Region* r = data.regions.data() + p.region;
    for (const DceData::Region& pr : part.regions) *r++ = {pr.at, region(pr.parent), pr.item};
    DceData::Site* site = data.sites.data() + p.site;
    for (const DceData::Site& ps : part.sites) *site++ = {node[ps.node], region(ps.region), ps.is_decl};
    uint32_t* forced = data.forced.data() + p.forced;
    for (uint32_t f : part.forced) *forced++ = region(f);
    const auto log_base = static_cast<uint32_t>(p.use);
    uint32_t* use = data.use_log.data() + p.use;
    for (uint32_t entry : part.use_log) *use++ = node[entry & DceData::kNodeMask] | (entry & ~DceData::kNodeMask);
    DceData::PieceUses* piece = data.pieces.data() + p.piece;
    for (const DceData::PieceUses& pp : part.pieces)
      *piece++ = {pp.at, pp.begin + log_base, pp.end + log_base, pp.statement, pp.declarator};
  });
  for (size_t k = 0; k < parts.size(); ++k) {
    if (!at[k].first_edge) continue;
    UseCounts& u = data.edges[at[k].joins].uses;
    u.reads += parts[k].edges.front().uses.reads;
    u.writes += parts[k].edges.front().uses.writes;
  }
  for (const DceData& part : parts) {
    data.context_dependent = data.context_dependent || part.context_dependent;
    data.nested_paths = data.nested_paths || part.nested_paths;
  }
  data.fit_node_tables();
}

void analyze_usage(const Decl& d, DceData& data) {
  DceAnalyzer a(data, false);
  visit::prime_walk(a);
  a.visit_decl(d);
  data.fit_node_tables();
}

void analyze_usage(const VarDeclarator& d, DceData& data) {
  DceAnalyzer a(data, false);
  visit::prime_walk(a);
  a.visit_var_declarator(d);
  data.fit_node_tables();
}

}  // namespace zek::opt
