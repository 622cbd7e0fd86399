#pragma once
// Classes as values, which Swift writes as metatypes:
//  - type tests: `a instanceof B` becomes the iOS runtime's test with the type's metatype,
//    ZEKiOS.instanceof(a, B.self), whatever B is (a class, a runtime class, a dotted name, any
//    expression). Inner tests are rewritten first; the call keeps the test's span.
//  - a class of the module named as a value (returned, assigned, passed, in an object literal)
//    would be no Swift as a bare name: it becomes the type-self marker GENERIC_TYPE_SELF as A,
//    printed A.self. Where the name is not a value it stays: the class of `new`, the object of
//    a member access, a callee, a base class or heritage clause, the type of an instanceof
//    test, a decorator, typeof's operand and a default export. A name that the module also
//    binds otherwise (a variable, parameter, function, import...) is left alone everywhere, as
//    is a name the module does not declare as a class: what it stands for is not known here.
#include <cstdint>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftInstanceofRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr, ast::Ident>();
  // The expressions whose child (a callee, an object, a tested type, typeof's operand, a tag)
  // is no value: their walk keeps it as it is.
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<ast::Expr, ast::NewExpr, ast::MemberExpr, ast::CallExpr, ast::BinExpr, ast::UnaryExpr,
                      ast::TaggedTpl, ast::TsInstantiation>();
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  void enter_expr(ast::Expr& n) override;
  void leave_expr(ast::Expr& n) override;
  void visit_mut_prop(ast::Prop& n) override;
  void visit_mut_class(ast::Class& n) override;
  void visit_mut_export_default_expr(ast::ExportDefaultExpr& n) override;
  void visit_mut_decorator(ast::Decorator& n) override;
  void visit_mut_ts_expr_with_type_args(ast::TsExprWithTypeArgs&) override {}
  // What the last walk made: metatype markers (casts), runtime tests (ZEKiOS calls).
  bool made_metatypes() const { return made_metatypes_; }
  bool made_type_tests() const { return made_type_tests_; }

 private:
  bool is_class_value(const ast::Expr& e) const;
  // Walks `n`'s children with `kept` (a child of n, when it is a bare name) left as it is.
  template <typename N>
  void walk_keeping(N& n, const ast::Expr* kept);
  // Keeps `kept` (a child of the expression entered, when it is a bare name) as it is: it
  // leaves the set when its own walk is done.
  void keep(const ast::Expr* kept);

  // The module's class names that name nothing else.
  absl::flat_hash_set<Atom> classes_;
  // Bare names in places where a class is not a value, until they are walked.
  absl::flat_hash_set<const ast::Expr*> kept_;
  // The decorators being walked: their names are no values, their type tests are rewritten.
  int decorators_ = 0;
  bool made_metatypes_ = false;
  bool made_type_tests_ = false;
};

}  // namespace zek::swift
