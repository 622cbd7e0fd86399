#pragma once
// The template and style compilers put a kvue component's style table and render function
// beside it as top-level declarations: `const <C>Styles = [...]` and `function <C>Render(...)`.
// The file pass takes out those of the class C it generates (and only those: a module's own
// XStyles or XRender that no generated class names stays as written) and turns them into the
// class's static style members and its $render method.
#include <optional>
#include <string>
#include <string_view>

#include "ast/nodes.h"

namespace zek::pages {

struct StyleRenderCollection {
  // The names claimed: C + "Styles" and C + "Render". Empty when no class is generated.
  std::string style_name;
  std::string render_name;
  // The array of the last `const <C>Styles = [...]` and the last `function <C>Render`.
  std::optional<ast::Expr> styles;
  std::optional<ast::Function> render;
};

// Removes the claimed style constant and render function from `body`, keeping their values.
void collect_style_and_render_decls(StyleRenderCollection& collection, ast::List<ast::ModuleItem>& body);
// False when the item is a claimed declaration, its value moved into the collection.
bool take_style_or_render_decl(StyleRenderCollection& collection, ast::ModuleItem& item);

// Map<string, Map<string, Map<string, any>>>
ast::TsTypeAnn make_styles_map_type_ann();
// A static style member: `styles` is a lazily computed readonly property
// (@by("lazy") static readonly styles: T = value); any other name a static getter of the value.
ast::ClassMember make_static_style_member(std::string_view name, ast::Expr value, ast::TsTypeAnn type);

}  // namespace zek::pages
