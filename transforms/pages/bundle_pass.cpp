/*
 * Turns component classes that carry an options object into classes with members of their own,
 * after collecting the app-wide options they depend on. kvue_bundle_pass drives the work on one
 * module: it gathers slot data classes, takes define macros and plug-in installs into a
 * PluginInstallState, and moves most of that state to the shared context before the class walk,
 * because rewrite_component_class reads it there. Import clean-up and the extension class for
 * global properties come last. Lowered spreads are unfolded before the options are read. Refusals
 * gather along the way, and the first one becomes the pass's error.
 */
#include "transforms/pages/bundle_pass.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "ast/span.h"
#include "transforms/common/param_shapes.h"
#include "transforms/components/element_members.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/generated_code.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/option_members.h"
#include "transforms/pages/options_walker.h"
#include "transforms/pages/slot_typing.h"
#include "transforms/pages/typed_handlers.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/prop_names.h"
#include "visit/visitors.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

const Ident* ident_of(const Expr& e) { return e.get_if<Ident>(); }

const Ident* callee_ident(const CallExpr& call) {
  const auto* callee = call.callee.get_if<Box<Expr>>();
  return callee ? ident_of(**callee) : nullptr;
}

// A null name is allowed and matches nothing, so callers can hand over the result of ident_of or
// member_name unchecked.
bool is_named(const Ident* id, std::string_view name) { return id && id->sym.str() == name; }

// The property name of `obj.name` when it is a plain identifier.
const Ident* member_name(const Expr& e) {
  const auto* m = e.get_if<MemberExpr>();
  return m ? m->prop.get_if<Ident>() : nullptr;
}

// ---- option objects with spreads

// By the time the pass runs the bundle has lowered every object spread: { ...base, a } is now
// ZEKJSONObject.assign({}, base, { a }). Where the option readers read an object as a list of
// options or entries, such a call is that object again: its literal parts in order. A spread
// source that is no literal holds entries known only at run time, which the class cannot take as
// members: it is refused at its place, naming the option that holds it. A value the class keeps
// for run time (a data entry's value, a default) stays as the lowering wrote it.
bool is_spread_assign(const Expr& e) {
  const auto* call = e.get_if<CallExpr>();
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  const auto* member = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
  // The receiver must be the plain name ZEKJSONObject. A call that still has a spread argument is
  // left alone, since the tree does not list its parts.
  return member && is_named(member_name(**callee), "assign") && is_named(ident_of(*member->obj), "ZEKJSONObject") &&
         std::ranges::none_of(call->args, [](const ExprOrSpread& a) { return a.spread.has_value(); });
}

// Rewrites e in place: ZEKJSONObject.assign({}, { a: 1 }, { b: 2 }) becomes { a: 1, b: 2 }. The
// empty first literal adds nothing, and a key given twice stays twice, in the written order. Any
// expression other than such a call is left as it is.
void unfold_spread_object(Box<Expr>& e, std::string_view where, components::Refusals& refusals) {
  if (!is_spread_assign(*e)) return;
  CallExpr& call = e->as<CallExpr>();
  ObjectLit object{call.span, {}};
  for (ExprOrSpread& arg : call.args) {
    auto* part = arg.expr->get_if<ObjectLit>();
    if (!part) {
      // The loop goes on after a refusal, so the literal parts that follow are still read and a
      // second source that is no literal is refused at its own place.
      refuse_spread(*arg.expr, where, refusals);
      continue;
    }
    for (ObjectLitItem& item : part->props) object.props.push_back(std::move(item));
  }
  // The assignment comes last because call refers into the expression that e holds until now;
  // neither it nor arg may be used after this line.
  e = Box<Expr>(Expr(std::move(object)));
}

// The same for an array: [a, ...list, b] is now [a].concat(list, [b]) ([...list] is
// list.slice()); read as entries it is its literal elements in order, a list spread from a value
// refused as above.
bool is_spread_concat(const Expr& e) {
  const auto* call = e.get_if<CallExpr>();
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  const Ident* method = callee ? member_name(**callee) : nullptr;
  if (!method || std::ranges::any_of(call->args, [](const ExprOrSpread& a) { return a.spread.has_value(); })) return false;
  // A slice with arguments gives only a part of the list, so it does not count as a copy. The
  // receiver is not checked here: one that is no array literal is refused when unfold_spread_array
  // takes it.
  return is_named(method, "concat") || (is_named(method, "slice") && call->args.empty());
}

void unfold_spread_array(Box<Expr>& e, std::string_view where, components::Refusals& refusals) {
  if (!is_spread_concat(*e)) return;
  CallExpr& call = e->as<CallExpr>();
  ArrayLit array{call.span, {}};
  // Moves the elements of a literal part over, holes included, or refuses a part that is no array
  // literal.
  auto take = [&](Box<Expr>& part) {
    auto* literal = part->get_if<ArrayLit>();
    if (!literal) return refuse_spread(*part, where, refusals);
    for (Opt<ExprOrSpread>& elem : literal->elems) array.elems.push_back(std::move(elem));
  };
  // The receiver is the first part. [a].concat(list, [b]) yields [a, b] with a refusal for list;
  // list.slice() has the receiver as its only part, so it yields an empty array and a refusal. The
  // casts hold because is_spread_concat has found a member name on the callee.
  take(call.callee.as<Box<Expr>>()->as<MemberExpr>().obj);
  for (ExprOrSpread& arg : call.args) take(arg.expr);
  e = Box<Expr>(Expr(std::move(array)));
}

