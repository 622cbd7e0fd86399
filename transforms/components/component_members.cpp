/*
 * Builds the class members of a native component from its options object. build_component_members
 * hands the entries to a MemberBuilder, which sorts them by key into separate lists and then joins
 * the lists in a fixed order, whatever the order in the source. The entries under `methods` go
 * through the same function again with is_top off. Keys that cannot be read as text and wrongly
 * shaped props or watch options are recorded in the shared Refusals, and the build goes on with
 * the next entry, so one run can gather several.
 */
#include "transforms/components/component_members.h"

#include <algorithm>

#include "ast/span.h"
#include "transforms/components/prop_types.h"
#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/case_and_path.h"
#include "utils/prop_names.h"

namespace zek::components {

using namespace zek::ast;

namespace {

constexpr const char* kPropsNotObject = "not implemented: props only support object-based syntax";
constexpr const char* kWatchNotObject = "not implemented: watch only support object-based syntax";

// Arrow functions give null here; prop_default tests for them itself.
const Function* fn_expr_function(const Expr& e) {
  const auto* f = e.get_if<FnExpr>();
  return f ? &*f->function : nullptr;
}

// The argument of the first top-level `return` that has one.
const Expr* first_return_arg(const List<Stmt>& stmts) {
  for (const Stmt& s : stmts)
    if (const auto* r = s.get_if<ReturnStmt>(); r && r->arg) return &**r->arg;
  return nullptr;
}

// The default a prop's `default` option gives: what a function returns, or the value itself.
Opt<Box<Expr>> prop_default(const Expr& value) {
  // result points at the expression to use: 5 for `default: 5`, for `default: () => 5` and for a
  // function whose body is `return 5`. A function with no such return leaves it null, which counts
  // as no default at all.
  const Expr* result = &value;
  if (const Function* fn = fn_expr_function(value)) {
    result = fn->body ? first_return_arg(fn->body->stmts) : nullptr;
  } else if (const auto* arrow = value.get_if<ArrowExpr>()) {
    if (const auto* block = arrow->body->get_if<BlockStmt>()) result = first_return_arg(block->stmts);
    else result = &*arrow->body->as<Box<Expr>>();
  }
  if (!result) return std::nullopt;
  // The expression is copied because result points into the options tree, which is only read.
  return Box<Expr>(*result);
}

// Matches the bare keyword alone: a union such as boolean | null is another node kind, so
// build_prop_members gives it no implied false.
bool is_boolean_keyword(const TsTypeAnn& ann) {
  const auto* k = ann.type_ann->get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsBooleanKeyword;
}

// componentSet<Name>(value: T) with @WXComponentProp(name = "N"):
//   this.N = value; this.$componentWatchDispatch("N", value);
ClassMember prop_setter(const std::string& name, const TsTypeAnn& type) {
  List<Param> params;
  params.push_back(param(Pat(BindingIdent{name_ident("value"), Box<TsTypeAnn>(type)})));
  List<Stmt> body;
  body.push_back(tk::expr_stmt(SourceSpan(), tk::assign({.span = SourceSpan(),
                                                         .op = AssignOperator::Assign,
                                                         .left = member_expr(tk::this_expr(SourceSpan()), name),
                                                         .right = name_expr("value")})));
  // The dispatch follows the assignment, so code it runs finds the new value already stored in the
  // property.
  body.push_back(tk::expr_stmt(
      SourceSpan(), call_expr(member_expr(tk::this_expr(SourceSpan()), "$componentWatchDispatch"),
                              tk::args(str_expr(name), name_expr("value")))));
  Function fn = function(std::move(params), block(std::move(body)));
  List<ExprOrSpread> named;
  named.push_back(tk::arg(tk::assign(
      {.span = SourceSpan(), .op = AssignOperator::Assign, .left = name_expr("name"), .right = str_expr(name)})));
  fn.decorators.push_back(tk::make_call_by_name("WXComponentProp", std::move(named)));
  return ClassMember(method("componentSet" + utils::to_pascal_case(name), std::move(fn)));
}

struct MemberLists {
  List<ClassMember> props;     // P
  List<ClassMember> setters;   // S
  List<ClassMember> data;      // D
  List<ClassMember> options;   // W
  List<ClassMember> methods;   // M
  List<Stmt> watchers;         // X
};

// Two shapes give a watcher: a method, `count(v) {}`, and an object with a handler, `count: {
// handler(v) {} }`. Both end in the same make_watch_stmt call, with the outer key as the watched
// name.
List<Stmt> watch_stmts(const ObjectLit& watch, TargetLanguage target, Refusals& refusals) {
  List<Stmt> out;
  for (const ObjectLitItem& item : watch.props) {
    const auto* prop = item.get_if<Box<Prop>>();
    if (!prop) continue;
    if (const auto* m = (*prop)->get_if<MethodProp>()) {
      auto key = key_text_or_refuse(m->key, utils::object_entry_span(item), refusals);
      if (key) out.push_back(make_watch_stmt(*key, *m->function, target));
      continue;
    }
    const auto* kv = (*prop)->get_if<KeyValueProp>();
    if (!kv) continue;
    auto key = key_text_or_refuse(kv->key, utils::object_entry_span(item), refusals);
    const auto* options = kv->value->get_if<ObjectLit>();
    if (!key || !options) continue;
    for (const ObjectLitItem& inner : options->props) {
      const auto* inner_prop = inner.get_if<Box<Prop>>();
      if (!inner_prop) continue;
      const Function* handler = nullptr;
      const PropKey* handler_key = nullptr;
      if (const auto* m = (*inner_prop)->get_if<MethodProp>()) {
        handler = &*m->function;
        handler_key = &m->key;
      } else if (const auto* v = (*inner_prop)->get_if<KeyValueProp>()) {
        handler = fn_expr_function(*v->value);
        handler_key = &v->key;
      } else {
        continue;
      }
      // The key is read for the other options too, so an unreadable one beside the handler is
      // refused as well. An entry like `immediate: true` gets this far with a null handler and
      // adds nothing.
      auto inner_key = key_text_or_refuse(*handler_key, utils::object_entry_span(inner), refusals);
      if (handler && inner_key == "handler") out.push_back(make_watch_stmt(*key, *handler, target));
    }
  }
  return out;
}

// One builder serves one options object: build moves the lists out at its end, so it is not to be
// called twice. The request and the refusals are held by reference and must outlive it.
class MemberBuilder {
 public:
  MemberBuilder(const MemberRequest& request, Refusals& refusals) : r_(request), refusals_(refusals) {}

