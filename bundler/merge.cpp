// The bundle run: plan, preparation of every module for merging (import.meta, the import and
// export rewrite into `const` aliases, the wrapping of modules whose namespace object is
// needed) and the merge of the entry with its dependencies.
#include <atomic>

#include <fmt/format.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include "ast/node_pool.h"
#include "ast/span.h"
#include "bundler/bundler.h"
#include "bundler/alias_inline.h"
#include "bundler/commonjs.h"
#include "bundler/export_fold.h"
#include "bundler/export_resolution.h"
#include "bundler/ident_replacer.h"
#include "bundler/import_meta.h"
#include "bundler/keywords.h"
#include "bundler/live_namespace.h"
#include "bundler/ordering.h"
#include "common/large_blocks.h"
#include "transforms/base/resolver.h"
#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"
#include "utils/decl_ids.h"
#include "utils/prop_names.h"
#include "utils/top_level_await.h"
#include "visit/visitors.h"

namespace zek::bundler {

namespace tk = zek::toolkit;
using namespace zek::ast;

namespace {

// The key a property of a namespace object gives its value: shorthand or by name.
std::optional<Atom> prop_name(const ObjectLitItem& item) {
  const auto* prop = item.get_if<Box<Prop>>();
  if (!prop) return std::nullopt;
  if (const auto* id = (*prop)->get_if<Ident>()) return id->sym;
  if (const auto* kv = (*prop)->get_if<KeyValueProp>()) return utils::prop_key_name(kv->key);
  return std::nullopt;
}

// The binding a property of a namespace object reads, when it reads one by name.
const Ident* prop_binding(const ObjectLitItem& item) {
  const auto* prop = item.get_if<Box<Prop>>();
  if (!prop) return nullptr;
  if (const auto* id = (*prop)->get_if<Ident>()) return id;
  const auto* kv = (*prop)->get_if<KeyValueProp>();
  return kv ? kv->value->get_if<Ident>() : nullptr;
}

constexpr std::string_view kDeblobMessage =
    "If a namespace import specifier is preserved, it means failure of deblobbing and as a result module should be "
    "marked as wrapped esm";

// `const binding = value;`, its declaration marked as made by the bundler.
ModuleItem const_decl_item(const Ident& binding, Box<Expr> value, HygieneContext injected) {
  return tk::item(tk::var_decl({.span = SourceSpan(SourcePos(), SourcePos(), injected),
                                .kind = VarDeclKind::Const,
                                .name = tk::binding(ident_with_ctxt(binding.sym, binding.span.ctxt)),
                                .init = std::move(value)}));
}

ModuleItem alias_item(const Ident& binding, const Ident& value, HygieneContext injected) {
  return const_decl_item(binding, Box<Expr>(Expr(value)), injected);
}

// `export { local as exported }` made by the bundler.
ModuleItem export_item(const std::vector<std::pair<Ident, Ident>>& specs, SourceSpan span, HygieneContext injected) {
  NamedExport e;
  e.span = SourceSpan(span.lo, span.hi, injected);
  e.type_only = false;
  for (const auto& [local, exported] : specs)
    e.specifiers.push_back(ExportSpec(ExportNamedSpecifier{SourceSpan(), IdentOrStr(ident_with_ctxt(local.sym, local.span.ctxt)),
                                                           IdentOrStr(ident_with_ctxt(exported.sym, exported.span.ctxt)),
                                                           false}));
  return ModuleItem(ModuleDecl(std::move(e)));
}

const ImportSource* find_source(const SourceSpecifiers& list, const Atom& text) {
  for (const auto& [src, specs] : list)
    if (src.src.value == text) return &src;
  return nullptr;
}

// The sources by which a module re-exports from modules outside the bundle: ones the resolver
// found no module for, and libraries or configured externals, which the loader stands in for by
// empty modules.
class OutsideSources {
 public:
  OutsideSources(const Bundler& b, BundlerScope& scope, const TransformedModule& tm) : b_(b) {
    for (const auto& [src, specs] : tm.exports->reexports) {
      if (!resolved_.insert(src.src.value).second) continue;
      auto dep = scope.get_module(src.module_id);
      if (dep && !dep->source_file->name().is_real()) outside_.insert(src.src.value);
    }
  }
  bool contains(const Atom& text) const {
    return outside_.contains(text) || (!resolved_.contains(text) && b_.is_external(text.str()));
  }

 private:
  const Bundler& b_;
  absl::flat_hash_set<Atom> resolved_;
  absl::flat_hash_set<Atom> outside_;
};

bool is_overload(const Function& f) {
  for (const auto& d : f.decorators) {
    const Expr* e = d.expr.get();
    if (auto* call = e->get_if<CallExpr>())
      if (auto* callee = call->callee.get_if<Box<Expr>>()) e = callee->get();
    if (auto* id = e->get_if<Ident>(); id && id->sym.str() == "ZEKOverloadDecl") return true;
  }
  return false;
}

// Whether evaluating the expression reads a binding or runs code: a call, a construction, an
// assignment, a property read (a getter may run), a class (its static parts run). A function or
// arrow it makes runs nothing yet; literals and operators over them read nothing.
class ReadsOrRuns final : public visit::Visit {
 public:
  static bool in(const Expr& e) {
    ReadsOrRuns v;
    visit::visit_with(e, v);
    return v.found_;
  }

  void visit_ident(const Ident&) override { found_ = true; }
  void visit_this_expr(const ThisExpr&) override { found_ = true; }
  void visit_call_expr(const CallExpr&) override { found_ = true; }
  void visit_new_expr(const NewExpr&) override { found_ = true; }
  void visit_assign_expr(const AssignExpr&) override { found_ = true; }
  void visit_update_expr(const UpdateExpr&) override { found_ = true; }
  void visit_await_expr(const AwaitExpr&) override { found_ = true; }
  void visit_yield_expr(const YieldExpr&) override { found_ = true; }
  void visit_tagged_tpl(const TaggedTpl&) override { found_ = true; }
  void visit_member_expr(const MemberExpr&) override { found_ = true; }
  void visit_super_prop_expr(const SuperPropExpr&) override { found_ = true; }
  void visit_opt_chain_expr(const OptChainExpr&) override { found_ = true; }
  void visit_meta_prop_expr(const MetaPropExpr&) override { found_ = true; }
  void visit_class_expr(const ClassExpr&) override { found_ = true; }
  void visit_fn_expr(const FnExpr&) override {}
  void visit_arrow_expr(const ArrowExpr&) override {}
  void visit_ts_type(const TsType&) override {}
  // A property's name is no read; a computed one is.
  void visit_prop_key(const PropKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, *this);
  }

 private:
  bool found_ = false;
};

// The import and export rewrite of one module's item list.
class MergePreparer {
 public:
  MergePreparer(Bundler& bundler, const TransformedModule& tm, MergeContext& ctx, List<ModuleItem>& appended,
                bool is_entry)
      : b_(bundler),
        tm_(tm),
        ctx_(ctx),
        appended_(appended),
        injected_(bundler.injected_ctxt()),
        is_entry_(is_entry),
        outside_(bundler, bundler.scope(), tm) {}

  List<ModuleItem> run(List<ModuleItem> items) {
    note_value_exports(items);
    note_variables(items);
    List<ModuleItem> out;
    out.reserve(items.size() * 11 / 10);
    for (auto& item : items) {
      if (item.is<Stmt>()) {
        out.push_back(std::move(item));
        continue;
      }
      auto& d = item.as<ModuleDecl>();
      if (auto* imp = d.get_if<ImportDecl>()) {
        import_decl(*imp, out);
        out.push_back(std::move(item));
      } else if (auto* ed = d.get_if<ExportDecl>()) {
        export_decl(ed->span, std::move(ed->decl), out);
      } else if (auto* named = d.get_if<NamedExport>()) {
        // A re-export from a module outside the bundle binds nothing here: what the bundle reads
        // of it is imported from there when the modules are merged. The entry's stays, as what
        // the bundle exports.
        if (named->src && outside_.contains((*named->src)->value)) {
          if (is_entry_) out.push_back(std::move(item));
          continue;
        }
        named_export(*named, out);
        out.push_back(std::move(item));
      } else if (auto* edd = d.get_if<ExportDefaultDecl>()) {
        export_default_decl(*edd, out);
      } else if (auto* ede = d.get_if<ExportDefaultExpr>()) {
        // A value that reads or runs anything is taken where the module stands then: a constant
        // the merge makes would be placed where it is first read.
        const auto* id = ede->expr->get_if<Ident>();
        if (id ? variables_.contains(to_key(*id)) : ReadsOrRuns::in(*ede->expr))
          out.push_back(default_copy(ede->span, std::move(ede->expr)));
        else out.push_back(const_decl_item(default_local(), std::move(ede->expr), injected_));
        export_default(ede->span, out);
      } else {
        // An `export *` stays: its remap was made from the plan (note_star_exports). One of a
        // module outside the bundle stays only in the entry, as what the bundle exports.
        const auto* all = d.get_if<ExportAll>();
        if (all && !is_entry_ && outside_.contains(all->src->value)) continue;
        out.push_back(std::move(item));
      }
    }
    make_appended();
    return out;
  }

 private:
  // An item to append after the module's own: an export list, or (`alias` set) the alias of a
  // namespace that an export list after it exports.
  struct ToAppend {
    std::vector<std::pair<Ident, Ident>> specs;
    SourceSpan span;
    std::optional<std::pair<Ident, Ident>> alias;
  };

  // The appended items are made once the module's own are. Made each beside the alias of its
  // export, the export lists, which live on to the target's passes (or the print), would hold
  // the memory of the aliases, which goes when they are inlined.
  void make_appended() {
    for (const ToAppend& a : to_append_) {
      if (a.alias) appended_.push_back(alias_item(a.alias->first, a.alias->second, injected_));
      else appended_.push_back(export_item(a.specs, a.span, injected_));
    }
    decltype(to_append_)().swap(to_append_);
  }
  void append_export(std::vector<std::pair<Ident, Ident>> specs, SourceSpan span) {
    to_append_.push_back(ToAppend{std::move(specs), span, std::nullopt});
  }

  // The names the module exports as values, by declaration or by a local export list. An
  // interface or type alias of such a name (a type and a value may share one) is exported
  // through the value's export: a second alias of the name would be one too many. So is a
  // default interface beside a default function or class, which is the same binding.
  void note_value_exports(const List<ModuleItem>& items) {
    for (const auto& item : items) {
      const auto* d = item.get_if<ModuleDecl>();
      if (const auto* edd = d ? d->get_if<ExportDefaultDecl>() : nullptr) {
        const auto* f = edd->decl.get_if<FnExpr>();
        if (edd->decl.is<ClassExpr>() || (f && f->function->body)) default_value_ = true;
      } else if (const auto* ed = d ? d->get_if<ExportDecl>() : nullptr) {
        add_value_names(ed->decl, value_exports_);
      } else if (const auto* named = d ? d->get_if<NamedExport>() : nullptr; named && !named->src) {
        for (const auto& spec : named->specifiers) {
          const auto* n = spec.get_if<ExportNamedSpecifier>();
          const auto* orig = n ? n->orig.get_if<Ident>() : nullptr;
          if (orig) value_exports_.insert(to_key(*orig));
        }
      }
    }
  }

