#pragma once
// Object literals in untyped places become instances of the runtime's ZEKJSONObject:
//  - JsonObjectCastInserter casts an object literal (`as ZEKJSONObject`), or a non-empty array
//    literal of object literals without holes (`as ZEKJSONObject[]`), where it is the value of
//    a plain name declared without a type, the value of a class property without a type, or
//    an argument of a call or `new`. Nested literals are cast first; no other place is.
//  - JsonObjectTypeRewriter turns every object literal cast to ZEKJSONObject (a plain
//    reference to it, or a union with one among its members) into `new ZEKJSONObject(...)`
//    with the literal as its argument, at the cast's place. Array casts stay casts.
// So `let a = {x: 1}` ends as `let a = new ZEKJSONObject({x: 1})`.
// An argument whose parameter the module declares with a type of its own (an interface or an
// object alias, or an array or an optional one of it) is left a literal: ArkTS types it by the
// parameter, and an instance of the runtime class would be no value of that type. So is an
// argument of a method of the module's own top-level class where the text tells the receiver's
// class without guessing: `this` in the class's own members (arrows keep it; a `function` or an
// object literal's method has its own), a name bound with the class's type where the call
// reads that binding, `new C().m(...)`, and the static `C.m(...)` where `C` names that class.
// A method (or a constructor) that the class takes from another top-level class it extends is
// read as that class declares it, and so are `super.m(...)` and `super(...)` in its members.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

// The runtime class: its constructor only keeps the object it is given.
inline constexpr std::string_view kJsonObjectClass = "ZEKJSONObject";

// Per function (and per class, for `new`) of the module's top level, which of its parameters
// the module's own interfaces and object aliases type, up to the first rest parameter.
// Methods are keyed by (class, method), instance and static ones apart.
struct TypedParams {
  absl::flat_hash_map<Atom, std::vector<bool>> functions;
  absl::flat_hash_map<Atom, std::vector<bool>> classes;
  absl::flat_hash_map<std::pair<Atom, Atom>, std::vector<bool>> methods;
  absl::flat_hash_map<std::pair<Atom, Atom>, std::vector<bool>> static_methods;
  bool empty() const { return functions.empty() && classes.empty() && methods.empty() && static_methods.empty(); }

  // A class takes from the class it extends what it does not declare itself: a call of an
  // inherited method (or `new` of a class without a constructor of its own) reads the nearest
  // base's. Of each top-level class that extends another of them by name, that name; what
  // each class declares itself: a constructor, and its members by name, instance and static
  // ones apart. Kept only where some parameter is typed.
  absl::flat_hash_map<Atom, Atom> bases;
  absl::flat_hash_set<Atom> own_constructors;
  absl::flat_hash_set<std::pair<Atom, Atom>> own_members;
  absl::flat_hash_set<std::pair<Atom, Atom>> own_static_members;
  // The entry of the class `cls` (a constructor's, or the method `key`'s) in `table`, or that of
  // the base it inherits it from; none where the class, or a base on the way, declares a
  // member of that name whose parameters type nothing.
  const std::vector<bool>* constructor_of(Atom cls) const;
  const std::vector<bool>* method_of(Atom cls, const Atom& key, bool statics) const;
};
TypedParams typed_params_of(const ast::List<ast::ModuleItem>& items);