  List<ClassMember> build(const List<ObjectLitItem>& options) {
    for (const ObjectLitItem& item : options) {
      const auto* prop = item.get_if<Box<Prop>>();
      if (!prop) continue;
      const SourceSpan span = utils::object_entry_span(item);
      if (const auto* kv = (*prop)->get_if<KeyValueProp>()) {
        if (auto key = key_text_or_refuse(kv->key, span, refusals_)) key_value(*key, *kv->value, span);
      } else if (const auto* m = (*prop)->get_if<MethodProp>()) {
        auto key = key_text_or_refuse(m->key, span, refusals_);
        if (!key) continue;
        // data() is taken apart into properties and does not become a method. The assignment
        // replaces the list, so with two data entries the later one wins.
        if (*key == "data") lists_.data = build_data_members(*m->function, r_.expose, refusals_);
        else option_method(*key, *m->function, span);
      }
    }
    List<ClassMember> out = std::move(lists_.props);
    auto append = [&out](List<ClassMember>& from) {
      for (auto& m : from) out.push_back(std::move(m));
    };
    append(lists_.data);
    append(lists_.options);
    append(lists_.methods);
    // The watch statements need a method to run in, so they become the body of an overriding
    // $init; without watchers no $init is made.
    if (!lists_.watchers.empty()) {
      ClassMethod init = method("$init", function(List<Param>(), block(std::move(lists_.watchers))));
      init.is_override = true;
      out.push_back(ClassMember(std::move(init)));
    }
    append(lists_.setters);
    return out;
  }

