#pragma once
// Tests of values that are no booleans: Kotlin's conditions take a Boolean only, where the
// dialect tests whether a value is truthy. A name tested as a condition (of an if, a loop, a
// `?:`, or under `!`, `&&` and `||` there) whose declared type makes the test plain becomes
// that comparison: a string is not empty (`s != ""`), a nullable string is neither null nor
// empty (`s != null && s != ""`), a nullable boolean is true (`b == true`), and a value of
// any other nullable or class type, or of type object, is not null (`o != null`), a number
// is neither 0 nor NaN (`n.toDouble() != 0.0 && !n.toDouble().isNaN()`, an absent one read as
// `(n ?: 0)`). Names
// of another or no declared type are left as written; a variable without an annotation has the
// type of the string or number literal it starts with. A member read tested so
// (`this.label`, `o.next`, `o?.next`) is compared the same way by the member's declared type,
// where every object along it is a class or interface of the module known by its declared type
// (or `this` in a class); a link of an optional chain may be absent. A call of a function that
// one declaration at the top of the module binds is tested by its declared result, the call
// made once (`f(x) != null`, `n(x).takeIf(fun(it) = <test of it>) != null`).
//
// A `||` or `&&` read as a value (`const x = n || 5`), whose operands are such names and member
// reads, literals and such values again, all numbers, all strings or all objects of one class
// or interface of the module, chooses its operand by that test, reading the left one once:
// Kotlin's operators take Booleans alone. One whose operands' types are known but have no such
// form (`s || 1`, `o.k && o`) is refused.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::kotlin {

void compare_tested_values(ast::Module& module);
// The same, the tests looked for in the items `walk` marks (one mark per item) only; the
// declared types are read from every item. Returns the values refused, each where it stands.
std::vector<Diagnostic> compare_tested_values_in_items(ast::Module& module, const std::vector<char>& walk);

// A logical assignment statement of a value that is no Boolean (`n ||= 2`, `s &&= t`, with a
// name or member read of a declared type as above) is no Kotlin: it assigns where the value
// tests falsy (or truthy), `if (!n) n = 2`, whose test the pass above then writes. In the
// items `walk` marks only.
void lower_tested_logical_assignments_in_items(ast::Module& module, const std::vector<char>& walk);

}  // namespace zek::kotlin
