#include "transforms/arkts/module_wrapper.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "ast/span.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"
#include "utils/top_level_await.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

// The option values must be names the printed function can carry.
void check_wrapper_options(const ArkTsPassChain& chain, std::vector<Diagnostic>& errors) {
  if (!utils::is_valid_ident_name(chain.wrapper_name))
    errors.push_back(Diagnostic::error(
        fmt::format("the option wrapperFunctionName must be an identifier, not \"{}\"", chain.wrapper_name.str())));
  for (size_t i = 0; i < chain.wrapper_args.size(); ++i) {
    const WrapperArg& arg = chain.wrapper_args[i];
    if (arg.size() < 2) {
      errors.push_back(Diagnostic::error(fmt::format(
          "the entry {} of the option wrapperFunctionArgs must hold a parameter name and a type name", i)));
    } else if (!utils::is_valid_ident_name(arg[0])) {
      errors.push_back(Diagnostic::error(fmt::format(
          "the parameter name of the entry {} of the option wrapperFunctionArgs must be an identifier, not \"{}\"", i,
          arg[0].str())));
    }
  }
}

const Ident* ident_of(const IdentOrStr& name) { return name.get_if<Ident>(); }

// Phase 1: the names local export lists give under their own name. A renaming entry is an
// error; "default" and "Kiv" are passed over.
std::vector<Atom> exported_names(const List<ModuleItem>& items, std::vector<Diagnostic>& errors) {
  std::vector<Atom> names;
  for (const ModuleItem& item : items) {
    const auto* decl = item.get_if<ModuleDecl>();
    const auto* list = decl ? decl->get_if<NamedExport>() : nullptr;
    if (!list || list->src) continue;
    for (const ExportSpec& spec : list->specifiers) {
      const auto* named = spec.get_if<ExportNamedSpecifier>();
      if (!named || !named->exported) continue;
      const Ident* orig = ident_of(named->orig);
      const Ident* exported = ident_of(*named->exported);
      if (!orig || !exported || exported->sym.str() == "default") continue;
      if (exported->sym != orig->sym) {
        errors.push_back(Diagnostic::error(fmt::format("Exported name must be the same as the original name, "
                                                       "orig({}) : exported({}) ",
                                                       orig->sym.str(), exported->sym.str()))
                             .with_span(named->span));
        continue;
      }
      if (orig->sym.str() == "Kiv") continue;
      names.push_back(orig->sym);
    }
  }
  return names;
}

// What a module declaration that the function cannot hold is called in its error; none for
// the declarations that stay or go without loss.
const char* unkept_form(const ModuleDecl& decl) {
  switch (decl.kind()) {
    case ModuleDecl::Kind::ExportDefaultDecl:
      switch (decl.as<ExportDefaultDecl>().decl.kind()) {
        case DefaultExportDecl::Kind::Class: return "export default class";
        case DefaultExportDecl::Kind::Fn: return "export default function";
        case DefaultExportDecl::Kind::TsInterfaceDecl: return "export default interface";
      }
      return nullptr;
    case ModuleDecl::Kind::ExportDefaultExpr: return "export default";
    case ModuleDecl::Kind::ExportAll: return "export * from";
    case ModuleDecl::Kind::ExportNamed: return decl.as<NamedExport>().src ? "export { ... } from" : nullptr;
    case ModuleDecl::Kind::TsImportEquals: return "import ... =";
    case ModuleDecl::Kind::TsExportAssignment: return "export =";
    default: return nullptr;
  }
}

void check_kept_items(const List<ModuleItem>& items, Atom wrapper, std::vector<Diagnostic>& errors) {
  for (const ModuleItem& item : items) {
    const auto* decl = item.get_if<ModuleDecl>();
    const char* form = decl ? unkept_form(*decl) : nullptr;
    if (!form) continue;
    errors.push_back(Diagnostic::error(fmt::format("`{}` cannot be kept in a module wrapped in the function {}", form,
                                                   wrapper.str()))
                         .with_span(span_of(*decl)));
  }
}

// The function is not async: an `await` of the module's own code (a `for await` too) could not
// stand in its body, and the code after it would no longer wait.
void check_top_level_await(const List<ModuleItem>& items, Atom wrapper, std::vector<Diagnostic>& errors) {
  utils::NodeFinder finder;
  for (const ModuleItem& item : items)
    if (const Stmt* s = item.get_if<Stmt>(); s && !finder.found) finder.visit_stmt(*s);
  if (!finder.found) return;
  errors.push_back(Diagnostic::error(fmt::format("a top-level `await` cannot be kept in a module wrapped in the "
                                                 "function {}, which is not async",
                                                 wrapper.str()))
                       .with_span(finder.at));
}

