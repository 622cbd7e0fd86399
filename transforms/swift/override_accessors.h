#pragma once
// Overriding properties on Swift: a class property marked `override` (with a plain name n)
// keeps its type but loses its value, which moves into a new private stored property __n at
// the end of the same member list; the overriding property reads it through a getter and,
// unless it is read-only, writes it through a setter. The members' own children are not
// walked: a class nested in a method stays as it is. An abstract property without a value,
// which would be a stored property with none, becomes a computed one whose getter (and setter,
// unless it is read-only) is { fatalError() }, so that an override of it is valid.
//
// Since the abstract members are printed as members with bodies, a member that implements one
// must be an override in Swift even where the source does not say so: a member of a class whose
// base classes, followed through the module's own classes, declare an abstract member of its
// name is marked `override` (and a property then takes the form above). So is a method whose
// name the bases declare as a method (not private, not static): a method of that name always
// replaces the base's where the source runs, whatever its parameters. So is a property that
// redeclares a property the bases declare (stored or made of accessors, not private): Swift
// asks `override` of it too, and a read-only field over a read-write property keeps a setter
// (Swift has no read-only override of it; the field is writable where the source runs).
// Swift overrides a property only with a property: the getter and setter of a name that
// implements or overrides a property of a base become one computed `override` property
// holding them, typed by the getter's result (else the setter's parameter); an accessor it
// lacks that the base's property has stops the program, as using it fails where the source
// runs. Bases from outside the module are not known here and their subclasses stay as
// written.
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftGetSetRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  void visit_mut_class(ast::Class& n) override;
  void visit_mut_class_members(ast::List<ast::ClassMember>& members) override;
  // Whether the last walk made members or accessors (else it only marked overrides).
  bool made_members() const { return made_members_; }

 private:
  // What a class, or the classes met walking through bases, declare of one name: an abstract
  // member, a method a subclass sees (not private), a property a subclass sees (stored,
  // abstract or made of accessors, not private) and whether that property is read-only.
  struct Declared {
    bool abstract = false;
    bool method = false;
    std::optional<bool> prop;
    // What is declared where this is met first and `farther` after it: the nearest property
    // holds, read-only only while the farther one is too, as an override of a read-write
    // property is printed read-write and Swift lets no override below it drop the setter.
    Declared before(const Declared& farther) const {
      const std::optional<bool> nearest = prop ? std::optional<bool>(*prop && farther.prop.value_or(true)) : farther.prop;
      return {abstract || farther.abstract, method || farther.method, nearest};
    }
  };
  using Names = absl::flat_hash_map<Atom, Declared>;
  // A class the module declares at its top level, read before any member is rewritten.
  struct DeclaredClass {
    const ast::Class* node;
    Atom base;  // empty when it extends nothing named
    Names own;  // by the names of its instance members
    std::vector<DeclaredClass*> subclasses;  // the module's classes declared to extend it
  };
  // Fills inherited_ for every class of classes_, when one of them extends another.
  void resolve_bases();
  // What the walk from the module's class `base` declares of `name`; for a class that is none
  // of classes_ (a class nested in a function, a class expression, a second class of a name).
  Declared declared_from(const Atom& base, const Atom& name) const;

  std::unordered_map<Atom, DeclaredClass> classes_;  // by name (no output follows its order)
  absl::flat_hash_set<Atom> declared_names_;  // the names of the instance members of classes_
  // What the bases of each class of classes_ (by node) declare of the names in its `own`,
  // followed while they are the module's own classes; a name missing is one they declare
  // nothing of, and a class missing one whose bases declare nothing known here.
  std::unordered_map<const ast::Class*, Names> inherited_;
  bool made_members_ = false;
  // The module's items until their classes are read (see read_classes), and the member lists
  // the walk added backing properties to before that, with the length each had.
  const ast::List<ast::ModuleItem>* unread_ = nullptr;
  absl::flat_hash_map<const ast::List<ast::ClassMember>*, size_t> grown_;
  // Fills classes_, declared_names_ and inherited_ from the items, as they stood before the walk.
  void read_classes();
};

}  // namespace zek::swift
