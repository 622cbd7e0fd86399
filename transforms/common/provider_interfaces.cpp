/*
 * Folds the members of the `Kiv` interfaces into the interfaces that extend them, in two passes
 * over the top-level items. The first collects the members and drops the declarations; the second
 * rewrites the base lists and adds the copies. The passes cannot be merged, because an interface
 * may extend `Kiv` before the file declares it.
 */
#include "transforms/common/provider_interfaces.h"

#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

constexpr std::string_view kBase = "Kiv";
constexpr std::string_view kProvider = "KivProvider";

// The interface a top-level item declares, exported or not.
TsInterfaceDecl* interface_of(ModuleItem& item) {
  // Handles a declaration held as a statement and one inside an export; other items give null.
  Decl* decl = nullptr;
  if (auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  else if (auto* md = item.get_if<ModuleDecl>(); md && md->is<ExportDecl>()) decl = &md->as<ExportDecl>().decl;
  if (!decl) return nullptr;
  auto* i = decl->get_if<Box<TsInterfaceDecl>>();
  return i ? &**i : nullptr;
}

bool names(const TsExprWithTypeArgs& base, std::string_view name) {
  const auto* id = base.expr->get_if<Ident>();
  return id && id->sym.str() == name;
}

}  // namespace

void rewrite_provider_interfaces(List<ModuleItem>& items) {
  // The members of every `Kiv` declaration (declarations of one interface merge), in order.
  List<TsInterfaceMember> kept;
  List<ModuleItem> rest;
  rest.reserve(items.size());
  for (ModuleItem& item : items) {
    TsInterfaceDecl* i = interface_of(item);
    if (i && i->id.sym.str() == kBase) {
      for (TsInterfaceMember& m : i->body.body) kept.push_back(std::move(m));
      continue;
    }
    rest.push_back(std::move(item));
  }
  items = std::move(rest);
  for (ModuleItem& item : items) {
    TsInterfaceDecl* i = interface_of(item);
    if (!i) continue;
    bool extended = false;
    bool has_provider = false;
    List<TsExprWithTypeArgs> bases;
    // Dropping each `Kiv` and recording it in a flag means that a base named twice still brings
    // the members once. Other bases keep their order: A, Kiv, B becomes A, B, KivProvider.
    for (TsExprWithTypeArgs& b : i->extends) {
      if (names(b, kBase)) {
        extended = true;
        continue;
      }
      if (names(b, kProvider)) has_provider = true;
      bases.push_back(std::move(b));
    }
    i->extends = std::move(bases);
    if (!extended) continue;
    if (!has_provider)
      i->extends.push_back(
          TsExprWithTypeArgs{SourceSpan(), tk::ident_expr({.span = {}, .name = Atom(kProvider)}), std::nullopt});
    // Cloned, not moved, since several interfaces may need the same members.
    for (const TsInterfaceMember& m : kept) i->body.body.push_back(tk::clone(m));
  }
}

}  // namespace zek::transforms
