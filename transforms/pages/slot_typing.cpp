/*
 * Types slot data on both sides of a component boundary. For the component that fills slots,
 * rewrite_render_slots maps local variables of its render function to class prefixes, and
 * type_child_slots then annotates the slot functions handed to those children. For the component
 * that renders slots, type_render_slot_calls turns the data of renderSlot calls into typed
 * objects. Both sides derive a class name from prefix and slot and look it up in the
 * SlotDataTable, which must therefore be filled beforehand. A slot with a known name but no class
 * is left unchanged.
 */
#include "transforms/pages/slot_typing.h"

#include "transforms/common/type_queries.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/slot_data.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/case_and_path.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// Null for a callee that is not a bare identifier, such as the member call a.b(), so the name
// tests built on this fail for it.
const Ident* callee_ident(const CallExpr& call) {
  const auto* callee = call.callee.get_if<Box<Expr>>();
  return callee ? (*callee)->get_if<Ident>() : nullptr;
}

bool callee_named(const CallExpr& call, std::string_view name) {
  const Ident* id = callee_ident(call);
  return id && id->sym.str() == name;
}

// unref, unrefX...: the template compiler's unwrapping calls.
bool is_unref_callee(const CallExpr& call) {
  const Ident* id = callee_ident(call);
  return id && id->sym.str().size() >= 5 && id->sym.str().starts_with("unref");
}

const Str* str_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

// The argument list of a call, or of a `new` with one (const as `e` is).
template <typename E>
auto call_args(E& e) -> decltype(&e.template get_if<CallExpr>()->args) {
  if (auto* call = e.template get_if<CallExpr>()) return &call->args;
  if (auto* n = e.template get_if<NewExpr>()) return n->args ? &*n->args : nullptr;
  return nullptr;
}

// A type naming `name`, qualified when the name is.
TsType slot_class_type(std::string_view name, HygieneContext ctxt) {
  // A dotted name is built as an entity path and ctxt is not used for it; a plain name carries
  // ctxt on its identifier.
  if (name.find('.') != std::string_view::npos)
    return TsType(TsTypeRef{SourceSpan(), toolkit::make_ts_entity_name(name), std::nullopt});
  Ident id = components::name_ident(name);
  id.span.ctxt = ctxt;
  return TsType(TsTypeRef{SourceSpan(), TsEntityName(std::move(id)), std::nullopt});
}

// ---- component tables

class ComponentNameFinder : public visit::Visit {
 public:
  explicit ComponentNameFinder(ComponentPrefixTable& table) : table_(table) {}
  void visit_class_prop(const ClassProp& n) override {
    const auto* key = n.key.get_if<Ident>();
    if (!key || key->sym.str() != "components" || !n.value) return;
    if (const auto* args = call_args(**n.value)) record(*args);
  }

 private:
  // [["Foo", GenFooClass], ...]
  void record(const List<ExprOrSpread>& args) {
    const auto* pairs = args.empty() ? nullptr : args.front().expr->get_if<ArrayLit>();
    if (!pairs) return;
    for (const Opt<ExprOrSpread>& elem : pairs->elems) {
      const auto* pair = elem ? elem->expr->get_if<ArrayLit>() : nullptr;
      // An array literal may have holes, so both elements are tested for presence before they are
      // read.
      if (!pair || pair->elems.size() != 2 || !pair->elems[0] || !pair->elems[1]) continue;
      const Str* key = str_lit(*pair->elems[0]->expr);
      const auto* cls = pair->elems[1]->expr->get_if<Ident>();
      if (!key || !cls) continue;
      // `["Foo", GenFooClass]` stores Foo -> GenFoo. A class whose name does not end in Class is
      // passed over.
      if (auto prefix = strip_class_suffix(cls->sym.str())) table_.insert_or_assign(std::string(key->value.str()), *prefix);
    }
  }
  ComponentPrefixTable& table_;
};