// The entries of an object value, each value unfolded too (the options of a prop, a computed
// getter-and-setter, a watcher or an injection).
void unfold_entry_objects(Box<Expr>& e, std::string_view where, components::Refusals& refusals) {
  // The object itself goes first, so that entries which came out of its parts are walked too. A
  // value that is still no object literal afterwards is left as it is, without a refusal.
  unfold_spread_object(e, where, refusals);
  auto* object = e->get_if<ObjectLit>();
  if (!object) return;
  // The text nests with the place: where "the props option" names the object, a spread inside one
  // of its values is reported for "an entry of the props option".
  const std::string entry = "an entry of " + std::string(where);
  for (ObjectLitItem& item : object->props)
    if (auto* p = item.get_if<Box<Prop>>(); p && (*p)->is<KeyValueProp>())
      unfold_spread_object((*p)->as<KeyValueProp>().value, entry, refusals);
}

// A props, emits or inject declaration, a list of names or an object; mergeModels(a, b)
// merges several, each read like one.
void unfold_declaration(Box<Expr>& e, std::string_view where, components::Refusals& refusals) {
  // At most one of the two steps applies: a list call is an array literal by the second step,
  // which then finds no object to walk, and an assign call is no list call.
  unfold_spread_array(e, where, refusals);
  unfold_entry_objects(e, where, refusals);
}

void unfold_declarations(Box<Expr>& e, std::string_view where, components::Refusals& refusals) {
  auto* call = e->get_if<CallExpr>();
  // The mergeModels call itself stays; only its arguments are unfolded, each under the same name
  // for refusals.
  if (!call || !is_named(callee_ident(*call), "mergeModels")) return unfold_declaration(e, where, refusals);
  for (ExprOrSpread& arg : call->args) unfold_declaration(arg.expr, where, refusals);
}

// The objects the top-level returns of a data or provide function give.
void unfold_returned_objects(Function& fn, std::string_view where, components::Refusals& refusals) {
  if (!fn.body) return;
  // Only direct statements of the body are looked at, so a return inside an if or a loop keeps its
  // value as the lowering wrote it.
  for (Stmt& s : fn.body->stmts)
    if (auto* r = s.get_if<ReturnStmt>(); r && r->arg) unfold_spread_object(*r->arg, where, refusals);
}

// Goes through the options by key and unfolds only the places that are read as lists of entries.
// An option whose key has no known name is passed over, and so is a key not listed here. Works in
// place, so it has to run before the options are read.
void unfold_option_objects(ObjectLit& options, components::Refusals& refusals) {
  for (ObjectLitItem& item : options.props) {
    auto* p = item.get_if<Box<Prop>>();
    if (!p) continue;
    if (auto* m = (*p)->get_if<MethodProp>()) {
      const std::optional<Atom> name = utils::prop_key_name(m->key);
      // A method has no value to unfold, only the objects its body returns: data() { return
      // ZEKJSONObject.assign({}, { a: 1 }); } comes to return { a: 1 }.
      if (name && (name->str() == "data" || name->str() == "provide"))
        unfold_returned_objects(*m->function, "the object " + std::string(name->str()) + " returns", refusals);
      continue;
    }
    auto* kv = (*p)->get_if<KeyValueProp>();
    const std::optional<Atom> name = kv ? utils::prop_key_name(kv->key) : std::nullopt;
    if (!name) continue;
    const std::string_view key = name->str();
    const std::string where = "the " + std::string(key) + " option";
    Box<Expr>& value = kv->value;
    if (key == "props" || key == "emits") {
      // These two alone may be wrapped in mergeModels, which unfold_declarations looks into;
      // inject below is read directly.
      unfold_declarations(value, where, refusals);
    } else if (key == "inject") {
      unfold_declaration(value, where, refusals);
    } else if (key == "computed") {
      unfold_entry_objects(value, where, refusals);
    } else if (key == "watch") {
      // A watcher is a handler, an options object or a list of handlers.
      unfold_entry_objects(value, where, refusals);
      // Looks at the value again after the call above, so an assign call is a literal by now and
      // the watchers from its parts are reached. { x: [f].concat([g]) } becomes { x: [f, g] }.
      if (auto* watch = value->get_if<ObjectLit>())
        for (ObjectLitItem& entry : watch->props)
          if (auto* w = entry.get_if<Box<Prop>>(); w && (*w)->is<KeyValueProp>())
            unfold_spread_array((*w)->as<KeyValueProp>().value, "an entry of " + where, refusals);
    } else if (key == "methods" || key == "components" || key == "provide") {
      unfold_spread_object(value, where, refusals);
    } else if (key == "mixins") {
      unfold_spread_array(value, where, refusals);
      if (auto* list = value->get_if<ArrayLit>())
        for (Opt<ExprOrSpread>& elem : list->elems) {
          // An array literal can have holes, as in [a, , b], and a hole has no expression to read.
          if (!elem) continue;
          unfold_spread_object(elem->expr, "the options of a mixin", refusals);
          // A mixin can list mixins of its own, so the same unfolding runs on its options. An
          // element that is a name has no options here and stays.
          if (auto* mixin = elem->expr->get_if<ObjectLit>()) unfold_option_objects(*mixin, refusals);
        }
    }
    // Stands apart from the chain above because provide can take either form: an object, unfolded
    // there, or a function, whose returned objects are unfolded here. A data function has no
    // branch there at all.
    if (key == "data" || key == "provide")
      if (auto* fn = value->get_if<FnExpr>())
        unfold_returned_objects(*fn->function, "the object " + std::string(key) + " returns", refusals);
  }
}

