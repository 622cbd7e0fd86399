/*
 * Splits each class as the walk enters it, moving its static members from the body to the end of
 * its companion list, and keeps two stacks, unwound on leaving, that record this for the classes
 * being walked.
 */
#include "transforms/kotlin/class_shapes.h"

#include <algorithm>

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// A static property whose value is directly a class expression stays in the body; one without a
// value moves.
bool moves_to_companion(const ClassMember& m) {
  auto not_class_value = [](const Opt<Box<Expr>>& v) { return !v || !(*v)->is<ClassExpr>(); };
  switch (m.kind()) {
    case ClassMember::Kind::Method: return m.as<ClassMethod>().is_static;
    case ClassMember::Kind::PrivateMethod: return m.as<PrivateMethod>().is_static;
    case ClassMember::Kind::ClassProp: {
      const auto& p = m.as<ClassProp>();
      return p.is_static && not_class_value(p.value);
    }
    case ClassMember::Kind::PrivateProp: {
      const auto& p = m.as<PrivateProp>();
      return p.is_static && not_class_value(p.value);
    }
    case ClassMember::Kind::StaticBlock: return true;
    default: return false;
  }
}

}  // namespace

visit::Flow StaticMembersToCompanion::enter_class(Class& n) {
  // A class with nothing to move keeps its member list as it is.
  moved_.push_back(std::any_of(n.body.begin(), n.body.end(), moves_to_companion));
  if (!moved_.back()) return visit::Flow::Descend;
  // The members that stay close up in place, in order.
  Compacted compacted{&n.body, {}};
  compacted.places.reserve(n.body.size());
  size_t kept = 0;
  for (size_t i = 0; i < n.body.size(); ++i) {
    ClassMember& m = n.body[i];
    if (moves_to_companion(m)) {
      n.companion.push_back(std::move(m));
      continue;
    }
    compacted.places.push_back(static_cast<std::uint32_t>(i));
    // For [a, static b, c], places becomes [0, 2]: a is spared a move onto itself, c goes to index
    // 1, and the erase cuts from index 2.
    if (kept++ != i) n.body[kept - 1] = std::move(m);
  }
  n.body.erase(n.body.begin() + static_cast<std::ptrdiff_t>(kept), n.body.end());
  moved_from_.push_back(std::move(compacted));
  return visit::Flow::Descend;
}

void StaticMembersToCompanion::leave_class(Class&) {
  // Every class entered pushes to moved_, but only one that lost members pushes to moved_from_, so
  // the flag is read before it is popped.
  if (moved_.back()) moved_from_.pop_back();
  moved_.pop_back();
}

void move_statics_to_companion(Module& module) {
  StaticMembersToCompanion pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
