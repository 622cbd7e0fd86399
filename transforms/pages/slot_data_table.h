#pragma once
// The slot-data classes a bundle declares, by name, which the bundle pass collects and the slot
// typing reads: each class declared as `class X extends SlotData(...)`, with its context.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "common/hygiene.h"

namespace zek::pages {

// Slot-data class names (plain, or qualified by the bundle's seeds) with their contexts, in the
// order they were added: a lookup by qualified suffix takes the first.
using SlotDataTable = tsl::ordered_map<std::string, HygieneContext>;

// Adds every class declared as `class X extends SlotData(...)` (class bodies not searched).
void find_slot_data_classes(const ast::List<ast::ModuleItem>& items, SlotDataTable& table);
// `name` itself, else the first entry ending in "." + name.
std::optional<std::pair<std::string, HygieneContext>> find_slot_data_class(const SlotDataTable& table,
                                                                           std::string_view name);

}  // namespace zek::pages