// ---- define macros

// The first declarator's name and the macro call's first argument, for `const X = M(arg, ...)`.
std::optional<std::pair<Atom, const Expr*>> define_macro_arg(std::string_view macro, const VarDecl& var) {
  // Only the first declarator counts: const n = 1, M = defineMixin({}) gives nothing. The pointer
  // returned goes into the declaration, so it must not be used once that declarator is erased.
  if (var.decls.empty()) return std::nullopt;
  const VarDeclarator& d = var.decls.front();
  const auto* id = d.name.get_if<BindingIdent>();
  const auto* call = d.init ? (*d.init)->get_if<CallExpr>() : nullptr;
  if (!id || !call || !is_named(callee_ident(*call), macro) || call->args.empty()) return std::nullopt;
  return std::pair{id->id.sym, &*call->args.front().expr};
}

// Files the arguments of defineMixin, defineEmits and defineProps in the state under the declared
// name and removes those declarators. Children are visited before a list is filtered, so macros in
// nested blocks are recorded before those of the list around them, and for a repeated name the
// later record replaces the earlier one.
class DefineMacroRewriter : public visit::VisitMut {
 public:
  DefineMacroRewriter(PluginInstallState& state, components::Refusals& refusals) : state_(state), refusals_(refusals) {}

  void visit_mut_module_items(List<ModuleItem>& items) override {
    visit::visit_mut_children_with(items, *this);
    std::erase_if(items, [this](ModuleItem& item) {
      auto* s = item.get_if<Stmt>();
      // An item that is no plain statement, such as an export or import, is not offered to keep
      // and stays.
      return s && !keep(*s);
    });
  }
  void visit_mut_stmts(List<Stmt>& stmts) override {
    visit::visit_mut_children_with(stmts, *this);
    std::erase_if(stmts, [this](Stmt& s) { return !keep(s); });
  }

 private:
  // Takes the macro declarator out of a declaration; the declaration stays while it declares
  // something else.
  bool keep(Stmt& s) {
    auto* decl = s.get_if<Decl>();
    auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
    if (!var || (*var)->decls.empty()) return true;
    if (!take(**var)) return true;
    (*var)->decls.erase((*var)->decls.begin());
    // const M = defineMixin({}), n = 1 is left as const n = 1, while a declaration of M alone has
    // no declarators now and goes.
    return !(*var)->decls.empty();
  }
  // True means the macro's argument is recorded and its declarator may go. On false the
  // declaration stays as it was.
  bool take(const VarDecl& var) {
    if (auto mixin = define_macro_arg("defineMixin", var)) {
      // The declaration is const here, so the unfolding works on a new expression made from the
      // argument. If the macro is not taken, the module still holds the argument as written.
      Box<Expr> arg(*mixin->second);
      unfold_spread_object(arg, "the options of a mixin", refusals_);
      auto* object = arg->get_if<ObjectLit>();
      // defineMixin(other) has no options to walk, so the declaration is kept.
      if (!object) return false;
      unfold_option_objects(*object, refusals_);
      // PluginInstallRewriter later finds the mixin under this name when a mixin call passes it.
      state_.named_mixins.insert_or_assign(
          mixin->first, walk_component_options(ComponentKind::Page, *object, true, {}, {}, refusals_));
      return true;
    }
    if (auto emits = define_macro_arg("defineEmits", var)) {
      Box<Expr> arg(*emits->second);
      unfold_declarations(arg, "the emits declaration", refusals_);
      // Unlike a mixin, the argument is recorded whatever its form, so a declaration whose
      // argument is no literal is removed too. The props branch does the same.
      state_.emits_idents.insert_or_assign(emits->first, std::move(arg));
      return true;
    }
    if (auto props = define_macro_arg("defineProps", var)) {
      Box<Expr> arg(*props->second);
      unfold_declarations(arg, "the props declaration", refusals_);
      state_.props_idents.insert_or_assign(props->first, std::move(arg));
      return true;
    }
    return false;
  }

  PluginInstallState& state_;
  components::Refusals& refusals_;
};

// ---- plug-in installs, global mixins and global properties

Box<Expr> as_vue_plugin(Box<Expr> e) {
  return Box<Expr>(TsAsExpr{SourceSpan(), false, std::move(e), Box<TsType>(components::type_ref("VuePlugin"))});
}

// Casts plug-in objects to VuePlugin and moves global mixins and global property values into the
// state. It must run after DefineMacroRewriter has filled named_mixins, since a mixin call that
// passes a name is resolved there.
class PluginInstallRewriter : public visit::VisitMut {
 public:
  PluginInstallRewriter(PluginInstallState& state, components::Refusals& refusals) : state_(state), refusals_(refusals) {}

