#include "transforms/kotlin/run_blocks.h"

#include "ast/span.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// Declarations and decorator statements stay at the top level; every other statement runs.
bool stays_at_top(const Stmt& s) { return s.is<Decl>() || s.is<DecoratorStmt>(); }

}  // namespace

void RunBlockWrapper::visit_mut_module_items(List<ModuleItem>& items) {
  walk_items(items);
  List<ModuleItem> old = std::move(items);
  items = List<ModuleItem>();
  items.reserve(old.size());
  bool open_block = false;  // the last item appended is a block this pass created
  for (ModuleItem& item : old) {
    Stmt* s = item.get_if<Stmt>();
    if (!s || stays_at_top(*s)) {
      items.push_back(std::move(item));
      open_block = false;
      continue;
    }
    if (open_block) {
      items.back().as<Stmt>().as<BlockStmt>().stmts.push_back(std::move(*s));
      continue;
    }
    // The created block keeps the span of its first statement.
    SourceSpan span = span_of(*s);
    List<Stmt> stmts;
    stmts.push_back(std::move(*s));
    items.push_back(ModuleItem(Stmt(BlockStmt{span, std::move(stmts)})));
    open_block = true;
  }
}

void wrap_run_blocks(Module& module) {
  RunBlockWrapper pass;
  visit::prime_walk(pass);
  pass.visit_mut_module_items(module.body);
}

}  // namespace zek::kotlin
