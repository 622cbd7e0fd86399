// ScopeBindingCollector: the nodes that open child scopes, and the settling of function-scoped
// names declared inside block scopes.
#include "transforms/base/restore.h"
#include "transforms/base/scope_collector.h"

namespace zek::transforms {

namespace {
// Looks only at the top level of each parameter: `(...a)` counts, while a rest element nested in a
// destructuring pattern such as `([x, ...y])` does not.
bool has_rest_param(const Function& f) {
  for (const Param& p : f.params)
    if (p.pat.is<RestPat>()) return true;
  return false;
}
}  // namespace

// Runs step on a fresh collector, then settles the result into this one in a fixed order:
// function-scoped names first, then either folding or attaching the finished node. The child is a
// separate object, so inside step callers must work on the collector passed in; calls on the outer
// one would record into the parent scope.
template <typename Step>
void ScopeBindingCollector::open_child_scope(ScopeNodeKind kind, Step&& step) {
  ScopeBindingCollector child(top_level_mark, catch_params_outside);
  // The child is walked by direct calls: it learns its defaults here, for long chains.
  visit::prime_walk(child);
  child.scope.scope_kind = kind;
  // These flags are copied down once and never copied back. The child therefore starts with the
  // parent's in_declaration, which is why some callers reset it, whereas in_catch_param and
  // fn_scoped_decl are not handed over.
  child.eval_present = eval_present;
  child.in_declaration = in_declaration;
  child.fold_scopes_without_bindings = fold_scopes_without_bindings;
  step(child);
  child.end_walk();
  if (!child.pending_fn_scoped.empty()) {
    // This must come before the move below, which empties the keys. Blocks that a function-scoped
    // name passes through keep it in their name_set, except for `arguments`, which is still handed
    // upwards.
    for (const IdentKey& id : child.pending_fn_scoped)
      if (id.sym.str() != "arguments") child.scope.name_set.insert(id);
    // The test is on the receiving scope, not the child. For a name pending in the inner block of
    // `function f() { { { var x; } } }`, the outer block takes it over as pending, and the
    // function scope then declares it, so it climbs no further.
    if (scope.scope_kind == ScopeNodeKind::BlockScope) {
      pending_fn_scoped.insert(pending_fn_scoped.end(), std::make_move_iterator(child.pending_fn_scoped.begin()),
                               std::make_move_iterator(child.pending_fn_scoped.end()));
    } else {
      for (const IdentKey& id : child.pending_fn_scoped) declare_in_scope(id);
    }
  }
  // A child with nothing queued for renaming gets no node of its own. Its names and its children
  // move up: if B in A > B > C has an empty queue, C becomes a direct child of A and A's name_set
  // gains B's names. C was settled before B ended, so one level of lifting is enough.
  if (fold_scopes_without_bindings && child.scope.rename_queue.empty()) {
    scope.name_set.insert(child.scope.name_set.begin(), child.scope.name_set.end());
    for (Box<ScopeNode>& grandchild : child.scope.child_scopes) scope.child_scopes.push_back(std::move(grandchild));
    return;
  }
  scope.child_scopes.push_back(Box<ScopeNode>(std::move(child.scope)));
}

// Meant to run on the function's own collector. The body's statements are walked directly rather
// than as a block, so parameters and body share one scope.
void ScopeBindingCollector::function_parts(const Function& f) {
  visit_decorators(f.decorators);
  for (const Param& p : f.params) visit_param(p);
  if (f.body)
    for (const Stmt& s : f.body->stmts) visit_stmt(s);
}

// Unwraps a braced body so that it gets one block scope instead of two; a body without braces gets
// the same single scope. `for (;;) { let x; }` thus gives a head scope with one body scope inside
// it, before any folding.
void ScopeBindingCollector::loop_body(const Stmt& body) {
  open_child_scope(ScopeNodeKind::BlockScope, [&](ScopeBindingCollector& c) {
    if (const BlockStmt* b = body.get_if<BlockStmt>()) {
      for (const Stmt& s : b->stmts) c.visit_stmt(s);
    } else {
      c.visit_stmt(body);
    }
  });
}

void ScopeBindingCollector::visit_block_stmt(const BlockStmt& n) {
  open_child_scope(ScopeNodeKind::BlockScope, [&](ScopeBindingCollector& c) {
    for (const Stmt& s : n.stmts) c.visit_stmt(s);
  });
}

void ScopeBindingCollector::visit_catch_clause(const CatchClause& n) {
  // Shared by both placements of the parameter. Depending on catch_params_outside it runs on the
  // surrounding collector before the block opens, or on the block's own collector after the body.
  // A catch without a parameter does nothing.
  auto param = [&](ScopeBindingCollector& c) {
    if (!n.param) return;
    Restore decl(c.in_declaration, true);
    Restore catch_param(c.in_catch_param, true);
    c.visit_pat(*n.param);
  };
  if (catch_params_outside) param(*this);
  open_child_scope(ScopeNodeKind::BlockScope, [&](ScopeBindingCollector& c) {
    {
      // The flag came from the parent and may be set; names in the body must not be taken for
      // declarations because of it.
      Restore decl(c.in_declaration, false);
      for (const Stmt& s : n.body.stmts) c.visit_stmt(s);
    }
    if (!catch_params_outside) param(c);
  });
}

void ScopeBindingCollector::visit_for_stmt(const ForStmt& n) {
  // The head scope holds the initialiser's names, and the test, update and body are walked inside
  // it, so the body scope nests under it.
  open_child_scope(ScopeNodeKind::BlockScope, [&](ScopeBindingCollector& c) {
    if (n.init) {
      if (const auto* v = n.init->get_if<Box<VarDecl>>()) c.visit_var_decl(**v);
      else c.visit_expr(*n.init->as<Box<Expr>>());
    }
    if (n.test) c.visit_expr(**n.test);
    if (n.update) c.visit_expr(**n.update);
    c.loop_body(*n.body);
  });
}

namespace {
// Serves both loop kinds, which need only left, right and body in common.
template <typename Loop>
void for_in_of(ScopeBindingCollector& self, const Loop& n, auto&& open, auto&& body) {
  open([&](ScopeBindingCollector& c) {
    if (const auto* v = n.left.template get_if<Box<VarDecl>>()) {
      // Set only for `var`, and cleared again after the declarators so that the iterated
      // expression and the body are not affected.
      c.fn_scoped_decl = (*v)->kind == VarDeclKind::Var;
      for (const VarDeclarator& d : (*v)->decls) {
        {
          Restore decl(c.in_declaration, true);
          c.visit_pat(d.name);
        }
        if (d.init) c.visit_expr(**d.init);
      }
      c.fn_scoped_decl = false;
    } else {
      // Without a declaration, as in `for (x of xs)`, the pattern is walked without turning on
      // in_declaration.
      c.visit_pat(*n.left.template as<Box<Pat>>());
    }
    c.visit_expr(*n.right);
    body(c, *n.body);
  });
}
}  // namespace

void ScopeBindingCollector::visit_for_in_stmt(const ForInStmt& n) {
  for_in_of(
      *this, n, [&](auto&& step) { open_child_scope(ScopeNodeKind::BlockScope, step); },
      [](ScopeBindingCollector& c, const Stmt& b) { c.loop_body(b); });
}

void ScopeBindingCollector::visit_for_of_stmt(const ForOfStmt& n) {
  for_in_of(
      *this, n, [&](auto&& step) { open_child_scope(ScopeNodeKind::BlockScope, step); },
      [](ScopeBindingCollector& c, const Stmt& b) { c.loop_body(b); });
}

void ScopeBindingCollector::visit_fn_decl(const FnDecl& n) {
  // The name belongs to the enclosing scope, so it is declared before the child opens.
  declare(to_key(n.ident), true);
  const bool rest = has_rest_param(*n.function);
  // A rest parameter counts as a use of the function's own name, both here and inside its scope:
  // `function f(...a) {}` records f twice even if nothing calls it, `function f(a) {}` not at all.
  if (rest) record_use(to_key(n.ident));
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) {
    if (rest) c.record_use(to_key(n.ident));
    c.function_parts(*n.function);
  });
}