class UnrefFinder : public visit::Visit {
 public:
  explicit UnrefFinder(ComponentPrefixTable& table) : table_(table) {}
  void visit_call_expr(const CallExpr& n) override {
    visit::visit_children_with(n, *this);
    if (!is_unref_callee(n) || n.args.size() != 1) return;
    const auto* arg = n.args.front().expr->get_if<Ident>();
    if (!arg) return;
    // The key is the full identifier, because SlotsFinder looks up exactly what stands inside the
    // unref call: `unref(GenFooClass)` stores GenFooClass -> GenFoo.
    if (auto prefix = strip_class_suffix(arg->sym.str())) table_.insert_or_assign(std::string(arg->sym.str()), *prefix);
  }

 private:
  ComponentPrefixTable& table_;
};

// ---- slot functions of child components

void insert_slot_data_to_map(const Ident& x, BlockStmt& body) {
  // The copy keeps the span and context of x and changes just the name. x must still carry its old
  // name here, since it also names the new constant.
  Ident arg = x;
  arg.sym = Atom("__" + std::string(x.sym.str()));
  // Placed first so that x is declared before the statements that read it.
  body.stmts.insert(body.stmts.begin(),
                    tk::var_decl({.span = SourceSpan(),
                                  .kind = VarDeclKind::Const,
                                  .name = tk::binding(x),
                                  .init = components::call_expr(components::name_expr("slotDataToMap"),
                                                                tk::args(Box<Expr>(std::move(arg))))}));
}

// const x = data["key"]  ->  const x = data.key, for the body's own declarations.
void dot_slot_member_access(ArrowBody& body) {
  auto* block = body.get_if<BlockStmt>();
  if (!block) return;
  for (Stmt& s : block->stmts) {
    auto* decl = s.get_if<Decl>();
    auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
    // Statements of the outer block with a single declarator are handled; nested blocks are not
    // entered.
    if (!var || (*var)->decls.size() != 1) continue;
    VarDeclarator& d = (*var)->decls.front();
    auto* member = d.name.is<BindingIdent>() && d.init ? (*d.init)->get_if<MemberExpr>() : nullptr;
    auto* computed = member ? member->prop.get_if<ComputedPropName>() : nullptr;
    const Str* key = computed ? str_lit(*computed->expr) : nullptr;
    if (!key) continue;
    member->prop = MemberKey(Ident{computed->span, key->value, false});
  }
}

// x["key"] -> x.key wherever the body reads the typed slot data x by a key that is a name:
// the slot-data class has that property, and a class is not read by index.
class SlotDataKeyReads : public visit::VisitMut {
 public:
  explicit SlotDataKeyReads(const Ident& param) : param_(param) {}
  void visit_mut_member_expr(MemberExpr& n) override {
    // Children go first: in `x["a"]["b"]` the inner read becomes x.a, and the outer one stays
    // indexed because its object is not the identifier x.
    visit::visit_mut_children_with(n, *this);
    const auto* obj = n.obj->get_if<Ident>();
    auto* computed = n.prop.get_if<ComputedPropName>();
    const Str* key = computed ? str_lit(*computed->expr) : nullptr;
    // Comparing the context as well as the name leaves another variable called x alone. A key such
    // as "list-item" is no valid name and stays an index.
    if (!obj || obj->sym != param_.sym || obj->span.ctxt != param_.span.ctxt || !key ||
        !utils::is_valid_ident_name(key->value))
      return;
    n.prop = MemberKey(Ident{computed->span, key->value, false});
  }

 private:
  // Refers to the identifier in the arrow's own parameter list, which the walk over the body does
  // not change.
  const Ident& param_;
};

