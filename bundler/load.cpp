// Loading and analysis of modules: the loader's tree, its contexts reset and resolved with the
// module's own marks, its imports and exports analysed, its sources resolved; the modules it
// depends on are loaded the same way, in parallel.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_for_each.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <oneapi/tbb/task_arena.h>

#include <deque>
#include <mutex>

#include "ast/debug.h"
#include "bundler/bundler.h"
#include "bundler/commonjs.h"
#include "bundler/context_reset.h"
#include "bundler/import_analysis.h"
#include "common/deep_work.h"
#include "transforms/base/resolver.h"
#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

Bundler::Bundler(HygieneGlobals& globals, std::shared_ptr<SourceFileMap> source_map,
                 std::unique_ptr<loader::ModuleLoader> loader, std::unique_ptr<loader::ModuleResolver> resolver,
                 BundlerConfig config, std::unique_ptr<BundleHook> hook, HygieneMark unresolved_mark)
    : config_(std::move(config)),
      globals_(globals),
      source_map_(std::move(source_map)),
      loader_(std::move(loader)),
      resolver_(std::move(resolver)),
      scope_(std::make_unique<BundlerScope>()),
      hook_(std::move(hook)),
      unresolved_mark_(unresolved_mark) {
  HygieneGlobals::Scope scope(globals_);
  synthesized_ctxt_ = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  injected_ctxt_ = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  default_mark_ = HygieneMark::fresh();
  arena_ = config_.threads > 0 ? std::make_unique<tbb::task_arena>(config_.threads)
                               : std::make_unique<tbb::task_arena>();
  serial_arena_ = std::make_unique<tbb::task_arena>(1);
}

bool Bundler::large_graph(size_t loaded, size_t pending, size_t source_bytes) const {
  // Deep work (common/deep_work.h) has its large stack on the calling thread only: a bundle made
  // there is loaded on that thread alone.
  if (in_deep_work()) return false;
  if (config_.threads > 0) return config_.threads > 1;
  return pending >= kWidePending || loaded >= kSerialModules || source_bytes >= kSerialBytes;
}

Bundler::~Bundler() = default;

std::expected<SourceName, ErrorChain> Bundler::resolve(const SourceName& base, std::string_view specifier) const {
  HygieneGlobals::Scope scope(globals_);
  auto r = resolver_->resolve(base, specifier);
  if (!r) {
    ErrorChain e = std::move(r.error());
    e.context("failed to resolve " + std::string(specifier) + " from " + base.display());
    return std::unexpected(std::move(e));
  }
  return r;
}

bool Bundler::is_configured_external(std::string_view s) const {
  for (const Atom& a : config_.external_modules)
    if (a.str() == s) return true;
  return false;
}

bool Bundler::is_external(std::string_view s) const {
  if (is_configured_external(s)) return true;
  if (config_.target == TargetLanguage::ArkTS &&
      (s.ends_with(".ets") || s.ends_with(".js") || s.ends_with(".ts")))
    return true;
  if (!s.empty() && s.starts_with('.')) return false;
  if (s.size() >= 2 && s.starts_with("@/")) return false;
  return !s.starts_with('/');
}

std::optional<std::pair<HygieneContext, HygieneContext>> Bundler::context_of_source(const SourceName& base,
                                                                                     std::string_view src) {
  if (is_configured_external(src)) return std::nullopt;
  auto name = resolve(base, src);
  if (!name) return std::nullopt;
  HygieneGlobals::Scope scope(globals_);
  ModuleIdentity m = scope_->ids().generate(*name);
  return std::pair{HygieneContext::empty().apply_mark(m.local_mark), HygieneContext::empty().apply_mark(m.export_mark)};
}

std::optional<HygieneContext> Bundler::export_context_of(const SourceName& base, std::string_view src) {
  if (is_external(src)) return std::nullopt;
  auto name = resolve(base, src);
  if (!name) return std::nullopt;
  HygieneGlobals::Scope scope(globals_);
  return HygieneContext::empty().apply_mark(scope_->ids().generate(*name).export_mark);
}

namespace {

// The exports of a module, by source: the module's own (no source) and each re-export source,
// in the order first met.
struct ExportAnalysis {
  std::vector<std::pair<std::optional<Str>, std::vector<Specifier>>> entries;

