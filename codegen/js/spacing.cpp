/*
 * Tells from the syntax tree, before any text is written, whether two neighbouring tokens would
 * join if no space stood between them. One walk follows what is printed first, a second what is
 * printed last, and the operator checks compare a sign with the sign its operand begins with.
 * Expressions and patterns hand over to each other on the first walk, each time with a child node,
 * so it ends. The functions keep no state, and the statement printer consults them only when
 * minifying, since otherwise it writes the space anyway.
 */
#include "codegen/js/spacing.h"

#include <cmath>

namespace zek::codegen {

using namespace zek::ast;

// Follows the first printed operand in a loop, so long chains need no recursion.
bool expr_starts_with_word_char(const Expr& start) {
  const Expr* e = &start;
  for (;;) {
    switch (e->kind()) {
      case Expr::Kind::This: case Expr::Kind::Fn: case Expr::Kind::SuperProp: case Expr::Kind::New:
      case Expr::Kind::Ident: case Expr::Kind::Class: case Expr::Kind::Yield: case Expr::Kind::MetaProp:
      case Expr::Kind::Await: case Expr::Kind::JSXMember: case Expr::Kind::JSXNamespacedName:
      case Expr::Kind::Invalid: case Expr::Kind::ZekIfExpr: case Expr::Kind::ObjectOf:
        return true;
      case Expr::Kind::Array: case Expr::Kind::Object: case Expr::Kind::Tpl: case Expr::Kind::Paren:
      case Expr::Kind::JSXEmpty: case Expr::Kind::JSXElement: case Expr::Kind::JSXFragment:
      case Expr::Kind::TsTypeAssertion: case Expr::Kind::PrivateName:
        return false;
      case Expr::Kind::Unary: {
        UnaryOperator op = e->as<UnaryExpr>().op;
        return op == UnaryOperator::TypeOf || op == UnaryOperator::Void || op == UnaryOperator::Delete;
      }
      case Expr::Kind::Update: {
        const UpdateExpr& u = e->as<UpdateExpr>();
        if (u.prefix) return false;
        e = u.arg.get();
        continue;
      }
      case Expr::Kind::Bin: e = e->as<BinExpr>().left.get(); continue;
      // The target is printed first: `[a]=b` begins with its pattern's bracket, `a.b=c` with the
      // `a` of its target expression.
      case Expr::Kind::Assign: {
        const AssignLeft& l = e->as<AssignExpr>().left;
        if (const auto* p = l.get_if<Box<Pat>>()) return pat_starts_with_word_char(**p);
        e = l.as<Box<Expr>>().get();
        continue;
      }
      case Expr::Kind::Member: e = e->as<MemberExpr>().obj.get(); continue;
      case Expr::Kind::Cond: e = e->as<CondExpr>().test.get(); continue;
      case Expr::Kind::Call: {
        const CallTarget& c = e->as<CallExpr>().callee;
        // A callee that is no expression is a keyword, as in `super(...)`.
        if (!c.is<Box<Expr>>()) return true;
        e = c.as<Box<Expr>>().get();
        continue;
      }
      case Expr::Kind::Seq: {
        const SeqExpr& s = e->as<SeqExpr>();
        // Guards `front()`, which an empty list must not reach.
        if (s.exprs.empty()) return false;
        e = s.exprs.front().get();
        continue;
      }
      // Strings and regular expressions open with punctuation. A number counts without a look at
      // its text, so one written `.5` gets a space too, which does no harm.
      case Expr::Kind::Lit: {
        Lit::Kind k = e->as<Lit>().kind();
        return k == Lit::Kind::Bool || k == Lit::Kind::Null || k == Lit::Kind::Num || k == Lit::Kind::BigInt;
      }
      case Expr::Kind::TaggedTpl: e = e->as<TaggedTpl>().tag.get(); continue;
      case Expr::Kind::Arrow: {
        const ArrowExpr& a = e->as<ArrowExpr>();
        if (a.is_async) return true;
        // A lone parameter can stand without parentheses, as in `return a=>a`; none or several
        // begin with "(", as in `return(a,b)=>a`.
        if (a.params.size() == 1) return pat_starts_with_word_char(a.params.front());
        return false;
      }
      case Expr::Kind::TsConstAssertion: e = e->as<TsConstAssertion>().expr.get(); continue;
      case Expr::Kind::TsNonNull: e = e->as<TsNonNullExpr>().expr.get(); continue;
      case Expr::Kind::TsAs: e = e->as<TsAsExpr>().expr.get(); continue;
      case Expr::Kind::TsInstantiation: e = e->as<TsInstantiation>().expr.get(); continue;
      case Expr::Kind::TsSatisfies: e = e->as<TsSatisfiesExpr>().expr.get(); continue;
      case Expr::Kind::OptChain: {
        const OptChainTarget& b = *e->as<OptChainExpr>().base;
        if (const auto* c = b.get_if<OptCall>()) e = c->callee.get();
        else e = b.as<MemberExpr>().obj.get();
        continue;
      }
    }
    // Reached only by kinds with no case above, as `continue` goes on with the loop. A new kind
    // that begins with a word needs a case, or the keyword before it runs into it.
    return false;
  }
}

bool pat_starts_with_word_char(const Pat& start) {
  const Pat* p = &start;
  for (;;) {
    switch (p->kind()) {
      case Pat::Kind::Ident: case Pat::Kind::Invalid: return true;
      case Pat::Kind::Array: case Pat::Kind::Rest: case Pat::Kind::Object: return false;
      case Pat::Kind::Assign: p = p->as<AssignPat>().left.get(); continue;
      case Pat::Kind::Expr: return expr_starts_with_word_char(*p->as<Box<Expr>>());
    }
    return false;
  }
}

// Gives `else{` but `else return`: whatever is no block, empty statement or expression counts as
// beginning with a word.
bool stmt_starts_with_word_char(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::Block: case Stmt::Kind::Empty: return false;
    case Stmt::Kind::Expr: return expr_starts_with_word_char(*s.as<ExprStmt>().expr);
    default: return true;
  }
}

