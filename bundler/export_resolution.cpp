#include "bundler/export_resolution.h"

#include <optional>
#include <utility>
#include <variant>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "ast/span.h"
#include "transforms/base/resolver.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

// Where an exported or imported name leads: a name `module` exports, or, without a name, the
// module's namespace object. `source` is the specifier the link was written with.
struct ExportLink {
  ModuleId module = 0;
  std::optional<Atom> name;
  Atom source;
  // Of a re-export from a module outside the bundle: the specifier, where the bundle's import
  // of the name is shown.
  SourceSpan at{};
};

// What one module exports, as the search reads it.
struct ExportTable {
  // A CommonJS module, a library or configured external the loader stands in for by an empty
  // module, or one that assigns `export =`: its names cannot be known.
  bool opaque = false;
  // A library or configured external: a module outside the bundle, which the bundle imports.
  bool outside_bundle = false;
  // The sources of its `export *` declarations of modules outside the bundle that the resolver
  // found no module for, in order: any name may come from there.
  std::vector<Atom> stars_outside;
  // The module's own exports: the name -> the local binding it exports.
  absl::flat_hash_map<Atom, IdentKey> own;
  // Named re-exports (`export { a as b } from`, `export * as ns from`).
  absl::flat_hash_map<Atom, ExportLink> reexported;
  // Names re-exported from a module outside the bundle that the resolver found no module for:
  // the name -> the name it has there (none for a namespace) and the source.
  absl::flat_hash_map<Atom, ExportLink> outside;
  // The modules of its `export *` declarations, in order, with their sources.
  std::vector<std::pair<ModuleId, Atom>> stars;
  // The places in `stars` that a search for a name goes into. A star module that lists all it
  // may export (no `export *` of its own, nothing opaque) brings only the names it lists: it is
  // searched for those alone, so a barrel of N modules costs each name one search, not N. The
  // others are searched for every name.
  std::vector<uint32_t> searched_stars;
  absl::flat_hash_map<Atom, std::vector<uint32_t>> listed_stars;
  // The local bindings its imports make.
  absl::flat_hash_map<IdentKey, ExportLink> imported;
};

// Fills in the star plans (ExportTable::searched_stars, listed_stars), once every table is made.
void plan_star_searches(absl::flat_hash_map<ModuleId, ExportTable>& tables) {
  for (auto& [id, t] : tables) {
    for (uint32_t i = 0; i < t.stars.size(); ++i) {
      const auto star = tables.find(t.stars[i].first);
      const bool lists_all = star != tables.end() && !star->second.opaque && !star->second.outside_bundle &&
                             star->second.stars.empty() && star->second.stars_outside.empty();
      if (!lists_all) {
        t.searched_stars.push_back(i);
        continue;
      }
      const ExportTable& leaf = star->second;
      auto add = [&](const Atom& name) {
        std::vector<uint32_t>& at = t.listed_stars[name];
        if (at.empty() || at.back() != i) at.push_back(i);
      };
      for (const auto& [name, binding] : leaf.own) add(name);
      for (const auto& [name, link] : leaf.reexported) add(name);
      for (const auto& [name, link] : leaf.outside) add(name);
    }
  }
}

