#include "transforms/arkts/static_blocks.h"

namespace zek::arkts {

using namespace zek::ast;

void StaticBlockMerger::visit_mut_class_members(List<ClassMember>& n) {
  StaticBlock* first = nullptr;
  size_t kept = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    auto* block = n[i].get_if<StaticBlock>();
    if (block && first) {
      List<Stmt>& to = first->body.stmts;
      for (Stmt& s : block->body.stmts) to.push_back(std::move(s));
      continue;
    }
    if (kept != i) n[kept] = std::move(n[i]);
    if (block) first = &n[kept].as<StaticBlock>();
    ++kept;
  }
  n.erase(n.begin() + static_cast<std::ptrdiff_t>(kept), n.end());
}

void merge_static_blocks(List<ModuleItem>& items) {
  StaticBlockMerger pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
