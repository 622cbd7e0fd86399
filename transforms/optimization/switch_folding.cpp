// Switch statements in the branch simplifier: a switch whose cases all do nothing loses them;
// a switch whose running case is known becomes that case's code; cases that can never match
// are removed. Case values match only when strictly equal, tests run in their own order or
// not at all, and the `var` names of removed cases stay declared.
#include "ast/span.h"
#include "transforms/optimization/branch_finders.h"
#include "transforms/optimization/branch_simplifier.h"
#include "transforms/optimization/branch_support.h"
#include "transforms/optimization/discard_result.h"

namespace zek::opt {

using namespace zek::ast;

namespace {

bool is_update(const Opt<Box<Expr>>& e) { return e && (*e)->is<UpdateExpr>(); }

// A string, null or number literal, or the global NaN or undefined.
bool is_matching_literal(const Expr& d, const ExprContext& ctx) {
  if (const Lit* l = d.get_if<Lit>()) return l->is<Str>() || l->is<Null>() || l->is<Number>();
  return is_global_named(d, ctx, "NaN") || is_global_named(d, ctx, "undefined");
}

bool is_str_null_num(const Opt<Box<Expr>>& t) {
  if (!t) return false;
  const Lit* l = (*t)->get_if<Lit>();
  return l && (l->is<Str>() || l->is<Null>() || l->is<Number>());
}

enum class Cmp { Match, NoMatch, NonConstant };

// Whether `case t` matches the discriminant `d` under ===, when the tree tells.
Cmp compare(const Expr& t, const Expr& d, const ExprContext& ctx) {
  if (const Lit* tl = t.get_if<Lit>()) {
    const Lit* dl = d.get_if<Lit>();
    if (!dl || dl->kind() != tl->kind()) return Cmp::NonConstant;
    switch (tl->kind()) {
      case Lit::Kind::Str: return tl->as<Str>().value == dl->as<Str>().value ? Cmp::Match : Cmp::NoMatch;
      case Lit::Kind::Bool: return tl->as<Bool>().value == dl->as<Bool>().value ? Cmp::Match : Cmp::NoMatch;
      case Lit::Kind::Null: return Cmp::Match;
      case Lit::Kind::Num: return tl->as<Number>().value == dl->as<Number>().value ? Cmp::Match : Cmp::NoMatch;
      default: return Cmp::NonConstant;
    }
  }
  if (t.is<Ident>()) {
    // Two names may hold the same value, and one name may hold NaN, which equals nothing.
    if (d.is<Ident>()) return Cmp::NonConstant;
    if (is_global_named(t, ctx, "NaN")) return Cmp::NoMatch;
    if (is_global_named(t, ctx, "undefined")) {
      if (const UnaryExpr* u = d.get_if<UnaryExpr>();
          u && u->op == UnaryOperator::Void && !utils::may_have_side_effects(*u->arg, ctx))
        return Cmp::Match;
      if (const Lit* dl = d.get_if<Lit>(); dl && (dl->is<Str>() || dl->is<Bool>() || dl->is<Null>() || dl->is<Number>()))
        return Cmp::NoMatch;
    }
    return Cmp::NonConstant;
  }
  return Cmp::NonConstant;
}

bool ends_with_jump(const List<Stmt>& body) {
  for (const Stmt& s : body)
    if (s.is<ReturnStmt>() || s.is<ThrowStmt>() || s.is<BreakStmt>() || s.is<ContinueStmt>()) return true;
  return false;
}

bool any_lexical(const List<Stmt>& body) {
  for (const Stmt& s : body)
    if (is_lexical_decl(s)) return true;
  return false;
}

void append_var_ids(const List<Stmt>& body, std::vector<Ident>& out) {
  for (const Stmt& s : body) {
    std::vector<Ident> more = collect_var_ids(s);
    out.insert(out.end(), more.begin(), more.end());
  }
}

// A case body that does nothing: empty, or a plain break followed by nothing that declares.
bool does_nothing(const List<Stmt>& body) {
  if (body.empty()) return true;
  const BreakStmt* b = body[0].get_if<BreakStmt>();
  if (!b || b->label) return false;
  for (size_t i = 1; i < body.size(); ++i) {
    if (is_lexical_decl(body[i])) return false;
    if (const Decl* d = body[i].get_if<Decl>(); d && d->is<FnDecl>()) return false;
    if (!collect_var_ids(body[i]).empty()) return false;
  }
  return true;
}

}  // namespace

bool switch_may_fold(const SwitchStmt& s) {
  const Expr& d = *s.discriminant;
  if (d.is<Lit>() || d.is<Ident>() || d.is<UnaryExpr>() || d.is<UpdateExpr>()) return true;
  if (s.cases.empty()) return true;
  if (s.cases.back().test) return false;
  for (const SwitchCase& c : s.cases)
    if (c.test && !c.cons.empty()) return false;
  return true;
}

void BranchSimplifier::visit_mut_switch_stmt(SwitchStmt& s) {
  // A discriminant or case test of a plain shape (a name, a literal, a member read) holds
  // nothing to fold: not walked.
  if (!branch_walk_idle(*s.discriminant)) visit_mut_expr(*s.discriminant);
  for (SwitchCase& c : s.cases) {
    if (c.test && !branch_walk_idle(**c.test)) visit_mut_expr(**c.test);
    visit_mut_stmts(c.cons);
  }
  if (s.cases.empty()) return;
  for (const SwitchCase& c : s.cases)
    if (is_update(c.test)) return;
  for (const SwitchCase& c : s.cases) {
    if (c.test && utils::may_have_side_effects(**c.test, expr_ctx)) return;
    if (!does_nothing(c.cons)) return;
  }
  s.cases.clear();
}

Stmt BranchSimplifier::fold_switch(Stmt stmt) {
  SwitchStmt& sw = stmt.as<SwitchStmt>();
  const SourceSpan span = sw.span;
  for (const SwitchCase& c : sw.cases)
    if (is_update(c.test)) return stmt;
  if (sw.discriminant->is<UpdateExpr>() && sw.cases.size() != 1) return stmt;
  const bool matching = is_matching_literal(*sw.discriminant, expr_ctx);
  const size_t n = sw.cases.size();

  if (n == 0) {
    std::optional<Box<Expr>> r = discard_result(take_box(sw.discriminant), true, expr_ctx);
    if (r) return Stmt(ExprStmt{span, std::move(*r)});
    return Stmt(EmptyStmt{span});
  }

  bool lexical = false;
  for (const SwitchCase& c : sw.cases) lexical = lexical || any_lexical(c.cons);

  // Turns the switch into the code that runs from case `first` on: its body and the bodies
  // it falls into, cut at the first break. Nothing changes when that code holds a jump that
  // would go elsewhere once the switch is gone.
  auto fold_to_case = [&](size_t first) -> std::optional<Stmt> {
    if (lexical) return std::nullopt;
    size_t last = first;
    while (last + 1 < n && !ends_with_jump(sw.cases[last].cons)) ++last;
    for (size_t k = first; k <= last; ++k) {
      if (has_conditional_jump(sw.cases[k].cons, settled) || has_nested_break(sw.cases[k].cons, false, settled))
        return std::nullopt;
    }
    List<Stmt> body;
    for (size_t k = first; k <= last; ++k)
      for (Stmt& x : sw.cases[k].cons) body.push_back(std::move(x));
    cut_after_jump(body, false);
    std::vector<Ident> ids;
    for (size_t k = 0; k < n; ++k)
      if (k < first || k > last) append_var_ids(sw.cases[k].cons, ids);
    if (!ids.empty()) insert_after_directives(body, var_decl_stmt(var_decl_of(ids)));
    if (std::optional<Box<Expr>> r = discard_result(take_box(sw.discriminant), true, expr_ctx))
      insert_after_directives(body, Stmt(ExprStmt{SourceSpan(), std::move(*r)}));
    return revisited_block(std::move(body), span);
  };

  // A lone default case.
  if (n == 1 && !sw.cases[0].test) {
    if (std::optional<Stmt> r = fold_to_case(0)) return std::move(*r);
    return stmt;
  }

  // The case that runs: the first whose test is known to match, unless a test that cannot be
  // judged comes first.
  std::optional<size_t> selected, non_constant;
  for (size_t k = 0; k < n; ++k) {
    const SwitchCase& c = sw.cases[k];
    if (!c.test) continue;
    Cmp r = compare(**c.test, *sw.discriminant, expr_ctx);
    if (r == Cmp::Match) {
      selected = k;
      break;
    }
    if (r == Cmp::NonConstant) {
      non_constant = k;
      break;
    }
  }
  bool all_known = true;
  for (const SwitchCase& c : sw.cases) all_known = all_known && (!c.test || (*c.test)->is<Lit>());

  std::optional<size_t> target = selected;
  if (!selected && !non_constant && all_known && sw.discriminant->is<Lit>()) {
    for (size_t k = 0; k < n; ++k)
      if (!sw.cases[k].test) {
        target = k;
        break;
      }
  }
  if (target) {
    if (std::optional<Stmt> r = fold_to_case(*target)) return std::move(*r);
  }

  // General case: drop the cases that can neither match nor be fallen into.
  std::vector<Ident> dropped_ids;
  if (matching && !lexical) {
    List<SwitchCase> kept;
    kept.reserve(n);
    bool stopped = false;
    bool falls_in = false;  // the case before was kept and runs on into this one
    for (size_t k = 0; k < n; ++k) {
      SwitchCase& c = sw.cases[k];
      bool keep;
      if (non_constant && *non_constant <= k) {
        keep = true;
      } else if (selected && *selected <= k) {
        keep = !stopped || falls_in;
        if (keep && !stopped) stopped = ends_with_jump(c.cons);
      } else {
        keep = !is_str_null_num(c.test) || falls_in;
      }
      if (keep) {
        falls_in = !ends_with_jump(c.cons);
        kept.push_back(std::move(c));
      } else {
        falls_in = false;
        append_var_ids(c.cons, dropped_ids);
      }
    }
    sw.cases = std::move(kept);
  }
  auto with_dropped_ids = [&](Stmt result) -> Stmt {
    if (dropped_ids.empty()) return result;
    List<Stmt> out;
    out.push_back(var_decl_stmt(var_decl_of(dropped_ids)));
    out.push_back(std::move(result));
    return Stmt(BlockStmt{span, std::move(out)});
  };

  const size_t m = sw.cases.size();
  const bool default_last = m > 0 && !sw.cases.back().test;
  bool all_empty = true;
  for (const SwitchCase& c : sw.cases) all_empty = all_empty && (!c.test || c.cons.empty());
  // Every case falls into the final default: only its body runs. Tests after one that
  // matches would not run, so they must be free of effects to be dropped. (The searches of
  // the code run only where the cheaper conditions hold.)
  auto tests_pure = [&] {
    for (const SwitchCase& c : sw.cases)
      if (c.test && utils::may_have_side_effects(**c.test, expr_ctx)) return false;
    return true;
  };
  if (all_empty && default_last && !lexical && tests_pure() && !has_conditional_jump(sw.cases.back().cons, settled) &&
      !has_nested_break(sw.cases.back().cons, false, settled)) {
    List<Stmt> body = std::move(sw.cases.back().cons);
    if (cut_after_jump(body, false)) {
      if (std::optional<Box<Expr>> r = discard_result(take_box(sw.discriminant), true, expr_ctx))
        insert_after_directives(body, Stmt(ExprStmt{SourceSpan(), std::move(*r)}));
      return with_dropped_ids(revisited_block(std::move(body), span));
    }
    sw.cases.back().cons = std::move(body);
  }

  // Nothing can match: only the declarations remain.
  bool all_literal = m > 0;
  for (const SwitchCase& c : sw.cases) all_literal = all_literal && is_str_null_num(c.test);
  auto cond_jump = [&] {
    for (const SwitchCase& c : sw.cases)
      if (has_conditional_jump(c.cons, settled)) return true;
    return false;
  };
  if (matching && !selected && !non_constant && all_literal && !cond_jump()) {
    std::vector<Ident> ids;
    for (const SwitchCase& c : sw.cases) append_var_ids(c.cons, ids);
    ids.insert(ids.end(), dropped_ids.begin(), dropped_ids.end());
    if (ids.empty()) return Stmt(EmptyStmt{span});
    return var_decl_stmt(var_decl_of(ids));
  }
  if (m == 0 && matching) {
    // Every case was dropped: the discriminant is a pure literal, nothing runs.
    if (dropped_ids.empty()) return Stmt(EmptyStmt{span});
    return var_decl_stmt(var_decl_of(dropped_ids));
  }
  return with_dropped_ids(std::move(stmt));
}

}  // namespace zek::opt