ExportTable export_table(const TransformedModule& tm) {
  ExportTable t;
  t.outside_bundle = !tm.source_file->name().is_real();
  t.opaque = !tm.is_es_module || t.outside_bundle;
  for (const auto& [src, specs] : tm.imports->specifiers)
    for (const Specifier& s : specs) {
      if (s.kind == Specifier::Kind::Namespace)
        t.imported.try_emplace(s.local, ExportLink{src.module_id, std::nullopt, src.src.value});
      else if (s.alias) t.imported.try_emplace(s.local, ExportLink{src.module_id, s.alias->sym, src.src.value});
    }
  // A declaration's item names its binding; an export list's names the exported name and the
  // binding it exports.
  for (const Specifier& s : tm.exports->items) t.own.try_emplace(s.local.sym, s.alias.value_or(s.local));
  for (const auto& [src, specs] : tm.exports->reexports)
    for (const Specifier& s : specs) {
      if (s.kind == Specifier::Kind::Namespace)
        t.reexported.try_emplace(s.local.sym, ExportLink{src.module_id, std::nullopt, src.src.value});
      else if (s.alias) t.reexported.try_emplace(s.local.sym, ExportLink{src.module_id, s.alias->sym, src.src.value});
    }
  // The bundled re-export sources by the export context the analysis gave them and by their
  // text, the first of each kept.
  absl::flat_hash_map<uint32_t, ModuleId> by_ctxt;
  absl::flat_hash_set<Atom> bundled_sources;
  for (const auto& [src, specs] : tm.exports->reexports) {
    by_ctxt.try_emplace(src.export_ctxt.id, src.module_id);
    bundled_sources.insert(src.src.value);
  }
  for (const ModuleItem& item : tm.module->body) {
    const auto* d = item.get_if<ModuleDecl>();
    if (!d) continue;
    if (const auto* all = d->get_if<ExportAll>()) {
      // The analysis gave a bundled source's `export *` the export context of its module.
      const auto star = by_ctxt.find(all->span.ctxt.id);
      if (star != by_ctxt.end()) t.stars.emplace_back(star->second, all->src->value);
      else t.stars_outside.push_back(all->src->value);
    } else if (const auto* named = d->get_if<NamedExport>(); named && named->src) {
      const Atom& source = (*named->src)->value;
      if (bundled_sources.contains(source)) {
        // A module the bundle takes as outside it is named at its re-exports too.
        for (const ExportSpec& spec : named->specifiers) {
          const Ident* id = nullptr;
          if (const auto* n = spec.get_if<ExportNamedSpecifier>()) id = (n->exported ? *n->exported : n->orig).get_if<Ident>();
          else if (const auto* ns = spec.get_if<ExportNamespaceSpecifier>()) id = ns->name.get_if<Ident>();
          else id = &spec.as<ExportDefaultSpecifier>().exported;
          if (auto re = id ? t.reexported.find(id->sym) : t.reexported.end(); re != t.reexported.end())
            re->second.at = span_of(spec);
        }
        continue;
      }
      for (const ExportSpec& spec : named->specifiers) {
        if (const auto* n = spec.get_if<ExportNamedSpecifier>()) {
          const auto* orig = n->orig.get_if<Ident>();
          if (const auto* id = (n->exported ? *n->exported : n->orig).get_if<Ident>())
            t.outside.try_emplace(id->sym,
                                  ExportLink{0, orig ? std::optional<Atom>(orig->sym) : std::nullopt, source, n->span});
        } else if (const auto* ns = spec.get_if<ExportNamespaceSpecifier>()) {
          if (const auto* id = ns->name.get_if<Ident>())
            t.outside.try_emplace(id->sym, ExportLink{0, std::nullopt, source, ns->span});
        } else {
          const Ident& exported = spec.as<ExportDefaultSpecifier>().exported;
          t.outside.try_emplace(exported.sym, ExportLink{0, Atom("default"), source, exported.span});
        }
      }
    } else if (const auto* equals = d->get_if<Box<TsImportEqualsDecl>>(); equals && (*equals)->is_export) {
      t.own.try_emplace((*equals)->id.sym, to_key((*equals)->id));
    } else if (d->is<TsExportAssignment>()) {
      t.opaque = true;
    }
  }
  return t;
}

// What a name of a module stands for.
struct Resolution {
  enum class Kind : uint8_t {
    Found,      // a binding of `at`: `binding`, or without one the namespace object of `at`
    Missing,    // no export of the name: the search ended in `at`, which lacks `name_at`
    Circular,   // re-exports that lead back to where they started
    Ambiguous,  // two `export *` of `at` bring different bindings of `name_at`
    Unknown,    // a CommonJS module, or one that assigns `export =`, may export it
    // `at` exports `name_at` from a module outside the bundle: the name `outside.name` of the
    // module `outside.source` names (without a name, its namespace)
    Outside,
    // `export *` of several modules outside the bundle may bring `name_at` to `at`: which one
    // does is not known in the bundle
    OutsideAmbiguous,
  };
  Kind kind = Kind::Missing;
  ModuleId at = 0;
  std::optional<IdentKey> binding;
  Atom name_at;
  ExportLink outside;

