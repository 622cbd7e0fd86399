#pragma once
// Replaces the identifiers of bindings by others (name and context), wherever the binding is
// referred to, keeping what the surrounding syntax means: a shorthand property keeps its key,
// an export keeps its exported name, an import keeps its imported name. Identifiers with the
// empty context (property names, member names, keys) are never bindings here and stay.
#include <functional>
#include <optional>

#include "ast/nodes.h"

namespace zek::bundler {

using IdentLookup = std::function<std::optional<ast::Ident>(const ast::Ident&)>;

void replace_idents(ast::List<ast::ModuleItem>& items, const IdentLookup& lookup);
// The same over one item: the items of a list are independent of one another here.
void replace_idents(ast::ModuleItem& item, const IdentLookup& lookup);

}  // namespace zek::bundler
