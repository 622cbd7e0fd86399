#include "chain/census/census_chain.h"

#include "chain/census/census_counting.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
#include <string_view>

#include "ast/span.h"
#include "common/diagnostics.h"
#include "utils/expr_predicates.h"
#include "utils/unoffered_globals.h"

namespace zek::driver {

using namespace zek::ast;

namespace {

// The class an item declares (exported or not), if it declares one.
const Class* class_of(const ModuleItem& item) {
  const Decl* d = nullptr;
  if (const auto* st = item.get_if<Stmt>()) d = st->get_if<Decl>();
  else if (const auto* ed = item.as<ModuleDecl>().get_if<ExportDecl>()) d = &ed->decl;
  const auto* c = d ? d->get_if<ClassDecl>() : nullptr;
  return c && c->class_ ? &*c->class_ : nullptr;
}

using CensusTaker = CensusCounting<visit::Visit>;
using ClassReadsTaker = ClassReadsNoted<CensusTaker>;
using census_detail::part_list_of;

// Counts items one after another with one walker, primed once.
class ItemCounter {
 public:
  // With `class_reads`, the walker notes the reads of classes too (see ClassReadsNoted).
  explicit ItemCounter(bool class_reads = false) : class_reads_(class_reads) {}
  // With `parts`, the item's parts are counted too: their census goes to `store` and `parts`
  // tells where (no list where the item has none). The stretch `parts` held before is taken
  // again when the parts fit in it, so that counting an item afresh, row after row, does not
  // grow the store by a stretch each time; otherwise they are appended.
  // With `shell` too, what the item holds outside its parts (all of it where they are not known).
  NodeCensus count(const ModuleItem& item, ItemParts* parts = nullptr, std::vector<NodeCensus>* store = nullptr,
                   NodeCensus* shell = nullptr) {
    if (class_reads_) return count_class_reads(item, parts, store, shell);
    return count_with(taker_, item, parts, store, shell);
  }

 private:
  // Out of line, and the plain count inline where it is called, as it was before there were
  // two walkers: the chains that count the reads of classes are few, and the others' loops that
  // count items afresh are left as the compiler made them (measured: a count not inlined costs
  // the Kotlin chain 0.1% of a call).
  [[gnu::noinline]] NodeCensus count_class_reads(const ModuleItem& item, ItemParts* parts,
                                                 std::vector<NodeCensus>* store, NodeCensus* shell) {
    return count_with(class_reads_taker_, item, parts, store, shell);
  }
  // `taker` holds the walker (none until the first count).
  template <typename Holder>
  [[gnu::always_inline]] NodeCensus count_with(Holder& taker, const ModuleItem& item, ItemParts* parts,
                                               std::vector<NodeCensus>* store, NodeCensus* shell) {
    if (!taker) {
      if constexpr (requires { taker.emplace(); }) taker.emplace();
      else taker = std::make_unique<ClassReadsTaker>();
    }
    taker->census = taker->parts_census = NodeCensus{};
    census_detail::PartList pl;
    counted_.clear();
    if (parts) pl = taker->count_parts_of(item, &counted_);
    visit::visit_with(item, *taker);
    taker->part_list = nullptr;
    if (parts) {
      const size_t n = counted_.size();
      size_t begin = parts->begin;
      if (n > parts->count || begin + parts->count > store->size()) {
        begin = store->size();
        store->insert(store->end(), counted_.begin(), counted_.end());
      } else {
        std::copy(counted_.begin(), counted_.end(), store->begin() + static_cast<std::ptrdiff_t>(begin));
      }
      *parts = ItemParts{n == pl.size ? pl.list : nullptr, static_cast<std::uint32_t>(begin),
                         static_cast<std::uint32_t>(n)};
    }
    // A stretch the walk could not finish may hold anything; the stop is this walk's own and
    // says nothing about the passes. The walker, stopped for good, makes way for a new one.
    if (taker->walk_too_deep()) {
      visit::take_walk_too_deep();
      taker.reset();
      if (parts) parts->list = nullptr;
      if (shell) *shell = NodeCensus::everything();
      return NodeCensus::everything();
    }
    const NodeCensus whole = taker->item_census();
    if (shell) *shell = parts && parts->list ? taker->census : whole;
    return whole;
  }

  bool class_reads_;
  std::optional<CensusTaker> taker_;
  std::unique_ptr<ClassReadsTaker> class_reads_taker_;  // on the heap: few chains need it
  std::vector<NodeCensus> counted_;  // the parts of the item being counted
};

// A pass of a row that has a reach but is no CensusPass: it runs over the whole module.
class WholeModule final : public CensusPass {
 public:
  explicit WholeModule(ChainPass& pass) : pass_(pass) {}
  void run(ast::Module& m) override { pass_.run(m); }