  static Resolution of(Kind kind, ModuleId at, Atom name_at = Atom()) {
    return Resolution{kind, at, std::nullopt, std::move(name_at), {}};
  }
  static Resolution found(ModuleId at, std::optional<IdentKey> binding) {
    return Resolution{Kind::Found, at, std::move(binding), Atom(), {}};
  }
  static Resolution from_outside(ModuleId at, Atom name_at, ExportLink link) {
    return Resolution{Kind::Outside, at, std::nullopt, std::move(name_at), std::move(link)};
  }
  bool same_binding(const Resolution& o) const { return at == o.at && binding == o.binding; }
  // Whether both lead to the same name of the same module outside the bundle, whichever bundled
  // module they go through: one a bare specifier names is one module wherever it is written.
  bool same_outside(const Resolution& o) const {
    if (outside.source != o.outside.source || outside.name != o.outside.name) return false;
    return at == o.at || !outside.source.str().starts_with('.');
  }
};

// The search a module's link makes for an exported name: the module's own exports (an imported
// binding followed to its module), its named re-exports, then (never for `default`) its
// `export *` modules, one of which must bring the name or all that do the same binding. The walk
// keeps its own stack, as a long chain of re-exports would deepen the native one.
class ExportResolver {
 public:
  ExportResolver(const BundlerScope& scope, const std::vector<ModuleId>& modules) {
    for (ModuleId id : modules)
      if (auto tm = scope.get_module(id)) tables_.emplace(id, export_table(*tm));
    plan_star_searches(tables_);
  }

  // Answers are kept per (module, name): the modules of a bundle import the same names again
  // and again.
  Resolution resolve(ModuleId module, const Atom& name) {
    const Key key{module, name};
    if (auto it = answers_.find(key); it != answers_.end()) return it->second.resolution;
    walked_.clear();
    Resolution r = walk(module, name);
    // A search's own pair is answered for later calls also where the search met a cycle (a
    // settled answer the walk kept already).
    answers_.try_emplace(key, Answer{r, false});
    return r;
  }

 private:
  using Key = std::pair<ModuleId, Atom>;
  enum class Stage : uint8_t { Start, Delegated, Stars };
  struct Frame {
    explicit Frame(Key k) : key(std::move(k)) {}
    Key key;
    Stage stage = Stage::Start;
    // The next places in the table's searched_stars and in the stars that list the name.
    size_t next_searched = 0;
    size_t next_listed = 0;
    const std::vector<uint32_t>* listed = nullptr;
    std::optional<Resolution> found;
    bool unknown = false;
    // The search below met a pair it was still searching (a cycle), directly or through an
    // answer that did: its answer holds for this search only.
    bool cut = false;
    // The `export *` that lead outside the bundle and may bring the name; several different
    // ones leave it unknown which.
    std::optional<Resolution> outside;
    bool outside_ambiguous = false;
    void add_outside(Resolution r) {
      if (!outside) outside = std::move(r);
      else if (!outside->same_outside(r)) outside_ambiguous = true;
    }
    // The place in the table's `stars` of the next star to search, none when all are done.
    std::optional<uint32_t> peek_star(const ExportTable& t) const {
      const bool searched = next_searched < t.searched_stars.size();
      const bool more_listed = listed && next_listed < listed->size();
      if (searched && (!more_listed || t.searched_stars[next_searched] < (*listed)[next_listed]))
        return t.searched_stars[next_searched];
      if (more_listed) return (*listed)[next_listed];
      return std::nullopt;
    }
    // Takes the star peek_star gave.
    std::optional<uint32_t> next_star(const ExportTable& t) {
      const std::optional<uint32_t> star = peek_star(t);
      if (star && next_searched < t.searched_stars.size() && t.searched_stars[next_searched] == *star) ++next_searched;
      else if (star) ++next_listed;
      return star;
    }
  };
  // An answer, and whether it was found without meeting a pair still searched: a settled answer
  // is what a search of that pair alone gives, and holds for every later search that meets the
  // pair, so that a chain of re-exports is followed once, not once per module on it.
  struct Answer {
    Resolution resolution;
    bool settled = false;
  };

