#pragma once
// What the TypeScript print of a Swift pass's result does not show: the flags a pass sets on
// class members (access, override, definite, optional), listed per class declared by a
// statement of the module (nested classes included, in the order met).
#include <span>
#include <string>

#include "../../support/pass_harness.h"
#include "ast/nodes.h"

namespace zek::swift_member_flags {

// One line per class, "Name: member flags, member flags, ..." where a member is named by its
// key ("constructor" for a constructor) and followed by its flags: public, protected,
// private, static, override, definite, optional (those set, in this order).
std::string member_flags(const ast::Module& m);

// Each row's source (loose TypeScript) through `pass`: its member flags must be the row's
// expected text.
void expect_member_flags(std::span<const pass_test::Row> rows, const pass_test::Pass& pass);

}  // namespace zek::swift_member_flags
