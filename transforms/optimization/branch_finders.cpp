/*
 * Answers questions about statements by walking them without changing them: whether control can
 * jump out, whether a `break` or `continue` is nested in them, and which `var` names they declare.
 * Each question creates a small visitor, primes it with visit::prime_walk, feeds it statements and
 * reads its result field. Where settled-statement notes are passed, a noted statement is answered
 * from its own kind, so a list made up of noted statements never creates a visitor. The name
 * questions feed one another: collect_var_ids gathers identifiers, and hoist_var_ids turns them
 * into a declaration through var_decl_of.
 */
#include "transforms/optimization/branch_finders.h"

#include <optional>

#include "transforms/optimization/settled_statements.h"

namespace zek::opt {

using namespace zek::ast;

namespace {

// A statement the notes stand for: it holds no other statement (and no declaration below
// its own).
bool is_noted(const SettledStatements* settled, const Stmt& s) {
  // Without notes the answer is false, so callers that pass null get the full walk. The kind test
  // comes first, and noted() is asked only about statements that pass it.
  return settled && SettledStatements::may_be_noted(s) && settled->noted(s);
}

}  // namespace

// ---- JumpFinder

void JumpFinder::visit_stmt(const Stmt& s) {
  if (is_noted(settled, s)) {
    // A noted statement is not descended into, so visit_return_stmt and visit_throw_stmt never run
    // for it; its jump has to be counted here.
    if (in_conditional && (s.is<ReturnStmt>() || s.is<ThrowStmt>())) found = true;
    return;
  }
  visit::visit_children_with(s, *this);
}

void JumpFinder::visit_return_stmt(const ReturnStmt&) {
  if (in_conditional) found = true;
}
void JumpFinder::visit_throw_stmt(const ThrowStmt&) {
  if (in_conditional) found = true;
}
void JumpFinder::visit_break_stmt(const BreakStmt& n) {
  // A labelled `break` is not counted here, nor is a labelled `continue` below.
  if (!n.label && in_conditional) found = true;
}
void JumpFinder::visit_continue_stmt(const ContinueStmt& n) {
  if (!n.label && in_conditional) found = true;
}
void JumpFinder::visit_if_stmt(const IfStmt& n) {
  if (found) return;
  // The flag is restored afterwards so that it covers the branches alone: in `{ if (a) { f(); }
  // return 1; }` the `return` is visited with the flag clear again and does not count. Saving the
  // old value, instead of clearing it, keeps the flag set after an inner `if` that sits within an
  // outer one.
  const bool saved = in_conditional;
  in_conditional = true;
  visit_stmt(*n.cons);
  if (n.alt) visit_stmt(**n.alt);
  in_conditional = saved;
}
void JumpFinder::visit_switch_stmt(const SwitchStmt& n) {
  if (found) return;
  // The discriminant is evaluated whichever case is chosen, so it is walked with the flag as it
  // stood outside the switch.
  visit_expr(*n.discriminant);
  for (const SwitchCase& c : n.cases) {
    const bool saved = in_conditional;
    in_conditional = true;
    visit_stmts(c.cons);
    in_conditional = saved;
  }
}
// The key is evaluated where the object literal stands, while a `return` in the method's body
// leaves only that method, so the body is not walked.
void JumpFinder::visit_method_prop(const MethodProp& n) { visit_prop_key(n.key); }

// The finders stop looking once they found what they look for, and are primed so that the
// walks go through the methods they keep without calling them.
// A noted statement of the list itself is not inside a condition: it is passed by before a
// finder is made at all.
bool has_conditional_jump(const List<Stmt>& stmts, const SettledStatements* settled) {
  // One finder serves the whole list. This is sound because visit_if_stmt and visit_switch_stmt
  // put in_conditional back, so each statement starts with it clear.
  std::optional<JumpFinder> f;
  for (const Stmt& s : stmts) {
    if (is_noted(settled, s)) continue;
    if (!f) {
      f.emplace();
      f->settled = settled;
      visit::prime_walk(*f);
    }
    f->visit_stmt(s);
    if (f->found) return true;
  }
  return false;
}
bool has_conditional_jump(const Stmt& stmt, const SettledStatements* settled) {
  // A statement asked about alone is under no condition, so even a noted `return` answers false.
  if (is_noted(settled, stmt)) return false;
  JumpFinder f;
  f.settled = settled;
  visit::prime_walk(f);
  f.visit_stmt(stmt);
  return f.found;
}
bool has_jump(const List<Stmt>& stmts) {
  JumpFinder f;
  visit::prime_walk(f);
  // Starting with the flag set makes a plain top-level `return` count as well as one inside an
  // `if`.
  f.in_conditional = true;
  for (const Stmt& s : stmts) {
    f.visit_stmt(s);
    if (f.found) break;
  }
  return f.found;
}

// ---- nested breaks

namespace {

// Looks for jumps that would leave the walked statements, using the depth of loops and switches
// entered so far to tell whether a jump's target lies inside them.
class NestedBreakFinder : public visit::SkipTypes<visit::Visit> {
 public:
  NestedBreakFinder(bool continue_too, const SettledStatements* settled)
      : continue_too_(continue_too), settled_(settled) {}
  bool found = false;

