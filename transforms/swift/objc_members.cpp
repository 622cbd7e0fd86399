#include "transforms/swift/objc_members.h"

#include <string>
#include <utility>

#include "transforms/common/type_queries.h"
#include "transforms/swift/markers.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/case_and_path.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

constexpr std::string_view kWrapperSuffix = "ByJs";
constexpr std::string_view kIndexClass = "IndexSwift";

Ident name_ident(std::string_view text) { return Ident{SourceSpan(), Atom(text), false}; }
Box<Expr> name_expr(std::string_view text) { return Box<Expr>(Expr(name_ident(text))); }

// The forwarder's view of one wrapper parameter: its own parameter (a copy of the wrapper's)
// and the argument that hands it on.
struct Forwarded {
  Param param;
  ExprOrSpread arg;
};

// A name for a destructured parameter, which has none of its own to forward: _arg<i>, made
// unique among the forwarder's names.
Ident fresh_param_name(size_t index, const List<Param>& params, std::string_view wrapper) {
  std::string name = "_arg" + std::to_string(index);
  auto taken = [&](std::string_view n) {
    if (n == wrapper) return true;
    for (const Param& p : params) {
      const Pat* pat = &p.pat;
      if (const auto* a = pat->get_if<AssignPat>()) pat = a->left.get();
      if (const auto* r = pat->get_if<RestPat>()) pat = r->arg.get();
      if (const auto* b = pat->get_if<BindingIdent>(); b && b->id.sym.str() == n) return true;
    }
    return false;
  };
  while (taken(name)) name += "_";
  return name_ident(name);
}

// An identifier in place of a destructuring pattern, carrying the pattern's type and mark.
BindingIdent bind_destructured(const Pat& pat, Ident name) {
  if (const auto* o = pat.get_if<ObjectPat>()) {
    name.optional = o->optional;
    return BindingIdent{std::move(name), o->type_ann};
  }
  if (const auto* a = pat.get_if<ArrayPat>()) {
    name.optional = a->optional;
    return BindingIdent{std::move(name), a->type_ann};
  }
  return BindingIdent{std::move(name), std::nullopt};
}

// The forwarder's parameter and argument for the wrapper's parameter `index`. Every
// parameter is forwarded in its place: a plain or defaulted name as itself (renamed when it
// is the wrapper's own name, which the call must still reach), a destructured one through a
// name of its own. (A rest parameter cannot be handed on: see visit_mut_module.)
std::optional<Forwarded> forward_param(const List<Param>& params, size_t index, std::string_view wrapper) {
  const Param& p = params[index];
  const auto label = transforms::find_argument_label(p.decorators);
  Param copy{p.span, p.decorators, p.pat};
  const std::string renamed = std::string(wrapper) + "$1";
  auto name_of = [&](BindingIdent& b) -> const Ident& {
    if (b.id.sym.str() == wrapper) b.id.sym = Atom(renamed);
    return b.id;
  };
  auto destructured = [&](const Pat& pat) { return bind_destructured(pat, fresh_param_name(index, params, wrapper)); };
  Pat& pat = copy.pat;
  if (auto* b = pat.get_if<BindingIdent>()) {
    ExprOrSpread arg = make_forward_arg(name_of(*b), label);
    return Forwarded{std::move(copy), std::move(arg)};
  }
  if (auto* a = pat.get_if<AssignPat>()) {
    if (a->left->is<ObjectPat>() || a->left->is<ArrayPat>()) *a->left = Pat(destructured(*a->left));
    auto* b = a->left->get_if<BindingIdent>();
    if (!b) return std::nullopt;
    ExprOrSpread arg = make_forward_arg(name_of(*b), label);
    return Forwarded{std::move(copy), std::move(arg)};
  }
  if (pat.is<ObjectPat>() || pat.is<ArrayPat>()) {
    pat = Pat(destructured(pat));
    ExprOrSpread arg = make_forward_arg(pat.as<BindingIdent>().id, label);
    return Forwarded{std::move(copy), std::move(arg)};
  }
  return std::nullopt;  // an invalid or expression pattern: nothing to hand on
}

// static s_<name>(params) { return [ZEKiOS.try(][await ]<name>(args)[)] }
ClassMember forwarder(std::string_view wrapper, const Function& fn) {
  List<Param> params;
  List<ExprOrSpread> args;
  for (size_t i = 0; i < fn.params.size(); ++i) {
    if (auto f = forward_param(fn.params, i, wrapper)) {
      params.push_back(std::move(f->param));
      args.push_back(std::move(f->arg));
    }
  }
  Box<Expr> call = tk::call({.span = SourceSpan(), .callee = name_expr(wrapper), .args = std::move(args)});
  if (fn.is_async) call = Box<Expr>(Expr(AwaitExpr{SourceSpan(), std::move(call)}));
  if (fn.is_throws) call = try_marker(std::move(call));
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), std::move(call)));
  Function f{std::move(params), fn.decorators,  SourceSpan(), tk::block(SourceSpan(), std::move(body)),
             fn.is_generator,   fn.is_async,    fn.is_throws, fn.type_params,
             fn.return_type};
  return ClassMember(ClassMethod{SourceSpan(),
                                 PropKey(name_ident("s_" + std::string(wrapper))),
                                 Box<Function>(std::move(f)),
                                 MethodKind::Method,
                                 /*is_static=*/true,
                                 std::nullopt,
                                 /*is_abstract=*/false,
                                 /*is_optional=*/false,
                                 /*is_override=*/false});
}

