#include "transforms/pages/kvue_file_pass.h"

#include <algorithm>
#include <vector>

#include "ast/span.h"
#include "transforms/components/refusals.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/component_factory.h"
#include "transforms/pages/component_options.h"
#include "transforms/pages/generated_code.h"
#include "transforms/pages/render_setup_members.h"
#include "transforms/pages/style_render.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/case_and_path.h"
#include "utils/decl_ids.h"
#include "visit/visitors.h"

namespace zek::pages {

using namespace zek::ast;
using components::Refusals;

namespace {

const char* base_class(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::App: return "BaseApp";
    case ComponentKind::Page: return "BasePage";
    case ComponentKind::Component: break;
  }
  return "VueComponent";
}

// ---- Swift forms of the generated class
// Swift has no Kotlin compiler annotations (Suppress), its static stored properties are already
// initialised on first use (by("lazy")), and a class object is the type's metatype, T.self,
// not a Java class.

const Ident* decorator_callee(const Decorator& d) {
  const auto* call = d.expr->get_if<CallExpr>();
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  return callee ? (*callee)->get_if<Ident>() : nullptr;
}

bool is_suppress_decorator(const Decorator& d) {
  const Ident* id = decorator_callee(d);
  return id && id->sym.str() == "Suppress";
}

bool is_lazy_decorator(const Decorator& d) {
  const Ident* id = decorator_callee(d);
  if (!id || id->sym.str() != "by") return false;
  const auto& args = d.expr->get_if<CallExpr>()->args;
  if (args.size() != 1) return false;
  const auto* lit = args.front().expr->get_if<Lit>();
  const auto* str = lit ? lit->get_if<Str>() : nullptr;
  return str && str->value.str() == "lazy";
}

bool is_kotlin_only_decorator(const Decorator& d) { return is_suppress_decorator(d) || is_lazy_decorator(d); }

void drop_kotlin_only_decorators(List<ClassMember>& members) {
  for (ClassMember& m : members) {
    if (auto* method = m.get_if<ClassMethod>()) std::erase_if(method->function->decorators, is_kotlin_only_decorator);
    if (auto* prop = m.get_if<ClassProp>()) std::erase_if(prop->decorators, is_kotlin_only_decorator);
  }
}

// a, a.b.c: the dotted text of a name or a member chain of names (walked iteratively: a chain
// may be as long as the source).
std::optional<std::string> dotted_name(const Expr& e) {
  std::vector<std::string_view> parts;
  const Expr* x = &e;
  while (const auto* m = x->get_if<MemberExpr>()) {
    const auto* prop = m->prop.get_if<Ident>();
    if (!prop) return std::nullopt;
    parts.push_back(prop->sym.str());
    x = &*m->obj;
  }
  const auto* id = x->get_if<Ident>();
  if (!id) return std::nullopt;
  std::string out(id->sym.str());
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) out.append(".").append(*it);
  return out;
}

// ZEKAndroid.getJavaClass(T) -> the type T as a value (T.self).
std::optional<std::string> java_class_of(const Expr& e) {
  const auto* call = e.get_if<CallExpr>();
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  const auto* member = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
  const auto* obj = member ? member->obj->get_if<Ident>() : nullptr;
  const auto* prop = member ? member->prop.get_if<Ident>() : nullptr;
  if (!obj || !prop || obj->sym.str() != "ZEKAndroid" || prop->sym.str() != "getJavaClass" || call->args.size() != 1)
    return std::nullopt;
  return dotted_name(*call->args.front().expr);
}

// Rewrites the class objects of the arguments of calls and news: T.self on Swift, the class T
// itself on ArkTS.
class ClassObjects : public visit::VisitMut {
 public:
  explicit ClassObjects(TargetLanguage target) : target_(target) {}
  void visit_mut_call_expr(CallExpr& n) override {
    visit::visit_mut_children_with(n, *this);
    rewrite(n.args);
  }
  void visit_mut_new_expr(NewExpr& n) override {
    visit::visit_mut_children_with(n, *this);
    if (n.args) rewrite(*n.args);
  }

 private:
  void rewrite(List<ExprOrSpread>& args) const {
    for (ExprOrSpread& a : args) {
      auto name = java_class_of(*a.expr);
      if (!name) continue;
      if (target_ == TargetLanguage::ArkTS)
        a.expr = components::name_expr(*name);
      else
        a.expr = tk::make_generic_self_cast(TsType(TsTypeRef{SourceSpan(), tk::make_ts_entity_name(*name), std::nullopt}));
    }
  }
  TargetLanguage target_;
};

