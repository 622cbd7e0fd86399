/*
 * Appends the application class and the getApp function to the end of a module. generate_app_class
 * derives the class names from the prefix, looks in the module for a global data class, builds the
 * app class member by member and then pushes class and function in that order. Both vm getters
 * come from build_app_vm_getter_prop, which takes its type name from app_component_class_name, so
 * a getter's declared type and the cast in its body agree.
 */
#include "transforms/pages/app_class.h"

#include "transforms/common/dollar_idents.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/generated_code.h"
#include "transforms/pages/kvue_file_pass.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// A class declaration named `name` at the top of the module (an exported one does not count).
bool declares_class(const List<ModuleItem>& body, std::string_view name) {
  for (const ModuleItem& item : body) {
    const auto* stmt = item.get_if<Stmt>();
    const auto* decl = stmt ? stmt->get_if<Decl>() : nullptr;
    const auto* cls = decl ? decl->get_if<ClassDecl>() : nullptr;
    if (cls && cls->ident.sym.str() == name) return true;
  }
  return false;
}

Box<Expr> cast(Box<Expr> expr, TsType type) { return Box<Expr>(TsAsExpr{SourceSpan(), false, std::move(expr), Box<TsType>(std::move(type))}); }

}  // namespace

std::string app_component_class_name(const std::optional<std::string>& prefix) {
  // The name is asked of kvue_class_name with a request for an App file, so the prefix rule stays
  // in one place, the Kiv case included.
  KvueFileRequest app;
  app.class_name_base = "App";
  app.class_name_prefix = prefix;
  app.kind = ComponentKind::App;
  return kvue_class_name(app);
}

ClassProp build_app_vm_getter_prop(std::string_view name, const std::optional<std::string>& prefix) {
  const std::string app = app_component_class_name(prefix);
  ClassProp p = components::prop(name);
  p.type_ann = Box<TsTypeAnn>(tk::make_optional_type_ann(app));
  List<Stmt> body;
  // The cast needs a type of its own: the annotation made above already belongs to the property,
  // so the same type is built again from the same name.
  body.push_back(tk::return_stmt(SourceSpan(), cast(components::call_expr(components::name_expr("getAppVm"), {}),
                                                    *tk::make_optional_type_ann(app).type_ann)));
  p.getter = components::method("get", components::function(List<Param>(), components::block(std::move(body))),
                                MethodKind::Getter);
  give_getter_property_type(p);
  return p;
}

void generate_app_class(const std::optional<std::string>& prefix, Module& module, TargetLanguage target) {
  // With the prefix Demo the names are DemoKivApp and DemoGlobalData.
  const std::string app_class = format_name_pair("KivApp", prefix);
  const std::string global_data = format_name_pair("GlobalData", prefix);
  const bool has_global_data = declares_class(module.body, global_data);

  Class cls = components::class_shape();
  cls.body.push_back(ClassMember(build_app_vm_getter_prop("vm", prefix)));
  // The Swift road renames `$` names (`$vm` -> `__$$vm`) before this step runs, in the user's
  // code too: the member takes the name their reads of it have by then.
  cls.body.push_back(ClassMember(build_app_vm_getter_prop(target == TargetLanguage::Swift ? std::string(transforms::kSwiftDollarPrefix) + "$vm" : "$vm", prefix)));
  // The field's initializer constructs the class by name, so the field is made only when the
  // module declares that class.
  if (has_global_data) {
    Ident data_class = components::name_ident(global_data);
    // The fresh mark gives this reference a hygiene context of its own, different from that of
    // other identifiers with the same spelling.
    data_class.span = SourceSpan(SourcePos(), SourcePos(), HygieneContext::empty().apply_mark(HygieneMark::fresh()));
    ClassProp data = components::prop("globalData");
    data.value = tk::new_expr({.span = SourceSpan(), .callee = Box<Expr>(std::move(data_class)), .args = {}});
    cls.body.push_back(ClassMember(std::move(data)));
  }
  // Kotlin names the base's constructor call; Swift names the base class alone.
  cls.super_class = target == TargetLanguage::Swift ? components::name_expr("KivAppImpl")
                                                    : components::call_expr(components::name_expr("KivAppImpl"), {});
  module.body.push_back(components::decl_item(Decl(components::class_decl(components::name_ident(app_class), std::move(cls)))));

  List<Stmt> body;
  // The cast and the return type both use app_class, the name just declared, so a prefix changes
  // the three together.
  body.push_back(tk::return_stmt(SourceSpan(), cast(components::call_expr(components::name_expr("getKivApp"), {}),
                                                    components::type_ref(app_class))));
  Function fn = components::function(List<Param>(), components::block(std::move(body)));
  fn.return_type = components::type_ann(components::type_ref(app_class));
  module.body.push_back(components::decl_item(Decl(FnDecl{components::name_ident("getApp"), false, Box<Function>(std::move(fn))})));
}

}  // namespace zek::pages
