#pragma once
// The bundler: loads an entry module and every module it reaches (in parallel, on a pool of
// its own), analyses their imports and exports, merges them into one module and finalizes it.
//
// Modules are kept apart by hygiene contexts rather than by renaming while they are merged:
// every module has a local context (its own top-level bindings) and an export context (the
// names under which other modules reach it). Imports and exports become `const` aliases
// between the two; the aliases are inlined once every module is in, and the renamer gives
// the bindings that would print alike distinct names at the end.
#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/functional/function_ref.h>
#include <oneapi/tbb/task_arena.h>
#include <tsl/ordered_map.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "common/error_chain.h"
#include "common/hygiene.h"
#include "common/source_files.h"
#include "bundler/sharded_map.h"
#include "loader/module_interfaces.h"
#include "transforms/base/helpers.h"

namespace zek::bundler {

using ast::IdentKey;
using ModuleId = uint32_t;

// An input the bundler does not support, or a state the run cannot go on from: thrown inside
// the run and turned into the run's error value at its boundary, so that it ends the bundle
// call and never the host.
struct BundleStop {
  std::string message;
  // A stop at a place in a module's source: shown there, with the module's text, by the task's
  // handler; the run's error names the place.
  std::optional<Diagnostic> place;
};
[[noreturn]] void stop(std::string message);
[[noreturn]] void stop_at(Diagnostic place);

// "ModuleId(3)": a module id as messages give it.
std::string module_id_text(ModuleId id);
// "foo#3": a name with the number of its context, as messages give it.
std::string key_text(const IdentKey& key);
// The identifier `sym` in `ctxt`, without positions.
ast::Ident ident_with_ctxt(const Atom& sym, HygieneContext ctxt);

inline constexpr std::string_view kStringNamesMessage = "not implemented: module string names unimplemented";
// The identifier of an import or export name; a string name stops the run at its place
// (kStringNamesMessage).
ast::Ident require_ident(const ast::IdentOrStr& n);
[[noreturn]] void stop_at_string_name(const ast::Str& name);

struct BundlerConfig {
  std::vector<Atom> manual_pure_functions;
  // Specifiers that stay imports of the output whatever they look like.
  std::vector<Atom> external_modules;
  ast::TargetLanguage target = ast::TargetLanguage::Kotlin;
  bool no_side_effects = false;
  Atom package_name;
  // Kotlin app and module bundles complete their kvue component classes.
  bool kvue_components = false;
  // Threads of the loading pool; 0 leaves the choice to the pool (and loads a small graph on the
  // calling thread alone, see Bundler::large_graph).
  int threads = 0;
  // Modules without import or export declarations are CommonJS modules: `require("x")` loads
  // a module of the bundle, and each CommonJS module runs once, when first required.
  bool require = false;
  // The scoped slots that the artifacts of other packages declare, by package, for the
  // finalization's scoped-slot step.
  tsl::ordered_map<Atom, std::vector<Atom>> artifact_scoped_slots;
  // The finalization's API injection: the import source of a platform API its namespaces do
  // not list, the namespaces (API -> import source, exported name), the default parameters
  // (API -> its parameters, whose count shorter calls are filled up to) and the import source
  // of the cloud APIs.
  std::string ext_api_default_namespace;
  tsl::ordered_map<Atom, std::vector<Atom>> ext_api_namespaces;
  tsl::ordered_map<Atom, std::vector<Atom>> ext_api_default_parameters;
  std::string cloud_default_namespace;
};

// What a module tells the import.meta hook about itself.
struct HookModuleInfo {
  SourceName file_name;
  bool is_entry = false;
};

class BundleHook {
 public:
  virtual ~BundleHook() = default;
  virtual std::expected<ast::List<ast::KeyValueProp>, ErrorChain> import_meta_props(SourceSpan span,
                                                                                     const HookModuleInfo& info) const = 0;
};

// The hook of the bundle tasks: `url` (the file name) and `main` (import.meta.main for the
// entry, false for every other module).
class ImportMetaHook final : public BundleHook {
 public:
  std::expected<ast::List<ast::KeyValueProp>, ErrorChain> import_meta_props(SourceSpan span,
                                                                             const HookModuleInfo& info) const override;
};

// One resolved import or re-export source.
struct ImportSource {
  ast::Str src;
  ModuleId module_id = 0;
  HygieneContext local_ctxt;
  HygieneContext export_ctxt;
  bool loaded_synchronously = true;
  bool unconditional = false;
};

struct Specifier {
  enum class Kind : uint8_t { Specific, Namespace };
  Kind kind = Kind::Specific;
  IdentKey local;
  std::optional<IdentKey> alias;  // Specific only
  bool all = false;               // Namespace only
};

using SourceSpecifiers = std::vector<std::pair<ImportSource, std::vector<Specifier>>>;

struct ModuleImports {
  SourceSpecifiers specifiers;
  // The sources of the module's `require("x")` calls (with the `require` option), in the
  // order first met; each also has an entry without specifiers in `specifiers`.
  std::vector<Atom> required;
};

struct ModuleExports {
  std::vector<Specifier> items;
  SourceSpecifiers reexports;
};

// The bundler's own helpers a module's code needs, shared by every copy of the module's
// record; a flag only ever goes from false to true.
struct BundlerHelpers {
  // The module calls the runtime require helper (it loads a CommonJS module).
  std::atomic<bool> require{false};

