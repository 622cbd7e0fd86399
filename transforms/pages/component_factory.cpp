/*
 * Builds the declaration `const <class>Class = new CreateVueComponent(...)`, or `new
 * CreateVueAppComponent(...)` for an app, as syntax tree nodes. The constructor call gets three
 * arguments: the Java class object, an arrow function returning the options object, and an arrow
 * function that creates an instance. Option values are mostly references to static members of the
 * class, so the class body is searched to decide between such a reference and a default. The small
 * helpers above the builder each produce one fragment, and the setup wrapper is added only when
 * the request says the class has a setup.
 */
#include "transforms/pages/component_factory.h"

#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::pages {

using namespace zek::ast;
using components::bool_expr;
using components::member_expr;
using components::name_expr;
using components::str_expr;
using components::type_ann;
using components::type_ref;

namespace {

Box<Expr> new_map() {
  return tk::new_expr({.span = SourceSpan(), .callee = name_expr("Map"), .args = List<ExprOrSpread>()});
}

ObjectLitItem entry(std::string_view key, Box<Expr> value) {
  return ObjectLitItem(Box<Prop>(Prop(KeyValueProp{PropKey(components::name_ident(key)), std::move(value)})));
}

// `Component` leaves the switch by `break` and shares the final return, so every path yields a
// string.
const char* kind_text(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::App: return "app";
    case ComponentKind::Page: return "page";
    case ComponentKind::Component: break;
  }
  return "component";
}

// Null stands for `None` and tells the caller to leave the `styleIsolation` entry out altogether.
const char* isolation_member(StyleIsolation isolation) {
  switch (isolation) {
    case StyleIsolation::Isolated: return "Isolated";
    case StyleIsolation::App: return "App";
    case StyleIsolation::AppAndPage: return "AppAndPage";
    case StyleIsolation::None: break;
  }
  return nullptr;
}

Param typed_param(std::string_view name, std::string_view type) {
  return components::param(Pat(BindingIdent{components::name_ident(name), type_ann(type_ref(type))}));
}

// function (props: ComponentPublicInstance, ctx: SetupContext): any? { return C.setup(props as C, ctx); }
Box<Expr> setup_function(const std::string& c, unsigned count, bool vapor) {
  // The wrapper declares and forwards only as many arguments as `count` asks for: 0 gives
  // `C.setup()`, 1 passes the first argument, and 2 or more also pass `ctx`.
  List<Param> params;
  List<ExprOrSpread> args;
  if (count >= 1) {
    // In vapor mode the first parameter is a `KivDocument` passed on as it is; otherwise it
    // arrives as the general instance type and has to be cast to the class.
    if (vapor) {
      params.push_back(typed_param("document", "KivDocument"));
      args.push_back(tk::arg(name_expr("document")));
    } else {
      params.push_back(typed_param("props", "ComponentPublicInstance"));
      args.push_back(tk::arg(Box<Expr>(TsAsExpr{SourceSpan(), false, name_expr("props"), Box<TsType>(type_ref(c))})));
    }
  }
  if (count >= 2) {
    params.push_back(typed_param("ctx", "SetupContext"));
    args.push_back(tk::arg(name_expr("ctx")));
  }
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), components::call_expr(member_expr(name_expr(c), "setup"), std::move(args))));
  Function fn = components::function(std::move(params), components::block(std::move(body)));
  fn.return_type = Box<TsTypeAnn>(tk::make_optional_any_type_ann());
  return Box<Expr>(FnExpr{std::nullopt, Box<Function>(std::move(fn))});
}

}  // namespace

// Returns the reference `C.name`, not the property's initializer. Only static properties with a
// plain identifier key match; instance properties and other key forms give nullopt.
std::optional<Expr> find_static_class_prop(std::string_view name, const List<ClassMember>& members,
                                           std::string_view class_name) {
  for (const ClassMember& m : members) {
    const auto* p = m.get_if<ClassProp>();
    const auto* key = p ? p->key.get_if<Ident>() : nullptr;
    if (key && p->is_static && key->sym.str() == name) return std::move(*member_expr(name_expr(class_name), name));
  }
  return std::nullopt;
}

