#pragma once
// Object literals in untyped places become instances of the runtime's ZEKJSONObject:
//  - JsonObjectCastInserter casts an object literal (`as ZEKJSONObject`), or a non-empty array
//    literal of object literals without holes (`as ZEKJSONObject[]`), where it is the value of
//    a plain name declared without a type, the value of a class property without a type, or
//    an argument of a call or `new`. Nested literals are cast first; no other place is.
//  - JsonObjectTypeRewriter turns every object literal cast to ZEKJSONObject (a plain
//    reference to it, or a union with one among its members) into `new ZEKJSONObject(...)`
//    with the literal as its argument, at the cast's place. Array casts stay casts.
// So `let a = {x: 1}` ends as `let a = new ZEKJSONObject({x: 1})`.
// An argument whose parameter the module declares with a type of its own (an interface or an
// object alias, or an array or an optional one of it) is left a literal: ArkTS types it by the
// parameter, and an instance of the runtime class would be no value of that type.
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

// The runtime class: its constructor only keeps the object it is given.
inline constexpr std::string_view kJsonObjectClass = "ZEKJSONObject";

// Per function (and per class, for `new`) of the module's top level, which of its parameters
// the module's own interfaces and object aliases type, up to the first rest parameter.
struct TypedParams {
  absl::flat_hash_map<Atom, std::vector<bool>> functions;
  absl::flat_hash_map<Atom, std::vector<bool>> classes;
  bool empty() const { return functions.empty() && classes.empty(); }
};
TypedParams typed_params_of(const ast::List<ast::ModuleItem>& items);

class JsonObjectCastInserter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The typed parameters are read from the module's items as the walk enters them, before the
  // rows sharing the walk change them.
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_var_declarator(ast::VarDeclarator& n) override;
  // A class property's value, when its member list is left: a row before this one may move
  // a value out of the list on the way out (static blocks merged), and such a value is no
  // longer a property's.
  void leave_class_members(ast::List<ast::ClassMember>& n) override;
  // The arguments of a call or `new`, on the way out of it.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr, ast::NewExpr>();
  void leave_expr(ast::Expr& n) override;

 private:
  TypedParams typed_;
};

// Each cast on the way out of it; and, so that the row can share the walk of the row above,
// which casts on the way out of the nodes holding the values, the values of those nodes on the
// way out of them (a cast there is one that row made after the walk left it, or none).
class JsonObjectTypeRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<ast::Expr, ast::TsAsExpr, ast::CallExpr, ast::NewExpr>();
  void leave_expr(ast::Expr& n) override;
  void leave_var_declarator(ast::VarDeclarator& n) override;
  void leave_class_members(ast::List<ast::ClassMember>& n) override;
};

// The cast of an object literal or of an array of them, in place; other values stay.
void add_json_object_cast(ast::Box<ast::Expr>& slot);
// Whether the type names the runtime class, as the type rewriter reads it.
bool names_json_object_class(const ast::TsType& t);

void insert_json_object_casts(ast::List<ast::ModuleItem>& items);
void construct_json_objects(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