  // What `from` needs, `to` needs too.
  static void absorb(BundlerHelpers& to, const BundlerHelpers& from) {
    if (from.require.load()) to.require.exchange(true);
  }
};

// A module as the bundler stores it once loaded and analysed: never changed afterwards (but
// for the flags of its bundler helpers).
struct TransformedModule {
  SourceFileRef source_file;
  std::shared_ptr<const ast::Module> module;
  std::shared_ptr<const ModuleImports> imports;
  std::shared_ptr<const ModuleExports> exports;
  std::shared_ptr<transforms::Helpers> helpers;
  std::shared_ptr<BundlerHelpers> bundler_helpers = std::make_shared<BundlerHelpers>();
  ModuleId id = 0;
  HygieneContext local_ctxt;
  HygieneContext export_ctxt;
  // The context of the variable that holds the module's namespace object when it is wrapped:
  // its own, so that the variable is no export or binding of the module of the same name.
  HygieneContext namespace_ctxt;
  // Whether the module has import or export declarations.
  bool is_es_module = true;
  // Without the CommonJS switch: the first use of CommonJS in the module, which the bundle refuses.
  std::optional<Diagnostic> commonjs_use;
  // On ArkTS, the imports that stay imports of the output for their extension (`./m.ets`) and
  // name a file: the file, the specifier and its place. The bundle refuses one whose file it
  // also holds, which would run twice.
  struct KeptImport {
    SourceName file;
    Atom specifier;
    SourceSpan at;
  };
  std::vector<KeptImport> kept_imports;
};

struct ModuleIdentity {
  ModuleId id = 0;
  HygieneMark local_mark;
  HygieneMark export_mark;
  HygieneMark namespace_mark;
};

// Hands out one id and three marks per file (a path and the same path with a "?" query share
// them), in the order files are first seen.
class ModuleIdGenerator {
 public:
  ModuleIdentity generate(const SourceName& name);

 private:
  std::mutex mu_;
  absl::flat_hash_map<std::string, ModuleIdentity> ids_;
  ModuleId next_ = 0;
};

// The store of one run: loaded modules, their CommonJS and wrapped-module flags and the id
// generator. The loading jobs of the pool fill it while other jobs read it.
class BundlerScope {
 public:
  std::shared_ptr<const TransformedModule> get_module(ModuleId id) const;
  // Stores the record under its own id, replacing one stored there before.
  void store_module(std::shared_ptr<const TransformedModule> m);
  void mark_loaded(ModuleId id);
  void set_wrapped(ModuleId id);
  bool is_wrapped(ModuleId id) const;
  // `mod` in the export context of a wrapped module; nothing for other modules.
  std::optional<ast::Ident> wrapped_module_var(ModuleId id) const;
  // The module stored for a file name (an unseen name gets its id here); nothing before it is
  // stored.
  std::shared_ptr<const TransformedModule> get_module_by_name(const SourceName& name);
  void set_commonjs(ModuleId id);
  bool is_commonjs(ModuleId id) const;
  ModuleIdGenerator& ids() { return ids_; }

