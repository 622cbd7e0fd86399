#include "transforms/cpp/unwritable_forms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>
#include <fmt/format.h>

#include "ast/span.h"
#include "transforms/cpp/arithmetic_parts.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::cpp {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The words C++20 reserves (the alternative operator spellings among them): a name spelled so
// is no identifier there.
bool is_cpp_keyword(const Atom& name) {
  static const absl::flat_hash_set<Atom> words = [] {
    absl::flat_hash_set<Atom> s;
    for (std::string_view w :
         {"alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
          "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
          "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
          "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
          "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
          "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
          "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
          "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
          "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"})
      s.insert(Atom(w));
    return s;
  }();
  return words.contains(name);
}

const Atom& zekcpp_name() {
  static const Atom a("ZEKCPP");
  return a;
}

// The key of `ZEKCPP.<key>`, when `e` has that shape.
const Ident* zekcpp_key(const Expr& e) {
  const auto* m = e.get_if<MemberExpr>();
  const auto* obj = m ? m->obj->get_if<Ident>() : nullptr;
  const auto* key = m ? m->prop.get_if<Ident>() : nullptr;
  return obj && key && obj->sym == zekcpp_name() ? key : nullptr;
}

// Whether a string value holds the escape of a UTF-16 unit from U+D000 up, which the C++ text
// keeps as written (the lexer writes a lone surrogate so): as a universal character name it
// is a lone surrogate, which C++ refuses, or names another character than the source's text.
bool holds_surrogate_escape(std::string_view v) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); };
  for (size_t at = v.find("\\u"); at != std::string_view::npos; at = v.find("\\u", at + 1)) {
    size_t i = at + 2;
    if (i < v.size() && v[i] == '{') ++i;
    if (i + 4 <= v.size() && (v[i] | 0x20) == 'd' && hex(v[i + 1]) && hex(v[i + 2]) && hex(v[i + 3])) return true;
  }
  return false;
}

// ZEKCPP.Value<T> or ZEKCPP.Reference<T> (`value`: the first).
bool is_zekcpp_form(const TsTypeRef& r, bool value) {
  static const Atom kValue("Value"), kReference("Reference");
  const auto* q = r.type_name.get_if<Box<TsQualifiedName>>();
  const auto* left = q ? (*q)->left.get_if<Ident>() : nullptr;
  return r.type_params && left && left->sym == zekcpp_name() && (*q)->right.sym == (value ? kValue : kReference);
}

// Whether a variable (a result) of the annotated type holds a value that a braced list can
// make: a keyword type but void, or ZEKCPP.Value<T>. Any other annotation is a pointer.
bool holds_value(const TsTypeAnn* a) {
  if (!a) return false;
  if (const auto* k = a->type_ann->get_if<TsKeywordType>()) return k->kind != TsKeywordKind::TsVoidKeyword;
  const auto* r = a->type_ann->get_if<TsTypeRef>();
  return r && is_zekcpp_form(*r, true);
}
bool holds_value(const Opt<Box<TsTypeAnn>>& a) { return a && holds_value(a->get()); }

// The names of the source language's global library that neither C++ nor the runtime defines:
// a read of one is an undeclared name in C++ unless the module declares it or includes a
// header that may.
bool is_global_without_cpp_name(const Atom& name) {
  static const absl::flat_hash_set<Atom> names = [] {
    absl::flat_hash_set<Atom> s;
    for (std::string_view w : {"Array", "Boolean", "Infinity", "JSON", "Math", "NaN", "Number", "Object", "String",
                               "console", "isFinite", "isNaN", "parseFloat", "parseInt", "undefined"})
      s.insert(Atom(w));
    return s;
  }();
  return names.contains(name);
}

// Whether a number's source text is an integer literal (C++ gives such a literal an integer
// type, which holds at most 64 bits).
bool is_integer_literal(std::string_view raw) {
  if (raw.size() > 1 && raw[0] == '0' && raw[1] != '.' && raw[1] != 'e' && raw[1] != 'E') return true;
  return raw.find_first_of(".eE") == std::string_view::npos;
}

// The member reads of values and references (ZEKCPP.Value<T>, ZEKCPP.Reference<T>), which the
// printer's "->" reads no member of, become the runtime's ZEKCPP.propertyAccess(v, ".", "m"),
// written `v.m`.
class ValueMembers final : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, MemberExpr>();
  explicit ValueMembers(const absl::flat_hash_set<const MemberExpr*>& members) : members_(members) {}

  void enter_expr(Expr& e) override {
    static const Atom kRuntime("ZEKCPP"), kPropertyAccess("propertyAccess"), kDot(".");
    MemberExpr& m = e.as<MemberExpr>();
    if (!members_.contains(&m)) return;
    const SourceSpan none;
    const Atom key = m.prop.as<Ident>().sym;
    Box<Expr> call = tk::call(
        {.span = m.span,
         .callee = tk::member(
             {.span = none, .obj = tk::ident_expr({.span = none, .name = kRuntime}), .prop = kPropertyAccess}),
         .args = tk::args(std::move(m.obj), tk::str_expr({.span = none, .value = kDot}),
                          tk::str_expr({.span = none, .value = key}))});
    e = take(call);
  }

 private:
  const absl::flat_hash_set<const MemberExpr*>& members_;
};

// How a function (with the lambdas in it) binds and uses each of its declarations: how many
// times it is bound (declared, or assigned as a pattern), how many times it is read, how many
// of those reads are the object of a member read, and how many are the callee of a call made
// where the name is declared (not in a lambda made there). A use is of the innermost declaration
// of its name in the blocks around it, as in the source; uses of names the function does not
// declare are not counted.
class NameUses final : public visit::Visit {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, Ident, MemberExpr, CallExpr>();
  struct Uses {
    int bound = 0, read = 0, member_object = 0, called = 0;
    int lambdas = 0;  // the lambdas around the declaration
  };
  // By the declaration's name.
  absl::flat_hash_map<const BindingIdent*, Uses> uses;

  void visit_function(const Function& f) override {
    Scope scope(*this);
    for (const Param& p : f.params) declare(p.pat);
    if (f.body) visit::visit_with(*f.body, *this);
  }
  void visit_arrow_expr(const ArrowExpr& a) override {
    Scope scope(*this);
    ++lambdas_;
    for (const Pat& p : a.params) declare(p);
    visit::visit_with(*a.body, *this);
    --lambdas_;
  }
  void visit_var_declarator(const VarDeclarator& d) override {
    declare(d.name);
    if (d.init) visit::visit_with(**d.init, *this);
  }
  void visit_block_stmt(const BlockStmt& b) override {
    Scope scope(*this);
    visit::visit_children_with(b, *this);
  }
  void visit_for_stmt(const ForStmt& f) override {
    Scope scope(*this);
    visit::visit_children_with(f, *this);
  }
  void visit_for_of_stmt(const ForOfStmt& f) override {
    Scope scope(*this);
    visit::visit_children_with(f, *this);
  }
  void visit_for_in_stmt(const ForInStmt& f) override {
    Scope scope(*this);
    visit::visit_children_with(f, *this);
  }
  void visit_switch_stmt(const SwitchStmt& s) override {
    Scope scope(*this);
    visit::visit_children_with(s, *this);
  }
  void visit_binding_ident(const BindingIdent& b) override {
    if (declaring_) {
      scopes_.back().insert_or_assign(b.id.sym, &b);
      Uses& u = uses[&b];
      ++u.bound;
      u.lambdas = lambdas_;
    } else if (Uses* u = use_of(b.id.sym)) {
      ++u->bound;
    }
    visit::visit_children_with(b, *this);
  }
  // A shorthand property `{ p }` reads the name.
  void visit_prop(const Prop& p) override {
    if (const auto* id = p.get_if<Ident>()) {
      if (Uses* u = use_of(id->sym)) ++u->read;
    }
    visit::visit_children_with(p, *this);
  }
  void enter_expr(const Expr& e) override {
    if (const auto* id = e.get_if<Ident>()) {
      if (Uses* u = use_of(id->sym)) ++u->read;
      return;
    }
    if (const auto* c = e.get_if<CallExpr>()) {
      const auto* callee = c->callee.get_if<Box<Expr>>();
      const Expr* bare = callee && *callee ? &utils::without_parens(**callee) : nullptr;
      if (const auto* id = bare ? bare->get_if<Ident>() : nullptr) {
        if (Uses* u = use_of(id->sym); u && u->lambdas == lambdas_) ++u->called;
      }
      return;
    }
    const Expr* obj = e.as<MemberExpr>().obj.get();
    for (;;) {
      if (const auto* n = obj->get_if<TsNonNullExpr>()) obj = n->expr.get();
      else if (const auto* p = obj->get_if<ParenExpr>()) obj = p->expr.get();
      else break;
    }
    if (const auto* id = obj->get_if<Ident>()) {
      if (Uses* u = use_of(id->sym)) ++u->member_object;
    }
  }

 private:
  // The names a function, a lambda or a block declares, while it is walked.
  class Scope {
   public:
    explicit Scope(NameUses& uses) : uses_(uses) { uses_.scopes_.emplace_back(); }
    ~Scope() { uses_.scopes_.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    NameUses& uses_;
  };
  // A declaration's pattern: its names are declared, a default value in it is walked as uses.
  void declare(const Pat& p) {
    if (const auto* a = p.get_if<AssignPat>()) {
      declare(*a->left);
      const bool outer = std::exchange(declaring_, false);
      visit::visit_with(*a->right, *this);
      declaring_ = outer;
      return;
    }
    const bool outer = std::exchange(declaring_, true);
    visit::visit_with(p, *this);
    declaring_ = outer;
  }
  Uses* use_of(const Atom& name) {
    for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
      if (auto found = it->find(name); found != it->end()) return &uses[found->second];
    }
    return nullptr;
  }

  std::vector<absl::flat_hash_map<Atom, const BindingIdent*>> scopes_;
  bool declaring_ = false;
  int lambdas_ = 0;
};

// The names an expression reads.
class NamesRead final : public visit::Visit {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, Ident>();
  std::vector<const Ident*> names;
  void enter_expr(const Expr& e) override { names.push_back(&e.as<Ident>()); }
};

// The walk. Expressions and statements are looked at through the enter hooks (which the walks
// call on long operator chains without nesting); kinds refused whole are not entered.
class UnwritableForms final : public visit::VisitMut {
 public:
  std::vector<Diagnostic> errors;

  void run(Module& m) {
    for (const ModuleItem& item : m.body) {
      if (const auto* d = item.get_if<ModuleDecl>(); d && d->is<ImportDecl>()) includes_header_ = true;
      const Decl* d = utils::item_decl(item);
      if (!d) continue;
      for_each_name(*d, [&](const Atom& name) { module_values_.try_emplace(name, false); });
      if (const auto* f = d->get_if<FnDecl>()) module_functions_.try_emplace(f->ident.sym, f->function.get());
      else if (const auto* e = d->get_if<Box<TsEnumDecl>>()) module_enums_.insert((*e)->id.sym);
    }
    for (ModuleItem& item : m.body) {
      // C++ reads a name of the module from its declaration on; a function's own body may
      // call it.
      if (const Decl* d = utils::item_decl(item))
        for_each_name(*d, [&](const Atom& name) { module_values_.find(name)->second = true; });
      if (auto* d = item.get_if<ModuleDecl>()) {
        top_level_decl(*d);
        continue;
      }
      Stmt& s = item.as<Stmt>();
      if (s.is<Decl>()) {
        visit::visit_mut_with(s, *this);
      } else if (!s.is<EmptyStmt>()) {
        refuse("a statement outside a function", span_of(s), "C++ runs statements only in functions");
      }
    }
    if (!value_members_.empty()) {
      ValueMembers members(value_members_);
      for (ModuleItem& item : m.body) visit::visit_mut_with(item, members);
    }
    write_number_tests();
    write_text_tests();
  }

  // The names a declaration of the module declares (destructuring is refused, so a declarator
  // binds a name or nothing here).
  template <class F>
  static void for_each_name(const Decl& d, F&& f) {
    if (const auto* v = d.get_if<Box<VarDecl>>()) {
      for (const VarDeclarator& decl : (*v)->decls)
        if (const auto* b = decl.name.get_if<BindingIdent>()) f(b->id.sym);
    } else if (const auto* fn = d.get_if<FnDecl>()) {
      f(fn->ident.sym);
    } else if (const auto* e = d.get_if<Box<TsEnumDecl>>()) {
      f((*e)->id.sym);
    } else if (const auto* c = d.get_if<ClassDecl>()) {
      f(c->ident.sym);
    }
  }

  // ---- statements
  void enter_stmt(Stmt& s) override {
    switch (s.kind()) {
      case Stmt::Kind::Debugger: return refuse("`debugger`", span_of(s));
      case Stmt::Kind::With: return refuse("`with`", span_of(s));
      case Stmt::Kind::ZekDecoratorExpr: return refuse("a decorator", span_of(s));
      case Stmt::Kind::ForIn: {
        const ForInStmt& f = s.as<ForInStmt>();
        if (const auto* v = f.left.get_if<Box<VarDecl>>()) loop_head_ = v->get();
        return refuse("a `for...in` loop", f.span);
      }
      case Stmt::Kind::ForOf: {
        const ForOfStmt& f = s.as<ForOfStmt>();
        if (f.is_await) refuse("`for await`", f.span);
        if (const auto* v = f.left.get_if<Box<VarDecl>>()) {
          loop_head_ = v->get();
          refuse_loop_over_value(*f.right);
        } else {
          refuse("a `for...of` loop over a variable declared before it", f.span);
        }
        return;
      }
      case Stmt::Kind::Break:
        if (s.as<BreakStmt>().label) refuse("a `break` out of a labelled statement", span_of(s));
        return;
      case Stmt::Kind::Continue:
        if (s.as<ContinueStmt>().label) refuse("a `continue` of a labelled loop", span_of(s));
        return;
      case Stmt::Kind::Try: {
        const TryStmt& t = *s.as<Box<TryStmt>>();
        if (t.handler && t.handler->param)
          refuse("a `catch` clause that names what it caught", t.handler->span, "C++ catches anything only unnamed");
        if (t.finalizer) refuse("a `finally` clause", t.finalizer->span);
        return;
      }
      case Stmt::Kind::Switch: return check_switch(s.as<SwitchStmt>());
      case Stmt::Kind::Expr: return note_method_call_for_effect(*s.as<ExprStmt>().expr);
      case Stmt::Kind::If: return check_condition(*s.as<IfStmt>().test, true);
      case Stmt::Kind::While: return check_condition(*s.as<WhileStmt>().test, true);
      case Stmt::Kind::DoWhile: return check_condition(*s.as<DoWhileStmt>().test, true);
      case Stmt::Kind::Return: {
        const ReturnStmt& r = s.as<ReturnStmt>();
        if (!fns_.empty()) note_return(r.arg ? r.arg->get() : nullptr);
        if (r.arg && !fns_.empty() && holds_value(fns_.back().result)) braced_.insert(r.arg->get());
        if (const Taken v = r.arg && !fns_.empty() ? taken_form(**r.arg) : Taken::Other; v != Taken::Other) {
          const TsTypeAnn* result = fns_.back().result;
          if (is_reference(result)) refuse_new_for_reference(v, r.span);
          else refuse_taken(v, returns_pointer(result) ? ValueKind::Pointer : result_kind(result), r.span);
        }
        return;
      }
      default: return;
    }
  }

  void visit_mut_var_decl(VarDecl& v) override {
    const bool loop_head = std::exchange(loop_head_, nullptr) == &v;
    if (v.kind == VarDeclKind::Var) {
      return refuse("a `var` declaration", v.span, "its name belongs to the whole function; declare it with let or const");
    }
    if (v.decls.size() != 1) return refuse("a declaration of more than one variable", v.span, "declare each on its own");
    VarDeclarator& d = v.decls.front();
    const auto* name = d.name.get_if<BindingIdent>();
    if (!name) return refuse("a destructuring pattern", span_of(d.name), "bind each value on its own");
    if (!name->type_ann && !d.init && !loop_head) {
      return refuse("a variable with neither a type nor an initial value", d.span);
    }
    if (v.declare && d.init) return refuse("a declared variable with a value", d.span);
    refuse_main(name->id);
    if (!d.init && !v.declare && !loop_head && is_reference(name->type_ann->get()))
      refuse("a reference without an initial value", d.span, "C++ binds a reference once, where it is declared");
    if (d.init && holds_value(name->type_ann)) braced_.insert(d.init->get());
    note_binding(*name);
    if (v.kind == VarDeclKind::Const) declaration(name->id.sym)->constant = true;
    if (const Expr* init = d.init && *d.init ? &utils::without_parens(**d.init) : nullptr) {
      if (const auto* a = init->get_if<ArrowExpr>()) named_lambdas_.insert_or_assign(a, name);
    }
    if (const Taken t = d.init ? taken_form(**d.init) : Taken::Other; t != Taken::Other)
      is_reference(name->type_ann ? name->type_ann->get() : nullptr)
          ? refuse_new_for_reference(t, d.span)
          : refuse_taken(t, kind_of_name(name->id.sym), d.span);
    initializing_.push_back({name->id.sym, fns_.size()});
    visit::visit_mut_children_with(v, *this);
    initializing_.pop_back();
    if (!name->type_ann && d.init) {
      note_initial_value(name->id.sym, **d.init);
      // The name names the object the value or the reference it is given names, as in the
      // source, not a copy of it: a reference of the type C++ deduces.
      if (const uint16_t* what = declared_type(name->id.sym); what && (*what & kReference))
        d.name.as<BindingIdent>().type_ann = reference_of_deduced_type();
    }
    // C++ makes a `const` object constant whole, where the source fixes only the name.
    if (uint16_t* what = declared_type(name->id.sym);
        what && v.kind == VarDeclKind::Const && (*what & (kValueForm | kMadeByNew)))
      *what |= kConstObject;
  }