  // The module's own item list is walked, not filtered: only nested statement lists lose their
  // mixin calls and have their global property assignments taken.
  void run(List<ModuleItem>& items) {
    visit::prime_walk(*this);
    for (ModuleItem& item : items) visit::visit_mut_with(item, *this);
  }

  void visit_mut_call_expr(CallExpr& n) override {
    visit::visit_mut_children_with(n, *this);
    if (n.args.empty()) return;
    Box<Expr>& first = n.args.front().expr;
    const auto* callee = n.callee.get_if<Box<Expr>>();
    if (!callee) return;
    if (is_named(member_name(**callee), "use")) {
      const auto* object = first->get_if<ObjectLit>();
      // Only an object literal with an install entry gets the cast; a plug-in passed by name is
      // left alone.
      if (!object || object->props.empty()) return;
      for (const ObjectLitItem& item : object->props) {
        auto e = keyed_entry(item, refusals_);
        if (!e) continue;
        // A key the tree does not tell ends the search with the call unchanged, even if an install
        // entry follows it.
        if (!e->key) return;
        if (*e->key == "install") {
          first = as_vue_plugin(std::move(first));
          return;
        }
      }
      return;
    }
    if (is_named(ident_of(**callee), "definePlugin")) {
      // definePlugin((app) => {}) becomes definePlugin({ install: (app) => {} } as VuePlugin). An
      // object literal only gets the cast, and an argument of another form stays as written.
      if (first->is<ArrowExpr>() || first->is<FnExpr>()) {
        List<ObjectLitItem> props;
        props.push_back(ObjectLitItem(Box<Prop>(Prop(KeyValueProp{PropKey(components::name_ident("install")), std::move(first)}))));
        first = as_vue_plugin(Box<Expr>(ObjectLit{SourceSpan(), std::move(props)}));
      } else if (first->is<ObjectLit>()) {
        first = as_vue_plugin(std::move(first));
      }
    }
  }

  void visit_mut_stmts(List<Stmt>& stmts) override {
    visit::visit_mut_children_with(stmts, *this);
    std::erase_if(stmts, [this](Stmt& s) { return !keep(s); });
  }

 private:
  // Decides whether a statement stays. A mixin call goes only once its options are in
  // global_mixins; one that passes an unknown name, or something that is neither a name nor an
  // object literal, stays in the code.
  bool keep(Stmt& s) {
    auto* es = s.get_if<ExprStmt>();
    if (!es) return true;
    if (auto* call = es->expr->get_if<CallExpr>()) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      if (!callee || !is_named(member_name(**callee), "mixin") || call->args.empty()) return true;
      // The call leaves the module when it names a mixin, so its object may be unfolded.
      unfold_spread_object(call->args.front().expr, "the options of a mixin", refusals_);
      if (auto* object = call->args.front().expr->get_if<ObjectLit>()) unfold_option_objects(*object, refusals_);
      const Expr& arg = *call->args.front().expr;
      if (const auto* id = ident_of(arg)) {
        auto found = state_.named_mixins.find(id->sym);
        if (found == state_.named_mixins.end()) return true;
        // The entry is added without being taken from named_mixins, so several calls can install
        // the same mixin and later lookups by name still find it.
        state_.global_mixins.push_back(found->second);
        return false;
      }
      if (const auto* object = arg.get_if<ObjectLit>()) {
        state_.global_mixins.push_back(walk_component_options(ComponentKind::Page, *object, true, {}, {}, refusals_));
        return false;
      }
      return true;
    }
    // An expression statement that is no call may assign a global property. It stays either way,
    // though its key and value may be rewritten.
    record_global_property(s);
    return true;
  }

  // O.globalProperties.N = v  ->  O.globalProperties["N"] = true, recording (N, v).
  void record_global_property(Stmt& s) {
    auto* es = s.get_if<ExprStmt>();
    auto* assign = es ? es->expr->get_if<AssignExpr>() : nullptr;
    if (!assign) return;
    // A plain assignment's target is held as a pattern, a compound one's as an expression.
    Box<Expr>* target = assign->left.get_if<Box<Expr>>();
    // A destructuring pattern holds no expression, which leaves target null and ends the match
    // below.
    if (auto* pat = assign->left.get_if<Box<Pat>>()) target = (*pat)->get_if<Box<Expr>>();
    auto* member = target ? (*target)->get_if<MemberExpr>() : nullptr;
    const Ident* name = member ? member->prop.get_if<Ident>() : nullptr;
    // The last name must be a plain identifier, so O.globalProperties["n"] = v is not matched, and
    // neither is a statement this method has already rewritten.
    if (!name || !is_named(member_name(*member->obj), "globalProperties")) return;
    // Copied because name points into member->prop, which is replaced below.
    const Atom key = name->sym;
    // Erasing first moves a repeated name to the end of the ordered map along with its new value:
    // assigning a, b and a again leaves the order b, a.
    state_.global_properties.erase(key);
    state_.global_properties.insert({key, std::move(assign->right)});
    member->prop = MemberKey(ComputedPropName{SourceSpan(), components::str_expr(key.str())});
    // The real value has moved into the state, so the assignment needs another right-hand side;
    // append_global_properties puts the value back into the module.
    assign->right = tk::bool_expr({.span = SourceSpan(), .value = true});
  }

  PluginInstallState& state_;
  components::Refusals& refusals_;
};