  std::vector<Specifier>& entry(const std::optional<Str>& src) {
    // Only the entries of sources written at the same place can match: a module of many
    // re-exports looks at those alone.
    const uint64_t place = src ? (uint64_t{src->span.lo.value} << 32 | src->span.hi.value) : 0;
    std::vector<size_t>& here = by_place_[{src.has_value(), place}];
    for (size_t i : here) {
      auto& [key, specs] = entries[i];
      if (!key || (key->value == src->value && key->raw == src->raw && key->span == src->span)) return specs;
    }
    here.push_back(entries.size());
    entries.emplace_back(src, std::vector<Specifier>{});
    return entries.back().second;
  }

 private:
  // The entries by whether they have a source and the place of its text.
  absl::flat_hash_map<std::pair<bool, uint64_t>, std::vector<size_t>> by_place_;
};

Specifier specific(IdentKey local, std::optional<IdentKey> alias = std::nullopt) {
  return Specifier{Specifier::Kind::Specific, std::move(local), std::move(alias), false};
}

IdentKey default_key() { return IdentKey{Atom("default"), HygieneContext::empty()}; }

void declared_names(const Decl& d, std::vector<Specifier>& out) {
  if (auto* c = d.get_if<ClassDecl>()) {
    out.push_back(specific(to_key(c->ident)));
  } else if (auto* f = d.get_if<FnDecl>()) {
    out.push_back(specific(to_key(f->ident)));
  } else if (auto* v = d.get_if<Box<VarDecl>>()) {
    std::vector<std::pair<Atom, HygieneContext>> names;
    for (const auto& decl : (*v)->decls) transforms::collect_binding_names(decl.name, names);
    for (auto& [sym, ctxt] : names) out.push_back(specific(IdentKey{sym, ctxt}));
  } else if (auto* i = d.get_if<Box<TsInterfaceDecl>>()) {
    out.push_back(specific(to_key((*i)->id)));
  } else if (auto* t = d.get_if<Box<TsTypeAliasDecl>>()) {
    out.push_back(specific(to_key((*t)->id)));
  } else if (auto* e = d.get_if<Box<TsEnumDecl>>()) {
    out.push_back(specific(to_key((*e)->id)));
  } else if (auto* m = d.get_if<Box<TsModuleDecl>>(); m && (*m)->global) {
    // What `declare global` declares belongs to every module already: it has no name to export.
    stop_at(Diagnostic::error("`export declare global` exports nothing: a global augmentation cannot be exported")
                .with_span((*m)->span));
  } else {
    stop("internal error: entered unreachable code: Decl in ExportDecl: " + debug_text(d));
  }
}

}  // namespace

std::vector<Bundler::ModuleToLoad> Bundler::declared_modules(const SourceName& file, const List<ModuleItem>& items) {
  // The analysis asks for its imports first, one per source text and in their order, less the
  // external ones, then for the sources of its re-exports in their order; a source that
  // resolves nowhere is left to it.
  std::vector<const Str*> sources;
  absl::flat_hash_set<Atom> imported;
  for (const ModuleItem& item : items) {
    const auto* d = item.get_if<ModuleDecl>();
    const auto* imp = d ? d->get_if<ImportDecl>() : nullptr;
    if (imp && !is_external(imp->src->value.str()) && imported.insert(imp->src->value).second)
      sources.push_back(&*imp->src);
  }
  for (const ModuleItem& item : items) {
    const auto* d = item.get_if<ModuleDecl>();
    if (!d) continue;
    if (const auto* named = d->get_if<NamedExport>(); named && named->src) sources.push_back(&**named->src);
    else if (const auto* all = d->get_if<ExportAll>()) sources.push_back(&*all->src);
  }
  std::vector<ModuleToLoad> out;
  for (const Str* src : sources) {
    auto name = resolve(file, src->value.str());
    if (!name) continue;
    HygieneGlobals::Scope scope(globals_);
    const ModuleId id = scope_->ids().generate(*name).id;
    if (!out.empty() && out.back().name == *name) continue;
    out.push_back({*name, id, src->value, src->span});
  }
  return out;
}

