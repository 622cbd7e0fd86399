#pragma once
// Typed JSON calls: JSON.parse<T>(s) (and parseObject, parseArray, assign, getExtApiProvider,
// on JSON, ZEKJSONObject or ZEKiOS) gives its type argument as a last argument that the
// Swift printer writes as T.self, JSON.parse(s, GENERIC_TYPE_SELF as T) (for assign the
// labelled `type = ...`), and loses the type argument. The object-type aliases the type
// reaches join the Codable type set, so that their data classes become Codable. Inner calls
// are rewritten first.
#include "ast/nodes.h"
#include "transforms/swift/codable.h"
#include "visit/visitors.h"

namespace zek::swift {

class JsonTypeArgRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit JsonTypeArgRewriter(CodableState& state) : state_(state) {}
  void visit_mut_call_expr(ast::CallExpr& n) override;

 private:
  // Adds the object-type aliases `type` reaches to the Codable type set.
  void collect(const ast::TsType& type);
  CodableState& state_;
};

}  // namespace zek::swift
