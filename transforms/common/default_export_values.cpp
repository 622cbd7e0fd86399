/*
 * Gives each default-exported value or unnamed default-exported function or class a name the
 * module does not use yet. One pass over the items either fills the empty name slot of the
 * declaration in place or replaces the whole export with a `const` holding the value. Both ways
 * share one name, which is looked for by a walk of all items the first time it is needed.
 */
#include "transforms/common/default_export_values.h"

#include <string>

#include <absl/container/flat_hash_set.h>

#include "transforms/toolkit/build.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The names of the module that begin like the binding's name, any of which it could clash with.
class DefaultNamesInUse final : public visit::Visit {
 public:
  absl::flat_hash_set<std::string> names;
  void visit_ident(const Ident& n) override {
    if (n.sym.str().starts_with("_default")) names.emplace(n.sym.str());
  }
};

std::string free_default_name(const List<ModuleItem>& items) {
  DefaultNamesInUse in_use;
  for (const auto& item : items) visit::visit_with(item, in_use);
  std::string name = "_default";
  // With `_default` and `_default1` in use the loop ends at `_default2`; the set is finite, so it
  // does end.
  for (size_t n = 1; in_use.names.contains(name); ++n) name = "_default" + std::to_string(n);
  return name;
}

bool binds_a_value(const ModuleItem& item) {
  const auto* md = item.get_if<ModuleDecl>();
  const auto* d = md ? md->get_if<ExportDefaultExpr>() : nullptr;
  return d && !d->expr->is<Ident>();
}

// The name slot of a default-exported function or class declared without a name.
Opt<Ident>* unnamed_default_decl(ModuleItem& item) {
  auto* md = item.get_if<ModuleDecl>();
  auto* d = md ? md->get_if<ExportDefaultDecl>() : nullptr;
  if (!d) return nullptr;
  if (auto* f = d->decl.get_if<FnExpr>(); f && !f->ident) return &f->ident;
  if (auto* c = d->decl.get_if<ClassExpr>(); c && !c->ident) return &c->ident;
  return nullptr;
}

}  // namespace

bool bind_default_export_values(List<ModuleItem>& items) {
  std::string name;
  for (auto& item : items) {
    if (Opt<Ident>* slot = unnamed_default_decl(item)) {
      // An empty `name` means no export has needed one so far, so a module without such an export
      // is not walked for names.
      if (name.empty()) name = free_default_name(items);
      *slot = Ident{SourceSpan(), Atom(name), false};
      continue;
    }
    if (!binds_a_value(item)) continue;
    if (name.empty()) name = free_default_name(items);
    auto& d = item.as<ModuleDecl>().as<ExportDefaultExpr>();
    Ident id{SourceSpan(), Atom(name), false};
    // The new declaration is built in full before the assignment destroys the old item, which `d`
    // points into.
    item = ModuleItem(tk::var_decl({.span = d.span,
                                    .kind = VarDeclKind::Const,
                                    .name = Pat(BindingIdent{std::move(id), std::nullopt}),
                                    .init = std::move(d.expr)}));
  }
  return !name.empty();
}

}  // namespace zek::transforms