// Only what the pass generates: the factory and the root element's registration, never the
// user's own render or setup code.
void use_class_objects(TargetLanguage target, Class& cls, ModuleItem& factory) {
  ClassObjects objects(target);
  for (ClassMember& m : cls.body) {
    auto* method = m.get_if<ClassMethod>();
    const auto* key = method && method->is_static ? method->key.get_if<Ident>() : nullptr;
    if (key && key->sym.str() == "registerComponent") visit::visit_mut_with(m, objects);
  }
  visit::visit_mut_with(factory, objects);
}

void use_swift_forms(Class& cls, ModuleItem& factory) {
  drop_kotlin_only_decorators(cls.body);
  drop_kotlin_only_decorators(cls.companion);
  use_class_objects(TargetLanguage::Swift, cls, factory);
}

// ---- ArkTS forms of the generated class
// ArkTS has no Kotlin compiler annotations either, and a class is a value of its own, which the
// runtime takes where Kotlin hands it a Java class. A static property is initialised when its
// class is, not on first use: a lazy one (the style table) becomes a getter that makes the value
// the first time it is read and keeps it in a private static field, so it is still made once and
// only when asked for.

// private static __$$name: T | null = null;
// static get name(): T { const cached = C.__$$name; if (cached !== null) return cached;
//                        const value = <init>; C.__$$name = value; return value; }
void lazy_getter(std::string_view class_name, ClassProp& p, List<ClassMember>& out) {
  const std::string field = "__$$" + std::string(p.key.as<Ident>().sym.str());
  const TsType& type = *(*p.type_ann)->type_ann;
  ClassProp cache = components::prop(field);
  cache.is_static = true;
  cache.accessibility = AccessModifier::Private;
  cache.type_ann = Box<TsTypeAnn>(tk::make_nullable_type_ann(tk::clone(type)));
  cache.value = tk::null_expr(SourceSpan());
  out.push_back(ClassMember(std::move(cache)));

  auto cached_field = [&] { return components::member_expr(components::name_expr(class_name), field); };
  List<Stmt> body;
  body.push_back(tk::var_decl({.span = SourceSpan(), .kind = VarDeclKind::Const,
                               .name = tk::binding({.span = SourceSpan(), .name = Atom("cached")}),
                               .init = cached_field()}));
  body.push_back(tk::if_stmt({.span = SourceSpan(),
                              .test = tk::bin({.span = SourceSpan(), .op = BinaryOperator::NotEqEq,
                                               .left = components::name_expr("cached"),
                                               .right = tk::null_expr(SourceSpan())}),
                              .cons = tk::return_stmt(SourceSpan(), components::name_expr("cached")),
                              .alt = std::nullopt}));
  body.push_back(tk::var_decl({.span = SourceSpan(), .kind = VarDeclKind::Const,
                               .name = tk::binding({.span = SourceSpan(), .name = Atom("value")}),
                               .init = std::move(*p.value)}));
  body.push_back(tk::expr_stmt(SourceSpan(), tk::assign({.span = SourceSpan(), .op = AssignOperator::Assign,
                                                         .left = cached_field(),
                                                         .right = components::name_expr("value")})));
  body.push_back(tk::return_stmt(SourceSpan(), components::name_expr("value")));
  ClassMethod getter = components::method(
      p.key, components::function(List<Param>(), components::block(std::move(body))), MethodKind::Getter);
  getter.is_static = p.is_static;
  getter.accessibility = p.accessibility;
  getter.function->return_type = Box<TsTypeAnn>(tk::clone(**p.type_ann));
  for (Decorator& d : p.decorators)
    if (!is_lazy_decorator(d)) getter.function->decorators.push_back(std::move(d));
  out.push_back(ClassMember(std::move(getter)));
}

// T? (the nullable of Kotlin and Swift, which the setup function returns) -> T | null.
void nullable_as_union(Box<TsTypeAnn>& ann) {
  auto* optional = ann->type_ann->get_if<TsOptionalType>();
  if (optional) ann = Box<TsTypeAnn>(tk::make_nullable_type_ann(std::move(*optional->type_ann)));
}