ModuleItem build_component_factory_decl(FactoryRequest r) {
  const std::string& c = r.class_name;
  const bool app = r.kind == ComponentKind::App;
  // The fallback is an already built node, so it is constructed even when the static property is
  // found and then dropped.
  auto static_or = [&](std::string_view name, Box<Expr> fallback) {
    if (auto found = find_static_class_prop(name, r.members, c)) return Box<Expr>(std::move(*found));
    return fallback;
  };
  auto of_class = [&](std::string_view name) { return member_expr(name_expr(c), name); };

  List<ObjectLitItem> options;
  options.push_back(entry("type", str_expr(kind_text(r.kind))));
  options.push_back(entry("name", static_or("name", str_expr(""))));
  // From here to `components`, an app gets fixed literals while pages and components read
  // `C.<name>` without looking in `r.members`, so the class must supply those statics by the time
  // the options function runs.
  options.push_back(entry("inheritAttrs", app ? bool_expr(true) : of_class("inheritAttrs")));
  options.push_back(entry("inject", app ? new_map() : of_class("inject")));
  options.push_back(entry("props", app ? new_map() : of_class("props")));
  options.push_back(entry("propsNeedCastKeys", app ? Box<Expr>(ArrayLit{SourceSpan(), {}}) : of_class("propsNeedCastKeys")));
  options.push_back(entry("emits", app ? new_map() : of_class("emits")));
  options.push_back(entry("components", app ? new_map() : of_class("components")));
  options.push_back(entry("styles", static_or("styles", new_map())));
  if (const char* member = isolation_member(r.style_isolation))
    options.push_back(entry("styleIsolation", member_expr(name_expr("KivSharedDataComponentStyleIsolation"), member)));
  // A list that is present but empty still emits `externalClasses: []`; only an absent one omits
  // the entry.
  if (r.external_classes) {
    List<Opt<ExprOrSpread>> names;
    for (const Atom& a : *r.external_classes) names.push_back(tk::arg(str_expr(a.str())));
    options.push_back(entry("externalClasses", Box<Expr>(ArrayLit{SourceSpan(), std::move(names)})));
  }
  if (r.built_in) options.push_back(entry("__isBuiltIn", bool_expr(true)));
  // Declaring a static `vapor` property is enough, as its value is not read. This must be known
  // before the setup entry is built, because it selects the wrapper's first parameter.
  const bool vapor = find_static_class_prop("vapor", r.members, c).has_value();
  if (vapor) options.insert(options.begin(), entry("vapor", bool_expr(true)));
  if (r.has_setup) options.push_back(entry("setup", setup_function(c, r.setup_param_count, vapor)));

  Box<Expr> class_object =
      components::call_expr(member_expr(name_expr("ZEKAndroid"), "getJavaClass"), tk::args(name_expr(c)));

  Box<Expr> options_as(TsAsExpr{SourceSpan(), false, Box<Expr>(ObjectLit{SourceSpan(), std::move(options)}),
                                Box<TsType>(type_ref("VueComponentOptions"))});
  Box<Expr> options_factory = tk::arrow({.span = SourceSpan(), .params = {}, .body = ArrowBody(std::move(options_as))});
  options_factory->as<ArrowExpr>().return_type = type_ann(type_ref("VueComponentOptions"));

  List<Pat> params;
  params.push_back(tk::binding({.span = SourceSpan(), .name = Atom("instance")}));
  // The factory's parameters and the constructor's arguments differ by kind. App: `(instance) =>
  // new C(instance)`. Page: `(instance, renderer) => new C(instance, renderer)`. Component:
  // `(instance, renderer) => new C(instance)`, accepting the renderer without using it.
  if (!app) params.push_back(tk::binding({.span = SourceSpan(), .name = Atom("renderer")}));
  List<ExprOrSpread> ctor_args;
  ctor_args.push_back(tk::arg(name_expr("instance")));
  if (r.kind == ComponentKind::Page) ctor_args.push_back(tk::arg(name_expr("renderer")));
  Box<Expr> instance =
      tk::new_expr({.span = SourceSpan(), .callee = name_expr(c), .args = std::move(ctor_args)});
  Box<Expr> instance_factory = tk::arrow({.span = SourceSpan(), .params = std::move(params), .body = ArrowBody(std::move(instance))});
  instance_factory->as<ArrowExpr>().return_type = type_ann(type_ref(c));

  Box<Expr> factory = tk::new_expr({.span = SourceSpan(),
                                    .callee = name_expr(app ? "CreateVueAppComponent" : "CreateVueComponent"),
                                    .args = tk::args(std::move(class_object), std::move(options_factory),
                                                     std::move(instance_factory))});
  // The constant's name is the class name plus `Class`, so `Foo` gives `FooClass`.
  return tk::item(tk::var_decl({.span = SourceSpan(),
                                .kind = VarDeclKind::Const,
                                .name = tk::binding({.span = SourceSpan(), .name = Atom(c + "Class")}),
                                .init = std::move(factory)}));
}

}  // namespace zek::pages