namespace {
// Tests the sign bit because `value < 0` misses -0, whose text also begins with "-".
bool is_negative_number(const Expr& e) {
  const Lit* l = e.get_if<Lit>();
  return l && l->is<Number>() && std::signbit(l->as<Number>().value);
}
}  // namespace

// A word operator needs the space before a word (`typeof x`, but `typeof[x]`); a sign needs it
// only before the same sign.
bool needs_space_before_operand(const UnaryExpr& u) {
  if (u.op == UnaryOperator::TypeOf || u.op == UnaryOperator::Void || u.op == UnaryOperator::Delete) {
    return expr_starts_with_word_char(*u.arg);
  }
  const Expr& a = *u.arg;
  // `-(-x)` must become `- -x`, as `--x` is a decrement; `-+x` can stay joined.
  if (const auto* inner = a.get_if<UnaryExpr>()) {
    return (u.op == UnaryOperator::Minus && inner->op == UnaryOperator::Minus) ||
           (u.op == UnaryOperator::Plus && inner->op == UnaryOperator::Plus);
  }
  if (const auto* up = a.get_if<UpdateExpr>(); up && up->prefix) {
    return (u.op == UnaryOperator::Minus && up->op == UpdateOperator::MinusMinus) ||
           (u.op == UnaryOperator::Plus && up->op == UpdateOperator::PlusPlus);
  }
  if (is_negative_number(a)) return u.op == UnaryOperator::Minus;
  return false;
}

// For operators other than `-`, `+`, `<` and `<<` the result is always false. The loop finds the
// leftmost operand, since in `a- -b*c` the sign that matters belongs to `-b`, not to the product.
bool needs_space_before_rhs(const Expr& right, BinaryOperator op) {
  const Expr* r = &right;
  while (const auto* b = r->get_if<BinExpr>()) r = b->left.get();
  if (is_negative_number(*r)) return op == BinaryOperator::Sub;
  if (const auto* up = r->get_if<UpdateExpr>(); up && up->prefix) {
    return (op == BinaryOperator::Sub && up->op == UpdateOperator::MinusMinus) ||
           (op == BinaryOperator::Add && up->op == UpdateOperator::PlusPlus);
  }
  if (const auto* u = r->get_if<UnaryExpr>()) {
    // Without the space, `a<!--b` would hold `<!--`, which scripts can read as the start of a
    // comment.
    if (u->op == UnaryOperator::Bang) {
      const auto* up = u->arg->get_if<UpdateExpr>();
      return (op == BinaryOperator::Lt || op == BinaryOperator::LShift) && up &&
             up->op == UpdateOperator::MinusMinus;
    }
    return (op == BinaryOperator::Add && u->op == UnaryOperator::Plus) ||
           (op == BinaryOperator::Sub && u->op == UnaryOperator::Minus);
  }
  return false;
}

namespace {
// False only for a sure closing bracket or quote. Other literals stay true, as a regular
// expression may end with its flags, and so do calls, at the cost of a spare space.
bool expr_ends_with_word_char(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Array: case Expr::Kind::Object: case Expr::Kind::Paren: return false;
    case Expr::Kind::Lit: return !e.as<Lit>().is<Str>();
    case Expr::Kind::Member: return !e.as<MemberExpr>().prop.is<ComputedPropName>();
    default: return true;
  }
}
}  // namespace

bool pat_ends_with_word_char(const Pat& start) {
  const Pat* p = &start;
  for (;;) {
    switch (p->kind()) {
      case Pat::Kind::Rest: p = p->as<RestPat>().arg.get(); continue;
      case Pat::Kind::Array: case Pat::Kind::Object: return false;
      // The default value is printed last, so it decides: `a=[]` ends with a bracket, `a=b` with a
      // word.
      case Pat::Kind::Assign: return expr_ends_with_word_char(*p->as<AssignPat>().right);
      case Pat::Kind::Expr: return expr_ends_with_word_char(*p->as<Box<Expr>>());
      case Pat::Kind::Ident: case Pat::Kind::Invalid: return true;
    }
    return true;
  }
}

// Only the end of the last declarator counts: `for(var[a]of b)` needs no space, `for(var a of b)`
// does. With no declarator the answer is true, which also keeps `back()` off an empty list.
bool for_head_ends_with_word_char(const ForHead& h) {
  if (const auto* p = h.get_if<Box<Pat>>()) return pat_ends_with_word_char(**p);
  const VarDecl& v = *h.as<Box<VarDecl>>();
  if (v.decls.empty()) return true;
  const VarDeclarator& last = v.decls.back();
  if (!last.init) return pat_ends_with_word_char(last.name);
  return expr_ends_with_word_char(**last.init);
}

}  // namespace zek::codegen
