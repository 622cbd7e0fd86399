/*
 * Each visitor rewrites matching identifiers in place as the tree is walked, comparing against
 * atoms made once, on the first visit.
 */
#include "transforms/swift/builtin_names.h"

namespace zek::swift {

using namespace zek::ast;

void SwiftBooleanRenamer::visit_mut_ident(Ident& n) {
  static const Atom boolean("Boolean"), bool_("Bool");
  if (n.sym == boolean) n.sym = bool_;
}

void SwiftNumberRenamer::visit_mut_ident(Ident& n) {
  static const Atom number("Number"), ns_number("NSNumber");
  if (n.sym == number) n.sym = ns_number;
}

}  // namespace zek::swift
