#pragma once
// Class and function shapes for Kotlin: function values lose their own names, super(...)
// statements leave constructor bodies for the constructor's super-call slot, static members
// move to the companion object, and a super class without a constructor is written as a call.
#include <cstdint>
#include <deque>
#include <limits>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "transforms/common/type_args.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// const f = function g() {} -> const f = function () {}; the same for class property values.
class FnExprNameStripper : public visit::SkipTypes<visit::VisitMut> {
 public:
  visit::Flow enter_var_declarator(ast::VarDeclarator& n) override;
  visit::Flow enter_class_prop(ast::ClassProp& n) override;
};

// constructor() { a(); super(1); b(); } -> the body a(); b() with the super call super(1);
// a method "$constructor" keeps its super(...) call as the single decorator of its function.
class ConstructorMethodRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  void leave_constructor(ast::Constructor& n) override;
  void leave_class_method(ast::ClassMethod& n) override;
};

// Static members (methods, properties whose value is not a class expression, static blocks)
// move to the end of the class's companion list, in order.
class StaticMembersToCompanion : public visit::SkipTypes<visit::VisitMut> {
 public:
  visit::Flow enter_class(ast::Class& n) override;
  void leave_class(ast::Class& n) override;
  // While the members of a class that lost its static ones are walked: for each member left
  // in `n`, its place in the list before; none for any other list.
  const std::vector<std::uint32_t>* earlier_places(const ast::List<ast::ClassMember>& n) const {
    return !moved_from_.empty() && moved_from_.back().list == &n ? &moved_from_.back().places : nullptr;
  }

 private:
  struct Compacted {
    const ast::List<ast::ClassMember>* list;
    std::vector<std::uint32_t> places;
  };
  // Of the classes being walked that lost members, innermost last (where they stay while
  // nested classes come and go); and per class being walked, whether it is one.
  std::deque<Compacted> moved_from_;
  std::vector<bool> moved_;
};

// class A extends Base<T> {} (no constructor) -> class A extends Base<T>() {}. When Base is a
// class of the module whose constructor takes parameters, A instead gets a constructor that
// takes them and hands them on, constructor(x: T) : super(x), as A inherits Base's constructor
// (a generic Base's parameter types with A's arguments put in).
// A base from outside the module is written as a call only when `every_base` is set: it may
// stand for a platform type that is no class, but a class of the module always has a
// constructor that A's header must call.
class SuperConstructorCall : public visit::VisitMut {
 public:
  // The module's top-level classes by name, which `classes` must outlive.
  using ClassTable = tsl::ordered_map<Atom, const ast::Class*, std::hash<Atom>>;
  SuperConstructorCall(const ClassTable* classes, bool every_base);
  void visit_mut_class(ast::Class& n) override;
  void visit_mut_class_expr(ast::ClassExpr& n) override;
  // How many classes it has changed so far.
  std::size_t changes() const { return changes_; }

 private:
  // The constructor a class without one of its own runs: its nearest base's of the module,
  // with the arguments of that base's type parameters when it is generic.
  struct Inherited {
    const ast::Constructor* constructor;
    transforms::TypeArgs type_args;
  };
  // None for a class that inherits no constructor of the module.
  const Inherited* inherited_constructor(const ast::Class& n);
  // Whether `base` names a class of the table.
  bool module_class(const ast::Expr& base) const;
  // A walk reaching `n` now stops there (see changed_from_).
  void changed(const ast::Class& n);
  const ClassTable* classes_;
  bool every_base_;
  // The class of the class expression without a name being entered: it is written as an object
  // expression, which takes no constructor, so it calls its base's instead of forwarding to it.
  const ast::Class* object_class_ = nullptr;

  // A walk up the bases that comes to a class with no type arguments to carry goes on from
  // there as the walk from that class does, so each such class keeps the answer: a chain of
  // classes without constructors, subclasses first, is walked once, not once per class.
  // Once visited, a class may have a constructor of its own or a call for a base, where walks
  // through it then stop (changed()). Classes are visited in the order of the table (a name
  // declared twice keeps its first place, which only drops answers sooner), so an answer is
  // kept while every class from the one that keeps it up to the walk's end stands at
  // `changed_from_` or later.
  struct Shared {
    const Inherited* answer;
    uint32_t first_place;  // the earliest place in the table of the classes it passed
  };
  // The first place of a class the walk under way has come to.
  static constexpr uint32_t kWalking = std::numeric_limits<uint32_t>::max();
  absl::flat_hash_map<const ast::Class*, uint32_t> places_;
  absl::flat_hash_map<const ast::Class*, Shared> shared_;
  std::deque<Inherited> found_;
  uint32_t changed_from_ = 0;
  std::size_t changes_ = 0;
};

void strip_fn_expr_names(ast::Module& module);
void rewrite_constructor_super_calls(ast::Module& module);
void move_statics_to_companion(ast::Module& module);
// Every named base without a constructor in the class (`every_base`, the constructor
// invocation option) or only the module's own classes.
void write_super_constructor_calls(ast::Module& module, bool every_base);
// The same walking only the items marked in `walk` (one mark per item; every item past its
// end): the others hold no class. The bases are looked up among every item's classes. With
// `unchanged` (one mark per item), the items walked and left as they were are marked there.
void write_super_constructor_calls_in_items(ast::Module& module, const std::vector<char>& walk, bool every_base,
                                            std::vector<char>* unchanged = nullptr);

}  // namespace zek::kotlin