std::expected<Bundler::LoadedModule, Bundler::LoadFailure> Bundler::load_module(
    const SourceName& file, absl::FunctionRef<void(std::vector<ModuleToLoad>&&)> early) {
  HygieneGlobals::Scope globals_scope(globals_);
  const ModuleIdentity identity = scope_->ids().generate(file);
  if (auto cached = scope_->get_module(identity.id)) return LoadedModule{std::move(cached), {}};

  auto loaded = loader_->load(file);
  if (!loaded) {
    ErrorChain e = std::move(loaded.error());
    e.context("Bundler.loader.load(" + file.display() + ") failed");
    e.context("Bundler.load() failed");
    return std::unexpected(LoadFailure{std::move(e), std::nullopt});
  }
  scope_->mark_loaded(identity.id);
  // Without the CommonJS switch the tree's declarations are all the module's dependencies.
  if (!config_.require) early(declared_modules(file, loaded->module.body));

  // A source that resolves nowhere fails the module at its specifier.
  auto fail_analysis = [](ErrorChain e, SourceSpan at) {
    std::optional<Diagnostic> place;
    if (!e.chain.empty()) place = Diagnostic::error(e.chain.front()).with_span(at);
    e.context("failed to analyze module");
    return std::unexpected(LoadFailure{std::move(e), std::move(place)});
  };

  Module module = std::move(loaded->module);
  const HygieneContext local_ctxt = HygieneContext::empty().apply_mark(identity.local_mark);
  const HygieneContext export_ctxt = HygieneContext::empty().apply_mark(identity.export_mark);
  visit::take_walk_too_deep();  // a stale state of an earlier walk on this thread is not ours
  reset_module_contexts(module.body);
  {
    transforms::Resolver r(unresolved_mark_, identity.local_mark, true);
    r.visit_mut_module(module);
  }
  // Without the CommonJS switch every module is an ES module, and one that uses CommonJS is
  // refused: its `require` would load nothing and its `module.exports` export nothing.
  const bool is_es_module = !config_.require || bundler::is_es_module(module.body);
  std::optional<Diagnostic> commonjs_use;
  if (!config_.require)
    if (auto use = find_commonjs_use(module.body, HygieneContext::empty().apply_mark(unresolved_mark_))) {
      std::string what;
      if (use->required) {
        auto name = resolve(file, use->required->str());
        what = fmt::format("`require('{}')` loads {} as a CommonJS module", use->required->str(),
                           name ? name->display() : std::string(use->required->str()));
      } else {
        what = fmt::format("{} is a CommonJS module (it uses `{}`)", file.display(), use->name.str());
      }
      commonjs_use = Diagnostic::error(what + ", which the bundle functions do not take: they bundle ES modules")
                         .with_span(use->span);
    }
  ImportAnalysis imports = analyze_imports(*this, file, local_ctxt, module.body);
  std::vector<TransformedModule::KeptImport> kept_imports;
  if (config_.target == TargetLanguage::ArkTS) kept_imports = kept_imports_of(file, *loaded->source_file, module.body);
  // Required modules are loaded and ordered like imported ones.
  std::vector<Atom> required;
  // The place of each import's specifier: a required source's is that of its first `require`.
  std::vector<SourceSpan> import_places;
  for (const ImportDecl& d : imports.imports) import_places.push_back(d.src->span);
  if (config_.require) {
    if (!is_es_module) scope_->set_commonjs(identity.id);
    const HygieneContext unresolved = HygieneContext::empty().apply_mark(unresolved_mark_);
    for (RequiredSource& r : collect_required_sources(module.body, unresolved)) {
      if (is_external(r.source.str())) continue;
      ImportDecl d;
      d.src = Box<Str>(Str{SourceSpan(), r.source, std::nullopt});
      const size_t before = imports.imports.size();
      imports.add_import(d);
      if (imports.imports.size() > before) import_places.push_back(r.at);
      required.push_back(std::move(r.source));
    }
  }

  // Export analysis: the module's own exports and its re-exports, with the contexts of the
  // names set in the module.
  ExportAnalysis exports;
  for (auto& item : module.body) {
    auto* d = item.get_if<ModuleDecl>();
    if (!d) continue;
    if (auto* ed = d->get_if<ExportDecl>()) {
      declared_names(ed->decl, exports.entry(std::nullopt));
    } else if (d->is<ExportDefaultDecl>() || d->is<ExportDefaultExpr>()) {
      exports.entry(std::nullopt).push_back(specific(default_key()));
    } else if (auto* named = d->get_if<NamedExport>()) {
      std::optional<std::pair<HygieneContext, HygieneContext>> source;
      std::optional<Str> key;
      if (named->src) {
        source = context_of_source(file, (*named->src)->value.str());
        key = **named->src;
      }
      auto& specs = exports.entry(key);
      bool wrap = false;
      for (auto& spec : named->specifiers) {
        if (auto* ns = spec.get_if<ExportNamespaceSpecifier>()) {
          auto* id = ns->name.get_if<Ident>();
          if (!id) stop_at_string_name(ns->name.as<Str>());
          id->span.ctxt = export_ctxt;
          specs.push_back(Specifier{Specifier::Kind::Namespace, to_key(*id), std::nullopt, true});
          wrap = true;
        } else if (auto* def = spec.get_if<ExportDefaultSpecifier>()) {
          specs.push_back(specific(to_key(def->exported), default_key()));
        } else {
          auto& n = spec.as<ExportNamedSpecifier>();
          Ident orig = require_ident(n.orig);
          if (source) {
            n.orig.as<Ident>().span.ctxt = source->second;
            orig.span.ctxt = source->second;
          }
          if (!n.exported) {
            n.exported = IdentOrStr(Ident{SourceSpan(orig.span.lo, orig.span.hi, export_ctxt), orig.sym, false});
          } else {
            auto* exported = n.exported->get_if<Ident>();
            if (!exported) stop_at_string_name(n.exported->as<Str>());
            exported->span.ctxt = export_ctxt;
          }
          specs.push_back(specific(to_key(n.exported->as<Ident>()), to_key(orig)));
        }
      }
      // A library the loader stands in for by an empty module is outside the bundle: the bundle
      // imports its namespace.
      if (wrap && named->src && !is_configured_external((*named->src)->value.str()))
        if (auto name = resolve(file, (*named->src)->value.str()); name && name->is_real())
          scope_->set_wrapped(scope_->ids().generate(*name).id);
    } else if (auto* all = d->get_if<ExportAll>()) {
      if (auto source = context_of_source(file, all->src->value.str())) all->span.ctxt = source->second;
      exports.entry(*all->src);
    }
  }

  // Resolve every source, imports and re-exports, in parallel; results keep list order.
  struct Resolved {
    std::expected<SourceName, ErrorChain> name = std::unexpected(ErrorChain{});
    ModuleIdentity identity;
  };
  std::vector<Resolved> import_names(imports.imports.size());
  std::vector<const std::pair<std::optional<Str>, std::vector<Specifier>>*> reexport_entries;
  for (const auto& e : exports.entries)
    if (e.first) reexport_entries.push_back(&e);
  std::vector<Resolved> export_names(reexport_entries.size());
  auto resolve_all = [&](auto&& source_of, std::vector<Resolved>& out) {
    tbb::parallel_for(size_t{0}, out.size(), [&](size_t i) {
      HygieneGlobals::Scope job_scope(globals_);
      out[i].name = resolve(file, source_of(i));
      if (out[i].name) out[i].identity = scope_->ids().generate(*out[i].name);
    });
  };
  // Isolated: while it waits for these, the thread takes up no other module's load, whose own
  // wait could take up another, a stack frame deeper each time.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_invoke(
        [&] { resolve_all([&](size_t i) { return imports.imports[i].src->value.str(); }, import_names); },
        [&] { resolve_all([&](size_t i) { return reexport_entries[i]->first->value.str(); }, export_names); });
  });

  // A walk of the module that stopped where the stack ran short saw only part of it: the load
  // fails, as that of a module nested too deeply does.
  if (visit::take_walk_too_deep()) {
    const SourcePos at = visit::walk_stop_place();
    ErrorChain e = ErrorChain::message(visit::kTooDeeplyNested);
    if (at.value == 0) {
      e.context("failed to analyze module");
      return std::unexpected(LoadFailure{std::move(e), std::nullopt});
    }
    return fail_analysis(std::move(e), SourceSpan(at, at));
  }
  auto imports_record = std::make_shared<ModuleImports>();
  imports_record->required = std::move(required);
  auto exports_record = std::make_shared<ModuleExports>();
  std::vector<ModuleToLoad> deps;
  auto source_of = [](const Str& src, const ModuleIdentity& m, bool sync, bool unconditional) {
    return ImportSource{src, m.id, HygieneContext::empty().apply_mark(m.local_mark),
                        HygieneContext::empty().apply_mark(m.export_mark), sync, unconditional};
  };
  for (size_t i = 0; i < import_names.size(); ++i) {
    if (!import_names[i].name) return fail_analysis(std::move(import_names[i].name.error()), import_places[i]);
    const ImportDecl& d = imports.imports[i];
    std::vector<Specifier> specs;
    for (const auto& s : d.specifiers) {
      if (auto* named = s.get_if<ImportNamedSpecifier>()) {
        std::optional<IdentKey> alias;
        if (named->imported) {
          auto* id = named->imported->get_if<Ident>();
          if (!id) stop_at_string_name(named->imported->as<Str>());
          alias = to_key(*id);
        }
        specs.push_back(specific(to_key(named->local), alias));
      } else if (auto* def = s.get_if<ImportDefaultSpecifier>()) {
        specs.push_back(specific(to_key(def->local), IdentKey{Atom("default"), def->span.ctxt}));
      } else {
        const auto& ns = s.as<ImportStarAsSpecifier>();
        specs.push_back(Specifier{Specifier::Kind::Namespace, to_key(ns.local), std::nullopt,
                                  imports.is_kept(d.src->value)});
      }
    }
    imports_record->specifiers.emplace_back(source_of(*d.src, import_names[i].identity, true, true), std::move(specs));
    deps.push_back({*import_names[i].name, import_names[i].identity.id, d.src->value, import_places[i]});
  }
  size_t next_reexport = 0;
  for (auto& [src, specs] : exports.entries) {
    if (!src) {
      for (auto& s : specs) exports_record->items.push_back(std::move(s));
      continue;
    }
    Resolved& r = export_names[next_reexport++];
    // A re-export from an external module the resolver cannot find stays an export of the
    // output, as the same import would.
    if (!r.name && is_external(src->value.str())) continue;
    if (!r.name) return fail_analysis(std::move(r.name.error()), src->span);
    exports_record->reexports.emplace_back(source_of(*src, r.identity, true, false), std::move(specs));
    deps.push_back({*r.name, r.identity.id, src->value, src->span});
  }

  auto stored = std::make_shared<TransformedModule>();
  stored->source_file = loaded->source_file;
  // Made a tree that may change: its merge takes it over (Bundler::take_tree).
  stored->module = std::make_shared<Module>(std::move(module));
  stored->imports = std::move(imports_record);
  stored->exports = std::move(exports_record);
  stored->helpers = loaded->helpers ? std::shared_ptr<transforms::Helpers>(std::move(loaded->helpers))
                                    : std::make_shared<transforms::Helpers>();
  stored->id = identity.id;
  stored->local_ctxt = local_ctxt;
  stored->export_ctxt = export_ctxt;
  stored->namespace_ctxt = HygieneContext::empty().apply_mark(identity.namespace_mark);
  stored->is_es_module = is_es_module;
  stored->commonjs_use = std::move(commonjs_use);
  stored->kept_imports = std::move(kept_imports);

  // Neighbouring repeats are asked for once.
  std::vector<ModuleToLoad> unique_deps;
  for (auto& d : deps)
    if (unique_deps.empty() || !(unique_deps.back().name == d.name)) unique_deps.push_back(std::move(d));
  scope_->store_module(stored);
  return LoadedModule{std::move(stored), std::move(unique_deps)};
}

