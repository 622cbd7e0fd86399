#pragma once
// Imports go first, in a fixed textual order (a rendering of each import: its specifiers, then
// its source), and the other items follow in their own order. The order is stable, so equal
// imports keep their source order. A default import named like the last part of its source
// (import Button from 'android.widget.Button') sorts by its source alone.
#include <string>

#include "ast/nodes.h"

namespace zek::transforms {

// The text an import sorts by.
std::string import_order_key(const ast::ImportDecl& decl);

void sort_module_items(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