  void visit_mut_fn_decl(FnDecl& f) override {
    if (!fns_.empty()) {
      return refuse("a function declared inside a function", f.function->span,
                    "assign an arrow function to a constant");
    }
    if (!f.function->body) {
      if (!f.declare) return refuse("a function signature without a body (an overload)", f.function->span);
      if (!f.function->return_type) return refuse("a declared function without a return type", f.function->span);
    }
    refuse_main(f.ident);
    declaring_ = &f.ident.sym;
    visit::visit_mut_children_with(f, *this);
  }

  void visit_mut_function(Function& f) override {
    if (!f.decorators.empty()) refuse("a decorator", f.decorators.front().span);
    if (f.is_async) refuse("an async function", f.span);
    if (f.is_generator) refuse("a generator function", f.span);
    fns_.push_back({.result = f.return_type ? f.return_type->get() : nullptr, .function = &f, .uses = std::nullopt});
    fns_.back().name = std::exchange(declaring_, nullptr);
    for (const Param& p : f.params) {
      if (!p.decorators.empty()) refuse("a decorator", p.decorators.front().span);
      check_param(p.pat);
    }
    visit::visit_mut_children_with(f, *this);
    if (!f.return_type) f.return_type = result_of_reference_returns(f.span);
    if (!f.return_type && f.body) f.return_type = result_of_number_returns(f.span);
    fns_.pop_back();
  }

  void visit_mut_arrow_expr(ArrowExpr& a) override {
    if (a.is_async) refuse("an async function", a.span);
    if (a.is_generator) refuse("a generator function", a.span);
    if (auto* body = a.body->get_if<Box<Expr>>(); body && holds_value(a.return_type)) braced_.insert(body->get());
    if (!fns_.empty() && fns_.back().lambda) nests_lambda_.insert(fns_.back().arrow);
    if (!fns_.empty() && fns_.back().returning > 0) returned_lambdas_.insert(&a);
    fns_.push_back(
        {.result = a.return_type ? a.return_type->get() : nullptr, .lambda = true, .arrow = &a, .uses = std::nullopt});
    for (const Pat& p : a.params) check_param(p);
    if (const auto* body = a.body->get_if<Box<Expr>>()) note_return(body->get());
    visit::visit_mut_children_with(a, *this);
    if (!a.return_type) a.return_type = result_of_reference_returns(a.span);
    if (!a.return_type) a.return_type = result_of_number_returns(a.span);
    fns_.pop_back();
  }

  void visit_mut_return_stmt(ReturnStmt& r) override {
    if (!fns_.empty()) ++fns_.back().returning;
    visit::visit_mut_children_with(r, *this);
    if (!fns_.empty()) --fns_.back().returning;
  }

  void visit_mut_block_stmt(BlockStmt& b) override {
    BlockScope scope(fns_);
    if (fns_.empty()) return visit::visit_mut_children_with(b, *this);
    BlockNames& names = block_names_.emplace_back();
    names.fn = fns_.size() - 1;
    names.depth = fns_.back().scopes.size() - 1;
    for (const Stmt& st : b.stmts) {
      const Decl* d = st.get_if<Decl>();
      const auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
      // (What visit_mut_var_decl refuses declares nothing.)
      if (!v || (*v)->kind == VarDeclKind::Var || (*v)->decls.size() != 1) continue;
      const VarDeclarator& decl = (*v)->decls.front();
      const auto* name = decl.name.get_if<BindingIdent>();
      if (name && (name->type_ann || decl.init) && !((*v)->declare && decl.init)) names.names.push_back(name->id.sym);
    }
    visit::visit_mut_children_with(b, *this);
    block_names_.pop_back();
  }
  // The test reads the names the head declares. What the loop repeats is its test, its
  // update and its body; its head runs once.
  // Each turn has its own copy of the names the head declares, made from the last turn's before
  // the update runs: a lambda the test makes reads its turn's copy, which the update after it
  // changes no more (the next turn's copy takes the change), and one the update makes reads the
  // copy the test that follows it in the same turn may change.
  void visit_mut_for_stmt(ForStmt& f) override {
    const size_t outside = blocks_of_function();
    BlockScope scope(fns_);
    if (f.init) visit::visit_mut_with(*f.init, *this);
    Loop loop(*this, outside);
    HeadTest head;
    if (!fns_.empty()) {
      for (const auto& [name, d] : fns_.back().scopes.back())
        if (d.binding && !names_shared_object(d)) head.names.push_back(d.binding);
    }
    if (f.test) {
      HeadTest* outer = std::exchange(head_test_, &head);
      check_condition(**f.test, true);
      visit::visit_mut_with(**f.test, *this);
      head_test_ = outer;
    }
    if (f.update) {
      absl::InlinedVector<const BindingIdent*, 2> read_by_test;
      for (const BindingIdent* b : head.names)
        if (captured_.erase(b)) read_by_test.push_back(b);
      visit::visit_mut_with(**f.update, *this);
      for (const auto& [binding, change] : head.changes) {
        if (captured_.contains(binding))
          refuse(fmt::format("{}, which a lambda the loop's update makes reads,", change.what), change.span,
                 "C++ copies what a lambda reads when it makes the lambda, and the test after the update changes "
                 "the variable of the lambda's own turn");
      }
      captured_.insert(read_by_test.begin(), read_by_test.end());
    }
    visit::visit_mut_with(*f.body, *this);
    refuse_reads_of_earlier_turns(loop);
  }
  // The value looped over is read once, the name each turn declares is the turn's own.
  void visit_mut_for_of_stmt(ForOfStmt& f) override {
    const size_t outside = blocks_of_function();
    BlockScope scope(fns_);
    visit::visit_mut_with(f.left, *this);
    visit::visit_mut_with(*f.right, *this);
    Loop loop(*this, outside);
    visit::visit_mut_with(*f.body, *this);
    refuse_reads_of_earlier_turns(loop);
  }
  void visit_mut_while_stmt(WhileStmt& w) override {
    Loop loop(*this, blocks_of_function());
    visit::visit_mut_children_with(w, *this);
    refuse_reads_of_earlier_turns(loop);
  }
  void visit_mut_do_while_stmt(DoWhileStmt& w) override {
    Loop loop(*this, blocks_of_function());
    visit::visit_mut_children_with(w, *this);
    refuse_reads_of_earlier_turns(loop);
  }
  void visit_mut_for_in_stmt(ForInStmt& f) override {
    BlockScope scope(fns_);
    visit::visit_mut_children_with(f, *this);
  }
  void visit_mut_switch_stmt(SwitchStmt& s) override {
    BlockScope scope(fns_);
    visit::visit_mut_children_with(s, *this);
  }

  void visit_mut_ts_enum_decl(TsEnumDecl& d) override {
    if (!fns_.empty()) return refuse("an enum declared inside a function", d.span);
    if (d.declare) return refuse("a declared enum", d.span);
    refuse_main(d.id);
    for (const TsEnumMember& m : d.members) {
      if (m.id.is<Str>()) refuse("an enum member named by a string", m.span);
      const Lit* lit = m.init ? (*m.init)->get_if<Lit>() : nullptr;
      if ((lit && lit->is<Str>()) || (m.init && (*m.init)->is<Tpl>())) refuse("an enum member with a string value", m.span);
    }
    visit::visit_mut_children_with(d, *this);
  }

  void visit_mut_class_decl(ClassDecl& c) override {
    class_names_.insert(c.ident.sym);
    refuse("a class", c.class_->span);
  }
  void visit_mut_class_expr(ClassExpr& c) override { refuse("a class", c.class_->span); }
  void visit_mut_ts_interface_decl(TsInterfaceDecl& d) override { refuse("an interface", d.span); }
  void visit_mut_ts_type_alias_decl(TsTypeAliasDecl& d) override { refuse("a type alias", d.span); }
  void visit_mut_ts_module_decl(TsModuleDecl& d) override { refuse("a namespace", d.span); }
  void visit_mut_ts_type_param_decl(TsTypeParamDecl& d) override { refuse("type parameters", d.span); }

  // ---- expressions
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<Expr, ThisExpr, ArrayLit, ObjectLit, UnaryExpr, UpdateExpr, BinExpr, AssignExpr, Ident,
                      YieldExpr, AwaitExpr, TsConstAssertion, IfStmt, CondExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, BinExpr, AssignExpr>();
  static constexpr std::uint64_t kEnterStmtKinds =
      visit::kinds_of<Stmt, DebuggerStmt, WithStmt, DecoratorStmt, ForInStmt, ForOfStmt, BreakStmt, ContinueStmt,
                      Box<TryStmt>, SwitchStmt, ReturnStmt, IfStmt, WhileStmt, DoWhileStmt, ExprStmt>();

  void enter_expr(Expr& e) override {
    switch (e.kind()) {
      case Expr::Kind::This: return refuse("`this`", span_of(e));
      case Expr::Kind::Array: {
        const ArrayLit& a = e.as<ArrayLit>();
        if (!braced_.erase(&e)) return refuse_braced("an array literal here", a.span);
        for (const Opt<ExprOrSpread>& el : a.elems) {
          if (!el) refuse("an array literal with a hole", a.span);
          else if (el->spread) refuse("a spread element", *el->spread);
          else braced_.insert(el->expr.get());
        }
        return;
      }
      case Expr::Kind::Object: {
        const ObjectLit& o = e.as<ObjectLit>();
        if (!braced_.erase(&e)) return refuse_braced("an object literal here", o.span);
        for (const ObjectLitItem& item : o.props) {
          const auto* p = item.get_if<Box<Prop>>();
          if (const auto* kv = p ? (*p)->get_if<KeyValueProp>() : nullptr) braced_.insert(kv->value.get());
        }
        return;
      }
      case Expr::Kind::Unary: {
        const UnaryExpr& u = e.as<UnaryExpr>();
        if (u.op == UnaryOperator::TypeOf || u.op == UnaryOperator::Void || u.op == UnaryOperator::Delete)
          return refuse(fmt::format("`{}`", operator_text(u.op)), u.span);
        refuse_operator_on_any(operator_text(u.op), {u.arg.get()}, u.span);
        if (u.op == UnaryOperator::Tilde) refuse_double_operand(operator_text(u.op), {u.arg.get()}, u.span);
        if (u.op == UnaryOperator::Bang) {
          note_condition(*u.arg);
          note_test_of_text("!", *e.as<UnaryExpr>().arg, u.span, false);
          note_test_of_number(*e.as<UnaryExpr>().arg, false);
        }
        if (u.op == UnaryOperator::Plus || u.op == UnaryOperator::Minus || u.op == UnaryOperator::Tilde) {
          // The source reads the string's number; C++ has no such operator on a std::string, and
          // on a character array `+` gives its address.
          if (is_text_kind(kind_of(*u.arg)))
            refuse(fmt::format("the operator `{}` on a string", operator_text(u.op)), u.span,
                   "C++ reads no number from a string");
        }
        return;
      }
      case Expr::Kind::Update: {
        const UpdateExpr& u = e.as<UpdateExpr>();
        note_changed_member(*u.arg, u.span);
        refuse_captured_change(operator_text(u.op), *u.arg, u.span);
        if (const Ident* name = bare_name(*u.arg)) refuse_change_of_reference(operator_text(u.op), *name, u.span);
        return refuse_operator_on_any(operator_text(u.op), {u.arg.get()}, u.span);
      }
      case Expr::Kind::Bin: {
        const BinExpr& b = e.as<BinExpr>();
        using B = BinaryOperator;
        if (b.op == B::ZeroFillRShift || b.op == B::In || b.op == B::InstanceOf || b.op == B::Exp ||
            b.op == B::NullishCoalescing)
          return refuse(fmt::format("the operator `{}`", operator_text(b.op)), b.span);
        refuse_operator_on_any(operator_text(b.op), {b.left.get(), b.right.get()}, b.span);
        if (b.op == B::Mod || b.op == B::BitOr || b.op == B::BitAnd || b.op == B::BitXor || b.op == B::LShift ||
            b.op == B::RShift)
          refuse_double_operand(operator_text(b.op), {b.left.get(), b.right.get()}, b.span);
        if (b.op == B::LogicalAnd || b.op == B::LogicalOr) {
          if (conditions_.contains(&e)) {
            note_condition(*b.left);
            note_condition(*b.right);
            note_test_of_number(*e.as<BinExpr>().left, false);
            note_test_of_number(*e.as<BinExpr>().right, false);
            note_test_of_text(operator_text(b.op), *e.as<BinExpr>().left, b.span, false);
            note_test_of_text(operator_text(b.op), *e.as<BinExpr>().right, b.span, false);
          }
        }
        return;
      }
      case Expr::Kind::Assign: {
        const AssignExpr& a = e.as<AssignExpr>();
        using A = AssignOperator;
        if (a.op == A::ZeroFillRShiftAssign || a.op == A::ExpAssign || a.op == A::AndAssign || a.op == A::OrAssign ||
            a.op == A::NullishAssign || a.op == A::To)
          refuse(fmt::format("the operator `{}`", operator_text(a.op)), a.span);
        if (const auto* p = a.left.get_if<Box<Pat>>(); p && ((*p)->is<ArrayPat>() || (*p)->is<ObjectPat>())) {
          refuse("an assignment to a destructuring pattern", span_of(**p), "assign each value on its own");
        }
        if (const auto* target = a.left.get_if<Box<Expr>>()) note_changed_member(**target, a.span);
        else if (const auto* target = a.left.as<Box<Pat>>()->get_if<Box<Expr>>()) note_changed_member(**target, a.span);
        if (const auto* target = a.left.get_if<Box<Expr>>()) {
          refuse_captured_change(operator_text(a.op), **target, a.span);
          if (const Ident* name = bare_name(**target)) refuse_change_of_reference(operator_text(a.op), *name, a.span);
        } else if (const auto* name = a.left.as<Box<Pat>>()->get_if<BindingIdent>()) {
          refuse_captured_change(operator_text(a.op), name->id, a.span);
          refuse_change_of_reference(operator_text(a.op), name->id, a.span);
        } else if (const auto* target = a.left.as<Box<Pat>>()->get_if<Box<Expr>>()) {
          // A name in parentheses, `(a) = v`.
          if (const Ident* name = bare_name(**target)) refuse_change_of_reference(operator_text(a.op), *name, a.span);
        }
        if (a.op == A::Assign) {
          braced_.insert(a.right.get());
          if (const Taken t = taken_form(*a.right); t != Taken::Other) {
            ValueKind to = ValueKind::Unknown;
            if (const auto* target = a.left.get_if<Box<Expr>>()) to = kind_of(**target);
            else if (const auto* b = a.left.as<Box<Pat>>()->get_if<BindingIdent>()) to = kind_of_name(b->id.sym);
            refuse_taken(t, to, a.span);
          }
          refuse_lambda_assigned(a);
        }
        else if (const auto* target = a.left.get_if<Box<Expr>>())
          refuse_operator_on_any(operator_text(a.op), {target->get(), a.right.get()}, a.span);
        if (a.op == A::ModAssign || a.op == A::BitOrAssign || a.op == A::BitAndAssign || a.op == A::BitXorAssign ||
            a.op == A::LShiftAssign || a.op == A::RShiftAssign) {
          const auto* name = a.left.is<Box<Pat>>() ? a.left.as<Box<Pat>>()->get_if<BindingIdent>() : nullptr;
          if (name && declared_number(name->id.sym)) refuse_double(operator_text(a.op), a.span);
          else if (const auto* target = a.left.get_if<Box<Expr>>())
            refuse_double_operand(operator_text(a.op), {target->get(), a.right.get()}, a.span);
          else refuse_double_operand(operator_text(a.op), {a.right.get()}, a.span);
        }
        return;
      }
      case Expr::Kind::Ident: {
        const Ident& id = e.as<Ident>();
        if (id.sym == zekcpp_name()) return refuse("ZEKCPP used as a value", id.span);
        refuse_read_before_declaration(id);
        note_capture(id.sym);
        if (reads_own_initializer(id.sym))
          return refuse(fmt::format("a read of `{}` in its own initial value", id.sym.str()), id.span,
                        "C++ gives the name its type from the value, and a lambda cannot name itself; write a "
                        "function");
        if (auto found = module_values_.find(id.sym); found != module_values_.end() && !found->second &&
            !declared_locally(id.sym) && refused_early_.insert(id.sym).second)
          refuse(fmt::format("a use of `{}` before its declaration", id.sym.str()), id.span,
                 "C++ reads a name of the module only after its declaration; declare it first (a function by a "
                 "`declare function` line)");
        // Refused at its first read only.
        if (is_global_without_cpp_name(id.sym) && !includes_header_ && !module_values_.contains(id.sym) &&
            !declared_type(id.sym) && refused_globals_.insert(id.sym).second)
          refuse(fmt::format("the global `{}`", id.sym.str()), id.span,
                 "neither C++ nor its runtime defines it; declare what stands for it");
        return;
      }
      case Expr::Kind::Yield: return refuse("`yield`", span_of(e));
      case Expr::Kind::Await: return refuse("`await`", span_of(e));
      case Expr::Kind::TsConstAssertion: return refuse("`as const`", span_of(e));
      case Expr::Kind::ZekIfExpr: return refuse("an if-expression", span_of(e));
      case Expr::Kind::Cond: {
        CondExpr& c = e.as<CondExpr>();
        check_condition(*c.test, false);
        return refuse_choice_of_types(c);
      }
      default: return;
    }
  }

