#pragma once
// What the C++ road has no C++ text for. The printer writes the dialect in C++ shapes where
// C++ has one (a function definition, a variable declared by its type or "auto", an enum, a
// lambda, a range-based for, a braced list where C++ takes one), and the rest of the tree in
// the source's own syntax, which no C++ compiler reads. This walk runs over the module the
// passes leave and refuses every form of the second kind at its place, so that a compile
// either prints C++ or fails naming what it could not write:
// - at the top level, anything but header imports, functions, variables and enums (C++ runs
//   no statement outside a function); default exports, import assignments, `export =`;
// - classes, interfaces, type aliases, namespaces; enums inside functions, declared enums,
//   string members;
// - `var`, several variables in one declaration, destructuring, a variable with neither a
//   type nor a value;
// - nested function declarations, async and generator functions, generics, overload
//   signatures, optional, rest and `this` parameters, decorators; a parameter without a
//   default value after one with one, and a default value that reads a name of a function
//   (C++ evaluates it where the function is called); a function or a lambda of no result type
//   whose returns give values C++ types apart (a number, null, a std::string, a character
//   array, a bool, an enumerator, a pointer, an object, nothing), or that calls itself before a
//   return has ended and returns other than numbers (one whose returns give ints and doubles,
//   or that calls itself first and returns numbers, returns a `number`); a choice (`?:`)
//   between values C++ gives no one type;
// - `this`, `super`, function and class expressions, templates with substitutions, tagged
//   templates, optional chains, `typeof`, `void`, `delete`, `in`, `instanceof`, `**`, `??`,
//   `>>>`, the logical assignments, `await`, `yield`, type assertions but the braced form,
//   `as const`, `satisfies`, JSX, regular expressions, big integers, spreads, object literal
//   methods and accessors, array holes, braced lists outside the places C++ takes them;
// - `for...in`, `for await`, loops over an existing variable, labelled jumps, `catch` with a
//   parameter, `finally`, string cases, declarations in a case that others follow,
//   `debugger`, `with`;
// - types that are no C++ type: unions, intersections, function, object, tuple, array and
//   literal types, qualified names (but ZEKCPP.Value and ZEKCPP.Reference), `void` but as a
//   result, and the keyword types C++ has no name for;
// - names that are C++ keywords or `NULL`, a top-level `main`, strings holding lone
//   surrogates or U+0000, integer literals too large
//   for C++, header names that an include line cannot hold;
// - what a value's C++ type reads otherwise, where a literal, a declaration or an operator
//   tells the type: members, indexes and loops of a std::string or a character array (a string
//   literal, and a name declared with one and no type), tests of such a name, members of numbers, bools
//   and operator results, a string added to or compared with a number, two character arrays
//   added or compared, `+=` to a character array or of a number to a std::string, a loop over a
//   pointer, `&&`
//   and `||` read as a value (C++ gives a bool) with a number (but of two numbers, the first a
//   name or a literal), a pointer, a literal string or a std::string,
//   `%`, the bitwise operators and the shifts on a double (a name declared `number`, a literal
//   with a fraction, a division of one, a name of no type that one initialises, a call of the
//   module's function or of a lambda declared to return a `number`, `ZEKCPP.as<number>(x)` of
//   what is no enumerator), `+`, `-` and `~` of a string, `+` of a string and a scoped
//   enumerator;
// - `new C()`, which C++ writes as a value, where a pointer is taken (a variable, an
//   assignment, a result, a default value or a parameter of the module's function or lambda of
//   a class type) or a reference (a variable, a result or such a parameter of a
//   ZEKCPP.Reference type), where nothing tells what is taken (an argument of a function the
//   module does not declare, of a constructor), a member of it where a reference is taken or
//   that an assignment or a step changes (a member of a temporary), and a member read of a name
//   it initialises that the function uses otherwise too (copied, read by a lambda, assigned),
//   where C++'s value is not the source's object;
// - a change, in a lambda, of a variable of a function around it, which C++ captures as a
//   read-only copy, and of a member of a value or a reference it captures so; a change of a
//   member of a `const` value, reference or `new` object, which C++ makes constant whole;
// - a change, after a lambda is made, of a variable it reads, of a member of a value or a
//   reference it reads, and (once it reads one) of a member of any reference of the function,
//   which may name the same object: the lambda holds C++'s copy taken when it was made; and so,
//   in a loop, a change of a variable declared outside the loop that a lambda the loop makes
//   reads, where the lambda may run in a later turn (it is not returned, nor called at once or
//   held by a name only called, or it makes lambdas of its own);
// - a call for its effect of a method of a value C++ holds constant (a `const` value,
//   reference or `new` object, a lambda's copy), and a `const` variable or a lambda's copy
//   passed for a ZEKCPP.Reference parameter; otherwise such a call is a change of the name;
// - a change of a member of a call's ZEKCPP.Value<T> result, a temporary, and a call of its
//   method for its effect; a temporary (a literal, an operator's result, a lambda, a braced
//   list, a call of what returns no reference) passed for a ZEKCPP.Reference parameter, which
//   C++ binds to variables only, and a name C++ types an int or a character array for one of a
//   `number` or a `string`; an assignment of a
//   lambda to a name declared before (but `any`, a std::any), which C++ types otherwise;
// - a function or a lambda of no result type that returns a reference parameter of an object
//   in some of its returns only (where all of them do, it returns the reference C++ deduces,
//   "auto&", so that the caller gets the object itself, not a copy);
// - an assignment to, or a step of, a name held as a reference (declared ZEKCPP.Reference<T>,
//   or a name a value or a reference of an object initialises), which C++ writes into what the
//   reference names where the source gives the name another value; a reference without a value;
// - the source library's globals (Math, Number, String, parseInt, undefined, NaN...) where
//   neither the module declares them nor a header it includes may, a read of a name of the
//   module before its declaration, of a block's name before its declaration (a lambda made
//   before it may read it), and of a variable in its own initial value;
// - a comparison with null of a std::string, a number, a bool, an enumerator or a `new` object,
//   and null as the value of a std::string, a number or a bool.
// C++ tests a NaN double true where the source tests it false: the walk writes a test of such a
// double, and of an assignment or update of one, as the source's "not 0 and not NaN", and
// `&&` and `||` read as a value of two numbers, the first a name or a literal, and of a name of a
// std::string and another string, as the choice of one of them that the source makes; a test of
// a std::string as whether it is empty, `s != ""`, and of a string literal as its truth. A
// member of a name declared ZEKCPP.Value<T> (a T) or ZEKCPP.Reference<T> (a T&), which the
// printer's "->" does not read, is read with ".", through the runtime's ZEKCPP.propertyAccess,
// and so is a member of `new C()` (the value C()), of a name only it initialises and the
// function reads only for its members, and of a call of the module's function or lambda whose
// result is a ZEKCPP.Value<T> or ZEKCPP.Reference<T> of an object. A name of no type that a value or a reference of an
// object initialises names that object, as in the source: it is declared `auto&`. What a
// declaration tells of a name holds in the block that declares it.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::cpp {

std::vector<Diagnostic> refuse_forms_without_cpp_text(ast::Module& module);

}  // namespace zek::cpp
