#include "transforms/optimization/branch_simplifier.h"

#include "ast/span.h"
#include "transforms/optimization/branch_finders.h"
#include "transforms/optimization/branch_support.h"
#include "transforms/optimization/discard_result.h"

namespace zek::opt {

using namespace zek::ast;
using utils::Purity;

BranchSimplifier::BranchSimplifier(HygieneMark unresolved_mark, std::vector<Atom> pure_names, bool assume_pure)
    : expr_ctx(make_expr_context(unresolved_mark, std::move(pure_names), assume_pure)) {}

void insert_after_directives(List<Stmt>& list, Stmt stmt) {
  size_t p = 0;
  while (p < list.size()) {
    const ExprStmt* es = list[p].get_if<ExprStmt>();
    if (!es || !is_str_lit(*es->expr)) break;
    ++p;
  }
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(p), std::move(stmt));
}

Stmt var_decl_stmt(VarDecl v) { return Stmt(Decl(Box<VarDecl>(std::move(v)))); }

bool cut_after_jump(List<Stmt>& list, bool continue_ends, const SettledStatements* settled) {
  size_t cut = list.size();
  size_t erase_from = list.size();
  for (size_t i = 0; i < list.size(); ++i) {
    const Stmt& s = list[i];
    if (s.is<ReturnStmt>() || s.is<ThrowStmt>()) {
      cut = i + 1;
      erase_from = i + 1;
      break;
    }
    const bool brk = s.is<BreakStmt>() && !s.as<BreakStmt>().label;
    const bool cont = continue_ends && s.is<ContinueStmt>() && !s.as<ContinueStmt>().label;
    if (brk || cont) {
      cut = i + 1;
      erase_from = i;
      break;
    }
  }
  if (cut == list.size() && erase_from == list.size()) return true;
  // What follows the jump never runs, but its function declarations and `var` names are
  // visible to the code that does; a `let`, `const` or `class` there could be reached by a
  // closure, so such a list is not cut.
  for (size_t i = cut; i < list.size(); ++i)
    if (is_lexical_decl(list[i])) return false;
  std::vector<Ident> ids;
  List<Stmt> fns;
  for (size_t i = cut; i < list.size(); ++i) {
    Stmt& s = list[i];
    if (const Decl* d = s.get_if<Decl>(); d && d->is<FnDecl>()) {
      fns.push_back(std::move(s));
      continue;
    }
    std::vector<Ident> more = collect_var_ids(s, settled);
    ids.insert(ids.end(), more.begin(), more.end());
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(erase_from), list.end());
  if (!ids.empty()) list.push_back(var_decl_stmt(var_decl_of(ids)));
  for (Stmt& f : fns) list.push_back(std::move(f));
  return true;
}

Stmt BranchSimplifier::revisited_block(List<Stmt> stmts, SourceSpan span) {
  Stmt block(BlockStmt{span, std::move(stmts)});
  visit_mut_stmt(block);
  return block;
}

bool BranchSimplifier::settled_list(const List<Stmt>& stmts) const {
  if (!settled || check_settled) return false;
  for (const Stmt& s : stmts)
    if (!SettledStatements::may_be_noted(s) || !settled->noted(s)) return false;
  return true;
}

// The visit of a list of settled statements leaves each as it is, and the list folding keeps
// them all (none is a literal, and a jump among them is the last: the list was cut after
// it); it leaves the list flag set when it met any element.
Stmt BranchSimplifier::settled_block(List<Stmt> stmts, SourceSpan span) {
  in_stmt_list = !stmts.empty();
  return Stmt(BlockStmt{span, std::move(stmts)});
}