  // `export default x` exports the value x holds then. Of a variable the module may change
  // later, the constant is a copy: neither made by the merge nor placed nowhere, so no alias
  // inlining or propagation reads through it to the variable.
  ModuleItem default_copy(SourceSpan span, Box<Expr> value) const {
    Ident name = default_local();
    name.span = SourceSpan(span.lo, span.hi, name.span.ctxt);
    return tk::item(tk::var_decl({.span = SourceSpan(span.lo, span.hi, HygieneContext()),
                                  .kind = VarDeclKind::Const,
                                  .name = tk::binding(name),
                                  .init = std::move(value)}));
  }

  // The module's top-level `let` and `var` bindings.
  void note_variables(const List<ModuleItem>& items) {
    for (const auto& item : items) {
      const Decl* decl = utils::item_decl(item);
      const auto* v = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
      if (!v || (*v)->kind == VarDeclKind::Const) continue;
      for (const Ident& id : utils::var_binding_idents(**v)) variables_.insert(to_key(id));
    }
  }

  Ident default_local() const { return ident_with_ctxt(Atom("default"), tm_.local_ctxt); }
  Ident default_export() const { return ident_with_ctxt(Atom("default"), tm_.export_ctxt); }
  Ident exported_of(const Ident& local) const {
    return Ident{SourceSpan(local.span.lo, local.span.hi, tm_.export_ctxt), local.sym, false};
  }

  void import_decl(ImportDecl& d, List<ModuleItem>& out) {
    if (b_.is_external(d.src->value.str())) return;
    const ImportSource* src = find_source(tm_.imports->specifiers, d.src->value);
    if (src && !b_.scope().get_module(src->module_id)) stop("internal error: " + module_id_text(src->module_id) + " is not loaded");
    for (auto& spec : d.specifiers) {
      if (auto* named = spec.get_if<ImportNamedSpecifier>()) {
        if (!named->imported) continue;
        auto* imported = named->imported->get_if<Ident>();
        if (!imported) stop(std::string(kStringNamesMessage));
        out.push_back(alias_item(named->local, *imported, injected_));
      } else if (auto* def = spec.get_if<ImportDefaultSpecifier>()) {
        out.push_back(alias_item(def->local, Ident{d.span, Atom("default"), false}, injected_));
      } else if (src) {
        auto mod = b_.scope().wrapped_module_var(src->module_id);
        if (!mod) stop(std::string(kDeblobMessage));
        out.push_back(alias_item(spec.as<ImportStarAsSpecifier>().local, *mod, injected_));
      }
    }
    d.specifiers.clear();
  }

  void export_local(const Ident& local, SourceSpan span, List<ModuleItem>& out) {
    Ident exported = exported_of(local);
    out.push_back(alias_item(exported, local, injected_));
    append_export({{local, exported}}, span);
  }

  void export_decl(SourceSpan span, Decl decl, List<ModuleItem>& out) {
    if (decl.is<Box<TsModuleDecl>>()) return;
    std::optional<Ident> local;
    std::vector<Ident> bindings;
    if (auto* c = decl.get_if<ClassDecl>()) {
      local = c->ident;
    } else if (auto* f = decl.get_if<FnDecl>()) {
      if (f->function->body && !is_overload(*f->function)) local = f->ident;
    } else if (auto* v = decl.get_if<Box<VarDecl>>()) {
      bindings = utils::var_binding_idents(**v);
    } else if (auto* i = decl.get_if<Box<TsInterfaceDecl>>()) {
      if (!value_exports_.contains(to_key((*i)->id))) local = (*i)->id;
    } else if (auto* t = decl.get_if<Box<TsTypeAliasDecl>>()) {
      if (!value_exports_.contains(to_key((*t)->id))) local = (*t)->id;
    } else if (auto* e = decl.get_if<Box<TsEnumDecl>>()) {
      local = (*e)->id;
    }
    out.push_back(ModuleItem(Stmt(std::move(decl))));
    // Declarations that merge (an enum's parts, an interface's) export their binding once.
    if (local && exported_locals_.insert(to_key(*local)).second) export_local(*local, span, out);
    if (!bindings.empty()) {
      std::vector<std::pair<Ident, Ident>> specs;
      for (const auto& b : bindings) {
        Ident exported = exported_of(b);
        out.push_back(alias_item(exported, b, injected_));
        specs.emplace_back(b, exported);
      }
      append_export(std::move(specs), span);
    }
  }

  void named_export(NamedExport& n, List<ModuleItem>& out) {
    const ImportSource* src = n.src ? find_source(tm_.exports->reexports, (*n.src)->value) : nullptr;
    // A re-export that stays outside the bundle binds nothing inside it.
    if (n.src && !src && b_.is_external((*n.src)->value.str())) return;
    for (auto& spec : n.specifiers) {
      if (auto* ns = spec.get_if<ExportNamespaceSpecifier>()) {
        if (!src) continue;
        auto* name = ns->name.get_if<Ident>();
        if (!name) stop(std::string(kStringNamesMessage));
        auto mod = b_.scope().wrapped_module_var(src->module_id);
        if (!mod)
          stop("internal error: entered unreachable code: Modules reexported with `export * as foo from './foo'` should "
               "be marked as a wrapped esm");
        to_append_.push_back(ToAppend{{}, SourceSpan(), std::pair(*name, *mod)});
        append_export({{*mod, *name}}, ns->span);
      } else if (auto* def = spec.get_if<ExportDefaultSpecifier>()) {
        out.push_back(alias_item(def->exported, default_local(), injected_));
      } else {
        auto& named = spec.as<ExportNamedSpecifier>();
        if (!named.exported) continue;
        auto* orig = named.orig.get_if<Ident>();
        auto* exported = named.exported->get_if<Ident>();
        if (!orig || !exported) stop(std::string(kStringNamesMessage));
        out.push_back(alias_item(*exported, *orig, injected_));
      }
    }
  }

  void export_default_decl(ExportDefaultDecl& d, List<ModuleItem>& out) {
    if (auto* f = d.decl.get_if<FnExpr>()) {
      Ident name = f->ident ? *f->ident
                            : ident_with_ctxt(Atom("default"), HygieneContext::empty().apply_mark(HygieneMark::fresh()));
      out.push_back(ModuleItem(Stmt(Decl(FnDecl{name, false, std::move(f->function)}))));
      out.push_back(alias_item(default_local(), name, injected_));
    } else if (auto* c = d.decl.get_if<ClassExpr>()) {
      // A class without a name is named as a function without one is: a constant holding a
      // class expression is no class to Kotlin or Swift, which cannot construct or extend it.
      Ident name = c->ident ? *c->ident
                            : ident_with_ctxt(Atom("default"), HygieneContext::empty().apply_mark(HygieneMark::fresh()));
      out.push_back(ModuleItem(Stmt(Decl(ClassDecl{name, false, std::move(c->class_)}))));
      out.push_back(alias_item(default_local(), name, injected_));
    } else {
      auto& i = d.decl.as<Box<TsInterfaceDecl>>();
      Ident name = i->id;
      out.push_back(ModuleItem(Stmt(Decl(std::move(i)))));
      if (default_value_) return;
      out.push_back(alias_item(default_local(), name, injected_));
    }
    export_default(d.span, out);
  }

  void export_default(SourceSpan span, List<ModuleItem>& out) {
    out.push_back(alias_item(default_export(), default_local(), injected_));
    append_export({{default_local(), default_export()}}, span);
  }

  Bundler& b_;
  const TransformedModule& tm_;
  MergeContext& ctx_;
  List<ModuleItem>& appended_;
  std::vector<ToAppend, LargeBlockAlloc<ToAppend>> to_append_;
  absl::flat_hash_set<IdentKey> value_exports_;
  absl::flat_hash_set<IdentKey> exported_locals_;
  bool default_value_ = false;
  absl::flat_hash_set<IdentKey> variables_;
  HygieneContext injected_;
  bool is_entry_;
  OutsideSources outside_;
};

// Whether an await (or `for await`) runs when the module is evaluated: functions, arrows
// and class members are not entered, except the computed keys of methods and properties, nor
// the values and bodies of object properties, only their computed keys; types never.
class TopLevelAwaitScanner final : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void visit_await_expr(const AwaitExpr&) override { found = true; }
  void visit_for_of_stmt(const ForOfStmt& n) override {
    if (n.is_await) found = true;
    if (!found) visit::visit_children_with(n, *this);
  }
  void visit_function(const Function&) override {}
  void visit_arrow_expr(const ArrowExpr&) override {}
  void visit_stmt(const Stmt& n) override {
    if (!found) visit::visit_children_with(n, *this);
  }
  void visit_class_member(const ClassMember& n) override {
    if (const auto* m = n.get_if<ClassMethod>()) computed_key(m->key);
    else if (const auto* p = n.get_if<ClassProp>()) computed_key(p->key);
  }
  void visit_prop(const Prop& n) override {
    if (const auto* kv = n.get_if<KeyValueProp>()) computed_key(kv->key);
    else if (const auto* g = n.get_if<GetterProp>()) computed_key(g->key);
    else if (const auto* st = n.get_if<SetterProp>()) computed_key(st->key);
    else if (const auto* m = n.get_if<MethodProp>()) computed_key(m->key);
  }

 private:
  void computed_key(const PropKey& key) {
    if (key.is<ComputedPropName>()) visit::visit_children_with(key, *this);
  }
};

// The one declarator of a `const` declaration item (and the declaration's span context).
template <class Item>
auto single_const(Item& item, HygieneContext* span_ctxt = nullptr)
    -> std::conditional_t<std::is_const_v<Item>, const VarDeclarator*, VarDeclarator*> {
  auto* s = item.template get_if<Stmt>();
  auto* d = s ? s->template get_if<Decl>() : nullptr;
  auto* v = d ? d->template get_if<Box<VarDecl>>() : nullptr;
  if (!v || (*v)->kind != VarDeclKind::Const || (*v)->decls.size() != 1) return nullptr;
  if (span_ctxt) *span_ctxt = (*v)->span.ctxt;
  return &(*v)->decls[0];
}

// The (name, context) pairs a variable-declaration statement binds; none for other items.
std::vector<std::pair<Atom, HygieneContext>> var_bindings(const ModuleItem& item, HygieneContext* span_ctxt = nullptr) {
  std::vector<std::pair<Atom, HygieneContext>> ids;
  auto* s = item.get_if<Stmt>();
  auto* dl = s ? s->get_if<Decl>() : nullptr;
  auto* v = dl ? dl->get_if<Box<VarDecl>>() : nullptr;
  if (!v) return ids;
  if (span_ctxt) *span_ctxt = (*v)->span.ctxt;
  for (const auto& d : (*v)->decls) transforms::collect_binding_names(d.name, ids);
  return ids;
}

