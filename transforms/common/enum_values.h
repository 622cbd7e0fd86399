#pragma once
// Members of a numeric enum without an initialiser get their value written out: the Kotlin
// enum class takes every member's value as a constructor argument. Values count up from the
// first member's number (0 when it has none); a later member initialised with a number
// literal (signed or not) sets the count to that number, as the language does
// (enum E { A, B = 10, C } gives C = 11); any other initialiser keeps the count going.
// An enum whose first initialiser is not a number literal (a string enum) is left as it is.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class IntRangeLiteralRewriter : public visit::VisitMut {
 public:
  visit::Flow enter_ts_enum_decl(ast::TsEnumDecl& n) override;
};

void number_enum_members(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