// ---------------------------------------------------------------------------------------
// The pass's own walk of statements
//
// It stands for the generic walk of this pass (its defaults and hooks as they are): the
// assertions below fail when the pass overrides a method whose default it takes for granted.
static_assert(std::is_same_v<decltype(&BranchSimplifier::visit_mut_stmt), void (visit::VisitMut::*)(Stmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_block_stmt), void (visit::VisitMut::*)(BlockStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_if_stmt), void (visit::VisitMut::*)(IfStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_while_stmt), void (visit::VisitMut::*)(WhileStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_do_while_stmt), void (visit::VisitMut::*)(DoWhileStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_expr_stmt), void (visit::VisitMut::*)(ExprStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_span), void (visit::VisitMut::*)(SourceSpan&)> &&
              std::is_same_v<decltype(&BranchSimplifier::enter_stmt), void (visit::VisitMut::*)(Stmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_empty_stmt), void (visit::VisitMut::*)(EmptyStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_break_stmt), void (visit::VisitMut::*)(BreakStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_continue_stmt), void (visit::VisitMut::*)(ContinueStmt&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_opt_ident), void (visit::VisitMut::*)(Opt<Ident>&)> &&
              std::is_same_v<decltype(&BranchSimplifier::visit_mut_ident), void (visit::VisitMut::*)(Ident&)>,
              "BranchSimplifier::walk_stmt stands for default walks that the pass no longer keeps");

void BranchSimplifier::walk_called(Expr& e, uint32_t level) {
  walk_state.depth = level - 1;
  visit::visit_mut_with(e, static_cast<visit::VisitMut&>(*this));
}

// A statement reached through a call is walked as in place: the call only counts its level and
// tests the guard (which cannot stop it here), or leaves out a statement whose walk does nothing.
void BranchSimplifier::walk_called(Stmt& s, uint32_t level) {
  if (walks_directly(level)) return walk_stmt(s, level);
  walk_state.depth = level - 1;
  visit::visit_mut_with(s, static_cast<visit::VisitMut&>(*this));
}

void BranchSimplifier::walk_stmt(Stmt& s, uint32_t level) {
  if (!walks_directly(level)) {
    walk_state.depth = level;
    visit_mut_stmt(s);
    return;
  }
  --frames_left_;
  struct FrameBack {
    int& frames;
    ~FrameBack() { ++frames; }
  } back{frames_left_};
  switch (s.kind()) {
    // Their walk calls nothing of this pass, and no hook wants them.
    case Stmt::Kind::Empty:
    case Stmt::Kind::Break:
    case Stmt::Kind::Continue: return;
    case Stmt::Kind::Block:
      // The block's method, then its list's.
      walk_state.depth = level + 2;
      visit_mut_stmts(s.as<BlockStmt>().stmts);
      return;
    case Stmt::Kind::Expr: {
      // The statement's method, then its expression's; then the statement's leave hook.
      ExprStmt& es = s.as<ExprStmt>();
      if (!es.expr) break;
      walk_called(*es.expr, level + 2);
      walk_state.depth = level;
      leave_stmt(s);
      return;
    }
    case Stmt::Kind::If: {
      // The test and the branch taken one level down, the other branch in place.
      IfStmt& f = s.as<IfStmt>();
      if (!f.test || !f.cons || (f.alt && !*f.alt)) break;
      walk_called(*f.test, level + 1);
      walk_called(*f.cons, level + 1);
      if (f.alt) walk_stmt(**f.alt, level);
      walk_state.depth = level;
      leave_stmt(s);
      return;
    }
    case Stmt::Kind::While: {
      WhileStmt& w = s.as<WhileStmt>();
      if (!w.test || !w.body) break;
      walk_called(*w.test, level + 1);
      walk_stmt(*w.body, level);
      walk_state.depth = level;
      leave_stmt(s);
      return;
    }
    case Stmt::Kind::DoWhile: {
      DoWhileStmt& d = s.as<DoWhileStmt>();
      if (!d.test || !d.body) break;
      walk_called(*d.test, level + 1);
      walk_stmt(*d.body, level);
      walk_state.depth = level;
      leave_stmt(s);
      return;
    }
    // The kinds whose method this pass overrides: the method one level down.
    case Stmt::Kind::For:
      walk_state.depth = level + 1;
      visit_mut_for_stmt(s.as<ForStmt>());
      walk_state.depth = level;
      leave_stmt(s);
      return;
    case Stmt::Kind::Switch:
      walk_state.depth = level + 1;
      visit_mut_switch_stmt(s.as<SwitchStmt>());
      walk_state.depth = level;
      leave_stmt(s);
      return;
    default: break;
  }
  walk_state.depth = level;
  visit_mut_stmt(s);
}

// ---------------------------------------------------------------------------------------
// Statements

