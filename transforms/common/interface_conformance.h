#pragma once
// Classes and interfaces that implement or extend a known interface: the members the
// interface declares are marked as overrides (Kotlin needs the mark), and a parameter the
// interface types as ZEKUnionTypeObject, written `any` in the class, takes that type (its
// optional form when the class allowed null). On Swift (the switch on) only the retyping is
// done, and interfaces are not entered. On Kotlin an interface also lends its members to
// the interfaces that extend it, and a class's members that a base class of the module (or an
// interface that base implements) declares are marked too, as is toString().
//
// What an interface or class has from those above it is looked up a name at a time through
// its bases, rather than kept in a table of everything each one inherits, which grows as the
// square of a long chain's length. A class or interface stands higher than its bases (a class
// higher than the interfaces it implements too), so a lookup gives up below the lowest one
// that declares the name (up a chain of classes, below the lowest class that declares it or
// implements an interface that has it): in the long chains of generated code, where each
// level declares names of its own, a lookup takes a step or two.
#include <cstdint>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Member name -> the positions of its ZEKUnionTypeObject parameters.
using InterfaceMemberTable = tsl::ordered_map<Atom, std::vector<uint32_t>, std::hash<Atom>>;
using InterfaceTable = tsl::ordered_map<Atom, InterfaceMemberTable, std::hash<Atom>>;

// What a class of the module declares that a subclass's member of the same name overrides:
// its non-static, non-private members by name, with the parameter count of a method (-1 for
// a property or accessor), its base class and the interfaces it implements.
// Kept in one vector (tables are filled once and never erased from): an empty one allocates
// nothing.
using MemberArities = tsl::ordered_map<Atom, int, std::hash<Atom>, std::equal_to<Atom>, std::allocator<std::pair<Atom, int>>,
                                       std::vector<std::pair<Atom, int>>>;
struct ClassMemberInfo {
  MemberArities members;
  std::optional<Atom> base;
  std::vector<Atom> interfaces;
};
using ClassTable = tsl::ordered_map<Atom, ClassMemberInfo, std::hash<Atom>>;

class ErrorCodeDeclRewriter : public visit::VisitMut {
 public:
  // The Swift target, or the Kotlin behaviour for every other.
  explicit ErrorCodeDeclRewriter(ast::TargetLanguage target) : swift_(target == ast::TargetLanguage::Swift) {}
  // Fills the table (the default IKivError entry, then the module's interfaces) and walks.
  void run(ast::List<ast::ModuleItem>& items);
  // The walk of the items once the tables are filled (a chain may walk only some of them).
  virtual void walk_items(ast::List<ast::ModuleItem>& items) {
    for (auto& item : items) visit::visit_mut_with(item, *this);
  }
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  void visit_mut_class(ast::Class& n) override;

  // What each interface declares itself (on Kotlin, what it has from those it extends is found
  // by interface_has()).
  InterfaceTable interfaces;
  // Kotlin only: each interface's optional properties (name, declared type), type parameters
  // and the interfaces it extends with their type arguments.
  struct InterfaceOptionals {
    std::vector<Atom> type_params;
    std::vector<std::pair<Atom, ast::Opt<ast::Box<ast::TsTypeAnn>>>> props;
    std::vector<std::pair<Atom, ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>>> bases;
  };
  tsl::ordered_map<Atom, InterfaceOptionals, std::hash<Atom>> optionals;

 private:
  // Marks the members of `n` that override a member of a base class of the module, of an
  // interface such a base implements, or Any's toString().
  void mark_base_overrides(ast::Class& n);
  // Kotlin requires every property of an interface to be implemented; an optional one that a
  // class (and its bases in the module) leaves out is added to it, starting as null as the
  // source's starts absent.
  void add_left_out_optionals(ast::Class& n);
  // Whether `cls` or a class above it in the module's chain of bases implements `iface` itself.
  bool implemented_above(const Atom& cls, const Atom& iface);

  // Kotlin only: the module's classes as they were before the walk, for the members a
  // subclass overrides. Only a class with a base reads it, so it is made on the first read.
  const ClassTable& classes();