std::vector<TransformedModule::KeptImport> Bundler::kept_imports_of(const SourceName& file, const SourceFile& source,
                                                                   const List<ModuleItem>& items) const {
  std::vector<TransformedModule::KeptImport> kept;
  for (const ModuleItem& item : items) {
    const auto* decl = item.get_if<ModuleDecl>();
    const auto* d = decl ? decl->get_if<ImportDecl>() : nullptr;
    if (!d || !is_external(d->src->value.str()) || is_configured_external(d->src->value.str())) continue;
    // The loader has re-expressed the specifier relative to the output: the one the source
    // writes, between its quotes, names the file from this module.
    const SourceSpan at = d->src->span;
    if (!source.contains(at.lo) || !source.contains(at.hi) || at.hi.value < at.lo.value + 2) continue;
    const std::string_view written =
        source.text().substr(at.lo.value - source.start_pos().value + 1, at.hi.value - at.lo.value - 2);
    // Only a path the bundle would otherwise take in can name one of its modules.
    const bool path = written.starts_with('.') || written.starts_with('/') || written.starts_with("@/");
    if (!path || written.find('\\') != std::string_view::npos) continue;
    if (auto name = resolve(file, written)) kept.push_back({std::move(*name), Atom(written), at});
  }
  return kept;
}