// The object literals that namespace constants of wrapped modules return, by constant:
// const mod = (function () { ...; return { ... }; })(), or of a module with top-level await
// const mod = await (async function () { ...; return { ... }; })(). The first constant of a
// name counts.
struct NamespaceObject {
  Box<Expr>* init;  // the constant's initialiser
  ObjectLit* object;
};
absl::flat_hash_map<IdentKey, NamespaceObject> namespace_objects(MergedModules& record) {
  absl::flat_hash_map<IdentKey, NamespaceObject> out;
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    for (auto& item : items) {
      VarDeclarator* d = single_const(item);
      if (!d || !d->init) continue;
      auto* name = d->name.get_if<BindingIdent>();
      Expr* value = d->init->get();
      if (auto* awaited = value->get_if<AwaitExpr>()) value = awaited->arg.get();
      auto* call = value->get_if<CallExpr>();
      auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
      Expr* fe = callee ? callee->get() : nullptr;
      if (fe && fe->is<ParenExpr>()) fe = fe->as<ParenExpr>().expr.get();
      auto* fn = fe ? fe->get_if<FnExpr>() : nullptr;
      if (!name || !fn || !fn->function->body || fn->function->body->stmts.empty()) continue;
      auto* ret = fn->function->body->stmts.back().get_if<ReturnStmt>();
      auto* obj = ret && ret->arg ? (*ret->arg)->get_if<ObjectLit>() : nullptr;
      if (obj) out.emplace(to_key(name->id), NamespaceObject{&*d->init, obj});
    }
  });
  return out;
}

// The constants `const a = b` of the merged modules (with `only_in`, those of that context
// alone), each leading from its name to the one it reads.
class ConstAliases {
 public:
  explicit ConstAliases(MergedModules& record, std::optional<HygieneContext> only_in = std::nullopt) {
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (const ModuleItem& item : items) {
        HygieneContext ctxt;
        const VarDeclarator* d = single_const(item, &ctxt);
        if (!d || (only_in && ctxt != *only_in)) continue;
        const auto* name = d->name.get_if<BindingIdent>();
        const Ident* target = d->init ? (*d->init)->get_if<Ident>() : nullptr;
        if (name && target) aliases_.emplace(to_key(*name), to_key(*target));
      }
    });
  }

  // Along `key`'s chain of constants, the first name `stop` holds of, else where the chain
  // ends; a chain that comes back on itself ends where it does.
  template <typename Stop>
  IdentKey follow(IdentKey key, Stop stop) const {
    for (size_t steps = 0; !stop(key) && steps < aliases_.size(); ++steps) {
      auto next = aliases_.find(key);
      if (next == aliases_.end()) break;
      key = next->second;
    }
    return key;
  }
  IdentKey end_of(IdentKey key) const {
    return follow(key, [](const IdentKey&) { return false; });
  }

 private:
  absl::flat_hash_map<IdentKey, IdentKey> aliases_;
};

// A Kotlin object holds no members by the names of its entries: a member read of a namespace
// object (`mod.a`, as a re-exported namespace read by name ends up, or a constant that holds
// one) reads the binding its entry holds, as a member read of a namespace import does.
// `delete mod.a` keeps the object. A namespace's members are read-only: the first write of one
// by name (`mod.a = 1`, `mod.a++`), which Kotlin cannot write either, is noted.
class NamespaceMemberReads final : public visit::VisitMut {
 public:
  using Entries = absl::flat_hash_map<IdentKey, absl::flat_hash_map<Atom, Ident>>;
  NamespaceMemberReads(const Entries& entries, const ConstAliases& aliases) : entries_(entries), aliases_(aliases) {}

  std::optional<std::pair<Atom, SourceSpan>> write;

  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, UnaryExpr, UpdateExpr, AssignExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, MemberExpr, OptChainExpr>();
  void enter_expr(Expr& e) override {
    if (const auto* u = e.get_if<UnaryExpr>(); u && u->op == UnaryOperator::Delete) kept_.insert(&*u->arg);
    if (const auto* u = e.get_if<UpdateExpr>()) written(*u->arg);
    if (const auto* a = e.get_if<AssignExpr>()) {
      if (const auto* left = a->left.get_if<Box<Expr>>()) written(**left);
      else if (const auto* pat = a->left.as<Box<Pat>>()->get_if<Box<Expr>>()) written(**pat);
    }
  }
  // A namespace object is never null: `mod?.a` reads what `mod.a` reads.
  void leave_expr(Expr& e) override {
    const MemberExpr* m = e.get_if<MemberExpr>();
    if (const auto* chain = e.get_if<OptChainExpr>()) m = chain->base->get_if<MemberExpr>();
    const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
    const auto* entries = prop && !kept_.contains(&e) ? entries_of(*m) : nullptr;
    if (!entries) return;
    auto binding = entries->find(prop->sym);
    if (binding == entries->end()) return;
    e = Expr(Ident{SourceSpan(m->span.lo, m->span.hi, binding->second.span.ctxt), binding->second.sym, false});
  }

 private:
  const absl::flat_hash_map<Atom, Ident>* entries_of(const MemberExpr& m) const {
    const auto* obj = m.obj->get_if<Ident>();
    if (!obj) return nullptr;
    auto at = entries_.find(aliases_.follow(to_key(*obj), [&](const IdentKey& k) { return entries_.contains(k); }));
    return at == entries_.end() ? nullptr : &at->second;
  }
  void written(const Expr& target) {
    kept_.insert(&target);
    const auto* m = target.get_if<MemberExpr>();
    const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
    if (!write && prop && entries_of(*m)) write.emplace(prop->sym, m->span);
  }

  const Entries& entries_;
  const ConstAliases& aliases_;
  absl::flat_hash_set<const Expr*> kept_;
};

// Which names of the merged modules stand for a type only: an interface or type alias that no
// value shares, or a constant the merge made that leads to one (`const T@export = T@local`).
// A namespace object holds no types.
class TypeOnlyNames {
 public:
  explicit TypeOnlyNames(MergedModules& record) : aliases_(record) {
    absl::flat_hash_set<IdentKey> values;
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (const ModuleItem& item : items) add_decl_names(item, types_, values);
    });
    for (const IdentKey& k : values) types_.erase(k);
  }

  bool names_type(IdentKey key) const {
    return types_.contains(aliases_.follow(key, [&](const IdentKey& k) { return types_.contains(k); }));
  }

 private:
  absl::flat_hash_set<IdentKey> types_;
  ConstAliases aliases_;
};

// The names the items read in the contexts that `export *` leads to: an import's, a named
// re-export's, a member's of a namespace read whole, in code or in a type. A name that binds, one
// a module exports under and a property's or member's name are no reads.
class ChainReadScanner final : public visit::Visit {
 public:
  ChainReadScanner(const MergeContext& ctx, ChainReads& reads) : ctx_(ctx), reads_(reads) {}

  void visit_ident(const Ident& n) override {
    if (!ctx_.sources(n.span.ctxt).empty()) reads_.add(ctx_, n.sym, n.span.ctxt);
  }
  void visit_binding_ident(const BindingIdent& n) override {
    if (n.type_ann) visit_ts_type_ann(**n.type_ann);
  }
  void visit_export_named_specifier(const ExportNamedSpecifier& n) override { visit_ident_or_str(n.orig); }
  void visit_export_namespace_specifier(const ExportNamespaceSpecifier&) override {}
  void visit_export_default_specifier(const ExportDefaultSpecifier&) override {}
  void visit_prop_key(const PropKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, *this);
  }
  void visit_member_key(const MemberKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, *this);
  }
  void visit_super_key(const SuperKey& n) override {
    if (n.is<ComputedPropName>()) visit::visit_children_with(n, *this);
  }

 private:
  const MergeContext& ctx_;
  ChainReads& reads_;
};

// The names an item reads as values.
class ValueReads final : public visit::SkipTypes<visit::Visit> {
 public:
  explicit ValueReads(absl::FunctionRef<void(const Ident&)> read) : read_(read) {}

  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, Ident>();
  void enter_expr(const Expr& e) override {
    if (const auto* id = e.get_if<Ident>()) read_(*id);
  }
  void visit_prop(const Prop& p) override {
    if (const auto* id = p.get_if<Ident>()) read_(*id);
    else visit::visit_children_with(p, *this);
  }

 private:
  absl::FunctionRef<void(const Ident&)> read_;
};

// Of the namespace constants (each with its module), those whose object code may read before
// the module ran and which hold a binding unset until then: a variable or a class, which an ES
// module's namespace cannot describe before it is set (a function is set before any code runs).
// Code runs that early when its module is one the sources run before the object's (they import
// each other), or the object's own module above such a binding's declaration; it reads the
// object by name, or calls a function declaration that does. Code inside a function is taken
// to run where the function is named (a callback may be called at once), not deeper.
absl::flat_hash_set<IdentKey> namespaces_read_early(MergedModules& record,
                                                    const absl::flat_hash_map<IdentKey, ModuleId>& namespaces,
                                                    const absl::flat_hash_map<ModuleId, uint32_t>& ranks) {
  const ConstAliases aliases(record);
  // Per binding declared by a variable or class declaration: its module and its place among
  // that module's items (prepended, body, appended).
  absl::flat_hash_map<IdentKey, std::pair<ModuleId, uint32_t>> unset_first;
  absl::flat_hash_map<ModuleId, uint32_t> place;
  record.for_each_list([&](ModuleId id, List<ModuleItem>& items) {
    uint32_t& at = place[id];
    for (const ModuleItem& item : items) {
      const Decl* decl = utils::item_decl(item);
      if (decl && (decl->is<Box<VarDecl>>() || decl->is<ClassDecl>()))
        for (const Ident& name : utils::decl_value_idents(*decl)) unset_first.try_emplace(to_key(name), id, at);
      ++at;
    }
  });
  // Per constant, the bindings its object holds that are unset until their declaration runs.
  absl::flat_hash_map<IdentKey, std::vector<std::pair<ModuleId, uint32_t>>> unset_held;
  auto objects = namespace_objects(record);
  for (const auto& [mod, id] : namespaces) {
    auto found = objects.find(mod);
    if (found == objects.end() || (*found->second.init)->is<AwaitExpr>()) continue;
    for (const ObjectLitItem& p : found->second.object->props)
      if (const Ident* value = prop_binding(p))
        if (auto declared = unset_first.find(aliases.end_of(to_key(*value))); declared != unset_first.end())
          unset_held[mod].push_back(declared->second);
  }
  absl::flat_hash_set<IdentKey> early;
  if (unset_held.empty()) return early;
  // Whether code at `place` among the items of `reader` runs before the object's module has
  // set the bindings the object of `mod` holds.
  auto runs_before = [&](ModuleId reader, uint32_t place, const IdentKey& mod) {
    const ModuleId owner = namespaces.at(mod);
    auto reader_rank = ranks.find(reader), owner_rank = ranks.find(owner);
    if (reader_rank == ranks.end() || owner_rank == ranks.end()) return false;
    if (reader != owner) return reader_rank->second < owner_rank->second;
    return std::ranges::any_of(unset_held.at(mod), [&](const auto& d) { return d.first == owner && place < d.second; });
  };
  // A function's body runs when it is called: the objects a function declaration reads count
  // where code that runs early names the function.
  absl::flat_hash_map<IdentKey, std::vector<IdentKey>> read_by_function;
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    for (const ModuleItem& item : items) {
      const Decl* decl = utils::item_decl(item);
      const auto* fn = decl ? decl->get_if<FnDecl>() : nullptr;
      if (!fn) continue;
      auto& objects_read = read_by_function[to_key(fn->ident)];
      ValueReads reads([&](const Ident& n) {
        const IdentKey mod = aliases.end_of(to_key(n));
        if (unset_held.contains(mod)) objects_read.push_back(mod);
      });
      visit::visit_with(item, reads);
    }
  });
  place.clear();
  record.for_each_list([&](ModuleId reader, List<ModuleItem>& items) {
    uint32_t& at = place[reader];
    for (const ModuleItem& item : items) {
      const uint32_t here = at++;
      const Decl* decl = utils::item_decl(item);
      if ((decl && decl->is<FnDecl>()) || is_injected_item(item, record.injected_ctxt)) continue;
      ValueReads reads([&](const Ident& n) {
        const IdentKey key = aliases.end_of(to_key(n));
        auto note = [&](const IdentKey& mod) {
          if (!early.contains(mod) && runs_before(reader, here, mod)) early.insert(mod);
        };
        if (unset_held.contains(key)) note(key);
        else if (auto called = read_by_function.find(key); called != read_by_function.end())
          for (const IdentKey& mod : called->second) note(mod);
      });
      visit::visit_with(item, reads);
    }
  });
  return early;
}

}  // namespace

