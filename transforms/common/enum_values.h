#pragma once
// Members of a numeric enum without an initialiser get their value written out: the Kotlin
// enum class takes every member's value as a constructor argument. Values count up from the
// first member's number (0 when it has none); a later member initialised with a number
// literal (signed or not) sets the count to that number, as the language does
// (enum E { A, B = 10, C } gives C = 11); any other initialiser keeps the count going.
// An enum whose first initialiser is not a number literal (a string enum) is left as it is.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "transforms/common/bound_names.h"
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
// The same where the target writes a member without a value as the next number itself (a
// Swift enum with an Int raw type): only the declarations of a name declared more than once get
// their values written out before they merge, so an enum declared once keeps its form.
void merge_repeated_enum_declarations(ast::List<ast::ModuleItem>& items);

// A member of a numeric enum read as a number, where the target's enum entry is no number:
// `const n: number = E.a`, a property typed number given E.a, `return E.a` from a function
// returning number, and an enum member as an operand of arithmetic (`E.a * 2`, `E.a + 1`) read
// the entry's number, `E.a.<value_name>` (Kotlin's `value`, Swift's `rawValue`). Only enums
// declared once at the top of the module (merged declarations count once), whose members' values
// are numbers (none, a number, or one computed from numbers and earlier members, as A | B) and
// whose name nothing else binds, are read so; an enum member compared or passed anywhere else
// stays an entry.
void read_enum_values(ast::Module& module, ast::Atom value_name);
// The members of the enums declared at the top of the module whose members all have names and
// whose values are numbers (none, a number, or one computed from numbers, earlier members and
// members of such enums before), by enum name.
absl::flat_hash_map<ast::Atom, absl::flat_hash_set<ast::Atom>> numeric_enum_members(const ast::Module& module);
// Of `enums` (members by enum name), keeps those declared once among the items whose names
// `bound` holds and whose name nothing else binds: every read of the name is one of the enum.
void keep_enums_bound_once(absl::flat_hash_map<ast::Atom, absl::flat_hash_set<ast::Atom>>& enums,
                           const BoundNames& bound);

}  // namespace zek::transforms
