#pragma once
// The ArkTS passes over functions and their parameters:
//  - FnExprToArrowRewriter: a function expression becomes an arrow function;
//  - NestedFunctionRewriter: a function declaration inside the body of a function or arrow
//    becomes `const name = (...) => { ... }`, placed at the top of its statement list (after
//    the directive prologue), where the declaration was hoisted to;
//  - OptionalParamRewriter: a typed optional parameter `x?: T` becomes `x: T | null = null`
//    (`x?: T | null` in a signature without a body, which may give no default value);
//  - InstanceofTypeArgsStripper: `x instanceof Box<T>` loses its type arguments; it never
//    enters type-level syntax (the operand it rewrites is an expression).
//
// A function becomes an arrow only where the arrow means the same: not a generator, not one
// that uses `this`, `arguments` or `new.target` of its own (or declares a `this` parameter),
// and, for a function expression, not one whose own name is used inside it, unless it is the
// value of a `const` (`const f = function g() { g() }`): its reads of its name then read the
// constant, which holds the function before anything can call it, where neither name is bound
// inside it (which reads would name what it binds there). A function
// expression of no parameters that reads `arguments` (and nothing else of the above) becomes
// an arrow whose rest parameter holds them. A nested declaration is also kept where a `const` of its name would clash with another declaration of
// its list or a parameter of its function, and in a `case` clause (whose declarations belong
// to the whole switch). What is kept stays a function, as written.
#include <cstdint>
#include <optional>
#include <vector>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

// Whether `name` is `arguments`, which reads the call's own arguments: compared as an atom, and
// inline, for every name the function walks meet.
inline bool is_arguments(const Atom& name) {
  static const Atom arguments("arguments");
  return name == arguments;
}

// What the functions being walked use of their own call: `this`, `arguments` and
// `new.target` (an arrow would take them from its surroundings instead), and their own names
// (an arrow has none). One frame per function or member body with its own `this`; arrow
// functions have no frame, so what they use counts for the function around them.
class CallContextUses {
 public:
  struct Uses {
    bool context = false;  // any of the three below
    bool arguments = false;
    bool this_ = false;
    bool new_target = false;
    bool own_name = false;
  };
  // A function starts; `own_name` is the name only it can see (empty for none).
  void enter(Atom own_name = {});
  Uses leave();
  void saw_arguments() {
    if (frames_.empty()) return;
    frames_.back().uses.context = true;
    frames_.back().uses.arguments = true;
  }
  void saw_this() {
    if (frames_.empty()) return;
    frames_.back().uses.context = true;
    frames_.back().uses.this_ = true;
  }
  void saw_new_target() {
    if (frames_.empty()) return;
    frames_.back().uses.context = true;
    frames_.back().uses.new_target = true;
  }
  void saw_name(const Atom& name) {
    if (named_ != 0) mark_name(name);
  }

 private:
  void mark_name(const Atom& name);
  struct Frame {
    Atom name;
    Uses uses;
  };
  std::vector<Frame> frames_;
  size_t named_ = 0;
};

// The walk both conversions share: it notes the uses above as it goes. Constructors, static
// blocks and object-literal accessors have their own `this` too, but are never converted.
class CallContextWalk : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::ThisExpr, ast::MetaPropExpr, ast::Ident>();
  void enter_expr(ast::Expr& n) override;
  visit::Flow enter_prop(ast::Prop& n) override;
  visit::Flow enter_constructor(ast::Constructor&) override { return own_frame(); }
  void leave_constructor(ast::Constructor&) override { uses_.leave(); }
  visit::Flow enter_getter_prop(ast::GetterProp&) override { return own_frame(); }
  void leave_getter_prop(ast::GetterProp&) override { uses_.leave(); }
  visit::Flow enter_setter_prop(ast::SetterProp&) override { return own_frame(); }
  void leave_setter_prop(ast::SetterProp&) override { uses_.leave(); }
  visit::Flow enter_static_block(ast::StaticBlock&) override { return own_frame(); }
  void leave_static_block(ast::StaticBlock&) override { uses_.leave(); }

  // Whether what a function's walk found lets it become an arrow.
  static bool arrow_keeps_meaning(const ast::Function& f, const CallContextUses::Uses& uses);
  // Whether it becomes one with a rest parameter that stands for `arguments`: a function of no
  // parameters whose own call it reads through `arguments` alone.
  static bool arrow_with_rest_keeps_meaning(const ast::Function& f, const CallContextUses::Uses& uses);

 protected:
  CallContextUses uses_;
  // What the function walked last used (set when its walk ends).
  CallContextUses::Uses last_;

 private:
  // A body with a `this` of its own starts; what it uses is its own, never read.
  visit::Flow own_frame() {
    uses_.enter();
    return visit::Flow::Descend;
  }
};

class FnExprToArrowRewriter : public CallContextWalk {
 public:
  // A function expression may be called or read as it stands (function () {}()); an arrow
  // there needs parentheses: a call, member read or tag gets them on the way out.
  static constexpr std::uint64_t kLeaveExprKinds =
      visit::kinds_of<ast::Expr, ast::FnExpr, ast::CallExpr, ast::MemberExpr, ast::OptChainExpr, ast::TaggedTpl>();
  void leave_expr(ast::Expr& n) override;
  visit::Flow enter_fn_expr(ast::FnExpr& n) override;
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function&) override { last_ = uses_.leave(); }

 protected:
  // A named function expression that is the value of a constant, with the constant's name, of
  // the declarations around the walk (innermost last); none here (see below).
  struct ConstValue {
    const ast::VarDecl* decl;
    const ast::Expr* value;
    ast::Ident name;
  };
  std::vector<ConstValue> const_values_;

 private:
  // The name of the function expression entered last, until its function is entered.
  Atom pending_name_;
};