// The setup member's type and its function's return type; not the user's code in its body.
void use_arkts_setup_types(ClassProp& p) {
  const auto* key = p.key.get_if<Ident>();
  if (!p.is_static || !key || key->sym.str() != "setup") return;
  auto* fn_type = p.type_ann ? (*p.type_ann)->type_ann->get_if<TsFnOrConstructorType>() : nullptr;
  if (auto* f = fn_type ? fn_type->get_if<TsFnType>() : nullptr) nullable_as_union(f->type_ann);
  auto* fn = p.value ? (*p.value)->get_if<FnExpr>() : nullptr;
  if (fn && fn->function->return_type) nullable_as_union(*fn->function->return_type);
}

// The factory is generated code only: every function of it.
class ArkTsFactoryTypes : public visit::VisitMut {
 public:
  void visit_mut_function(Function& n) override {
    if (n.return_type) nullable_as_union(*n.return_type);
    visit::visit_mut_children_with(n, *this);
  }
};

void use_arkts_forms(std::string_view class_name, Class& cls, ModuleItem& factory) {
  List<ClassMember> members;
  members.reserve(cls.body.size() + 1);
  for (ClassMember& m : cls.body) {
    if (auto* method = m.get_if<ClassMethod>()) std::erase_if(method->function->decorators, is_suppress_decorator);
    auto* p = m.get_if<ClassProp>();
    if (p) {
      std::erase_if(p->decorators, is_suppress_decorator);
      use_arkts_setup_types(*p);
    }
    if (p && p->value && p->type_ann && p->key.is<Ident>() && std::ranges::any_of(p->decorators, is_lazy_decorator)) {
      lazy_getter(class_name, *p, members);
      continue;
    }
    members.push_back(std::move(m));
  }
  cls.body = std::move(members);
  use_class_objects(TargetLanguage::ArkTS, cls, factory);
  ArkTsFactoryTypes types;
  visit::visit_mut_with(factory, types);
}

// ArkTS classes have no property with accessors of its own: a property the pass gave a getter
// (the style tables, the App's global data) or a setter becomes the accessors of its name, which
// read and write what the property would, rather than a bare declaration that loses them.
void use_arkts_accessors(Class& cls) {
  List<ClassMember> members;
  members.reserve(cls.body.size());
  for (ClassMember& m : cls.body) {
    auto* p = m.get_if<ClassProp>();
    if (!p || p->value || (!p->getter && !p->setter)) {
      members.push_back(std::move(m));
      continue;
    }
    List<Decorator> decorators = std::move(p->decorators);
    for (Opt<ClassMethod>* accessor : {&p->getter, &p->setter}) {
      if (!*accessor) continue;
      ClassMethod method = std::move(**accessor);
      method.key = p->key;
      method.is_static = p->is_static;
      method.accessibility = p->accessibility;
      if (method.kind == MethodKind::Getter && !method.function->return_type && p->type_ann)
        method.function->return_type = *p->type_ann;
      for (Decorator& d : decorators) method.function->decorators.push_back(std::move(d));
      decorators.clear();
      members.push_back(ClassMember(std::move(method)));
    }
  }
  cls.body = std::move(members);
}

const char* kind_suffix(ComponentKind kind) {
  switch (kind) {
    case ComponentKind::App: return "App";
    case ComponentKind::Page: return "Page";
    case ComponentKind::Component: break;
  }
  return "Component";
}

bool is_define_call_name(std::string_view name) {
  return name == "defineComponent" || name == "defineApp" || name == "definePage";
}

// A relative path that stays where it is put: not absolute, no ".." segment.
bool stays_inside(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = path.size();
    if (path.substr(i, j - i) == "..") return false;
    i = j + 1;
  }
  return true;
}

// What a definition expression asks for.
enum class Definition { Generate, Drop, Keep };

Definition classify_definition(Box<Expr>& expr, const KvueFileRequest& r, bool unwrap) {
  if (expr->is<ObjectLit>()) return Definition::Generate;
  if (auto* call = expr->get_if<CallExpr>()) {
    auto* callee = call->callee.get_if<Box<Expr>>();
    auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (!id || !is_define_call_name(id->sym.str()) || call->args.empty() || !call->args[0].expr->is<ObjectLit>())
      return Definition::Keep;
    if (unwrap) expr = std::move(call->args[0].expr);
    return Definition::Generate;
  }
  if (const auto* id = expr->get_if<Ident>(); id && r.default_export_name && id->sym.str() == *r.default_export_name)
    return Definition::Drop;
  return Definition::Keep;
}

