#pragma once
// Classes decorated `struct` are built from JSON objects: each gets an initialiser
// init(_ obj: ZEKJSONObject) that assigns every typed property from obj['key'] (an optional
// boolean falls back to its initial value, or false), its optional properties become
// non-optional properties of an optional type (a?: T becomes a: T?), and in a plugin build
// its required properties become definitely assigned and a struct based on NSObject also
// overrides the base's init(). A static property is assigned through the type, never through
// the instance. Any other class based on NSObject only has its parameterless constructors
// marked as overrides of the base's. Classes nested in another class's members are not reached.
#include <optional>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftStructInitRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  SwiftStructInitRewriter(bool is_pure_swift, bool is_plugin) : is_pure_swift_(is_pure_swift), is_plugin_(is_plugin) {}

  // The class's name is what its static properties are assigned through.
  void visit_mut_class_decl(ast::ClassDecl& n) override;
  void visit_mut_class_expr(ast::ClassExpr& n) override;

  // One class, `name` when it has one; the class is not walked into. Says whether it made
  // members (a struct's), not only override marks.
  bool rewrite_class(ast::Class& n, const ast::Ident* name) const;
  // Whether the walks so far made members.
  bool made_members() const { return made_members_; }

 private:
  bool is_pure_swift_;
  bool is_plugin_;
  bool made_members_ = false;
};

// A function or constructor type in parentheses (a copy); none for any other type.
std::optional<ast::TsType> parenthesize_fn_type(const ast::TsType& type);

// Runs the pass over the module's items.
void rewrite_struct_inits(ast::Module& module, bool is_pure_swift, bool is_plugin);

}  // namespace zek::swift
