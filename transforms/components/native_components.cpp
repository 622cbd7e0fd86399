/*
 * Replaces each `export default { ... }` in a module with generated native classes and passes
 * every other item through in its place. For each options object, generate first reads the facts
 * that lie outside the member list (name, view type, expose list, method signatures), then has
 * build_component_members fill the component class. With the new model it also adds the element
 * items for Android or iOS, using up the method copies collected earlier. Problems gather in one
 * Refusals object shared by the whole run, and the first becomes the returned error.
 */
#include "transforms/components/native_components.h"

#include <string>

#include "ast/span.h"
#include "transforms/common/ios_registrars.h"
#include "transforms/common/param_shapes.h"
#include "transforms/common/type_queries.h"
#include "transforms/components/component_members.h"
#include "transforms/components/registration.h"
#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "utils/prop_names.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/case_and_path.h"

namespace zek::components {

using namespace zek::ast;

namespace {

// The text of an options key, where it has one (keys without text are refused by the member
// builder, which reads every key).
std::optional<std::string> key_text(const PropKey& key) { return transforms::prop_name_to_string(key); }

// Gives null for an item that is not a property, which callers take as a sign to skip it.
const Prop* as_prop(const ObjectLitItem& item) {
  const auto* p = item.get_if<Box<Prop>>();
  return p ? &**p : nullptr;
}

// The function of a key-value entry holding a function expression, or of a method entry.
const Function* entry_function(const Prop& p) {
  // The pointer reaches into the options tree and is valid only while that tree stays unchanged.
  // Values other than a function expression, such as an arrow function or a name, give null.
  if (const auto* m = p.get_if<MethodProp>()) return &*m->function;
  if (const auto* kv = p.get_if<KeyValueProp>())
    if (const auto* f = kv->value->get_if<FnExpr>()) return &*f->function;
  return nullptr;
}

const PropKey* entry_key(const Prop& p) {
  if (const auto* m = p.get_if<MethodProp>()) return &m->key;
  if (const auto* kv = p.get_if<KeyValueProp>()) return &kv->key;
  return nullptr;
}

// What the options object says of the component beside its members.
struct ComponentFacts {
  // Kept as written in the options; generate derives the Pascal-case class names from it but
  // registers the component under this text.
  std::string name;
  bool not_recyclable = false;
  // Return type annotated on RVLoad; when absent, the platform's default view is used.
  std::optional<TsType> view_type;
  ExposeList expose;
  List<ClassMethod> methods;  // body-less copies of the exposed methods
};

// Works in two passes, because `expose` may stand after `methods` in the source and must be
// complete before methods are filtered. On repeated keys the first usable name, RVLoad return type
// and methods object win, while a later expose array replaces the earlier one.
ComponentFacts read_facts(const ObjectLit& options, const NativeComponentConfig& config) {
  ComponentFacts f;
  std::optional<std::string> name;
  const ObjectLit* methods = nullptr;
  for (const ObjectLitItem& item : options.props) {
    const Prop* p = as_prop(item);
    const PropKey* key = p ? entry_key(*p) : nullptr;
    auto text = key ? key_text(*key) : std::nullopt;
    if (!text) continue;
    const auto* kv = p->get_if<KeyValueProp>();
    const auto* lit = kv ? kv->value->get_if<Lit>() : nullptr;
    if (*text == "name") {
      // Only a string literal counts; a name given by any other expression leaves the configured
      // default in force.
      if (const auto* s = lit ? lit->get_if<Str>() : nullptr; s && !name) name = std::string(s->value.str());
    } else if (*text == "recyclable") {
      // Only the literal false has an effect; true or a computed value leaves the component
      // recyclable.
      if (const auto* b = lit ? lit->get_if<Bool>() : nullptr; b && !b->value) f.not_recyclable = true;
    } else if (*text == "RVLoad") {
      const Function* fn = entry_function(*p);
      // Copied rather than moved, since the member builder reads the same options afterwards.
      if (fn && fn->return_type && !f.view_type) f.view_type = *(*fn->return_type)->type_ann;
    } else if (*text == "expose") {
      const auto* array = kv ? kv->value->get_if<ArrayLit>() : nullptr;
      if (!array) continue;
      // Makes the list present even if no string follows, so an empty array exposes no methods,
      // unlike a missing key, which exposes all of them. Non-string elements are passed over:
      // ["play", x] exposes just play.
      f.expose.emplace();
      for (const auto& elem : array->elems) {
        const auto* e = elem ? elem->expr->get_if<Lit>() : nullptr;
        if (const auto* s = e ? e->get_if<Str>() : nullptr) f.expose->emplace_back(s->value.str());
      }
    } else if (*text == "methods") {
      if (const auto* object = kv ? kv->value->get_if<ObjectLit>() : nullptr; object && !methods) methods = object;
    }
  }
  f.name = name ? *name : config.default_name;
  if (!methods) return f;
  for (const ObjectLitItem& item : methods->props) {
    const Prop* p = as_prop(item);
    const Function* fn = p ? entry_function(*p) : nullptr;
    auto text = fn ? key_text(*entry_key(*p)) : std::nullopt;
    if (!text || !exposes(f.expose, *text)) continue;
    // The copy has parameters but no body; make_element_method supplies a forwarding body later,
    // and on iOS the same copy also serves as a protocol signature.
    Function copy = function(fn->params, std::nullopt);
    copy.decorators = fn->decorators;
    copy.type_params = fn->type_params;
    copy.return_type = fn->return_type;
    copy.span = fn->span;
    copy.is_generator = fn->is_generator;
    copy.is_async = fn->is_async;
    copy.is_throws = fn->is_throws;
    f.methods.push_back(method(member_key(*text, utils::object_entry_span(item)), std::move(copy)));
  }
  return f;
}

// Every target other than Swift gets the Android view here, including those generate refuses
// later.
TsType default_view_type(TargetLanguage target) {
  if (target == TargetLanguage::Swift) return type_ref("UIView");
  return TsType(TsTypeRef{SourceSpan(), tk::make_ts_entity_name("android.view.View"), std::nullopt});
}

ClassMember constructor(List<Param> params) {
  List<ExprOrSpread> args;
  // The super call's arguments must be built before the loop below moves the parameters away.
  // Reading each pattern as a plain binding relies on make_typed_param, which produces nothing
  // else.
  for (const Param& p : params) args.push_back(tk::arg(Box<Expr>(name_ident(p.pat.as<BindingIdent>().id.sym.str()))));
  List<CtorParam> ctor_params;
  for (Param& p : params) ctor_params.push_back(CtorParam(std::move(p)));
  return ClassMember(Constructor{.span = SourceSpan(),
                                 .key = PropKey(name_ident("constructor")),
                                 .params = std::move(ctor_params),
                                 .super_expr = CallExpr{SourceSpan(), CallTarget(Super{SourceSpan()}), std::move(args), std::nullopt},
                                 .body = std::nullopt,
                                 .accessibility = std::nullopt,
                                 .is_optional = false,
                                 .is_override = false,
                                 .decorators = {}});
}

// The two models differ in shape: the new one passes two non-null parameters on to super, the old
// one three nullable ones.
ClassMember component_constructor(bool new_model) {
  List<Param> params;
  if (new_model) {
    params.push_back(make_typed_param("proxy", "PageProxy", false, false));
    params.push_back(make_typed_param("componentData", "IComponentData", false, false));
  } else {
    params.push_back(make_typed_param("instance", "KivSDKInstance", true, false));
    params.push_back(make_typed_param("parent", "AbsVContainer", true, true));
    params.push_back(make_typed_param("componentData", "AbsComponentData", true, true));
  }
  return constructor(std::move(params));
}

ModuleItem export_default_class(std::string_view name, Class cls) {
  return ModuleItem(ModuleDecl(ExportDefaultDecl{SourceSpan(), DefaultExportDecl(ClassExpr{name_ident(name), Box<Class>(std::move(cls))})}));
}

// Kotlin: `export class PElement extends DomNode` with the forwarding methods.
ModuleItem android_element_class(const NativeComponentConfig& config, const std::string& n, const std::string& p,
                                 ComponentFacts& facts) {
  Class cls = class_shape();
  cls.super_class = name_expr("DomNode");
  // The override is written only when the options say recyclable: false; otherwise the element
  // inherits whatever DomNode defines.
  if (facts.not_recyclable) {
    ClassProp recycler = prop("isRecycler");
    recycler.value = bool_expr(false);
    recycler.type_ann = type_ann(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsBooleanKeyword}));
    recycler.is_override = true;
    recycler.readonly = true;
    cls.body.push_back(ClassMember(std::move(recycler)));
  }
  List<Param> params;
  params.push_back(make_typed_param("data", "INodeData", false, false));
  params.push_back(make_typed_param("pageNode", "PageNode", false, false));
  cls.body.push_back(constructor(std::move(params)));
  // The unprefixed name is passed because the cast targets the component class. With the prefix
  // on, a component named video gets the element class KivVideoElement, whose methods cast to
  // VideoComponent. The method copies are moved out, so facts.methods is spent afterwards.
  for (ClassMethod& m : facts.methods)
    if (auto made = make_element_method(n, config.element_body_flag, std::move(m), make_kotlin_element_method_body))
      cls.body.push_back(std::move(*made));
  if (!config.default_styles.empty()) cls.body.push_back(make_default_style_method(config.default_styles));
  Ident ident = name_ident(p + "Element");
  // The mark sets this declared identifier apart from others with the same text that do not carry
  // it.
  ident.span = SourceSpan(SourcePos(), SourcePos(), HygieneContext::empty().apply_mark(config.element_mark));
  return export_decl_item(Decl(class_decl(std::move(ident), std::move(cls))));
}

