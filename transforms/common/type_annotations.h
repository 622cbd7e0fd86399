#pragma once
// Types the typed targets cannot write are given the nearest type they can, at every type of
// the module (annotations, type arguments, aliases, interface members, type parameters):
// - a literal type becomes its base type ("a" and template literal types: string, 1:
//   number, true: boolean);
// - a union becomes its one member type when every member other than null and undefined
//   is the same type ("a" | "b" is string), and any otherwise; a null or undefined member
//   makes the result optional (string | number | null is any?);
// - an object type literal becomes the JSON object type (objects without a declared class
//   are JSON objects on these targets), and one of a single call signature the function
//   type of it ({ (a: number): number } is ((a: number) => number));
// Inner types are rewritten before the types holding them.
#include <string>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class TypeAnnRewriter : public visit::VisitMut {
 public:
  explicit TypeAnnRewriter(std::string json_object_type) : json_object_type_(std::move(json_object_type)) {}
  void leave_ts_type(ast::TsType& t) override;

 private:
  std::string json_object_type_;
};

void rewrite_type_annotations(ast::List<ast::ModuleItem>& items, std::string json_object_type);

}  // namespace zek::transforms
