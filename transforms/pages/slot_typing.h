#pragma once
// Slot data typed at bundle time, once every slot-data class of the bundle is known:
//   - a child component's slot functions (`_cV(Foo, props, _zM({ default: (p) => ... }))`) take
//     the child's slot-data class for a named slot, or untyped data turned into a map by
//     `slotDataToMap` for a slot whose name is only known at run time;
//   - a component's own `renderSlot(slots, "header", _zM([["title", t]]))` passes an instance of
//     its slot-data class for that slot.
// Which component a render function uses comes from the class's `components` table, `unref`
// calls and the `resolveComponent`/`resolveEasyComponent` declarations of the render body.
#include <optional>
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "transforms/pages/slot_data_table.h"

namespace zek::pages {

// The name a child component is used under -> the class-name prefix of its generated class.
// A later entry for a name replaces the earlier one.
using ComponentPrefixTable = tsl::ordered_map<std::string, std::string>;

// The pairs of a `components` class property (`_zM([["Foo", GenFooClass]])`): Foo -> GenFoo.
void find_component_names(const ast::Class& cls, ComponentPrefixTable& table);
// `unref(FooClass)` anywhere in `e`: FooClass -> Foo.
void find_unref_components(const ast::Expr& e, ComponentPrefixTable& table);

// The annotation naming the slot-data class of slot `slot` of the component with prefix
// `prefix`; a qualified entry gives the qualified type name.
std::optional<ast::TsTypeAnn> slot_data_type_ann(const SlotDataTable& table, std::string_view slot,
                                                 std::string_view prefix);

// Types the slot functions of the child-component nodes anywhere in `e`.
void type_child_slots(ast::Expr& e, const SlotDataTable& slots, const ComponentPrefixTable& components);

// Gives the data argument of every renderSlot call in `fn` the slot-data class of the
// component named `prefix`.
void type_render_slot_calls(ast::Function& fn, std::string_view prefix, const SlotDataTable& slots);

// "FooClass" -> "Foo"; nothing without the suffix.
std::optional<std::string> strip_class_suffix(std::string_view name);
// The prefix of a component used under `name` (as written, then camel case, then Pascal case).
std::optional<std::string> lookup_component_class(std::string_view name, const ComponentPrefixTable& table);

// The components the render body resolves, and the slots of the nodes its last `return`
// builds typed with them.
void rewrite_render_slots(const SlotDataTable& slots, ast::Function& render, const ComponentPrefixTable& class_components);

}  // namespace zek::pages