 private:
  ChainPass& pass_;
};

}  // namespace

// The census layer of a CensusChain: the reach of each row, and the census of each module item
// kept from row to row.
class ChainCensus final : public RowSteering {
 public:
  ChainCensus() = default;
  // The census of a chain made from a plan: the reaches are the plan's (see take_rows_of).
  explicit ChainCensus(const ChainCensus& plan) : reaches_(plan.reaches_), reaches_shared_(true) {}
  void reserve(size_t rows) {
    own_reaches();
    reaches_->reach.reserve(rows);
    reaches_->steered.reserve(rows);
  }
  void set_reach(size_t row, PassReach&& r, CensusPass* pass) {
    own_reaches();
    Reaches& t = *reaches_;
    // Rows are given their reach in order, mostly the row just added: one entry at a time.
    while (t.reach.size() < row) {
      t.reach.emplace_back();
      t.steered.push_back(nullptr);
    }
    if (t.reach.size() == row) {
      t.reach.emplace_back(std::move(r));
      t.steered.push_back(pass);
      return;
    }
    t.reach[row] = std::move(r);
    t.steered[row] = pass;
  }
  void count_class_reads() {
    own_reaches();
    reaches_->class_reads = true;
  }
  bool steers(size_t row) const {
    const Reaches& t = *reaches_;
    return row < t.reach.size() && t.reach[row].has_value();
  }
  bool takes_row(size_t row) const override { return census_on_ && steers(row); }
  void use_census(bool on) { census_on_ = on; }
  void use_first_census(ModuleCensus census);
  std::chrono::nanoseconds census_time() const { return census_time_; }

  void begin_run(PassChain& chain, ast::Module& m, bool timed, bool check) override {
    const std::vector<PassRow>& rows = chain.rows();
    chain_ = &chain;
    timed_ = timed;
    check_ = check;
    counted_ = false;
    census_time_ = {};
    count_parts_ = false;
    const Reaches& t = *reaches_;
    for (size_t i = 0; i < rows.size() && i < t.reach.size() && !count_parts_; ++i)
      if (rows[i].gate && rows[i].built() && t.reach[i] && t.reach[i]->by_part && t.steered[i] &&
          t.steered[i]->walks_parts())
        count_parts_ = true;
    last_ran_ = {};
    if (census_on_ && adopt_first_census(m)) last_ran_ = "(the census given before the chain)";
    first_census_.reset();
  }
  SteeredRow run_row(size_t i, PassRow& row, ast::Module& m, std::chrono::nanoseconds& own) override {
    if (!census_on_ || !steers(i)) return SteeredRow::Runner;
    const auto count_start = now();
    if (!counted_) count_all(m);
    else if (check_) check_census(m, last_ran_);
    const auto counted = now() - count_start;
    const bool idle = finds_nothing(i);
    // A row left untouched needs no pass: one not made yet is made only here.
    if (!idle) chain_->made(i);
    const auto recount = idle ? std::chrono::nanoseconds{} : run_reaching(row, i, m);
    census_time_ += counted + recount;
    own = counted + recount;
    last_ran_ = row.name;
    return idle ? SteeredRow::Untouched : SteeredRow::Ran;
  }
  void ran_whole(size_t, const PassRow& row) override {
    counted_ = false;
    last_ran_ = row.name;
  }
  void end_run(const ast::Module& m) override {
    if (check_ && counted_) check_census(m, last_ran_);
  }

 private:
  // The clock's time when the passes are timed, else the start of the clock.
  std::chrono::steady_clock::time_point now() const {
    return timed_ ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  }
  // Runs row `at`, whose pass reaches what its reach says; returns the time spent counting
  // items afresh.
  std::chrono::nanoseconds run_reaching(PassRow& row, size_t at, ast::Module& m);
  // Whether no item holds what the pass of row `at` acts on, so that a pass walking only the
  // items it acts on has none to walk and the census stays as it is: the most common row on a
  // small module, which then costs no more than this test. A pass over the whole module that
  // leaves items unwalked still runs, for the rest of its work.
  bool finds_nothing(size_t at) {
    const Reaches& t = *reaches_;
    const PassReach& r = *t.reach[at];
    CensusPass* pass = t.steered[at];
    if (!r.acts_on || (union_.meets(*r.acts_on) && (!r.acts_also_on || union_.meets(*r.acts_also_on))) ||
        (pass && pass->filters_items()))
      return false;
    // An item walker that may reorder the items leaves them to be counted afresh, walked or not.
    if (pass && pass->per_item() && r.items == ItemChanges::Any) counted_ = false;
    return true;
  }
  void count_all(const ast::Module& m);
  void check_census(const ast::Module& m, std::string_view last_pass) const;