ChunkPlan Bundler::plan(const std::string& name, ModuleId entry) {
  // The walk asks for a module's dependencies each time an import leads to it: they are worked
  // out from its record once.
  absl::flat_hash_map<ModuleId, std::vector<ModuleId>> known;
  ChunkPlan p = plan_modules(entry, [&](ModuleId id) {
    if (auto found = known.find(id); found != known.end()) return found->second;
    auto m = scope_->get_module(id);
    if (!m) stop("failed to get module");
    // A module evaluates the modules it names in the order its import and export declarations
    // name them, `export ... from` between imports included; the modules it requires follow.
    absl::flat_hash_map<Atom, ModuleId> by_text;
    for (const auto& [src, specs] : m->imports->specifiers) by_text.try_emplace(src.src.value, src.module_id);
    for (const auto& [src, specs] : m->exports->reexports) by_text.try_emplace(src.src.value, src.module_id);
    std::vector<ModuleId> deps;
    absl::flat_hash_set<Atom> named;
    auto add = [&](const Atom& text) {
      auto found = by_text.find(text);
      if (found != by_text.end() && named.insert(text).second) deps.push_back(found->second);
    };
    for (const ModuleItem& item : m->module->body) {
      const auto* d = item.get_if<ModuleDecl>();
      if (!d) continue;
      // A declaration of types only is erased: it runs no module.
      if (const auto* imp = d->get_if<ImportDecl>()) {
        if (!imp->type_only) add(imp->src->value);
      } else if (const auto* named_export = d->get_if<NamedExport>(); named_export && named_export->src) {
        if (!named_export->type_only) add((*named_export->src)->value);
      } else if (const auto* all = d->get_if<ExportAll>()) {
        if (!all->type_only) add(all->src->value);
      }
    }
    for (const auto& [src, specs] : m->imports->specifiers) add(src.src.value);
    for (const auto& [src, specs] : m->exports->reexports) add(src.src.value);
    known.emplace(id, deps);
    return deps;
  });
  p.entry_name = name;
  return p;
}

Module Bundler::take_tree(const TransformedModule& tm) {
  // What is read of the module's tree once its merge has begun: the declarations that name
  // other modules (the export tables of the merge), the span and the package.
  Module outline;
  outline.span = tm.module->span;
  outline.package = tm.module->package;
  for (const ModuleItem& item : tm.module->body) {
    const auto* d = item.get_if<ModuleDecl>();
    if (d && !d->is<ExportDecl>() && !d->is<ExportDefaultDecl>() && !d->is<ExportDefaultExpr>()) outline.body.push_back(item);
  }
  auto rest = std::make_shared<TransformedModule>(tm);
  rest->module = std::make_shared<Module>(std::move(outline));
  std::shared_ptr<const Module> tree = tm.module;
  scope_->store_module(std::move(rest));
  // The stored record, and this function, the only holders: nothing else reads the tree.
  if (tree.use_count() == 2) return std::move(const_cast<Module&>(*tree));
  return *tree;
}

MergedModules Bundler::module_for_merging(MergeContext& ctx, ModuleId id, bool is_entry) {
  auto tm = scope_->get_module(id);
  if (!tm) stop("internal error: entered unreachable code: Module " + module_id_text(id) + " is not registered");
  HygieneGlobals::Scope scope(globals_);
  Module copy = take_tree(*tm);
  inline_import_meta(copy, hook(), HookModuleInfo{tm->source_file->name(), is_entry});
  MergedModules record;
  record.injected_ctxt = injected_ctxt_;
  record.modules.emplace_back(id, std::move(copy));

  if (config_.require) replace_commonjs_uses(*tm, record);

  List<ModuleItem> appended;
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    MergePreparer p(*this, *tm, ctx, appended, is_entry);
    items = p.run(std::move(items));
  });
  for (auto& item : appended) record.append(id, std::move(item));

  if (scope_->is_wrapped(id)) {
    auto mod = scope_->wrapped_module_var(id);
    if (!mod) stop(module_id_text(id) + " should not be wrapped with a function");
    TopLevelAwaitScanner scan;
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (const auto& item : items)
        if (!scan.found) visit::visit_with(item, scan);
    });
    // Re-exports of the module that stand for names other modules re-export. The entry keeps its
    // export lists (below): a copy would export each name twice.
    std::vector<ModuleItem> reexports;
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (const auto& item : items) {
        auto* d = item.get_if<ModuleDecl>();
        auto* named = d ? d->get_if<NamedExport>() : nullptr;
        if (!named || named->span.ctxt != injected_ctxt_ || named->specifiers.empty()) continue;
        for (const auto& spec : named->specifiers) {
          auto* s = spec.get_if<ExportNamedSpecifier>();
          if (!s || !s->exported) continue;
          auto* exported = s->exported->get_if<Ident>();
          auto* orig = s->orig.get_if<Ident>();
          if (!exported || !orig) stop(std::string(kStringNamesMessage));
          if (!is_entry && !ctx.remapped(exported->span.ctxt).empty())
            reexports.push_back(export_item({{*orig, *exported}}, SourceSpan(), injected_ctxt_));
        }
      }
    });
    // The entry's export lists still say what the bundle exports: they stay.
    ExportObjectFolder folder(synthesized_ctxt_, is_entry);
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) { folder.note_types(items); });
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (auto& item : items) item = folder.fold_module_item(std::move(item));
    });
    List<ObjectLitItem> props = std::move(folder.entries);
    for (auto& r : reexports) record.append(id, std::move(r));
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (const auto& item : items)
        if (auto* d = item.get_if<ModuleDecl>())
          if (auto* all = d->get_if<ExportAll>()) {
            std::lock_guard lock(ctx.star_mu);
            ctx.wrapped_star_exports[id].push_back(all->span.ctxt);
          }
    });
    ObjectLit obj;
    obj.props = std::move(props);
    List<Stmt> body;
    body.push_back(tk::return_stmt(SourceSpan(), Box<Expr>(Expr(std::move(obj)))));
    Function fn;
    fn.body = tk::block(SourceSpan(), std::move(body));
    fn.is_async = scan.found;
    Box<Expr> call = tk::call({.span = SourceSpan(),
                               .callee = tk::paren(SourceSpan(), Box<Expr>(Expr(FnExpr{std::nullopt, Box<Function>(std::move(fn))}))),
                               .args = {}});
    if (scan.found) call = Box<Expr>(Expr(AwaitExpr{SourceSpan(), std::move(call)}));
    record.append(id, const_decl_item(*mod, std::move(call), injected_ctxt_));
  }
  if (config_.require && (scope_->is_commonjs(id) || !tm->is_es_module)) wrap_commonjs(*tm, record, is_entry);
  return record;
}

Ident Bundler::default_binding(const Ident& id) const {
  return Ident{SourceSpan(id.span.lo, id.span.hi, id.span.ctxt.apply_mark(default_mark_)), Atom("_default"), false};
}

std::optional<SourcePos> Bundler::walk_on_pool(size_t n, absl::FunctionRef<void(size_t)> walk) {
  std::optional<SourcePos> stopped;
  if (visit::take_walk_too_deep()) stopped = visit::walk_stop_place();
  std::mutex mu;
  on_pool([&] {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, n), [&](const tbb::blocked_range<size_t>& range) {
      HygieneGlobals::Scope scope(globals_);
      for (size_t i = range.begin(); i != range.end(); ++i) walk(i);
      // A walk stopped for depth notes it, and its place, on the thread it ran on.
      if (!visit::take_walk_too_deep()) return;
      const SourcePos at = visit::walk_stop_place();
      std::lock_guard lock(mu);
      if (!stopped) stopped = at;
    });
  });
  return stopped;
}

std::optional<SourcePos> Bundler::name_default_bindings(List<ModuleItem>& items) {
  const IdentLookup lookup = [&](const Ident& id) -> std::optional<Ident> {
    if (id.sym.str() != "default") return std::nullopt;
    return default_binding(id);
  };
  return walk_on_pool(items.size(), [&](size_t i) { replace_idents(items[i], lookup); });
}

Ident Bundler::load_ident(const TransformedModule& m) const { return ident_with_ctxt(Atom("load"), m.export_ctxt); }

