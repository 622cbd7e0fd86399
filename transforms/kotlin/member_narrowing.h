#pragma once
// Reads of a nullable member after a test that it is not null: Kotlin narrows a value it has
// tested only where the value cannot change in between, which a mutable property (every class
// property of the road is an open var) can, so `if (l.note != null) out.push(l.note)` reads a
// String? where a String is wanted. Within what runs only when such a test holds (the branch of
// an `if`, the consequent of a `?:`, the right side of `&&`), a read of the same member of the
// same name or `this` is asserted non-null (`l.note!!`), as the source reads it, until the
// member or its object is assigned there. Only members that a class or interface of the module
// declares optional or nullable are narrowed. A member tested as it stands (`if (o.p)`, truthy
// only when not null) or through an optional chain (`o?.p != null`) is asserted only where an
// object is read through it (`o.p!!.q = 1`), which no nullable value allows.
#include <vector>

#include "ast/nodes.h"

namespace zek::kotlin {

void assert_narrowed_member_reads(ast::Module& module);
// The same over the items `walk` marks (one mark per item): those holding the module's
// member declarations and its tests. With `declaring` (one mark per item), the members are
// read only from the items it marks, which hold every declaration of one.
void assert_narrowed_member_reads_in_items(ast::Module& module, const std::vector<char>& walk,
                                           const std::vector<char>* declaring = nullptr);

}  // namespace zek::kotlin