// Every statement is folded right after its children (the walks run this hook around each).
// Most statements stay as they are: those are settled in place, without taking the statement
// out and putting it back.
void BranchSimplifier::leave_stmt(Stmt& s) {
  // The truth value of the test of an if or a loop, read once for the check and the fold.
  std::optional<utils::StaticBool> test;
  switch (s.kind()) {
    case Stmt::Kind::Expr: {
      ExprStmt& es = s.as<ExprStmt>();
      if (is_str_lit(*es.expr)) return;
      // Nothing reads the statement while its expression is out: the result goes back in.
      std::optional<Box<Expr>> r = discard_result(std::move(es.expr), false, expr_ctx);
      if (!r) s = Stmt(EmptyStmt{SourceSpan()});
      else es.expr = std::move(*r);
      return;
    }
    case Stmt::Kind::Decl:
      if (s.as<Decl>().is<Box<VarDecl>>()) fold_var_decl(s);
      return;
    case Stmt::Kind::If: {
      IfStmt& f = s.as<IfStmt>();
      const IfStmt* inner = f.cons->get_if<IfStmt>();
      if (inner && inner->alt) break;
      test = utils::as_pure_bool_if_known(*f.test, expr_ctx);
      if (test->value) break;
      if (f.alt) {
        const Stmt& a = **f.alt;
        if (a.is<EmptyStmt>() || (a.is<BlockStmt>() && a.as<BlockStmt>().stmts.empty())) f.alt.reset();
      }
      return;
    }
    case Stmt::Kind::While:
      test = utils::as_pure_bool_if_known(*s.as<WhileStmt>().test, expr_ctx);
      if (!test->value) return;
      break;
    case Stmt::Kind::DoWhile:
      test = utils::as_pure_bool_if_known(*s.as<DoWhileStmt>().test, expr_ctx);
      if (!test->value || test->purity != Purity::Pure) return;
      break;
    case Stmt::Kind::For: {
      const ForStmt& f = s.as<ForStmt>();
      const Lit* l = f.test ? (*f.test)->get_if<Lit>() : nullptr;
      if (!l || !l->is<Bool>() || l->as<Bool>().value) return;
      break;
    }
    case Stmt::Kind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      if (!t.block.stmts.empty() && (t.handler || (t.finalizer && !t.finalizer->stmts.empty()))) return;
      break;
    }
    case Stmt::Kind::Switch:
      // Most switches test a value no case is known to match: left in place.
      if (!switch_may_fold(s.as<SwitchStmt>())) return;
      break;
    case Stmt::Kind::Labeled: break;
    default: return;
  }
  Stmt taken = std::move(s);
  s = fold_stmt(std::move(taken), test);
}

Stmt BranchSimplifier::fold_stmt(Stmt s, std::optional<utils::StaticBool> test) {
  switch (s.kind()) {
    case Stmt::Kind::Labeled: {
      LabeledStmt& l = s.as<LabeledStmt>();
      const Stmt& body = *l.body;
      bool empty = body.is<EmptyStmt>() || (body.is<BlockStmt>() && body.as<BlockStmt>().stmts.empty());
      if (const BreakStmt* b = body.get_if<BreakStmt>(); b && b->label && b->label->sym == l.label.sym) empty = true;
      if (empty) return Stmt(EmptyStmt{l.span});
      return s;
    }
    case Stmt::Kind::If: return fold_if(std::move(s.as<IfStmt>()), test);
    case Stmt::Kind::Switch: return fold_switch(std::move(s));
    case Stmt::Kind::Try: return fold_try(std::move(*s.as<Box<TryStmt>>()));
    case Stmt::Kind::While: return fold_while(std::move(s.as<WhileStmt>()), test);
    case Stmt::Kind::DoWhile: return fold_do_while(std::move(s), test);
    case Stmt::Kind::For: return fold_for(std::move(s.as<ForStmt>()));
    case Stmt::Kind::Decl:
      if (s.as<Decl>().is<Box<VarDecl>>()) fold_var_decl(s);
      return s;
    case Stmt::Kind::Expr: {
      ExprStmt& es = s.as<ExprStmt>();
      if (is_str_lit(*es.expr)) return s;
      // The statement is out of the tree here: its expression is taken without a placeholder
      // and the result put back in its place.
      std::optional<Box<Expr>> r = discard_result(std::move(es.expr), false, expr_ctx);
      if (!r) return Stmt(EmptyStmt{SourceSpan()});
      es.expr = std::move(*r);
      return s;
    }
    default: return s;
  }
}