  // Of each row (by place; missing at the end: none), what its pass reaches and the pass as
  // the census steers it (null: one that runs over the whole module), or in a chain made from
  // a plan, the plan's pass the row's is copied from (see PassRow::model): what the census asks
  // of it before the row runs, its type tells.
  struct Reaches {
    std::vector<std::optional<PassReach>> reach;
    std::vector<CensusPass*> steered;
    bool class_reads = false;  // see CensusChain::count_class_reads
  };
  std::shared_ptr<Reaches> reaches_ = std::make_shared<Reaches>();
  bool reaches_shared_ = false;  // with the plan: a row given a reach here takes a copy first
  void own_reaches() {
    if (reaches_shared_) reaches_ = std::make_shared<Reaches>(*reaches_);
    reaches_shared_ = false;
  }
  // The chain being run (see begin_run), whose rows' passes are made when they run.
  PassChain* chain_ = nullptr;
  bool census_on_ = true;
  bool timed_ = false;
  bool check_ = false;
  std::string_view last_ran_;  // the row that ran last, for the check's errors
  // An item walked by a pass that makes what `gained` says: its parts gain it too (only those
  // marked in `only`, when given), as long as its part list is the one counted.
  void update_parts(size_t i, const ast::ModuleItem& item, const NodeCensus& gained, const std::span<const char>* only,
                    bool removed_parts = false);
  // The parts of item `i` marked in `only`, still the ones counted, gain what `gained` says.
  void gain_in_parts(size_t i, const NodeCensus& gained, std::span<const char> only);
  bool parts_usable(size_t i, const ast::ModuleItem& item) const;
  // The part list of `item` as it is now, if it is the one counted; none (no list) if not.
  census_detail::PartList usable_parts(size_t i, const ast::ModuleItem& item) const;
  // The source spans of an item's class members, next to their census (see remap_parts).
  void note_part_spans(const ast::ModuleItem& item, const ItemParts& parts);
  bool remap_parts(size_t i, const ast::ModuleItem& item);

