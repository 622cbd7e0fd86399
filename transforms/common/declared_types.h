#pragma once
// The declared types of the names a module binds with an annotation (parameters and
// variables), by name and context, for the passes that write a name's test or comparison by its
// type. A name bound twice with other types, or bound by anything else as well (a function,
// class, enum, namespace, import or pattern key), has no type in the table; a name only such
// declarations bind is in it too, not as a binding.
#include <utility>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"

namespace zek::transforms {

struct DeclaredType {
  const ast::TsType* type = nullptr;  // none: bound twice with other types, or without a type
  bool optional = false;              // an optional parameter (`p?: string`), which may be absent
  bool binding = false;               // bound by a parameter or variable, not only by a declaration
};

using DeclaredTypeKey = std::pair<ast::Atom, HygieneContext>;
using DeclaredTypes = absl::flat_hash_map<DeclaredTypeKey, DeclaredType>;

// The table of `module`; its types point into the module's nodes.
DeclaredTypes read_declared_types(const ast::Module& module);

// The type under optional (`T?`), parenthesised and nullable (`T | null`, `T | undefined`, or
// both) forms; `nullable` is set where one of them lets the value be absent. Any other union
// is its own type.
const ast::TsType* present_type(const ast::TsType& t, bool& nullable);

}  // namespace zek::transforms