// A slot whose name is only known at run time hands untyped data: the parameter takes it as
// `__x: any` and the body reads `const x = slotDataToMap(__x)`. An expression body becomes a
// block returning it, so the renamed parameter leaves no unbound `x` behind.
void type_dynamic_ident(ArrowExpr& arrow, BindingIdent& param) {
  param.type_ann = Box<TsTypeAnn>(toolkit::make_any_type_ann());
  if (auto* e = arrow.body->get_if<Box<Expr>>()) {
    List<Stmt> stmts;
    stmts.push_back(tk::return_stmt(SourceSpan(), std::move(*e)));
    *arrow.body = ArrowBody(components::block(std::move(stmts)));
  }
  // The statement has to be built before the parameter is renamed: the other way round it would
  // read `const __x = slotDataToMap(____x)`. The body is sure to be a block, since an expression
  // body was wrapped just above.
  insert_slot_data_to_map(param.id, arrow.body->as<BlockStmt>());
  param.id.sym = Atom("__" + std::string(param.id.sym.str()));
}

void type_slot_function(const SlotDataTable& table, std::optional<std::string_view> slot, std::string_view prefix,
                        Expr& fn) {
  Expr* f = &fn;
  // Peels withScopedSlotCtx(...) calls and parentheses in whatever nesting they occur, until the
  // function itself is reached.
  for (;;) {
    if (auto* call = f->get_if<CallExpr>(); call && callee_named(*call, "withScopedSlotCtx") && call->args.size() == 1) {
      f = &*call->args.front().expr;
    } else if (auto* paren = f->get_if<ParenExpr>()) {
      f = &*paren->expr;
    } else {
      break;
    }
  }
  auto* arrow = f->get_if<ArrowExpr>();
  if (!arrow || arrow->params.empty()) return;
  for (Pat& param : arrow->params) {
    auto* object = param.get_if<ObjectPat>();
    auto* id = param.get_if<BindingIdent>();
    if (!object && !id) continue;
    // No slot name means it was not a literal the caller could read, so no class can be chosen and
    // the data is typed as any.
    if (!slot) {
      // A destructured parameter binds what it reads itself: it is only typed, and no
      // conversion is added that would read a parameter nothing declares.
      if (object)
        object->type_ann = Box<TsTypeAnn>(toolkit::make_any_type_ann());
      else
        type_dynamic_ident(*arrow, *id);
      continue;
    }
    // For prefix GenFoo and slot default the class looked for is GenFooDefaultSlotData.
    auto ann = slot_data_type_ann(table, *slot, prefix);
    if (!ann) continue;
    (object ? object->type_ann : id->type_ann) = Box<TsTypeAnn>(std::move(*ann));
    dot_slot_member_access(*arrow->body);
    // A destructured parameter has no name to index, so the rewrite of x["key"] reads applies to
    // an identifier parameter alone.
    if (id) {
      SlotDataKeyReads reads(id->id);
      if (auto* e = arrow->body->get_if<Box<Expr>>()) visit::visit_mut_with(**e, reads);
      else visit::visit_mut_with(arrow->body->as<BlockStmt>(), reads);
    }
  }
}

void type_slots_object(const SlotDataTable& table, std::string_view prefix, Expr& e) {
  auto* object = e.get_if<ObjectLit>();
  if (!object) return;
  for (ObjectLitItem& item : object->props) {
    auto* prop = item.get_if<Box<Prop>>();
    auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr;
    if (!kv) continue;
    // A key without a fixed name is still passed on, as an empty slot, so that its function gets
    // the treatment for dynamic slots.
    auto name = transforms::prop_name_to_string(kv->key);
    type_slot_function(table, name ? std::optional<std::string_view>(*name) : std::nullopt, prefix, *kv->value);
  }
}