// The definition an item holds (its expression and span), if any.
struct DefinitionSite {
  Box<Expr>* expr = nullptr;
  SourceSpan span;
};

DefinitionSite definition_site(ModuleItem& item, const KvueFileRequest& r) {
  if (auto* md = item.get_if<ModuleDecl>()) {
    if (auto* def = md->get_if<ExportDefaultExpr>()) return {&def->expr, def->span};
    return {};
  }
  auto* decl = item.as<Stmt>().get_if<Decl>();
  auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
  if (!r.default_export_name || !var || (*var)->decls.size() != 1) return {};
  VarDeclarator& d = (*var)->decls.front();
  const auto* id = d.name.get_if<BindingIdent>();
  if (!id || id->id.sym.str() != *r.default_export_name || !d.init) return {};
  return {&*d.init, d.span};
}

// The typeof of `export type XComponentPublicInstance = InstanceType<typeof x>`, if the item is one.
const TsTypeQuery* instance_query(const ModuleItem& item) {
  const auto* md = item.get_if<ModuleDecl>();
  const auto* ed = md ? md->get_if<ExportDecl>() : nullptr;
  const auto* alias = ed ? ed->decl.get_if<Box<TsTypeAliasDecl>>() : nullptr;
  if (!alias || !(*alias)->id.sym.str().ends_with("ComponentPublicInstance")) return nullptr;
  const auto* ref = (*alias)->type_ann->get_if<TsTypeRef>();
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  if (!name || name->sym.str() != "InstanceType" || !ref->type_params || (*ref->type_params)->params.empty())
    return nullptr;
  return (*ref->type_params)->params.front()->get_if<TsTypeQuery>();
}

// export type XComponentPublicInstance = InstanceType<typeof x>  ->  = the generated class
// (with the "Kiv" prefix the class name ends in the kind: KivComponentsCCComponent).
void retype_instance_alias(ModuleItem& item, const std::string& class_name) {
  if (!instance_query(item)) return;
  auto& alias = item.as<ModuleDecl>().as<ExportDecl>().decl.as<Box<TsTypeAliasDecl>>();
  *alias->type_ann = components::type_ref(class_name);
}

// Whether a top-level item of the module binds `name`: a variable, function or class
// declaration, bare or exported, or an import.
bool module_binds(const List<ModuleItem>& body, std::string_view name) {
  for (const ModuleItem& item : body) {
    if (const auto* md = item.get_if<ModuleDecl>())
      if (const auto* import = md->get_if<ImportDecl>())
        for (const ImportSpec& spec : import->specifiers) {
          const Ident* local = nullptr;
          if (const auto* n = spec.get_if<ImportNamedSpecifier>()) local = &n->local;
          if (const auto* d = spec.get_if<ImportDefaultSpecifier>()) local = &d->local;
          if (const auto* a = spec.get_if<ImportStarAsSpecifier>()) local = &a->local;
          if (local && local->sym.str() == name) return true;
        }
    const Decl* decl = utils::item_decl(item);
    if (!decl) continue;
    if (const auto* c = decl->get_if<ClassDecl>(); c && c->ident.sym.str() == name) return true;
    if (const auto* f = decl->get_if<FnDecl>(); f && f->ident.sym.str() == name) return true;
    if (const auto* v = decl->get_if<Box<VarDecl>>())
      for (const Ident& id : utils::var_binding_idents(**v))
        if (id.sym.str() == name) return true;
  }
  return false;
}

// The variables the module declares at its top with a component definition (an options object,
// or one given to defineComponent and its siblings) as their value.
std::vector<std::string> defining_variables(List<ModuleItem>& body) {
  std::vector<std::string> names;
  for (ModuleItem& item : body) {
    auto* stmt = item.get_if<Stmt>();
    auto* decl = stmt ? stmt->get_if<Decl>() : nullptr;
    auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
    if (!var) continue;
    for (VarDeclarator& d : (*var)->decls) {
      const auto* id = d.name.get_if<BindingIdent>();
      if (id && d.init && classify_definition(*d.init, KvueFileRequest{}, false) == Definition::Generate)
        names.emplace_back(id->id.sym.str());
    }
  }
  return names;
}

