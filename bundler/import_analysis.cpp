#include "bundler/import_analysis.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "common/scoped.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

size_t ImportAnalysis::add_import(const ImportDecl& decl) {
  auto [at, fresh] = entry_of_.try_emplace(decl.src->value, imports.size());
  if (fresh) {
    imports.push_back(decl);
  } else {
    ImportDecl& entry = imports[at->second];
    for (const auto& s : decl.specifiers) entry.specifiers.push_back(s);
  }
  return at->second;
}

Ident require_ident(const IdentOrStr& n) {
  const Ident* id = n.get_if<Ident>();
  if (!id) stop_at_string_name(n.as<Str>());
  return *id;
}

namespace {

class ImportAnalyzer final : public visit::VisitMut {
 public:
  ImportAnalyzer(Bundler& bundler, const SourceName& file, HygieneContext module_ctxt)
      : bundler_(bundler), file_(file), module_context_(module_ctxt) {}

  ImportAnalysis analysis;
  bool rewrite_pass = false;

  void visit_mut_module_items(List<ModuleItem>& items) override {
    // The module's own items, not those of a namespace body inside one of them.
    const bool top = !in_items_;
    FlagScope nested(in_items_, true);
    for (size_t i = 0; i < items.size(); ++i) {
      ModuleItem& item = items[i];
      if (top) {
        if (rewrite_pass && !rewrites_[i] && !is_import_or_export_list(item)) continue;
        item_ = i;
      }
      if (auto* s = item.get_if<Stmt>()) {
        visit::visit_mut_with(*s, *this);
        continue;
      }
      auto& d = item.as<ModuleDecl>();
      if (auto* imp = d.get_if<ImportDecl>()) {
        import_decl(*imp);
      } else if (auto* named = d.get_if<NamedExport>()) {
        named_export(*named);
      } else if (auto* ed = d.get_if<ExportDecl>()) {
        visit::visit_mut_with(ed->decl, *this);
      } else if (auto* edd = d.get_if<ExportDefaultDecl>()) {
        visit::visit_mut_with(edd->decl, *this);
      } else if (auto* ede = d.get_if<ExportDefaultExpr>()) {
        visit::visit_mut_with(*ede->expr, *this);
      } else if (!d.is<ExportAll>()) {
        visit::visit_mut_children_with(d, *this);
      }
    }
    const bool settle = top && !rewrite_pass;
    if (settle) {
      rewrites_.assign(items.size(), false);
      for (const auto& [at, sym] : member_reads_)
        if (namespaces_.contains(sym)) rewrites_[at] = true;
    }
    // Empty statements go; declarations left without declarators go.
    List<ModuleItem> kept;
    kept.reserve(items.size());
    std::vector<bool> kept_rewrites;
    for (size_t i = 0; i < items.size(); ++i) {
      ModuleItem& item = items[i];
      if (auto* s = item.get_if<Stmt>()) {
        if (s->is<EmptyStmt>()) continue;
        if (auto* decl = s->get_if<Decl>())
          if (auto* var = decl->get_if<Box<VarDecl>>()) {
            auto& decls = (*var)->decls;
            std::erase_if(decls, [](const VarDeclarator& d) { return d.name.is<Invalid>(); });
            if (decls.empty()) continue;
          }
      }
      kept.push_back(std::move(item));
      if (settle) kept_rewrites.push_back(rewrites_[i]);
    }
    items = std::move(kept);
    if (settle) rewrites_ = std::move(kept_rewrites);
    if (rewrite_pass) mark_wrapped();
  }