 private:
  ShardedMap<ModuleId, std::shared_ptr<const TransformedModule>> modules_;
  ShardedMap<ModuleId, std::monostate> loaded_;
  ShardedFlags<ModuleId> wrapped_;
  ShardedFlags<ModuleId> commonjs_;
  ModuleIdGenerator ids_;
};

// A directed graph of modules; each node keeps its neighbours in the order the edges came,
// each marked outgoing or incoming.
class ModuleGraph {
 public:
  struct Neighbour {
    ModuleId id;
    bool outgoing;
  };
  void add_node(ModuleId id);
  bool has_edge(ModuleId from, ModuleId to) const;
  void add_edge(ModuleId from, ModuleId to);
  const std::vector<Neighbour>& neighbours(ModuleId id) const;

 private:
  std::map<ModuleId, std::vector<Neighbour>> nodes_;
  absl::flat_hash_set<std::pair<ModuleId, ModuleId>> edges_;
};

struct ChunkPlan {
  // The entry's id and name (the one bundle a run makes).
  ModuleId entry = 0;
  std::string entry_name;
  std::vector<ModuleId> all;
  ModuleGraph graph;
  std::vector<std::vector<ModuleId>> cycles;
};

// A name a bundled module exports from a module outside the bundle (a re-export from it, or an
// `export *` of it that no bundled module's binding of the name goes before): the bundle imports it.
struct OutsideExport {
  ModuleId module = 0;
  // The name the bundled module exports.
  Atom name;
  // The module outside the bundle, as the bundled module's declaration names it.
  Atom source;
  // Its name there; none for its namespace.
  std::optional<Atom> imported;
  // The re-export that names it, when one does: where the bundle's import of it is shown.
  SourceSpan at{};
};

struct MergeContext {
  const ModuleGraph* module_graph = nullptr;
  const std::vector<std::vector<ModuleId>>* cycles = nullptr;
  // An export context -> the export contexts that re-export its bindings (`export *`), in the
  // order of the plan's modules: a module may be re-exported by several. Filled before the
  // modules are prepared, from the plan, so that every job reads all of it.
  absl::flat_hash_map<HygieneContext, std::vector<HygieneContext>> context_remap;
  // The same table the other way round: a context -> the contexts whose bindings it re-exports.
  absl::flat_hash_map<HygieneContext, std::vector<HygieneContext>> context_sources;
  // The names the bundle's modules export from modules outside the bundle and read.
  std::vector<OutsideExport> outside_exports;
  // Per wrapped module, the contexts of its `export *` declarations.
  mutable std::mutex star_mu;
  std::map<ModuleId, std::vector<HygieneContext>> wrapped_star_exports;

  // The contexts `c` is remapped to; none when no module re-exports it.
  const std::vector<HygieneContext>& remapped(HygieneContext c) const;
  // The contexts remapped to `c`; none when it re-exports no module.
  const std::vector<HygieneContext>& sources(HygieneContext c) const;
  void remap(HygieneContext from, HygieneContext to);
  // Whether `c` is `exported`, or leads there through the remap table.
  bool is_exported_context(HygieneContext c, HygieneContext exported) const;
  // `exported` and every context that leads there through the remap table: one walk answers
  // for every context.
  absl::flat_hash_set<HygieneContext> contexts_exported_by(HygieneContext exported) const;
  // Calls `enter` with `c`, then with the contexts that lead to each context it returned true
  // for. Chains of `export *` may branch and come back on themselves: `enter` says false for a
  // context it has met.
  template <class Enter>
  void walk_sources(HygieneContext c, Enter&& enter) const {
    if (!enter(c)) return;
    std::vector<HygieneContext> todo{c};
    while (!todo.empty()) {
      const HygieneContext at = todo.back();
      todo.pop_back();
      for (HygieneContext from : sources(at))
        if (enter(from)) todo.push_back(from);
    }
  }
};

// Whether await (or `for await`) runs in the items when the module is evaluated (what makes
// the function that builds a wrapped module's namespace object async).
bool has_top_level_await(const ast::List<ast::ModuleItem>& items);

// The names the merged modules read in the contexts that `export *` leads to: a chain carries a
// name into a context only when the name is read there or in a context the chain goes on to, and
// leaves a constant only where it is read, so the constants it makes grow with what is read, not
// with every name at every level. A context whose names a namespace object lists reads every name.
class ChainReads {
 public:
  // `sym` read in `ctxt`: each context that leads there through the remap carries it.
  void add(const MergeContext& ctx, const Atom& sym, HygieneContext ctxt);
  // Every name read in `ctxt`.
  void add_all(const MergeContext& ctx, HygieneContext ctxt);
  bool carries(const Atom& sym, HygieneContext ctxt) const;
  // Whether `sym` is read in `ctxt` itself (not only further along).
  bool read_in(const Atom& sym, HygieneContext ctxt) const;

