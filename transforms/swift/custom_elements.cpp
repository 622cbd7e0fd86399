/*
 * Derives one registration class from a module's plugin tag and its interfaces, and appends it to
 * the body. The pass goes through three stages: a scan of the items for the interface that gives
 * the base name, the choice of tag and element name from that match, and a check that the class is
 * not declared yet. Only the last statement changes the module, so each early return leaves it as
 * it was.
 */
#include "transforms/swift/custom_elements.h"

#include <optional>

#include "transforms/common/ios_registrars.h"
#include "utils/case_and_path.h"
#include "utils/decl_ids.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

constexpr std::string_view kElement = "Element";

}  // namespace

void SwiftCustomElementRegistrar::visit_mut_module(Module& module) {
  const std::string& tag = state_.tag_name;
  if (tag.size() < 4 || !tag.starts_with("kiv-")) return;
  const std::string expected = utils::to_pascal_case(tag) + std::string(kElement);
  std::optional<std::string> base;
  bool exact = false;
  for (const ModuleItem& item : module.body) {
    const Decl* d = utils::item_decl(item);
    const auto* iface = d ? d->get_if<Box<TsInterfaceDecl>>() : nullptr;
    if (!iface) continue;
    std::string_view n = (*iface)->id.sym.str();
    // "Kiv" and "Element" cannot overlap, so a name that passes both tests keeps at least "Kiv" as
    // its base, and the substr(3) further down stays in range.
    if (!n.starts_with("Kiv") || !n.ends_with(kElement) || (*iface)->extends.empty()) continue;
    if (n == expected) {
      base = std::string(n.substr(0, n.size() - kElement.size()));
      exact = true;
      break;
    }
    // The first candidate is only held: the scan goes on, since an exact match later in the module
    // replaces it.
    if (!base) base = std::string(n.substr(0, n.size() - kElement.size()));
  }
  if (!base) return;
  std::string element_name;
  std::string bare_tag;
  // With the tag kiv-foo and an exact match, the element name is kiv-foo-element and the bare tag
  // foo. Otherwise an interface KivBarElement gives the base KivBar, and Bar goes through the
  // kebab conversion.
  if (exact) {
    element_name = tag + "-element";
    bare_tag = tag.substr(4);
  } else {
    bare_tag = utils::camel_to_kebab_case(std::string_view(*base).substr(3));
    element_name = "kiv-" + bare_tag + "-element";
  }
  const std::string registrar = *base + (state_.register_element ? "ElementRegister" : "ComponentRegister");
  for (const ModuleItem& item : module.body) {
    const Decl* d = utils::item_decl(item);
    const auto* c = d ? d->get_if<ClassDecl>() : nullptr;
    if (c && c->ident.sym.str() == registrar) return;
  }
  ClassDecl decl = state_.register_element
                       ? transforms::make_ios_element_registrar(bare_tag, *base, registrar)
                       : transforms::make_ios_component_registrar(false, element_name, *base, "KivViewComponent",
                                                                  registrar);
  module.body.push_back(ModuleItem(Stmt(Decl(std::move(decl)))));
}

void register_swift_custom_element(Module& module, SwiftCustomElementRegistrar::State state) {
  SwiftCustomElementRegistrar(std::move(state)).visit_mut_module(module);
}

}  // namespace zek::swift
