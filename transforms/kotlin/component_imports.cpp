/*
 * Appends the imports a native component needs to a module that mentions ZEKComponent or
 * ZEKContainer. A finder walks the items and sets one flag per name; if either is set, the shared
 * component imports follow, then one of two runtime tables chosen by `app_x_runtime_`. With
 * neither flag set, the module is left untouched.
 */
#include "transforms/kotlin/component_imports.h"

#include <string_view>
#include <utility>

#include "transforms/toolkit/syntax_builders.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

using Import = std::pair<std::string_view, std::string_view>;  // name, source

// Pairs are imported in the order listed, after the component package's own imports.
constexpr Import kAppXRuntime[] = {
    {"PageProxy", "io.tarvex.kivapp.appframe.PageProxy"},
    {"IComponentData", "io.tarvex.kivapp.ui.component.IComponentData"},
    {"DomNode", "io.tarvex.kivapp.dom.node.DomNode"},
    {"PageNode", "io.tarvex.kivapp.dom.node.PageNode"},
    {"INodeData", "io.tarvex.kivapp.interfaces.INodeData"},
    {"KivSDKEngine", "io.tarvex.kivapp.KivSDKEngine"},
};

constexpr Import kOlderRuntime[] = {
    {"JSMethod", "com.taobao.weex.annotation.JSMethod"},
    {"WXComponentProp", "com.taobao.weex.ui.component.WXComponentProp"},
    {"KivSDKInstance", "io.tarvex.feature.kivapp.KivSDKInstance"},
    {"AbsComponentData", "io.tarvex.feature.kivapp.ui.action.AbsComponentData"},
    {"AbsVContainer", "io.tarvex.feature.kivapp.ui.component.AbsVContainer"},
};

}  // namespace

void ComponentBaseFinder::visit_ident(const Ident& n) {
  // The flags only ever go from false to true, so the comparison is skipped once a name has been
  // found.
  if (!uses_component && n.sym.str() == "ZEKComponent") uses_component = true;
  if (!uses_container && n.sym.str() == "ZEKContainer") uses_container = true;
}

void KotlinComponentImports::visit_mut_module_items(List<ModuleItem>& items) {
  ComponentBaseFinder finder;
  // The finder starts from this object's flags, so a flag set beforehand brings in its imports
  // even if the name does not occur in the items.
  finder.uses_component = uses_component;
  finder.uses_container = uses_container;
  visit::visit_with(items, finder);
  uses_component = finder.uses_component;
  uses_container = finder.uses_container;
  if (!uses_component && !uses_container) return;
  // Appending starts only after the walk, so the finder never sees the names added here. For a
  // module that mentions just ZEKContainer this makes 1 + 1 + 2 imports plus 6 from the first
  // table, 10 in all, or 9 with the second table's 5.
  items.push_back(toolkit::make_import_decl(std::nullopt, "io.tarvex.zek.component.*"));
  if (uses_component) items.push_back(toolkit::make_import_decl("ZEKComponent", "io.tarvex.zek.component.ZEKComponent"));
  if (uses_container) items.push_back(toolkit::make_import_decl("ZEKContainer", "io.tarvex.zek.component.ZEKContainer"));
  items.push_back(toolkit::make_import_decl("ZEKSize", "io.tarvex.zek.component.ZEKSize"));
  items.push_back(toolkit::make_import_decl("ZEKMeasureMode", "io.tarvex.zek.component.ZEKMeasureMode"));
  if (app_x_runtime_) {
    for (const auto& [name, source] : kAppXRuntime) items.push_back(toolkit::make_import_decl(name, source));
  } else {
    for (const auto& [name, source] : kOlderRuntime) items.push_back(toolkit::make_import_decl(name, source));
  }
}

void add_component_imports(Module& module, bool app_x_runtime) {
  KotlinComponentImports pass(app_x_runtime);
  pass.visit_mut_module_items(module.body);
}

}  // namespace zek::kotlin
