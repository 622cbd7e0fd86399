#pragma once
// The declaration that hands a generated component class C to the runtime library:
//   const CClass = new CreateVueComponent(ZEKAndroid.getJavaClass(C),
//       (): VueComponentOptions => ({ type: "page", name: C.name, ... } as VueComponentOptions),
//       (instance, renderer): C => new C(instance, renderer));
// (CreateVueAppComponent for the App file, whose options carry literal defaults: the App class
// gets no static option members.)
#include <optional>
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "transforms/pages/kvue_kinds.h"

namespace zek::pages {

struct FactoryRequest {
  ComponentKind kind;
  std::string class_name;
  // The class's members as built so far (read for its static name, styles and vapor).
  const ast::List<ast::ClassMember>& members;
  // The options register a root element.
  bool built_in;
  bool has_setup;
  unsigned setup_param_count;
  StyleIsolation style_isolation;
  std::optional<std::vector<Atom>> external_classes;
};

ast::ModuleItem build_component_factory_decl(FactoryRequest request);

// C.name for the first static property `name` (a plain name key) among the members.
std::optional<ast::Expr> find_static_class_prop(std::string_view name, const ast::List<ast::ClassMember>& members,
                                                std::string_view class_name);

}  // namespace zek::pages
