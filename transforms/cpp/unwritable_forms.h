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
//   signatures, optional, rest and `this` parameters, decorators;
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
// - names that are C++ keywords, strings holding lone surrogates, integer literals too large
//   for C++, header names that an include line cannot hold;
// - what a value's C++ type reads otherwise, where a literal, a declaration or an operator
//   tells the type: members, indexes, tests and loops of a std::string or a character array
//   (a string literal, and a name declared with one and no type), members of numbers, bools
//   and operator results, a string added to a number, two character arrays added or compared,
//   `+=` to a character array or of a number to a std::string, a loop over a pointer, `&&`
//   and `||` read as a value (C++ gives a bool) with a number, a pointer or a literal string;
// - the source library's globals (Math, Number, String, parseInt...) where neither the module
//   declares them nor a header it includes may.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::cpp {

std::vector<Diagnostic> refuse_forms_without_cpp_text(ast::Module& module);

}  // namespace zek::cpp