class FilePass {
 public:
  FilePass(const KvueFileRequest& r, Refusals& refusals) : r_(r), n_(kvue_class_name(r)), refusals_(refusals) {}

  void run(List<ModuleItem>& body) {
    const bool has_default = std::ranges::any_of(body, [](const ModuleItem& item) {
      const auto* md = item.get_if<ModuleDecl>();
      return md && md->is<ExportDefaultExpr>();
    });
    // The empty options stand in for a module that defines no component of its own; a variable
    // the kvueGenDefaultAs option names defines it (and a second class of its name would follow).
    const bool variable_defines = std::ranges::any_of(body, [this](ModuleItem& item) {
      return !item.is<ModuleDecl>() && generates(item);
    });
    if (!has_default && !variable_defines)
      body.push_back(ModuleItem(ModuleDecl(ExportDefaultExpr{SourceSpan(), Box<Expr>(ObjectLit{SourceSpan(), {}})})));
    // Only a module that generates the class gives up N's style constant and render function.
    if (std::ranges::any_of(body, [this](ModuleItem& item) { return generates(item); })) {
      collection_.style_name = n_ + "Styles";
      collection_.render_name = n_ + "Render";
      collect_style_and_render_decls(collection_, body);
      styles_bound_ = collection_.styles || module_binds(body, collection_.style_name);
    }
    if (r_.split_output && !stays_inside(r_.split_file_name))
      refusals_.add("the split file name `" + r_.split_file_name + "` leaves the output directory", SourceSpan());

    List<ModuleItem> out;
    out.reserve(body.size() + 4);
    std::optional<SourceSpan> dropped_export;
    const std::vector<std::string> defining = defining_variables(body);
    for (ModuleItem& item : body) {
      if (r_.default_export_name) retype_instance_alias(item, n_);
      DefinitionSite site = definition_site(item, r_);
      if (!site.expr) {
        out.push_back(std::move(item));
        continue;
      }
      switch (classify_definition(*site.expr, r_, true)) {
        case Definition::Keep:
          refuse_definition(**site.expr, item.is<ModuleDecl>(), defining);
          out.push_back(std::move(item));
          break;
        case Definition::Drop:
          if (!dropped_export) dropped_export = span_of(**site.expr);
          break;
        case Definition::Generate:
          // One module is one component: a second class of the same name reads in no target.
          if (generated_) refusals_.add("a second definition of the component: a page component module defines one", site.span);
          generated_ = true;
          generate((*site.expr)->as<ObjectLit>(), site.span, out);
          break;
      }
    }
    // The default export names the variable of the kvueGenDefaultAs option, which holds no
    // definition: the component would be left a plain module.
    if (!generated_ && !refusals_.any() && dropped_export)
      refusals_.add("the default export '" + *r_.default_export_name +
                        "' names no component definition: declare it as const " + *r_.default_export_name +
                        " = defineComponent({ ... })",
                    *dropped_export);
    if (has_root_element_) {
      out.push_back(tk::make_import_decl("PageNode", "io.tarvex.kivapp.dom.node.PageNode"));
      out.push_back(tk::make_import_decl("INodeData", "io.tarvex.kivapp.interfaces.INodeData"));
    }
    if (vapor_) out.push_back(tk::make_import_decl(std::nullopt, "io.tarvex.kivapp.vue.vapor.*"));
    body = std::move(out);
  }