  // On the way into an expression, and out of it: the hooks keep the walk of long chains in
  // one activation.
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<Expr, OptChainExpr, MemberExpr, AssignExpr, UpdateExpr, UnaryExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, MemberExpr, Ident>();
  void enter_expr(Expr& e) override {
    if (!rewrite_pass) note_member_write(utils::member_written_by(e));
    // A module's namespace object is never null: `ns?.x` reads what `ns.x` reads, and as a
    // plain member read it lets the namespace give way to the binding x, where the namespace
    // kept whole would be an object whose members typed code cannot read.
    if (!rewrite_pass) plain_namespace_member(e);
    const MemberExpr* m = e.get_if<MemberExpr>();
    if (auto* chain = e.get_if<OptChainExpr>()) {
      m = chain->base->get_if<MemberExpr>();
      // An optional read left here (a computed one, or not on a namespace) needs its object:
      // the namespace stays whole.
      if (!rewrite_pass && m)
        if (auto* obj = m->obj->get_if<Ident>()) keep_namespace(to_key(*obj));
    }
    // Only a name read right before the dot is a member read of it: in `f(ns).x` the
    // namespace is an argument, read whole.
    if (m && m->obj->is<Ident>()) member_objects_.insert(&*m->obj);
  }
  void leave_expr(Expr& e) override {
    if (const auto* m = e.get_if<MemberExpr>())
      if (const auto* obj = m->obj->get_if<Ident>()) note_member_read(*obj);
    const bool member_object = e.is<Ident>() && !member_objects_.empty() && member_objects_.erase(&e) > 0;
    if (rewrite_pass) {
      rewrite_namespace_member(e);
    } else if (!member_object && e.is<Ident>()) {
      keep_namespace(to_key(e.as<Ident>()));
    } else {
      analyze_member_expr(e);
    }
  }

  visit::Flow enter_pat(Pat& p) override {
    if (!rewrite_pass) note_member_write(utils::member_written_by(p));
    return visit::Flow::Descend;
  }

  // A write of a namespace's member (`ns.a = 1`, `ns.a++`, `delete ns.a`, `[ns.a] = xs`) throws
  // in the source, where the namespace is read-only; read as the module's own name, as the
  // rewrite reads its members, it would write the module's variable. No target keeps a namespace
  // object that could throw it: the first such write is refused, once the imports are known.
  void refuse_namespace_member_writes() const {
    for (const MemberWrite& w : member_writes_) {
      const ImportDecl* entry = namespace_import_of(w.object);
      if (!entry) continue;
      const auto module = bundler_.resolve(file_, entry->src->value.str());
      const std::string written = w.member.empty() ? fmt::format("a member of `{}`", w.object.sym.str())
                                                   : fmt::format("`{}.{}`", w.object.sym.str(), w.member.str());
      stop_at(Diagnostic::error(fmt::format("a write of {}, a member of the namespace of {} (read-only: in the source "
                                            "the write throws), cannot be written as {}; let that module write it",
                                            written, module ? module->display() : std::string(entry->src->value.str()),
                                            ast::target_language_name(bundler_.config().target)))
                  .with_span(w.at));
    }
  }

  // `{ ns }` reads the namespace as a whole value, as `ns` alone does.
  void visit_mut_prop(Prop& n) override {
    if (auto* id = n.get_if<Ident>()) {
      if (!rewrite_pass) keep_namespace(to_key(*id));
      return;
    }
    visit::visit_mut_children_with(n, *this);
  }

  // `ns.T` in a type reads the namespace as `ns.T` in code does: a use of member T, and once
  // the namespace gives way to named imports the type names T itself.
  void visit_mut_ts_type_ref(TsTypeRef& n) override {
    if (n.type_params) visit::visit_mut_with(**n.type_params, *this);
    auto* q = n.type_name.get_if<Box<TsQualifiedName>>();
    const Ident* left = q ? (*q)->left.get_if<Ident>() : nullptr;
    if (!left) return;
    note_member_read(*left);
    Expr member(MemberExpr{SourceSpan(), Box<Expr>(Expr(*left)), MemberKey((*q)->right)});
    if (!rewrite_pass) {
      analyze_member_expr(member);
      return;
    }
    rewrite_namespace_member(member);
    if (auto* id = member.get_if<Ident>()) {
      n.type_name = TsEntityName(std::move(*id));
      return;
    }
    if (auto type = member_of(*left, (*q)->right)) n.type_name = TsEntityName(std::move(*type));
  }

