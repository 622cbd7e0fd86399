#pragma once
// Kotlin writes an alias of a union of other types than null as Any (`typealias Shape = Any`),
// and reads no member of an Any but its own: a member read by name of a name declared with
// such an alias (`s.kind` of `s: Shape`, where `type Shape = Circle | Square`) has no Kotlin
// text, since which member the union holds is nothing Kotlin knows. Each is refused where it
// stands; toString, equals and hashCode, Any's own, are read as written, and so are the reads of
// a name an `instanceof` tests anywhere in the items walked (Kotlin's `is` narrows it where the
// test holds). A read of a value cast to a member (`(s as Circle).r`) is no read of the name.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::kotlin {

// The refusals of the member reads of the items `walk` marks (one mark per item; an item past
// its end is walked), the aliases and declared types read from every item. Only a module with
// such an alias is walked.
std::vector<Diagnostic> refuse_union_member_reads_in_items(const ast::Module& module, const std::vector<char>& walk);

}  // namespace zek::kotlin