Stmt BranchSimplifier::fold_if(IfStmt s, std::optional<utils::StaticBool> test) {
  if (const IfStmt* inner = s.cons->get_if<IfStmt>(); inner && inner->alt) {
    // if (t) if (u) x; else y; else ...: the inner statement goes into a block so that the
    // else stays with the statement it belongs to.
    List<Stmt> one;
    one.push_back(std::move(*s.cons));
    s.cons = Box<Stmt>(Stmt(BlockStmt{SourceSpan(), std::move(one)}));
    return Stmt(std::move(s));
  }
  const utils::StaticBool t = test ? *test : utils::as_pure_bool_if_known(*s.test, expr_ctx);
  if (!t.value) {
    if (s.alt) {
      const Stmt& a = **s.alt;
      if (a.is<EmptyStmt>() || (a.is<BlockStmt>() && a.as<BlockStmt>().stmts.empty())) s.alt.reset();
    }
    return Stmt(std::move(s));
  }
  const SourceSpan span = s.span;
  List<Stmt> out;
  if (t.purity != Purity::Pure) {
    if (std::optional<Box<Expr>> r = discard_result(take_box(s.test), true, expr_ctx))
      out.push_back(Stmt(ExprStmt{span, std::move(*r)}));
  }
  if (!*t.value) {
    if (std::optional<VarDecl> v = hoist_var_ids(*s.cons, settled)) out.push_back(var_decl_stmt(std::move(*v)));
    if (s.alt) out.push_back(std::move(**s.alt));
  } else {
    if (s.alt) {
      if (std::optional<VarDecl> v = hoist_var_ids(**s.alt, settled)) out.push_back(var_decl_stmt(std::move(*v)));
    }
    out.push_back(std::move(*s.cons));
  }
  if (out.empty()) return Stmt(EmptyStmt{span});
  return revisited_block(std::move(out), span);
}

Stmt BranchSimplifier::fold_try(TryStmt t) {
  if (t.block.stmts.empty()) {
    std::optional<VarDecl> v;
    if (t.handler) v = hoist_var_ids(Stmt(std::move(t.handler->body)));
    if (t.finalizer) {
      List<Stmt> stmts = std::move(t.finalizer->stmts);
      if (v) insert_after_directives(stmts, var_decl_stmt(std::move(*v)));
      return Stmt(BlockStmt{t.finalizer->span, std::move(stmts)});
    }
    if (v) return var_decl_stmt(std::move(*v));
    return Stmt(EmptyStmt{t.span});
  }
  if (!t.handler && (!t.finalizer || t.finalizer->stmts.empty()))
    return Stmt(BlockStmt{t.block.span, std::move(t.block.stmts)});
  return Stmt(Box<TryStmt>(std::move(t)));
}

Stmt BranchSimplifier::fold_while(WhileStmt w, std::optional<utils::StaticBool> test) {
  const utils::StaticBool t = test ? *test : utils::as_pure_bool_if_known(*w.test, expr_ctx);
  if (!t.value) return Stmt(std::move(w));
  const bool pure = t.purity == Purity::Pure;
  if (*t.value) {
    if (pure) w.test = bool_lit(true, span_of(*w.test));
    return Stmt(std::move(w));
  }
  Stmt r = Stmt(EmptyStmt{w.span});
  if (std::optional<VarDecl> v = hoist_var_ids(*w.body, settled)) r = var_decl_stmt(std::move(*v));
  if (pure) return r;
  w.body = Box<Stmt>(std::move(r));
  return Stmt(std::move(w));
}

