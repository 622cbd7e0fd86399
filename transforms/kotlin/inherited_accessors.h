#pragma once
// Accessors a Kotlin override must write that its source leaves to the base class. A class that
// overrides a property the base can write with a getter alone is still a `var` in Kotlin, which
// refuses a `val` over a `var`: its setter writes through the base's, set(value) { super.g =
// value }. One that overrides a property the base can read with a setter alone needs a getter,
// or Kotlin gives it a backing field with no first value: get() { return super.g }.
// Only the module's own classes are looked through; an interface, or a base declaring the
// property abstract, has no accessor to call.
#include <optional>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"

namespace zek::kotlin {

// The accessor forms the Kotlin passes write into a property: get() { return read }, returning
// `type` when given, and set(value) { target = value }, whose read of `value` has `value_span`.
ast::ClassMethod getter_returning(ast::Box<ast::Expr> read, ast::Opt<ast::Box<ast::TsTypeAnn>> type);
ast::ClassMethod setter_assigning(ast::Box<ast::Expr> target, SourceSpan value_span);

class InheritedAccessors {
 public:
  // Reads the classes declared at the top level of `items`, their accessors already merged
  // into the properties that carry them.
  explicit InheritedAccessors(const ast::List<ast::ModuleItem>& items);
  // Gives the overriding instance properties of `n` the accessors they leave to the base.
  void complete(ast::Class& n) const;

 private:
  // What a class's property lets a subclass read and write through super.
  struct Shape {
    bool readable = false;
    bool writable = false;
    // A getter or a setter alone that overrides: what it leaves out comes from further up.
    bool getter_only_override = false;
    bool setter_only_override = false;
  };
  struct ClassEntry {
    std::optional<Atom> base;
    tsl::ordered_map<Atom, Shape, std::hash<Atom>> props;
  };
  // Whether the bases of a class whose base is `base` let it write (`write`) or read `name`.
  bool base_allows(std::optional<Atom> base, const Atom& name, bool write) const;

  tsl::ordered_map<Atom, ClassEntry, std::hash<Atom>> classes_;
};

}  // namespace zek::kotlin
