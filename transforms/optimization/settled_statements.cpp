#include "transforms/optimization/settled_statements.h"

#include <algorithm>

#include "ast/span.h"

namespace zek::opt {

using namespace zek::ast;

namespace {

// Whether the branch simplifier's discarding of an expression statement's result keeps the
// expression as it stands (the kinds it rewrites are taken as changed).
bool result_kept(const Expr& e, const ExprContext& ctx) {
  switch (e.kind()) {
    case Expr::Kind::Lit: return e.as<Lit>().is<Str>();
    case Expr::Kind::Paren:
    case Expr::Kind::Fn:
    case Expr::Kind::Unary:
    case Expr::Kind::Bin:
    case Expr::Kind::Array:
    case Expr::Kind::Object:
    case Expr::Kind::Tpl:
    case Expr::Kind::TaggedTpl:
    case Expr::Kind::Seq: return false;
    case Expr::Kind::Assign: {
      // x = x may go.
      const AssignExpr& a = e.as<AssignExpr>();
      if (a.op != AssignOperator::Assign) return true;
      const Box<Pat>* p = a.left.get_if<Box<Pat>>();
      const BindingIdent* left = p ? (*p)->get_if<BindingIdent>() : nullptr;
      const Ident* right = a.right->get_if<Ident>();
      return !(left && right && left->id.sym == right->sym && left->id.span.ctxt == right->span.ctxt);
    }
    case Expr::Kind::Call: {
      const Box<Expr>* callee = e.as<CallExpr>().callee.get_if<Box<Expr>>();
      return !callee || !utils::is_side_effect_free_callee(**callee, ctx);
    }
    case Expr::Kind::New: {
      const NewExpr& n = e.as<NewExpr>();
      return !n.callee->is<Ident>() || !utils::is_side_effect_free_callee(*n.callee, ctx);
    }
    default: return true;
  }
}

bool empty_pattern(const Pat& p) {
  if (const ObjectPat* o = p.get_if<ObjectPat>()) return o->props.empty();
  if (const ArrayPat* a = p.get_if<ArrayPat>()) return a->elems.empty();
  return false;
}

}  // namespace

bool SettledStatements::settled_shape(const Stmt& s) const {
  switch (s.kind()) {
    case Stmt::Kind::Expr: return result_kept(*s.as<ExprStmt>().expr, ctx_);
    case Stmt::Kind::Decl: {
      const Box<VarDecl>* v = s.as<Decl>().get_if<Box<VarDecl>>();
      if (!v || (*v)->decls.empty()) return false;
      for (const VarDeclarator& d : (*v)->decls)
        if (empty_pattern(d.name)) return false;
      return true;
    }
    case Stmt::Kind::Return:
    case Stmt::Kind::Throw: return true;
    default: return false;
  }
}

void SettledStatements::note(const Stmt& s) {
  const SourceSpan span = note_span(s);
  if (span.is_generated() || !may_be_noted(s)) return;
  notes_.push_back(Note{&s, span.lo.value, span.hi.value, static_cast<uint32_t>(s.kind())});
}

// Flattened: the note is added in place, without a call for each statement noted.
[[gnu::flatten]] void SettledStatements::note_if_settled(const Stmt& s) {
  // The kind is looked at once, and the span read from the statement itself (as note_span
  // reads it).
  SourceSpan span;
  switch (s.kind()) {
    case Stmt::Kind::Expr: {
      const ExprStmt& es = s.as<ExprStmt>();
      if (!result_kept(*es.expr, ctx_)) return;
      span = es.span;
      break;
    }
    case Stmt::Kind::Decl: {
      const Box<VarDecl>* v = s.as<Decl>().get_if<Box<VarDecl>>();
      if (!v || (*v)->decls.empty()) return;
      for (const VarDeclarator& d : (*v)->decls)
        if (empty_pattern(d.name)) return;
      span = (*v)->span;
      break;
    }
    case Stmt::Kind::Return: span = s.as<ReturnStmt>().span; break;
    case Stmt::Kind::Throw: span = s.as<ThrowStmt>().span; break;
    default: return;
  }
  if (span.is_generated()) return;
  notes_.push_back(Note{&s, span.lo.value, span.hi.value, static_cast<uint32_t>(s.kind())});
}

bool SettledStatements::take_slow(const Stmt& s) {
  const uint32_t lo = note_span(s).lo.value;
  if (next_ > 0 && lo <= notes_[next_ - 1].lo) {
    // Asked again (a block the branch simplifier built from visited statements is visited
    // once more), or met after a statement further on: the notes behind are in source order,
    // and searched.
    auto it = std::upper_bound(notes_.begin(), notes_.begin() + static_cast<std::ptrdiff_t>(next_), lo,
                               [](uint32_t v, const Note& n) { return v < n.lo; });
    for (; it != notes_.begin() && (it - 1)->lo == lo; --it)
      if (matches(*(it - 1), s)) return true;
    return false;
  }
  // Notes of statements that start before this one were not asked for in their turn.
  while (next_ < notes_.size() && notes_[next_].lo < lo) ++next_;
  if (next_ == notes_.size() || !matches(notes_[next_], s)) return false;
  ++next_;
  return true;
}

bool SettledStatements::noted(const Stmt& s) const {
  const SourceSpan span = note_span(s);
  const uint32_t lo = span.lo.value;
  auto same = [&](const Note& n) {
    return n.at == &s && n.lo == lo && n.hi == span.hi.value && n.kind == static_cast<uint32_t>(s.kind());
  };
  // Most statements asked about were taken a moment ago: their notes are right behind the
  // next one.
  size_t i = next_;
  for (int steps = 0; i > 0 && steps < 4 && notes_[i - 1].lo >= lo; ++steps, --i)
    if (notes_[i - 1].lo == lo && same(notes_[i - 1])) return true;
  auto it = std::lower_bound(notes_.begin(), notes_.end(), lo, [](const Note& n, uint32_t v) { return n.lo < v; });
  for (; it != notes_.end() && it->lo == lo; ++it)
    if (same(*it)) return true;
  return false;
}

bool SettledStatements::holds(const Stmt& s) const {
  for (const Note& n : notes_)
    if (matches(n, s)) return true;
  return false;
}

bool SettledStatements::same_context(const ExprContext& other) const {
  return ctx_.pure_names == other.pure_names && ctx_.unresolved_context == other.unresolved_context &&
         ctx_.unresolved_refs_are_pure == other.unresolved_refs_are_pure &&
         ctx_.assume_no_side_effects == other.assume_no_side_effects;
}

}  // namespace zek::opt