  // Within one search a pair met again gives its answer, or, while it is still searched, ends a
  // cycle.
  Resolution walk(ModuleId module, const Atom& name) {
    std::vector<Frame> stack;
    std::optional<Resolution> returned;
    // An answer the frame on top of the stack takes from below: one that does not hold for
    // every search makes the frame's own answer hold for this search only.
    auto took = [&](bool settled) {
      if (!settled && !stack.empty()) stack.back().cut = true;
    };
    auto enter = [&](Key key) -> std::optional<Resolution> {
      auto [it, fresh] = walked_.try_emplace(key);
      if (!fresh) {
        took(it->second && it->second->settled);
        return it->second ? it->second->resolution : Resolution::of(Resolution::Kind::Circular, key.first);
      }
      if (auto known = answers_.find(key); known != answers_.end() && known->second.settled) {
        it->second = known->second;
        return known->second.resolution;
      }
      stack.emplace_back(std::move(key));
      return std::nullopt;
    };
    returned = enter(Key{module, name});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const auto table = tables_.find(f.key.first);
      std::optional<Resolution> result;
      if (table == tables_.end()) {
        result = Resolution::of(Resolution::Kind::Unknown, f.key.first);
      } else if (f.stage == Stage::Start) {
        const ExportTable& t = table->second;
        const Atom& n = f.key.second;
        std::optional<ExportLink> link;
        if (auto own = t.own.find(n); own != t.own.end()) {
          auto imported = t.imported.find(own->second);
          if (imported == t.imported.end()) result = Resolution::found(f.key.first, own->second);
          else link = imported->second;
        } else if (auto re = t.reexported.find(n); re != t.reexported.end()) {
          link = re->second;
        } else if (auto out = t.outside.find(n); out != t.outside.end()) {
          result = Resolution::from_outside(f.key.first, n, out->second);
        } else if (t.opaque) {
          result = Resolution::of(Resolution::Kind::Unknown, f.key.first);
        } else if (n.str() == "default") {
          result = Resolution::of(Resolution::Kind::Missing, f.key.first, n);
        } else {
          f.stage = Stage::Stars;
          if (auto at = t.listed_stars.find(n); at != t.listed_stars.end()) f.listed = &at->second;
          returned.reset();
          continue;
        }
        // A re-export from a module outside the bundle is that module's name.
        if (link && !result && is_outside_bundle(link->module)) result = Resolution::from_outside(f.key.first, n, *link);
        if (link && !result && !link->name) result = Resolution::found(link->module, std::nullopt);
        if (!result) {
          f.stage = Stage::Delegated;
          returned = enter(Key{link->module, *link->name});  // `f` is not used past this point
          continue;
        }
      } else if (f.stage == Stage::Delegated) {
        result = returned;
      } else {
        if (returned) {
          switch (returned->kind) {
            case Resolution::Kind::Ambiguous: result = returned; break;
            case Resolution::Kind::Unknown: f.unknown = true; break;
            case Resolution::Kind::Outside: f.add_outside(std::move(*returned)); break;
            case Resolution::Kind::OutsideAmbiguous: f.outside_ambiguous = true; break;
            case Resolution::Kind::Found:
              if (!f.found) f.found = returned;
              else if (!f.found->same_binding(*returned))
                result = Resolution::of(Resolution::Kind::Ambiguous, f.key.first, f.key.second);
              break;
            default: break;  // a module without the name, or one on the way here, brings nothing
          }
          returned.reset();
        }
        const ExportTable& t = table->second;
        // The stars in their order; those that list what they bring and not this name would
        // bring nothing. A module outside the bundle is not searched: it may have the name.
        std::optional<uint32_t> star;
        while (!result && (star = f.peek_star(t)) && is_outside_bundle(t.stars[*star].first)) {
          f.next_star(t);
          const auto& [module, source] = t.stars[*star];
          f.add_outside(Resolution::from_outside(f.key.first, f.key.second, ExportLink{module, f.key.second, source}));
        }
        if (!result && (star = f.next_star(t))) {
          Key next{t.stars[*star].first, f.key.second};
          returned = enter(std::move(next));  // `f` is not used past this point
          continue;
        }
        if (!result) {
          for (const Atom& source : t.stars_outside)
            f.add_outside(Resolution::from_outside(f.key.first, f.key.second, ExportLink{0, f.key.second, source}));
          // A binding in the bundle is the name; without one, a name only one module outside
          // the bundle may bring is that module's.
          if (f.found) result = f.found;
          else if (f.unknown) result = Resolution::of(Resolution::Kind::Unknown, f.key.first);
          else if (f.outside_ambiguous) result = Resolution::of(Resolution::Kind::OutsideAmbiguous, f.key.first, f.key.second);
          else if (f.outside) result = f.outside;
          else result = Resolution::of(Resolution::Kind::Missing, f.key.first, f.key.second);
        }
      }
      const Answer answer{*result, !f.cut};
      walked_[f.key] = answer;
      if (answer.settled) answers_[f.key] = answer;
      stack.pop_back();
      took(answer.settled);
      returned = std::move(result);
    }
    return *returned;
  }

  bool is_outside_bundle(ModuleId id) const {
    auto t = tables_.find(id);
    return t != tables_.end() && t->second.outside_bundle;
  }

  absl::flat_hash_map<ModuleId, ExportTable> tables_;
  absl::flat_hash_map<Key, Answer> answers_;
  // The pairs the current search met: their answers, none while they are being searched.
  absl::flat_hash_map<Key, std::optional<Answer>> walked_;
};

