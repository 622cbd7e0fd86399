// The bundler's records: module identity, the module store, the module graph, the merge
// context and the merged-module record, and the import.meta hook of the bundle tasks.
#include <unordered_set>

#include "bundler/bundler.h"
#include "transforms/toolkit/build.h"

namespace zek::bundler {

namespace tk = zek::toolkit;
using namespace zek::ast;

// Ends the work by throwing a BundleStop that carries a message but no place in the source;
// `stop_at` is the counterpart that has one.
void stop(std::string message) { throw BundleStop{std::move(message), std::nullopt}; }

void stop_at(Diagnostic place) {
  // The text is copied out first, because the next line moves the diagnostic into the exception.
  std::string message(place.first_message());
  throw BundleStop{std::move(message), std::move(place)};
}

void stop_at_string_name(const Str& name) {
  stop_at(Diagnostic::error(std::string(kStringNamesMessage)).with_span(name.span));
}

std::string module_id_text(ModuleId id) { return "ModuleId(" + std::to_string(id) + ")"; }

// Joins name and context number, so `foo` in context 3 gives "foo#3" and stays distinct from `foo`
// in context 4.
std::string key_text(const IdentKey& key) { return std::string(key.sym.str()) + "#" + std::to_string(key.ctxt.id); }

Ident ident_with_ctxt(const Atom& sym, HygieneContext ctxt) {
  return Ident{SourceSpan(SourcePos(), SourcePos(), ctxt), sym, false};
}

// Gives one identity per name: the first request takes the next id and three fresh marks, and
// later requests return the stored copy. Real paths "/a.js" and "/a.js?x" both use the key
// "/a.js". The "custom:" prefix keeps a name that is not real apart from a real path with the same
// text, and its query is kept.
ModuleIdentity ModuleIdGenerator::generate(const SourceName& name) {
  // A path with a query names the file without it.
  std::string key = name.is_real() ? name.text().substr(0, name.text().find('?')) : "custom:" + name.text();
  // Held over both lookup and insertion, so two threads asking for the same new name cannot give
  // it two ids.
  std::lock_guard lock(mu_);
  if (auto it = ids_.find(key); it != ids_.end()) return it->second;
  ModuleIdentity identity;
  identity.id = next_++;
  identity.local_mark = HygieneMark::fresh();
  identity.export_mark = HygieneMark::fresh();
  identity.namespace_mark = HygieneMark::fresh();
  ids_.emplace(std::move(key), identity);
  return identity;
}

// Returns null when no module is stored under the id, so callers must test the result.
std::shared_ptr<const TransformedModule> BundlerScope::get_module(ModuleId id) const {
  return modules_.get(id).value_or(nullptr);
}

void BundlerScope::store_module(std::shared_ptr<const TransformedModule> m) {
  // Read before the pointer is moved from in the next statement.
  const ModuleId id = m->id;
  modules_.insert_or_assign(id, std::move(m));
}

void BundlerScope::mark_loaded(ModuleId id) { loaded_.insert_or_assign(id, {}); }

void BundlerScope::set_wrapped(ModuleId id) { wrapped_.set(id); }

bool BundlerScope::is_wrapped(ModuleId id) const { return wrapped_.is_set(id); }

// Every such variable has the symbol `mod`; the module's own namespace context is what tells them
// apart. Empty if the module is not wrapped or not yet stored.
std::optional<Ident> BundlerScope::wrapped_module_var(ModuleId id) const {
  if (!is_wrapped(id)) return std::nullopt;
  auto m = get_module(id);
  if (!m) return std::nullopt;
  return ident_with_ctxt(Atom("mod"), m->namespace_ctxt);
}

// Asking for a name not seen before still assigns it an id and marks, then returns null unless a
// module is stored under that id.
std::shared_ptr<const TransformedModule> BundlerScope::get_module_by_name(const SourceName& name) {
  return get_module(ids_.generate(name).id);
}

void BundlerScope::set_commonjs(ModuleId id) { commonjs_.set(id); }

bool BundlerScope::is_commonjs(ModuleId id) const { return commonjs_.is_set(id); }

// Adding a known node again leaves its neighbour list untouched.
void ModuleGraph::add_node(ModuleId id) { nodes_.try_emplace(id); }

bool ModuleGraph::has_edge(ModuleId from, ModuleId to) const { return edges_.contains({from, to}); }

// Records the edge at both ends: adding 1 to 2 gives node 1 the entry {2, true} and node 2 the
// entry {1, false}. A repeated edge changes nothing, and a self-edge is listed once, as outgoing.
// Missing nodes are created here.
void ModuleGraph::add_edge(ModuleId from, ModuleId to) {
  if (!edges_.insert({from, to}).second) return;
  nodes_[from].push_back({to, true});
  if (from != to) nodes_[to].push_back({from, false});
}

// Returns a reference to the graph's own list, not a copy, so don't add edges while iterating over
// it. Unknown ids share one empty list.
const std::vector<ModuleGraph::Neighbour>& ModuleGraph::neighbours(ModuleId id) const {
  static const std::vector<Neighbour> none;
  auto it = nodes_.find(id);
  return it == nodes_.end() ? none : it->second;
}

const std::vector<HygieneContext>& MergeContext::remapped(HygieneContext c) const {
  static const std::vector<HygieneContext> kNone;
  auto it = context_remap.find(c);
  return it == context_remap.end() ? kNone : it->second;
}

const std::vector<HygieneContext>& MergeContext::sources(HygieneContext c) const {
  static const std::vector<HygieneContext> kNone;
  auto it = context_sources.find(c);
  return it == context_sources.end() ? kNone : it->second;
}

// Keeps the two maps as mirrors of each other: each `from` to `to` pair is entered once in both,
// in order of arrival. Writing to one map alone would make `remapped` and `sources` disagree.
void MergeContext::remap(HygieneContext from, HygieneContext to) {
  std::vector<HygieneContext>& to_list = context_remap[from];
  if (std::find(to_list.begin(), to_list.end(), to) != to_list.end()) return;
  to_list.push_back(to);
  context_sources[to].push_back(from);
}

// Builds the whole set for a single test; to check many contexts against one export, call
// `contexts_exported_by` once and reuse its result.
bool MergeContext::is_exported_context(HygieneContext c, HygieneContext exported) const {
  return contexts_exported_by(exported).contains(c);
}

absl::flat_hash_set<HygieneContext> MergeContext::contexts_exported_by(HygieneContext exported) const {
  absl::flat_hash_set<HygieneContext> out;
  // The callback returns true only the first time a context is met.
  walk_sources(exported, [&](HygieneContext c) { return out.insert(c).second; });
  return out;
}

// Takes over the other record's contents behind this one's own. Dependency names are joined per
// module, but appended lists are not, so one id may then own several lists in `appended`.
void MergedModules::add_dep(MergedModules&& other) {
  for (auto& m : other.modules) modules.push_back(std::move(m));
  for (auto& [id, names] : other.dependency_names) {
    auto& mine = dependency_names[id];
    mine.insert(mine.end(), names.begin(), names.end());
  }
  for (auto& p : other.prepended) prepended.push_back(std::move(p));
  for (auto& a : other.appended) appended.push_back(std::move(a));
}

void MergedModules::append(ModuleId id, ModuleItem item) {
  for (auto& [mid, items] : appended)
    if (mid == id) {
      items.push_back(std::move(item));
      return;
    }
  List<ModuleItem> items;
  items.push_back(std::move(item));
  appended.emplace_back(id, std::move(items));
}

// Gives the same result as calling `append` for each item in turn, but looks lists up in a map
// instead of scanning each time. The input is left empty.
void MergedModules::append_all(std::vector<std::pair<ModuleId, ModuleItem>>& items) {
  if (items.empty()) return;
  // The first list of each module, as `append` finds it.
  absl::flat_hash_map<ModuleId, size_t> at;
  // `try_emplace` keeps the earliest index: for ids 5, 7, 5 the map holds 5 at 0 and 7 at 1.
  for (size_t i = 0; i < appended.size(); ++i) at.try_emplace(appended[i].first, i);
  for (auto& [id, item] : items) {
    // The size is taken before the new list is added, so it is that list's index: with three lists
    // present, a new id gets 3.
    auto [it, fresh] = at.try_emplace(id, appended.size());
    if (fresh) appended.emplace_back(id, List<ModuleItem>());
    appended[it->second].second.push_back(std::move(item));
  }
  items.clear();
}

List<ModuleItem> MergedModules::into_items() {
  // A first pass counts the items, so that the output is allocated once.
  size_t count = 0;
  for_each_list([&](ModuleId, List<ModuleItem>& items) { count += items.size(); });
  List<ModuleItem> out;
  out.reserve(count);
  // Each list goes as soon as its items are moved: the record lives on beside the bundle.
  for_each_list([&](ModuleId, List<ModuleItem>& items) {
    for (auto& item : items) out.push_back(std::move(item));
    List<ModuleItem>().swap(items);
  });
  return out;
}

std::expected<List<KeyValueProp>, ErrorChain> ImportMetaHook::import_meta_props(SourceSpan span,
                                                                                const HookModuleInfo& info) const {
  List<KeyValueProp> props;
  props.push_back(KeyValueProp{PropKey(tk::ident({.span = span, .name = Atom("url")})),
                               tk::str_expr({.span = span, .value = Atom(info.file_name.display())})});
  Box<Expr> main;
  // In an entry, `main` stays an `import.meta.main` expression to be evaluated when the bundle
  // runs; any other module gets a constant false.
  if (info.is_entry) {
    main = tk::member({.span = span,
                       .obj = Box<Expr>(Expr(MetaPropExpr{span, MetaPropName::ImportMeta})),
                       .prop = Atom("main")});
  } else {
    main = tk::bool_expr({.span = span, .value = false});
  }
  props.push_back(KeyValueProp{PropKey(tk::ident({.span = span, .name = Atom("main")})), std::move(main)});
  return props;
}

}  // namespace zek::bundler