Stmt BranchSimplifier::fold_do_while(Stmt s, std::optional<utils::StaticBool> test) {
  // The test is read before the body is searched: most loops stop at the test.
  DoWhileStmt& d = s.as<DoWhileStmt>();
  const utils::StaticBool t = test ? *test : utils::as_pure_bool_if_known(*d.test, expr_ctx);
  if (!t.value || t.purity != Purity::Pure) return s;
  // A literal test holds no statement: only the body is searched, its list in turn.
  const bool jumps = !d.test->is<Lit>()               ? has_conditional_jump(s, settled)
                     : d.body->is<BlockStmt>() ? has_conditional_jump(d.body->as<BlockStmt>().stmts, settled)
                                               : has_conditional_jump(*d.body, settled);
  if (jumps) return s;
  if (*t.value) return Stmt(ForStmt{d.span, std::nullopt, std::nullopt, std::nullopt, std::move(d.body)});

  // do { B } while (false): B runs once. A break or continue nested in B (outside inner
  // loops) would, once the loop is gone, leave something else or nothing at all.
  const SourceSpan body_span = span_of(*d.body);
  const bool was_block = d.body->is<BlockStmt>();
  List<Stmt> list;
  if (was_block) list = std::move(d.body->as<BlockStmt>().stmts);
  else list.push_back(std::move(*d.body));
  if (has_nested_break(list, true, settled) || !cut_after_jump(list, true, settled)) {
    if (was_block) d.body = Box<Stmt>(Stmt(BlockStmt{body_span, std::move(list)}));
    else d.body = Box<Stmt>(std::move(list[0]));
    return s;
  }
  Stmt b2 = settled_list(list) ? settled_block(std::move(list), body_span) : revisited_block(std::move(list), body_span);
  std::optional<Box<Expr>> r = discard_result(take_box(d.test), true, expr_ctx);
  if (!r) return b2;
  List<Stmt> out;
  out.push_back(std::move(b2));
  out.push_back(Stmt(ExprStmt{SourceSpan(), std::move(*r)}));
  return Stmt(BlockStmt{d.span, std::move(out)});
}

Stmt BranchSimplifier::fold_for(ForStmt f) {
  const Lit* l = f.test ? (*f.test)->get_if<Lit>() : nullptr;
  if (!l || !l->is<Bool>() || l->as<Bool>().value) return Stmt(std::move(f));
  Stmt r = Stmt(EmptyStmt{f.span});
  if (std::optional<VarDecl> v = hoist_var_ids(*f.body, settled)) r = var_decl_stmt(std::move(*v));
  if (!f.init) return r;
  f.update.reset();
  f.body = Box<Stmt>(std::move(r));
  return Stmt(std::move(f));
}

namespace {

// Destructuring into an empty pattern does nothing when the value can be destructured:
// {} accepts anything but null and undefined, [] needs an iterable (an array literal here).
bool empty_pattern_removable(const VarDeclarator& d) {
  const Pat& p = d.name;
  if (const ObjectPat* o = p.get_if<ObjectPat>()) {
    if (!o->props.empty()) return false;
    if (!d.init) return true;
    const Expr& init = **d.init;
    if (const Lit* l = init.get_if<Lit>(); l && l->is<Null>()) return false;
    return is_literal_value(init, true);
  }
  if (const ArrayPat* a = p.get_if<ArrayPat>()) {
    if (!a->elems.empty()) return false;
    if (!d.init) return true;
    return (*d.init)->is<ArrayLit>() && is_literal_value(**d.init, true);
  }
  return false;
}

}  // namespace

void BranchSimplifier::fold_var_decl(Stmt& s) {
  VarDecl& v = *s.as<Decl>().as<Box<VarDecl>>();
  if (v.decls.empty()) {
    s = Stmt(EmptyStmt{v.span});
    return;
  }
  // Compacted in place: most declarations lose nothing.
  size_t kept = 0;
  for (size_t i = 0; i < v.decls.size(); ++i) {
    if (empty_pattern_removable(v.decls[i])) continue;
    if (kept != i) v.decls[kept] = std::move(v.decls[i]);
    ++kept;
  }
  if (kept == 0) {
    s = Stmt(EmptyStmt{v.span});
    return;
  }
  v.decls.erase(v.decls.begin() + static_cast<std::ptrdiff_t>(kept), v.decls.end());
}

// ---------------------------------------------------------------------------------------
// Expressions and patterns