// Swift: the element protocol, its implementation and the registration class.
void ios_element_items(const NativeComponentConfig& config, const std::string& n, const std::string& tag,
                       ComponentFacts& facts, List<ModuleItem>& out) {
  const std::string component = n + "Component";
  // The signatures are copied first, because the loop that builds the implementation class moves
  // the same methods out. Swapping the two would leave the protocol reading moved-from functions.
  List<TsInterfaceMember> signatures;
  for (const ClassMethod& m : facts.methods) {
    const Function& fn = *m.function;
    signatures.push_back(TsInterfaceMember(TsMethodSignature{.span = SourceSpan(),
                                                             .readonly = false,
                                                             .key = Box<Expr>(m.key.as<Ident>()),
                                                             .computed = false,
                                                             .optional = false,
                                                             .is_override = false,
                                                             .params = transforms::params_to_ts_fn_params(fn.params),
                                                             .type_ann = fn.return_type,
                                                             .type_params = fn.type_params}));
  }
  List<TsExprWithTypeArgs> extends;
  extends.push_back(TsExprWithTypeArgs{SourceSpan(), name_expr("JSExport"), std::nullopt});
  // The prefix setting plays no part on iOS: video gives VideoElement, VideoElementImpl and
  // VideoComponentRegister.
  Box<TsInterfaceDecl> protocol(TsInterfaceDecl{SourceSpan(), name_ident(n + "Element"), false, std::nullopt,
                                                std::move(extends), TsInterfaceBody{SourceSpan(), std::move(signatures)}});
  out.push_back(export_decl_item(Decl(std::move(protocol))));

  Class impl = class_shape();
  impl.decorators.push_back(tk::make_call_with_ident_arg("objc", n + "ElementImpl"));
  impl.decorators.push_back(Decorator{SourceSpan(), name_expr("objcMembers")});
  impl.super_class = name_expr("KivElementImpl");
  impl.implements.push_back(TsExprWithTypeArgs{SourceSpan(), name_expr(n + "Element"), std::nullopt});
  // A read-only property with a getter returning this.component cast to the component class. The
  // forwarding bodies from make_swift_element_method_body refer to it by this exact name, so the
  // two must change together.
  ClassProp target = prop("targetComponent");
  target.readonly = true;
  target.type_ann = type_ann(type_ref(component));
  List<Stmt> getter_body;
  Box<Expr> cast(TsAsExpr{SourceSpan(), false, member_expr(tk::this_expr(SourceSpan()), "component"),
                          Box<TsType>(type_ref(component))});
  getter_body.push_back(tk::return_stmt(SourceSpan(), std::move(cast)));
  target.getter = method("get", function(List<Param>(), block(std::move(getter_body))), MethodKind::Getter);
  impl.body.push_back(ClassMember(std::move(target)));
  for (ClassMethod& m : facts.methods)
    if (auto made = make_element_method(n, config.element_body_flag, std::move(m), make_swift_element_method_body))
      impl.body.push_back(std::move(*made));
  if (!config.default_styles.empty()) impl.body.push_back(make_default_style_method(config.default_styles));
  out.push_back(export_decl_item(Decl(class_decl(name_ident(n + "ElementImpl"), std::move(impl)))));

  out.push_back(export_decl_item(Decl(transforms::make_ios_component_registrar(false, tag, n, component, n + "ComponentRegister"))));
}