 private:
  // The sources of `c` that have sources of their own, found once per context.
  const std::vector<HygieneContext>& chain_sources(const MergeContext& ctx, HygieneContext c);
  // MergeContext::walk_sources through those only.
  template <class Enter>
  void walk(const MergeContext& ctx, HygieneContext c, Enter&& enter);

  absl::flat_hash_map<HygieneContext, std::vector<HygieneContext>> chain_sources_;
  absl::flat_hash_set<IdentKey> names_;
  absl::flat_hash_set<IdentKey> read_;
  absl::flat_hash_set<HygieneContext> all_names_;
  absl::flat_hash_set<HygieneContext> all_read_;
};

// The constants that carry `sym` from `ctxt` along the merge's remap chain (`export *`), the far
// end first: `const sym = sym`, the left in each next context, the right in the one before. A
// context that already has the name in `declared` gets none; a chain that comes back on itself
// is followed once. With `reads`, the chain goes only into the contexts that carry the name and
// leaves constants only where it is read: the one before is then the last context on the way
// that has the name (or the start).
void add_alias_chain(HygieneContext injected, std::vector<std::pair<ModuleId, ast::ModuleItem>>& out,
                     absl::flat_hash_set<IdentKey>& declared, const MergeContext& ctx, ModuleId id, const Atom& sym,
                     HygieneContext ctxt, const ChainReads* reads = nullptr);

// A module, or an entry with its dependencies, while it is merged.
struct MergedModules {
  std::vector<std::pair<ModuleId, ast::Module>> modules;
  std::map<ModuleId, std::vector<std::string>> dependency_names;
  std::vector<std::pair<ModuleId, ast::List<ast::ModuleItem>>> prepended;
  std::vector<std::pair<ModuleId, ast::List<ast::ModuleItem>>> appended;
  HygieneContext injected_ctxt;

  void add_dep(MergedModules&& other);
  void append(ModuleId id, ast::ModuleItem item);
  // `append` of each (module, item) in turn, finding each module's list once; `items` is left
  // empty.
  void append_all(std::vector<std::pair<ModuleId, ast::ModuleItem>>& items);
  // Every item list, in order: the prepended lists, the module bodies, the appended lists.
  template <class F>
  void for_each_list(F&& f) {
    for (auto& [id, items] : prepended) f(id, items);
    for (auto& [id, m] : modules) f(id, m.body);
    for (auto& [id, items] : appended) f(id, items);
  }
  ast::List<ast::ModuleItem> into_items();
};

struct Bundle {
  std::string name;
  ast::Module module;
  std::vector<std::string> deps;
  std::vector<std::string> inject_apis;
  std::vector<std::string> scoped_slots;
  std::vector<std::string> custom_elements;
  // The name, as printed, of the constant that holds the entry's default-exported value
  // (`export default <expr>`); none when the entry exports no such value.
  std::optional<Atom> entry_default;
  ModuleId id = 0;
  // Bytes of source of the bundled modules: what the steps after the bundle size their work by.
  size_t source_bytes = 0;
  // The helpers record of the entry, extended with every merged module's.
  std::shared_ptr<transforms::Helpers> helpers;
};

class Bundler {
 public:
  Bundler(HygieneGlobals& globals, std::shared_ptr<SourceFileMap> source_map,
          std::unique_ptr<loader::ModuleLoader> loader, std::unique_ptr<loader::ModuleResolver> resolver,
          BundlerConfig config, std::unique_ptr<BundleHook> hook, HygieneMark unresolved_mark);
  ~Bundler();
  Bundler(const Bundler&) = delete;
  Bundler& operator=(const Bundler&) = delete;