// createSlots(..., [{ name: "x", fn: withScopedSlotCtx((p) => ...) }, ...]) entries.
class CreateSlotsRewriter : public visit::VisitMut {
 public:
  CreateSlotsRewriter(const SlotDataTable& table, std::string_view prefix) : table_(table), prefix_(prefix) {}
  void visit_mut_object_lit(ObjectLit& n) override {
    // Slot functions may hold further createSlots entries in their bodies, so nested objects are
    // handled before this one.
    visit::visit_mut_children_with(n, *this);
    std::optional<std::string> name;
    Expr* fn = nullptr;
    for (ObjectLitItem& item : n.props) {
      auto* prop = item.get_if<Box<Prop>>();
      auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr;
      const auto* key = kv ? kv->key.get_if<Ident>() : nullptr;
      if (!key) continue;
      if (key->sym.str() == "name") {
        if (const Str* s = str_lit(*kv->value)) name = std::string(s->value.str());
      } else if (key->sym.str() == "fn") {
        // The search ends at fn, so a name counts when it is written before fn; an entry without a
        // literal name ahead of it is treated as a dynamic slot.
        fn = &*kv->value;
        break;
      }
    }
    auto* call = fn ? fn->get_if<CallExpr>() : nullptr;
    // The wrapper call marks an object as a slot entry; other objects met on the walk are left
    // alone.
    if (!call || !callee_named(*call, "withScopedSlotCtx") || call->args.empty()) return;
    type_slot_function(table_, name ? std::optional<std::string_view>(*name) : std::nullopt, prefix_,
                       *call->args.front().expr);
  }

 private:
  const SlotDataTable& table_;
  std::string prefix_;
};

class SlotsFinder : public visit::VisitMut {
 public:
  SlotsFinder(const SlotDataTable& table, const ComponentPrefixTable& components)
      : table_(table), components_(components) {}

  void visit_mut_call_expr(CallExpr& n) override {
    // Components nested inside the slot functions are typed before the component around them.
    visit::visit_mut_children_with(n, *this);
    // The call is recognised by its shape and not by its callee: the component stands first and
    // its slots third, as in `f(unref(Foo), props, slots)`.
    if (n.args.size() <= 2) return;
    const Expr* a = &*n.args.front().expr;
    if (const auto* call = a->get_if<CallExpr>()) {
      if (call->args.size() != 1 || !is_unref_callee(*call)) return;
      a = &*call->args.front().expr;
    }
    const auto* component = a->get_if<Ident>();
    if (!component) return;
    // The name may be a variable or a class identifier; one that was not resolved to a prefix
    // leaves the call's slots untouched.
    auto found = components_.find(std::string(component->sym.str()));
    if (found == components_.end()) return;
    const std::string& prefix = found->second;

    Expr& slots = *n.args[2].expr;
    List<ExprOrSpread>* args = nullptr;
    if (auto* created = slots.get_if<NewExpr>()) {
      if (!created->args) return;
      args = &*created->args;
    } else if (auto* call = slots.get_if<CallExpr>()) {
      const Ident* callee = callee_ident(*call);
      if (!callee) return;
      if (callee->sym.str() == "createSlots") {
        if (call->args.size() != 2) return;
        // In createSlots(fixed, entries) the fixed slots are the first argument of an inner call.
        // A `new` expression in this place is not taken, although call_args would accept it.
        if (auto* inner = call_args(*call->args[0].expr); inner && call->args[0].expr->is<CallExpr>() && !inner->empty())
          type_slots_object(table_, prefix, *inner->front().expr);
        if (auto* entries = call->args[1].expr->get_if<ArrayLit>())
          for (Opt<ExprOrSpread>& elem : entries->elems) {
            if (!elem) continue;
            // An entry need not be an object literal itself: the rewriter walks the whole
            // expression, so objects inside a conditional entry are found too.
            CreateSlotsRewriter rewriter(table_, prefix);
            visit::visit_mut_with(*elem->expr, rewriter);
          }
        return;
      }
      // Another call is accepted when its callee is a known map-building function; its single
      // argument is then read like that of the `new` form.
      if (!utils::is_map_of_fn_name(callee->sym.str())) return;
      args = &call->args;
    } else {
      return;
    }
    if (args->size() == 1) type_slots_object(table_, prefix, *args->front().expr);
  }

 private:
  const SlotDataTable& table_;
  const ComponentPrefixTable& components_;
};

// ---- renderSlot data

using SlotProps = List<std::pair<Ident, Box<Expr>>>;