void ScopeBindingCollector::visit_fn_expr(const FnExpr& n) {
  if (!n.ident) {
    open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) { c.function_parts(*n.function); });
    return;
  }
  // A named function expression gets two scopes: the outer one holds just the name, the inner one
  // the parameters and body. In `(function g(g) {})` the parameter therefore does not share a
  // scope with the function's name, and the surrounding scope gets neither.
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& outer) {
    outer.declare(to_key(*n.ident), true);
    outer.open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) {
      if (has_rest_param(*n.function)) c.record_use(to_key(*n.ident));
      c.function_parts(*n.function);
    });
  });
}

void ScopeBindingCollector::visit_export_default_decl(const ExportDefaultDecl& n) {
  if (const FnExpr* f = n.decl.get_if<FnExpr>()) {
    // Unlike in a function expression, the name of a default export is bound in the enclosing
    // scope, so no extra scope is opened for it.
    if (f->ident) declare(to_key(*f->ident), true);
    open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) { c.function_parts(*f->function); });
  } else if (const ClassExpr* k = n.decl.get_if<ClassExpr>()) {
    if (k->ident) declare_here(*k->ident);
    open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) { c.visit_class(*k->class_); });
  }
}

void ScopeBindingCollector::visit_class_expr(const ClassExpr& n) {
  // The class's name and its members share this one scope, keeping the name out of the surrounding
  // scope.
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) {
    if (n.ident) c.declare_here(*n.ident);
    c.visit_class(*n.class_);
  });
}