std::expected<std::shared_ptr<const TransformedModule>, ErrorChain> Bundler::load_transformed(const SourceName& file) {
  // Every module the entry reaches is loaded once, from a work list that grows as their
  // dependencies are found: a module's load does not call the loads of its dependencies, so a
  // long chain of imports takes no deeper stack than one module.
  // A module's import of another: the specifier and its place.
  struct Edge {
    ModuleId id;
    Atom specifier;
    SourceSpan at;
  };
  struct Outcome {
    SourceName name;
    std::vector<Edge> deps;
    std::optional<LoadFailure> failure;
  };
  std::mutex mu;
  absl::flat_hash_map<ModuleId, Outcome> outcomes;  // by module, once loaded
  absl::flat_hash_set<ModuleId> claimed;           // modules handed to a load
  std::shared_ptr<const TransformedModule> entry;
  ModuleId entry_id;
  {
    HygieneGlobals::Scope scope(globals_);
    entry_id = scope_->ids().generate(file).id;
  }
  claimed.insert(entry_id);
  size_t loaded_modules = 0;
  size_t loaded_bytes = 0;
  // Loads one module and hands each dependency not yet claimed to `add`. A failure, a stop
  // inside the module's analysis included, is kept with the module: it is reported on the
  // calling thread once every load is done.
  auto load_one = [&](const ModuleToLoad& m, auto&& add) {
    std::expected<LoadedModule, LoadFailure> r = std::unexpected(LoadFailure{});
    try {
      r = load_module(m.name, [&](std::vector<ModuleToLoad>&& deps) {
        std::lock_guard lock(mu);
        for (ModuleToLoad& d : deps)
          if (claimed.insert(d.id).second) add(std::move(d));
      });
    } catch (BundleStop& s) {
      r = std::unexpected(LoadFailure{ErrorChain::message(std::move(s.message)), std::move(s.place)});
    }
    Outcome o{m.name, {}, std::nullopt};
    std::lock_guard lock(mu);
    ++loaded_modules;
    if (!r) {
      o.failure = std::move(r.error());
    } else {
      if (r->module->source_file) loaded_bytes += r->module->source_file->text().size();
      if (m.id == entry_id) entry = r->module;
      for (ModuleToLoad& d : r->deps) {
        o.deps.push_back({d.id, d.specifier, d.at});
        if (claimed.insert(d.id).second) add(std::move(d));
      }
    }
    outcomes.emplace(m.id, std::move(o));
  };
  // The calling thread loads alone until the graph shows itself large: a small graph costs the
  // CPU of its own loads, without waking the pool's threads for it (which look for more work a
  // while before they sleep).
  std::deque<ModuleToLoad> pending{{file, entry_id, {}, {}}};
  serial_arena_->execute([&] {
    while (!pending.empty() && !large_graph(loaded_modules, pending.size(), loaded_bytes)) {
      ModuleToLoad m = std::move(pending.front());
      pending.pop_front();
      load_one(m, [&](ModuleToLoad&& d) { pending.push_back(std::move(d)); });
    }
  });
  if (!pending.empty()) {
    wide_ = true;
    arena_->execute([&] {
      tbb::parallel_for_each(pending.begin(), pending.end(),
                             [&](const ModuleToLoad& m, tbb::feeder<ModuleToLoad>& feeder) {
                               load_one(m, [&](ModuleToLoad&& d) { feeder.add(std::move(d)); });
                             });
    });
  }
  // The failure reported is the first one met in a depth-first walk from the entry, each
  // module's dependencies in their order: the same whatever order the loads finished in. It is
  // shown at its place in the module, or else at the specifier of the first import of the
  // module that the walk meets.
  struct Reached {
    ModuleId id;
    const Outcome* importer = nullptr;
    const Edge* by = nullptr;
  };
  std::vector<Reached> stack{{entry_id}};
  absl::flat_hash_set<ModuleId> seen{entry_id};
  while (!stack.empty()) {
    const Reached at = stack.back();
    stack.pop_back();
    Outcome& o = outcomes.at(at.id);
    if (o.failure) {
      ErrorChain e = std::move(o.failure->error);
      if (o.failure->place) {
        const std::string where = report_place(*o.failure->place);
        for (std::string& m : e.chain)
          if (m == o.failure->place->first_message()) {
            m += where;
            break;
          }
      } else if (at.by) {
        std::string what =
            fmt::format("failed to load {} from {}", at.by->specifier.str(), at.importer->name.display());
        const std::string where = report_place(Diagnostic::error(what).with_span(at.by->at));
        e.context(what + where);
      }
      return std::unexpected(std::move(e));
    }
    for (auto it = o.deps.rbegin(); it != o.deps.rend(); ++it)
      if (seen.insert(it->id).second) stack.push_back({it->id, &o, &*it});
  }
  return entry;
}

}  // namespace zek::bundler
