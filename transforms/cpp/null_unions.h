#pragma once
// A union of exactly two types one of which is `null` (T | null, null | T) becomes the other
// type, wherever a type stands: the C++ type printer writes no nullable unions. Unions of
// other sizes, `null | null`, unions without null and intersections stay.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::cpp {

// Tests each type before walking into it: the replacement is not tested again as a whole, only
// its parts are (Array<string | null> | null becomes Array<string>).
class NullUnionStripper : public visit::VisitMut {
 public:
  void visit_mut_ts_type(ast::TsType& t) override;
};

void strip_null_unions(ast::List<ast::ModuleItem>& items);

}  // namespace zek::cpp