  // So does a heritage clause of a class or interface (`implements ns.I`): a type.
  void visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs& n) override {
    visit::visit_mut_children_with(n, *this);
    if (!rewrite_pass) return;
    auto* m = n.expr->get_if<MemberExpr>();
    const Ident* left = m ? m->obj->get_if<Ident>() : nullptr;
    const Ident* right = m ? m->prop.get_if<Ident>() : nullptr;
    if (!left || !right) return;
    if (auto type = member_of(*left, *right)) *n.expr = Expr(std::move(*type));
  }

 private:
  // Every rewrite of the second pass reads a member of a name that an import binds as a
  // namespace: the first pass notes, per item of the module, the names it reads members of
  // (whatever they bind: an import may come after the read), and the second walks only the
  // items among them that read one of a namespace name, besides the import and export lists.
  void note_member_write(const MemberExpr* m) {
    const auto* object = m ? m->obj->get_if<Ident>() : nullptr;
    if (!object) return;
    const auto* member = m->prop.get_if<Ident>();
    member_writes_.push_back(MemberWrite{*object, member ? member->sym : Atom(), m->span});
  }
  void note_member_read(const Ident& object) {
    if (!rewrite_pass) member_reads_.emplace_back(item_, object.sym);
  }
  static bool is_import_or_export_list(const ModuleItem& item) {
    const auto* d = item.get_if<ModuleDecl>();
    return d && (d->is<ImportDecl>() || d->is<NamedExport>());
  }

  // The export `member` of the namespace `ns` names, when `ns` is a namespace import kept whole:
  // an object to code, and an object holds no types, so a type names the member itself.
  std::optional<Ident> member_of(const Ident& ns, const Ident& member) const {
    const ImportDecl* entry = namespace_import_of(ns);
    auto ctxt = entry ? bundler_.export_context_of(file_, entry->src->value.str()) : std::nullopt;
    if (!ctxt) return std::nullopt;
    return Ident{SourceSpan(member.span.lo, member.span.hi, *ctxt), member.sym, false};
  }

  void import_decl(ImportDecl& d) {
    if (bundler_.is_external(d.src->value.str())) return;
    if (!rewrite_pass) {
      auto ctxt = bundler_.export_context_of(file_, d.src->value.str());
      if (ctxt) {
        d.span.ctxt = *ctxt;
        for (auto& spec : d.specifiers) {
          if (auto* named = spec.get_if<ImportNamedSpecifier>()) {
            imported_names_[to_key(named->local)] = *ctxt;
            if (!named->imported) {
              named->imported = IdentOrStr(Ident{SourceSpan(named->local.span.lo, named->local.span.hi, *ctxt),
                                                 named->local.sym, false});
            } else if (auto* id = named->imported->get_if<Ident>()) {
              id->span.ctxt = *ctxt;
            } else {
              stop_at_string_name(named->imported->as<Str>());
            }
          } else if (auto* def = spec.get_if<ImportDefaultSpecifier>()) {
            imported_names_[to_key(def->local)] = def->local.span.ctxt;
          } else {
            imported_names_[to_key(spec.as<ImportStarAsSpecifier>().local)] = *ctxt;
          }
        }
      }
      const size_t entry = analysis.add_import(d);
      for (const auto& spec : d.specifiers)
        if (const auto* star = spec.get_if<ImportStarAsSpecifier>()) note_namespace(entry, star->local);
      return;
    }
    if (analysis.is_kept(d.src->value)) return;
    // A namespace read only through plain member names becomes the named imports of those
    // names, also beside a default import.
    auto ns_at = std::find_if(d.specifiers.begin(), d.specifiers.end(),
                              [](const ImportSpec& s) { return s.is<ImportStarAsSpecifier>(); });
    if (ns_at == d.specifiers.end()) return;
    IdentKey ns = to_key(ns_at->as<ImportStarAsSpecifier>().local);
    auto uses = member_uses_.find(ns);
    if (uses == member_uses_.end() || uses->second.empty()) {
      analysis.keep(d.src->value);
      return;
    }
    List<ImportSpec> named;
    for (const IdentKey& k : uses->second)
      named.push_back(ImportSpec(
          ImportNamedSpecifier{SourceSpan(), Ident{SourceSpan(SourcePos(), SourcePos(), k.ctxt), k.sym, false},
                               std::nullopt, false}));
    for (auto& entry : analysis.imports)
      if (entry.src->value == d.src->value && entry.src->span == d.src->span)
        for (const auto& s : named) entry.specifiers.push_back(s);
    size_t at = static_cast<size_t>(ns_at - d.specifiers.begin());
    d.specifiers.erase(d.specifiers.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto& s : named) d.specifiers.push_back(std::move(s));
  }