class ResolvedNames final : public ExportedNames {
 public:
  ResolvedNames(const BundlerScope& scope, const std::vector<ModuleId>& modules) : resolver_(scope, modules) {}
  bool holds(ModuleId module, const Atom& name) override {
    const Resolution::Kind kind = resolver_.resolve(module, name).kind;
    return kind == Resolution::Kind::Found || kind == Resolution::Kind::Unknown || kind == Resolution::Kind::Outside;
  }

 private:
  ExportResolver resolver_;
};

std::string file_of(const BundlerScope& scope, ModuleId id) {
  auto tm = scope.get_module(id);
  return tm ? tm->source_file->name().display() : module_id_text(id);
}

// What a module exports a name as: a binding of its own; the value of an `export default`
// without a name, each one apart (by its place among the items); or a name of a source text,
// without a name the source's namespace.
using ExportedAs = std::variant<IdentKey, size_t, std::pair<Atom, std::optional<Atom>>>;

// The first name the module exports twice, as two different things or the same one again, in the
// order of the second export. Declarations of types only (interfaces, type aliases) are left out: a
// value may share their name, and interfaces merge. So are the signatures of a function's overloads.
// The name, with the declaration of its second export.
std::optional<std::pair<Atom, SourceSpan>> exported_twice(const Module& m) {
  // A name's first export, and whether it is a declaration another of its binding merges with.
  absl::flat_hash_map<Atom, std::pair<ExportedAs, bool>> seen;
  std::optional<std::pair<Atom, SourceSpan>> twice;
  SourceSpan item_span;
  auto add = [&](const Atom& name, ExportedAs as, bool merges) {
    auto [at, fresh] = seen.try_emplace(name, as, merges);
    if (!fresh && !(merges && at->second.second && at->second.first == as) && !twice) twice.emplace(name, item_span);
  };
  const Atom default_name("default");
  for (size_t i = 0; i < m.body.size(); ++i) {
    const auto* d = m.body[i].get_if<ModuleDecl>();
    if (!d) continue;
    item_span = span_of(m.body[i]);
    if (const auto* ed = d->get_if<ExportDecl>()) {
      // Declarations of one binding merge (a function's overloads, an enum's parts).
      const Decl& decl = ed->decl;
      if (decl.is<Box<TsInterfaceDecl>>() || decl.is<Box<TsTypeAliasDecl>>()) continue;
      if (const auto* f = decl.get_if<FnDecl>(); f && !f->function->body) continue;
      if (const auto* c = decl.get_if<ClassDecl>()) add(c->ident.sym, to_key(c->ident), true);
      else if (const auto* f = decl.get_if<FnDecl>()) add(f->ident.sym, to_key(f->ident), true);
      else if (const auto* e = decl.get_if<Box<TsEnumDecl>>()) add((*e)->id.sym, to_key((*e)->id), true);
      else if (const auto* v = decl.get_if<Box<VarDecl>>()) {
        std::vector<std::pair<Atom, HygieneContext>> bound;
        for (const auto& one : (*v)->decls) transforms::collect_binding_names(one.name, bound);
        for (auto& [sym, ctxt] : bound) add(sym, IdentKey{sym, ctxt}, false);
      }
    } else if (const auto* edd = d->get_if<ExportDefaultDecl>()) {
      // A default interface merges with a default function or class of its name, as a named
      // declaration does with another of its binding.
      std::optional<Ident> named;
      if (const auto* i = edd->decl.get_if<Box<TsInterfaceDecl>>()) named = (*i)->id;
      else if (const auto* f = edd->decl.get_if<FnExpr>()) {
        if (!f->function->body) continue;
        named = f->ident;
      } else {
        named = edd->decl.as<ClassExpr>().ident;
      }
      if (named) add(default_name, to_key(*named), true);
      else add(default_name, i, false);
    } else if (d->is<ExportDefaultExpr>()) {
      add(default_name, i, false);
    } else if (const auto* named = d->get_if<NamedExport>()) {
      const std::optional<Atom> src = named->src ? std::optional<Atom>((*named->src)->value) : std::nullopt;
      for (const ExportSpec& spec : named->specifiers) {
        if (const auto* n = spec.get_if<ExportNamedSpecifier>()) {
          const auto* orig = n->orig.get_if<Ident>();
          const auto* exported = n->exported ? n->exported->get_if<Ident>() : orig;
          if (!orig || !exported) continue;
          if (src) add(exported->sym, std::pair(*src, std::optional<Atom>(orig->sym)), false);
          else add(exported->sym, to_key(*orig), false);
        } else if (const auto* ns = spec.get_if<ExportNamespaceSpecifier>()) {
          if (const auto* id = ns->name.get_if<Ident>(); id && src) add(id->sym, std::pair(*src, std::optional<Atom>()), false);
        } else if (src) {
          add(spec.as<ExportDefaultSpecifier>().exported.sym, std::pair(*src, std::optional<Atom>(default_name)), false);
        }
      }
    } else if (const auto* equals = d->get_if<Box<TsImportEqualsDecl>>();
               equals && (*equals)->is_export && !(*equals)->is_type_only) {
      add((*equals)->id.sym, to_key((*equals)->id), false);
    }
  }
  return twice;
}