  // The census of each module item, while `counted`, and of them all.
  std::vector<NodeCensus> census_;
  // While parts are counted: of each item, what it holds outside its parts (see
  // ModuleCensus::shells), kept up to date like the item's.
  std::vector<NodeCensus> shells_;
  // After a row walked item `i` the way `how` says (see run_reaching), before its parts'
  // census is brought up to date: what is outside its parts may hold what the pass made, and
  // the members it took out of them.
  void update_shell(size_t i, int how, const PassReach& r, const NodeCensus& made);
  NodeCensus union_;
  // The census of each part of an item (see PassReach::by_part), counted when some row of the
  // run walks by part: the list the parts are, by address (null: none known), and one census
  // per element, kept up to date like the item's.
  std::vector<ItemParts> parts_;
  // The parts' census of every item, one stretch each (a recount appends a new stretch).
  std::vector<NodeCensus> part_census_;
  std::vector<std::pair<SourcePos, SourcePos>> part_spans_;  // beside part_census_, for class members
  bool count_parts_ = false;
  std::vector<std::uint32_t> met_;  // the items a row's pass may change, in order
  // Takes the census given to use_first_census, if it fits `m`.
  bool adopt_first_census(const ast::Module& m);
  std::unique_ptr<ModuleCensus> first_census_;
  std::vector<char> walked_;
  std::vector<char> part_walk_;
  std::vector<ItemPartWalk> part_walks_;
  // The marks of every part that part_walks_ walk, one stretch per item in a buffer kept from
  // row to row: one block for them all rather than one per item.
  std::vector<char> part_marks_;
  bool counted_ = false;
  std::chrono::nanoseconds census_time_{};
};

CensusChain::CensusChain() { steer_with(std::make_unique<ChainCensus>()); }

CensusChain::CensusChain(std::shared_ptr<const CensusChain> plan) {
  steer_with(std::make_unique<ChainCensus>(plan->census()));
  take_rows_of(std::move(plan));
}

ChainCensus& CensusChain::census() const { return static_cast<ChainCensus&>(*steering()); }

CensusChain& CensusChain::reach(PassReach r) {
  if (rows().empty()) internal_error("a pass reach given before any row");
  // A pass the census can steer walks the items it picks; any other is run whole (see
  // ChainCensus::run_reaching).
  CensusPass* pass = rows().back().pass.get() == last_steerable_ ? last_steerable_ : nullptr;
  census().set_reach(rows().size() - 1, std::move(r), pass);
  return *this;
}

void CensusChain::reserve_rows(size_t n) {
  PassChain::reserve_rows(n);
  census().reserve(n);
}

std::chrono::nanoseconds CensusChain::census_time() const { return census().census_time(); }
void CensusChain::use_census(bool on) { census().use_census(on); }
void CensusChain::use_first_census(ModuleCensus census) { this->census().use_first_census(std::move(census)); }
CensusChain& CensusChain::count_class_reads() {
  census().count_class_reads();
  return *this;
}

void CensusChain::internal_error_by_part(RowName name) {
  internal_error("row " + std::string(name) + " walks by part, which its pass cannot");
}

CensusChain& CensusChain::fused_with(std::initializer_list<RowName> rows) {
  const size_t first = this->rows().size() - 1;
  PassChain::fused_with(rows);
  // Behind a row the census steers, the census stays counted over the group; behind one it
  // does not, it is counted afresh at the next row it steers anyway.
  if (census().steers(first))
    for (size_t i = first + 1; i < this->rows().size(); ++i)
      census().set_reach(i, PassReach{NodeCensus{}, NodeCensus{}, ItemChanges::None}, nullptr);
  return *this;
}

PassReach joined_reach(RowName row, const PassReach& ra, const PassReach& rb) {
  if (!ra.acts_on || !rb.acts_on || ra.items != ItemChanges::None || rb.items != ItemChanges::None || ra.takes ||
      rb.takes || ra.acts_also_on || rb.acts_also_on || ra.by_part != rb.by_part || ra.parts_alone != rb.parts_alone)
    internal_error("row " + std::string(row) + " is fused with a row whose reach cannot be joined to its own");
  PassReach r{*ra.acts_on | *rb.acts_on, std::nullopt, ItemChanges::None};
  if (ra.creates && rb.creates) r.creates = *ra.creates | *rb.creates;
  r.by_part = ra.by_part;
  r.parts_alone = ra.parts_alone;
  r.touches_all_parts = ra.touches_all_parts || rb.touches_all_parts;
  r.removes_parts = ra.removes_parts || rb.removes_parts;
  return r;
}


void census_detail::NameTable::add(const Atom& a, std::uint64_t bit) {
  const std::uint64_t w = a.word();
  size_t i = slot(w);
  while (words_[i] != 0 && words_[i] != w) i = (i + 1) & (kSlots - 1);
  words_[i] = w;
  bits_[i] = bit;
}

census_detail::NameTable::NameTable() {
  std::uint64_t unoffered = 0;
  for (size_t bit = 0; bit < std::size(census_bits::kNames); ++bit) {
    atoms_[bit] = Atom(census_bits::kNames[bit]);  // kept, so that the words stay the atoms'
    add(atoms_[bit], std::uint64_t(1) << bit);
    if (census_bits::kNames[bit] == "TypeError") unoffered = std::uint64_t(1) << bit;
  }
  unoffered_.reserve(utils::unoffered_global_names().size());
  for (std::string_view name : utils::unoffered_global_names()) add(unoffered_.emplace_back(name), unoffered);
}

const census_detail::NameTable& census_detail::names() {
  static const NameTable table;
  return table;
}

census_detail::PartList census_detail::part_list_of(const ModuleItem& item) {
  const Decl* d = nullptr;
  if (const auto* st = item.get_if<Stmt>()) d = st->get_if<Decl>();
  else if (const auto* ed = item.as<ModuleDecl>().get_if<ExportDecl>()) d = &ed->decl;
  if (!d) return {};
  const int exported = item.is<Stmt>() ? 0 : 2;
  PartList out;
  if (const auto* f = d->get_if<FnDecl>()) {
    if (f->function && f->function->body) out = {&f->function->body->stmts, f->function->body->stmts.size(), exported};
  } else if (const auto* c = d->get_if<ClassDecl>()) {
    if (c->class_) out = {&c->class_->body, c->class_->body.size(), exported + 1};
  }
  return out.size >= 1 ? out : PartList{};
}

size_t census_detail::parts_in(const Module& m) {
  size_t n = 0;
  for (const ModuleItem& item : m.body) n += part_list_of(item).size;
  return n;
}

void census_bits::name_not_counted(std::string_view name) {
  internal_error("the census counts no name " + std::string(name));
}

NodeCensus take_census(const ModuleItem& item, bool class_reads) { return ItemCounter(class_reads).count(item); }

void ChainCensus::use_first_census(ModuleCensus census) {
  first_census_ = std::make_unique<ModuleCensus>(std::move(census));
}

bool ChainCensus::adopt_first_census(const ast::Module& m) {
  if (!first_census_) return false;
  ModuleCensus& given = *first_census_;
  if (given.failed || given.items.size() != m.body.size() || given.parts.size() != m.body.size()) return false;
  const auto start = now();
  census_ = std::move(given.items);
  if (count_parts_) {
    parts_ = std::move(given.parts);
    part_census_ = std::move(given.part_census);
    if (given.shells.size() == census_.size()) shells_ = std::move(given.shells);
    else shells_ = census_;
    part_spans_.clear();
    part_spans_.reserve(part_census_.capacity());
    for (size_t i = 0; i < m.body.size(); ++i) note_part_spans(m.body[i], parts_[i]);
  }
  ItemCounter counter(reaches_->class_reads);
  for (const std::uint32_t i : given.recount) {
    if (count_parts_) {
      census_[i] = counter.count(m.body[i], &parts_[i], &part_census_, &shells_[i]);
      note_part_spans(m.body[i], parts_[i]);
    } else {
      census_[i] = counter.count(m.body[i]);
    }
  }
  union_ = NodeCensus{};
  for (const NodeCensus& c : census_) union_ |= c;
  counted_ = true;
  census_time_ += now() - start;
  return true;
}

void ChainCensus::count_all(const ast::Module& m) {
  census_.clear();
  census_.reserve(m.body.size());
  ItemCounter counter(reaches_->class_reads);
  if (!count_parts_) {
    for (const auto& item : m.body) census_.push_back(counter.count(item));
  } else {
    parts_.assign(m.body.size(), ItemParts{});
    shells_.resize(m.body.size());
    part_census_.clear();
    part_census_.reserve(census_detail::parts_in(m));
    part_spans_.clear();
    part_spans_.reserve(part_census_.capacity());
    for (size_t i = 0; i < m.body.size(); ++i) {
      census_.push_back(counter.count(m.body[i], &parts_[i], &part_census_, &shells_[i]));
      note_part_spans(m.body[i], parts_[i]);
    }
  }
  union_ = NodeCensus{};
  for (const NodeCensus& c : census_) union_ |= c;
  counted_ = true;
}

namespace {

// What `fresh` holds that `kept` lacks, named.
std::string missing_from(const NodeCensus& kept, const NodeCensus& fresh) {
  std::string out;
  int bit = 0;
#define ZEK_CENSUS_MISSING(Name, snake) \
  if ((fresh.kinds & ~kept.kinds) >> bit & 1) out += " " #Name; \
  ++bit;
  ZEK_CENSUS_KINDS(ZEK_CENSUS_MISSING)
#undef ZEK_CENSUS_MISSING
  bit = 0;
#define ZEK_CENSUS_MISSING(text) \
  if ((fresh.names & ~kept.names) >> bit & 1) out += std::string(" name ") + text; \
  ++bit;
  ZEK_CENSUS_NAMES(ZEK_CENSUS_MISSING)
#undef ZEK_CENSUS_MISSING
  if (fresh.unary_ops() & ~kept.unary_ops())
    out += " unary operator " + std::to_string(std::countr_zero(fresh.unary_ops() & ~kept.unary_ops()));
  if (fresh.assign_ops() & ~kept.assign_ops())
    out += " assignment operator " + std::to_string(std::countr_zero(fresh.assign_ops() & ~kept.assign_ops()));
  if (fresh.update_ops() & ~kept.update_ops()) out += " an update operator";
  if (fresh.traits() & ~kept.traits())
    out += " trait " + std::to_string(std::countr_zero(fresh.traits() & ~kept.traits()));
  return out;
}

}  // namespace

void ChainCensus::check_census(const ast::Module& m, std::string_view last_pass) const {
  if (census_.size() != m.body.size())
    internal_error("pass " + std::string(last_pass) + " changed the module items without saying so");
  ItemCounter counter(reaches_->class_reads);
  ItemParts fresh_parts;
  std::vector<NodeCensus> parts;
  NodeCensus fresh_shell;
  for (size_t i = 0; i < census_.size(); ++i) {
    parts.clear();
    NodeCensus fresh = counter.count(m.body[i], &fresh_parts, &parts, &fresh_shell);
    if (!census_[i].covers(fresh))
      internal_error("pass " + std::string(last_pass) + " left syntax in module item " + std::to_string(i) +
                     " that its census does not show:" + missing_from(census_[i], fresh));
    // Parts whose list is still the one counted are what a pass walking by part trusts.
    if (!count_parts_ || !parts_usable(i, m.body[i]) || fresh_parts.list != parts_[i].list) continue;
    if (!shells_[i].covers(fresh_shell))
      internal_error("pass " + std::string(last_pass) + " left syntax outside the parts of module item " +
                     std::to_string(i) + " that its census does not show:" + missing_from(shells_[i], fresh_shell));
    const NodeCensus* kept = part_census_.data() + parts_[i].begin;
    for (size_t j = 0; j < parts.size(); ++j)
      if (!kept[j].covers(parts[j]))
        internal_error("pass " + std::string(last_pass) + " left syntax in part " + std::to_string(j) +
                       " of module item " + std::to_string(i) +
                       " that its census does not show:" + missing_from(kept[j], parts[j]));
  }
}

namespace {

// Whether a census meets what a row acts on. Most rows act on one word of the census (node
// kinds, names, or operators and traits): for those only that word is read.
class MeetsTest {
 public:
  explicit MeetsTest(const NodeCensus& acts_on) : all_(acts_on) {
    const std::uint64_t NodeCensus::*words[] = {&NodeCensus::kinds, &NodeCensus::names, &NodeCensus::marks};
    int used = 0;
    for (auto w : words)
      if (acts_on.*w) ++used, word_ = w;
    if (used == 1) want_ = acts_on.*word_;
    else word_ = nullptr;
  }
  bool operator()(const NodeCensus& c) const { return word_ ? (c.*word_ & want_) != 0 : c.meets(all_); }
  // Marks each of `n` censuses at `c` that meets the test in `out`, with the choice of test
  // made once for them all.
  void mark(const NodeCensus* c, size_t n, char* out) const {
    if (word_) {
      const auto word = word_;
      const std::uint64_t want = want_;
      for (size_t j = 0; j < n; ++j) out[j] = (c[j].*word & want) != 0;
    } else {
      for (size_t j = 0; j < n; ++j) out[j] = c[j].meets(all_);
    }
  }
  // Appends the places of the censuses that meet the test to `out`.
  void collect(const std::vector<NodeCensus>& c, std::vector<std::uint32_t>& out) const {
    const size_t n = c.size();
    if (word_) {
      const auto word = word_;
      const std::uint64_t want = want_;
      for (size_t i = 0; i < n; ++i)
        if (c[i].*word & want) out.push_back(static_cast<std::uint32_t>(i));
    } else {
      for (size_t i = 0; i < n; ++i)
        if (c[i].meets(all_)) out.push_back(static_cast<std::uint32_t>(i));
    }
  }