  void named_export(NamedExport& n) {
    for (auto& spec : n.specifiers) {
      auto* named = spec.get_if<ExportNamedSpecifier>();
      if (!named) continue;
      Ident orig = require_ident(named->orig);
      keep_namespace(to_key(orig));
      if (!named->exported) {
        named->exported =
            IdentOrStr(Ident{SourceSpan(orig.span.lo, orig.span.hi, module_context_), orig.sym, false});
      } else if (auto* id = named->exported->get_if<Ident>()) {
        id->span.ctxt = module_context_;
      } else {
        stop_at_string_name(named->exported->as<Str>());
      }
    }
    if (n.asserts) visit::visit_mut_with(**n.asserts, *this);
  }

  // An entry of the imports binds `local` as a namespace: the entries are found by name, in
  // their order, where every read would otherwise search all of them.
  void note_namespace(size_t entry, const Ident& local) {
    auto& at = namespaces_[local.sym];
    const std::pair<size_t, HygieneContext> one{entry, local.span.ctxt};
    at.insert(std::upper_bound(at.begin(), at.end(), one,
                               [](const auto& a, const auto& b) { return a.first < b.first; }),
              one);
  }

  void keep_namespace(const IdentKey& key) {
    imported_names_.erase(key);
    member_uses_.erase(key);
    auto it = namespaces_.find(key.sym);
    if (it == namespaces_.end()) return;
    for (const auto& [entry, ctxt] : it->second)
      if (ctxt == key.ctxt) analysis.keep(analysis.imports[entry].src->value);
  }

  // The import that binds `ns` as a namespace, if it does. The imports of one module are one
  // entry, which may bind it as a namespace under several names.
  const ImportDecl* namespace_import_of(const Ident& ns) const {
    auto it = namespaces_.find(ns.sym);
    if (it == namespaces_.end()) return nullptr;
    for (const auto& [entry, ctxt] : it->second)
      if (ns.span.ctxt == module_context_ || ns.span.ctxt == ctxt) return &analysis.imports[entry];
    return nullptr;
  }

  // `ns?.x` (a plain name read optionally on an imported namespace) -> `ns.x`.
  void plain_namespace_member(Expr& e) {
    auto* chain = e.get_if<OptChainExpr>();
    auto* m = chain ? chain->base->get_if<MemberExpr>() : nullptr;
    auto* ns = m ? m->obj->get_if<Ident>() : nullptr;
    if (!ns || !m->prop.is<Ident>() || !imported_names_.contains(to_key(*ns)) || !namespace_import_of(*ns)) return;
    MemberExpr plain = std::move(*m);
    plain.span = chain->span;
    e = Expr(std::move(plain));
  }

