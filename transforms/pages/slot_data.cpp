/*
 * Turns a component's slots declaration into data classes. slots_type_literal recognises the
 * declaration and hands out its type literal; append_slot_data_classes walks that literal and lets
 * make_slot_data_class build a class per usable slot. The slot typing code finds these classes
 * again by recomputing slot_data_class_name from prefix and slot, so both sides must keep using
 * that one function.
 */
#include "transforms/pages/slot_data.h"

#include "transforms/components/object_type_class.h"
#include "transforms/components/shapes.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/case_and_path.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// A computed key does not match, since `[key]` refers to a variable and not to the name key.
bool is_key_named(const Box<Expr>& key, bool computed, std::string_view name) {
  const auto* id = computed ? nullptr : key->get_if<Ident>();
  return id && id->sym.str() == name;
}

}  // namespace

std::string slot_data_class_name(std::string_view prefix, std::string_view slot) {
  return std::string(prefix) + utils::to_pascal_case(slot) + "SlotData";
}

const TsTypeLit* slots_type_literal(const Expr& value) {
  const auto* cast = value.get_if<TsAsExpr>();
  const auto* object = cast ? cast->expr->get_if<Ident>() : nullptr;
  if (!object || object->sym.str() != "Object") return nullptr;
  const auto* ref = cast->type_ann->get_if<TsTypeRef>();
  const auto* name = ref ? ref->type_name.get_if<Ident>() : nullptr;
  if (!name || name->sym.str() != "SlotsType" || !ref->type_params || (*ref->type_params)->params.size() != 1)
    return nullptr;
  // The result points into `value` and is usable as long as that expression lives; a type argument
  // that is not a literal gives null.
  return (*ref->type_params)->params.front()->get_if<TsTypeLit>();
}

std::optional<Decl> make_slot_data_class(TargetLanguage target, Atom name, const TsTypeLit& data) {
  List<ExprOrSpread> base_args;
  for (const TsInterfaceMember& m : data.members) {
    const auto* p = m.get_if<TsPropertySignature>();
    if (p && is_key_named(p->key, p->computed, "key")) {
      base_args.push_back(tk::arg(components::name_expr("key")));
      break;
    }
  }
  // Without a key member the call form is still used, as `SlotData()`. find_slot_data_classes
  // recognises a class by that call.
  Box<Expr> base = target == TargetLanguage::Swift ? components::name_expr("SlotData")
                                                  : components::call_expr(components::name_expr("SlotData"), std::move(base_args));
  auto made = components::build_object_type_class(Ident{SourceSpan(), name, false}, data, std::nullopt, std::move(base),
                                                  List<TsExprWithTypeArgs>());
  if (!made) return std::nullopt;
  for (ClassMember& member : made->class_->body) {
    auto* p = member.get_if<ClassProp>();
    const auto* key = p ? p->key.get_if<Ident>() : nullptr;
    // Whatever type the slot declares for key, the field ends up as an undecorated override of
    // type optional any.
    if (!key || key->sym.str() != "key") continue;
    p->is_override = true;
    p->type_ann = Box<TsTypeAnn>(tk::make_optional_any_type_ann());
    p->decorators.clear();
  }
  return Decl(std::move(*made));
}

void append_slot_data_classes(TargetLanguage target, const TsTypeLit& slots, std::string_view class_name,
                              List<ModuleItem>& items) {
  for (const TsInterfaceMember& m : slots.members) {
    const auto* slot = m.get_if<TsPropertySignature>();
    const auto* key = slot && !slot->computed ? slot->key->get_if<Ident>() : nullptr;
    const auto* data = key && slot->type_ann ? (*slot->type_ann)->type_ann->get_if<TsTypeLit>() : nullptr;
    // A slot skipped here has no class, so the later lookup by name fails and its slot function
    // keeps its parameters as they are.
    if (!data) continue;
    if (auto made = make_slot_data_class(target, Atom(slot_data_class_name(class_name, key->sym.str())), *data))
      items.push_back(components::decl_item(std::move(*made)));
  }
}

}  // namespace zek::pages