void BranchSimplifier::leave_expr(Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Bin: {
      BinExpr& b = e.as<BinExpr>();
      const bool li = b.left->is<Invalid>();
      const bool ri = b.right->is<Invalid>();
      if (li && ri) e = Expr();
      else if (li) replace_expr(e, b.right);
      else if (ri) replace_expr(e, b.left);
      return;
    }
    case Expr::Kind::Assign: {
      AssignExpr& a = e.as<AssignExpr>();
      if (a.op != AssignOperator::Assign) return;
      const Box<Pat>* lp = a.left.get_if<Box<Pat>>();
      if (!lp) return;
      bool removable = false;
      if (const ObjectPat* o = (*lp)->get_if<ObjectPat>(); o && o->props.empty()) {
        // ({} = v) throws for null and undefined: only values of a known other type go.
        std::optional<utils::StaticType> t = utils::static_type_of(*a.right);
        removable = t == utils::StaticType::Object || t == utils::StaticType::String ||
                    t == utils::StaticType::Number || t == utils::StaticType::Boolean;
      } else if (const ArrayPat* ap = (*lp)->get_if<ArrayPat>()) {
        bool holes = true;
        for (const Opt<Pat>& el : ap->elems) holes = holes && !el;
        // ([,] = v) iterates v: only an array literal without spreads is known to be harmless.
        if (holes && a.right->is<ArrayLit>()) {
          removable = true;
          for (const Opt<ExprOrSpread>& el : a.right->as<ArrayLit>().elems) removable = removable && !(el && el->spread);
        }
      }
      if (removable) replace_expr(e, a.right);
      return;
    }
    case Expr::Kind::Cond: {
      CondExpr& c = e.as<CondExpr>();
      auto undefinedish = [&](const Expr& x) {
        if (is_global_named(x, expr_ctx, "undefined")) return true;
        const UnaryExpr* u = x.get_if<UnaryExpr>();
        return u && u->op == UnaryOperator::Void && !utils::may_have_side_effects(*u->arg, expr_ctx);
      };
      if (undefinedish(*c.cons) && undefinedish(*c.alt) && !utils::may_have_side_effects(*c.test, expr_ctx))
        replace_expr(e, c.cons);
      return;
    }
    case Expr::Kind::Seq: {
      List<Box<Expr>>& xs = e.as<SeqExpr>().exprs;
      if (xs.empty()) e = Expr();
      else if (xs.size() == 1) replace_expr(e, xs[0]);
      return;
    }
    default: return;
  }
}

void BranchSimplifier::visit_mut_seq_expr(SeqExpr& s) {
  for (Box<Expr>& x : s.exprs)
    if (!x || !branch_walk_idle(*x)) visit_mut_expr(*x);
  if (s.exprs.empty()) return;
  Box<Expr> last = std::move(s.exprs.back());
  s.exprs.pop_back();
  List<Box<Expr>> out;
  out.reserve(s.exprs.size() + 1);
  const bool keep_this_free = last->is<MemberExpr>() || is_ident_named(*last, "eval");
  for (size_t i = 0; i < s.exprs.size(); ++i) {
    if (keep_this_free && i == 0) {
      out.push_back(std::move(s.exprs[i]));
      continue;
    }
    if (std::optional<Box<Expr>> r = discard_result(std::move(s.exprs[i]), keep_this_free, expr_ctx))
      out.push_back(std::move(*r));
  }
  out.push_back(std::move(last));
  s.exprs = std::move(out);
}

namespace {

bool is_void_of_literal(const Expr& e) {
  const UnaryExpr* u = e.get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::Void && is_literal_value(*u->arg, true);
}

}  // namespace

void BranchSimplifier::visit_mut_pat(Pat& p) {
  // A plain name holds nothing to fold (its type annotation is not entered).
  if (p.is<BindingIdent>()) return;
  visit::visit_mut_children_with(p, *this);
  if (AssignPat* ap = p.get_if<AssignPat>()) {
    // A default of undefined is no default. ({} = 1) is kept: without it, a missing value
    // would be destructured and throw.
    if (is_global_named(*ap->right, expr_ctx, "undefined") || is_void_of_literal(*ap->right)) {
      Pat left = std::move(*ap->left);
      p = std::move(left);
    }
  }
}

// A parameter that is a plain name holds nothing to fold (its type annotation is not entered).
void BranchSimplifier::visit_mut_param(Param& p) {
  if (p.decorators.empty() && p.pat.is<BindingIdent>()) return;
  visit::visit_mut_children_with(p, *this);
}

