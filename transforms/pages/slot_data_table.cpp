/*
 * Collects the slot-data classes among a bundle's items and looks them up again by plain or
 * qualified name.
 */
#include "transforms/pages/slot_data_table.h"

#include "visit/visitors.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// Type-level syntax declares no class: it is not entered.
class SlotDataFinder : public visit::SkipTypes<visit::Visit> {
 public:
  explicit SlotDataFinder(SlotDataTable& table) : table_(table) {}
  void visit_class_decl(const ClassDecl& n) override {
    // The base must be a call of a plain identifier; `extends SlotData` without parentheses is not
    // recorded.
    const auto* call = n.class_->super_class ? (*n.class_->super_class)->get_if<CallExpr>() : nullptr;
    const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
    const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    // A second class of the same name replaces the stored context but keeps the first one's place
    // in the order.
    if (id && id->sym.str() == "SlotData") table_.insert_or_assign(std::string(n.ident.sym.str()), n.ident.span.ctxt);
  }

 private:
  SlotDataTable& table_;
};

}  // namespace

void find_slot_data_classes(const List<ModuleItem>& items, SlotDataTable& table) {
  SlotDataFinder finder(table);
  for (const ModuleItem& item : items) visit::visit_with(item, finder);
}

std::optional<std::pair<std::string, HygieneContext>> find_slot_data_class(const SlotDataTable& table,
                                                                           std::string_view name) {
  if (auto it = table.find(std::string(name)); it != table.end()) return std::pair{it->first, it->second};
  // The character before the suffix must be a dot: looking for FooSlotData accepts a.FooSlotData
  // but not MyFooSlotData. The size test comes first so the index cannot wrap below zero.
  for (const auto& [key, ctxt] : table)
    if (key.size() > name.size() && key.ends_with(name) && key[key.size() - name.size() - 1] == '.')
      return std::pair{key, ctxt};
  return std::nullopt;
}

}  // namespace zek::pages