  // Which names of an interface a lookup counts: its members (the interface table), or only
  // its optional properties (InterfaceOptionals).
  enum class InterfaceNames : uint8_t { Members, OptionalProps };
  // Whether `iface` declares `name` (as `names` counts) or, on Kotlin, has it from an
  // interface it extends.
  bool interface_has(const Atom& iface, const Atom& name, InterfaceNames names);
  // The positions the interface table gives `member` in `iface`, which has it as a member.
  const std::vector<uint32_t>& member_positions(const Atom& iface, const Atom& member);
  // What the nearest class at or above `cls` in the module's chain of bases that declares
  // `name` (as ClassMemberInfo has it) or implements an interface that has it (as `names`
  // counts) declares it as: the member's parameter count as in ClassMemberInfo, -2 for the
  // interface's, or nothing.
  std::optional<int> declared_above(const Atom& cls, const Atom& name, InterfaceNames names);
  // How high an interface or class stands: 0 without bases in the module, else one above its
  // highest base (for a class, its base class and the interfaces it implements).
  int interface_height(const Atom& iface);
  int class_height(const Atom& cls);

  bool swift_;
  ast::List<ast::ModuleItem>* items_ = nullptr;  // the module's items, while run() walks them
  std::optional<ClassTable> classes_;
  // While the class table is not made: each class the walk gave members, with the count it
  // had before (they are added at the end of its list), so the table leaves them out.
  absl::flat_hash_map<const ast::Class*, size_t> grown_;

  // Kotlin only: each interface declaration's `extends` names, in module order, and each
  // interface's from all its declarations (itself left out; see group_cycles()).
  std::vector<std::pair<Atom, std::vector<Atom>>> extended_;
  absl::flat_hash_map<Atom, std::vector<Atom>> bases_;
  // Each interface of a cycle of bases has what the others have: the cycle stands as one
  // interface, its first met, which declares what they all declare (as InterfaceNames counts)
  // and has the bases outside it of all of them. bases_ then names a cycle by its first.
  void group_cycles();
  Atom group(const Atom& iface) const;  // the first of the cycle `iface` is in, or itself
  absl::flat_hash_map<Atom, Atom> cycle_of_;
  absl::flat_hash_set<std::tuple<Atom, Atom, InterfaceNames>> cycle_names_;
  // Kotlin only: each optional property an interface declares.
  absl::flat_hash_set<std::pair<Atom, Atom>> optional_props_;
  // Each name the module's interfaces and classes declare, with the height of the lowest that
  // does (kUnbounded for none): an interface that has it as a member, one that has it as an
  // optional property and a class (as ClassMemberInfo has it), and the lowest class that
  // implements an interface declaring it as a member or as an optional property, or one that
  // extends such an interface (the class ones filled with the class table). With the positions
  // one interface's member of that name has, and whether another's differ.
  struct Declared {
    int interface_member;
    int optional_prop;
    int class_member;
    int implemented_member;
    int implemented_optional_prop;
    const std::vector<uint32_t>* positions;
    bool positions_differ;
  };
  absl::flat_hash_map<Atom, Declared> declared_;
  Declared& declare(const Atom& name);  // its entry, made with none declaring it
  absl::flat_hash_map<Atom, int> interface_heights_;
  absl::flat_hash_map<Atom, int> class_heights_;
  // Each interface a class of the module implements itself, with the height of the lowest such
  // class (filled with the class table).
  absl::flat_hash_map<Atom, int> lowest_implementer_;
  // The answers found so far: of interface_has() and declared_above() (see there which are
  // kept), and member_positions()'s for each interface that has a member the interfaces
  // declare with differing positions.
  absl::flat_hash_map<std::tuple<Atom, Atom, InterfaceNames>, bool> interface_has_;
  absl::flat_hash_map<std::tuple<Atom, Atom, InterfaceNames>, std::optional<int>> declared_above_;
  absl::flat_hash_map<Atom, absl::flat_hash_map<Atom, const std::vector<uint32_t>*>> inherited_positions_;
};

void rewrite_interface_conformance(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);

}  // namespace zek::transforms