  // Bundles the entry `file` under `name`: one bundle, or the run's error chain.
  std::expected<std::vector<Bundle>, ErrorChain> bundle(const std::string& name, const SourceName& file);

  // The parts the stages share (public for the stages' own files and for tests).
  std::expected<std::shared_ptr<const TransformedModule>, ErrorChain> load_transformed(const SourceName& file);
  std::expected<SourceName, ErrorChain> resolve(const SourceName& base, std::string_view specifier) const;
  bool is_external(std::string_view specifier) const;
  bool is_configured_external(std::string_view specifier) const;
  // (local, export) contexts of the module `src` names from `base`; nothing when it is a
  // configured external or does not resolve.
  std::optional<std::pair<HygieneContext, HygieneContext>> context_of_source(const SourceName& base,
                                                                             std::string_view src);
  // The export context of the module `src` names; nothing for externals and failures.
  std::optional<HygieneContext> export_context_of(const SourceName& base, std::string_view src);

  const BundlerConfig& config() const { return config_; }
  HygieneGlobals& globals() const { return globals_; }
  BundlerScope& scope() { return *scope_; }
  HygieneContext injected_ctxt() const { return injected_ctxt_; }
  HygieneContext synthesized_ctxt() const { return synthesized_ctxt_; }
  HygieneMark unresolved_mark() const { return unresolved_mark_; }
  // The binding the bundle makes where the merge speaks of a module's `default` (its default
  // export, an import of it, a member `ns.default`): "default" names no binding in any target,
  // so it is bound as `_default`, in the identifier's own context with a mark of the bundle's
  // own, so it never meets a binding the module writes (a `_default` of the module's is a
  // different binding, which renaming tells apart). One identifier's context always gives one
  // binding.
  ast::Ident default_binding(const ast::Ident& id) const;
  const BundleHook& hook() const { return *hook_; }
  // Runs `f` on the loading pool when the graph loaded as a large one, else on the calling thread
  // alone (see load_transformed).
  template <class F>
  void on_pool(F&& f) {
    (wide_ ? *arena_ : *serial_arena_).execute(std::forward<F>(f));
  }

  // A graph is loaded on the calling thread alone until this many modules are known and not yet
  // loaded, or this many modules or bytes of source are loaded with more still to load; the
  // rest is loaded on the pool.
  static constexpr size_t kWidePending = 8;
  static constexpr size_t kSerialModules = 16;
  static constexpr size_t kSerialBytes = size_t{64} << 10;