  // A noted statement is neither a break nor a continue, and holds none.
  void visit_stmt(const Stmt& s) override {
    if (!is_noted(settled_, s)) visit::visit_children_with(s, *this);
  }
  void visit_break_stmt(const BreakStmt& n) override {
    if (!n.label && loops_ == 0 && switches_ == 0) found = true;
  }
  void visit_continue_stmt(const ContinueStmt& n) override {
    // Switch depth is ignored because `continue` passes through a switch to the loop around it. In
    // `switch (x) { case 1: continue; }` the loop depth is 0 and it counts, whereas a `break` in
    // the same place has switch depth 1 and does not.
    if (continue_too_ && (n.label || loops_ == 0)) found = true;
  }
  void visit_while_stmt(const WhileStmt& n) override { loop(n); }
  void visit_do_while_stmt(const DoWhileStmt& n) override { loop(n); }
  void visit_for_stmt(const ForStmt& n) override { loop(n); }
  void visit_for_in_stmt(const ForInStmt& n) override { loop(n); }
  void visit_for_of_stmt(const ForOfStmt& n) override { loop(n); }
  void visit_switch_stmt(const SwitchStmt& n) override {
    ++switches_;
    visit::visit_children_with(n, *this);
    --switches_;
  }
  void visit_function(const Function&) override {}
  void visit_arrow_expr(const ArrowExpr&) override {}
  void visit_class(const Class&) override {}
  void visit_getter_prop(const GetterProp&) override {}
  void visit_setter_prop(const SetterProp&) override {}

 private:
  template <typename L>
  void loop(const L& n) {
    ++loops_;
    visit::visit_children_with(n, *this);
    --loops_;
  }
  bool continue_too_;
  const SettledStatements* settled_;
  int loops_ = 0;
  int switches_ = 0;
};

}  // namespace

bool has_nested_break(const List<Stmt>& stmts, bool continue_too, const SettledStatements* settled) {
  std::optional<NestedBreakFinder> f;
  for (const Stmt& s : stmts) {
    if (const BreakStmt* b = s.get_if<BreakStmt>(); b && !b->label) continue;
    // Only the unlabelled form is passed over; a labelled `continue` in the list itself goes to
    // the finder and yields true when continue_too is set.
    if (const ContinueStmt* c = s.get_if<ContinueStmt>(); c && !c->label && continue_too) continue;
    if (is_noted(settled, s)) continue;
    if (!f) {
      f.emplace(continue_too, settled);
      visit::prime_walk(*f);
    }
    f->visit_stmt(s);
    if (f->found) return true;
  }
  return false;
}

// ---- declared names

void collect_pat_idents(const Pat& p, std::vector<Ident>& out) {
  // For `{a, b: [c, ...d], e = 1}` the result is a, c, d, e: a shorthand property binds its key, a
  // keyed one binds what its value pattern binds, and array holes are skipped. Names are appended,
  // so what `out` already holds stays.
  switch (p.kind()) {
    case Pat::Kind::Ident: out.push_back(p.as<BindingIdent>().id); return;
    case Pat::Kind::Array:
      for (const Opt<Pat>& el : p.as<ArrayPat>().elems)
        if (el) collect_pat_idents(*el, out);
      return;
    case Pat::Kind::Rest: collect_pat_idents(*p.as<RestPat>().arg, out); return;
    case Pat::Kind::Object:
      for (const ObjectPatItem& item : p.as<ObjectPat>().props) {
        switch (item.kind()) {
          case ObjectPatItem::Kind::KeyValue: collect_pat_idents(*item.as<KeyValuePatProp>().value, out); break;
          case ObjectPatItem::Kind::Assign: out.push_back(item.as<AssignPatProp>().key); break;
          case ObjectPatItem::Kind::Rest: collect_pat_idents(*item.as<RestPat>().arg, out); break;
        }
      }
      return;
    case Pat::Kind::Assign: collect_pat_idents(*p.as<AssignPat>().left, out); return;
    default: return;
  }
}

namespace {

// Adds nothing for a statement that is not a `var` declaration, `let` and `const` included.
void noted_var_ids(const Stmt& s, std::vector<Ident>& out) {
  const Decl* d = s.get_if<Decl>();
  const Box<VarDecl>* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
  if (!v || (*v)->kind != VarDeclKind::Var) return;
  for (const VarDeclarator& vd : (*v)->decls) collect_pat_idents(vd.name, out);
}

class VarIdCollector : public visit::SkipTypes<visit::Visit> {
 public:
  explicit VarIdCollector(const SettledStatements* settled) : settled_(settled) {}
  std::vector<Ident> ids;