// An empty list and no result differ: for `[]` or `{}` the renderSlot data still becomes a typed
// empty object, while an unknown form leaves the call as it is.
std::optional<SlotProps> read_slot_props(const Expr& e) {
  const List<ExprOrSpread>* args = call_args(e);
  if (!args || args->size() != 1) return std::nullopt;
  const Expr& x = *args->front().expr;
  SlotProps pairs;
  if (const auto* array = x.get_if<ArrayLit>()) {
    for (const Opt<ExprOrSpread>& elem : array->elems) {
      const auto* pair = elem ? elem->expr->get_if<ArrayLit>() : nullptr;
      if (!pair || pair->elems.size() != 2 || !pair->elems[0] || !pair->elems[1]) continue;
      const Str* key = str_lit(*pair->elems[0]->expr);
      if (!key) continue;
      // The value is copied, because the argument it comes from is replaced as a whole afterwards.
      pairs.emplace_back(components::name_ident(key->value.str()), Box<Expr>(*pair->elems[1]->expr));
    }
    return pairs;
  }
  if (const auto* object = x.get_if<ObjectLit>()) {
    for (const ObjectLitItem& item : object->props) {
      const auto* prop = item.get_if<Box<Prop>>();
      if (!prop) continue;
      if (const auto* id = (*prop)->get_if<Ident>()) {
        // Shorthand `{ item }` is written out as `item: item`, since the new object is built from
        // key-value pairs.
        pairs.emplace_back(*id, Box<Expr>(*id));
        continue;
      }
      const auto* kv = (*prop)->get_if<KeyValueProp>();
      const auto* key = kv ? kv->key.get_if<Ident>() : nullptr;
      if (!key) continue;
      Box<Expr> value(*kv->value);
      if (value->is<BinExpr>()) value = Box<Expr>(ParenExpr{SourceSpan(), std::move(value)});
      pairs.emplace_back(*key, std::move(value));
    }
    return pairs;
  }
  return std::nullopt;
}

// Pairs msg -> t and the name GenFooDefaultSlotData give `{ msg: t } as GenFooDefaultSlotData`,
// with the pairs in the order they were read.
Box<Expr> make_slot_data_object(std::string_view name, HygieneContext ctxt, SlotProps pairs) {
  List<ObjectLitItem> props;
  for (auto& [key, value] : pairs)
    props.push_back(ObjectLitItem(Box<Prop>(Prop(KeyValueProp{PropKey(std::move(key)), std::move(value)}))));
  return Box<Expr>(TsAsExpr{SourceSpan(), false, Box<Expr>(ObjectLit{SourceSpan(), std::move(props)}),
                            Box<TsType>(slot_class_type(name, ctxt))});
}

class RenderSlotRewriter : public visit::VisitMut {
 public:
  RenderSlotRewriter(std::string_view prefix, const SlotDataTable& table) : prefix_(prefix), table_(table) {}
  void visit_mut_call_expr(CallExpr& n) override {
    // A renderSlot call nested in the arguments of another one is rewritten first, so the outer
    // call copies the finished inner form.
    visit::visit_mut_children_with(n, *this);
    if (!callee_named(n, "renderSlot") || n.args.size() <= 2) return;
    const Str* slot = str_lit(*n.args[1].expr);
    if (!slot) return;
    auto found = find_slot_data_class(table_, slot_data_class_name(prefix_, slot->value.str()));
    // The call is not modified until the class has been found and the data read, so giving up at
    // either point leaves it intact.
    if (!found) return;
    auto pairs = read_slot_props(*n.args[2].expr);
    if (!pairs) return;
    n.args[2] = ExprOrSpread{std::nullopt, make_slot_data_object(found->first, found->second, std::move(*pairs))};
  }

 private:
  std::string prefix_;
  const SlotDataTable& table_;
};

}  // namespace

void find_component_names(const Class& cls, ComponentPrefixTable& table) {
  ComponentNameFinder finder(table);
  visit::visit_with(cls, finder);
}

void find_unref_components(const Expr& e, ComponentPrefixTable& table) {
  UnrefFinder finder(table);
  visit::visit_with(e, finder);
}

