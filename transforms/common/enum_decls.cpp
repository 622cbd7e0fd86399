/*
 * Splits a statement list: enum declarations are appended to `out`, the rest written back, both in
 * their original order.
 */
#include "transforms/common/enum_decls.h"

namespace zek::transforms {

using namespace zek::ast;

void take_enum_decls(List<Stmt>& out, List<Stmt>& stmts) {
  List<Stmt> kept;
  kept.reserve(stmts.size());
  for (auto& s : stmts) {
    const auto* d = s.get_if<Decl>();
    if (d && d->is<Box<TsEnumDecl>>()) out.push_back(std::move(s));
    else kept.push_back(std::move(s));
  }
  stmts = std::move(kept);
}

}  // namespace zek::transforms