  // A noted `var` declaration declares the names of its patterns and nothing below them.
  void visit_stmt(const Stmt& s) override {
    if (!is_noted(settled_, s)) {
      visit::visit_children_with(s, *this);
      return;
    }
    noted_var_ids(s, ids);
  }

  void visit_var_decl(const VarDecl& n) override {
    if (n.kind != VarDeclKind::Var) return;
    for (const VarDeclarator& d : n.decls) {
      collect_pat_idents(d.name, ids);
      // Defaults and initialisers can only hold further declarations inside statements of
      // a dialect if-expression; the walk finds those.
      visit_pat(d.name);
      if (d.init) visit_expr(**d.init);
    }
  }
  // Nested scopes keep their own names.
  void visit_fn_decl(const FnDecl&) override {}
  void visit_function(const Function&) override {}
  void visit_arrow_expr(const ArrowExpr&) override {}
  void visit_class(const Class&) override {}
  void visit_getter_prop(const GetterProp&) override {}
  void visit_setter_prop(const SetterProp&) override {}
  void visit_ts_module_decl(const TsModuleDecl&) override {}
  void visit_ts_enum_decl(const TsEnumDecl&) override {}

 private:
  const SettledStatements* settled_;
};

}  // namespace

std::vector<Ident> collect_var_ids(const Stmt& stmt, const SettledStatements* settled) {
  // This must come before the walk, since the collector skips function declarations and would lose
  // the name.
  if (const Decl* d = stmt.get_if<Decl>(); d && d->is<FnDecl>()) return {d->as<FnDecl>().ident};
  if (is_noted(settled, stmt)) {
    std::vector<Ident> ids;
    noted_var_ids(stmt, ids);
    return ids;
  }
  // A block's noted statements are read in turn; a collector is made only for another.
  if (const BlockStmt* b = stmt.get_if<BlockStmt>(); b && settled) {
    std::optional<VarIdCollector> c;
    std::vector<Ident> ids;
    for (const Stmt& s : b->stmts) {
      if (is_noted(settled, s)) {
        noted_var_ids(s, ids);
        continue;
      }
      // Elements go to the collector, not back through collect_var_ids, which would wrongly add
      // the name of a function declared inside the block.
      if (!c) {
        c.emplace(settled);
        visit::prime_walk(*c);
      }
      // The list is lent to the collector and taken back, so names from noted and walked
      // statements keep source order. With the outer two noted, `{ var a; if (x) { var b; } var c;
      // }` gives a, b, c.
      c->ids = std::move(ids);
      c->visit_stmt(s);
      ids = std::move(c->ids);
    }
    return ids;
  }
  VarIdCollector c(settled);
  visit::prime_walk(c);
  c.visit_stmt(stmt);
  // The explicit move is needed: returning a member of a local object would otherwise copy the
  // vector.
  return std::move(c.ids);
}

VarDecl var_decl_of(const std::vector<Ident>& ids) {
  VarDecl v;
  v.kind = VarDeclKind::Var;
  v.declare = false;
  v.decls.reserve(ids.size());
  for (const Ident& id : ids) {
    Ident plain = id;
    // The copy drops the optional mark the identifier may have carried where it was bound; the
    // caller's identifiers stay untouched.
    plain.optional = false;
    v.decls.push_back(VarDeclarator{id.span, Pat(BindingIdent{std::move(plain), std::nullopt}), std::nullopt, false, false});
  }
  return v;
}

std::optional<VarDecl> hoist_var_ids(const Stmt& stmt, const SettledStatements* settled) {
  std::vector<Ident> ids = collect_var_ids(stmt, settled);
  // A `var` without declarators is not valid syntax, so an empty list gives no declaration.
  if (ids.empty()) return std::nullopt;
  return var_decl_of(ids);
}

// Looks at the statement itself and not below it: `{ let x; }` is a block and gives false, as do
// `var` and function declarations.
bool is_lexical_decl(const Stmt& s) {
  const Decl* d = s.get_if<Decl>();
  if (!d) return false;
  if (d->is<ClassDecl>()) return true;
  if (const Box<VarDecl>* v = d->get_if<Box<VarDecl>>()) return (*v)->kind != VarDeclKind::Var;
  return false;
}

}  // namespace zek::opt