  // A `+` of a string and a number, or of two character arrays, and a `+=` of a number to a
  // string or of anything to a character array, have C++ texts that add to the characters'
  // address, append a number as one character, or fail; a comparison of two character arrays
  // compares their addresses. The kinds of values are known where the operands are literals,
  // names of known types and results of operators, the sums' kinds kept (under their nodes)
  // from their own leave until the operator around them reads them.
  void leave_expr(Expr& e) override {
    if (auto* b = e.get_if<BinExpr>()) {
      if (b->op == BinaryOperator::LogicalAnd || b->op == BinaryOperator::LogicalOr) {
        // Read as a value, C++ gives a bool where the source gives one of the operands: a
        // number, a pointer, a string literal or a std::string (a name of a std::string or of a
        // character array is refused as a test).
        if (conditions_.erase(&e)) return;
        const ValueKind kinds[] = {kind_of(*b->left), kind_of(*b->right)};
        // Of two numbers, or of a std::string and another string, the first a name or a literal
        // (read again), the source's choice is a C++ one: `n || d` is `n ? n : d` and `n && d`
        // is `n ? d : n`, tested as the source.
        const Expr* first = &utils::without_parens(*b->left);
        if (kinds[0] == ValueKind::Number && kinds[1] == ValueKind::Number && (first->is<Ident>() || first->is<Lit>()))
          return choices_.push_back({&e, is_double(*first) ? Choice::Double : Choice::Integer});
        if (kinds[0] == ValueKind::String && is_text_kind(kinds[1]) && first->is<Ident>())
          return choices_.push_back({&e, Choice::Text});
        refuse_test_of_text(operator_text(b->op), *b->left, b->span);
        refuse_test_of_text(operator_text(b->op), *b->right, b->span);
        for (int i = 0; i < 2; ++i) {
          const ValueKind k = kinds[i];
          const Expr* bare = &utils::without_parens(i == 0 ? *b->left : *b->right);
          // (A name of a string is refused as a test already.)
          if (k != ValueKind::Number && k != ValueKind::Pointer &&
              ((k != ValueKind::CharArray && k != ValueKind::String) || bare->is<Ident>()))
            continue;
          return refuse(fmt::format("the operator `{}` on {} as a value", operator_text(b->op), value_words(k)),
                        b->span, "C++ gives it a bool, not one of its operands");
        }
        return;
      }
      if (is_comparison(b->op)) {
        const ValueKind left = kind_of(*b->left), right = kind_of(*b->right);
        if (left == ValueKind::CharArray && right == ValueKind::CharArray)
          return refuse(fmt::format("the operator `{}` on two character arrays", operator_text(b->op)), b->span,
                        "C++ compares their addresses, not their characters; declare the name `string`");
        // The source converts one side to the other's type; C++ compares a string with no number.
        if (is_text_kind(left) != is_text_kind(right) && (is_numeric_kind(left) || is_numeric_kind(right)))
          return refuse(fmt::format("the operator `{}` on a string and {}", operator_text(b->op),
                                    value_words(is_text_kind(left) ? right : left)),
                        b->span, "C++ compares no string with a number or a bool");
        // A std::string, a number, a bool, an enumerator and an object made by `new` are C++
        // values, which nullptr compares with none of.
        const bool null_left = taken_form(*b->left) == Taken::Null, null_right = taken_form(*b->right) == Taken::Null;
        const ValueKind other = null_left ? right : left;
        if (null_left != null_right &&
            (other == ValueKind::String || is_numeric_kind(other) || other == ValueKind::Enum ||
             other == ValueKind::Object))
          refuse(fmt::format("the operator `{}` on {} and null", operator_text(b->op), value_words(other)), b->span,
                 "C++ holds it as a value, which is never null");
        return;
      }
      if (b->op != BinaryOperator::Add) return;
      const ValueKind left = kind_of(*b->left), right = kind_of(*b->right);
      const bool text_left = is_text_kind(left), text_right = is_text_kind(right);
      // A refused sum is of no kind: the sums around it, which it made wrong, are not refused
      // again.
      const ValueKind added = text_left ? right : left;
      if (text_left != text_right && (is_numeric_kind(added) || added == ValueKind::Enum))
        return refuse(fmt::format("the operator `+` on a string and {}", value_words(added)), b->span, kNoTextOfNumbers);
      if (left == ValueKind::CharArray && right == ValueKind::CharArray)
        return refuse("the operator `+` on two character arrays", b->span, kCharArrays);
      const ValueKind sum = text_left || text_right                           ? ValueKind::String
                            : is_numeric_kind(left) && is_numeric_kind(right) ? ValueKind::Number
                                                                              : ValueKind::Unknown;
      if (sum != ValueKind::Unknown) sums_.insert_or_assign(&e, sum);
      if (auto test = text_sums_.find(&e); test != text_sums_.end()) {
        if (sum == ValueKind::String) text_tests_.push_back(test->second);
        text_sums_.erase(test);
      }
      return;
    }
    const AssignExpr& a = e.as<AssignExpr>();
    if (a.op != AssignOperator::AddAssign) return;
    ValueKind target = ValueKind::Unknown;
    if (const auto* t = a.left.get_if<Box<Expr>>()) target = kind_of(**t);
    else if (const auto* b = a.left.as<Box<Pat>>()->get_if<BindingIdent>()) target = kind_of_name(b->id.sym);
    const ValueKind value = kind_of(*a.right);
    if (target == ValueKind::CharArray)
      refuse("the operator `+=` on a character array", a.span, kCharArrays);
    else if (target == ValueKind::String && (is_numeric_kind(value) || value == ValueKind::Enum))
      refuse(fmt::format("the operator `+=` on a string and {}", value_words(value)), a.span, kNoTextOfNumbers);
  }

  void visit_mut_call_expr(CallExpr& c) override { walk_access(nullptr, &c); }

  void visit_mut_new_expr(NewExpr& n) override {
    if (!n.callee->is<Ident>()) return refuse("a `new` of something other than a class name", n.span);
    if (n.args) {
      arguments(*n.args);
      // The module declares no class, and so no constructor.
      refuse_new_of_unknown_parameters(*n.args, true);
    }
    visit::visit_mut_children_with(n, *this);
  }

  void visit_mut_member_expr(MemberExpr& m) override { walk_access(&m, nullptr); }

  // A chain of member reads and calls (a.b.c..., f()()..., a.m().m()..., a.b!.c!...) nests to the left
  // without a depth limit: its links are looked at in a loop, each as it would be on its own (a
  // member of a literal, a call of super, of import or of ZEKCPP is refused or taken whole, not
  // entered), the object or callee of each walked in place (no hook of this walk wants a member
  // read or a call), then the parts after it, the innermost link's first.
  void walk_access(MemberExpr* m, CallExpr* c) {
    absl::InlinedVector<std::pair<MemberExpr*, CallExpr*>, 4> links;
    for (;;) {
      Expr* head;
      if (m) {
        if (m->obj->is<Lit>()) {
          refuse("a member of a literal", m->span);
          break;
        }
        head = &*m->obj;
        // A call's result of ZEKCPP.Value<T> or ZEKCPP.Reference<T> is a T or a T&, which "->"
        // reads no member of.
        const Expr* result = head;
        for (;;) {
          if (const auto* n = result->get_if<TsNonNullExpr>()) result = n->expr.get();
          else if (const auto* p = result->get_if<ParenExpr>()) result = p->expr.get();
          else break;
        }
        if (const auto* call = result->get_if<CallExpr>();
            call && m->prop.is<Ident>() && object_result(*call) != ObjectResult::None)
          value_members_.insert(m);
      } else {
        if (c->callee.is<Super>()) {
          refuse("a `super` call", c->span);
          break;
        }
        if (c->callee.is<Import>()) {
          refuse("`import()`", c->span);
          break;
        }
        if (const Ident* key = zekcpp_key(*c->callee.as<Box<Expr>>())) {
          zekcpp_call(*c, *key);
          break;
        }
        arguments(c->args);
        head = &*c->callee.as<Box<Expr>>();
        note_call_of_itself(*head);
        refuse_new_arguments(*head, c->args);
        note_reference_arguments(*head, c->args);
      }
      links.push_back({m, c});
      // A non-null assertion or a parenthesis between two links has nothing of its own to look
      // at: the chain goes on through it (a.b!.c!, (a.b).c).
      for (;;) {
        if (auto* n = head->get_if<TsNonNullExpr>()) head = &*n->expr;
        else if (auto* p = head->get_if<ParenExpr>()) head = &*p->expr;
        else break;
      }
      m = head->get_if<MemberExpr>();
      c = head->get_if<CallExpr>();
      if (!m && !c) {
        // The innermost link reads a member of its head or calls it.
        if (MemberExpr* read = links.back().first) {
          // A `new` object, and a name only such an object initialises, is a C++ value, whose
          // members are read with ".".
          if (read->prop.is<Ident>() && ((constructs_named_class(*head) && !changed_members_.contains(read)) ||
                                         (head->is<Ident>() && holds_own_object(head->as<Ident>().sym))))
            value_members_.insert(read);
          else if (!refuse_on_any("a member of", head, read->span, "has no members"))
            refuse_member_of_value(*head, read->span);
          const uint16_t* what = head->is<Ident>() ? declared_type(head->as<Ident>().sym) : nullptr;
          if (what && (*what & kValueForm) && read->prop.is<Ident>()) value_members_.insert(read);
        } else {
          refuse_on_any("a call of", head, links.back().second->span, "cannot be called");
          if (const auto* a = head->get_if<ArrowExpr>()) called_at_once_.insert(a);
        }
        visit::visit_mut_with(*head, *this);
        break;
      }
    }
    for (size_t i = links.size(); i-- > 0;) {
      if (MemberExpr* read = links[i].first) {
        visit::visit_mut_with(read->prop, *this);
      } else {
        CallExpr& call = *links[i].second;
        visit::visit_mut_with(call.args, *this);
        visit::visit_mut_with(call.type_args, *this);
      }
    }
  }

  void visit_mut_tpl(Tpl& t) override {
    if (!t.exprs.empty()) return refuse("a template literal with substitutions", t.span);
    const TplElement& q = t.quasis.front();
    if (!q.cooked) return refuse("a template literal with an invalid escape", t.span);
    if (holds_surrogate_escape(q.cooked->str())) refuse("a string holding a lone surrogate", t.span);
    if (q.cooked->str().find('\0') != std::string_view::npos) refuse_nul(t.span);
  }

  void visit_mut_ts_as_expr(TsAsExpr& a) override {
    // A literal asserted to a named type is its braced construction.
    const bool literal = a.expr->is<ArrayLit>() || a.expr->is<ObjectLit>();
    if (!literal || !(a.type_ann->is<TsTypeRef>() || a.type_ann->is<TsKeywordType>())) {
      return refuse("an `as` assertion", a.span);
    }
    braced_.insert(a.expr.get());
    visit::visit_mut_children_with(a, *this);
  }

  void visit_mut_fn_expr(FnExpr& f) override {
    refuse("a function expression", f.function->span, "write an arrow function");
  }
  void visit_mut_tagged_tpl(TaggedTpl& t) override { refuse("a tagged template", t.span); }
  void visit_mut_opt_chain_expr(OptChainExpr& o) override { refuse("an optional chain (`?.`)", o.span); }
  void visit_mut_ts_satisfies_expr(TsSatisfiesExpr& t) override { refuse("`satisfies`", t.span); }
  void visit_mut_ts_type_assertion(TsTypeAssertion& t) override { refuse("a type assertion", t.span); }
  void visit_mut_ts_instantiation(TsInstantiation& t) override { refuse("an instantiation expression", t.span); }
  void visit_mut_private_name(PrivateName& n) override { refuse("a private name", n.span); }
  void visit_mut_super_prop_expr(SuperPropExpr& s) override { refuse("`super`", s.span); }
  void visit_mut_meta_prop_expr(MetaPropExpr& m) override { refuse(fmt::format("`{}`", operator_text(m.kind)), m.span); }
  void visit_mut_jsx_element(JSXElement& j) override { refuse("JSX", j.span); }
  void visit_mut_jsx_fragment(JSXFragment& j) override { refuse("JSX", j.span); }
  void visit_mut_invalid(Invalid& i) override { refuse("an invalid node", i.span); }
  void visit_mut_spread_element(SpreadElement& s) override { refuse("a spread element", s.dot3_token); }
  void visit_mut_getter_prop(GetterProp& g) override { refuse("a getter in an object literal", g.span); }
  void visit_mut_setter_prop(SetterProp& s) override { refuse("a setter in an object literal", s.span); }
  void visit_mut_getter_and_setter_prop(GetterAndSetterProp& g) override {
    refuse("an accessor in an object literal", g.span);
  }
  void visit_mut_method_prop(MethodProp& m) override { refuse("a method in an object literal", m.function->span); }
  void visit_mut_assign_prop(AssignProp& a) override { refuse("a default value in an object literal", a.key.span); }
  // A shorthand property `{ p }` reads the name.
  void visit_mut_prop(Prop& p) override {
    if (const auto* id = p.get_if<Ident>()) {
      refuse_read_before_declaration(*id);
      note_capture(id->sym);
    }
    visit::visit_mut_children_with(p, *this);
  }

  // ---- names and literals
  void visit_mut_ident(Ident& id) override {
    static const Atom kNull("NULL");
    if (is_cpp_keyword(id.sym)) refuse(fmt::format("the name `{}`, a C++ keyword,", id.sym.str()), id.span);
    else if (id.sym == kNull) refuse("the name `NULL`, a macro of the C++ library,", id.span);
  }
  // C++ keeps the name `main` at namespace scope for the program's entry point.
  void refuse_main(const Ident& name) {
    static const Atom kMain("main");
    if (name.sym == kMain && fns_.empty())
      refuse("a declaration of `main` at the top level", name.span, "C++ keeps the name for the program's entry point");
  }
  void visit_mut_str(Str& s) override {
    if (holds_surrogate_escape(s.value.str())) refuse("a string holding a lone surrogate", s.span);
    if (s.value.str().find('\0') != std::string_view::npos) refuse_nul(s.span);
  }
  // A C++ string literal is read up to its first NUL, where a std::string made of it, and what
  // reads it as characters, end.
  void refuse_nul(SourceSpan span) {
    refuse("a string holding the character U+0000", span,
           "C++ reads a string literal's characters up to that one, where a std::string made of it ends");
  }
  void visit_mut_number(Number& n) override {
    // Past 2^64 an integer literal has no C++ type.
    if (n.raw && is_integer_literal(n.raw->str()) && n.value >= 18446744073709551616.0)
      refuse("an integer literal too large for C++", n.span);
  }
  void visit_mut_big_int(BigInt& b) override { refuse("a big integer", b.span); }
  void visit_mut_regex(Regex& r) override { refuse("a regular expression", r.span); }