 private:
  // Keys with a meaning of their own are tested first. A function under any other key becomes an
  // option method, and a remaining value that is no function, such as `name: "x"`, makes no
  // member.
  void key_value(const std::string& key, const Expr& value, SourceSpan span) {
    if (key == "data") {
      if (const Function* fn = fn_expr_function(value)) lists_.data = build_data_members(*fn, r_.expose, refusals_);
    } else if (key == "props") {
      const auto* props = value.get_if<ObjectLit>();
      if (!props) {
        refusals_.add(kPropsNotObject, span);
        return;
      }
      // Setters are made just for Kotlin outside the new model; in the other cases lists_.setters
      // stays empty and build appends nothing for it.
      const bool with_setters = r_.target == TargetLanguage::Kotlin && !r_.new_model;
      PropMembers made = build_prop_members(props->props, with_setters, refusals_);
      lists_.props = std::move(made.properties);
      lists_.setters = std::move(made.setters);
    } else if (key == "emits" || key == "expose" || key == "computed") {
      // Read elsewhere (expose) or not members of a native component.
    } else if (key == "watch") {
      const auto* watch = value.get_if<ObjectLit>();
      if (!watch) {
        refusals_.add(kWatchNotObject, span);
        return;
      }
      lists_.watchers = watch_stmts(*watch, r_.target, refusals_);
    } else if (key == "methods") {
      const auto* methods = value.get_if<ObjectLit>();
      if (!methods) return;
      // With is_top off, option_method files the functions under methods, without the override
      // mark and, where the target asks for it, with the JSMethod annotation.
      MemberRequest inner{.is_top = false, .expose = r_.expose, .target = r_.target, .new_model = r_.new_model};
      lists_.methods = build_component_members(methods->props, inner, refusals_);
      if (r_.target == TargetLanguage::Swift && !r_.new_model) {
        // The stubs are made from the finished list before any is appended to it, so no stub gets
        // a stub of its own.
        List<ClassMember> stubs = make_export_method_stubs(lists_.methods, r_.expose);
        for (auto& s : stubs) lists_.methods.push_back(std::move(s));
      }
    } else if (const Function* fn = fn_expr_function(value)) {
      option_method(key, *fn, span);
    }
  }

  void option_method(const std::string& key, const Function& fn, SourceSpan span) {
    std::optional<std::string_view> annotation;
    // All four conditions must hold; otherwise the annotation stays empty and
    // clone_fn_with_method_annotation returns a plain copy of the function.
    if (r_.target == TargetLanguage::Kotlin && !r_.new_model && !r_.is_top && exposes(r_.expose, key))
      annotation = "JSMethod";
    ClassMethod m = method(member_key(key, span), clone_fn_with_method_annotation(fn, annotation));
    // Functions at the top of the options object are marked as overriding a member of the base
    // class; those from `methods` are the component's own.
    m.is_override = r_.is_top;
    ClassMember member(std::move(m));
    if (!r_.is_top) {
      lists_.methods.push_back(std::move(member));
      return;
    }
    if (r_.target == TargetLanguage::Swift && key == "RVMeasure") {
      add_empty_argument_labels(member);
      // In the new model the enableRVMeasure override is added together with RVMeasure, so a
      // component without that option does not get it.
      if (r_.new_model) lists_.options.push_back(make_enable_rv_measure_method());
    }
    lists_.options.push_back(std::move(member));
  }