// The name a class, interface or type alias statement declares; none for other statements.
const Ident* promotable_name(const Stmt& s) {
  const auto* d = s.get_if<Decl>();
  if (!d) return nullptr;
  switch (d->kind()) {
    case Decl::Kind::Class: return &d->as<ClassDecl>().ident;
    case Decl::Kind::TsInterface: return &d->as<Box<TsInterfaceDecl>>()->id;
    case Decl::Kind::TsTypeAlias: return &d->as<Box<TsTypeAliasDecl>>()->id;
    default: return nullptr;
  }
}

// A `declare` declaration: it only tells of something that exists elsewhere.
bool is_ambient(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class: return d.as<ClassDecl>().declare;
    case Decl::Kind::Fn: return d.as<FnDecl>().declare;
    case Decl::Kind::Var: return d.as<Box<VarDecl>>()->declare;
    case Decl::Kind::TsEnum: return d.as<Box<TsEnumDecl>>()->declare;
    case Decl::Kind::TsModule: return d.as<Box<TsModuleDecl>>()->declare;
    default: return false;
  }
}

// Ambient declarations stay too: inside a function they could not be written, and a declared
// function would become an empty one there, hiding the one it tells of.
bool stays_at_top(const ModuleItem& item) {
  if (const auto* decl = item.get_if<ModuleDecl>())
    return decl->is<ImportDecl>() || decl->is<ExportDecl>();
  const auto* d = item.as<Stmt>().get_if<Decl>();
  return d && (d->is<Box<TsInterfaceDecl>>() || d->is<Box<TsTypeAliasDecl>>() || is_ambient(*d));
}

// `const <returned> = e` (a plain name without type, with a value), the bundle's constant of
// its default-exported value, is what the module gives back: the function returns e there.
Opt<Box<Expr>> default_value(Stmt& s, const Atom& returned) {
  if (returned.empty()) return std::nullopt;
  auto* d = s.get_if<Decl>();
  auto* var = d ? d->get_if<Box<VarDecl>>() : nullptr;
  if (!var || (*var)->decls.empty()) return std::nullopt;
  VarDeclarator& first = (*var)->decls.front();
  const auto* id = first.name.get_if<BindingIdent>();
  if (!id || id->id.sym != returned || id->type_ann || !first.init) return std::nullopt;
  return std::move(first.init);
}

Param wrapper_param(const WrapperArg& arg) {
  BindingIdent id{Ident{SourceSpan(), arg[0], false},
                  Box<TsTypeAnn>(toolkit::make_ts_type_ann_ref(arg[1].str(), SourceSpan()))};
  return Param{SourceSpan(), {}, Pat(std::move(id))};
}

}  // namespace

std::vector<Diagnostic> wrap_module_in_function(const ArkTsPassChain& chain, Module& module) {
  std::vector<Diagnostic> errors;
  check_wrapper_options(chain, errors);
  std::vector<Atom> names = exported_names(module.body, errors);
  check_kept_items(module.body, chain.wrapper_name, errors);
  check_top_level_await(module.body, chain.wrapper_name, errors);
  if (!errors.empty()) return errors;

  // Phase 2: the classes, interfaces and type aliases exported by name become export
  // declarations.
  for (ModuleItem& item : module.body) {
    auto* s = item.get_if<Stmt>();
    const Ident* name = s ? promotable_name(*s) : nullptr;
    if (!name || std::find(names.begin(), names.end(), name->sym) == names.end()) continue;
    Decl decl = std::move(s->as<Decl>());
    item = ModuleItem(ModuleDecl(ExportDecl{SourceSpan(), std::move(decl)}));
  }

  // Phase 3: what stays at the top keeps its order; every other statement moves into the
  // function's body, and the other module declarations (local export lists) go.
  List<Stmt> body;
  size_t kept = 0;
  for (ModuleItem& item : module.body) {
    if (stays_at_top(item)) {
      if (&module.body[kept] != &item) module.body[kept] = std::move(item);
      ++kept;
      continue;
    }
    auto* s = item.get_if<Stmt>();
    if (!s) continue;
    if (Opt<Box<Expr>> value = default_value(*s, chain.returned_value)) {
      body.push_back(toolkit::return_stmt(SourceSpan(), std::move(value)));
      continue;
    }
    body.push_back(std::move(*s));
  }
  module.body.erase(module.body.begin() + static_cast<std::ptrdiff_t>(kept), module.body.end());

  // Phases 4 and 5: the parameters, and the exported function at the end.
  List<Param> params;
  params.reserve(chain.wrapper_args.size());
  for (const WrapperArg& arg : chain.wrapper_args) params.push_back(wrapper_param(arg));
  Function fn{std::move(params), {}, SourceSpan(), BlockStmt{SourceSpan(), std::move(body)}, false, false, false,
              std::nullopt, std::nullopt};
  FnDecl decl{Ident{SourceSpan(), chain.wrapper_name, false}, false, Box<Function>(std::move(fn))};
  module.body.push_back(ModuleItem(ModuleDecl(ExportDecl{SourceSpan(), Decl(std::move(decl))})));
  return errors;
}

}  // namespace zek::arkts