  void analyze_member_expr(Expr& e) {
    auto* m = e.get_if<MemberExpr>();
    if (!m) return;
    auto* ns = m->obj->get_if<Ident>();
    if (!ns || !imported_names_.contains(to_key(*ns))) return;
    if (m->prop.is<ComputedPropName>()) {
      keep_namespace(to_key(*ns));
      return;
    }
    const ImportDecl* entry = namespace_import_of(*ns);
    if (!entry) return;
    auto ctxt = bundler_.export_context_of(file_, entry->src->value.str());
    if (!ctxt) return;
    auto* prop = m->prop.get_if<Ident>();
    if (!prop)
      stop("internal error: entered unreachable code: Non-computed member expression with property other than ident "
           "is invalid");
    member_uses_[to_key(*ns)].push_back(IdentKey{prop->sym, *ctxt});
  }

  void rewrite_namespace_member(Expr& e) {
    auto* m = e.get_if<MemberExpr>();
    if (!m) return;
    auto* prop = m->prop.get_if<Ident>();
    auto* ns = m->obj->get_if<Ident>();
    if (!prop || !ns) return;
    if (!member_uses_.contains(to_key(*ns))) {
      // A namespace kept whole is an object holding the module's exports, but a plain member
      // read names the export itself: the same value, read live, and one a typed target can
      // name, where the object's members are out of its reach. A CommonJS module has no
      // exports by name, and with `require` on any module may be one: its object is read.
      if (bundler_.config().require) return;
      if (auto direct = member_of(*ns, *prop)) e = Expr(std::move(*direct));
      return;
    }
    auto ctxt = imported_names_.find(to_key(*ns));
    if (ctxt == imported_names_.end()) stop("internal error: a namespace read without its import");
    Ident replacement{SourceSpan(prop->span.lo, prop->span.hi, ctxt->second), prop->sym, false};
    e = Expr(std::move(replacement));
  }

  // Namespaces that stay whole mark their modules to be wrapped; the other imports lose their
  // namespace specifiers.
  void mark_wrapped() {
    std::vector<Atom> wrapped;
    for (auto& entry : analysis.imports) {
      if (analysis.is_kept(entry.src->value)) {
        wrapped.push_back(entry.src->value);
      } else {
        std::erase_if(entry.specifiers, [](const ImportSpec& s) { return s.is<ImportStarAsSpecifier>(); });
      }
    }
    for (auto& [name, entries] : namespaces_)
      std::erase_if(entries, [&](const auto& e) { return !analysis.is_kept(analysis.imports[e.first].src->value); });
    for (const Atom& src : wrapped)
      if (auto name = bundler_.resolve(file_, src.str()))
        bundler_.scope().set_wrapped(bundler_.scope().ids().generate(*name).id);
  }

  Bundler& bundler_;
  const SourceName& file_;
  HygieneContext module_context_;
  // The writes of a member of a name, in the order met (empty for the other targets).
  struct MemberWrite {
    Ident object;
    Atom member;  // empty for a computed member
    SourceSpan at;
  };
  std::vector<MemberWrite> member_writes_;
  absl::flat_hash_map<IdentKey, std::vector<IdentKey>> member_uses_;
  absl::flat_hash_map<IdentKey, HygieneContext> imported_names_;
  // Per name, the entries of the imports that bind it as a namespace (note_namespace).
  absl::flat_hash_map<Atom, std::vector<std::pair<size_t, HygieneContext>>> namespaces_;
  // The names read right before a dot, until their own walk is done.
  absl::flat_hash_set<const Expr*> member_objects_;
  // The first pass's member reads (the item, the name read), and per item whether the second
  // pass walks it (see note_member_read).
  std::vector<std::pair<size_t, Atom>> member_reads_;
  std::vector<bool> rewrites_;
  size_t item_ = 0;
  bool in_items_ = false;
};

}  // namespace

ImportAnalysis analyze_imports(Bundler& bundler, const SourceName& file, HygieneContext module_ctxt,
                               List<ModuleItem>& items) {
  ImportAnalyzer a(bundler, file, module_ctxt);
  a.visit_mut_module_items(items);
  a.refuse_namespace_member_writes();
  a.rewrite_pass = true;
  a.visit_mut_module_items(items);
  return std::move(a.analysis);
}

}  // namespace zek::bundler