 private:
  // A definition the class cannot be made from would leave the component a plain module: it is
  // refused at its place, with the form that makes the class.
  void refuse_definition(const Expr& expr, bool exported, const std::vector<std::string>& defining) {
    const std::string shape = "defineComponent({ ... })";
    if (!exported) {
      refusals_.add("the component '" + *r_.default_export_name + "' is no options object: declare it as const " +
                        *r_.default_export_name + " = " + shape,
                    span_of(expr));
      return;
    }
    if (const auto* id = expr.get_if<Ident>(); id && std::ranges::find(defining, id->sym.str()) != defining.end()) {
      const std::string name(id->sym.str());
      refusals_.add("the component is the variable '" + name + "': name it with the transform option kvueGenDefaultAs (\"" +
                        name + "\"), or export its options object itself",
                    span_of(expr));
      return;
    }
    if (const auto* call = expr.get_if<CallExpr>()) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
      if (id && is_define_call_name(id->sym.str())) {
        refusals_.add(std::string(id->sym.str()) + " is given no options object: write " + std::string(id->sym.str()) +
                          "({ ... }) with the options in place",
                      span_of(expr));
        return;
      }
    }
    refusals_.add("the default export of a page component is no options object: write export default { ... } or " + shape,
                  span_of(expr));
  }

  bool generates(ModuleItem& item) {
    DefinitionSite site = definition_site(item, r_);
    return site.expr && classify_definition(*site.expr, r_, false) == Definition::Generate;
  }

  void generate(ObjectLit& options, SourceSpan span, List<ModuleItem>& out) {
    OptionsRequest request{.target = r_.target, .kind = r_.kind, .class_name = n_, .class_name_prefix = r_.class_name_prefix};
    ComponentOptionsRecord record = read_component_options(request, options.props, refusals_);

    List<ClassMember> members;
    const bool has_setup = record.setup_fn.has_value();
    const unsigned setup_params = has_setup ? static_cast<unsigned>(record.setup_fn->params.size()) : 0;
    if (has_setup)
      if (auto m = build_setup_member(std::move(*record.setup_fn), n_, refusals_, record.is_vapor))
        members.push_back(std::move(*m));
    if (!record.setup_returns_render)
      if (auto m = build_render_method(n_, std::move(record.render_fn), collection_.render, span, refusals_))
        members.push_back(std::move(*m));
    for (ClassMember& m : record.class_members) members.push_back(std::move(m));
    ClassProp options_prop = components::prop("defineComponentOptions");
    options_prop.value = Box<Expr>(ObjectLit{options.span, std::move(options.props)});
    members.push_back(ClassMember(std::move(options_prop)));
    append_style_members(members);

    Class cls = components::class_shape();
    cls.span = span;
    if (record.root_element) has_root_element_ = true;
    if (has_root_element_) {
      List<Stmt> registration;
      registration.push_back(
          tk::expr_stmt(SourceSpan(), components::call_expr(components::name_expr("registerComponent"), {})));
      cls.companion.push_back(ClassMember(StaticBlock{SourceSpan(), components::block(std::move(registration))}));
    }
    if (r_.split_output) cls.decorators.push_back(make_split_decorator(r_.split_file_name));
    if (record.props_interface)
      cls.implements.push_back(TsExprWithTypeArgs{SourceSpan(), Box<Expr>(*record.props_interface), std::nullopt});
    cls.super_class = components::name_expr(base_class(r_.kind));
    cls.body = std::move(members);
    vapor_ = record.is_vapor;

    for (TsEnumDecl& e : record.hoisted_enums) out.push_back(components::decl_item(Decl(Box<TsEnumDecl>(std::move(e)))));
    for (ModuleItem& item : record.module_items) out.push_back(std::move(item));
    ModuleItem factory = build_component_factory_decl(FactoryRequest{.kind = r_.kind,
                                                                     .class_name = n_,
                                                                     .members = cls.body,
                                                                     .built_in = has_root_element_,
                                                                     .has_setup = has_setup,
                                                                     .setup_param_count = setup_params,
                                                                     .style_isolation = record.style_isolation,
                                                                     .external_classes = std::move(record.external_classes)});
    if (r_.target == TargetLanguage::Swift) use_swift_forms(cls, factory);
    if (r_.target == TargetLanguage::ArkTS) {
      use_arkts_forms(n_, cls, factory);
      use_arkts_accessors(cls);
    }
    out.push_back(components::decl_item(Decl(components::class_decl(components::name_ident(n_), std::move(cls)))));
    out.push_back(std::move(factory));
    out.push_back(ModuleItem(ModuleDecl(ExportDefaultExpr{SourceSpan(), components::name_expr(n_ + "Class")})));
  }

  // static styles = _nCS([styles0, ...]) and static get styles0() { return <element>; } ...
  void append_style_members(List<ClassMember>& members) {
    const std::string key = n_ + "Styles";
    // Each class generated from the module reads the table in its own copy. A module that
    // neither declares nor imports the table has no styles: the table is empty rather than a
    // name that names nothing.
    Box<Expr> styles = collection_.styles ? Box<Expr>(*collection_.styles)
                       : styles_bound_    ? components::name_expr(key)
                                          : Box<Expr>(ArrayLit{SourceSpan(), {}});
    List<ClassMember> numbered;
    if (auto* array = styles->get_if<ArrayLit>()) {
      List<Opt<ExprOrSpread>> names;
      for (auto& elem : array->elems) {
        if (!elem) continue;
        std::string name = "styles" + std::to_string(numbered.size());
        numbered.push_back(make_static_style_member(name, std::move(*elem->expr), make_styles_map_type_ann()));
        // A Kotlin companion's members read one another by name; an ArkTS static initialiser
        // reads another static member through its class.
        names.push_back(tk::arg(r_.target == TargetLanguage::ArkTS
                                    ? components::member_expr(components::name_expr(n_), name)
                                    : components::name_expr(name)));
      }
      array->elems = std::move(names);
    }
    List<ExprOrSpread> args;
    args.push_back(tk::arg(std::move(styles)));
    if (r_.kind == ComponentKind::Page && r_.class_name_prefix == "Kiv") {
      Box<Expr> app_styles = components::call_expr(
          components::member_expr(components::name_expr("__kivConfig"), "getAppStyles"), {});
      List<Opt<ExprOrSpread>> one;
      one.push_back(tk::arg(std::move(app_styles)));
      args.push_back(tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(one)})));
    }
    Expr normalised = std::move(*components::call_expr(components::name_expr("_nCS"), std::move(args)));
    members.push_back(make_static_style_member("styles", std::move(normalised), make_styles_map_type_ann()));
    for (ClassMember& m : numbered) members.push_back(std::move(m));
  }

  const KvueFileRequest& r_;
  const std::string n_;
  Refusals& refusals_;
  StyleRenderCollection collection_;
  bool has_root_element_ = false;
  bool vapor_ = false;
  bool styles_bound_ = false;
  bool generated_ = false;
};

}  // namespace

