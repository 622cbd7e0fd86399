#pragma once
// Keys that Swift must hash: where a map or set type is written with explicit type arguments
// (Map<K, V> or ZEKMap<K, V>, Set<T> or ZEKSet<T>, in types, calls, constructions and
// instantiation expressions) and the key or element type is `any` or `unknown`, it becomes
// AnyHashable (an optional of one becomes an optional AnyHashable). Only that first argument
// ever changes; nested collections are handled from the inside out.
#include <optional>
#include <string_view>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

// The type that takes the place of a key or element type, or none.
std::optional<ast::TsType> any_hashable_replacement(const ast::TsType& type);
// The replacement of the first of the type arguments given to the collection `name`, or
// none (another name, another count of arguments, a key that stays).
std::optional<ast::TsType> collection_key_replacement(std::string_view name,
                                                      const ast::TsTypeParamInstantiation& type_args);

class SwiftAnyHashableRewriter : public visit::VisitMut {
 public:
  void visit_mut_ts_type_ref(ast::TsTypeRef& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_new_expr(ast::NewExpr& n) override;
  void visit_mut_ts_instantiation(ast::TsInstantiation& n) override;
};

}  // namespace zek::swift