// The first name the module exports both as an interface or type alias it declares and as
// another binding: one an export list names, or one a re-export from a bundled module brings.
// The merge carries each exported name by one binding, so the importers' reads of the name as
// a type and as a value cannot lead to two. A value of the type's own binding (a class, a
// constant or an enum beside an interface of its name) is the same binding; a re-export the
// analysis dropped (from an outside module the resolver cannot find) binds nothing.
// The name, with the export list that names the other binding.
std::optional<std::pair<Atom, SourceSpan>> type_beside_another_binding(const TransformedModule& tm) {
  absl::flat_hash_map<Atom, IdentKey> types;
  for (const ModuleItem& item : tm.module->body) {
    const auto* d = item.get_if<ModuleDecl>();
    const auto* ed = d ? d->get_if<ExportDecl>() : nullptr;
    if (!ed) continue;
    if (const auto* i = ed->decl.get_if<Box<TsInterfaceDecl>>()) types.try_emplace((*i)->id.sym, to_key((*i)->id));
    else if (const auto* t = ed->decl.get_if<Box<TsTypeAliasDecl>>()) types.try_emplace((*t)->id.sym, to_key((*t)->id));
  }
  if (types.empty()) return std::nullopt;
  auto bundled = [&](const Str& src) {
    for (const auto& [s, specs] : tm.exports->reexports)
      if (s.src.value == src.value) return true;
    return false;
  };
  // Whether `name`, exported as `binding` (none for a re-export), is a type's of another binding.
  auto apart = [&](const Atom& name, std::optional<IdentKey> binding) {
    auto type = types.find(name);
    return type != types.end() && binding != type->second;
  };
  for (const ModuleItem& item : tm.module->body) {
    const auto* d = item.get_if<ModuleDecl>();
    const auto* named = d ? d->get_if<NamedExport>() : nullptr;
    if (!named || (named->src && !bundled(**named->src))) continue;
    for (const ExportSpec& spec : named->specifiers) {
      if (const auto* n = spec.get_if<ExportNamedSpecifier>()) {
        const auto* orig = n->orig.get_if<Ident>();
        const auto* exported = n->exported ? n->exported->get_if<Ident>() : orig;
        if (!orig || !exported) continue;
        if (apart(exported->sym, named->src ? std::nullopt : std::optional<IdentKey>(to_key(*orig))))
          return std::pair(exported->sym, named->span);
      } else if (const auto* ns = spec.get_if<ExportNamespaceSpecifier>()) {
        if (const auto* id = ns->name.get_if<Ident>(); id && apart(id->sym, std::nullopt))
          return std::pair(id->sym, named->span);
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<ExportedNames> exported_names(const BundlerScope& scope, const std::vector<ModuleId>& modules) {
  return std::make_unique<ResolvedNames>(scope, modules);
}

std::expected<void, ErrorChain> check_exported_names(const BundlerScope& scope, const std::vector<ModuleId>& modules,
                                                     absl::FunctionRef<void(size_t n, absl::FunctionRef<void(size_t)> f)> run) {
  // What is wrong with each module's exports, the modules looked through side by side: the first
  // module in order with something wrong is refused.
  struct Wrong {
    Atom name;
    SourceSpan at;
    bool twice = false;  // else a type exported beside another binding
  };
  std::vector<std::optional<Wrong>> wrong(modules.size());
  run(modules.size(), [&](size_t i) {
    auto tm = scope.get_module(modules[i]);
    if (!tm) return;
    if (const auto twice = exported_twice(*tm->module)) wrong[i] = Wrong{twice->first, twice->second, true};
    else if (const auto both = type_beside_another_binding(*tm)) wrong[i] = Wrong{both->first, both->second, false};
  });
  for (size_t i = 0; i < modules.size(); ++i) {
    if (!wrong[i]) continue;
    auto tm = scope.get_module(modules[i]);
    const std::string file = tm->source_file->name().display();
    const Atom& name = wrong[i]->name;
    std::string reason = !wrong[i]->twice ? fmt::format("{} exports `{}` both as a type it declares and as another binding",
                                                        file, name.str())
                         : name.str() == "default" ? fmt::format("{} has two default exports", file)
                                                   : fmt::format("{} exports `{}` twice", file, name.str());
    // Shown at the declaration, with the module's text, by the task's handler.
    if (auto* handler = DiagnosticHandler::current())
      handler->emit(Diagnostic::error(fmt::format("`{}` cannot be exported here: {}", name.str(), reason)).with_span(wrong[i]->at));
    ErrorChain e = ErrorChain::message(std::move(reason));
    e.context(fmt::format("failed to resolve the export of `{}` in {}", name.str(), file));
    return std::unexpected(std::move(e));
  }
  return {};
}

std::expected<std::vector<OutsideExport>, ErrorChain> check_imported_names(const BundlerScope& scope,
                                                                         const std::vector<ModuleId>& modules) {
  ExportResolver resolver(scope, modules);
  std::vector<OutsideExport> outside;
  absl::flat_hash_set<std::pair<ModuleId, Atom>> outside_seen;
  // `what` of the module `tm`: `name` from `src`.
  auto check = [&](const TransformedModule& tm, std::string_view what, const ImportSource& src,
                   const Atom& name) -> std::expected<void, ErrorChain> {
    const Resolution r = resolver.resolve(src.module_id, name);
    std::string reason;
    switch (r.kind) {
      case Resolution::Kind::Found:
      case Resolution::Kind::Unknown:
        return {};
      case Resolution::Kind::Outside:
        if (outside_seen.emplace(r.at, r.name_at).second)
          outside.push_back(OutsideExport{r.at, r.name_at, r.outside.source, r.outside.name, r.outside.at});
        return {};
      case Resolution::Kind::OutsideAmbiguous:
        reason = fmt::format("{} exports `{}` through `export *` of more than one module outside the bundle: which of "
                             "them has it is not known while bundling",
                             file_of(scope, r.at), r.name_at.str());
        break;
      case Resolution::Kind::Missing:
        reason = r.name_at.str() == "default"
                     ? fmt::format("{} has no default export", file_of(scope, r.at))
                     : fmt::format("{} does not export `{}`", file_of(scope, r.at), r.name_at.str());
        break;
      case Resolution::Kind::Circular:
        reason = fmt::format("the re-exports of `{}` lead around a cycle of modules, none of which declares it",
                             name.str());
        break;
      case Resolution::Kind::Ambiguous:
        reason = fmt::format("{} exports `{}` through two `export *` declarations, from different bindings",
                             file_of(scope, r.at), r.name_at.str());
        break;
    }
    // Shown at the declaration's source, with the module's text, by the task's handler.
    if (auto* handler = DiagnosticHandler::current())
      handler->emit(Diagnostic::error(fmt::format("the {} of `{}` from {} reaches no binding: {}", what, name.str(),
                                                  src.src.value.str(), reason))
                        .with_span(src.src.span));
    ErrorChain e = ErrorChain::message(std::move(reason));
    e.context(fmt::format("failed to resolve the {} of `{}` from {} in {}", what, name.str(), src.src.value.str(),
                          tm.source_file->name().display()));
    return std::unexpected(std::move(e));
  };
  for (ModuleId id : modules) {
    auto tm = scope.get_module(id);
    if (!tm) continue;
    // An import without the name it imports is a namespace's member read made into one: the
    // read of a member the module lacks is undefined, no error; one from outside the bundle is
    // imported.
    for (const auto& [src, specs] : tm->imports->specifiers)
      for (const Specifier& s : specs) {
        if (s.kind != Specifier::Kind::Specific) continue;
        if (s.alias) {
          if (auto ok = check(*tm, "import", src, s.alias->sym); !ok) return std::unexpected(std::move(ok.error()));
        } else if (const Resolution r = resolver.resolve(src.module_id, s.local.sym);
                   r.kind == Resolution::Kind::Outside && outside_seen.emplace(r.at, r.name_at).second) {
          outside.push_back(OutsideExport{r.at, r.name_at, r.outside.source, r.outside.name, r.outside.at});
        }
      }
    for (const auto& [src, specs] : tm->exports->reexports)
      for (const Specifier& s : specs)
        if (s.kind == Specifier::Kind::Specific && s.alias)
          if (auto ok = check(*tm, "re-export", src, s.alias->sym); !ok) return std::unexpected(std::move(ok.error()));
  }
  return outside;
}

}  // namespace zek::bundler