void generate(const NativeComponentConfig& config, ObjectLit& options, SourceSpan span, List<ModuleItem>& out,
              Refusals& refusals) {
  // Comes before everything else because the class names, view type and expose list below all
  // depend on it.
  ComponentFacts facts = read_facts(options, config);
  const std::string n = utils::to_pascal_case(facts.name);
  // The prefix reaches only the Android element class and its registration; the component class
  // keeps the plain name.
  const std::string p = config.kiv_prefix ? "Kiv" + n : n;
  const std::string component = n + "Component";
  TsType view = facts.view_type ? std::move(*facts.view_type) : default_view_type(config.target);

  Class cls = class_shape();
  if (config.target == TargetLanguage::Kotlin) cls.body.push_back(component_constructor(config.new_model));
  // The request holds a reference to facts.expose, so facts must stay alive and its list untouched
  // until the members are built.
  MemberRequest request{.is_top = true, .expose = facts.expose, .target = config.target, .new_model = config.new_model};
  for (ClassMember& m : build_component_members(options.props, request, refusals)) cls.body.push_back(std::move(m));
  if (config.target == TargetLanguage::Swift && config.new_model) {
    cls.decorators.push_back(tk::make_call_with_ident_arg("objc", component));
    cls.decorators.push_back(Decorator{SourceSpan(), name_expr("objcMembers")});
  }
  // The Android registration lives in the companion; an iOS component registers through its
  // registration class instead.
  if (config.new_model && config.target == TargetLanguage::Kotlin) {
    ClassProp name = prop("name");
    name.value = str_expr(facts.name);
    cls.companion.push_back(ClassMember(std::move(name)));
    List<Stmt> registration;
    // The name passed here has to match the class android_element_class declares, so both are
    // formed from p plus Element.
    registration.push_back(make_component_register_stmt(facts.name, component, p + "Element"));
    cls.companion.push_back(ClassMember(StaticBlock{SourceSpan(), block(std::move(registration))}));
  }
  for (const Atom& i : config.implements)
    cls.implements.push_back(TsExprWithTypeArgs{SourceSpan(), name_expr(i.str()), std::nullopt});
  cls.super_class = name_expr(config.base_class);
  List<Box<TsType>> view_arg;
  view_arg.push_back(Box<TsType>(std::move(view)));
  // This type argument is also one of the marks by which is_native_component_class recognises a
  // component class.
  cls.super_type_params = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(view_arg)});
  out.push_back(export_default_class(component, std::move(cls)));

  // The old model ends with the component class alone. The new one adds one more item for Kotlin
  // and three for Swift.
  if (!config.new_model) return;
  switch (config.target) {
    case TargetLanguage::Kotlin:
      out.push_back(android_element_class(config, n, p, facts));
      return;
    case TargetLanguage::Swift:
      ios_element_items(config, n, facts.name, facts, out);
      return;
    default:
      // The component class is already in the output at this point; the recorded refusal is what
      // makes the whole transform return an error.
      refusals.add("internal error: entered unreachable code: Unsupported target language: " +
                       std::string(target_language_name(config.target)),
                   span);
  }
}

}  // namespace

std::expected<void, Diagnostic> transform_native_components(const NativeComponentConfig& config, List<ModuleItem>& items) {
  Refusals refusals;
  List<ModuleItem> out;
  out.reserve(items.size());
  for (ModuleItem& item : items) {
    auto* md = item.get_if<ModuleDecl>();
    auto* def = md ? md->get_if<ExportDefaultExpr>() : nullptr;
    auto* options = def ? def->expr->get_if<ObjectLit>() : nullptr;
    // An item stays as it is unless it is a default export whose expression is directly an object
    // literal.
    if (!options) {
      out.push_back(std::move(item));
      continue;
    }
    generate(config, *options, def->span, out, refusals);
  }
  // The list is replaced before refusals are checked, so after an error the caller's items already
  // hold the generated classes. Later refusals are dropped in favour of the first.
  items = std::move(out);
  if (auto first = refusals.first()) return std::unexpected(std::move(*first));
  return {};
}

}  // namespace zek::components