void Bundler::replace_commonjs_uses(const TransformedModule& tm, MergedModules& record) {
  const HygieneContext unresolved = HygieneContext::empty().apply_mark(unresolved_mark_);
  // The CommonJS module a source of this module names; nothing for an ES module.
  auto commonjs_dep = [&](const Atom& src) -> std::shared_ptr<const TransformedModule> {
    if (is_external(src.str())) return nullptr;
    const ImportSource* s = find_source(tm.imports->specifiers, src);
    if (!s) s = find_source(tm.exports->reexports, src);
    if (!s) return nullptr;
    auto dep = scope_->get_module(s->module_id);
    if (!dep) stop("internal error: " + module_id_text(s->module_id) + " is not loaded");
    return scope_->is_commonjs(dep->id) ? dep : nullptr;
  };
  bool used = false;
  absl::flat_hash_map<IdentKey, Ident> default_locals;
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    used |= replace_require_calls(items, unresolved, [&](const Atom& src, SourceSpan span) -> std::optional<Expr> {
      if (is_external(src.str())) return std::nullopt;
      if (auto dep = commonjs_dep(src)) return std::move(*load_call(load_ident(*dep), span));
      const ImportSource* s = find_source(tm.imports->specifiers, src);
      auto mod = s ? scope_->wrapped_module_var(s->module_id) : std::nullopt;
      if (!mod) stop("internal error: entered unreachable code: the ES module required as " + std::string(src.str()) +
                     " has no namespace object");
      return Expr(*mod);
    });
    List<ModuleItem> out;
    out.reserve(items.size());
    for (auto& item : items) {
      auto* d = item.get_if<ModuleDecl>();
      const Str* src = nullptr;
      if (auto* imp = d ? d->get_if<ImportDecl>() : nullptr) src = imp->src.get();
      else if (auto* named = d ? d->get_if<NamedExport>() : nullptr; named && named->src) src = named->src->get();
      else if (auto* all = d ? d->get_if<ExportAll>() : nullptr) src = all->src.get();
      auto dep = src ? commonjs_dep(src->value) : nullptr;
      if (!dep) {
        out.push_back(std::move(item));
        continue;
      }
      auto* imp = d->get_if<ImportDecl>();
      if (!imp)
        stop("not implemented: re-export of the CommonJS module " + std::string(src->value.str()) +
             " (import it and export the names instead)");
      for (const auto& spec : imp->specifiers)
        if (auto* named = spec.get_if<ImportNamedSpecifier>(); named && named->local.sym.str() == "default")
          default_locals.try_emplace(to_key(named->local), default_binding(named->local));
      for (auto& i : import_of_commonjs(*imp, load_ident(*dep))) out.push_back(std::move(i));
      used = true;
    }
    items = std::move(out);
  });
  if (used) tm.bundler_helpers->require.exchange(true);
  // `ns.default` of a whole-module import reads as the name `default`: it takes its bundle name
  // now, before the wrapping of this module reads `default` as the module's own export.
  if (!default_locals.empty())
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      replace_idents(items, [&](const Ident& id) -> std::optional<Ident> {
        auto it = default_locals.find(to_key(id));
        if (it == default_locals.end()) return std::nullopt;
        return it->second;
      });
    });
}

void Bundler::wrap_commonjs(const TransformedModule& tm, MergedModules& record, bool is_entry) {
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) { rewrite_cjs_default(items, tm.local_ctxt); });
  Module body;
  body.span = record.modules.empty() ? SourceSpan() : record.modules.front().second.span;
  body.body = record.into_items();
  record.modules.clear();
  record.prepended.clear();
  record.appended.clear();
  const Ident load = load_ident(tm);
  Module wrapped;
  // The parameters get a context of their own: in the module's local context they would be the
  // same bindings as a top-level `module` or `exports` the module declares itself.
  const HygieneContext params = tm.local_ctxt.apply_mark(HygieneMark::fresh());
  wrapped.body.push_back(ModuleItem(wrap_cjs_module(HygieneContext::empty(),
                                                    HygieneContext::empty().apply_mark(unresolved_mark_), params,
                                                    tm.local_ctxt, load, std::move(body))));
  // Nothing else runs an entry's body.
  if (is_entry) wrapped.body.push_back(tk::item(tk::expr_stmt(SourceSpan(), load_call(load, SourceSpan()))));
  record.modules.emplace_back(tm.id, std::move(wrapped));
  tm.bundler_helpers->require.exchange(true);
}

void Bundler::note_star_exports(MergeContext& ctx, const ChunkPlan& p) {
  for (ModuleId id : p.all) {
    auto tm = scope_->get_module(id);
    if (!tm) stop("failed to get module");
    for (const auto& item : tm->module->body) {
      const auto* d = item.get_if<ModuleDecl>();
      if (const auto* all = d ? d->get_if<ExportAll>() : nullptr) ctx.remap(all->span.ctxt, tm->export_ctxt);
    }
  }
}

void Bundler::mark_required_es_modules(const ChunkPlan& p) {
  for (ModuleId id : p.all) {
    auto tm = scope_->get_module(id);
    if (!tm) stop("failed to get module");
    for (const Atom& src : tm->imports->required) {
      const ImportSource* s = find_source(tm->imports->specifiers, src);
      if (s && !scope_->is_commonjs(s->module_id)) scope_->set_wrapped(s->module_id);
    }
  }
}

namespace {

// Depth-first preorder of what `start` reaches through outgoing edges, each module once.
std::vector<ModuleId> dependency_closure(const ModuleGraph& g, ModuleId start) {
  std::vector<ModuleId> out;
  absl::flat_hash_set<ModuleId> visited;
  struct Frame {
    ModuleId id;
    size_t next;
  };
  std::vector<Frame> stack{{start, 0}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    const auto& ns = g.neighbours(f.id);
    if (f.next == ns.size()) {
      stack.pop_back();
      continue;
    }
    const auto& n = ns[f.next++];
    if (!n.outgoing || !visited.insert(n.id).second) continue;
    out.push_back(n.id);
    stack.push_back({n.id, 0});
  }
  return out;
}

}  // namespace

bool has_top_level_await(const List<ModuleItem>& items) {
  TopLevelAwaitScanner scan;
  for (const auto& item : items)
    if (!scan.found) visit::visit_with(item, scan);
  return scan.found;
}

// Only a context that re-exports others is ever asked whether it carries a name (a chain goes
// from a binding's context into the contexts it is remapped to, each of which has sources): the
// walks from a read go only through such contexts, so a barrel's reads do not reach every
// module it re-exports.
const std::vector<HygieneContext>& ChainReads::chain_sources(const MergeContext& ctx, HygieneContext c) {
  auto [it, fresh] = chain_sources_.try_emplace(c);
  if (fresh)
    for (HygieneContext from : ctx.sources(c))
      if (!ctx.sources(from).empty()) it->second.push_back(from);
  return it->second;
}

template <class Enter>
void ChainReads::walk(const MergeContext& ctx, HygieneContext c, Enter&& enter) {
  if (ctx.sources(c).empty() || !enter(c)) return;
  std::vector<HygieneContext> todo{c};
  while (!todo.empty()) {
    const HygieneContext at = todo.back();
    todo.pop_back();
    for (HygieneContext from : chain_sources(ctx, at))
      if (enter(from)) todo.push_back(from);
  }
}

void ChainReads::add(const MergeContext& ctx, const Atom& sym, HygieneContext ctxt) {
  read_.insert(IdentKey{sym, ctxt});
  walk(ctx, ctxt, [&](HygieneContext c) { return names_.insert(IdentKey{sym, c}).second; });
}

void ChainReads::add_all(const MergeContext& ctx, HygieneContext ctxt) {
  all_read_.insert(ctxt);
  walk(ctx, ctxt, [&](HygieneContext c) { return all_names_.insert(c).second; });
}

bool ChainReads::carries(const Atom& sym, HygieneContext ctxt) const {
  return all_names_.contains(ctxt) || names_.contains(IdentKey{sym, ctxt});
}

bool ChainReads::read_in(const Atom& sym, HygieneContext ctxt) const {
  return all_read_.contains(ctxt) || read_.contains(IdentKey{sym, ctxt});
}

void add_alias_chain(HygieneContext injected, std::vector<std::pair<ModuleId, ModuleItem>>& out,
                     absl::flat_hash_set<IdentKey>& declared, const MergeContext& ctx, ModuleId id, const Atom& sym,
                     HygieneContext ctxt, const ChainReads* reads) {
  // Every context the remap leads to (that carries the name), each once, depth first in the
  // remap's order (the chains may branch: one module re-exported by several); each where the
  // name is read gets the constant that reads it in the last context before it on the way that
  // has it (the start, one with a constant, one whose module exports the name itself), listed as
  // the walk leaves it, so that a chain's constants come from its far end back. The walk keeps
  // its own stack: chains can be long.
  struct Frame {
    HygieneContext at;
    const std::vector<HygieneContext>* next;
    size_t i = 0;
    // The context whose binding of the name this one's constant reads.
    HygieneContext from;
  };
  // A context that does not carry the name leads to none that does: the walk skips it whole.
  auto carried = [&](HygieneContext to) { return !reads || reads->carries(sym, to); };
  // A context the name only passes through on its way further needs no constant: a namespace
  // object at the top of a long chain would otherwise have every name it lists at every level.
  // Alias inlining would read through such a constant to the same binding, so none is missed.
  auto read = [&](HygieneContext at) { return !reads || reads->read_in(sym, at); };
  const auto& first = ctx.remapped(ctxt);
  if (std::none_of(first.begin(), first.end(), carried)) return;
  absl::flat_hash_set<HygieneContext> seen{ctxt};
  std::vector<Frame> stack{{ctxt, &first, 0, ctxt}};
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.i == f.next->size()) {
      const Frame done = f;
      stack.pop_back();
      if (!stack.empty() && read(done.at) && declared.insert(IdentKey{sym, done.at}).second)
        out.emplace_back(id, alias_item(ident_with_ctxt(sym, done.at), ident_with_ctxt(sym, done.from), injected));
      continue;
    }
    const HygieneContext to = (*f.next)[f.i++];
    if (!seen.insert(to).second || !carried(to)) continue;
    // Past a context that neither has the name nor gets a constant, the name comes from where
    // that context's constant would have read it.
    const bool has = stack.size() == 1 || read(f.at) || declared.contains(IdentKey{sym, f.at});
    const HygieneContext from = has ? f.at : f.from;
    stack.push_back({to, &ctx.remapped(to), 0, from});
  }
}

namespace {

// The import of one name (none: the namespace) of a module outside the bundle, bound to `local`.
// A namespace or default import is placed at the re-export `at` that names it: a target that has
// no form for it refuses it there.
ModuleItem outside_import(const Atom& source, const std::optional<Atom>& imported, const Ident& local,
                          HygieneContext injected, SourceSpan at) {
  ImportDecl d;
  d.span = SourceSpan(SourcePos(), SourcePos(), injected);
  d.src = Box<Str>(Str{SourceSpan(), source, std::nullopt});
  if (!imported) {
    d.specifiers.push_back(ImportSpec(ImportStarAsSpecifier{at, local}));
  } else if (imported->str() == "default") {
    d.specifiers.push_back(ImportSpec(ImportDefaultSpecifier{at, local}));
  } else {
    std::optional<IdentOrStr> name;
    if (*imported != local.sym) name = IdentOrStr(ident_with_ctxt(*imported, HygieneContext()));
    d.specifiers.push_back(ImportSpec(ImportNamedSpecifier{SourceSpan(), local, std::move(name), false}));
  }
  return ModuleItem(ModuleDecl(std::move(d)));
}

}  // namespace