std::string kvue_class_name(const KvueFileRequest& r) {
  if (r.class_name_prefix == "Kiv") return "Kiv" + r.class_name_base + kind_suffix(r.kind);
  return format_name_pair(r.class_name_base, r.class_name_prefix);
}

std::vector<SourceSpan> retyped_instance_queries(const List<ModuleItem>& body) {
  std::vector<SourceSpan> spans;
  for (const ModuleItem& item : body)
    if (const TsTypeQuery* q = instance_query(item)) spans.push_back(q->span);
  return spans;
}

std::expected<void, Diagnostic> kvue_file_pass(const KvueFileRequest& request, List<ModuleItem>& body) {
  Refusals refusals;
  FilePass(request, refusals).run(body);
  if (visit::take_walk_too_deep()) {
    const SourcePos at = visit::walk_stop_place();
    refusals.add(visit::kTooDeeplyNested, SourceSpan(at, at));
  }
  if (auto first = refusals.first()) return std::unexpected(std::move(*first));
  return {};
}

namespace {

// The text before its first "."; the whole text when it has none or starts with it.
std::string_view cut_at_first_dot(std::string_view text) {
  const size_t dot = text.find('.');
  return dot == std::string_view::npos || dot == 0 ? text : text.substr(0, dot);
}

std::string_view last_component(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string kvue_path_stem(std::string_view rel_path, bool only_basename) {
  std::string_view stem = cut_at_first_dot(rel_path);
  return std::string(only_basename ? last_component(stem) : stem);
}

std::string kvue_class_name_base(std::string_view rel_path, bool only_basename) {
  std::string dashed = kvue_path_stem(rel_path, only_basename);
  std::ranges::replace(dashed, '/', '-');
  std::string name = utils::to_pascal_case(dashed);
  for (char& c : name) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    if (!word && static_cast<unsigned char>(c) < 0x80) c = '_';
  }
  return name;
}

std::expected<std::string, std::string> kvue_split_file_name(std::string_view rel_path, bool only_basename,
                                                             std::string_view extname) {
  std::string_view path = only_basename ? last_component(rel_path) : rel_path;
  std::string name = std::string(cut_at_first_dot(path)) + "." + std::string(extname);
  if (!stays_inside(name) || extname.find_first_of("/\\") != std::string_view::npos)
    return std::unexpected("the split file name `" + name + "` leaves the output directory");
  return name;
}

ComponentKind kvue_component_kind(std::string_view rel_path, const std::vector<std::string>& pages) {
  std::string stem = kvue_path_stem(rel_path, false);
  if (stem == "App") return ComponentKind::App;
  if (std::ranges::find(pages, stem) != pages.end()) return ComponentKind::Page;
  return ComponentKind::Component;
}

}  // namespace zek::pages
