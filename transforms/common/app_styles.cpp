/*
 * Builds one assignment statement out of fresh syntax nodes and puts it ahead of everything else
 * in the module. The type helpers work from the inside out, each taking over the boxes or list
 * handed to it, and insert_app_styles_getter wraps the result in an arrow, an assignment and a
 * statement. The nodes carry empty spans because they have no place in the source.
 */
#include "transforms/common/app_styles.h"

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

TsType type_ref(const char* name, List<Box<TsType>> args) {
  Opt<Box<TsTypeParamInstantiation>> params;
  // An empty list leaves the parameters unset, so a plain type name carries no instantiation node.
  if (!args.empty()) params = make_box(TsTypeParamInstantiation{SourceSpan(), std::move(args)});
  return TsTypeRef{SourceSpan(), TsEntityName(Ident{SourceSpan(), Atom(name), false}), std::move(params)};
}

Box<TsType> keyword(TsKeywordKind kind) { return make_box(TsType(TsKeywordType{SourceSpan(), kind})); }

// Map<string, T>
TsType string_map(TsType value) {
  List<Box<TsType>> args;
  args.push_back(keyword(TsKeywordKind::TsStringKeyword));
  args.push_back(make_box(std::move(value)));
  return type_ref("Map", std::move(args));
}

// Map<string, Map<string, Map<string, any>>>: class name, then selector, then property.
TsType styles_map_type() { return string_map(string_map(string_map(*keyword(TsKeywordKind::TsAnyKeyword)))); }

Box<Expr> member_path(std::string_view obj, const char* prop) {
  return tk::member({.span = {}, .obj = tk::ident_expr({.span = {}, .name = Atom(obj)}), .prop = Atom(prop)});
}

}  // namespace

void insert_app_styles_getter(std::string_view app_class, List<ModuleItem>& items) {
  Box<Expr> getter = tk::arrow({.span = {}, .params = {}, .body = ArrowBody(member_path(app_class, "styles"))});
  // The builder hands back a general expression, so the return type is set on the arrow inside it.
  getter->as<ArrowExpr>().return_type = make_box(TsTypeAnn{SourceSpan(), make_box(styles_map_type())});
  Box<Expr> assign = tk::assign({.span = {},
                                 .op = AssignOperator::Assign,
                                 .left = member_path("__kivConfig", "getAppStyles"),
                                 .right = std::move(getter)});
  // Existing items move back by one, so indexes taken before the call no longer fit.
  items.insert(items.begin(), tk::item(tk::expr_stmt({}, std::move(assign))));
}

}  // namespace zek::transforms