 private:
  const NodeCensus& all_;
  const std::uint64_t NodeCensus::*word_ = nullptr;
  std::uint64_t want_ = 0;
};

}  // namespace

// The mark of an item walked one by one that the pass says it left as it was (see
// CensusPass::left_item_as_it_was): it keeps its census.
constexpr char kLeftAsItWas = 4;

// Runs a pass that says what it reaches over the items it can change, and brings the census
// up to date: an item it walked gains what the pass creates (or is counted afresh), and a
// change to the item list the census cannot follow drops the census until the next such row.
std::chrono::nanoseconds ChainCensus::run_reaching(PassRow& row, size_t at, ast::Module& m) {
  const PassReach& r = *reaches_->reach[at];
  WholeModule whole(*row.pass);
  // The row's own pass, of the type of the one its reach was given with.
  CensusPass& pass = reaches_->steered[at] ? static_cast<CensusPass&>(*row.pass) : whole;
  const size_t n = m.body.size();
  part_walks_.clear();
  // The items whose census meets what the pass acts on, in order; none when no item holds it
  // (a pass over the item list still runs).
  met_.clear();
  const MeetsTest meets(r.acts_on ? *r.acts_on : union_);
  if (!r.acts_on) {
    met_.resize(n);
    for (size_t i = 0; i < n; ++i) met_[i] = static_cast<std::uint32_t>(i);
  } else if (union_.meets(*r.acts_on) && (!r.acts_also_on || union_.meets(*r.acts_also_on))) {
    meets.collect(census_, met_);
    if (r.acts_also_on)
      std::erase_if(met_, [&](std::uint32_t i) { return !census_[i].meets(*r.acts_also_on); });
  }
  walked_.assign(n, 0);
  bool walked_any = false;
  if (pass.per_item()) {
    const bool by_part = count_parts_ && r.by_part && r.acts_on && pass.walks_parts();
    if (!met_.empty()) pass.begin(m);  // a pass made for the module is made only if it walks some item
    for (const std::uint32_t i : met_) {
      walked_[i] = 1;
      const census_detail::PartList now = by_part ? usable_parts(i, m.body[i]) : census_detail::PartList{};
      if (now.list) {
        const NodeCensus* parts = part_census_.data() + parts_[i].begin;
        part_walk_.resize(parts_[i].count);
        meets.mark(parts, parts_[i].count, part_walk_.data());
        // Where what encloses the parts holds nothing the pass acts on, a pass that keeps to its
        // parts walks them alone.
        int how = 0;
        if (r.parts_alone && !meets(shells_[i]) && pass.run_parts_alone(m.body[i], now, part_walk_)) how = 3;
        else if (pass.run_item_parts(m.body[i], now, part_walk_)) how = 2;
        if (how) {
          walked_[i] = static_cast<char>(how);  // only the parts walked gain what the pass makes
          if (pass.left_item_as_it_was()) {
            walked_[i] = kLeftAsItWas;
          } else if (r.creates) {
            const NodeCensus made = *r.creates | kMadeUnsaid;
            update_shell(i, how, r, made);
            // Walked alone, the parts are where they were: the pass never met their list.
            const std::span<const char> marked(part_walk_);
            if (how == 3) gain_in_parts(i, made, marked);
            else update_parts(i, m.body[i], made, r.touches_all_parts ? nullptr : &marked, r.removes_parts);
          }
        }
        continue;
      }
      pass.run_item(m.body[i]);
      if (pass.left_item_as_it_was()) walked_[i] = kLeftAsItWas;
    }
    walked_any = !met_.empty();
  } else if (pass.filters_items()) {
    for (const std::uint32_t i : met_) walked_[i] = 1;
    walked_any = !met_.empty();
    if (walked_any && count_parts_ && r.by_part && r.acts_on && pass.walks_parts()) {
      // Room for the marks of every item first: the stretches handed out stay where they are.
      size_t marks = 0;
      for (const std::uint32_t i : met_) marks += parts_[i].count;
      part_marks_.resize(marks);  // every mark handed out is set below
      size_t at = 0;
      for (const std::uint32_t i : met_) {
        const census_detail::PartList now = usable_parts(i, m.body[i]);
        if (!now.list) continue;
        const NodeCensus* parts = part_census_.data() + parts_[i].begin;
        char* marked = part_marks_.data() + at;
        at += parts_[i].count;
        meets.mark(parts, parts_[i].count, marked);
        ItemPartWalk w{&m.body[i], i, parts_[i].list, std::span<const char>(marked, parts_[i].count)};
        w.shape = now.shape;
        // Where what encloses the parts holds nothing the pass acts on, a pass that keeps to
        // its parts may walk them alone.
        w.alone = r.parts_alone && !meets(shells_[i]);
        part_walks_.push_back(std::move(w));
      }
    }
    pass.know_census(&census_);
    if (part_walks_.empty()) pass.run_filtered(m, walked_);
    else pass.run_filtered_parts(m, walked_, part_walks_);
    pass.know_census(nullptr);
  } else {
    if (r.acts_on && met_.empty()) return {};
    pass.run(m);
    walked_.assign(n, 1);
    met_.resize(n);
    for (size_t i = 0; i < n; ++i) met_[i] = static_cast<std::uint32_t>(i);
    walked_any = true;
  }
  if (m.body.size() != n || r.items == ItemChanges::Any) {
    if (check_ && m.body.size() != n && r.items == ItemChanges::None)
      internal_error("pass " + std::string(row.name) + " changed the module items without saying so");
    counted_ = false;
    return {};
  }
  if (!walked_any) return {};
  std::optional<NodeCensus> made = r.creates;
  if (made) {
    pass.narrow_made(*made);
    *made |= kMadeUnsaid;
  }
  // Items an item-filtered pass walked by part gain what it makes in those parts only.
  for (const ItemPartWalk& w : part_walks_) {
    if (w.walked_alone) {
      // Walked alone, the parts are where they were and what encloses them is untouched.
      walked_[w.index] = 3;
      if (made) gain_in_parts(w.index, *made, w.walk);
      continue;
    }
    if (!w.filtered) continue;
    walked_[w.index] = 2;
    if (!made) continue;
    update_shell(w.index, 2, r, *made);
    update_parts(w.index, m.body[w.index], *made, r.touches_all_parts ? nullptr : &w.walk);
  }
  part_walks_.clear();
  if (made) {
    const bool gains = *made != NodeCensus{};
    // Items the pass says it left none of what it takes in lose it before gaining what it made.
    const std::vector<char>* emptied = r.takes ? pass.emptied() : nullptr;
    if (emptied && emptied->size() != n) emptied = nullptr;
    for (const std::uint32_t i : met_) {
      if (emptied && (*emptied)[i]) census_[i] = without(census_[i], *r.takes);
      if (walked_[i] == kLeftAsItWas) continue;  // it gained nothing
      if (gains) census_[i] |= *made;
      if (count_parts_ && walked_[i] == 1) {
        update_shell(i, 1, r, *made);
        update_parts(i, m.body[i], *made, nullptr, r.removes_parts);
      }
    }
    union_ |= *made;
    return {};
  }
  const auto start = now();
  ItemCounter counter(reaches_->class_reads);
  // An item the pass walked and left as it was keeps its census.
  const std::vector<char>* unchanged = pass.unchanged();
  if (unchanged && unchanged->size() != n) unchanged = nullptr;
  for (const std::uint32_t i : met_) {
    if (walked_[i] == kLeftAsItWas || (unchanged && (*unchanged)[i])) continue;
      if (count_parts_) {
      census_[i] = counter.count(m.body[i], &parts_[i], &part_census_, &shells_[i]);
      note_part_spans(m.body[i], parts_[i]);
    } else {
      census_[i] = counter.count(m.body[i]);
    }
    union_ |= census_[i];
  }
  return now() - start;
}

void ChainCensus::update_shell(size_t i, int how, const PassReach& r, const NodeCensus& made) {
  if (how == 3) return;  // the parts alone were walked
  // As a part whose list stays the one counted gains only what the pass makes, so does what
  // encloses the parts; members taken out of the list may have gone there (a companion).
  NodeCensus& shell = shells_[i];
  shell |= made;
  if (!r.removes_parts || i >= parts_.size() || !parts_[i].list) return;
  const NodeCensus* counted = part_census_.data() + parts_[i].begin;
  for (size_t j = 0; j < parts_[i].count; ++j) shell |= counted[j];
}

void ChainCensus::note_part_spans(const ast::ModuleItem& item, const ItemParts& parts) {
  part_spans_.resize(part_census_.size());
  const Class* c = parts.list ? class_of(item) : nullptr;
  if (!c || &c->body != parts.list || c->body.size() != parts.count) return;
  for (size_t j = 0; j < parts.count; ++j) {
    const SourceSpan span = ast::span_of(c->body[j]);
    part_spans_[parts.begin + j] = {span.lo, span.hi};
  }
}

// The members left in a class's member list after a pass that only takes members out keep
// their census: each is found again by its source span, in the order counted. Spans that do
// not tell the members apart (a member without one, two alike) leave the parts unknown.
bool ChainCensus::remap_parts(size_t i, const ast::ModuleItem& item) {
  if (i >= parts_.size() || !parts_[i].list) return false;
  const Class* c = class_of(item);
  if (!c || &c->body != parts_[i].list || c->body.empty() || c->body.size() >= parts_[i].count) return false;
  const std::uint32_t begin = parts_[i].begin, count = parts_[i].count;
  for (std::uint32_t j = 0; j < count; ++j) {
    const auto& [lo, hi] = part_spans_[begin + j];
    if (!(lo < hi) || (j > 0 && !(part_spans_[begin + j - 1].first < lo))) return false;
  }
  const size_t fresh = part_census_.size();
  std::uint32_t k = 0;
  for (const ClassMember& member : c->body) {
    const SourceSpan span = ast::span_of(member);
    while (k < count && part_spans_[begin + k] != std::pair{span.lo, span.hi}) ++k;
    if (k == count) {
      part_census_.resize(fresh);
      part_spans_.resize(fresh);
      return false;
    }
    const NodeCensus kept = part_census_[begin + k];
    const auto kept_span = part_spans_[begin + k];
    part_census_.push_back(kept);
    part_spans_.push_back(kept_span);
    ++k;
  }
  parts_[i] = ItemParts{parts_[i].list, static_cast<std::uint32_t>(fresh), static_cast<std::uint32_t>(c->body.size())};
  return true;
}

census_detail::PartList ChainCensus::usable_parts(size_t i, const ast::ModuleItem& item) const {
  if (i >= parts_.size() || !parts_[i].list) return {};
  const census_detail::PartList now = part_list_of(item);
  return now.list == parts_[i].list && now.size == parts_[i].count ? now : census_detail::PartList{};
}

bool ChainCensus::parts_usable(size_t i, const ast::ModuleItem& item) const {
  if (i >= parts_.size() || !parts_[i].list) return false;
  const census_detail::PartList now = part_list_of(item);
  return now.list == parts_[i].list && now.size == parts_[i].count;
}

void ChainCensus::gain_in_parts(size_t i, const NodeCensus& gained, std::span<const char> only) {
  if (gained == NodeCensus{}) return;
  NodeCensus* parts = part_census_.data() + parts_[i].begin;
  for (size_t j = 0; j < parts_[i].count; ++j)
    if (only[j]) parts[j] |= gained;
}

void ChainCensus::update_parts(size_t i, const ast::ModuleItem& item, const NodeCensus& gained,
                             const std::span<const char>* only, bool removed_parts) {
  if (!parts_usable(i, item)) {
    if (!(removed_parts && remap_parts(i, item))) {
      if (i < parts_.size()) parts_[i].list = nullptr;  // the item's parts are no longer the ones counted
      return;
    }
    only = nullptr;  // the marks were of the parts before: every part left gains it
  }
  if (gained == NodeCensus{}) return;
  NodeCensus* parts = part_census_.data() + parts_[i].begin;
  for (size_t j = 0; j < parts_[i].count; ++j)
    if (!only || (*only)[j]) parts[j] |= gained;
}

}  // namespace zek::driver
