/*
 * Runs the dead-code pass over a module with fixed settings plus what the caller asks to keep, and
 * collects the names a module exports from its own scope. The keep record is used up by the call,
 * its lists moving into the pass's configuration. Collecting names only reads the module.
 */
#include "driver/road/dead_code.h"

#include "transforms/base/resolver.h"
#include "transforms/optimization/dce.h"
#include "visit/visitors.h"

namespace zek::driver::road {

void reset_contexts(ast::Module& module) {
  ContextResetter resetter;
  // Through the typed entry, which lets the walk know the resetter's defaults: long chains
  // are then walked in one activation.
  visit::visit_mut_with(module.body, resetter);
}

void eliminate_dead_code(ast::Module& module, HygieneMark unresolved_mark, DeadCodeKeep keep) {
  opt::DceConfig config;
  config.retained_names = std::move(keep.exported);
  config.remove_top_level = true;
  config.keep_bare_imports = false;
  // The sense flips here: asking to keep effectful declarators turns the dropping of unused
  // declarations off.
  config.drop_unused_var_decls = !keep.effectful_declarators;
  config.assume_pure = true;
  config.keep_initialiser_effects = true;
  config.pure_constructors = std::move(keep.pure_constructors);
  opt::run_dce(module, std::move(config), unresolved_mark);
}

void drop_large_dead_code_tables() { opt::drop_dce_spares_over(kDeadCodeTablesKeptThroughPrint); }

// Names come in source order and repeats stay: `export { a, a as b }` gives a twice. Default
// exports give nothing.
std::vector<Atom> exported_names(const ast::Module& module) {
  using namespace ast;
  std::vector<Atom> names;
  std::vector<std::pair<Atom, HygieneContext>> bound;
  for (const ModuleItem& item : module.body) {
    const ModuleDecl* md = item.get_if<ModuleDecl>();
    if (!md) continue;
    if (md->kind() == ModuleDecl::Kind::ExportNamed) {
      const NamedExport& n = md->as<NamedExport>();
      // With a source, as in `export { a } from "m"`, the names belong to the other module and not
      // to a local binding.
      if (n.src) continue;
      // Takes the local side, unlike the alias table of the prepare walk: `export { a as b }`
      // gives a, the name its declaration carries.
      for (const ExportSpec& s : n.specifiers)
        if (const ExportNamedSpecifier* ns = s.get_if<ExportNamedSpecifier>())
          if (const Ident* local = ns->orig.get_if<Ident>()) names.push_back(local->sym);
      continue;
    }
    if (md->kind() != ModuleDecl::Kind::ExportDecl) continue;
    const Decl& d = md->as<ExportDecl>().decl;
    switch (d.kind()) {
      case Decl::Kind::Class: names.push_back(d.as<ClassDecl>().ident.sym); break;
      case Decl::Kind::Fn: names.push_back(d.as<FnDecl>().ident.sym); break;
      case Decl::Kind::Var:
        // The buffer is shared by all variable exports; left uncleared, it would add the names of
        // earlier declarations again.
        bound.clear();
        for (const VarDeclarator& v : d.as<Box<VarDecl>>()->decls) transforms::collect_binding_names(v.name, bound);
        for (auto& [sym, ctxt] : bound) names.push_back(sym);
        break;
      case Decl::Kind::TsInterface: names.push_back(d.as<Box<TsInterfaceDecl>>()->id.sym); break;
      case Decl::Kind::TsTypeAlias: names.push_back(d.as<Box<TsTypeAliasDecl>>()->id.sym); break;
      case Decl::Kind::TsEnum: names.push_back(d.as<Box<TsEnumDecl>>()->id.sym); break;
      // A namespace is never removed.
      case Decl::Kind::TsModule: break;
    }
  }
  return names;
}

}  // namespace zek::driver::road