void ScopeBindingCollector::visit_arrow_expr(const ArrowExpr& n) {
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) {
    {
      Restore decl(c.in_declaration, true);
      Restore fn_scoped(c.fn_scoped_decl, false);
      for (const Pat& p : n.params) c.visit_pat(p);
    }
    // An arrow can stand inside a declaration, for instance as a default value in a pattern, and
    // would then inherit a set flag. Clearing it keeps names used in the body from counting as
    // declared.
    Restore decl(c.in_declaration, false);
    if (const BlockStmt* b = n.body->get_if<BlockStmt>()) {
      for (const Stmt& s : b->stmts) c.visit_stmt(s);
    } else {
      c.visit_expr(*n.body->as<Box<Expr>>());
    }
  });
}

void ScopeBindingCollector::visit_class_method(const ClassMethod& n) {
  // The key is evaluated outside the method, so names in a computed key like `[k]() {}` are
  // recorded in the enclosing scope.
  visit_prop_key(n.key);
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) { c.function_parts(*n.function); });
}

void ScopeBindingCollector::visit_method_prop(const MethodProp& n) {
  visit_prop_key(n.key);
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) { c.function_parts(*n.function); });
}

void ScopeBindingCollector::visit_private_method(const PrivateMethod& n) {
  const Function& f = *n.function;
  for (const Param& p : f.params) visit_param(p);
  visit_decorators(f.decorators);
  if (f.body) visit_block_stmt(*f.body);
  if (f.type_params) visit_ts_type_param_decl(**f.type_params);
  if (f.return_type) visit_ts_type_ann(**f.return_type);
}

void ScopeBindingCollector::visit_constructor(const Constructor& n) {
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) {
    c.visit_prop_key(n.key);
    for (const CtorParam& p : n.params) {
      if (const Param* plain = p.get_if<Param>()) {
        c.visit_param(*plain);
        continue;
      }
      const TsParamProp& prop = p.as<TsParamProp>();
      c.visit_decorators(prop.decorators);
      if (const AssignPat* a = prop.param.get_if<AssignPat>()) {
        c.visit_pat(*a->left);
        c.visit_expr(*a->right);
        if (a->type_ann) c.visit_ts_type_ann(**a->type_ann);
      } else if (const auto& b = prop.param.as<BindingIdent>(); b.type_ann) {
        c.visit_ts_type_ann(**b.type_ann);
      }
    }
    // The body is optional, as TypeScript overload signatures have none. Its statements share the
    // scope of the parameters.
    if (n.body)
      for (const Stmt& s : n.body->stmts) c.visit_stmt(s);
    // The dialect's recorded super call runs in the constructor and uses its names.
    if (n.super_expr) c.visit_call_expr(*n.super_expr);
  });
}

void ScopeBindingCollector::visit_static_block(const StaticBlock& n) {
  // A function scope rather than a block scope, so function-scoped names from blocks nested in it
  // are declared here and do not pass on to the code around the class.
  open_child_scope(ScopeNodeKind::FunctionScope, [&](ScopeBindingCollector& c) {
    for (const Stmt& s : n.body.stmts) c.visit_stmt(s);
  });
}

}  // namespace zek::transforms