void Bundler::bind_outside_exports(MergeContext& ctx, MergedModules& record) {
  std::vector<OutsideExport> outside = std::move(ctx.outside_exports);
  ctx.outside_exports.clear();
  absl::flat_hash_set<std::pair<ModuleId, Atom>> bound;
  for (const OutsideExport& o : outside) bound.emplace(o.module, o.name);
  // A module whose namespace object is used whole lists every name it re-exports from outside the
  // bundle, in the order it names them; the names an `export * from` outside brings into it (or
  // into a module whose names `export *` bring into it) are not known while bundling.
  std::vector<ModuleId> wrapped;
  for (const auto& [id, m] : record.modules)
    if (scope_->is_wrapped(id)) wrapped.push_back(id);
  std::map<ModuleId, std::vector<Atom>> listed;
  if (!wrapped.empty()) {
    // The contexts such an `export *` reaches, each with the first one that does: one walk from
    // all of them along the remap of `export *`.
    absl::flat_hash_map<HygieneContext, const ExportAll*> reached;
    std::vector<HygieneContext> todo;
    for (const auto& [id, m] : record.modules) {
      auto tm = scope_->get_module(id);
      if (!tm) stop("failed to get module");
      std::optional<OutsideSources> sources;
      for (const ModuleItem& item : tm->module->body) {
        const auto* d = item.get_if<ModuleDecl>();
        const auto* all = d ? d->get_if<ExportAll>() : nullptr;
        if (!all || all->type_only) continue;
        if (!sources) sources.emplace(*this, *scope_, *tm);
        if (sources->contains(all->src->value) && reached.emplace(tm->export_ctxt, all).second) {
          todo.push_back(tm->export_ctxt);
          break;
        }
      }
    }
    while (!todo.empty()) {
      const HygieneContext at = todo.back();
      todo.pop_back();
      const ExportAll* first = reached.at(at);
      for (HygieneContext to : ctx.remapped(at))
        if (reached.emplace(to, first).second) todo.push_back(to);
    }
    for (ModuleId id : wrapped) {
      auto tm = scope_->get_module(id);
      if (!tm) stop("failed to get module");
      if (auto star = reached.find(tm->export_ctxt); star != reached.end())
        stop_at(Diagnostic::error(fmt::format("`export * from '{}'` brings names from outside the bundle into the "
                                             "namespace object of {}, which is used whole: the names are not known "
                                             "while bundling",
                                             star->second->src->value.str(), tm->source_file->name().display()))
                   .with_span(star->second->span));
      const OutsideSources sources(*this, *scope_, *tm);
      for (const ModuleItem& item : tm->module->body) {
        const auto* d = item.get_if<ModuleDecl>();
        const auto* named = d ? d->get_if<NamedExport>() : nullptr;
        if (!named || !named->src || named->type_only || !sources.contains((*named->src)->value)) continue;
        for (const ExportSpec& spec : named->specifiers) {
          Atom name;
          std::optional<Atom> imported;
          if (const auto* n = spec.get_if<ExportNamedSpecifier>()) {
            if (n->is_type_only) continue;
            imported = require_ident(n->orig).sym;
            name = n->exported ? require_ident(*n->exported).sym : *imported;
          } else if (const auto* ns = spec.get_if<ExportNamespaceSpecifier>()) {
            name = require_ident(ns->name).sym;
          } else {
            name = spec.as<ExportDefaultSpecifier>().exported.sym;
            imported = Atom("default");
          }
          listed[id].push_back(name);
          if (bound.emplace(id, name).second)
            outside.push_back(OutsideExport{id, name, (*named->src)->value, imported, span_of(spec)});
        }
      }
    }
  }
  std::vector<std::pair<ModuleId, ModuleItem>> imports;
  for (const OutsideExport& o : outside) {
    auto tm = scope_->get_module(o.module);
    if (!tm) stop("failed to get module");
    // Under the outside module's own name where it has one: a name the renamer keeps unless
    // another binding of the bundle holds it.
    const Ident local = ident_with_ctxt(o.imported && o.imported->str() != "default" ? *o.imported : o.name,
                                        HygieneContext::empty().apply_mark(HygieneMark::fresh()));
    imports.emplace_back(o.module, outside_import(o.source, o.imported, local, injected_ctxt_, o.at));
    imports.emplace_back(o.module, alias_item(ident_with_ctxt(o.name, tm->export_ctxt), local, injected_ctxt_));
  }
  record.append_all(imports);
  if (listed.empty()) return;
  auto objects = namespace_objects(record);
  for (const auto& [id, names] : listed) {
    auto mod = scope_->wrapped_module_var(id);
    auto found = mod ? objects.find(to_key(*mod)) : objects.end();
    if (found == objects.end()) continue;
    List<ObjectLitItem>& props = found->second.object->props;
    // The entry's own re-export was listed under its name already, reading the outside module's.
    absl::flat_hash_map<Atom, size_t> at;
    for (size_t i = 0; i < props.size(); ++i)
      if (auto key = prop_name(props[i])) at.try_emplace(*key, i);
    const HygieneContext exported = scope_->get_module(id)->export_ctxt;
    for (const Atom& name : names) {
      ObjectLitItem prop(Box<Prop>(Prop(KeyValueProp{PropKey(ident_with_ctxt(name, HygieneContext())),
                                                     Box<Expr>(Expr(ident_with_ctxt(name, exported)))})));
      if (auto place = at.find(name); place != at.end()) props[place->second] = std::move(prop);
      else props.push_back(std::move(prop));
    }
  }
}

