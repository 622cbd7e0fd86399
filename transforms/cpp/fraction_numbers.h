#pragma once
// The runtime's `number` is a double, but C++ gives a variable declared "auto" the type of its
// initial value, and an integer literal an integer type: `let t = 0` is an int, which truncates
// the fractions later assigned to it, and `a / b` of two integers divides without a remainder.
// The pass reads, from the C++ text's own rules, which values are integers (integer literals,
// untyped names whose initial value is one, the operators over them that keep integers, and
// calls of the module's functions written without a result type whose returns all give one),
// then
// - declares `number` an untyped variable of an integer initial value that is assigned, or
//   compound-assigned, a value that is no integer or of a type the text does not tell (a
//   number, a call, a member, a loop's element), or that takes `/=`;
// - writes a `/` of two integers as `number(a) / b`, and so a `/` of a member read or a call of
//   a header's function (the header may give it an integer type) by an integer;
// - writes as `number(a) * b` a product of two integers that hold variables or are a header's
//   values, and a sum, difference or product of constants that leaves the int range, which C++
//   computes in an int where the source's number grows on (a remainder, a bitwise operator, a
//   shift or an index takes the product as an int again, and it stays); a variable that takes
//   such a product, or `*=` of a variable, is declared `number`;
// - declares `number` a variable that a loop declared after it grows by what the text does not
//   fix (`t += i`, `t = t + o.count`), unless a test of such a loop reads it (a counter) or an
//   index, a remainder or a bitwise operator takes it (an offset, a hash);
// - reads the result of a lambda written without a result type, as of a function, from its
//   returns or its expression: an integer, or a header's value where one returns one.
// Names are followed through the functions that declare them; a variable assigned only whole
// numbers (a counter stepped and compared, an index, a sum of them) stays as it was written.
#include "ast/nodes.h"

namespace zek::cpp {

void declare_fraction_numbers(ast::Module& module);

}  // namespace zek::cpp