// ---- the component class

std::optional<ComponentKind> kind_of_base(const Class& cls) {
  // Only a superclass written as a plain name counts. For a class without one, or with another
  // base, the result is nullopt and rewrite_component_class leaves the class alone.
  const Ident* base = cls.super_class ? ident_of(**cls.super_class) : nullptr;
  if (is_named(base, "BaseApp")) return ComponentKind::App;
  if (is_named(base, "BasePage")) return ComponentKind::Page;
  if (is_named(base, "VueComponent")) return ComponentKind::Component;
  return std::nullopt;
}

bool is_options_prop(const ClassMember& m) {
  const auto* p = m.get_if<ClassProp>();
  const auto* id = p && !p->is_static ? p->key.get_if<Ident>() : nullptr;
  return id && id->sym.str() == "defineComponentOptions";
}

// What the constructor needs to know of the setup option: whether there is one, and whether its
// function declares a parameter named __setupCtx.
struct SetupScan {
  bool has_setup = false;
  bool takes_context = false;
};

bool has_setup_ctx_param(const List<Param>& params) {
  return std::ranges::any_of(params, [](const Param& p) {
    const auto* id = p.pat.get_if<BindingIdent>();
    return id && id->id.sym.str() == "__setupCtx";
  });
}

// Two empty-looking results differ. nullopt means a key that cannot be read came before any setup
// entry, so whether there is a setup is unknown; a default SetupScan means the options were
// searched to the end without finding one. The first setup entry ends the search, so later keys
// are not looked at.
std::optional<SetupScan> scan_setup(const ObjectLit& options, components::Refusals& refusals) {
  for (const ObjectLitItem& item : options.props) {
    auto e = keyed_entry(item, refusals);
    if (!e) continue;
    if (!e->key) return std::nullopt;
    if (*e->key != "setup") continue;
    SetupScan scan{.has_setup = true};
    if (e->method) {
      scan.takes_context = has_setup_ctx_param(e->method->function->params);
    } else if (const auto* fn = e->kv->value->get_if<FnExpr>()) {
      scan.takes_context = has_setup_ctx_param(fn->function->params);
    } else if (const auto* arrow = e->kv->value->get_if<ArrowExpr>()) {
      scan.takes_context = std::ranges::any_of(arrow->params, [](const Pat& pat) {
        const auto* id = pat.get_if<BindingIdent>();
        return id && id->id.sym.str() == "__setupCtx";
      });
    }
    return scan;
  }
  return SetupScan{};
}

Stmt call_stmt(Box<Expr> callee, List<ExprOrSpread> args) {
  return tk::expr_stmt(SourceSpan(), components::call_expr(std::move(callee), std::move(args)));
}

// Builds the constructor with super first, then for an App with setup the setup call, then
// init_stmts. Such an App gets super(__ins); setCurrentInstance(__ins); __ins.proxy = this;
// Name.setup(this); and only then its init statements. Pages alone take __renderer and pass it on
// to super.
ClassMember component_constructor(ComponentKind kind, std::string_view class_name, const SetupScan& setup,
                                  List<Stmt> init_stmts) {
  const bool page = kind == ComponentKind::Page;
  List<CtorParam> params;
  params.push_back(CtorParam(components::make_typed_param("__ins", "ComponentInternalInstance", false, false)));
  // The renderer's name is text: the string keyword, which every target spells its own way (a
  // reference named `string` would be printed as that name).
  if (page)
    params.push_back(CtorParam(components::param(Pat(BindingIdent{
        components::name_ident("__renderer"),
        components::type_ann(toolkit::make_keyword_type(TsKeywordKind::TsStringKeyword))}))));
  List<Stmt> body;
  List<ExprOrSpread> super_args;
  super_args.push_back(tk::arg(components::name_expr("__ins")));
  if (page) super_args.push_back(tk::arg(components::name_expr("__renderer")));
  body.push_back(tk::expr_stmt(SourceSpan(), Box<Expr>(CallExpr{SourceSpan(), CallTarget(Super{SourceSpan()}),
                                                                std::move(super_args), std::nullopt})));
  // Pages and components with a setup get no call here; for them has_setup only travels on in the
  // OptionMembersRequest.
  if (kind == ComponentKind::App && setup.has_setup) {
    // The current instance and its proxy are set before setup is called, so code that runs inside
    // setup can already rely on both.
    body.push_back(call_stmt(components::name_expr("setCurrentInstance"), tk::args(components::name_expr("__ins"))));
    body.push_back(tk::expr_stmt(
        SourceSpan(), tk::assign({.span = SourceSpan(),
                                  .op = AssignOperator::Assign,
                                  .left = components::member_expr(components::name_expr("__ins"), "proxy"),
                                  .right = tk::this_expr(SourceSpan())})));
    // The App class's own setup: the class is named with the bundle's prefix.
    List<ExprOrSpread> setup_args;
    setup_args.push_back(tk::arg(tk::this_expr(SourceSpan())));
    // A setup that does not declare __setupCtx is called with this alone.
    if (setup.takes_context)
      setup_args.push_back(tk::arg(components::call_expr(components::name_expr("SetupContext"), tk::args(components::name_expr("__ins")))));
    body.push_back(call_stmt(components::member_expr(components::name_expr(class_name), "setup"), std::move(setup_args)));
  }
  for (Stmt& s : init_stmts) body.push_back(std::move(s));
  return ClassMember(Constructor{.span = SourceSpan(),
                                 .key = PropKey(components::name_ident("constructor")),
                                 .params = std::move(params),
                                 .super_expr = std::nullopt,
                                 .body = components::block(std::move(body)),
                                 .accessibility = std::nullopt,
                                 .is_optional = false,
                                 .is_override = false,
                                 .decorators = {}});
}