void Bundler::merge_deps(MergeContext& ctx, ModuleId entry, MergedModules& record,
                         absl::flat_hash_map<ModuleId, MergedModules>& prepared) {
  auto entry_module = scope_->get_module(entry);
  if (!entry_module) stop("failed to get module");
  std::vector<std::string> names;
  for (ModuleId dep : dependency_closure(*ctx.module_graph, entry)) {
    auto tm = scope_->get_module(dep);
    if (!tm) stop("failed to get module");
    names.push_back(tm->source_file->name().display());
    entry_module->helpers->extend_from(*tm->helpers);
    if (dep == entry) continue;
    BundlerHelpers::absorb(*entry_module->bundler_helpers, *tm->bundler_helpers);
    auto it = prepared.find(dep);
    if (it == prepared.end())
      stop("internal error: entered unreachable code: failed to merge into " + module_id_text(entry) + ": " +
           module_id_text(dep) + " does not exist in the map");
    record.add_dep(std::move(it->second));
    prepared.erase(it);
  }
  auto& dep_names = record.dependency_names[entry];
  dep_names.insert(dep_names.end(), names.begin(), names.end());

  // Imports of merged sources become aliases.
  std::vector<std::pair<ModuleId, ModuleItem>> queued;
  record.for_each_list([&](ModuleId id, List<ModuleItem>& items) {
    List<ModuleItem> out;
    out.reserve(items.size() + 32);
    for (auto& item : items) {
      auto* d = item.get_if<ModuleDecl>();
      auto* imp = d ? d->get_if<ImportDecl>() : nullptr;
      if (!imp || is_external(imp->src->value.str())) {
        out.push_back(std::move(item));
        continue;
      }
      const ImportSource* src = find_source(entry_module->imports->specifiers, imp->src->value);
      for (auto& spec : imp->specifiers) {
        if (auto* named = spec.get_if<ImportNamedSpecifier>()) {
          if (!named->imported) continue;
          auto* imported = named->imported->get_if<Ident>();
          if (!imported) stop(std::string(kStringNamesMessage));
          queued.emplace_back(id, alias_item(named->local, *imported, injected_ctxt_));
        } else if (auto* def = spec.get_if<ImportDefaultSpecifier>()) {
          if (src) queued.emplace_back(id, alias_item(def->local, ident_with_ctxt(Atom("default"), src->export_ctxt), injected_ctxt_));
        } else if (src) {
          auto mod = scope_->wrapped_module_var(src->module_id);
          if (!mod) stop(std::string(kDeblobMessage));
          queued.emplace_back(id, alias_item(spec.as<ImportStarAsSpecifier>().local, *mod, injected_ctxt_));
        }
      }
    }
    items = std::move(out);
  });
  record.append_all(queued);
  bind_outside_exports(ctx, record);

  // Re-exported bindings get the constants that carry them into the re-exporting contexts where
  // they are read: the namespace objects of wrapped modules list every name their `export *`
  // brings, other code reads the names it names.
  ChainReads reads;
  {
    std::lock_guard lock(ctx.star_mu);
    for (const auto& [m, contexts] : ctx.wrapped_star_exports)
      for (HygieneContext c : contexts) reads.add_all(ctx, c);
  }
  // Without an `export *` there is no chain, and no read to look for.
  if (!ctx.context_sources.empty()) {
    ChainReadScanner scan(ctx, reads);
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (const auto& item : items) visit::visit_with(item, scan);
    });
  }
  absl::flat_hash_set<IdentKey> declared;
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    for (const auto& item : items) {
      HygieneContext ctxt;
      auto ids = var_bindings(item, &ctxt);
      if (ctxt != injected_ctxt_) continue;
      for (auto& [sym, c] : ids) declared.insert(IdentKey{sym, c});
    }
  });
  record.for_each_list([&](ModuleId id, List<ModuleItem>& items) {
    for (const auto& item : items) {
      if (auto* d = item.get_if<ModuleDecl>()) {
        auto* named = d->get_if<NamedExport>();
        if (!named) continue;
        for (const auto& spec : named->specifiers) {
          auto* s = spec.get_if<ExportNamedSpecifier>();
          if (!s || !s->exported) continue;
          auto* exported = s->exported->get_if<Ident>();
          if (!exported) stop(std::string(kStringNamesMessage));
          if (declared.contains(to_key(*exported))) continue;
          auto* orig = s->orig.get_if<Ident>();
          if (!orig) stop(std::string(kStringNamesMessage));
          queued.emplace_back(id, alias_item(*exported, *orig, injected_ctxt_));
        }
        continue;
      }
      for (auto& [sym, c] : var_bindings(item)) {
        if (sym.str() == "default") continue;
        add_alias_chain(injected_ctxt_, queued, declared, ctx, id, sym, c, &reads);
      }
    }
  });
  record.append_all(queued);

  // `export *` of wrapped modules: the bindings they bring join the namespace object.
  {
    std::lock_guard lock(ctx.star_mu);
    auto stars = std::move(ctx.wrapped_star_exports);
    ctx.wrapped_star_exports.clear();
    std::optional<TypeOnlyNames> types;
    if (!stars.empty()) types.emplace(record);
    std::unique_ptr<ExportedNames> exported;
    std::optional<ConstAliases> aliases;
    // Per wrapped module, the properties its `export *` bring, each with the binding it carries.
    std::map<ModuleId, std::vector<std::pair<ObjectLitItem, IdentKey>>> kept;
    auto objects = namespace_objects(record);
    auto object_of = [&](ModuleId m) -> ObjectLit* {
      auto mod = scope_->wrapped_module_var(m);
      auto found = mod ? objects.find(to_key(*mod)) : objects.end();
      return found == objects.end() ? nullptr : found->second.object;
    };
    // The bindings of the contexts those `export *` lead to, each with its place in the record:
    // one walk of the items for every wrapped module.
    absl::flat_hash_map<HygieneContext, std::vector<std::pair<size_t, Atom>>> bound;
    for (const auto& [m, contexts] : stars)
      for (HygieneContext c : contexts) bound.try_emplace(c);
    if (!bound.empty()) {
      size_t place = 0;
      record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
        for (const auto& item : items)
          for (auto& [sym, c] : var_bindings(item)) {
            auto found = sym.str() == "default" ? bound.end() : bound.find(c);
            if (found != bound.end()) found->second.emplace_back(place, sym);
            ++place;
          }
      });
    }
    for (auto& [m, contexts] : stars) {
      // In the record's order, each context once (a module may be re-exported twice).
      std::vector<std::pair<size_t, IdentKey>> bindings;
      absl::flat_hash_set<HygieneContext> met;
      for (HygieneContext c : contexts)
        if (met.insert(c).second)
          for (const auto& [place, sym] : bound[c]) bindings.emplace_back(place, IdentKey{sym, c});
      std::sort(bindings.begin(), bindings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      List<ObjectLitItem> props;
      for (const auto& [place, key] : bindings)
        if (!types->names_type(key)) props.push_back(ObjectLitItem(Box<Prop>(Prop(ident_with_ctxt(key.sym, key.ctxt)))));
      ObjectLit* obj = props.empty() ? nullptr : object_of(m);
      if (!obj) continue;
      if (!exported) {
        std::vector<ModuleId> ids;
        for (const auto& [id, module] : record.modules) ids.push_back(id);
        exported = exported_names(*scope_, ids);
        aliases.emplace(record, injected_ctxt_);
      }
      // As for an ES module's namespace: a name the module exports itself hides the one an
      // `export *` brings, a name two of them bring with different bindings (here or further
      // along) is none, and one binding that several of them bring (a diamond) is one name.
      absl::flat_hash_set<Atom> own;
      for (const ObjectLitItem& o : obj->props)
        if (auto key = prop_name(o)) own.insert(*key);
      // Per name, the binding its properties carry; none once two carry different ones.
      absl::flat_hash_map<Atom, std::optional<IdentKey>> brought;
      for (const ObjectLitItem& p : props) {
        const Ident& value = p.as<Box<Prop>>()->as<Ident>();
        const IdentKey end = aliases->end_of(to_key(value));
        auto [it, fresh] = brought.try_emplace(value.sym, end);
        if (!fresh && it->second != end) it->second.reset();
      }
      for (auto& p : props) {
        const Atom sym = p.as<Box<Prop>>()->as<Ident>().sym;
        auto it = brought.find(sym);
        if (it == brought.end() || own.contains(sym)) continue;
        const std::optional<IdentKey> end = it->second;
        brought.erase(it);
        if (end && exported->holds(m, sym)) kept[m].emplace_back(std::move(p), *end);
      }
    }
    // An object is a snapshot made while its module runs: it cannot hold a namespace object made
    // after it, and of objects that hold each other one is made first. A name an `export *`
    // cycle brings back (the module's own namespace, or one that holds it) is left out, reading
    // as undefined; held, the object would stop the bundle at load.
    absl::flat_hash_map<IdentKey, ModuleId> namespaces;
    absl::flat_hash_map<ModuleId, std::vector<ModuleId>> holds;
    if (!kept.empty()) {
      for (const auto& [id, module] : record.modules)
        if (auto mod = scope_->is_wrapped(id) ? scope_->wrapped_module_var(id) : std::nullopt)
          namespaces.emplace(to_key(*mod), id);
      auto hold = [&](ModuleId m, IdentKey end) {
        if (auto found = namespaces.find(end); found != namespaces.end()) holds[m].push_back(found->second);
      };
      for (const auto& [id, module] : record.modules)
        if (ObjectLit* obj = scope_->is_wrapped(id) ? object_of(id) : nullptr)
          for (const ObjectLitItem& o : obj->props)
            if (const Ident* value = prop_binding(o)) hold(id, aliases->end_of(to_key(*value)));
      for (const auto& [m, props] : kept)
        for (const auto& [p, end] : props) hold(m, end);
    }
    // Whether the object of `from` holds that of `to`, itself or through others.
    auto leads = [&](ModuleId from, ModuleId to) {
      absl::flat_hash_set<ModuleId> seen{from};
      std::vector<ModuleId> todo{from};
      while (!todo.empty()) {
        const ModuleId at = todo.back();
        todo.pop_back();
        if (at == to) return true;
        if (auto next = holds.find(at); next != holds.end())
          for (ModuleId n : next->second)
            if (seen.insert(n).second) todo.push_back(n);
      }
      return false;
    };
    for (auto& [m, props] : kept) {
      ObjectLit* obj = object_of(m);
      for (auto& [p, end] : props) {
        auto held = namespaces.find(end);
        if (held == namespaces.end() || !leads(held->second, m)) obj->props.push_back(std::move(p));
      }
    }
    // Nor does an object hold a type the module exports by a list, one it imports included.
    for (auto& [id, module] : record.modules) {
      ObjectLit* obj = scope_->is_wrapped(id) ? object_of(id) : nullptr;
      if (!obj) continue;
      if (!types) types.emplace(record);
      std::erase_if(obj->props, [&](const ObjectLitItem& p) {
        const Ident* value = prop_binding(p);
        return value && types->names_type(to_key(*value));
      });
    }
  }

  // An ArkTS bundle runs where the program's own modules would: its namespace objects behave
  // as theirs do. A Kotlin or Swift object holds values: the bindings each holds are noted, to
  // find an assignment that would leave one stale once the items have their order.
  HeldBindings held;
  absl::flat_hash_map<IdentKey, ModuleId> held_by;
  // Objects that code may read before their module ran: made ahead of that code, and reading
  // each binding they describe.
  absl::flat_hash_set<IdentKey> read_early;
  {
    const HygieneContext globals = HygieneContext::empty().apply_mark(unresolved_mark_);
    if (config_.target == TargetLanguage::ArkTS && !ctx.cycles->empty()) {
      absl::flat_hash_map<IdentKey, ModuleId> namespaces;
      for (const auto& [id, module] : record.modules)
        if (auto mod = scope_->is_wrapped(id) ? scope_->wrapped_module_var(id) : std::nullopt)
          namespaces.emplace(to_key(*mod), id);
      if (!namespaces.empty()) {
        read_early = namespaces_read_early(record, namespaces, evaluation_order(entry, *ctx.module_graph));
        if (visit::take_walk_too_deep()) stop(visit::too_deeply_nested_at(visit::walk_stop_place(), source_map_.get()));
      }
    }
    auto objects = namespace_objects(record);
    std::optional<ConstAliases> aliases;
    for (const auto& [id, module] : record.modules) {
      auto mod = scope_->is_wrapped(id) ? scope_->wrapped_module_var(id) : std::nullopt;
      auto found = mod ? objects.find(to_key(*mod)) : objects.end();
      if (found == objects.end()) continue;
      if (config_.target == TargetLanguage::ArkTS) {
        make_namespace_live(*found->second.init, *found->second.object, globals);
        if (read_early.contains(to_key(*mod))) read_before_describing(*found->second.init, globals);
        continue;
      }
      if (!aliases) aliases.emplace(record);
      held_by.emplace(to_key(*mod), id);
      for (const ObjectLitItem& p : found->second.object->props)
        if (const Ident* value = prop_binding(p)) held[aliases->end_of(to_key(*value))].push_back(to_key(*mod));
    }
  }

  std::optional<SourcePos> aliases_stopped;
  on_pool([&] { aliases_stopped = inline_aliases(injected_ctxt_, record); });
  if (aliases_stopped) stop(visit::too_deeply_nested_at(*aliases_stopped, source_map_.get()));

  // Refused once the assignments that would leave an object stale are, which come first.
  std::optional<std::pair<Atom, SourceSpan>> namespace_write;
  if (config_.target == TargetLanguage::Kotlin && !held_by.empty()) {
    NamespaceMemberReads::Entries entries;
    auto objects = namespace_objects(record);
    for (const auto& [mod, id] : held_by) {
      auto found = objects.find(mod);
      if (found == objects.end()) continue;
      auto& by_name = entries[mod];
      for (const ObjectLitItem& p : found->second.object->props)
        if (const Ident* value = prop_binding(p))
          if (auto name = prop_name(p)) by_name.emplace(*name, *value);
    }
    const ConstAliases aliases(record);
    NamespaceMemberReads rewrite(entries, aliases);
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) { rewrite.visit_mut_module_items(items); });
    if (visit::take_walk_too_deep()) stop(visit::too_deeply_nested_at(visit::walk_stop_place(), source_map_.get()));
    namespace_write = rewrite.write;
  }

  // Order: module groups, and the items of each group after what they need.
  {
    Module merged;
    merged.span = entry_module->module->span;
    merged.package = entry_module->module->package;
    merged.body = sort_items(record, entry, *ctx.module_graph, *ctx.cycles, &read_early);
    if (auto write = stale_namespace_write(merged.body, held)) {
      auto tm = scope_->get_module(held_by.at(held.at(write->binding).front()));
      if (!tm) stop("failed to get module");
      stop_at(Diagnostic::error(fmt::format("`{}` is assigned here, which may run after the namespace object of {}, used "
                                            "whole, is made: a {} object keeps the values its entries had when it was made",
                                            write->binding.sym.str(), tm->source_file->name().display(),
                                            config_.target == TargetLanguage::Kotlin ? "Kotlin" : "Swift"))
                  .with_span(write->at));
    }
    if (namespace_write)
      stop_at(Diagnostic::error(fmt::format("a write of `{}`, a member of a module's namespace object (read-only), "
                                            "cannot be written as Kotlin",
                                            namespace_write->first.str()))
                  .with_span(namespace_write->second));
    record.modules.clear();
    record.prepended.clear();
    record.appended.clear();
    record.modules.emplace_back(entry, std::move(merged));
  }

  // Import and export syntax of merged sources goes.
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    std::erase_if(items, [&](ModuleItem& item) {
      auto* d = item.get_if<ModuleDecl>();
      if (!d) return false;
      if (auto* all = d->get_if<ExportAll>()) return !is_external(all->src->value.str());
      if (auto* imp = d->get_if<ImportDecl>()) return !is_external(imp->src->value.str());
      if (auto* named = d->get_if<NamedExport>()) {
        if (named->src && is_external((*named->src)->value.str())) return false;
        std::erase_if(named->specifiers, [](const ExportSpec& s) { return s.is<ExportNamespaceSpecifier>(); });
        named->src.reset();
      }
      return false;
    });
  });

  // Bindings named like keywords of the target get other names: only Kotlin's hard keywords
  // are renamed (a walk for another target would change nothing).
  if (config_.target == TargetLanguage::Kotlin) {
    KeywordRenamer keywords(config_.target);
    record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
      for (ModuleItem& item : items) visit::visit_mut_with(item, keywords);
    });
  }

  // Export lists keep only what the entry exports.
  const HygieneContext entry_export = entry_module->export_ctxt;
  const auto exported_contexts = ctx.contexts_exported_by(entry_export);
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    std::erase_if(items, [&](ModuleItem& item) {
      auto* d = item.get_if<ModuleDecl>();
      auto* named = d ? d->get_if<NamedExport>() : nullptr;
      if (!named) return false;
      if (named->specifiers.empty()) return true;
      std::erase_if(named->specifiers, [&](const ExportSpec& spec) {
        auto* s = spec.get_if<ExportNamedSpecifier>();
        if (!s || !s->exported) return false;
        auto* exported = s->exported->get_if<Ident>();
        if (!exported) stop(std::string(kStringNamesMessage));
        if (exported->sym.str() == "default") return exported->span.ctxt != entry_export;
        return !exported_contexts.contains(exported->span.ctxt);
      });
      return named->specifiers.empty();
    });
  });

  // One export per name, as a module's `export *` gives them: the entry's own export of a name
  // wins over one an `export *` brings, two that bring a name from different bindings export
  // neither, and one binding brought twice is exported once.
  struct Brought {
    bool own = false;
    bool ambiguous = false;
    std::optional<IdentKey> binding;
    bool kept = false;
  };
  absl::flat_hash_map<Atom, Brought> by_name;
  auto local_list = [](const ModuleItem& item) -> const NamedExport* {
    const auto* d = item.get_if<ModuleDecl>();
    const auto* named = d ? d->get_if<NamedExport>() : nullptr;
    return named && !named->src ? named : nullptr;
  };
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    for (const ModuleItem& item : items) {
      const NamedExport* named = local_list(item);
      if (!named) continue;
      for (const ExportSpec& spec : named->specifiers) {
        const auto* s = spec.get_if<ExportNamedSpecifier>();
        const Ident* exported = s && s->exported ? s->exported->get_if<Ident>() : nullptr;
        const Ident* orig = s ? s->orig.get_if<Ident>() : nullptr;
        if (!exported || !orig) continue;
        Brought& b = by_name[exported->sym];
        if (exported->span.ctxt == entry_export) b.own = true;
        else if (!b.binding) b.binding = to_key(*orig);
        else if (*b.binding != to_key(*orig)) b.ambiguous = true;
      }
    }
  });
  record.for_each_list([&](ModuleId, List<ModuleItem>& items) {
    std::erase_if(items, [&](ModuleItem& item) {
      if (!local_list(item)) return false;
      auto& specifiers = item.as<ModuleDecl>().as<NamedExport>().specifiers;
      std::erase_if(specifiers, [&](const ExportSpec& spec) {
        const auto* s = spec.get_if<ExportNamedSpecifier>();
        const Ident* exported = s && s->exported ? s->exported->get_if<Ident>() : nullptr;
        if (!exported || !s->orig.is<Ident>() || exported->span.ctxt == entry_export) return false;
        Brought& b = by_name[exported->sym];
        if (b.own || b.ambiguous || b.kept) return true;
        b.kept = true;
        return false;
      });
      return specifiers.empty();
    });
  });
}

