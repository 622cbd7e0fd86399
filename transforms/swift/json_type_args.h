#pragma once
// Typed JSON calls: JSON.parse<T>(s) (and parseObject, parseArray, assign, getExtApiProvider,
// on JSON, ZEKJSONObject or ZEKiOS) gives its type argument as a last argument that the
// Swift printer writes as T.self, JSON.parse(s, GENERIC_TYPE_SELF as T) (for assign the
// labelled `type = ...`), and loses the type argument. The object-type aliases the type
// reaches join the Codable type set, so that their data classes become Codable. Inner calls
// are rewritten first.
#include <cstdint>

#include "ast/nodes.h"
#include "transforms/swift/codable.h"
#include "visit/visitors.h"

namespace zek::swift {

class JsonTypeArgRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit JsonTypeArgRewriter(CodableState& state) : state_(state) {}
  // A leave hook, so that calls nested in calls are walked in one activation.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  void leave_expr(ast::Expr& e) override;

 private:
  // Adds the object-type aliases `type` reaches to the Codable type set.
  void collect(const ast::TsType& type);
  CodableState& state_;
};

}  // namespace zek::swift