 private:
  // A module to load: its file and the id the scope gave it, and the specifier that asked for
  // it, with its place in the importing module's text.
  struct ModuleToLoad {
    SourceName name;
    ModuleId id = 0;
    Atom specifier;
    SourceSpan at;
  };
  // One module of load_transformed: loaded, analysed and stored, with the modules it depends on
  // (none for a module the scope already held).
  struct LoadedModule {
    std::shared_ptr<const TransformedModule> module;
    std::vector<ModuleToLoad> deps;
  };
  // A load that failed: the chain of causes and, where it failed at a place in the module's own
  // text (an import that resolves nowhere, a stop at a name), that place.
  struct LoadFailure {
    ErrorChain error;
    std::optional<Diagnostic> place;
  };
  // `early` is handed the modules the loaded tree's declarations name, as soon as the loader has
  // it: their loads need not wait for the module's analysis (load_transformed).
  std::expected<LoadedModule, LoadFailure> load_module(const SourceName& file,
                                                       absl::FunctionRef<void(std::vector<ModuleToLoad>&&)> early);
  // The modules that the import and export declarations of `items` name and that the analysis
  // of the module will ask to load, in the order it will (see load_module): those it resolves.
  std::vector<ModuleToLoad> declared_modules(const SourceName& file, const ast::List<ast::ModuleItem>& items);
  // Shows `place` with its module's text through the task's handler; returns the " (at
  // file:line:col)" that names it in a message, or "" when it has no place in a known file.
  std::string report_place(const Diagnostic& place) const;
  ChunkPlan plan(const std::string& name, ModuleId entry);
  MergedModules module_for_merging(MergeContext& ctx, ModuleId id, bool is_entry);
  // The tree of the stored module `tm` for its merge, taken over rather than copied (a large
  // module is then in memory once, not twice); the store keeps the module with an outline of
  // its tree in its place: what the merge still reads of it.
  ast::Module take_tree(const TransformedModule& tm);
  // `load` of a CommonJS module: its load function, in its export context.
  ast::Ident load_ident(const TransformedModule& m) const;
  // Requires and imports of CommonJS modules become calls of their load functions; a required
  // ES module is its namespace object.
  void replace_commonjs_uses(const TransformedModule& tm, MergedModules& record);
  // On ArkTS, the imports of a module that stay imports of the output and name a file.
  std::vector<TransformedModule::KeptImport> kept_imports_of(const SourceName& file, const SourceFile& source,
                                                             const ast::List<ast::ModuleItem>& items) const;
  // Stops at a top-level `await` of a module that the sources would run other modules' code
  // beside, while it waits: the bundle runs its modules one after another.
  void check_top_level_awaits(const ChunkPlan& p) const;
  // Stops at the first import kept in the output that names a module of the bundle.
  void check_kept_imports(const std::vector<ModuleId>& modules) const;
  // The module as the one statement that binds its load function (the entry also calls it).
  void wrap_commonjs(const TransformedModule& tm, MergedModules& record, bool is_entry);
  // ES modules that a `require` names are wrapped into namespace objects.
  void mark_required_es_modules(const ChunkPlan& p);
  // The remap of every `export *` of the planned modules, in the plan's order.
  void note_star_exports(MergeContext& ctx, const ChunkPlan& p);
  void merge_deps(MergeContext& ctx, ModuleId entry, MergedModules& record,
                  absl::flat_hash_map<ModuleId, MergedModules>& prepared);
  // The names the modules export from modules outside the bundle become imports of the bundle
  // (merge_deps).
  void bind_outside_exports(MergeContext& ctx, MergedModules& record);
  // `entry_ctxt`: the entry's local context. Where a walk of it on the pool stopped for depth,
  // when one did (those of the calling thread are left to it).
  std::optional<SourcePos> finalize(Bundle& bundle, HygieneContext entry_ctxt);
  // Calls walk(i) for each i below n on the pool (on_pool), in the run's hygiene: where a walk
  // stopped for depth, when one did, a stop of this thread's before it coming first.
  std::optional<SourcePos> walk_on_pool(size_t n, absl::FunctionRef<void(size_t)> walk);
  // Every `default` binding of the merged items, and every reference to one, becomes its
  // default_binding; exported names stay `default`. The items are walked on the pool, each on its
  // own: where a walk stopped for depth, when one did.
  std::optional<SourcePos> name_default_bindings(ast::List<ast::ModuleItem>& items);
  // The name the entry's default-exported value has after renaming (contexts still set).
  std::optional<Atom> entry_default_name(const ast::List<ast::ModuleItem>& items, HygieneContext entry_ctxt) const;

  BundlerConfig config_;
  HygieneGlobals& globals_;
  std::shared_ptr<SourceFileMap> source_map_;
  std::unique_ptr<loader::ModuleLoader> loader_;
  std::unique_ptr<loader::ModuleResolver> resolver_;
  std::unique_ptr<BundlerScope> scope_;
  std::unique_ptr<BundleHook> hook_;
  HygieneMark unresolved_mark_;
  HygieneContext synthesized_ctxt_;
  HygieneContext injected_ctxt_;
  HygieneMark default_mark_;
  // Whether a graph with `loaded` modules loaded (`source_bytes` of source) and `pending` known
  // but not loaded is large enough to load the rest on the pool. A pool pinned to a size (config.threads) is used from the first module on when it has
  // more than one thread, and never when it has one.
  bool large_graph(size_t loaded, size_t pending, size_t source_bytes) const;

  std::unique_ptr<tbb::task_arena> arena_;
  // An arena of the calling thread alone: the parallel loops in it run on that thread, and no
  // thread of the pool is woken for them.
  std::unique_ptr<tbb::task_arena> serial_arena_;
  // The graph was loaded as a large one: the steps after the loading run on the pool too.
  bool wide_ = false;
};

}  // namespace zek::bundler
