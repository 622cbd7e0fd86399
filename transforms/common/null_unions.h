#pragma once
// A union of two members one of which is `null` becomes the optional form of the other
// (string | null and null | string are both string?), at any depth of a type. Unions of more
// members, unions without null and intersections stay.
#include <optional>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class UnionMemberTypeRewriter : public visit::VisitMut {
 public:
  void visit_mut_ts_type(ast::TsType& t) override;
  static std::optional<ast::TsType> optional_of_null_union(const ast::List<ast::Box<ast::TsType>>& members);
};

void rewrite_null_unions(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
