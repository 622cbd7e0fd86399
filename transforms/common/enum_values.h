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

// Declarations of one enum name at the top of a module merge into one enum (enum E { a = 1 }
// with enum E { b = 2 } is the enum of both members), which Kotlin writes as one enum class: a
// later declaration's members join the first's, in order, and the later declarations go. The
// members' values are written out first (above), each declaration counting from its own start.
// Enums that differ in being ambient or const are left apart.
void merge_enum_declarations(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
