#include "transforms/arkts/static_blocks.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

bool declares(const StaticBlock& b) {
  for (const Stmt& s : b.body.stmts)
    if (s.is<Decl>()) return true;
  return false;
}

// The statements of `b` as one block statement, in the block's place.
Stmt scoped(StaticBlock& b) { return Stmt(BlockStmt{b.body.span, std::move(b.body.stmts)}); }

}  // namespace

void StaticBlockMerger::visit_mut_class_members(List<ClassMember>& n) {
  // Where a block declares a name, merged statements would share one scope: two `let t` would
  // clash, and another block's `t` would read the wrong one. Each block's statements then keep
  // a block of their own inside the merged one.
  size_t blocks = 0;
  bool keep_scopes = false;
  for (const ClassMember& m : n) {
    if (const auto* b = m.get_if<StaticBlock>()) {
      ++blocks;
      keep_scopes = keep_scopes || declares(*b);
    }
  }
  if (blocks < 2) return;
  StaticBlock* first = nullptr;
  size_t kept = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    auto* block = n[i].get_if<StaticBlock>();
    if (block && first) {
      List<Stmt>& to = first->body.stmts;
      if (keep_scopes && !block->body.stmts.empty()) {
        to.push_back(scoped(*block));
      } else {
        for (Stmt& s : block->body.stmts) to.push_back(std::move(s));
      }
      continue;
    }
    if (kept != i) n[kept] = std::move(n[i]);
    if (block) {
      first = &n[kept].as<StaticBlock>();
      if (keep_scopes && !first->body.stmts.empty()) {
        Stmt own = scoped(*first);
        first->body.stmts.clear();
        first->body.stmts.push_back(std::move(own));
      }
    }
    ++kept;
  }
  n.erase(n.begin() + static_cast<std::ptrdiff_t>(kept), n.end());
}

void merge_static_blocks(List<ModuleItem>& items) {
  StaticBlockMerger pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