// A string or computed key gives null, so the searches below match only members named by a plain
// identifier.
const Ident* member_key(const PropKey& key) { return key.get_if<Ident>(); }

// The function the last `return` with an argument hands back; a returned arrow becomes a
// function expression in place.
Function* find_returned_function(Opt<BlockStmt>& body) {
  if (!body) return nullptr;
  // Walking backward, the first return with an argument decides. If it gives something other than
  // a function the result is null, and earlier returns are not tried. Returns nested in other
  // statements are not seen.
  for (auto it = body->stmts.rbegin(); it != body->stmts.rend(); ++it) {
    auto* ret = it->get_if<ReturnStmt>();
    if (!ret || !ret->arg) continue;
    Box<Expr>& arg = *ret->arg;
    if (auto* arrow = arg->get_if<ArrowExpr>())
      arg = Box<Expr>(FnExpr{std::nullopt, Box<Function>(transforms::arrow_to_function(*arrow))});
    auto* fn = arg->get_if<FnExpr>();
    return fn ? &*fn->function : nullptr;
  }
  return nullptr;
}

// The render method, or, for a class without one, the render function a setup returns. The
// static setup member may come before the render method: a setup that returns its bindings
// leaves the render method to be found.
Function* find_render_function(List<ClassMember>& members) {
  for (ClassMember& m : members)
    if (auto* method = m.get_if<ClassMethod>())
      if (const Ident* key = member_key(method->key); key && (key->sym.str() == "$render" || key->sym.str() == "render"))
        return &*method->function;
  for (ClassMember& m : members) {
    if (auto* method = m.get_if<ClassMethod>()) {
      const Ident* key = member_key(method->key);
      // A setup method settles the search, with null when it returns no function; members after it
      // are not tried.
      if (key && key->sym.str() == "setup") return find_returned_function(method->function->body);
      continue;
    }
    auto* prop = m.get_if<ClassProp>();
    const Ident* key = prop ? member_key(prop->key) : nullptr;
    if (!key || !prop->is_static || key->sym.str() != "setup" || !prop->value) continue;
    if (auto* fn = (*prop->value)->get_if<FnExpr>()) return find_returned_function(fn->function->body);
    auto* arrow = (*prop->value)->get_if<ArrowExpr>();
    // An arrow whose body is a bare expression has no statements to search, so the loop moves on
    // to the next member.
    if (!arrow || !arrow->body->is<BlockStmt>()) continue;
    auto& stmts = arrow->body->as<BlockStmt>().stmts;
    for (auto it = stmts.rbegin(); it != stmts.rend(); ++it) {
      auto* ret = it->get_if<ReturnStmt>();
      if (!ret || !ret->arg) continue;
      auto* fn = (*ret->arg)->get_if<FnExpr>();
      return fn ? &*fn->function : nullptr;
    }
    return nullptr;
  }
  return nullptr;
}

// The result points at the expressions inside args, so args must outlive it and keep its entries
// while it is in use.
PropsIdentMap view_of(const MacroArgs& args) {
  PropsIdentMap out;
  for (const auto& [name, expr] : args) out.emplace(name, &*expr);
  return out;
}

// Hands each class declaration it meets to rewrite_component_class, children first, so a class
// declared inside another one's method is done before the outer class has its members moved.
class ComponentClassRewriter : public visit::VisitMut {
 public:
  ComponentClassRewriter(const KvueBundleContext& context, components::Refusals& refusals)
      : context_(context), refusals_(refusals) {}
  void visit_mut_class_decl(ClassDecl& n) override {
    visit::visit_mut_children_with(n, *this);
    rewrite_component_class(context_, n, refusals_);
  }

 private:
  const KvueBundleContext& context_;
  components::Refusals& refusals_;
};

// Drops the `SlotsType` specifiers; an import left without specifiers goes.
void remove_slots_type_imports(List<ModuleItem>& items) {
  std::erase_if(items, [](ModuleItem& item) {
    auto* md = item.get_if<ModuleDecl>();
    auto* import = md ? md->get_if<ImportDecl>() : nullptr;
    // An import written without specifiers loads a module for its effects, so it is kept; only one
    // emptied by the erase below goes.
    if (!import || import->specifiers.empty()) return false;
    std::erase_if(import->specifiers, [](const ImportSpec& spec) {
      const auto* named = spec.get_if<ImportNamedSpecifier>();
      if (!named) return false;
      // A renamed specifier is judged by its imported name: SlotsType as S goes, while X as
      // SlotsType stays.
      if (named->imported) {
        const auto* id = named->imported->get_if<Ident>();
        return id && id->sym.str() == "SlotsType";
      }
      return named->local.sym.str() == "SlotsType";
    });
    return import->specifiers.empty();
  });
}

