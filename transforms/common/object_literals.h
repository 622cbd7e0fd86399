#pragma once
// Object literals whose type a named type gives (a cast, a typed declaration or class
// property, a typed array builder) become constructions of that type, built by the target's
// construction builder. The declared member types are pushed into nested object and array
// literals first, so those are constructed too. A literal returned from a function whose
// declared return type (of an async one, the promised type) names a type, or passed to a
// parameter of a function, constructor or method of this class declared in the module whose
// type names one, or pushed onto an array property of this class or an array the function
// declares, is typed by it just the same. Casts to ZEKJSONObject are dropped (the
// literal stays a JSON object), and ZEKJSONObject.assign(...) as T gets the type argument T.
// The object types named as JSON types (aliases no class stands for) are treated like
// ZEKJSONObject: their literals are never constructed, and a declaration keeps its type.
//
// ObjectLitExprScanner tells whether an expression mentions `this`, a shorthand property or
// a name not beginning with "_" (the huge-literal splitting asks it).
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "transforms/common/declared_types.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Type aliases of object type literals: the alias name (plain or dotted) and its members.
using TypeLitTable = tsl::ordered_map<Atom, ast::List<ast::TsInterfaceMember>, std::hash<Atom>>;
// Names (plain or dotted) of object types whose literals stay JSON objects.
using JsonTypeNames = absl::flat_hash_set<Atom>;
// (span, type name, type arguments, the literal's properties) -> the construction.
using ConstructionBuilder = std::function<ast::Expr(SourceSpan, std::string_view,
                                                    ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>,
                                                    const ast::List<ast::ObjectLitItem>&)>;

// The object types of a module split by the test the type-alias class generation applies:
// those a generated class stands for, whose literals become constructions of it, and the
// names of those that stay aliases, whose literals stay JSON objects. The members move.
struct ObjectLitTypes {
  TypeLitTable classes;
  JsonTypeNames json;
};
ObjectLitTypes split_object_lit_types(TypeLitTable all);

class ObjectLitLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  ObjectLitLowering(TypeLitTable table, ConstructionBuilder builder, JsonTypeNames json_types = {})
      : table_(std::move(table)), builder_(std::move(builder)), json_types_(std::move(json_types)) {}
  visit::Flow enter_var_declarator(ast::VarDeclarator& n) override;
  visit::Flow enter_class_prop(ast::ClassProp& n) override;
  void leave_class_prop(ast::ClassProp& n) override;
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function& n) override;
  visit::Flow enter_arrow_expr(ast::ArrowExpr& n) override;
  void leave_arrow_expr(ast::ArrowExpr& n) override;
  visit::Flow enter_constructor(ast::Constructor& n) override;
  void leave_constructor(ast::Constructor& n) override;
  visit::Flow enter_class(ast::Class& n) override;
  void leave_class(ast::Class& n) override;
  visit::Flow enter_class_method(ast::ClassMethod& n) override;
  void leave_class_method(ast::ClassMethod& n) override;
  visit::Flow enter_return_stmt(ast::ReturnStmt& n) override;
  // Only calls (of the typed array builders) and casts are lowered on the way in; then the
  // literals among the arguments of a call or `new` take the types of the parameters. (In the
  // hook of every expression: a hook of the call's own kind would end the walk's single
  // activation of a chain of calls there.)
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<ast::Expr, ast::CallExpr, ast::TsAsExpr, ast::NewExpr>();
  void enter_expr(ast::Expr& e) override {
    lower_object_lit(e);
    if (auto* call = e.get_if<ast::CallExpr>()) type_call_args(*call);
    else if (auto* n = e.get_if<ast::NewExpr>()) type_new_args(*n);
  }
  void type_call_args(ast::CallExpr& n);
  void type_new_args(ast::NewExpr& n);

  void lower_object_lit(ast::Expr& e);
  // Reads the interfaces the module declares at its top level: a literal typed by one is an
  // object that implements it, since an interface has no constructor to call.
  void collect_interfaces(const ast::List<ast::ModuleItem>& items);
  // Takes the parameter types of the functions and class constructors the module declares at
  // its top level from `items` (a name declared twice is left out: its calls have no one
  // signature). They are read on first need: the pass changes no declaration, parameter or
  // class property a signature is made of, and `items` must outlive the walk. Takes the
  // element types of the arrays declared outside every function at once, so a push in any
  // item finds them whether or not the walk reaches the item declaring one.
  void collect_signatures(const ast::List<ast::ModuleItem>& items);
  // Also types the literals passed to a method of a top-level class of `module` where the text
  // tells the receiver's class: `this` in the class's members (its statics in a static
  // method), the class itself for its static methods, `new C(...)`, and a name declared with
  // the class's type (an instance method found up the module's chain of bases); and, for
  // every call typed so, the object literals of an array literal passed where an array of
  // an object type is taken. Kotlin reads a JSON object as no value of such a parameter.
  // The declared types are read (and copied) here, before the walk takes any annotation.
  void type_method_receivers(const ast::Module& module);
  void annotate_nested_literals(ast::List<ast::ObjectLitItem>& props, std::string_view type_name);
  // Moves a typed declarator's annotation into a cast of its initializer, when it is an array
  // type or a reference other than ZEKJSONObject.
  static bool take_typed_init(ast::VarDeclarator& d);
  // Whether literals of the named type stay JSON objects: ZEKJSONObject and the JSON types
  // (a dotted one also by its last name, unless the table has that name itself).
  bool stays_json(std::string_view type_name) const;
  // How many rewrites the walk has made so far: an item whose walk made none is as it was.
  std::size_t changes() const { return changes_; }

 private:
  void construct(ast::Box<ast::Expr>& slot, const ast::Ident& name, const ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>& args);

  // The object for a literal typed by one of the module's interfaces: an anonymous class
  // expression implementing it (the Kotlin printer writes it `object : I { ... }`), whose
  // members override what the interface (and those it extends) declares, with the declared
  // types, and whose optional properties the literal leaves out start as null. None when
  // `name` is no such interface or the literal has an entry that cannot be a member.
  std::optional<ast::Expr> interface_object(ast::ObjectLit& lit, std::string_view name,
                                            const ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>& args);
  // Read from the module's interface declarations, which the pass never changes or moves.
  struct InterfaceShape {
    std::vector<const ast::List<ast::TsInterfaceMember>*> bodies;  // one per declaration of the name
    std::vector<Atom> type_params;
    // The interfaces it extends, with the type arguments it gives them.
    std::vector<std::pair<Atom, const ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>*>> bases;
  };

  // The type a literal in `slot` takes from `type`, when that names an object type: casts the
  // literal to it, so the walk constructs it as it does a cast literal.
  void type_literal(ast::Box<ast::Expr>& slot, const ast::TsType* type);
  void type_args_of(ast::List<ast::ExprOrSpread>& args, const std::vector<const ast::TsType*>* params);
  // The declared type of each parameter (null where none names a type) up to a rest parameter.
  using ParamTypes = std::vector<const ast::TsType*>;
  ParamTypes param_types(const ast::List<ast::Param>& params) const;
  ParamTypes ctor_param_types(const ast::List<ast::CtorParam>& params) const;
  // The type parameters in scope, which no literal is constructed as.
  void push_type_params(const ast::Opt<ast::Box<ast::TsTypeParamDecl>>& decl);

  TypeLitTable table_;
  tsl::ordered_map<Atom, InterfaceShape, std::hash<Atom>> interfaces_;
  // Read from the module's declarations (see collect_signatures), each table when first asked
  // for; the pass changes no parameter and no return type.
  const ast::List<ast::ModuleItem>* signature_items_ = nullptr;
  // The module's functions: each one's parameters, or null for a name declared twice.
  const absl::flat_hash_map<Atom, const ast::List<ast::Param>*>& functions();
  std::optional<absl::flat_hash_map<Atom, const ast::List<ast::Param>*>> functions_;
  struct ClassSignatures {
    absl::flat_hash_map<Atom, std::optional<ParamTypes>> constructors;
    // The module's classes made without arguments (no constructor parameters, not abstract,
    // not generic), with the properties a literal may set after making one.
    absl::flat_hash_map<Atom, absl::flat_hash_set<Atom>> settable;
  };
  const ClassSignatures& classes();
  std::optional<ClassSignatures> classes_;
  using MethodParams = absl::flat_hash_map<Atom, std::optional<ParamTypes>>;
  // The methods of the module's top-level classes, each class's instance and static ones, and
  // its base class (see type_method_receivers); a class declared twice keeps none.
  struct ClassMethods {
    MethodParams instance;
    MethodParams statics;
    std::optional<Atom> base;
    bool twice = false;
  };
  absl::flat_hash_map<Atom, ClassMethods> class_methods_;
  // The declared types of the module's names, copied into the pass's own nodes.
  struct ReceiverTypes {
    std::deque<ast::TsType> store;
    DeclaredTypes table;
    ConstructedClasses constructed;
  };
  std::optional<ReceiverTypes> receivers_;
  bool typed_receivers_ = false;  // type_method_receivers was called
  // The parameter types of the method `name` called on `receiver`, where the receiver's class
  // is known from the text; null otherwise.
  const ParamTypes* receiver_method(const ast::Expr& receiver, const Atom& name);
  const ParamTypes* instance_method(Atom cls, const Atom& name) const;
  // A literal of such a class, all of whose entries set its properties: the class made without
  // arguments, then each entry assigned (`new C().also((o) => { o.k = v; })`), since Kotlin has
  // no constructor parameters named after the properties to call.
  std::optional<ast::Expr> made_then_set(ast::ObjectLit& lit, std::string_view name);
  // The methods of the classes being walked, innermost last (this.m(...) calls), and their
  // static methods (this.m(...) in a static method, with type_method_receivers).
  std::vector<MethodParams> methods_;
  std::vector<MethodParams> static_methods_;
  // Whether the member being walked of each class being walked is a static method.
  std::vector<bool> in_static_;
  // The element types of their array properties, innermost class last (this.xs.push(...)).
  std::vector<absl::flat_hash_map<Atom, ast::TsType>> array_props_;
  // The element types of the arrays each function being walked declares (xs.push(...)), the
  // module's own first; a name declared twice in one function keeps none.
  std::vector<absl::flat_hash_map<Atom, std::optional<ast::TsType>>> array_locals_ =
      std::vector<absl::flat_hash_map<Atom, std::optional<ast::TsType>>>(1);
  bool module_arrays_taken_ = false;
  // Records the element type of an array a typed declarator declares in the innermost frame.
  void note_array_local(const ast::VarDeclarator& n);
  void type_pushed_literals(ast::CallExpr& n, const ast::TsType& elem);
  // The return type of each function being walked, innermost last (null: none to give).
  std::vector<const ast::TsType*> returns_;
  std::vector<Atom> type_params_;
  // The type parameters in scope when each function and class being walked was entered.
  std::vector<size_t> type_param_marks_;
  // Of each class property being walked: whether its value was a class expression.
  std::vector<bool> class_values_;
  ConstructionBuilder builder_;
  JsonTypeNames json_types_;
  std::size_t changes_ = 0;
};

// Qualifies a plain type reference's name with the package `prefix`.
void qualify_type_ref_name(ast::TsType& t, std::string_view prefix);

// Type-level syntax is scanned too, like the rest of the expression.
class ObjectLitExprScanner : public visit::Visit {
 public:
  bool found = false;
  void visit_expr(const ast::Expr& e) override { inspect_expr(e); }
  void inspect_expr(const ast::Expr& e);
};

void lower_object_literals(ast::List<ast::ModuleItem>& items, TypeLitTable table, ConstructionBuilder builder,
                           JsonTypeNames json_types = {});

}  // namespace zek::transforms