  // ---- types
  void visit_mut_ts_type_ann(TsTypeAnn& a) override {
    TsType& t = *a.type_ann;
    if (const auto* k = t.get_if<TsKeywordType>(); k && k->kind == TsKeywordKind::TsVoidKeyword) {
      if (fns_.empty() || fns_.back().result != &a) refuse("the type `void` of a value", a.span);
      return;
    }
    // ZEKCPP.Value<T> and ZEKCPP.Reference<T> are T and T&.
    if (auto* r = t.get_if<TsTypeRef>(); r && (is_zekcpp_form(*r, true) || is_zekcpp_form(*r, false))) {
      auto& args = (*r->type_params)->params;
      if (args.size() != 1) return refuse("ZEKCPP.Value or ZEKCPP.Reference with more than one type argument", r->span);
      return visit::visit_mut_with(*args.front(), *this);
    }
    visit::visit_mut_with(t, *this);
  }

  void visit_mut_ts_type(TsType& t) override {
    switch (t.kind()) {
      case TsType::Kind::TsKeywordType: {
        const TsKeywordType& k = t.as<TsKeywordType>();
        using K = TsKeywordKind;
        if (k.kind != K::TsAnyKeyword && k.kind != K::TsNumberKeyword && k.kind != K::TsBooleanKeyword &&
            k.kind != K::TsStringKeyword && k.kind != K::TsVoidKeyword)
          refuse(fmt::format("the type `{}`", kTsKeywordTexts[static_cast<uint8_t>(k.kind)]), k.span);
        return;
      }
      case TsType::Kind::TsTypeRef: {
        TsTypeRef& r = t.as<TsTypeRef>();
        if (r.type_name.is<Box<TsQualifiedName>>()) return refuse("a qualified type name", r.span);
        return visit::visit_mut_children_with(r, *this);
      }
      default: return refuse(type_form(t), span_of(t));
    }
  }

 private:
  // What a declaration's type tells of its name: whether C++ cannot switch over it (number,
  // string, any), whether it is `any`, a std::any, which has no operators, whether a use of it
  // was refused already, and which C++ value it holds: a std::string, a number, a bool, a
  // pointer (what the printer makes of a named type), or, declared with no type, the type of
  // its initial value (a string literal's is a character array).
  enum DeclaredType : uint16_t {
    kOther = 0,
    kUnswitchable = 1,
    kAny = 2,
    kRefused = 4,
    kString = 8,
    kCharArray = 16,
    kNumber = 32,
    kBool = 64,
    kPointer = 128,
    kObject = 256,
    kDouble = 512,  // declared with no type and a double initial value, which makes it one
    kValueForm = 1024,  // declared ZEKCPP.Value<T> or ZEKCPP.Reference<T>: a T or a T&
    kReturnsDouble = 2048,  // declared with no type and a lambda that returns a `number`
    kMadeByNew = 4096,  // declared with no type and a `new` object: a value of the class
    kReference = 8192,  // a T&: declared ZEKCPP.Reference<T>, or with no type and a name of a shared T
    kSharedObject = 16384,  // the T of ZEKCPP.Value<T> or ZEKCPP.Reference<T> is an object, which the source shares
    kConstObject = 32768,  // a `const` value, reference or `new` object, which C++ makes constant whole
  };
  // What a declaration tells of its name, and the lambda it gives the name, if it does: a call
  // of the name passes its arguments to that lambda's parameters.
  struct Declared {
    uint16_t what = kOther;
    const ArrowExpr* lambda = nullptr;
    const BindingIdent* binding = nullptr;  // the declaration's name, whose uses NameUses counts
    bool constant = false;  // declared `const`, which C++ makes constant, whatever its type
  };
  struct FnFrame {
    const TsTypeAnn* result;  // the function's result type, when it names one
    // The names declared in the function so far, each with what its type tells, by the block
    // that declares them: the function's own (its parameters) first, the innermost block's
    // last. A name declared again in a block means the outer one's again after the block.
    std::vector<absl::flat_hash_map<Atom, Declared>> scopes = std::vector<absl::flat_hash_map<Atom, Declared>>(1);
    bool lambda = false;  // an arrow function, which C++ writes as a lambda capturing by value
    const Function* function = nullptr;  // the function, or the lambda, whose body this is
    const ArrowExpr* arrow = nullptr;
    // How the body binds and uses its names, looked at on the first member read that needs it.
    std::optional<NameUses> uses;
    // The body's returns, and how many of them give a parameter that is a reference of an
    // object.
    int returns = 0, reference_returns = 0;
    // Whether a lambda made in the body reads a value or a reference of an object declared in
    // it: a change after it of a member through any reference of the function (which may name
    // the same object) misses the lambda's copy.
    bool lambda_reads_object = false;
    // The returns whose values the walk is in: what they make the function gives away as it ends.
    int returning = 0;
    bool defaulted = false;  // a parameter seen so far has a default value
    // The module's function's name, for a function.
    const Atom* name = nullptr;
    // What C++ types the returns' values: an int (an integer literal, and arithmetic of them), a
    // double, or another type or one the text does not tell; whether all are the source's numbers;
    // and whether the function calls itself before a return has ended.
    bool int_returns = false, double_returns = false, other_returns = false, number_returns = true;
    bool calls_itself_early = false, value_returns = false;
    // The other C++ types the returns give where the text tells them (ReturnType bits).
    uint16_t other_return_types = 0;