class JsonObjectCastInserter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The typed parameters are read from the module's items as the walk enters them, before the
  // rows sharing the walk change them.
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_var_declarator(ast::VarDeclarator& n) override;
  // A class property's value, when its member list is left: a row before this one may move
  // a value out of the list on the way out (static blocks merged), and such a value is no
  // longer a property's.
  void leave_class_members(ast::List<ast::ClassMember>& n) override;
  // The arguments of a call or `new`, on the way out of it; and the scopes of arrows (see
  // below).
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<ast::Expr, ast::CallExpr, ast::NewExpr, ast::ArrowExpr>();
  void leave_expr(ast::Expr& n) override;

  // The scopes and the meaning of `this`, kept only in a module with typed methods: each scope
  // holds what binds a name in it from its start (its declarations are read as the walk enters
  // it), so a call reads the binding its receiver's name stands for. The scopes are those of
  // functions (their parameters, then their bodies) and of the module: a name declared in a
  // block inside one is read as that binding throughout it only where nothing else binds the
  // name there or outside it (a read outside the block names nothing of the module then);
  // otherwise it is nothing known throughout.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::ArrowExpr>();
  void enter_expr(ast::Expr& n) override;
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function& n) override { close(&n); }
  visit::Flow enter_class_decl(ast::ClassDecl& n) override;
  void leave_class_decl(ast::ClassDecl& n) override;
  visit::Flow enter_class_expr(ast::ClassExpr& n) override;
  void leave_class_expr(ast::ClassExpr& n) override;
  visit::Flow enter_constructor(ast::Constructor& n) override;
  void leave_constructor(ast::Constructor& n) override { close(&n); }
  visit::Flow enter_static_block(ast::StaticBlock& n) override;
  void leave_static_block(ast::StaticBlock& n) override { close(&n); }
  visit::Flow enter_getter_prop(ast::GetterProp& n) override;
  void leave_getter_prop(ast::GetterProp& n) override { close(&n); }
  visit::Flow enter_setter_prop(ast::SetterProp& n) override;
  void leave_setter_prop(ast::SetterProp& n) override { close(&n); }
  // A decorator is read outside the member it stands on.
  visit::Flow enter_decorator(ast::Decorator& n) override;
  void leave_decorator(ast::Decorator& n) override;

  // What binds a name: something else (or a class of no typed methods), a name declared with
  // the type `type`, or the class `name` itself.
  enum class Binds : std::uint8_t { Other, Instance, Class };
  struct Binding {
    Atom name;
    Atom type;
    Binds binds = Binds::Other;
  };
  // What `this` stands for: an instance of `cls` or `cls` itself, or nothing known (`cls` empty).
  struct This {
    Atom cls;
    bool statics = false;
  };

 private:
  // The typed parameters of the method a call of `callee` calls, or none.
  const std::vector<bool>* method_params(const ast::Expr& callee) const;
  // Those of the base's method `method` that `super.method(...)` calls where `this` is read
  // (of the base's constructor, for `super(...)`), or none.
  const std::vector<bool>* base_params(const std::optional<Atom>& method) const;
  // The binding of `name` in the scopes below index `end` of `bindings_`, or of the module.
  const Binding* lookup(Atom name, size_t end) const;
  // A scope is opened by a node and closed on the way out of it, with the scopes a row sharing
  // the walk left open inside it (one whose node another row made into something else).
  void push_scope(const void* owner) {
    scopes_.push_back(bindings_.size());
    owners_.push_back(owner);
  }
  void pop_scope(const void* owner);
  // The scope and the `this` a node opened, on the way out of it.
  void close(const void* owner);
  void open_class(const ast::Class& n, Atom name, const void* owner);
  void close_class(const ast::Class& n, const void* owner);
  // The scope of a function's body, opened by `owner` (inside the one of its parameters).
  void open_body(const ast::BlockStmt& body, const void* owner);
  void pop_this() { this_.pop_back(); }
  // Adds a binding of `name` of the declared type `type` (none when empty) to the innermost scope;
  // a binder adds the names a pattern or a declaration binds, their types left out unless `typed`.
  void bind_here(Atom name, Atom type) {
    const Binds binds = type.empty() ? Binds::Other : Binds::Instance;
    bindings_.push_back(Binding{std::move(name), std::move(type), binds});
  }
  auto binder(bool typed = true) {
    return [this, typed](Atom name, Atom type) { bind_here(std::move(name), typed ? std::move(type) : Atom()); };
  }

  TypedParams typed_;
  // The function and class tables of the item lists around the namespace being walked,
  // innermost last.
  struct OuterTables {
    absl::flat_hash_map<Atom, std::vector<bool>> functions;
    absl::flat_hash_map<Atom, std::vector<bool>> classes;
  };
  std::vector<OuterTables> outer_tables_;
  // Whether the scopes are kept: the module has typed methods.
  bool scoped_ = false;
  int module_depth_ = 0;
  absl::flat_hash_map<Atom, Binding> module_;
  std::vector<Binding> bindings_;
  std::vector<size_t> scopes_;
  std::vector<const void*> owners_;
  std::vector<This> this_;
  // Of each class entered, its name (empty where not known) and what `this` is in its members
  // outside their functions.
  struct ClassScope {
    Atom name;
    This members;
  };
  std::vector<ClassScope> classes_;
  // The functions of the methods of the classes entered, with what `this` is in each.
  absl::flat_hash_map<const ast::Function*, This> methods_;
  // The decorators entered, each with a `this` of its own.
  std::vector<const void*> outside_members_;
};

// Each cast on the way out of it; and, so that the row can share the walk of the row above,
// which casts on the way out of the nodes holding the values, the values of those nodes on the
// way out of them (a cast there is one that row made after the walk left it, or none).
class JsonObjectTypeRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<ast::Expr, ast::TsAsExpr, ast::CallExpr, ast::NewExpr>();
  void leave_expr(ast::Expr& n) override;
  void leave_var_declarator(ast::VarDeclarator& n) override;
  void leave_class_members(ast::List<ast::ClassMember>& n) override;
};

// The cast of an object literal or of an array of them, in place; other values stay.
void add_json_object_cast(ast::Box<ast::Expr>& slot);
// Whether the type names the runtime class, as the type rewriter reads it.
bool names_json_object_class(const ast::TsType& t);

void insert_json_object_casts(ast::List<ast::ModuleItem>& items);
void construct_json_objects(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