std::optional<SourcePos> Bundler::check_top_level_awaits(const ChunkPlan& p) {
  // The modules that wait at their top level, with the place of their first `await`, each
  // module looked through on the pool.
  std::vector<std::optional<SourceSpan>> first_await(p.all.size());
  const std::optional<SourcePos> stopped = walk_on_pool(p.all.size(), [&](size_t i) {
    auto tm = scope_->get_module(p.all[i]);
    if (!tm) return;
    utils::NodeFinder finder;
    for (const ModuleItem& item : tm->module->body)
      if (!finder.found) visit::visit_with(item, finder);
    if (finder.found) first_await[i] = finder.at;
  });
  std::vector<std::pair<ModuleId, SourceSpan>> waiting;
  for (size_t i = 0; i < p.all.size(); ++i)
    if (first_await[i]) waiting.emplace_back(p.all[i], *first_await[i]);
  if (waiting.empty()) return stopped;
  const absl::flat_hash_map<ModuleId, uint32_t> rank = evaluation_order(p.entry, p.graph);
  utils::PurityContext purity;
  purity.unresolved_refs_are_pure = true;
  purity.exact_definitions = true;
  for (const auto& [id, at] : waiting) {
    // The modules that import this one, through others too: they wait for it.
    absl::flat_hash_set<ModuleId> waiters{id};
    std::vector<ModuleId> stack{id};
    while (!stack.empty()) {
      const ModuleId m = stack.back();
      stack.pop_back();
      for (const auto& nb : p.graph.neighbours(m))
        if (!nb.outgoing && waiters.insert(nb.id).second) stack.push_back(nb.id);
    }
    const auto own = rank.find(id);
    if (own == rank.end()) continue;
    for (ModuleId other : p.all) {
      const auto later = rank.find(other);
      if (later == rank.end() || later->second < own->second || waiters.contains(other)) continue;
      auto tm = scope_->get_module(other);
      if (!tm || std::none_of(tm->module->body.begin(), tm->module->body.end(),
                              [&](const ModuleItem& item) { return runs_code(item, purity); }))
        continue;
      stop_at(Diagnostic::error(fmt::format("a top-level `await` before the code of {}, which does not import this "
                                            "module: the sources run that code while this module waits, the bundle "
                                            "after it",
                                            tm->source_file->name().display()))
                  .with_span(at));
    }
  }
  return stopped;
}

void Bundler::check_kept_imports(const std::vector<ModuleId>& modules) const {
  std::vector<std::shared_ptr<const TransformedModule>> held;
  held.reserve(modules.size());
  bool any = false;
  for (ModuleId id : modules)
    if (auto tm = scope_->get_module(id)) {
      any = any || !tm->kept_imports.empty();
      held.push_back(std::move(tm));
    }
  if (!any) return;
  absl::flat_hash_set<std::string_view> files;
  for (const auto& tm : held) files.insert(tm->source_file->name().text());
  for (const auto& tm : held)
    for (const TransformedModule::KeptImport& k : tm->kept_imports)
      if (files.contains(k.file.text()))
        stop_at(Diagnostic::error(fmt::format("the import of '{}' stays an import of the output (a relative import of "
                                              "a .ets, .js or .ts file does), yet {} is a module of the bundle too: "
                                              "it would run twice",
                                              k.specifier.str(), k.file.display()))
                    .with_span(k.at));
}

// Bundles from this many bytes of source up give their spare node chunks back before their last
// steps.
constexpr size_t kGiveBackChunksFrom = size_t{1} << 20;

std::expected<std::vector<Bundle>, ErrorChain> Bundler::bundle(const std::string& name, const SourceName& file) {
  try {
    std::expected<std::shared_ptr<const TransformedModule>, ErrorChain> entry = load_transformed(file);
    if (!entry) {
      ErrorChain e = std::move(entry.error());
      e.context("load_transformed failed");
      return std::unexpected(std::move(e));
    }
    // The walks below stop where the stack runs short; what one of them saw only in part is not
    // made into a bundle. (A stale state of an earlier walk on this thread is not ours.)
    visit::take_walk_too_deep();
    std::atomic<bool> walks_stopped = false;
    // Where the first of them to stop for depth stopped, as far as it knows.
    std::atomic<std::uint32_t> stopped_at = 0;
    auto note_stop = [&](SourcePos at) {
      std::uint32_t none = 0;
      stopped_at.compare_exchange_strong(none, at.value);
      walks_stopped = true;
    };
    const ModuleId entry_id = (*entry)->id;
    ChunkPlan p = plan(name, entry_id);
    for (ModuleId id : p.all)
      if (auto tm = scope_->get_module(id); tm && tm->commonjs_use) stop_at(*tm->commonjs_use);
    check_kept_imports(p.all);
    if (auto at = check_top_level_awaits(p)) note_stop(*at);
    auto modules_on_pool = [&](size_t n, absl::FunctionRef<void(size_t)> f) {
      if (auto at = walk_on_pool(n, f)) note_stop(*at);
    };
    if (auto exported = check_exported_names(*scope_, p.all, modules_on_pool); !exported)
      return std::unexpected(std::move(exported.error()));
    auto linked = check_imported_names(*scope_, p.all);
    if (!linked) return std::unexpected(std::move(linked.error()));
    if (config_.require) mark_required_es_modules(p);
    MergeContext ctx;
    ctx.outside_exports = std::move(*linked);
    ctx.module_graph = &p.graph;
    ctx.cycles = &p.cycles;
    note_star_exports(ctx, p);

    std::vector<std::optional<MergedModules>> records(p.all.size());
    on_pool([&] {
      tbb::parallel_for(size_t{0}, p.all.size(), [&](size_t i) {
        HygieneGlobals::Scope scope(globals_);
        records[i] = module_for_merging(ctx, p.all[i], p.all[i] == entry_id);
        if (visit::take_walk_too_deep()) {
          walks_stopped = true;
          std::uint32_t none = 0;
          stopped_at.compare_exchange_strong(none, visit::walk_stop_place().value);
        }
      });
    });
    absl::flat_hash_map<ModuleId, MergedModules> prepared;
    for (size_t i = 0; i < p.all.size(); ++i) prepared.emplace(p.all[i], std::move(*records[i]));

    HygieneGlobals::Scope scope(globals_);
    MergedModules record = std::move(prepared.at(entry_id));
    prepared.erase(entry_id);
    merge_deps(ctx, entry_id, record, prepared);

    Bundle b;
    b.name = name;
    b.id = entry_id;
    b.deps = record.dependency_names[entry_id];
    b.helpers = (*entry)->helpers;
    for (ModuleId id : p.all)
      if (auto tm = scope_->get_module(id); tm && tm->source_file) b.source_bytes += tm->source_file->text().size();
    b.module.span = record.modules.empty() ? SourceSpan() : record.modules.front().second.span;
    b.module.package = record.modules.empty() ? std::nullopt : record.modules.front().second.package;
    b.module.body = record.into_items();
    if (auto at = name_default_bindings(b.module.body)) note_stop(*at);
    inject_require_helper((*entry)->bundler_helpers->require.load(), b.module.body);
    // What the load and the merge kept of the modules (the store's outlines and import and export
    // tables, the merge's own tables) is read no more: it goes before the bundle's last steps,
    // which hold the whole tree. A later run starts from an empty store.
    const HygieneContext entry_ctxt = (*entry)->local_ctxt;
    entry->reset();
    scope_ = std::make_unique<BundlerScope>();
    record = MergedModules();
    prepared = {};
    records = {};
    ctx.context_remap = {};
    ctx.context_sources = {};
    ctx.outside_exports = {};
    ctx.wrapped_star_exports = {};
    // The merge's old nodes left whole chunks empty, kept for the thread's next nodes. A large
    // bundle's dead-code tables would come beside them while next to no node is made: the chunks
    // go back to the system now, and the passes after take fresh ones as they need them.
    if (b.source_bytes >= kGiveBackChunksFrom) ast::give_back_spare_chunks(SIZE_MAX);
    if (auto at = finalize(b, entry_ctxt)) note_stop(*at);
    if (visit::take_walk_too_deep()) note_stop(visit::walk_stop_place());
    if (walks_stopped)
      return std::unexpected(ErrorChain::message(visit::too_deeply_nested_at(SourcePos(stopped_at.load()), source_map_.get())));
    std::vector<Bundle> out;
    out.push_back(std::move(b));
    return out;
  } catch (const BundleStop& s) {
    return std::unexpected(ErrorChain::message(s.message + (s.place ? report_place(*s.place) : std::string())));
  }
}

std::string Bundler::report_place(const Diagnostic& place) const {
  const auto span = place.span.primary_span();
  auto loc = span && source_map_ ? source_map_->lookup_char_pos(span->lo) : std::nullopt;
  if (!loc) return {};
  if (auto* handler = DiagnosticHandler::current()) handler->emit(place);
  return fmt::format(" (at {}:{}:{})", loc->file->name().display(), loc->line, loc->col + 1);
}

}  // namespace zek::bundler