// @extension class VueComponent { members of the global properties }, after their backing
// variables.
void append_global_properties(tsl::ordered_map<Atom, Box<Expr>>& properties, List<ModuleItem>& body) {
  // Without global properties no VueComponent extension is added at all.
  if (properties.empty()) return;
  List<ClassMember> members;
  List<ModuleItem> backing;
  for (auto& [name, value] : properties) {
    // A function value becomes a method and needs no backing variable; other values become a
    // property with a getter and a setter.
    if (auto* fn = value->get_if<FnExpr>()) {
      members.push_back(ClassMember(components::method(name.str(), std::move(*fn->function))));
    } else if (auto* arrow = value->get_if<ArrowExpr>()) {
      members.push_back(ClassMember(components::method(name.str(), transforms::arrow_to_function(*arrow))));
    } else {
      // The variable and the property hold whatever the app assigns: both are any?, so the
      // setter's `value` fits the variable (a variable typed from its first value would not
      // take it) and the getter returns what the property says.
      const std::string var = "___" + std::string(name.str());
      // For a property count assigned 1 this gives let ___count: any? = 1, and the getter and
      // setter of count read and write ___count.
      Pat var_pat = tk::binding(components::name_ident(var));
      var_pat.as<BindingIdent>().type_ann = Box<TsTypeAnn>(tk::make_optional_any_type_ann());
      backing.push_back(tk::item(tk::var_decl({.span = SourceSpan(),
                                               .kind = VarDeclKind::Let,
                                               .name = std::move(var_pat),
                                               .init = std::move(value)})));
      ClassProp p = components::prop(name.str());
      p.type_ann = Box<TsTypeAnn>(tk::make_optional_any_type_ann());
      List<Stmt> get_body;
      get_body.push_back(tk::return_stmt(SourceSpan(), components::name_expr(var)));
      p.getter = components::method("get", components::function(List<Param>(), components::block(std::move(get_body))),
                                    MethodKind::Getter);
      List<Param> set_params;
      set_params.push_back(Param{SourceSpan(), {}, tk::binding(components::name_ident("value"))});
      List<Stmt> set_body;
      set_body.push_back(tk::expr_stmt(SourceSpan(), tk::assign({.span = SourceSpan(),
                                                                 .op = AssignOperator::Assign,
                                                                 .left = components::name_expr(var),
                                                                 .right = components::name_expr("value")})));
      p.setter = components::method("set", components::function(std::move(set_params), components::block(std::move(set_body))),
                                    MethodKind::Setter);
      give_getter_property_type(p);
      members.push_back(ClassMember(std::move(p)));
    }
  }
  Class cls = components::class_shape();
  cls.decorators.push_back(Decorator{SourceSpan(), components::name_expr("extension")});
  cls.body = std::move(members);
  for (ModuleItem& item : backing) body.push_back(std::move(item));
  body.push_back(components::decl_item(Decl(components::class_decl(components::name_ident("VueComponent"), std::move(cls)))));
}

}  // namespace

// Starts at the list method itself rather than item by item, so macros declared at the top of the
// module are filtered out as well as nested ones.
void take_define_macros(PluginInstallState& state, List<ModuleItem>& items, components::Refusals& refusals) {
  DefineMacroRewriter rewriter(state, refusals);
  visit::prime_walk(rewriter);
  rewriter.visit_mut_module_items(items);
}

void rewrite_plugin_installs(PluginInstallState& state, List<ModuleItem>& items, components::Refusals& refusals) {
  PluginInstallRewriter(state, refusals).run(items);
}

// The macros have to go first: the install step looks up the mixins named in calls among those
// that take_define_macros has recorded.
void collect_global_options(PluginInstallState& state, Module& module, components::Refusals& refusals) {
  take_define_macros(state, module.body, refusals);
  rewrite_plugin_installs(state, module.body, refusals);
  std::vector<ComponentOptionParts> mixins = std::move(state.global_mixins);
  state.global_mixins.clear();
  // With no mixins installed, global_options is not touched. For a fresh state it stays unset, and
  // the class rewrite then passes a null pointer for it.
  if (mixins.empty()) return;
  ComponentOptionParts acc = ComponentOptionParts::empty();
  // The mixins are folded in the order their calls were met: an empty set with the first, that
  // result with the second, and so on.
  for (ComponentOptionParts& mixin : mixins)
    acc = merge_component_options(std::nullopt, std::move(acc), std::move(mixin), state.named_mixins, refusals);
  state.global_options = std::move(acc);
}

