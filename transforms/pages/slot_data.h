#pragma once
// A component declares the data each slot hands to its content with
//   slots: Object as SlotsType<{ default: { msg: string }, header: { key: string, title: string } }>
// Each slot becomes a class <C><Slot>SlotData deriving from the runtime's SlotData, its fields
// the members of the slot's type; a `key` member is passed to the base and overrides it.
#include <optional>
#include <string>
#include <string_view>

#include "ast/nodes.h"

namespace zek::pages {

// prefix + PascalCase(slot) + "SlotData": GenComponentsMyList and list-item give
// GenComponentsMyListListItemSlotData.
std::string slot_data_class_name(std::string_view prefix, std::string_view slot);

// The class for one slot's data type; nothing when a member of the type cannot be a field.
// Kotlin derives from the base's constructor call (SlotData(key) hands the key up); Swift names
// the base class alone.
std::optional<ast::Decl> make_slot_data_class(ast::TargetLanguage target, Atom name, const ast::TsTypeLit& data);

// The type literal of `Object as SlotsType<{...}>`, when `value` has that form.
const ast::TsTypeLit* slots_type_literal(const ast::Expr& value);

// One class per slot of the declaration (a property with a name key whose type is a type
// literal), in slot order, appended to `items`.
void append_slot_data_classes(ast::TargetLanguage target, const ast::TsTypeLit& slots, std::string_view class_name,
                              ast::List<ast::ModuleItem>& items);

}  // namespace zek::pages