  const MemberRequest& r_;
  Refusals& refusals_;
  MemberLists lists_;
};

}  // namespace

bool exposes(const ExposeList& expose, std::string_view name) {
  // No list and an empty list differ: without a list every name is exposed, with an empty one none
  // is.
  return !expose || std::find(expose->begin(), expose->end(), name) != expose->end();
}

List<ClassMember> build_component_members(const List<ObjectLitItem>& options, const MemberRequest& request,
                                          Refusals& refusals) {
  return MemberBuilder(request, refusals).build(options);
}

PropMembers build_prop_members(const List<ObjectLitItem>& props, bool with_setters, Refusals& refusals) {
  PropMembers out;
  for (const ObjectLitItem& item : props) {
    const auto* prop = item.get_if<Box<Prop>>();
    const auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr;
    if (!kv) continue;
    auto name = key_text_or_refuse(kv->key, utils::object_entry_span(item), refusals);
    if (!name) continue;
    std::optional<TsTypeAnn> type;
    bool required = false;
    Opt<Box<Expr>> default_value;
    // A prop is written either as an options object, `size: { type: Number, default: 1 }`, or as
    // the type alone, `size: Number`. The second form leaves required false and the default empty.
    if (const auto* options = kv->value->get_if<ObjectLit>()) {
      for (const ObjectLitItem& entry : options->props) {
        const auto* entry_prop = entry.get_if<Box<Prop>>();
        const auto* option = entry_prop ? (*entry_prop)->get_if<KeyValueProp>() : nullptr;
        if (!option) continue;
        auto key = key_text_or_refuse(option->key, utils::object_entry_span(entry), refusals);
        if (!key) continue;
        if (*key == "type") {
          if (auto t = prop_type_expr_to_type_ann(*option->value)) type = std::move(t);
        } else if (*key == "required") {
          const auto* lit = option->value->get_if<Lit>();
          if (const auto* b = lit ? lit->get_if<Bool>() : nullptr) required = b->value;
        } else if (*key == "default") {
          default_value = prop_default(*option->value);
        }
      }
    } else {
      type = prop_type_expr_to_type_ann(*kv->value);
    }
    // A prop without a readable type is left out entirely, before its setter is made, so no setter
    // can refer to a missing property.
    if (!type) continue;
    // This has to precede the flags below: a boolean prop without a default gets false, and is
    // then neither optional nor definite, even when it is required.
    if (!default_value && is_boolean_keyword(*type)) default_value = bool_expr(false);
    if (with_setters) out.setters.push_back(prop_setter(*name, *type));
    ClassProp p = components::prop(member_key(*name, utils::object_entry_span(item)));
    // At most one of the two flags is set. A default clears both; without one, a required prop is
    // definite and any other is optional.
    p.is_optional = !default_value && !required;
    p.definite = required && !default_value;
    p.value = std::move(default_value);
    // The type is moved here, so prop_setter, which copies it, has to run earlier.
    p.type_ann = Box<TsTypeAnn>(std::move(*type));
    out.properties.push_back(ClassMember(std::move(p)));
  }
  return out;
}

List<ClassMember> build_data_members(const Function& data, const ExposeList& expose, Refusals& refusals) {
  List<ClassMember> out;
  if (!data.body) return out;
  const ObjectLit* returned = nullptr;
  for (const Stmt& s : data.body->stmts) {
    const auto* r = s.get_if<ReturnStmt>();
    // A return of anything but an object literal is passed over and the search goes on; returns
    // nested in other statements are not looked at.
    if (r && r->arg && (*r->arg)->is<ObjectLit>()) {
      returned = &(*r->arg)->as<ObjectLit>();
      break;
    }
  }
  if (!returned) return out;
  for (const ObjectLitItem& item : returned->props) {
    const auto* prop = item.get_if<Box<Prop>>();
    const auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr;
    if (!kv) continue;
    auto name = key_text_or_refuse(kv->key, utils::object_entry_span(item), refusals);
    if (!name) continue;
    ClassProp p = components::prop(member_key(*name, utils::object_entry_span(item)));
    // A cast supplies the declared type: `count: 0 as number` becomes a property count of type
    // number with the value 0. Without a cast the property carries no annotation.
    if (const auto* cast = kv->value->get_if<TsAsExpr>()) {
      p.value = cast->expr;
      p.type_ann = type_ann(*cast->type_ann);
    } else {
      p.value = kv->value;
    }
    // Without an expose list the access modifier is left unset. With the list ["a"], a becomes
    // public and b private.
    if (expose) p.accessibility = exposes(expose, *name) ? AccessModifier::Public : AccessModifier::Private;
    out.push_back(ClassMember(std::move(p)));
  }
  return out;
}

// Builds this.$watch(key, arrow) from copies of the handler's parameters and body. For Kotlin the
// type moves from the parameters to the call: `count(v: number) {}` gives
// this.$watch<number>("count", (v) => {}). Other targets keep the annotations on the parameters
// and get no type argument.
Stmt make_watch_stmt(std::string_view key, const Function& handler, TargetLanguage target) {
  const bool kotlin = target == TargetLanguage::Kotlin;
  List<Pat> params;
  const TsTypeAnn* last_typed = nullptr;
  for (const Param& p : handler.params) {
    const auto* id = p.pat.get_if<BindingIdent>();
    if (!id) continue;
    // The last annotated parameter decides the type argument, so with (v, old: number) it comes
    // from old.
    if (id->type_ann) last_typed = &**id->type_ann;
    params.push_back(Pat(BindingIdent{id->id, kotlin ? Opt<Box<TsTypeAnn>>() : id->type_ann}));
  }
  BlockStmt body = handler.body ? *handler.body : block(List<Stmt>());
  Box<Expr> arrow = tk::arrow({.span = SourceSpan(), .params = std::move(params), .body = ArrowBody(std::move(body))});
  Box<Expr> call = call_expr(member_expr(tk::this_expr(SourceSpan()), "$watch"), tk::args(str_expr(key), std::move(arrow)));
  if (kotlin && last_typed) {
    List<Box<TsType>> one;
    one.push_back(last_typed->type_ann);
    call->as<CallExpr>().type_args = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(one)});
  }
  return tk::expr_stmt(SourceSpan(), std::move(call));
}

