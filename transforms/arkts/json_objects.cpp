#include "transforms/arkts/json_objects.h"

#include <algorithm>
#include <functional>

#include "ast/placeholders.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

constexpr std::string_view kJsonObject = kJsonObjectClass;

void cast_args(List<ExprOrSpread>& args) {
  for (ExprOrSpread& arg : args) add_json_object_cast(arg.expr);
}

// The arguments but those whose parameter is typed, up to the first spread (after it, no
// argument is known to stand for a parameter).
void cast_untyped_args(List<ExprOrSpread>& args, const std::vector<bool>& typed) {
  bool known = true;
  for (size_t i = 0; i < args.size(); ++i) {
    known = known && !args[i].spread;
    if (!(known && i < typed.size() && typed[i])) add_json_object_cast(args[i].expr);
  }
}

const Ident* callee_name(const Expr& e) { return e.get_if<Ident>(); }

// The module's own type names a literal stands for: interfaces and aliases of an object type
// (which become classes). A module has few; they are looked up in a list. (A parameter of a
// class type mostly takes instances; its literal arguments are cast as before.)
std::vector<Atom> own_type_names(const List<ModuleItem>& items) {
  std::vector<Atom> names;
  auto note = [&](const Decl& d) {
    if (const auto* i = d.get_if<Box<TsInterfaceDecl>>()) names.push_back((*i)->id.sym);
    else if (const auto* a = d.get_if<Box<TsTypeAliasDecl>>(); a && (*a)->type_ann->is<TsTypeLit>())
      names.push_back((*a)->id.sym);
  };
  for (const ModuleItem& item : items) {
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* d = s->get_if<Decl>()) note(*d);
    } else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) {
      note(e->decl);
    }
  }
  return names;
}

bool is_own_type(const TsType& t, const std::vector<Atom>& names) {
  if (const auto* ref = t.get_if<TsTypeRef>()) {
    const auto* name = ref->type_name.get_if<Ident>();
    return name && std::ranges::find(names, name->sym) != names.end();
  }
  if (const auto* a = t.get_if<TsArrayType>()) return is_own_type(*a->elem_type, names);
  return false;
}

// The type a parameter is declared with (its default's name's, when it has one); none for a
// rest parameter, after which no argument is known to stand for a parameter.
const TsTypeAnn* param_type(const Pat& p, bool& rest) {
  if (p.is<RestPat>()) {
    rest = true;
    return nullptr;
  }
  const Pat* at = &p;
  if (const auto* a = at->get_if<AssignPat>()) at = a->left.get();
  const auto* id = at->get_if<BindingIdent>();
  return id && id->type_ann ? &**id->type_ann : nullptr;
}
const TsTypeAnn* param_type(const Param& p, bool& rest) { return param_type(p.pat, rest); }
const TsTypeAnn* param_type(const CtorParam& p, bool& rest) {
  if (const auto* plain = p.get_if<Param>()) return param_type(plain->pat, rest);
  const TsParamPropTarget& target = p.as<TsParamProp>().param;
  const BindingIdent* id = target.get_if<BindingIdent>();
  if (const auto* a = target.get_if<AssignPat>()) id = a->left->get_if<BindingIdent>();
  return id && id->type_ann ? &**id->type_ann : nullptr;
}

// Which parameters are typed by the module's own types: none (an empty list) for most.
template <typename Params>
std::vector<bool> typed_of(const Params& params, const std::vector<Atom>& names) {
  auto typed = [&](const auto& p, bool& rest) {
    const TsTypeAnn* ann = param_type(p, rest);
    return !rest && ann && is_own_type(*ann->type_ann, names);
  };
  bool any = false;
  for (const auto& p : params) {
    bool rest = false;
    if (typed(p, rest)) any = true;
    if (rest || any) break;
  }
  std::vector<bool> out;
  if (!any) return out;
  for (const auto& p : params) {
    bool rest = false;
    const bool t = typed(p, rest);
    if (rest) break;
    out.push_back(t);
  }
  return out;
}

bool is_json_object_ref(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  return name && name->sym == kJsonObject;
}

}  // namespace

// Each function declaration and class constructor of the module's top level, in order.
template <typename Fn>
void for_each_signature(const List<ModuleItem>& items, Fn&& fn) {
  auto note = [&](const Decl& d) {
    if (const auto* f = d.get_if<FnDecl>()) {
      fn(false, f->ident.sym, f->function->params);
    } else if (const auto* c = d.get_if<ClassDecl>()) {
      for (const ClassMember& m : c->class_->body)
        if (const auto* ctor = m.get_if<Box<Constructor>>()) fn(true, c->ident.sym, (*ctor)->params);
    }
  };
  for (const ModuleItem& item : items) {
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* d = s->get_if<Decl>()) note(*d);
    } else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) {
      note(e->decl);
    }
  }
}

