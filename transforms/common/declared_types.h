#pragma once
// The declared types of the names a module binds with an annotation (parameters and
// variables), by name and context, for the passes that write a name's test or comparison by its
// type. A name bound twice with other types, or bound by anything else as well (a function,
// class, enum, namespace, import or pattern key), has no type in the table; a name only such
// declarations bind is in it too, not as a binding. For a name bound twice with other types the
// table keeps each binding with the scope that binds it, from which `of` finds the binding a
// read of the name is in (two functions whose parameters share a name but not a type).
#include <cstdint>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"

namespace zek::transforms {

struct DeclaredType {
  const ast::TsType* type = nullptr;  // none: bound twice with other types, or without a type
  bool optional = false;              // an optional parameter (`p?: string`), which may be absent
  bool binding = false;               // bound by a parameter or variable, not only by a declaration
};

using DeclaredTypeKey = std::pair<ast::Atom, HygieneContext>;

// A binding of a name bound more than once with other types, and the source range of the
// scope (function, block, catch clause or module) that binds it.
struct ScopedDeclaredType {
  std::uint32_t lo = 0, hi = 0;
  DeclaredType type;
  bool placed = true;  // false: the scope has no place in the source, and no read is known to be in it
};

struct DeclaredTypes : absl::flat_hash_map<DeclaredTypeKey, DeclaredType> {
  // The bindings of the names bound more than once with other types.
  absl::flat_hash_map<DeclaredTypeKey, std::vector<ScopedDeclaredType>> scoped;
  // The type of the binding the read `id` reads: that of the innermost scope around it that
  // binds the name, where its name has other types elsewhere; the table's entry otherwise (or
  // where no one scope is found); none for a name the module does not bind.
  const DeclaredType* of(const ast::Ident& id) const;
};

// The table of `module`; its types point into the module's nodes.
DeclaredTypes read_declared_types(const ast::Module& module);
// The classes of the variables of no type that the module binds once, each to a construction
// of a class named plainly (`const made = new Rack()`): the type the target infers for them.
using ConstructedClasses = absl::flat_hash_map<DeclaredTypeKey, ast::Atom>;
// The table, with those classes.
DeclaredTypes read_declared_types(const ast::Module& module, ConstructedClasses& constructed);
// The same, where a variable without an annotation whose value is a string or number literal
// (or a template) has that literal's type, as the dialect infers it (for a pass that runs
// before the road writes those types out), and one of a function or block whose value is an
// object literal made the runtime's JSON object (`_zO(...)`) has the type ZEKJSONObject, as
// Kotlin infers it; with `top_level_objects`, one of the module's top level too, which Kotlin
// infers alike.
DeclaredTypes read_declared_and_literal_types(const ast::Module& module, bool top_level_objects = false);

// The type under optional (`T?`), parenthesised and nullable (`T | null`, `T | undefined`, or
// both) forms; `nullable` is set where one of them lets the value be absent. Any other union
// is its own type.
const ast::TsType* present_type(const ast::TsType& t, bool& nullable);

}  // namespace zek::transforms