Function clone_fn_with_method_annotation(const Function& fn, std::optional<std::string_view> annotation) {
  Function out = fn;
  if (!annotation) return out;
  for (const Decorator& d : out.decorators) {
    const auto* call = d.expr->get_if<CallExpr>();
    const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
    const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    // A function that already carries a call decorator of this name keeps it with the arguments it
    // was written with, and no second one is added.
    if (id && id->sym.str() == *annotation) return out;
  }
  Box<Expr> named(AssignExpr{SourceSpan(), AssignOperator::Assign,
                             AssignLeft(Box<Pat>(Pat(BindingIdent{name_ident("uiThread"), std::nullopt}))),
                             bool_expr(fn.is_async)});
  out.decorators.push_back(tk::make_call_by_name(*annotation, tk::args(std::move(named))));
  return out;
}

// Each stub is a static method returning a selector text: the method's name followed by one colon
// per parameter. For an exposed move(x, y) that comes first, wx_export_method_0 returns "move::".
List<ClassMember> make_export_method_stubs(const List<ClassMember>& members, const ExposeList& expose) {
  List<ClassMember> out;
  size_t index = 0;
  for (const ClassMember& member : members) {
    const auto* m = member.get_if<ClassMethod>();
    const auto* key = m ? m->key.get_if<Ident>() : nullptr;
    if (!key || !exposes(expose, key->sym.str())) continue;
    std::string selector(key->sym.str());
    selector.append(m->function->params.size(), ':');
    List<Stmt> body;
    body.push_back(tk::return_stmt(SourceSpan(), str_expr(selector)));
    Function fn = function(List<Param>(), block(std::move(body)));
    fn.return_type = type_ann(type_ref("String"));
    // The index advances only when a stub is made, so the numbers run without gaps even when
    // members are skipped.
    ClassMethod stub = method("wx_export_method_" + std::to_string(index++), std::move(fn));
    stub.is_static = true;
    out.push_back(ClassMember(std::move(stub)));
  }
  return out;
}

void add_empty_argument_labels(ClassMember& member) {
  auto* m = member.get_if<ClassMethod>();
  if (!m) return;
  for (Param& p : m->function->params) {
    // Existing decorators are removed first, so the empty argumentLabel is the only one left on
    // the parameter.
    p.decorators.clear();
    p.decorators.push_back(tk::make_call_with_str_arg("argumentLabel", ""));
  }
}

ClassMember make_enable_rv_measure_method() {
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), bool_expr(true)));
  Function fn = function(List<Param>(), block(std::move(body)));
  fn.return_type = type_ann(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsBooleanKeyword}));
  ClassMethod m = method("enableRVMeasure", std::move(fn));
  m.is_override = true;
  return ClassMember(std::move(m));
}

}  // namespace zek::components