TypedParams typed_params_of(const List<ModuleItem>& items) {
  TypedParams out;
  const std::vector<Atom> names = own_type_names(items);
  if (names.empty()) return out;
  for_each_signature(items, [&](bool ctor, Atom name, const auto& params) {
    std::vector<bool> typed = typed_of(params, names);
    if (typed.empty()) return;
    auto& table = ctor ? out.classes : out.functions;
    auto [at, added] = table.try_emplace(name, std::move(typed));
    if (added) return;
    // Two declarations of a name (overloads) keep a parameter typed only where each types it.
    std::vector<bool>& was = at->second;
    if (was.size() > typed.size()) was.resize(typed.size());
    for (size_t i = 0; i < was.size(); ++i) was[i] = was[i] && typed[i];
  });
  if (out.empty()) return out;
  // A declaration of such a name that types none of its parameters leaves none typed.
  for_each_signature(items, [&](bool ctor, Atom name, const auto& params) {
    auto& table = ctor ? out.classes : out.functions;
    if (table.contains(name) && typed_of(params, names).empty()) table.erase(name);
  });
  absl::erase_if(out.functions, [](const auto& f) { return std::ranges::none_of(f.second, std::identity{}); });
  absl::erase_if(out.classes, [](const auto& c) { return std::ranges::none_of(c.second, std::identity{}); });
  return out;
}

void add_json_object_cast(Box<Expr>& slot) {
  TsType type;
  if (slot->is<ObjectLit>()) type = toolkit::make_ts_type_ref(kJsonObject, SourceSpan());
  else if (utils::is_object_array_lit(*slot)) type = toolkit::make_array_type(kJsonObject);
  else return;
  Expr value = take(slot);
  *slot = Expr(TsAsExpr{SourceSpan(), false, Box<Expr>(std::move(value)), Box<TsType>(std::move(type))});
}

bool names_json_object_class(const TsType& t) {
  if (is_json_object_ref(t)) return true;
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* union_type = u ? u->get_if<TsUnionType>() : nullptr;
  if (!union_type) return false;
  for (const Box<TsType>& member : union_type->types)
    if (is_json_object_ref(*member)) return true;
  return false;
}

void JsonObjectCastInserter::leave_var_declarator(VarDeclarator& n) {
  const auto* name = n.name.get_if<BindingIdent>();
  if (name && !name->type_ann && n.init) add_json_object_cast(*n.init);
}

void JsonObjectCastInserter::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<ClassProp>(); p && p->value && !p->type_ann) add_json_object_cast(*p->value);
}

visit::Flow JsonObjectCastInserter::enter_module_items(List<ModuleItem>& n) {
  typed_ = typed_params_of(n);
  return visit::Flow::Descend;
}

void JsonObjectCastInserter::leave_expr(Expr& n) {
  const bool typed = !typed_.empty();
  if (auto* call = n.get_if<CallExpr>()) {
    if (typed) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      const Ident* name = callee ? callee_name(**callee) : nullptr;
      if (auto f = name ? typed_.functions.find(name->sym) : typed_.functions.end(); f != typed_.functions.end())
        return cast_untyped_args(call->args, f->second);
    }
    cast_args(call->args);
  } else if (auto* made = n.get_if<NewExpr>(); made && made->args) {
    if (typed) {
      const Ident* name = callee_name(*made->callee);
      if (auto c = name ? typed_.classes.find(name->sym) : typed_.classes.end(); c != typed_.classes.end())
        return cast_untyped_args(*made->args, c->second);
    }
    cast_args(*made->args);
  }
}

namespace {

// `new ZEKJSONObject(literal)` in place of an object literal cast to the class; other values stay.
void construct_json_object(Expr& n) {
  auto* cast = n.get_if<TsAsExpr>();
  if (!cast || !cast->expr->is<ObjectLit>() || !names_json_object_class(*cast->type_ann)) return;
  SourceSpan span = cast->span;
  Expr literal = take(cast->expr);
  List<ExprOrSpread> args;
  args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(std::move(literal))});
  n = Expr(NewExpr{span, Box<Expr>(Expr(Ident{SourceSpan(), Atom(kJsonObject), false})), std::move(args), std::nullopt});
}

void construct_in_args(List<ExprOrSpread>& args) {
  for (ExprOrSpread& arg : args) construct_json_object(*arg.expr);
}

}  // namespace

void JsonObjectTypeRewriter::leave_expr(Expr& n) {
  if (auto* call = n.get_if<CallExpr>()) construct_in_args(call->args);
  else if (auto* made = n.get_if<NewExpr>(); made && made->args) construct_in_args(*made->args);
  else construct_json_object(n);
}

void JsonObjectTypeRewriter::leave_var_declarator(VarDeclarator& n) {
  if (n.init) construct_json_object(**n.init);
}

void JsonObjectTypeRewriter::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<ClassProp>(); p && p->value) construct_json_object(**p->value);
}

void insert_json_object_casts(List<ModuleItem>& items) {
  JsonObjectCastInserter pass;
  visit::visit_mut_with(items, pass);
}

void construct_json_objects(List<ModuleItem>& items) {
  JsonObjectTypeRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