// The same, and a function expression that reads its own name becomes an arrow where it is a
// constant's value (above); one whose class reads its own `this` in a property's value (not
// the function's) becomes one too. It walks on its own, where such a function is left once
// dead code is gone: its hooks at every declaration and property would cost the walk the rows
// share on every call.
class ConstFnExprToArrowRewriter : public FnExprToArrowRewriter {
 public:
  visit::Flow enter_var_decl(ast::VarDecl& n) override;
  void leave_var_decl(ast::VarDecl& n) override;
  // A computed key reads the `this` around the class: a property with one has no frame.
  visit::Flow enter_class_prop(ast::ClassProp& n) override {
    return own_value(!n.key.is<ast::ComputedPropName>());
  }
  void leave_class_prop(ast::ClassProp&) override { leave_value(); }
  visit::Flow enter_private_prop(ast::PrivateProp&) override { return own_value(true); }
  void leave_private_prop(ast::PrivateProp&) override { leave_value(); }

 private:
  visit::Flow own_value(bool own) {
    if (own) uses_.enter();
    framed_.push_back(own);
    return visit::Flow::Descend;
  }
  void leave_value() {
    if (framed_.back()) uses_.leave();
    framed_.pop_back();
  }
  std::vector<bool> framed_;  // per property around the walk, innermost last
};

// Made of hooks, so that it can share the walk of the rows before it. The outermost functions
// and arrows (outside every body) have their parameters and decorators passed over; a statement
// list knows from the node whose body it is what it may convert, and converts on the way out,
// its statements walked by then.
class NestedFunctionRewriter : public CallContextWalk {
 public:
  // The statements met as elements of a list: a function declaration is a candidate.
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<ast::Stmt, ast::Decl>();
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function& n) override;
  visit::Flow enter_arrow_expr(ast::ArrowExpr& n) override;
  void leave_arrow_expr(ast::ArrowExpr& n) override;
  visit::Flow enter_constructor(ast::Constructor& n) override;
  visit::Flow enter_switch_case(ast::SwitchCase& n) override;
  visit::Flow enter_params(ast::List<ast::Param>& n) override;
  visit::Flow enter_decorators(ast::List<ast::Decorator>& n) override;
  visit::Flow enter_pats(ast::List<ast::Pat>& n) override;
  visit::Flow enter_stmts(ast::List<ast::Stmt>& n) override;
  void leave_stmts(ast::List<ast::Stmt>& n) override;
  void leave_stmt(ast::Stmt& n) override;

  // A function declaration of a list, by its place, with what its function used.
  struct Candidate {
    size_t index;
    CallContextUses::Uses uses;
  };

 private:
  // What a statement list is: the body of a function, an arrow or a constructor (whose
  // parameters its constants may not shadow), a `case` clause's, or any other.
  enum class Owner : uint8_t { None, Function, Arrow, Constructor, Case };
  // Function and arrow bodies around the walk (counted from their entry on: only whether it
  // is zero matters).
  uint32_t depth_ = 0;
  // The lists of the outermost function or arrow entered last, which are passed over.
  const ast::List<ast::Param>* skip_params_ = nullptr;
  const ast::List<ast::Decorator>* skip_decorators_ = nullptr;
  const ast::List<ast::Pat>* skip_pats_ = nullptr;
  // The bodies (and case clauses) entered whose list is still to come, innermost last.
  struct Pending {
    const ast::List<ast::Stmt>* list;
    Owner owner;
    const void* node;
  };
  std::vector<Pending> pending_;
  // The statement lists being walked, innermost last; their candidates, in one list.
  struct Frame {
    const ast::List<ast::Stmt>* list;
    Owner owner;
    const void* node;
    bool convert;
    size_t first_candidate;
  };
  std::vector<Frame> frames_;
  std::vector<Candidate> candidates_;
};

class OptionalParamRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function&) override { restore(); }
  visit::Flow enter_constructor(ast::Constructor& n) override;
  void leave_constructor(ast::Constructor&) override { restore(); }
  visit::Flow enter_param(ast::Param& n) override;
  void leave_param(ast::Param& n) override;
  void leave_arrow_expr(ast::ArrowExpr& n) override;

 private:
  // Sets signature_ until the node entered is left, where the value before comes back.
  visit::Flow enter_with(bool signature);
  void restore();
  bool signature_ = false;  // the parameters met belong to a function without a body
  std::vector<bool> outer_;  // signature_ of the nodes around the walk, innermost last
};

class InstanceofTypeArgsStripper : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr>();
  void leave_expr(ast::Expr& n) override;
};

// The arrow function a function of no parameters that reads `arguments` becomes: a rest
// parameter of a name nothing in the function reads or declares stands for them, and the
// function's reads of `arguments` (its arrows' too) read it.
ast::ArrowExpr function_to_arrow_with_rest(ast::Function&& f);

// The arrow function a function becomes: its parameters' patterns (their decorators
// dropped), its body (an empty one when it has none), type parameters, return type, flags and
// span. The function is moved from.
ast::ArrowExpr function_to_arrow(ast::Function&& f);

// x?: T -> x: T | null = null (a type that admits null already is kept); none for a pattern
// that is not a typed optional name. The pattern is moved from only when a new one is made.
// In a `signature` (a function without a body) only the type changes, in place: x?: T | null.
std::optional<ast::Pat> rewrite_optional_param(ast::Pat& pat, bool signature);

// With ConstFnExprToArrowRewriter, as a walk of its own.
void fn_exprs_to_arrows(ast::List<ast::ModuleItem>& items);
void nested_functions_to_arrows(ast::List<ast::ModuleItem>& items);
void optional_params_to_nullable(ast::List<ast::ModuleItem>& items);
void strip_instanceof_type_args(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