// Replaces the options member of a component class by the members built from it. The new body
// holds the constructor, then the class's own members, then the built ones. A class without a
// known base or an options literal gets no new body. The context must already hold the global
// options, named mixins and macro arguments.
void rewrite_component_class(const KvueBundleContext& context, ClassDecl& decl, components::Refusals& refusals) {
  Class& cls = *decl.class_;
  auto kind = kind_of_base(cls);
  if (!kind || cls.body.empty()) return;
  ObjectLit* options = nullptr;
  for (ClassMember& m : cls.body) {
    if (!is_options_prop(m)) continue;
    auto& value = m.as<ClassProp>().value;
    if (!value) continue;
    unfold_spread_object(*value, "the component options", refusals);
    // The loop does not stop here, so of several such members the last one holding an object
    // literal is used. The pointer goes into cls.body and is valid only until that list is
    // replaced.
    if ((*value)->is<ObjectLit>()) options = &(*value)->as<ObjectLit>();
  }
  if (!options) return;
  // Done before scan_setup and build_component_option_members, so both read plain literals.
  unfold_option_objects(*options, refusals);
  auto setup = scan_setup(*options, refusals);
  // An unreadable key ends the work before any member has been moved, so the class keeps its
  // member list.
  if (!setup) return;

  // The request below takes the addresses of these two local maps, and the maps point into the
  // context, so all of them must stay in place until the members are built.
  const PropsIdentMap props_idents = view_of(context.props_idents);
  const EmitsIdentMap emits_idents = view_of(context.emits_idents);
  OptionMembersRequest request{.global_options = context.global_options ? &*context.global_options : nullptr,
                               .named_mixins = &context.named_mixins,
                               .emits_idents = &emits_idents,
                               .props_idents = &props_idents,
                               .kind = *kind,
                               .has_setup = setup->has_setup};
  ComponentOptionMembers built = build_component_option_members(request, *options, refusals);

  List<ClassMember> moved;
  // The options member is the one left behind; it disappears when cls.body is assigned below.
  for (ClassMember& m : cls.body)
    if (!is_options_prop(m)) moved.push_back(std::move(m));
  // The render function is looked for among the class's own members, before the constructor and
  // the built members join them.
  if (!built.member_types.empty())
    if (Function* render = find_render_function(moved)) type_update_handlers(*render, built.member_types);

  List<ClassMember> body;
  body.push_back(component_constructor(*kind, decl.ident.sym.str(), *setup, std::move(built.init_stmts)));
  for (ClassMember& m : moved) body.push_back(std::move(m));
  for (ClassMember& m : built.members) body.push_back(std::move(m));
  // Runs over the complete list, so the constructor with its init statements and the built members
  // are covered too. member_types is still whole here, as only init_stmts and members were moved
  // out of built.
  for (ClassMember& m : body) type_watch_calls(m, built.member_types, refusals);
  cls.body = std::move(body);

  // Slot data of pages and components: what the class renders into its own slots, and what
  // the child components it renders hand to the slot functions it passes them.
  if (*kind == ComponentKind::App) return;
  ComponentPrefixTable prefixes;
  find_component_names(cls, prefixes);
  if (context.slot_data_table.empty()) return;
  // Searched for again because the earlier search runs only when there are member types, and the
  // body has been put together anew since.
  Function* render = find_render_function(cls.body);
  if (!render) return;
  type_render_slot_calls(*render, decl.ident.sym.str(), context.slot_data_table);
  rewrite_render_slots(context.slot_data_table, *render, prefixes);
}

// Runs the whole module even after a refusal and then returns the first one, so on an error both
// module and context have already been changed.
std::expected<void, Diagnostic> kvue_bundle_pass(KvueBundleContext& context, Module& module) {
  components::Refusals refusals;
  // The result is dropped on purpose: this clears a mark left by an earlier walk, so the check at
  // the end speaks for this pass alone.
  visit::take_walk_too_deep();
  {
    // Starts from the entries the context already has, so slot data classes found earlier remain
    // known. It has to be stored before the class walk, which reads the table from the context.
    SlotDataTable table = context.slot_data_table;
    find_slot_data_classes(module.body, table);
    context.slot_data_table = std::move(table);
  }
  PluginInstallState state;
  collect_global_options(state, module, refusals);
  // These assignments replace what the context held before and come before the class walk, which
  // sees the context as const. The global properties stay in the local state, as only the end of
  // this pass needs them.
  context.global_options = std::move(state.global_options);
  context.named_mixins = std::move(state.named_mixins);
  context.emits_idents = std::move(state.emits_idents);
  context.props_idents = std::move(state.props_idents);
  {
    ComponentClassRewriter rewriter(context, refusals);
    visit::prime_walk(rewriter);
    for (ModuleItem& item : module.body) visit::visit_mut_with(item, rewriter);
  }
  remove_slots_type_imports(module.body);
  // Added after the class walk, so the rewriter does not visit the new VueComponent class or its
  // backing variables.
  append_global_properties(state.global_properties, module.body);
  // A walk that stopped for depth may have left part of the module unhandled, so it counts as a
  // refusal at the place where it stopped. An earlier refusal is still the one returned.
  if (visit::take_walk_too_deep()) {
    const SourcePos at = visit::walk_stop_place();
    refusals.add(visit::kTooDeeplyNested, SourceSpan(at, at));
  }
  if (auto first = refusals.first()) return std::unexpected(std::move(*first));
  return {};
}

}  // namespace zek::pages
