#pragma once
// A value of an object type written in place (`o: { a: number }`) or of an object literal is
// the runtime's JSON object on this road, whose Kotlin class has none of the value's members
// (it offers them by key only): a read or write of such a member by name (`o.a`, `o?.a`) has
// no Kotlin form and is refused where it stands, naming the member. An object of a class or
// interface of the module, and an object literal given for one, are constructed as that type
// and keep their members.
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::kotlin {

// Over the items `walk` marks (one mark per item; an item past its end is walked): those that
// hold an object literal or name the JSON object class `json_object_type`. A variable of the
// module's top level declared a JSON object is read in every item; one of no declared type
// holding an object literal (a JSON import, a namespace object of a bundle) is not looked at.
std::vector<Diagnostic> refuse_json_object_members_in_items(const ast::Module& module, const std::vector<char>& walk,
                                                            const std::string& json_object_type);

}  // namespace zek::kotlin