// The type uses the name stored in the table, so a class found by its suffix is named with its
// full qualification.
std::optional<TsTypeAnn> slot_data_type_ann(const SlotDataTable& table, std::string_view slot, std::string_view prefix) {
  auto found = find_slot_data_class(table, slot_data_class_name(prefix, slot));
  if (!found) return std::nullopt;
  // The annotation names the class only; its context stays with the class's own identifier.
  return TsTypeAnn{SourceSpan(), Box<TsType>(slot_class_type(found->first, HygieneContext()))};
}

void type_child_slots(Expr& e, const SlotDataTable& slots, const ComponentPrefixTable& components) {
  SlotsFinder finder(slots, components);
  visit::visit_mut_with(e, finder);
}

void type_render_slot_calls(Function& fn, std::string_view prefix, const SlotDataTable& slots) {
  RenderSlotRewriter rewriter(prefix, slots);
  visit::visit_mut_with(fn, rewriter);
}

// GenFooClass gives GenFoo, while the bare name Class gives an empty prefix and not a missing one.
std::optional<std::string> strip_class_suffix(std::string_view name) {
  constexpr std::string_view suffix = "Class";
  if (!name.ends_with(suffix)) return std::nullopt;
  return std::string(name.substr(0, name.size() - suffix.size()));
}

std::optional<std::string> lookup_component_class(std::string_view name, const ComponentPrefixTable& table) {
  const std::string camel = utils::kebab_to_camel_case(name);
  // The spellings are tried from the exact one outwards: for my-list these are my-list, myList and
  // MyList, and the first hit wins.
  for (const std::string& key : {std::string(name), camel, utils::capitalize_first(camel)})
    if (auto it = table.find(key); it != table.end()) return it->second;
  return std::nullopt;
}

void rewrite_render_slots(const SlotDataTable& slots, Function& render, const ComponentPrefixTable& class_components) {
  if (!render.body) return;
  ComponentPrefixTable resolved;
  Box<Expr>* last_return = nullptr;
  for (Stmt& s : render.body->stmts) {
    if (auto* ret = s.get_if<ReturnStmt>()) {
      if (!ret->arg) continue;
      // Every top-level return contributes its unref components, but the slots are typed in the
      // last one with a value.
      find_unref_components(**ret->arg, resolved);
      // Points into the body; it remains valid because the loop neither adds nor removes
      // statements.
      last_return = &*ret->arg;
      continue;
    }
    auto* decl = s.get_if<Decl>();
    auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
    if (!var || (*var)->decls.size() != 1) continue;
    const VarDeclarator& d = (*var)->decls.front();
    const auto* name = d.name.get_if<BindingIdent>();
    const auto* call = name && d.init ? (*d.init)->get_if<CallExpr>() : nullptr;
    if (!call || !callee_ident(*call)) continue;
    std::optional<std::string> prefix;
    if (callee_named(*call, "resolveEasyComponent") && call->args.size() >= 2) {
      // The class is passed directly as the second argument: `const c =
      // resolveEasyComponent("foo", GenFooClass)` maps c to GenFoo.
      if (const auto* cls = call->args[1].expr->get_if<Ident>()) prefix = strip_class_suffix(cls->sym.str());
    } else if (callee_named(*call, "resolveComponent") && !call->args.empty()) {
      // Here the call holds just the tag name, so the prefix comes from the component table the
      // caller collected.
      if (const Str* s = str_lit(*call->args[0].expr)) prefix = lookup_component_class(s->value.str(), class_components);
    }
    // Filed under the local variable, because that is the identifier the component calls in the
    // return expression use.
    if (prefix) resolved.insert_or_assign(std::string(name->id.sym.str()), std::move(*prefix));
  }
  // Typing waits until the loop has seen the whole body, so the table is complete; with nothing
  // resolved no call could match and the walk is skipped.
  if (!resolved.empty() && last_return) type_child_slots(**last_return, slots, resolved);
}

}  // namespace zek::pages