    // What the innermost declaration of `name` in the function seen so far tells.
    const Declared* find(const Atom& name) const {
      for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        if (auto found = it->find(name); found != it->end()) return &found->second;
      }
      return nullptr;
    }
    Declared* find(const Atom& name) { return const_cast<Declared*>(std::as_const(*this).find(name)); }
    bool declares(const Atom& name) const { return find(name) != nullptr; }
    // The index of the block that declares `name` innermost (it is declared).
    size_t depth_of(const Atom& name) const {
      for (size_t i = scopes.size(); i-- > 0;) {
        if (scopes[i].contains(name)) return i;
      }
      return 0;
    }
  };
  // A block (and the head of a loop, and the clauses of a switch) of a function holds the
  // names it declares for as long as it is walked.
  class BlockScope {
   public:
    explicit BlockScope(std::vector<FnFrame>& fns) : fns_(fns), at_(fns.size()) {
      if (at_ > 0) fns_[at_ - 1].scopes.emplace_back();
    }
    ~BlockScope() {
      if (at_ > 0) fns_[at_ - 1].scopes.pop_back();
    }
    BlockScope(const BlockScope&) = delete;
    BlockScope& operator=(const BlockScope&) = delete;

   private:
    std::vector<FnFrame>& fns_;
    size_t at_;
  };

  void note_binding(const BindingIdent& binding) {
    const Atom& name = binding.id.sym;
    const Opt<Box<TsTypeAnn>>& type = binding.type_ann;
    const TsType* t = type ? (*type)->type_ann.get() : nullptr;
    const auto* k = t ? t->get_if<TsKeywordType>() : nullptr;
    const auto* r = t ? t->get_if<TsTypeRef>() : nullptr;
    using K = TsKeywordKind;
    uint16_t what = kOther;
    if (k && k->kind == K::TsNumberKeyword) what = kUnswitchable | kNumber;
    if (k && k->kind == K::TsStringKeyword) what = kUnswitchable | kString;
    if (k && k->kind == K::TsBooleanKeyword) what = kBool;
    if (k && k->kind == K::TsAnyKeyword) what = kUnswitchable | kAny;
    if (r && !is_zekcpp_form(*r, true) && !is_zekcpp_form(*r, false) && !names_enum(*r)) what = kPointer;
    if (r && (is_zekcpp_form(*r, true) || is_zekcpp_form(*r, false))) {
      what = kValueForm;
      if (is_zekcpp_form(*r, false)) what |= kReference;
      // A number, a string, a bool and an enumerator are values in the source too.
      const TsType& held = *(*r->type_params)->params.front();
      const auto* named = held.get_if<TsTypeRef>();
      if (!held.is<TsKeywordType>() && !(named && names_enum(*named))) what |= kSharedObject;
    }
    (fns_.empty() ? module_names_ : fns_.back().scopes.back())
        .insert_or_assign(name, Declared{.what = what, .binding = &binding});
  }
  // The printer writes an enum type, the module's or a CSS one, as a value.
  bool names_enum(const TsTypeRef& r) const {
    static const Atom kFlexDirection("KivCSSFlexDirectionType"), kUnit("KivCSSUnitType");
    const auto* name = r.type_params ? nullptr : r.type_name.get_if<Ident>();
    return name && (name->sym == kFlexDirection || name->sym == kUnit || module_enums_.contains(name->sym));
  }
  // A result of a named type that is no enum is a pointer.
  bool returns_pointer(const TsTypeAnn* result) const {
    const auto* r = result ? result->type_ann->get_if<TsTypeRef>() : nullptr;
    return r && !is_zekcpp_form(*r, true) && !is_zekcpp_form(*r, false) && !names_enum(*r);
  }
  // A name declared with no type holds what its initial value is.
  void note_initial_value(const Atom& name, const Expr& init) {
    uint16_t* what = declared_type(name);
    if (!what) return;
    if (is_double_value(init)) *what |= kDouble;
    const Expr* bare = &utils::without_parens(init);
    if (const auto* a = bare->get_if<ArrowExpr>()) {
      declaration(name)->lambda = a;
      if (result_kind(a->return_type ? a->return_type->get() : nullptr) == ValueKind::Number) *what |= kReturnsDouble;
    }
    // A name of a value or of what a reference names is read as one.
    if (const auto* id = bare->get_if<Ident>()) {
      if (const uint16_t* from = declared_type(id->sym); from && (*from & kValueForm)) {
        *what |= kValueForm;
        // The source's object is the one the name names: C++'s copy would be another.
        if (*from & kSharedObject) *what |= kReference | kSharedObject | (*from & kConstObject);
      }
    }
    if (constructs_named_class(*bare)) *what |= kMadeByNew;
    switch (kind_of(init)) {
      case ValueKind::String: *what |= kString; return;
      case ValueKind::CharArray: *what |= kCharArray; return;
      case ValueKind::Number: *what |= kNumber; return;
      case ValueKind::Bool: *what |= kBool; return;
      case ValueKind::Pointer: *what |= kPointer; return;
      case ValueKind::Object: *what |= kObject; return;
      case ValueKind::Enum: case ValueKind::Unknown: return;
    }
  }
  // The innermost declaration seen of `name`, if one was seen.
  Declared* declaration(const Atom& name) {
    for (auto it = fns_.rbegin(); it != fns_.rend(); ++it) {
      if (Declared* d = it->find(name)) return d;
    }
    auto found = module_names_.find(name);
    return found != module_names_.end() ? &found->second : nullptr;
  }
  // What the innermost declaration seen of `name` tells of its type, if one was seen.
  uint16_t* declared_type(const Atom& name) {
    Declared* d = declaration(name);
    return d ? &d->what : nullptr;
  }
  // Whether `name` is a variable of the function the walk is in (not of one around a lambda,
  // which holds a copy) that a `new` object initialises and that the function binds once and
  // reads only for its members: C++ makes the object a value, which no other use may take
  // where the source takes the object itself (a pointer, a copy, null).
  bool holds_own_object(const Atom& name) {
    if (fns_.empty()) return false;
    FnFrame& f = fns_.back();
    const Declared* d = f.find(name);
    if (!d || !(d->what & kMadeByNew) || !d->binding) return false;
    if (!f.uses) {
      f.uses.emplace();
      if (f.function) visit::visit_with(*f.function, *f.uses);
      else visit::visit_with(*f.arrow, *f.uses);
    }
    const NameUses::Uses& u = f.uses->uses[d->binding];
    return u.bound == 1 && u.read == u.member_object;
  }
  // Whether `e` is a `new` of a class the module declares nothing of (a header's class): the
  // value C(). The module's own classes and names are no class C++ constructs so.
  bool constructs_named_class(const Expr& e) {
    const auto* n = e.get_if<NewExpr>();
    const auto* id = n ? n->callee->get_if<Ident>() : nullptr;
    return id && !declared_type(id->sym) && !module_values_.contains(id->sym) && !class_names_.contains(id->sym);
  }
  // The object of `m`, through `!` and parentheses, that a change `what` at `span` changes; null
  // where that is the value a call returns, a copy the change would not outlive, which is refused.
  const Expr* changed_object(const MemberExpr& m, std::string_view what, SourceSpan span) {
    const Expr* obj = m.obj.get();
    for (;;) {
      if (const auto* n = obj->get_if<TsNonNullExpr>()) obj = n->expr.get();
      else if (const auto* p = obj->get_if<ParenExpr>()) obj = p->expr.get();
      else break;
    }
    if (const auto* call = obj->get_if<CallExpr>(); call && object_result(*call) == ObjectResult::Value) {
      refuse(fmt::format("{} of a call's result, a value,", what), span,
             "C++ returns a copy of the object, a temporary, which the change would not outlive; return a "
             "ZEKCPP.Reference<...>");
      return nullptr;
    }
    return obj;
  }
  // The member an assignment or a step changes, which a `new` object, a temporary, does not
  // give.
  // A member of a `const` value, reference or `new` object is constant in C++, and one of a value
  // or a reference that a lambda captures is one of C++'s read-only copy, which the change would
  // not reach the source's object through.
  void note_changed_member(const Expr& target, SourceSpan span) {
    const Expr* bare = &utils::without_parens(target);
    const auto* m = bare->get_if<MemberExpr>();
    if (!m) return;
    changed_members_.insert(m);
    // An index writes into the object it indexes (`a.xs[0] = 1` into `a`'s own `xs`), where a
    // member of a member is written through "->", into what a pointer names, which no copy of
    // the object around it holds apart: down a chain of indexes the change is one of the object
    // the first of them indexes.
    while (m->prop.is<ComputedPropName>()) {
      const Expr* indexed = m->obj.get();
      for (;;) {
        if (const auto* n = indexed->get_if<TsNonNullExpr>()) indexed = n->expr.get();
        else if (const auto* p = indexed->get_if<ParenExpr>()) indexed = p->expr.get();
        else break;
      }
      const auto* inner = indexed->get_if<MemberExpr>();
      if (!inner) break;
      m = inner;
    }
    const Expr* obj = changed_object(*m, "a change of a member", span);
    if (!obj) return;
    const auto* id = obj->get_if<Ident>();
    if (!id) return;
    // (A `new` object's member the function reads otherwise too is refused as a member read.)
    if (const uint16_t* what = declared_type(id->sym);
        what && (*what & kConstObject) && ((*what & kValueForm) || holds_own_object(id->sym)))
      return refuse(fmt::format("a change of a member of `{}`, a constant object,", id->sym.str()), span,
                    "C++ makes a `const` object constant whole, where the source fixes only the name; declare it "
                    "with `let`");
    bool crossed = false;
    for (auto it = fns_.rbegin(); it != fns_.rend(); ++it) {
      if (const Declared* d = it->find(id->sym)) {
        if (!crossed && (d->what & kValueForm)) {
          auto what = [&] { return fmt::format("a change of a member of `{}`", id->sym.str()); };
          refuse_change_after_capture(what(), *d, span, it->lambda_reads_object && (d->what & kReference));
          note_loop_change(id->sym, *d, what, span, true);
        } else if (crossed && (d->what & kValueForm))
          refuse(fmt::format("a change of a member of `{}`, which a lambda captures,", id->sym.str()), span,
                 "C++ captures a copy of the object, read-only, which the change would not reach the object through");
        return;
      }
      crossed = crossed || it->lambda;
    }
  }
  // Whether `name` is a variable whose initial value the walk is in: the innermost declaration
  // of the name is the one being initialised.
  bool reads_own_initializer(const Atom& name) const {
    for (auto it = initializing_.rbegin(); it != initializing_.rend(); ++it) {
      if (it->first != name) continue;
      size_t depth = fns_.size();
      while (depth > it->second && !fns_[depth - 1].declares(name)) --depth;
      return depth == it->second;
    }
    return false;
  }
  // Whether a function around the walk declares `name` (the module's own names aside).
  bool declared_locally(const Atom& name) const {
    for (const FnFrame& f : fns_) {
      if (f.declares(name)) return true;
    }
    return false;
  }
  bool unswitchable(const Atom& name) {
    const uint16_t* what = declared_type(name);
    return what && (*what & (kUnswitchable | kDouble));
  }

  // The C++ value an expression is, where its form or its name's declaration tells.
  // An object is what `new` makes: C++ makes it a value, not a pointer. An enumerator of the
  // module's scoped enums converts to nothing.
  enum class ValueKind : uint8_t { Unknown, String, CharArray, Number, Bool, Pointer, Object, Enum };
  static bool is_comparison(BinaryOperator op) {
    using B = BinaryOperator;
    return op == B::Lt || op == B::LtEq || op == B::Gt || op == B::GtEq || op == B::EqEq || op == B::NotEq ||
           op == B::EqEqEq || op == B::NotEqEq;
  }
  static bool is_text_kind(ValueKind k) { return k == ValueKind::String || k == ValueKind::CharArray; }
  static bool is_numeric_kind(ValueKind k) { return k == ValueKind::Number || k == ValueKind::Bool; }
  static std::string_view value_words(ValueKind k) {
    switch (k) {
      case ValueKind::Bool: return "a boolean";
      case ValueKind::Number: return "a number";
      case ValueKind::Pointer: return "a pointer";
      case ValueKind::Enum: return "an enum member";
      case ValueKind::Object: return "an object made by `new`";
      default: return "a string";
    }
  }
  static constexpr std::string_view kNoTextOfNumbers =
      "C++ turns no number into text: it adds the number to the characters' address, appends it as one character, "
      "or fails";
  static constexpr std::string_view kCharArrays =
      "C++ gives a string literal, and a name declared with one and no type, the type of a character array, which "
      "adds to no other and takes no `+=`; declare the name `string`";

  ValueKind kind_of_name(const Atom& name) {
    const uint16_t* what = declared_type(name);
    if (!what) return ValueKind::Unknown;
    if (*what & kString) return ValueKind::String;
    if (*what & kCharArray) return ValueKind::CharArray;
    if (*what & kNumber) return ValueKind::Number;
    if (*what & kBool) return ValueKind::Bool;
    if (*what & kPointer) return ValueKind::Pointer;
    if (*what & kObject) return ValueKind::Object;
    return ValueKind::Unknown;
  }
  // A sum's kind is read (and let go) from what its leave kept; parentheses nest as deep as
  // the parser lets them.
  ValueKind kind_of(const Expr& e) {
    using B = BinaryOperator;
    switch (e.kind()) {
      case Expr::Kind::Paren: return kind_of(*e.as<ParenExpr>().expr);
      case Expr::Kind::Lit: {
        const Lit& l = e.as<Lit>();
        if (l.is<Str>()) return ValueKind::CharArray;
        if (l.is<Number>()) return ValueKind::Number;
        if (l.is<Bool>()) return ValueKind::Bool;
        return ValueKind::Unknown;
      }
      case Expr::Kind::Tpl: return e.as<Tpl>().exprs.empty() ? ValueKind::CharArray : ValueKind::Unknown;
      case Expr::Kind::Ident: return kind_of_name(e.as<Ident>().sym);
      case Expr::Kind::Bin: {
        switch (e.as<BinExpr>().op) {
          case B::Add: {
            auto found = sums_.find(&e);
            if (found == sums_.end()) return ValueKind::Unknown;
            const ValueKind k = found->second;
            sums_.erase(found);
            return k;
          }
          case B::Sub: case B::Mul: case B::Div: case B::Mod: case B::BitOr: case B::BitAnd: case B::BitXor:
          case B::LShift: case B::RShift:
            return ValueKind::Number;
          default: return is_comparison(e.as<BinExpr>().op) ? ValueKind::Bool : ValueKind::Unknown;
        }
      }
      case Expr::Kind::Cond: {
        // Both branches of one kind make the choice that kind.
        const CondExpr& c = e.as<CondExpr>();
        const ValueKind cons = kind_of(*c.cons), alt = kind_of(*c.alt);
        return cons == alt ? cons : ValueKind::Unknown;
      }
      case Expr::Kind::Unary: {
        const UnaryOperator op = e.as<UnaryExpr>().op;
        if (op == UnaryOperator::Minus || op == UnaryOperator::Plus || op == UnaryOperator::Tilde)
          return ValueKind::Number;
        return op == UnaryOperator::Bang ? ValueKind::Bool : ValueKind::Unknown;
      }
      case Expr::Kind::Update: return ValueKind::Number;
      case Expr::Kind::New: return ValueKind::Object;
      case Expr::Kind::Call: return is_number_cast(e.as<CallExpr>()) ? ValueKind::Number : ValueKind::Unknown;
      case Expr::Kind::Member: {
        const MemberExpr& m = e.as<MemberExpr>();
        const auto* obj = m.obj->get_if<Ident>();
        return obj && module_enums_.contains(obj->sym) && !declared_type(obj->sym) ? ValueKind::Enum
                                                                                   : ValueKind::Unknown;
      }
      default: return ValueKind::Unknown;
    }
  }
  bool is_enum_member(const Expr& e) {
    const Expr* bare = &utils::without_parens(e);
    const auto* m = bare->get_if<MemberExpr>();
    const auto* obj = m ? m->obj->get_if<Ident>() : nullptr;
    return obj && module_enums_.contains(obj->sym) && !declared_type(obj->sym);
  }
  // ZEKCPP.as<number>(x), which the passes write for an enum member read as a number.
  static bool is_number_cast(const CallExpr& c) {
    static const Atom kAs("as");
    const auto* callee = c.callee.get_if<Box<Expr>>();
    const Ident* key = callee ? zekcpp_key(**callee) : nullptr;
    if (!key || key->sym != kAs || !c.type_args || (*c.type_args)->params.empty()) return false;
    const auto* k = (*c.type_args)->params.front()->get_if<TsKeywordType>();
    return k && k->kind == TsKeywordKind::TsNumberKeyword;
  }

  // A name declared `any` is a std::any, which defines no operators, no members, no call and no
  // test for a condition. Each declaration is refused at its first such use only: a long chain
  // of them tells once. `use` names the use before the name ("a call of"), `lacks` what a
  // std::any lacks for it; true when `operand` is such a name.
  bool refuse_on_any(std::string_view use, const Expr* operand, SourceSpan span, std::string_view lacks) {
    auto [id, what] = declared_name(*operand);
    if (!what || (*what & (kAny | kRefused)) != kAny) return false;
    *what |= kRefused;
    refuse(fmt::format("{} `{}`, declared `any`,", use, id->sym.str()), span,
           fmt::format("give it the type it holds: a std::any {}", lacks));
    return true;
  }
  // The text of the use is made only for a refusal: operators are many.
  void refuse_operator_on_any(std::string_view op, std::initializer_list<const Expr*> operands, SourceSpan span) {
    for (const Expr* operand : operands) {
      const uint16_t* what = declared_name(*operand).second;
      if (what && (*what & (kAny | kRefused)) == kAny)
        return (void)refuse_on_any(fmt::format("the operator `{}` on", op), operand, span, "has no operators");
    }
  }
  // The name an operand is (through parentheses), and what its declaration tells when one was
  // seen.
  std::pair<const Ident*, uint16_t*> declared_name(const Expr& operand) {
    const Expr* bare = &utils::without_parens(operand);
    const auto* id = bare->get_if<Ident>();
    return {id, id ? declared_type(id->sym) : nullptr};
  }
  // The printer reads a member through "->", which a std::string, a number, a bool and a
  // character array are not read through (and a std::string's index is a byte, not a string):
  // refused at a name's first such use only, and for the result of an operator (a number, a
  // bool or a std::string) or a template.
  void refuse_member_of_value(const Expr& object, SourceSpan span) {
    const Expr* bare = &utils::without_parens(object);
    if (const auto* id = bare->get_if<Ident>()) {
      uint16_t* what = declared_type(id->sym);
      if (!what || (*what & kRefused)) return;
      std::string_view value, hint;
      if (*what & kString) {
        value = "a std::string";
        hint = "C++ reads no member of it through a pointer, and its index is a byte, not a string";
      } else if (*what & kCharArray) {
        value = "a character array";
        hint = "C++ gives a name declared with a string literal and no type that type, which has no members";
      } else if (*what & kNumber) {
        value = "a number";
        hint = "a C++ number has no members";
      } else if (*what & kBool) {
        value = "a bool";
        hint = "a C++ bool has no members";
      } else if (*what & kObject) {
        value = "an object made by `new`";
        hint = "C++ makes it a value, which it reads no member of through a pointer";
      } else {
        return;
      }
      *what |= kRefused;
      return refuse(fmt::format("a member of `{}`, {},", id->sym.str(), value), span, hint);
    }
    const bool of_operator = bare->is<UnaryExpr>() || bare->is<UpdateExpr>() || bare->is<Tpl>() ||
                             (bare->is<BinExpr>() && bare->as<BinExpr>().op != BinaryOperator::LogicalOr &&
                              bare->as<BinExpr>().op != BinaryOperator::LogicalAnd &&
                              bare->as<BinExpr>().op != BinaryOperator::NullishCoalescing);
    if (of_operator)
      refuse("a member of an operator's result or a template", span,
             "C++ holds it as a number, a bool or a std::string, none of which has a string's or a number's members");
    else if (bare->is<NewExpr>())
      refuse("a member of a `new` object", span,
             "C++ makes the object a value, which it reads no member of through a pointer");
  }
  // C++ takes only integers as operands of `%`, of the bitwise operators and of the shifts: a
  // name declared `number`, a literal with a fraction, `number(...)` and a division of one of
  // them are doubles there.
  void refuse_double_operand(std::string_view op, std::initializer_list<const Expr*> operands, SourceSpan span) {
    for (const Expr* operand : operands) {
      const Expr* bare = &utils::without_parens(*operand);
      const auto* b = bare->get_if<BinExpr>();
      const bool dbl = b && b->op == BinaryOperator::Div ? is_double(*b->left) || is_double(*b->right) : is_double(*bare);
      if (dbl) return refuse_double(op, span);
    }
  }
  void refuse_double(std::string_view op, SourceSpan span) {
    refuse(fmt::format("the operator `{}` on a number", op), span,
           "C++ takes only integers as its operands, and a `number` is a double");
  }
  bool is_double(const Expr& e) {
    static const Atom kNumberWord("number");
    const Expr* bare = &utils::without_parens(e);
    if (const auto* id = bare->get_if<Ident>()) return declared_number(id->sym);
    if (const auto* lit = bare->get_if<Lit>()) {
      const Number* n = lit->get_if<Number>();
      return n && (n->raw ? !is_integer_literal(n->raw->str()) : n->value != std::trunc(n->value));
    }
    const auto* c = bare->get_if<CallExpr>();
    const auto* callee = c ? c->callee.get_if<Box<Expr>>() : nullptr;
    // ZEKCPP.as<number>(x), a cast to a double (the passes write one of an enum member read as
    // a number, which is never NaN, and whose tests stay C++'s).
    if (c && is_number_cast(*c) && c->args.size() == 1 && !is_enum_member(*c->args.front().expr)) return true;
    const auto* name = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (!name) return false;
    if (name->sym == kNumberWord) return !declared_type(kNumberWord);
    // A lambda, or a function of the module, declared to return a number.
    if (const uint16_t* what = declared_type(name->sym); what && (*what & kReturnsDouble)) return true;
    if (declared_locally(name->sym)) return false;
    auto found = module_functions_.find(name->sym);
    return found != module_functions_.end() && result_kind(found->second->return_type ? found->second->return_type->get()
                                                                                      : nullptr) == ValueKind::Number;
  }
  // Declared with the type `number`, or with no type and a double initial value.
  bool declared_number(const Atom& name) {
    const uint16_t* what = declared_type(name);
    return what && (((*what & kNumber) && (*what & kUnswitchable)) || (*what & kDouble));
  }
  // A range-based for over a pointer is no C++, and over a std::string it reads bytes.
  void refuse_loop_over_value(const Expr& right) {
    auto [id, what] = declared_name(right);
    if (!what) return;
    if (*what & kString)
      refuse(fmt::format("a `for...of` loop over `{}`, a std::string,", id->sym.str()), span_of(right),
             "C++ iterates a std::string by bytes, not by characters");
    else if (*what & kCharArray)
      refuse(fmt::format("a `for...of` loop over `{}`, a character array,", id->sym.str()), span_of(right),
             "C++ gives a name declared with a string literal and no type that type, a pointer, which it iterates not");
    else if (*what & kPointer)
      refuse(fmt::format("a `for...of` loop over `{}`, a pointer,", id->sym.str()), span_of(right),
             "C++ iterates no pointer; declare it ZEKCPP.Reference<...> or ZEKCPP.Value<...>");
  }
  // `head`: the test is the whole condition of a statement, which the statement writes in
  // parentheses of its own.
  void check_condition(Expr& test, bool head) {
    note_condition(test);
    if (!refuse_on_any("a condition on", &test, span_of(test), "does not convert to bool")) {
      note_test_of_text({}, test, span_of(test), head);
      note_test_of_number(test, head);
    }
  }
  // A double that is NaN tests true in C++ and false in the source: a test of a value the text
  // makes a double (a name declared `number`, a literal with a fraction, `number(...)`, and
  // what an arithmetic operator makes of one, and an assignment or an update of such a name)
  // is written as the source's truth of a number once the walk is done. An integer is never
  // NaN, and its test is C++'s.
  void note_test_of_number(Expr& operand, bool head) {
    const Expr* bare = &utils::without_parens(operand);
    const Ident* changed = nullptr;
    if (const auto* u = bare->get_if<UpdateExpr>()) changed = u->arg->get_if<Ident>();
    if (const auto* a = bare->get_if<AssignExpr>()) {
      if (const auto* t = a->left.get_if<Box<Expr>>()) changed = (*t)->get_if<Ident>();
      else if (const auto* b = a->left.as<Box<Pat>>()->get_if<BindingIdent>()) changed = &b->id;
    }
    if (changed ? declared_number(changed->sym) : is_double_value(operand)) number_tests_.push_back({&operand, head});
  }
  // The source's truth of a number is "not 0 and not NaN": `x != 0 && x == x` of a name or a
  // literal, which reads the same each time, and of any other value (a call, an assignment,
  // an update, arithmetic) the same test in a lambda that takes the value once, called at
  // once: `([=](number v) -> bool { return v != 0 && v == v; })(f())`. The tests are written
  // innermost first (the walk noted them outer first), so each place noted is still in the
  // tree when its turn comes.
  void write_number_tests() {
    static const Atom kValue("v");
    for (auto it = number_tests_.rbegin(); it != number_tests_.rend(); ++it) {
      Expr& at = *it->first;
      const Expr* bare = &utils::without_parens(at);
      if (bare->is<Ident>() || bare->is<Lit>()) {
        Box<Expr> truth = not_zero_nor_nan(*bare);
        at = it->second ? std::move(*truth) : std::move(*tk::paren(SourceSpan(), std::move(truth)));
        continue;
      }
      Expr* inner = &utils::without_parens(at);
      Pat param = tk::binding({.span = SourceSpan(), .name = kValue});
      param.as<BindingIdent>().type_ann = keyword_type(TsKeywordKind::TsNumberKeyword);
      List<Pat> params;
      params.push_back(std::move(param));
      Box<Expr> value = tk::ident_expr({.span = SourceSpan(), .name = kValue});
      Box<Expr> lambda = tk::arrow(
          {.span = SourceSpan(), .params = std::move(params), .body = ArrowBody(not_zero_nor_nan(*value))});
      lambda->as<ArrowExpr>().return_type = keyword_type(TsKeywordKind::TsBooleanKeyword);
      at = std::move(*tk::call({.span = SourceSpan(),
                                .callee = tk::paren(SourceSpan(), std::move(lambda)),
                                .args = tk::args(take(*inner))}));
    }
    // The choices' operands move in their boxes: the places of the tests written above stay.
    for (auto [at, tested] : choices_) {
      BinExpr& b = at->as<BinExpr>();
      const Expr* first = &utils::without_parens(*b.left);
      Box<Expr> test = tested == Choice::Double ? tk::paren(SourceSpan(), not_zero_nor_nan(*first))
                       : tested == Choice::Text ? tk::paren(SourceSpan(), not_empty(Box<Expr>(*first)))
                                                : Box<Expr>(*first);
      const bool keep_first = b.op == BinaryOperator::LogicalOr;
      Box<Expr> left = std::move(b.left), right = std::move(b.right);
      const SourceSpan span = b.span;
      *at = std::move(*tk::cond({.span = span,
                                 .test = std::move(test),
                                 .cons = keep_first ? std::move(left) : std::move(right),
                                 .alt = keep_first ? std::move(right) : std::move(left)}));
    }
  }
  static Box<Expr> not_zero_nor_nan(const Expr& value) {
    using B = BinaryOperator;
    return tk::bin({.span = SourceSpan(),
                    .op = B::LogicalAnd,
                    .left = tk::bin({.span = SourceSpan(), .op = B::NotEq, .left = Box<Expr>(value),
                                     .right = tk::num_expr({.span = SourceSpan(), .value = 0})}),
                    .right = tk::bin({.span = SourceSpan(), .op = B::EqEq, .left = Box<Expr>(value),
                                      .right = Box<Expr>(value)})});
  }
  // ZEKCPP.Reference<auto>, written `auto&`.
  static Box<TsTypeAnn> reference_of_deduced_type() {
    static const Atom kReferenceName("Reference"), kAuto("auto");
    const SourceSpan none;
    List<Box<TsType>> held;
    held.push_back(Box<TsType>(TsType(TsTypeRef{none, TsEntityName(Ident{none, kAuto, false}), std::nullopt})));
    TsEntityName name(Box<TsQualifiedName>(
        TsQualifiedName{TsEntityName(Ident{none, zekcpp_name(), false}), Ident{none, kReferenceName, false}}));
    auto args = Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{none, std::move(held)});
    TsType reference(TsTypeRef{none, std::move(name), std::move(args)});
    return Box<TsTypeAnn>(TsTypeAnn{none, Box<TsType>(std::move(reference))});
  }
  static Box<TsTypeAnn> keyword_type(TsKeywordKind kind) {
    return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), kind}))});
  }
  // Whether the arithmetic `e` is holds a double among its parts.
  bool is_double_value(const Expr& e) {
    return any_arithmetic_part(e, [&](const Expr& at) { return is_double(at); });
  }
  // C++ copies what a lambda captures, read-only: an assignment in a lambda to a variable of a
  // function around it would not reach the variable, and is no C++. (The module's variables
  // are not captured.)
  void refuse_captured_change(std::string_view op, const Expr& target, SourceSpan span) {
    const Expr* bare = &utils::without_parens(target);
    if (const auto* id = bare->get_if<Ident>()) refuse_captured_change(op, *id, span);
  }
  void refuse_captured_change(std::string_view op, const Ident& name, SourceSpan span) {
    bool crossed = false;
    for (auto it = fns_.rbegin(); it != fns_.rend(); ++it) {
      if (const Declared* d = it->find(name.sym)) {
        auto what = [&] {
          return op == "=" ? fmt::format("an assignment to `{}`", name.sym.str())
                           : fmt::format("the operator `{}` on `{}`", op, name.sym.str());
        };
        if (!crossed) {
          refuse_change_after_capture(what(), *d, span);
          note_loop_change(name.sym, *d, what, span);
        } else
          refuse(op == "=" ? fmt::format("an assignment to `{}`, which a lambda captures,", name.sym.str())
                           : fmt::format("the operator `{}` on `{}`, which a lambda captures,", op, name.sym.str()),
                 span, "C++ captures a copy, read-only, which the change would not reach the variable through");
        return;
      }
      crossed = crossed || it->lambda;
    }
  }
  // A read of a name a block around declares after it (in a lambda made before the declaration,
  // say), where no declaration inside that block names it yet: C++ reads the name of a block
  // around, or none, where the source reads the block's own.
  void refuse_read_before_declaration(const Ident& id) {
    for (auto it = block_names_.rbegin(); it != block_names_.rend(); ++it) {
      if (std::find(it->names.begin(), it->names.end(), id.sym) == it->names.end()) continue;
      if (fns_[it->fn].scopes[it->depth].contains(id.sym)) return;
      for (size_t fn = fns_.size(); fn-- > it->fn;) {
        if (!fns_[fn].declares(id.sym)) continue;
        if (fn > it->fn || fns_[fn].depth_of(id.sym) > it->depth) return;
        break;
      }
      return refuse(fmt::format("a use of `{}` before its declaration", id.sym.str()), id.span,
                    "C++ reads a name only after its declaration; declare it first");
    }
  }
  // A read in a lambda of a variable of a function around it: C++ copies the variable into the
  // lambda when it makes the lambda (the outermost one the read is in, made in that function).
  void note_capture(const Atom& name) {
    const ArrowExpr* lambda = nullptr;
    for (auto it = fns_.rbegin(); it != fns_.rend(); ++it) {
      if (const Declared* d = it->find(name)) {
        if (lambda && d->binding) {
          captured_.insert(d->binding);
          note_loop_read(static_cast<size_t>(fns_.rend() - it) - 1, name, *d, lambda);
        }
        if (lambda && (d->what & kValueForm) && (d->what & kSharedObject)) it->lambda_reads_object = true;
        return;
      }
      if (it->lambda) lambda = it->arrow;
    }
  }

  // A loop of a function, while its repeated parts are walked: the first change in it of each
  // name of the function declared outside it, and the lambdas made in it that read such names.
  // C++ copies what a lambda reads each time it makes the lambda; one made in a turn and run
  // in a later one (kept by a call, returned, read by another lambda) holds the copy of its own
  // turn, where the source's closure sees what the later turns changed.
  struct LoopFrame {
    size_t fn = 0;       // the function's index in fns_
    size_t outside = 0;  // names of the function's blocks below this index are declared outside
    struct Change {
      std::string what;
      SourceSpan span;
    };
    absl::flat_hash_map<const BindingIdent*, Change> changes;
    std::vector<std::pair<const ArrowExpr*, const BindingIdent*>> reads;  // in the order met
    absl::flat_hash_set<std::pair<const ArrowExpr*, const BindingIdent*>> read;
  };
  class Loop {
   public:
    Loop(UnwritableForms& walk, size_t outside) : walk_(walk), in_function_(!walk.fns_.empty()) {
      if (!in_function_) return;
      LoopFrame& frame = walk_.loops_.emplace_back();
      frame.fn = walk.fns_.size() - 1;
      frame.outside = outside;
    }
    ~Loop() {
      if (in_function_) walk_.loops_.pop_back();
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    bool in_function() const { return in_function_; }

   private:
    UnwritableForms& walk_;
    bool in_function_;
  };
  // The blocks of the function the walk is in, around what it walks now.
  size_t blocks_of_function() const { return fns_.empty() ? 0 : fns_.back().scopes.size(); }
  // A change, in the function that declares it, of `name` (of a member of it: `member`), which no
  // lambda made before reads.
  template <class What>
  void note_loop_change(const Atom& name, const Declared& d, What&& what, SourceSpan span, bool member = false) {
    if (loops_.empty() || fns_.empty() || !d.binding || captured_.contains(d.binding)) return;
    const size_t fn = fns_.size() - 1;
    const size_t depth = fns_.back().depth_of(name);
    for (auto it = loops_.rbegin(); it != loops_.rend() && it->fn == fn; ++it) {
      if (depth >= it->outside && !(member && shared_across_turns(d, depth, *it))) continue;
      if (auto [at, added] = it->changes.try_emplace(d.binding); added) at->second = {std::string(what()), span};
    }
  }
  void note_loop_read(size_t fn, const Atom& name, const Declared& d, const ArrowExpr* lambda) {
    if (loops_.empty()) return;
    const size_t depth = fns_[fn].depth_of(name);
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
      if (it->fn > fn) continue;
      if (it->fn < fn) break;
      if (depth >= it->outside && !shared_across_turns(d, depth, *it)) continue;
      if (it->read.insert({lambda, d.binding}).second) it->reads.push_back({lambda, d.binding});
    }
  }
  // A name of the source's object (a value or a reference of an object): where it is one object
  // in every turn of a loop, a change of a member of it in one turn is one the lambdas of the
  // others read.
  static bool names_shared_object(const Declared& d) { return (d.what & kValueForm) && (d.what & kSharedObject); }
  // Such a name the loop's head declares (one C++ variable for all the turns), or a reference
  // (the object it names) declared in the loop's body; a value the body declares is a C++
  // object of its turn.
  static bool shared_across_turns(const Declared& d, size_t depth, const LoopFrame& loop) {
    return names_shared_object(d) && (depth == loop.outside || (d.what & kReference));
  }
  void refuse_reads_of_earlier_turns(const Loop& loop) {
    if (!loop.in_function()) return;
    LoopFrame& frame = loops_.back();
    for (const auto& [lambda, binding] : frame.reads) {
      auto change = frame.changes.find(binding);
      if (change == frame.changes.end() || !outlives_turn(*lambda, frame.fn)) continue;
      if (!refused_turn_changes_.insert({binding, change->second.span.lo.value}).second) continue;
      refuse(fmt::format("{}, which a lambda the loop makes reads,", change->second.what), change->second.span,
             "C++ copies what a lambda reads when it makes the lambda, and one made in an earlier turn of the loop "
             "would not see the change");
    }
  }
  // Whether a lambda may run after the turn of the loop that made it: unless the function
  // returns it (and so ends), or it is called at once or held by a name only called (there, not
  // in a lambda) and makes no lambda itself (which it might give away with its copies).
  bool outlives_turn(const ArrowExpr& lambda, size_t fn) {
    if (returned_lambdas_.contains(&lambda)) return false;
    if (nests_lambda_.contains(&lambda)) return true;
    if (called_at_once_.contains(&lambda)) return false;
    auto named = named_lambdas_.find(&lambda);
    if (named == named_lambdas_.end()) return true;
    FnFrame& f = fns_[fn];
    if (!f.uses) {
      f.uses.emplace();
      if (f.function) visit::visit_with(*f.function, *f.uses);
      else visit::visit_with(*f.arrow, *f.uses);
    }
    const NameUses::Uses& u = f.uses->uses[named->second];
    return u.bound != 1 || u.read != u.called;
  }
  // A change, in its own function, of a variable (or of a member of a value or a reference)
  // that a lambda made before reads: the lambda reads C++'s copy taken when it was made, where
  // the source's closure reads the variable as it is when it runs.
  void refuse_change_after_capture(const std::string& what, const Declared& d, SourceSpan span,
                                   bool read_through_another = false) {
    // (One a lambda made before reads is refused below.)
    if (head_test_ && d.binding && !captured_.contains(d.binding) &&
        std::find(head_test_->names.begin(), head_test_->names.end(), d.binding) != head_test_->names.end())
      head_test_->changes.push_back({d.binding, {what, span}});
    if (read_through_another && !(d.binding && captured_.contains(d.binding))) {
      return refuse(fmt::format("{}, an object a lambda made before may read through another name,", what), span,
                    "C++ copies the objects a lambda reads when it makes the lambda, and the lambda would not see "
                    "the change");
    }
    if (!d.binding || !captured_.contains(d.binding)) return;
    refuse(fmt::format("{}, which a lambda made before it reads,", what), span,
           "C++ copies what a lambda reads when it makes the lambda, and the lambda would not see the change");
  }
  // A call, by the function the walk is in, of itself, before any of its returns has ended.
  void note_call_of_itself(const Expr& callee) {
    if (fns_.empty() || !fns_.back().name || fns_.back().function->return_type) return;
    FnFrame& f = fns_.back();
    const Ident* id = bare_name(callee);
    if (!id || id->sym != *f.name || f.find(id->sym)) return;
    if (f.returns - (f.returning > 0 ? 1 : 0) == 0) f.calls_itself_early = true;
  }
  // A return of a parameter declared ZEKCPP.Reference<T> of an object (C++'s T&) from a function
  // of no result type, which C++ would give the result type T and so a copy of the object.
  void note_return(const Expr* value) {
    FnFrame& f = fns_.back();
    ++f.returns;
    if (!value || !is_number_value(*value)) f.number_returns = false;
    if (value) f.value_returns = true;
    if (value && is_double_value(*value)) f.double_returns = true;
    else if (value && is_integer_value(*value)) f.int_returns = true;
    else f.other_returns = true;
    const uint16_t type = return_type_of(value);
    f.other_return_types |= type;
    if (value && !type && !is_double_value(*value) && !is_integer_value(*value)) f.other_return_types |= kReturnsUnknown;
    const Ident* name = value ? bare_name(*value) : nullptr;
    if (!name || f.scopes.empty()) return;
    // The parameter itself, not a name of the body declared again.
    auto found = f.scopes.front().find(name->sym);
    if (found == f.scopes.front().end() || !found->second.binding || f.find(name->sym) != &found->second) return;
    const uint16_t what = found->second.what;
    if ((what & kReference) && (what & kSharedObject) && found->second.binding->type_ann) ++f.reference_returns;
  }
  // The result type of a function of none whose returns give such a parameter: the reference
  // C++ deduces, so that the caller gets the object itself, as in the source. Where only some
  // returns do, no one C++ result type holds them all.
  Opt<Box<TsTypeAnn>> result_of_reference_returns(SourceSpan span) {
    const FnFrame& f = fns_.back();
    if (f.reference_returns == 0) return std::nullopt;
    if (f.reference_returns != f.returns) {
      refuse("a function of no result type that returns a reference parameter in some of its returns only", span,
             "C++ gives its result one type; declare the result type");
      return std::nullopt;
    }
    return reference_of_deduced_type();
  }
  // C++ deduces a result type from the function's first return, which every other must give
  // too, and which a call of the function before it has no type of: where the returns give
  // the source's numbers, some of them ints and some doubles, or where the function calls
  // itself first, the result is a `number` (`void` where no return gives a value). Otherwise
  // C++ has no one type for it.
  Opt<Box<TsTypeAnn>> result_of_number_returns(SourceSpan span) {
    const FnFrame& f = fns_.back();
    if (f.calls_itself_early) {
      if (!f.value_returns) return keyword_type(TsKeywordKind::TsVoidKeyword);
      if (f.number_returns) return keyword_type(TsKeywordKind::TsNumberKeyword);
      refuse("a function of no result type that calls itself before it returns", span,
             "C++ deduces the result type from a return before the call; declare the result type");
      return std::nullopt;
    }
    if (f.int_returns && f.double_returns && !f.other_returns) return keyword_type(TsKeywordKind::TsNumberKeyword);
    // Two of the types C++ tells apart (a number counts as one where the text tells it), or
    // nothing or null and any other value, which no type C++ deduces holds both of.
    const uint16_t types = f.other_return_types | ((f.int_returns || f.double_returns) ? kReturnsNumber : 0);
    const uint16_t known = types & ~kReturnsUnknown;
    if ((known & (known - 1)) != 0 || ((types & (kReturnsNothing | kReturnsNull)) && (types & (types - 1)) != 0))
      refuse("a function of no result type whose returns give values of different types", span,
             "C++ deduces its result type from the first return, which every other must give too; declare the "
             "result type");
    return std::nullopt;
  }
  // The C++ types of a return's value the text tells, besides an int and a double.
  enum ReturnType : uint16_t {
    kReturnsNothing = 1, kReturnsNull = 2, kReturnsString = 4, kReturnsCharArray = 8, kReturnsBool = 16,
    kReturnsEnum = 32, kReturnsPointer = 64, kReturnsObject = 128, kReturnsNumber = 256, kReturnsUnknown = 512,
  };
  uint16_t return_type_of(const Expr* value) {
    if (!value) return kReturnsNothing;
    if (taken_form(*value) == Taken::Null) return kReturnsNull;
    if (is_scoped_enumerator(utils::without_parens(*value))) return kReturnsEnum;
    switch (kind_of(*value)) {
      case ValueKind::String: return kReturnsString;
      case ValueKind::CharArray: return kReturnsCharArray;
      case ValueKind::Bool: return kReturnsBool;
      case ValueKind::Enum: return kReturnsEnum;
      case ValueKind::Pointer: return kReturnsPointer;
      case ValueKind::Object: return kReturnsObject;
      default: return 0;
    }
  }
  // An enumerator as the passes leave it: ZEKCPP.propertyAccess(E, "::", "M").
  static bool is_scoped_enumerator(const Expr& e) {
    static const Atom kPropertyAccess("propertyAccess"), kScope("::");
    const auto* c = e.get_if<CallExpr>();
    const auto* callee = c ? c->callee.get_if<Box<Expr>>() : nullptr;
    const Ident* key = callee ? zekcpp_key(**callee) : nullptr;
    if (!key || key->sym != kPropertyAccess || c->args.size() != 3) return false;
    const auto* lit = c->args[1].expr->get_if<Lit>();
    const auto* scope = lit ? lit->get_if<Str>() : nullptr;
    return scope && scope->value == kScope && c->args.front().expr->is<Ident>();
  }
  // An integer literal C++ types an int, and arithmetic of such literals.
  static bool is_integer_value(const Expr& e) {
    return !any_arithmetic_part(e, [](const Expr& at) {
      if (at.is<ParenExpr>()) return false;
      if (const auto* u = at.get_if<UnaryExpr>(); u && (u->op == UnaryOperator::Minus || u->op == UnaryOperator::Plus))
        return false;
      if (const auto* b = at.get_if<BinExpr>()) {
        using B = BinaryOperator;
        return b->op != B::Add && b->op != B::Sub && b->op != B::Mul && b->op != B::Div;
      }
      const auto* lit = at.get_if<Lit>();
      const Number* n = lit ? lit->get_if<Number>() : nullptr;
      return !n || !n->raw || !is_integer_literal(n->raw->str()) || n->value > 2147483647.0;
    });
  }
  // Whether the source's value is a number: of an arithmetic operator, a number literal, a name
  // the declaration tells is one, or a choice of two of them.
  bool is_number_value(const Expr& e) {
    const Expr* bare = &utils::without_parens(e);
    if (const auto* c = bare->get_if<CondExpr>()) return is_number_value(*c->cons) && is_number_value(*c->alt);
    return is_double_value(*bare) || kind_of(*bare) == ValueKind::Number;
  }
  static const Ident* bare_name(const Expr& e) {
    const Expr* bare = &utils::without_parens(e);
    return bare->get_if<Ident>();
  }
  // A name held as a C++ reference is bound once: an assignment to it, or a step of it, writes
  // into what it names (the caller's variable, the object the name was given), where the source
  // makes the name hold another value and leaves what it named as it was.
  void refuse_change_of_reference(std::string_view op, const Ident& name, SourceSpan span) {
    const uint16_t* what = declared_type(name.sym);
    if (!what || !(*what & kReference)) return;
    refuse(op == "=" ? fmt::format("an assignment to `{}`, a reference,", name.sym.str())
                     : fmt::format("the operator `{}` on `{}`, a reference,", op, name.sym.str()),
           span,
           "C++ writes through a reference into what it names, where the source gives the name another value; "
           "declare another name for the new value");
  }
  // `new C()` makes a value in C++ (the text has no `new`), which no pointer holds; a
  // std::string, a number and a bool are values, which nullptr is none of (a std::string made of
  // it reads through a null pointer). A member of a `new` object is a part of that temporary.
  enum class Taken : uint8_t { Other, New, NewMember, Null };
  static Taken taken_form(const Expr& value) {
    const Expr* bare = &value;
    bool member = false;
    for (;;) {
      if (const auto* p = bare->get_if<ParenExpr>()) bare = p->expr.get();
      else if (const auto* m = bare->get_if<MemberExpr>()) bare = m->obj.get(), member = true;
      else if (const auto* n = member ? bare->get_if<TsNonNullExpr>() : nullptr) bare = n->expr.get();
      else break;
    }
    if (bare->is<NewExpr>()) return member ? Taken::NewMember : Taken::New;
    if (member) return Taken::Other;
    const auto* lit = bare->get_if<Lit>();
    return lit && lit->is<Null>() ? Taken::Null : Taken::Other;
  }
  // ZEKCPP.Reference<T>, a T&, binds no temporary, and a result of that type that refers to one
  // outlives it.
  static bool is_reference(const TsTypeAnn* a) {
    const auto* r = a ? a->type_ann->get_if<TsTypeRef>() : nullptr;
    return r && is_zekcpp_form(*r, false);
  }
  void refuse_new_for_reference(Taken value, SourceSpan span) {
    if (value == Taken::New)
      refuse("a `new` object where a reference is taken", span,
             "C++ makes the object a temporary value, which a reference does not take; make it with `let` first, or "
             "take a ZEKCPP.Value<...>");
    else if (value == Taken::NewMember)
      refuse("a member of a `new` object where a reference is taken", span,
             "C++ makes the object a temporary value, whose members a reference does not take; make the object with "
             "`let` first, or take a ZEKCPP.Value<...>");
  }
  // A `new` object or null where a value of the kind `to` is taken.
  void refuse_taken(Taken value, ValueKind to, SourceSpan span) {
    if (value == Taken::New && to == ValueKind::Pointer)
      refuse("a `new` object where a pointer is taken", span,
             "C++ makes the object a value; declare the name without a type, or ZEKCPP.Value<...>");
    else if (value == Taken::Null && (to == ValueKind::String || is_numeric_kind(to)))
      refuse(fmt::format("null for {}", to == ValueKind::String ? "a std::string" : value_words(to)), span,
             "C++ holds it as a value, which is never null");
  }
  // The kind of a function's result, where its type is a keyword type.
  static ValueKind result_kind(const TsTypeAnn* result) {
    const auto* k = result ? result->type_ann->get_if<TsKeywordType>() : nullptr;
    if (!k) return ValueKind::Unknown;
    switch (k->kind) {
      case TsKeywordKind::TsStringKeyword: return ValueKind::String;
      case TsKeywordKind::TsNumberKeyword: return ValueKind::Number;
      case TsKeywordKind::TsBooleanKeyword: return ValueKind::Bool;
      default: return ValueKind::Unknown;
    }
  }
  // C++ gives a choice `c ? a : b` one type, which both values must convert to: a number or a
  // bool and a string, a scoped enumerator and anything else, null and a number, a bool or an
  // enumerator, and an object made by `new` and a pointer have none.
  void refuse_choice_of_types(const CondExpr& c) {
    enum Side : uint8_t { Other, Numeric, Text, Enum, Null, Object, Pointer };
    auto side = [&](const Expr& e) {
      if (taken_form(e) == Taken::Null) return Null;
      // (A CSS enumerator converts to an int.)
      if (const Expr& bare = utils::without_parens(e); is_scoped_enumerator(bare))
        return module_enums_.contains(bare.as<CallExpr>().args.front().expr->as<Ident>().sym) ? Enum : Other;
      switch (kind_of(e)) {
        case ValueKind::Number: case ValueKind::Bool: return Numeric;
        case ValueKind::String: case ValueKind::CharArray: return Text;
        case ValueKind::Enum: return Enum;
        case ValueKind::Object: return Object;
        case ValueKind::Pointer: return Pointer;
        default: return Other;
      }
    };
    const Side a = side(*c.cons), b = side(*c.alt);
    if (a == b || a == Other || b == Other) return;
    auto pair = [&](Side x, Side y) { return (a == x && b == y) || (a == y && b == x); };
    if (a == Enum || b == Enum || pair(Numeric, Text) || pair(Null, Numeric) || pair(Object, Pointer))
      refuse("a choice (`?:`) between values of different types", c.span,
             "C++ gives the choice one type, which the two values do not share");
  }
  // A test read for its truth only, until its `&&` or `||` (if it is one) is left.
  void note_condition(const Expr& test) {
    const Expr* bare = &utils::without_parens(test);
    if (const auto* b = bare->get_if<BinExpr>(); b && (b->op == BinaryOperator::LogicalAnd || b->op == BinaryOperator::LogicalOr))
      conditions_.insert(bare);
  }
  // A std::string does not convert to bool, and a character array is a pointer, which tests
  // true empty or not: a test of a name of either is refused at its first such use. `op` is
  // the operator that tests it, none for a condition.
  void refuse_test_of_text(std::string_view op, const Expr& operand, SourceSpan span) {
    auto [id, what] = declared_name(operand);
    if (!what || (*what & kRefused) || !(*what & (kString | kCharArray))) return;
    *what |= kRefused;
    const std::string use = op.empty() ? std::string("a condition on") : fmt::format("the operator `{}` on", op);
    if (*what & kString)
      refuse(fmt::format("{} `{}`, a std::string,", use, id->sym.str()), span,
             "a std::string does not convert to bool; compare it with \"\"");
    else
      refuse(fmt::format("{} `{}`, a character array,", use, id->sym.str()), span,
             "a character array tests true, empty or not; declare it `string` and compare it with \"\"");
  }

  // C++ converts no std::string to bool, and tests a string literal's address, where the source
  // tests whether the string is empty. A test of a std::string (a name of one, a call of the
  // module's function that returns one, a sum that makes one, which is known once it is left)
  // is written `s != ""` once the walk is done, and one of a literal as its truth; a name of a
  // character array, whose text may be anything, is refused.
  void note_test_of_text(std::string_view op, Expr& operand, SourceSpan span, bool head) {
    const Expr* bare = &utils::without_parens(operand);
    const Lit* lit = bare->get_if<Lit>();
    const auto* tpl = bare->get_if<Tpl>();
    if ((lit && lit->is<Str>()) || (tpl && tpl->exprs.empty())) return text_tests_.push_back({&operand, head});
    if (const auto* b = bare->get_if<BinExpr>(); b && b->op == BinaryOperator::Add)
      return (void)text_sums_.insert_or_assign(bare, std::pair{&operand, head});
    if (returns_string(*bare)) return text_tests_.push_back({&operand, head});
    const uint16_t* what = declared_name(operand).second;
    if (what && (*what & kString)) return text_tests_.push_back({&operand, head});
    refuse_test_of_text(op, operand, span);
  }
  // A call of the module's function declared to return a `string`.
  bool returns_string(const Expr& e) const {
    const auto* c = e.get_if<CallExpr>();
    const auto* callee = c ? c->callee.get_if<Box<Expr>>() : nullptr;
    const auto* name = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (!name || declared_locally(name->sym)) return false;
    auto found = module_functions_.find(name->sym);
    return found != module_functions_.end() &&
           result_kind(found->second->return_type ? found->second->return_type->get() : nullptr) == ValueKind::String;
  }
  void write_text_tests() {
    for (auto [at, head] : text_tests_) {
      Expr* inner = &utils::without_parens(*at);
      if (const Lit* lit = inner->get_if<Lit>()) {
        *at = std::move(*tk::bool_expr({.span = SourceSpan(), .value = !lit->as<Str>().value.str().empty()}));
        continue;
      }
      if (const auto* tpl = inner->get_if<Tpl>()) {
        // (One with an invalid escape is refused.)
        const auto& cooked = tpl->quasis.front().cooked;
        *at = std::move(*tk::bool_expr({.span = SourceSpan(), .value = cooked && !cooked->str().empty()}));
        continue;
      }
      Box<Expr> value(take(*inner));
      if (value->is<BinExpr>()) value = tk::paren(SourceSpan(), std::move(value));
      Box<Expr> truth = not_empty(std::move(value));
      *at = head ? std::move(*truth) : std::move(*tk::paren(SourceSpan(), std::move(truth)));
    }
  }
  static Box<Expr> not_empty(Box<Expr> value) {
    return tk::bin({.span = SourceSpan(),
                    .op = BinaryOperator::NotEq,
                    .left = std::move(value),
                    .right = tk::str_expr({.span = SourceSpan(), .value = Atom("")})});
  }

  // "<what> cannot be written as C++", and "; <hint>" when there is one.
  void refuse(std::string_view what, SourceSpan span, std::string_view hint = {}) {
    std::string message = fmt::format("{} cannot be written as C++", what);
    if (!hint.empty()) fmt::format_to(std::back_inserter(message), "; {}", hint);
    errors.push_back(Diagnostic::error(std::move(message)).with_span(span));
  }
  void refuse_braced(std::string_view what, SourceSpan span) {
    refuse(what, span,
           "C++ takes a braced list only as an argument, an element of another, an assigned value, or the value or "
           "result of a keyword type or ZEKCPP.Value");
  }

  void top_level_decl(ModuleDecl& d) {
    switch (d.kind()) {
      case ModuleDecl::Kind::Import: {
        // The header's name goes into the include line as it stands.
        const ImportDecl& i = d.as<ImportDecl>();
        for (unsigned char c : i.src->value.str()) {
          if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            return refuse("an include of a header whose name holds a quote, a backslash or a character beyond "
                          "printable ASCII",
                          i.src->span);
          }
        }
        return;
      }
      case ModuleDecl::Kind::ExportDecl: return visit::visit_mut_with(d.as<ExportDecl>().decl, *this);
      case ModuleDecl::Kind::ExportDefaultDecl: return refuse("a default export", span_of(d));
      case ModuleDecl::Kind::TsImportEquals: return refuse("an import assignment (`import x = ...`)", span_of(d));
      case ModuleDecl::Kind::TsExportAssignment: return refuse("`export =`", span_of(d));
      case ModuleDecl::Kind::TsNamespaceExport: return refuse("`export as namespace`", span_of(d));
      default: return refuse("an export", span_of(d));
    }
  }

  // A parameter is a name, with a type or not, and with a default value or not.
  void check_param(const Pat& p) {
    const Pat* name = &p;
    // C++ gives default values to the last parameters only, and evaluates one where the
    // function is called, where no name of a function (a parameter, a variable of the function
    // around a lambda) is one.
    const bool defaulted = p.is<AssignPat>();
    if (!defaulted && !fns_.empty() && fns_.back().defaulted && !p.is<RestPat>())
      refuse("a parameter without a default value after one with a default value", span_of(p),
             "C++ gives default values only to the last parameters");
    if (!fns_.empty()) fns_.back().defaulted = fns_.back().defaulted || defaulted;
    if (const auto* a = p.get_if<AssignPat>()) {
      name = a->left.get();
      NamesRead read;
      visit::visit_with(*a->right, read);
      for (const Ident* id : read.names) {
        if (!declared_locally(id->sym)) continue;
        refuse(fmt::format("a default value that reads `{}`", id->sym.str()), span_of(*a->right),
               "C++ evaluates a default value where the function is called, where no parameter or variable of a "
               "function is a name; pass the value at the call");
        break;
      }
      if (const auto* b = name->get_if<BindingIdent>(); b && holds_value(b->type_ann)) braced_.insert(a->right.get());
      // A default value is passed for the parameter.
      if (const auto* b = name->get_if<BindingIdent>(); b && b->type_ann) {
        const TsTypeAnn* type = b->type_ann->get();
        if (const Taken t = taken_form(*a->right); t != Taken::Other)
          is_reference(type) ? refuse_new_for_reference(t, span_of(*a->right))
                             : refuse_taken(t, returns_pointer(type) ? ValueKind::Pointer : result_kind(type),
                                            span_of(*a->right));
      }
    }
    switch (name->kind()) {
      case Pat::Kind::Ident: {
        const Ident& id = name->as<BindingIdent>().id;
        note_binding(name->as<BindingIdent>());
        static const Atom kThis("this");
        if (id.optional) refuse("an optional parameter", id.span);
        if (id.sym == kThis) refuse("a `this` parameter", id.span);
        return;
      }
      case Pat::Kind::Rest: return refuse("a rest parameter", span_of(*name));
      case Pat::Kind::Array: case Pat::Kind::Object:
        return refuse("a destructuring pattern", span_of(*name), "bind each value on its own");
      default: return refuse("this parameter", span_of(*name));
    }
  }

  // A `new` object passed for a parameter of a class type of the module's function or lambda,
  // which C++ takes as a pointer, or of a reference type. Of a function the module does not
  // declare (a header's, a method, a call's result) nothing tells what the parameter takes:
  // the object, which C++ makes a value, is refused there.
  void refuse_new_arguments(const Expr& callee, const List<ExprOrSpread>& args) {
    auto is_new = [](const ExprOrSpread& a) {
      return !a.spread && (taken_form(*a.expr) == Taken::New || taken_form(*a.expr) == Taken::NewMember);
    };
    if (std::none_of(args.begin(), args.end(), is_new)) return;
    absl::InlinedVector<const Pat*, 4> params;
    if (!parameters_of(callee, params)) return refuse_new_of_unknown_parameters(args, false);
    for (size_t i = 0; i < args.size() && i < params.size(); ++i) {
      const BindingIdent* b = parameter_name(*params[i]);
      if (!b || !b->type_ann || !is_new(args[i])) continue;
      const Taken t = taken_form(*args[i].expr);
      if (returns_pointer(b->type_ann->get())) refuse_taken(t, ValueKind::Pointer, span_of(*args[i].expr));
      else if (is_reference(b->type_ann->get())) refuse_new_for_reference(t, span_of(*args[i].expr));
    }
  }
  // C++ gives each lambda a type of its own, which a variable declared otherwise (with another
  // lambda, a number, a pointer) does not hold; a std::any (a name declared `any`) does.
  void refuse_lambda_assigned(const AssignExpr& a) {
    const Expr* value = &utils::without_parens(*a.right);
    if (!value->is<ArrowExpr>()) return;
    const Ident* name = nullptr;
    if (const auto* target = a.left.get_if<Box<Expr>>()) name = bare_name(**target);
    else if (const auto* b = a.left.as<Box<Pat>>()->get_if<BindingIdent>()) name = &b->id;
    else if (const auto* e = a.left.as<Box<Pat>>()->get_if<Box<Expr>>()) name = bare_name(**e);
    const uint16_t* what = name ? declared_type(name->sym) : nullptr;
    if (!what || (*what & kAny)) return;
    refuse(fmt::format("an assignment of a lambda to `{}`", name->sym.str()), a.span,
           "C++ gives each lambda a type of its own, which no variable declared before holds; declare a name for it");
  }
  // The result type of what a call calls, where the module tells it: a function of the module
  // or a lambda a name of the function holds (declared, or the reference its returns give).
  const TsTypeAnn* result_of(const CallExpr& c) {
    const auto* callee = c.callee.get_if<Box<Expr>>();
    const Ident* id = callee ? bare_name(**callee) : nullptr;
    if (!id) return nullptr;
    if (const Declared* d = declaration(id->sym); d && (d->lambda || declared_locally(id->sym)))
      return d->lambda && d->lambda->return_type ? d->lambda->return_type->get() : nullptr;
    auto found = module_functions_.find(id->sym);
    return found != module_functions_.end() && found->second->return_type ? found->second->return_type->get() : nullptr;
  }
  // Whether a call gives a ZEKCPP.Value<T> or a ZEKCPP.Reference<T> of an object (and which).
  enum class ObjectResult : uint8_t { None, Value, Reference };
  ObjectResult object_result(const CallExpr& c) {
    const TsTypeAnn* result = result_of(c);
    const auto* r = result ? result->type_ann->get_if<TsTypeRef>() : nullptr;
    if (!r || !(is_zekcpp_form(*r, true) || is_zekcpp_form(*r, false)) || (*r->type_params)->params.size() != 1)
      return ObjectResult::None;
    const TsType& held = *(*r->type_params)->params.front();
    const auto* named = held.get_if<TsTypeRef>();
    if (held.is<TsKeywordType>() || (named && names_enum(*named))) return ObjectResult::None;
    return is_zekcpp_form(*r, true) ? ObjectResult::Value : ObjectResult::Reference;
  }
  // The parameters of what a call calls, where the module tells them: a function of the module
  // or a lambda a name of the function holds.
  bool parameters_of(const Expr& callee, absl::InlinedVector<const Pat*, 4>& params) {
    const Ident* id = bare_name(callee);
    if (const Declared* d = id ? declaration(id->sym) : nullptr; d && (d->lambda || declared_locally(id->sym))) {
      // A name of the function around, or of a variable: a lambda, or what C++ does not tell.
      if (d->lambda)
        for (const Pat& p : d->lambda->params) params.push_back(&p);
      return d->lambda != nullptr;
    }
    if (auto found = id ? module_functions_.find(id->sym) : module_functions_.end(); found != module_functions_.end()) {
      for (const Param& p : found->second->params) params.push_back(&p.pat);
      return true;
    }
    return false;
  }
  static const BindingIdent* parameter_name(const Pat& param) {
    const Pat* name = &param;
    if (const auto* a = name->get_if<AssignPat>()) name = a->left.get();
    return name->get_if<BindingIdent>();
  }
  // A name passed for a parameter of a ZEKCPP.Reference type, which C++ binds to the variable
  // itself: the callee may change it. A `const` variable, and a lambda's copy of one of a
  // function around it, are constant in C++, which such a parameter does not take; a change
  // through it misses the copies of the lambdas made before.
  void note_reference_arguments(const Expr& callee, const List<ExprOrSpread>& args) {
    absl::InlinedVector<const Pat*, 4> params;
    bool known = false;
    for (size_t i = 0; i < args.size(); ++i) {
      if (args[i].spread) continue;
      const Expr* value = &utils::without_parens(*args[i].expr);
      const Ident* arg = value->get_if<Ident>();
      if (!arg && !is_temporary(*value)) continue;
      if (!known) {
        if (!parameters_of(callee, params)) return;
        known = true;
      }
      if (i >= params.size()) return;
      const BindingIdent* b = parameter_name(*params[i]);
      if (!b || !is_reference(b->type_ann ? b->type_ann->get() : nullptr)) continue;
      if (!arg) {
        refuse("a value no variable holds, passed for a reference parameter,", span_of(*args[i].expr),
               "C++ binds a reference parameter to a variable only; give the value a name with `let` first");
        continue;
      }
      refuse_reference_of_other_type(*arg, *b->type_ann->get(), span_of(*args[i].expr));
      note_change_by_call(*arg, fmt::format("passing `{}`", arg->sym.str()), " for a reference parameter",
                          span_of(*args[i].expr), false);
    }
  }
  // A name of no type that an integer literal initialises is a C++ int, and one a string
  // literal initialises a character array: a reference of a `number` (a double) or of a
  // `string` (a std::string) binds neither.
  void refuse_reference_of_other_type(const Ident& arg, const TsTypeAnn& param, SourceSpan span) {
    const auto& held = (*param.type_ann->as<TsTypeRef>().type_params)->params;
    const auto* k = held.empty() ? nullptr : held.front()->get_if<TsKeywordType>();
    const uint16_t* what = declared_type(arg.sym);
    if (!k || !what) return;
    if (k->kind == TsKeywordKind::TsNumberKeyword && (*what & kNumber) && !(*what & (kUnswitchable | kDouble)))
      refuse(fmt::format("passing `{}`, an integer, for a reference parameter of a number", arg.sym.str()), span,
             "C++ gives the name the type of its initial value, an int, which a reference of a double does not bind; "
             "declare it `number`");
    else if (k->kind == TsKeywordKind::TsStringKeyword && (*what & kCharArray))
      refuse(fmt::format("passing `{}`, a character array, for a reference parameter of a string", arg.sym.str()),
             span,
             "C++ gives the name the type of its initial value, a character array, which a reference of a std::string "
             "does not bind; declare it `string`");
  }
  // Whether C++ makes `e` a temporary value, which a reference parameter does not take: a
  // literal, an operator's result, a lambda, a braced list, a call of what the module declares
  // to return other than a reference. (A `new` object is refused as such.)
  bool is_temporary(const Expr& e) {
    switch (e.kind()) {
      case Expr::Kind::Lit: case Expr::Kind::Tpl: case Expr::Kind::Bin: case Expr::Kind::Unary:
      case Expr::Kind::Arrow: case Expr::Kind::Array: case Expr::Kind::Object:
        return true;
      case Expr::Kind::Call: {
        const TsTypeAnn* result = result_of(e.as<CallExpr>());
        return result && !is_reference(result);
      }
      default: return false;
    }
  }
  // A call that may change the variable `name` (a value of an object, for `method`: a call of
  // one of its methods): refused where C++ holds the variable constant (declared `const`, a
  // lambda's copy), and noted as a change otherwise. The call is named by `use` (which names
  // the variable last) and `rest`.
  void note_change_by_call(const Ident& name, const std::string& use, std::string_view rest, SourceSpan span,
                           bool method) {
    static constexpr std::string_view kConstant =
        "C++ makes a `const` variable constant whole, where the source fixes only the name; declare it with `let`";
    bool crossed = false;
    for (auto it = fns_.rbegin(); it != fns_.rend(); ++it) {
      if (const Declared* d = it->find(name.sym)) {
        const bool object = (d->what & kValueForm) && (d->what & kSharedObject);
        if (method && !object && (crossed || !holds_own_object(name.sym))) return;
        // A method called on a lambda's copy or on a `const` object is called on a constant: one
        // that changes the object does not compile, which the C++ compiler reports, and one that
        // reads it is right. Which a method is, only its class tells, so the call is left to C++.
        if (method && (crossed || d->constant)) return;
        if (crossed)
          return refuse(fmt::format("{}, which a lambda captures,{}", use, rest), span,
                        "C++ captures a copy, read-only, which a reference parameter does not take, and a "
                        "change through it would not reach the variable");
        if (d->constant) return refuse(fmt::format("{}, a constant,{}", use, rest), span, kConstant);
        const std::string what = fmt::format("{}{}", use, rest);
        refuse_change_after_capture(what, *d, span, object && it->lambda_reads_object && (d->what & kReference));
        note_loop_change(name.sym, *d, [&] { return what; }, span, object);
        return;
      }
      crossed = crossed || it->lambda;
    }
    // The module's own `const` names are constant too.
    if (const Declared* d = declaration(name.sym); d && d->constant && !method)
      refuse(fmt::format("{}, a constant,{}", use, rest), span, kConstant);
  }
  // A statement that calls a method of a name for its effect (its result unused): where C++
  // holds the object as a value, the call is a change of it.
  void note_method_call_for_effect(const Expr& e) {
    const Expr* bare = &utils::without_parens(e);
    const auto* c = bare->get_if<CallExpr>();
    const auto* callee = c ? c->callee.get_if<Box<Expr>>() : nullptr;
    const Expr* target = callee && *callee ? &utils::without_parens(**callee) : nullptr;
    const auto* m = target ? target->get_if<MemberExpr>() : nullptr;
    const auto* key = m ? m->prop.get_if<Ident>() : nullptr;
    if (!key) return;
    const Expr* obj = changed_object(*m, fmt::format("a call of the method `{}`", key->sym.str()), c->span);
    if (!obj) return;
    const auto* id = obj->get_if<Ident>();
    if (!id || id->sym == zekcpp_name()) return;
    note_change_by_call(*id, fmt::format("a call of the method `{}` of `{}`", key->sym.str(), id->sym.str()), {},
                        c->span, true);
  }
  void refuse_new_of_unknown_parameters(const List<ExprOrSpread>& args, bool constructor) {
    for (const ExprOrSpread& a : args) {
      if (a.spread || taken_form(*a.expr) != Taken::New) continue;
      if (constructor)
        refuse("a `new` object passed to a constructor", span_of(*a.expr),
               "C++ makes the object a value, which a parameter of a pointer or a reference does not take, and "
               "nothing tells what the constructor takes; pass a name declared ZEKCPP.Value<...>");
      else
        refuse("a `new` object passed to a function the module does not declare", span_of(*a.expr),
               "C++ makes the object a value, which a parameter of a pointer or a reference does not take, and "
               "nothing tells what this one takes; declare the function with its parameters' types, or pass a name "
               "declared ZEKCPP.Value<...>");
    }
  }

  void arguments(const List<ExprOrSpread>& args) {
    for (const ExprOrSpread& a : args) {
      if (a.spread) refuse("a spread argument", *a.spread);
      else braced_.insert(a.expr.get());
    }
  }

  // ZEKCPP.as<T, "marks">(p) is a cast and ZEKCPP.propertyAccess(E, "::", "M") a scoped name;
  // nothing else of ZEKCPP has a C++ text.
  void zekcpp_call(CallExpr& c, const Ident& key) {
    static const Atom kAs("as"), kPropertyAccess("propertyAccess");
    if (key.sym == kAs) {
      const size_t types = c.type_args ? (*c.type_args)->params.size() : 0;
      if (types == 0 || types > 2) return refuse("ZEKCPP.as without one type and, at most, its marks", c.span);
      if (types == 2) {
        const auto* lit = (*c.type_args)->params[1]->get_if<TsLitType>();
        if (!lit || !lit->lit.is<Str>()) return refuse("ZEKCPP.as with marks that are no string", c.span);
      }
      if (c.args.size() != 1 || c.args.front().spread) return refuse("ZEKCPP.as of other than one value", c.span);
      visit::visit_mut_with(*(*c.type_args)->params.front(), *this);
      return visit::visit_mut_with(*c.args.front().expr, *this);
    }
    if (key.sym == kPropertyAccess && c.args.size() == 3) {
      if (c.args.front().spread) return refuse("a spread argument", *c.args.front().spread);
      return visit::visit_mut_with(*c.args.front().expr, *this);
    }
    refuse(fmt::format("ZEKCPP.{}", key.sym.str()), c.span);
  }

  void check_switch(const SwitchStmt& s) {
    static constexpr std::string_view kSwitchable = "C++ switches over integers and enumerations";
    if (const auto* id = s.discriminant->get_if<Ident>(); id && unswitchable(id->sym)) {
      refuse("a `switch` over a number, a string or `any`", s.span, kSwitchable);
    }
    for (size_t i = 0; i < s.cases.size(); ++i) {
      const SwitchCase& c = s.cases[i];
      if (c.test) {
        const Lit* lit = (*c.test)->get_if<Lit>();
        if ((lit && lit->is<Str>()) || (*c.test)->is<Tpl>()) refuse("a `case` of a string", c.span, kSwitchable);
        const Number* n = lit ? lit->get_if<Number>() : nullptr;
        if (n && n->value != std::trunc(n->value)) refuse("a `case` of a number that is no integer", c.span, kSwitchable);
      }
      if (i + 1 == s.cases.size()) continue;
      for (const Stmt& st : c.cons) {
        if (!st.is<Decl>()) continue;
        refuse("a declaration in a `case` clause that others follow", span_of(st),
               "C++ cannot jump past it; put the clause's statements in a block");
        break;
      }
    }
  }

  static std::string_view type_form(const TsType& t) {
    switch (t.kind()) {
      case TsType::Kind::TsThisType: return "the type `this`";
      case TsType::Kind::TsFnOrConstructorType: return "a function type";
      case TsType::Kind::TsTypeQuery: return "a `typeof` type";
      case TsType::Kind::TsTypeLit: return "an object type";
      case TsType::Kind::TsArrayType: return "an array type";
      case TsType::Kind::TsTupleType: return "a tuple type";
      case TsType::Kind::TsOptionalType: return "an optional type";
      case TsType::Kind::TsRestType: return "a rest type";
      case TsType::Kind::TsUnionOrIntersectionType:
        return t.as<TsUnionOrIntersectionType>().is<TsUnionType>() ? "a union type" : "an intersection type";
      case TsType::Kind::TsConditionalType: return "a conditional type";
      case TsType::Kind::TsInferType: return "an `infer` type";
      case TsType::Kind::TsParenthesizedType: return "a parenthesized type";
      case TsType::Kind::TsTypeOperator: return "a type operator";
      case TsType::Kind::TsIndexedAccessType: return "an indexed access type";
      case TsType::Kind::TsMappedType: return "a mapped type";
      case TsType::Kind::TsLitType: return "a literal type";
      case TsType::Kind::TsTypePredicate: return "a type predicate";
      case TsType::Kind::TsImportType: return "an import type";
      default: return "this type";
    }
  }

  std::vector<FnFrame> fns_;
  std::vector<LoopFrame> loops_;
  // The names a `for` loop's head declares (but names of objects, which its turns share), and
  // the changes of them its test makes, while the test is walked.
  struct HeadTest {
    absl::InlinedVector<const BindingIdent*, 2> names;
    std::vector<std::pair<const BindingIdent*, LoopFrame::Change>> changes;
  };
  HeadTest* head_test_ = nullptr;
  // The names the blocks around the walk declare among their statements, each block with the
  // function it is in (its index in fns_) and its index among that function's scopes.
  struct BlockNames {
    size_t fn = 0, depth = 0;
    absl::InlinedVector<Atom, 4> names;
  };
  std::vector<BlockNames> block_names_;
  // The name of the module's function whose declaration the walk is entering.
  const Atom* declaring_ = nullptr;
  // The lambdas called where they are made, the lambdas that make lambdas, the lambdas made in
  // a return's value (of the function that makes them), the lambdas that
  // are a variable's initial value (with the variable), and the changes refused for the
  // lambdas of a loop's earlier turns.
  absl::flat_hash_set<const ArrowExpr*> called_at_once_, nests_lambda_, returned_lambdas_;
  absl::flat_hash_map<const ArrowExpr*, const BindingIdent*> named_lambdas_;
  absl::flat_hash_set<std::pair<const BindingIdent*, uint32_t>> refused_turn_changes_;
  // The declarations of variables of functions that lambdas in them read.
  absl::flat_hash_set<const BindingIdent*> captured_;
  // The module's own names, as FnFrame::declared holds a function's.
  absl::flat_hash_map<Atom, Declared> module_names_;
  // The names the module's items declare, and whether it includes a header (which may declare
  // any name).
  absl::flat_hash_map<Atom, bool> module_values_;  // whether the items walked so far declare it
  absl::flat_hash_set<Atom> module_enums_;
  // The module's functions (the first declaration of each name), whose parameters a call
  // passes values for.
  absl::flat_hash_map<Atom, const Function*> module_functions_;
  bool includes_header_ = false;
  absl::flat_hash_set<Atom> refused_globals_;
  // The module's names refused for a use before their declaration.
  absl::flat_hash_set<Atom> refused_early_;
  // The kinds of the sums left so far whose operator around them has not read them yet.
  absl::flat_hash_map<const Expr*, ValueKind> sums_;
  // The `&&` and `||` entered as tests (conditions, operands of `!` and of tests), until left.
  absl::flat_hash_set<const Expr*> conditions_;
  // The array and object literals standing where C++ takes a braced list, until reached.
  absl::flat_hash_set<const Expr*> braced_;
  // The variables whose initial values the walk is in, each with the depth of functions it is
  // declared at.
  std::vector<std::pair<Atom, size_t>> initializing_;
  // The declaration of the `for...of` loop entered last, which needs no value of its own.
  const VarDecl* loop_head_ = nullptr;
  // The tests of doubles, in the order the walk met them, each with whether it is the whole
  // condition of a statement.
  std::vector<std::pair<Expr*, bool>> number_tests_;
  // The `&&` and `||` of two numbers, or of strings, read as a value, written as the choice the
  // source makes, each with how its first operand is tested.
  enum class Choice : uint8_t { Integer, Double, Text };
  std::vector<std::pair<Expr*, Choice>> choices_;
  // The member reads of names of values and references, and of `new` objects.
  absl::flat_hash_set<const MemberExpr*> value_members_;
  // The members assignments and steps change.
  absl::flat_hash_set<const MemberExpr*> changed_members_;
  // The classes the module declares, at any depth (each refused).
  absl::flat_hash_set<Atom> class_names_;
  // The tests of strings, in the same form, and the sums tested until they are left.
  std::vector<std::pair<Expr*, bool>> text_tests_;
  absl::flat_hash_map<const Expr*, std::pair<Expr*, bool>> text_sums_;
};

}  // namespace

std::vector<Diagnostic> refuse_forms_without_cpp_text(Module& module) {
  UnwritableForms walk;
  walk.run(module);
  return std::move(walk.errors);
}

}  // namespace zek::cpp