// @objc txZEK_modelToJSONObject(): Map<string, any> { return ZEKObjectTransformer.transformObj2Map(this) }
ClassMember model_to_json_method() {
  List<Box<TsType>> map_args;
  map_args.push_back(Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsStringKeyword})));
  map_args.push_back(Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsAnyKeyword})));
  TsTypeAnn map = tk::make_generic_type_ann(
      "Map", Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(map_args)}), SourceSpan());
  Box<Expr> convert = tk::call(
      {.span = SourceSpan(),
       .callee = tk::member({.span = SourceSpan(), .obj = name_expr("ZEKObjectTransformer"), .prop = Atom("transformObj2Map")}),
       .args = tk::args(tk::this_expr(SourceSpan()))});
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), std::move(convert)));
  Function f{};
  f.decorators.push_back(make_objc_decorator(std::nullopt));
  f.body = tk::block(SourceSpan(), std::move(body));
  f.return_type = Box<TsTypeAnn>(std::move(map));
  return ClassMember(ClassMethod{SourceSpan(),
                                 PropKey(name_ident("txZEK_modelToJSONObject")),
                                 Box<Function>(std::move(f)),
                                 MethodKind::Method,
                                 /*is_static=*/false,
                                 AccessModifier::Public,
                                 /*is_abstract=*/false,
                                 /*is_optional=*/false,
                                 /*is_override=*/false});
}

const Param* rest_param(const Function& fn) {
  for (const Param& p : fn.params)
    if (p.pat.is<RestPat>()) return &p;
  return nullptr;
}

bool implements_named(const Class& c, std::string_view name) {
  for (const TsExprWithTypeArgs& i : c.implements) {
    const auto* id = i.expr->get_if<Ident>();
    if (id && id->sym.str() == name) return true;
  }
  return false;
}

}  // namespace

ExprOrSpread make_forward_arg(const Ident& param, const std::optional<std::string>& label) {
  Box<Expr> value{Expr(Ident(param))};
  if (!label) return ExprOrSpread{std::nullopt, std::move(value)};
  Box<Pat> left(Pat(BindingIdent{name_ident(*label), std::nullopt}));
  return ExprOrSpread{std::nullopt, Box<Expr>(Expr(AssignExpr{SourceSpan(), AssignOperator::Assign,
                                                              AssignLeft(std::move(left)), std::move(value)}))};
}

Decorator make_objc_decorator(std::optional<std::string_view> name) {
  if (name) return tk::make_call_with_ident_arg("objc", *name);
  return Decorator{SourceSpan(), name_expr("objc")};
}

void SwiftObjcMembers::visit_mut_module(Module& module) {
  // Step 1: the forwarders of the exported wrappers.
  List<ClassMember> forwarders;
  if (!state_.forwarder_names.empty()) {
    for (const ModuleItem& item : module.body) {
      const auto* s = item.get_if<Stmt>();
      const auto* d = s ? s->get_if<Decl>() : nullptr;
      const auto* fn = d ? d->get_if<FnDecl>() : nullptr;
      if (!fn) continue;
      std::string_view name = fn->ident.sym.str();
      if (!name.ends_with(kWrapperSuffix)) continue;
      if (!state_.forwarder_names.contains(Atom(name.substr(0, name.size() - kWrapperSuffix.size())))) continue;
      // Swift cannot pass an array on as the arguments of a variadic parameter, and
      // Objective-C has no variadic parameters to receive them with: a wrapper with a rest
      // parameter cannot be forwarded.
      if (const Param* rest = rest_param(*fn->function)) {
        errors_.push_back(Diagnostic::error(std::string(name) +
                                            ": a function with a rest parameter cannot be exposed to Objective-C")
                              .with_span(rest->span.lo.value != 0 ? rest->span : rest->pat.as<RestPat>().span));
        continue;
      }
      forwarders.push_back(forwarder(name, *fn->function));
    }
  }
  if (!forwarders.empty()) {
    Class index{};
    index.body = std::move(forwarders);
    module.body.push_back(
        ModuleItem(Stmt(Decl(ClassDecl{name_ident(kIndexClass), false, Box<Class>(std::move(index))}))));
  }

  // Steps 2 and 3: the classes declared by statements of the module.
  for (ModuleItem& item : module.body) {
    auto* s = item.get_if<Stmt>();
    auto* d = s ? s->get_if<Decl>() : nullptr;
    auto* decl = d ? d->get_if<ClassDecl>() : nullptr;
    if (!decl) continue;
    Class& c = *decl->class_;
    if (c.type_params) {
      // One conversion, however often ZEKObject is listed: a second would redeclare it.
      if (implements_named(c, "ZEKObject")) c.body.push_back(model_to_json_method());
      continue;
    }
    if (!c.super_class) c.super_class = name_expr("NSObject");
    if (!transforms::has_ident_named(c.decorators, "objcMembers")) {
      const std::string runtime_name = state_.prefix + utils::capitalize_first(decl->ident.sym.str());
      c.decorators.push_back(make_objc_decorator(runtime_name));
      c.decorators.push_back(Decorator{SourceSpan(), name_expr("objcMembers")});
    }
    if (decl->ident.sym.str() == kIndexClass) decl->ident.sym = Atom(state_.prefix + std::string(kIndexClass));
  }
}

std::vector<Diagnostic> expose_to_objc(Module& module, SwiftObjcMembers::State state) {
  SwiftObjcMembers pass(std::move(state));
  pass.visit_mut_module(module);
  return pass.take_errors();
}

}  // namespace zek::swift
