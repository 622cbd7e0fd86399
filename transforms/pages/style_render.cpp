/*
 * Splits a module's top-level statements into those that stay and the claimed declarations, then
 * offers builders for the class members made from them. Capture and removal share one pass: the
 * per-item function moves a value into the collection, and its false result makes the collector
 * erase that item. The member builders don't touch the collection; they take the value and type as
 * arguments.
 */
#include "transforms/pages/style_render.h"

#include "ast/placeholders.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/generated_code.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// An empty claim matches nothing, so when no class is generated every declaration stays in the
// body.
bool claimed(const std::string& claim, const Atom& name) { return !claim.empty() && name.str() == claim; }

}  // namespace

bool take_style_or_render_decl(StyleRenderCollection& c, ModuleItem& item) {
  auto* stmt = item.get_if<Stmt>();
  auto* decl = stmt ? stmt->get_if<Decl>() : nullptr;
  if (!decl) return true;
  if (auto* var = decl->get_if<Box<VarDecl>>()) {
    VarDecl& v = **var;
    // Taking the item removes the whole statement, so a `const` with several declarators stays;
    // otherwise its other bindings would be lost.
    if (v.kind != VarDeclKind::Const || v.declare || v.decls.size() != 1) return true;
    VarDeclarator& d = v.decls.front();
    const auto* id = d.name.get_if<BindingIdent>();
    if (!id || !d.init || !(*d.init)->is<ArrayLit>() || !claimed(c.style_name, id->id.sym)) return true;
    // The exchange leaves a placeholder node in the item until the caller erases it.
    c.styles = std::exchange(**d.init, placeholder_expr());
    return false;
  }
  if (auto* fn = decl->get_if<FnDecl>()) {
    if (!claimed(c.render_name, fn->ident.sym)) return true;
    c.render = std::exchange(*fn->function, components::function(List<Param>(), std::nullopt));
    return false;
  }
  return true;
}

void collect_style_and_render_decls(StyleRenderCollection& c, List<ModuleItem>& body) {
  std::erase_if(body, [&c](ModuleItem& item) { return !take_style_or_render_decl(c, item); });
}

TsTypeAnn make_styles_map_type_ann() {
  // Each call wraps its argument as the value type of one more string-keyed Map, so `any` ends up
  // three levels deep.
  auto map_of = [](TsType value) {
    return TsType(TsTypeRef{SourceSpan(), TsEntityName(components::name_ident("Map")),
                            Box<TsTypeParamInstantiation>(tk::make_string_keyed_type_args(std::move(value)))});
  };
  TsType any(TsKeywordType{SourceSpan(), TsKeywordKind::TsAnyKeyword});
  return TsTypeAnn{SourceSpan(), Box<TsType>(map_of(map_of(map_of(std::move(any)))))};
}

ClassMember make_static_style_member(std::string_view name, Expr value, TsTypeAnn type) {
  ClassProp p = components::prop(name);
  p.is_static = true;
  p.type_ann = Box<TsTypeAnn>(std::move(type));
  if (name == "styles") {
    p.value = Box<Expr>(std::move(value));
    p.decorators.push_back(utils::by_decorator("lazy"));
    p.readonly = true;
  } else {
    p.getter = make_getter_method(std::move(value), true);
    give_getter_property_type(p);
  }
  return ClassMember(std::move(p));
}

}  // namespace zek::pages
