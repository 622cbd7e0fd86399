#pragma once
// Members of a numeric enum without an initialiser get their value written out: the Kotlin
// enum class takes every member's value as a constructor argument. Values count up from the
// first member's number (0 when it has none); a later member initialised with a number
// literal (signed or not) sets the count to that number, as the language does
// (enum E { A, B = 10, C } gives C = 11); any other initialiser keeps the count going.
// An enum whose first initialiser is not a number literal (a string enum) is left as it is.
#include <vector>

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
using EnumMembers = absl::flat_hash_map<ast::Atom, absl::flat_hash_set<ast::Atom>>;

// The walk that reads a member of `enums` (E.a) as its value, E.a.<value_name>, where its place
// is declared of the keyword type `kind`: a typed variable's or property's value, the returns
// of a function of that result. A walk derived from it adds the operators that read values.
class DeclaredEnumValueReader : public visit::SkipTypes<visit::VisitMut> {
 public:
  DeclaredEnumValueReader(const EnumMembers& enums, ast::Atom value_name, ast::TsKeywordKind kind)
      : enums_(enums), value_name_(value_name), kind_(kind) {}
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_return_stmt(ast::ReturnStmt& n) override;
  void visit_mut_var_declarator(ast::VarDeclarator& n) override;
  void visit_mut_class_prop(ast::ClassProp& n) override;

 protected:
  static bool is_member_of(const EnumMembers& enums, const ast::Expr& e);
  bool is_member(const ast::Expr& e) const { return is_member_of(enums_, e); }
  void read_value_of(const EnumMembers& enums, ast::Box<ast::Expr>& e) const;
  void read_value(ast::Box<ast::Expr>& e) const { read_value_of(enums_, e); }
  // A value given to a place declared of the type: a member is read as its value; a road may
  // read more there.
  virtual void read_declared_value(ast::Box<ast::Expr>& e) const { read_value(e); }
  const EnumMembers& enums_;

 private:
  bool declares(const ast::Opt<ast::Box<ast::TsTypeAnn>>& ann) const;
  const ast::Atom value_name_;
  const ast::TsKeywordKind kind_;
  // Whether each function being walked, innermost last, returns a value of that type.
  std::vector<bool> results_;
};

// The members of the enums declared at the top of the module whose members all have names and
// whose values are numbers (none, a number, or one computed from numbers, earlier members and
// members of such enums before), by enum name.
EnumMembers numeric_enum_members(const ast::Module& module);
// Of `enums` (members by enum name), keeps those declared once among the items whose names
// `bound` holds and whose name nothing else binds: every read of the name is one of the enum.
void keep_enums_bound_once(EnumMembers& enums, const BoundNames& bound);

}  // namespace zek::transforms
