#pragma once
// What binds the names of a module, read by the passes that turn a class named as a value into
// the target's class reference: the rewrite is sound only for a name that a class declaration
// binds and nothing else does, since a reference to any other binding is no class. Each road
// decides from these sets what counts as binding the name otherwise.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"

namespace zek::transforms {

struct BoundNames {
  // Class declarations, with how many bind each name; of those, the names of a class with
  // static members or a companion list.
  absl::flat_hash_map<Atom, int> classes;
  absl::flat_hash_set<Atom> classes_with_statics;
  // Function declarations, with how many bind each name.
  absl::flat_hash_map<Atom, int> functions;
  // Enum declarations, with how many bind each name.
  absl::flat_hash_map<Atom, int> enums;
  // Variables, parameters and the other binding names of patterns, named function and class
  // expressions (their names are their own only inside them), and imports.
  absl::flat_hash_set<Atom> others;
  // Shorthand properties of object patterns (`{ a }`, `{ a = 1 }`), and namespaces.
  absl::flat_hash_set<Atom> shorthand_pattern_keys;
  absl::flat_hash_set<Atom> namespaces;
};

// The names bound anywhere in `items` and below them (types left out).
BoundNames collect_bound_names(const ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