void BranchSimplifier::visit_mut_object_pat_item(ObjectPatItem& item) {
  visit::visit_mut_children_with(item, *this);
  if (AssignPatProp* a = item.get_if<AssignPatProp>(); a && a->value) {
    if (is_global_named(**a->value, expr_ctx, "undefined") || is_void_of_literal(**a->value)) a->value.reset();
  }
}

bool compound_branch_walk_idle(const Expr& e, int depth) {
  switch (e.kind()) {
    case Expr::Kind::Member: {
      const MemberExpr& m = e.as<MemberExpr>();
      if (depth == 0 || !m.obj || !branch_walk_idle(*m.obj, depth - 1)) return false;
      if (const ComputedPropName* c = m.prop.get_if<ComputedPropName>()) return c->expr && branch_walk_idle(*c->expr, depth - 1);
      return true;
    }
    case Expr::Kind::Bin: {
      const BinExpr& b = e.as<BinExpr>();
      return depth > 0 && b.left && b.right && branch_walk_idle(*b.left, depth - 1) && branch_walk_idle(*b.right, depth - 1);
    }
    case Expr::Kind::Unary: {
      const UnaryExpr& u = e.as<UnaryExpr>();
      return depth > 0 && u.arg && branch_walk_idle(*u.arg, depth - 1);
    }
    case Expr::Kind::Array: {
      if (depth == 0) return false;
      for (const Opt<ExprOrSpread>& el : e.as<ArrayLit>().elems)
        if (el && (!el->expr || !branch_walk_idle(*el->expr, depth - 1))) return false;
      return true;
    }
    case Expr::Kind::Object: {
      // Plain properties only: a method or accessor holds statements.
      return depth > 0 &&
             plain_props_only(e.as<ObjectLit>(), [&](const Expr& v) { return branch_walk_idle(v, depth - 1); });
    }
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      return depth > 0 && u.arg && branch_walk_idle(*u.arg, depth - 1);
    }
    default: return false;
  }
}

namespace {

// A loop head's declaration of plain names with idle initialisers (let i = 0): its walk
// changes nothing.
bool idle_var_decl(const VarDecl& v) {
  for (const VarDeclarator& d : v.decls) {
    const BindingIdent* b = d.name.get_if<BindingIdent>();
    if (!b || (d.init && (!*d.init || !branch_walk_idle(**d.init)))) return false;
  }
  return true;
}

}  // namespace

void BranchSimplifier::visit_mut_opt_for_init(Opt<ForInit>& init) {
  if (!init) return;
  // Most loop heads declare a counter or assign a plain value: nothing to walk.
  if (const Box<VarDecl>* v = init->get_if<Box<VarDecl>>(); v && *v && idle_var_decl(**v)) return;
  if (const Box<Expr>* e = init->get_if<Box<Expr>>(); e && *e && branch_walk_idle(**e)) return;
  visit::visit_mut_children_with(*init, *this);
  if (Box<Expr>* e = init->get_if<Box<Expr>>(); e && (*e)->is<Invalid>()) init.reset();
}

void BranchSimplifier::visit_mut_for_stmt(ForStmt& f) {
  visit_mut_opt_for_init(f.init);
  // A loop's test and update are mostly comparisons and counters: walked only when they may
  // hold something to fold.
  if (f.test && !branch_walk_idle(**f.test)) visit_mut_expr(**f.test);
  if (f.update && !branch_walk_idle(**f.update)) visit_mut_expr(**f.update);
  const uint32_t level = walk_state.depth;
  walk_stmt(*f.body, level);
  walk_state.depth = level;
  if (f.init && f.init->is<Box<Expr>>()) {
    std::optional<Box<Expr>> r = discard_result(std::move(f.init->as<Box<Expr>>()), true, expr_ctx);
    if (r) f.init = ForInit(std::move(*r));
    else f.init.reset();
  }
  if (f.update) {
    std::optional<Box<Expr>> r = discard_result(std::move(*f.update), true, expr_ctx);
    if (r) f.update = std::move(*r);
    else f.update.reset();
  }
  if (f.test) {
    utils::StaticBool t = utils::as_pure_bool_if_known(**f.test, expr_ctx);
    if (t.purity == Purity::Pure && t.value) {
      if (*t.value) f.test.reset();
      else f.test = bool_lit(false, span_of(**f.test));
    }
  }
}

}  // namespace zek::opt
