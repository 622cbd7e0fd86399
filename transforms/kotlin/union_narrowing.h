#pragma once
// Reads of a name of a union type after a test of which member it holds. Kotlin writes such a
// union as Any and narrows nothing by the runtime's typeof, nor a mutable name by `is`, so
// `if (typeof v === "string") return v.length` reads `length` of an Any. Where only a value of
// one member can reach (the branch of an `if` or a conditional, the right side of `&&`, and what
// follows an `if` whose branch always leaves, for the member left), a read Kotlin cannot make of
// an Any is made of the value cast to that member: `(v as String).length`. The tests are
// `typeof v` compared with "string", "number" or "boolean", and `v instanceof C` for a class C
// the union names, where Kotlin's own `is` narrows to C; `!`, != and !== give the other
// member of a union of two. Only the name's own parameter or variable of that union type is
// read so, in what does not assign the name, outside functions declared in there; the reads
// cast are an object read through (but for Any's own members), an operand of an arithmetic,
// bitwise or ordering operator, and the left side of `+`. One walk does it all, so that a long
// chain of else-ifs costs its length.
//
// A name declared `any` (or `unknown`) is Any in Kotlin too: a typeof test narrows it as it
// narrows a union's name.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::kotlin {

void cast_narrowed_union_reads(ast::Module& module);
// The same over the items `walk` marks (one mark per item); the declared types are read from
// every item.
void cast_narrowed_union_reads_in_items(ast::Module& module, const std::vector<char>& walk);

// A member read of a name declared `any` (`o.k`, `o?.k`, `o[k]`, a call or a write of one) that
// no test around it narrows (the stretches above, where a typeof read is cast and Kotlin's `is`
// narrows where an instanceof holds) has no Kotlin text: which members the value holds is
// nothing Kotlin knows.
// Each is refused where it stands; Any's own members, and the operand of a `delete` (refused
// for itself), are not.
std::vector<Diagnostic> refuse_unnarrowed_any_member_reads(ast::Module& module);
// The same where an item `walk` marks (one mark per item) binds a name declared `any`; the reads
// of every item are looked at then.
std::vector<Diagnostic> refuse_unnarrowed_any_member_reads_in_items(ast::Module& module, const std::vector<char>& walk);

}  // namespace zek::kotlin
