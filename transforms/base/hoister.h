#pragma once
// The hoisting run of the scope resolver: before a statement or module-item list is visited,
// declares in the current scope the names visible in the whole list (function declarations,
// var declarations of nested statements, the list's own let/const/class declarations,
// imports and, with TypeScript, type-level declarations).
#include <optional>

#include <absl/container/inlined_vector.h>

#include "transforms/base/resolver.h"
#include "transforms/base/scope_names.h"

namespace zek::transforms {

class DeclarationHoister {
 public:
  explicit DeclarationHoister(Resolver& r)
      : resolver_(r), hoisting_kind_(r.declaration_kind()), sloppy_(!r.strict_mode()) {}

  void hoist_stmts(List<Stmt>& stmts);
  void hoist_module_items(List<ModuleItem>& items);
  void add_binding(Ident& id);
  void hoist_function_decl(Ident& name);

  // Static blocks of a default-exported class: their lists are hoisted as nested blocks.
  void set_in_block(bool v) { in_block_ = v; }

 private:
  // One block scope between the list being hoisted and the position reached: a statement
  // list, or all cases of a switch (which share one scope).
  struct Enclosing {
    const List<Stmt>* list = nullptr;
    const SwitchStmt* cases = nullptr;
  };
  // Keeps the block scope the run is in for the guard's lifetime. Only sloppy code reads the
  // path (for functions in blocks), so strict code keeps none.
  class EnterScope {
   public:
    EnterScope(DeclarationHoister& h, Enclosing e) : h_(h.sloppy_ ? &h : nullptr) {
      if (h_) h_->path_.push_back(e);
    }
    ~EnterScope() {
      if (h_) h_->path_.pop_back();
    }
    EnterScope(const EnterScope&) = delete;
    EnterScope& operator=(const EnterScope&) = delete;

   private:
    DeclarationHoister* h_;
  };
  // The two-pass run over one list (without entering its scope on the path).
  void hoist_list(List<Stmt>& stmts);
  // A statement list nested in the list being hoisted (a block, a case, a try block): only
  // its var declarations and sloppy-mode functions reach this far.
  void hoist_nested(List<Stmt>& stmts);
  // Whether a let, const or class declaration of `name` sits at the top of a block scope
  // between the list being hoisted (included) and the position reached.
  bool lexical_on_path(const Atom& name) const;
  // Notes a name this run met that has no context after it (see Resolver::settled_lists_).
  void note_settled(const Ident& id) {
    if (id.span.ctxt.is_empty()) ++unsettled_;
  }
  void declare_function(Ident& name);
  void bind(Ident& id);
  void hoist_stmt(Stmt& s);
  void hoist_decl(Decl& d);
  void hoist_var_decl(VarDecl& v);
  void hoist_pat(Pat& p);
  void hoist_catch(CatchClause& c);
  void hoist_module_decl(ModuleDecl& d);
  void declare_with(Ident& id, DeclarationKind kind, bool type_context);

  Resolver& resolver_;
  DeclarationKind hoisting_kind_;
  bool in_block_ = false;
  bool in_catch_body_ = false;
  bool sloppy_ = false;
  absl::InlinedVector<Enclosing, 4> path_;
  // Names met without a context and catch clauses met, so far in this run.
  int unsettled_ = 0;
  // Declarations at the top of the nested list being searched that only its own run makes
  // (let, const, class, type-level): a settled list without any is quiet (see
  // Resolver::quiet_lists_).
  int lexical_left_ = 0;
  // The names of the enclosing catch clauses' parameters and those declared in the current
  // catch body: a few each, kept in place (ScopeNames) rather than in hash sets of their own,
  // and made at the first catch clause the run meets (most runs meet none).
  struct CatchNames {
    ScopeNames<bool> params;
    ScopeNames<bool> body;
  };
  std::optional<CatchNames> catch_;
  bool is_catch_param(const Atom& name) const { return catch_ && catch_->params.contains(name); }
};

}  // namespace zek::transforms
