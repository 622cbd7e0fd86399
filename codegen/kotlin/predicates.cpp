// Questions the Kotlin printer asks about expressions: token joining under minify, marker
// calls, float literals, split huge objects. Chains are followed with loops.
#include <vector>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/line_breaking_comments.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

const Ident* as_ident(const Expr& e) { return e.get_if<Ident>(); }

// Gives null both when the callee is not an expression (such as super or import) and when it is
// some other expression than a member access. Parentheses are not looked through, so the marker
// tests below match just a direct `obj.name(...)`.
const MemberExpr* member_callee(const CallExpr& c) {
  const auto* callee = c.callee.get_if<Box<Expr>>();
  return callee ? (*callee)->get_if<MemberExpr>() : nullptr;
}

// A computed property such as `a["label"]` holds no Ident here and never matches.
bool prop_is(const MemberExpr& m, const Atom& name) {
  const auto* id = m.prop.get_if<Ident>();
  return id && id->sym == name;
}

// Declared ahead because this and starts_with_alnum call each other: an assignment or arrow can
// begin with a pattern, and a pattern can hold an expression.
bool pat_starts_with_alnum(const Pat& p);

// Member names the printer looks for on every call; atoms compare as one word. Made on first
// use, after the process's atom table exists.
const Atom& member_name(int which) {
  // The order is tied to the indexes 0, 1 and 2 passed by the accessors below; change both
  // together.
  static const Atom names[] = {Atom("toFloat"), Atom("getKotlinFunction"), Atom("label")};
  return names[which];
}
const Atom& name_to_float() { return member_name(0); }
const Atom& name_get_kotlin_function() { return member_name(1); }
const Atom& name_label() { return member_name(2); }

}  // namespace

// Matches the whole text, so "&&" and "&=" are not bitwise here.
bool is_bitwise_op_text(std::string_view op) {
  return op == "&" || op == "|" || op == "^" || op == "<<" || op == ">>" || op == ">>>";
}

// Tells whether the printed text would fuse with a keyword written right before it, by stepping to
// whatever prints first. For `a.b + c` it goes from the binary to its left side, then to the
// object `a`, and answers true, so minified output keeps the space in `return a.b+c`.
bool starts_with_alnum(const Expr& start) {
  const Expr* e = &start;
  while (true) {
    switch (e->kind()) {
      case ExprKind::Array: case ExprKind::Object: case ExprKind::Tpl: case ExprKind::Paren:
      case ExprKind::JSXEmpty: case ExprKind::JSXElement: case ExprKind::JSXFragment:
      case ExprKind::TsTypeAssertion: case ExprKind::PrivateName:
        return false;
      case ExprKind::Unary: {
        auto op = e->as<UnaryExpr>().op;
        return op == UnaryOperator::TypeOf || op == UnaryOperator::Void || op == UnaryOperator::Delete;
      }
      case ExprKind::Update: {
        const auto& u = e->as<UpdateExpr>();
        // A prefix form opens with its ++ or --, while a postfix one opens with its operand, so
        // the walk goes on there.
        if (u.prefix) return false;
        e = u.arg.get();
        continue;
      }
      case ExprKind::Bin: e = e->as<BinExpr>().left.get(); continue;
      case ExprKind::Cond: e = e->as<CondExpr>().test.get(); continue;
      case ExprKind::Assign: {
        const auto& l = e->as<AssignExpr>().left;
        if (const auto* x = l.get_if<Box<Expr>>()) {
          e = x->get();
          continue;
        }
        return pat_starts_with_alnum(*l.as<Box<Pat>>());
      }
      case ExprKind::Member: e = e->as<MemberExpr>().obj.get(); continue;
      case ExprKind::Call: {
        const auto& c = e->as<CallExpr>();
        const auto* callee = c.callee.get_if<Box<Expr>>();
        // super and import are words themselves.
        if (!callee) return true;
        e = callee->get();
        continue;
      }
      case ExprKind::Seq: {
        const auto& s = e->as<SeqExpr>();
        // Guards the read of the first element below.
        if (s.exprs.empty()) return false;
        e = s.exprs[0].get();
        continue;
      }
      case ExprKind::Lit: {
        const auto& l = e->as<Lit>();
        return !(l.is<Str>() || l.is<Regex>() || l.is<JSXText>());
      }
      case ExprKind::TaggedTpl: e = e->as<TaggedTpl>().tag.get(); continue;
      case ExprKind::Arrow: {
        const auto& a = e->as<ArrowExpr>();
        if (a.is_async) return true;
        // With no parameter or several the answer is false; a lone one is judged by its pattern,
        // so `x => x` gives true and `[a] => a` gives false.
        if (a.params.size() != 1) return false;
        return pat_starts_with_alnum(a.params[0]);
      }
      case ExprKind::TsConstAssertion: e = e->as<TsConstAssertion>().expr.get(); continue;
      case ExprKind::TsNonNull: e = e->as<TsNonNullExpr>().expr.get(); continue;
      case ExprKind::TsAs: e = e->as<TsAsExpr>().expr.get(); continue;
      case ExprKind::TsInstantiation: e = e->as<TsInstantiation>().expr.get(); continue;
      case ExprKind::TsSatisfies: e = e->as<TsSatisfiesExpr>().expr.get(); continue;
      case ExprKind::OptChain: {
        const auto& o = e->as<OptChainExpr>();
        // The base is either an optional call or a member access; `as` relies on there being no
        // third form.
        if (const auto* c = o.base->get_if<OptCall>()) e = c->callee.get();
        else e = o.base->as<MemberExpr>().obj.get();
        continue;
      }
      // Identifiers and other kinds not listed count as starting with a word. That is the cautious
      // answer: a wrong true costs one space, while a wrong false would join two tokens.
      default: return true;
    }
  }
}

namespace {
bool pat_starts_with_alnum(const Pat& p) {
  const Pat* cur = &p;
  while (true) {
    switch (cur->kind()) {
      case PatKind::Ident: case PatKind::Invalid: return true;
      case PatKind::Expr: return starts_with_alnum(*cur->as<Box<Expr>>());
      // A default value prints after its target, so only the left side matters.
      case PatKind::Assign: cur = cur->as<AssignPat>().left.get(); continue;
      default: return false;
    }
  }
}
}  // namespace

// The printer asks this for a minified `do`, where `do{` needs no space but `do x()` does.
bool stmt_starts_with_alnum(const Stmt& s) {
  if (s.is<BlockStmt>() || s.is<EmptyStmt>()) return false;
  if (const auto* e = s.get_if<ExprStmt>()) return starts_with_alnum(*e->expr);
  return true;
}

bool needs_space_before_operand(const UnaryExpr& u) {
  const Expr& a = *u.arg;
  if (u.op == UnaryOperator::Void || u.op == UnaryOperator::Delete) return starts_with_alnum(a);
  // Two equal signs in a row would read as one operator: `-` before `-x` would print as `--x`.
  // Mixed signs such as `-+x` are fine without a space.
  if (const auto* inner = a.get_if<UnaryExpr>()) {
    return (u.op == UnaryOperator::Minus && inner->op == UnaryOperator::Minus) ||
           (u.op == UnaryOperator::Plus && inner->op == UnaryOperator::Plus);
  }
  if (const auto* up = a.get_if<UpdateExpr>(); up && up->prefix) {
    return (u.op == UnaryOperator::Minus && up->op == UpdateOperator::MinusMinus) ||
           (u.op == UnaryOperator::Plus && up->op == UpdateOperator::PlusPlus);
  }
  // A negative literal brings its own minus sign, so it clashes just as a nested unary minus
  // would.
  if (const auto* l = a.get_if<Lit>(); l && l->is<Number>() && l->as<Number>().value < 0)
    return u.op == UnaryOperator::Minus;
  return false;
}

bool needs_space_before_rhs(const Expr& start, BinaryOperator op) {
  // The leftmost operand is what lands next to the operator: for `a - (-b * c)` the walk ends at
  // `-b`, and the answer is true for Sub.
  const Expr* e = &start;
  while (const auto* b = e->get_if<BinExpr>()) e = b->left.get();
  if (const auto* l = e->get_if<Lit>(); l && l->is<Number>()) {
    // signbit is also true for -0.0, which a comparison with zero would not catch.
    return std::signbit(l->as<Number>().value) && op == BinaryOperator::Sub;
  }
  if (const auto* up = e->get_if<UpdateExpr>(); up && up->prefix) {
    return (op == BinaryOperator::Sub && up->op == UpdateOperator::MinusMinus) ||
           (op == BinaryOperator::Add && up->op == UpdateOperator::PlusPlus);
  }
  if (const auto* u = e->get_if<UnaryExpr>()) {
    if (op == BinaryOperator::Add && u->op == UnaryOperator::Plus) return true;
    if (op == BinaryOperator::Sub && u->op == UnaryOperator::Minus) return true;
    // Keeps `<!--` from appearing in the output, since JavaScript can read that as the start of a
    // comment.
    if (u->op == UnaryOperator::Bang && (op == BinaryOperator::Lt || op == BinaryOperator::LShift)) {
      const auto* up = u->arg->get_if<UpdateExpr>();
      return up && up->op == UpdateOperator::MinusMinus;
    }
  }
  return false;
}

// Looks through binaries, calls and parentheses only; a name inside any other kind, such as an
// array or a member access, is not found. The explicit stack keeps long `a + b + c` chains from
// using up the call stack.
bool mentions_huge_object(const Expr& start) {
  std::vector<const Expr*> work{&start};
  while (!work.empty()) {
    const Expr* e = work.back();
    work.pop_back();
    switch (e->kind()) {
      case ExprKind::Bin: {
        const auto& b = e->as<BinExpr>();
        work.push_back(b.right.get());
        work.push_back(b.left.get());
        break;
      }
      case ExprKind::Call: {
        const auto& c = e->as<CallExpr>();
        // Counts down without letting the unsigned index wrap. Pushing in reverse, with the callee
        // last, makes the search run from left to right.
        for (size_t i = c.args.size(); i-- > 0;) work.push_back(c.args[i].expr.get());
        if (const auto* callee = c.callee.get_if<Box<Expr>>()) work.push_back(callee->get());
        break;
      }
      case ExprKind::Paren: work.push_back(e->as<ParenExpr>().expr.get()); break;
      case ExprKind::Ident:
        // A substring test, so names with a prefix or a number around the marker match too.
        if (e->as<Ident>().sym.str().find("__gen_hugeObject") != std::string_view::npos) return true;
        break;
      default: break;
    }
  }
  return false;
}

// Signs and parentheses may nest in any order: `-(+1)` passes, `~1` does not.
bool is_signed_num_lit(const Expr& start) {
  const Expr* e = &start;
  while (true) {
    if (const auto* u = e->get_if<UnaryExpr>()) {
      if (u->op != UnaryOperator::Minus && u->op != UnaryOperator::Plus) return false;
      e = u->arg.get();
    } else if (const auto* p = e->get_if<ParenExpr>()) {
      e = p->expr.get();
    } else {
      const auto* l = e->get_if<Lit>();
      return l && l->is<Number>();
    }
  }
}

// Returns the receiver with its signs and parentheses, so `(-1.5).toFloat()` gives `(-1.5)`. The
// pointer refers into the tree and is valid only as long as the tree is.
const Expr* is_float_literal_call(const CallExpr& c) {
  if (!c.args.empty()) return nullptr;
  const auto* m = member_callee(c);
  if (!m || !prop_is(*m, name_to_float()) || !is_signed_num_lit(*m->obj)) return nullptr;
  return m->obj.get();
}

const Expr* kotlin_function_ref_arg(const CallExpr& c) {
  if (c.args.empty()) return nullptr;
  const auto* m = member_callee(c);
  if (!m || !prop_is(*m, name_get_kotlin_function())) return nullptr;
  const auto* obj = as_ident(*m->obj);
  // A prefix test: longer names that begin with these ten letters match as well, unlike the exact
  // comparison in label_call_parts.
  if (!obj || obj->sym.str().size() < 10 || !obj->sym.str().starts_with("ZEKAndroid")) return nullptr;
  return c.args[0].expr.get();
}

// Splits a returned marker call for emit_return: `ZEKAndroid.label("run", x)` yields the label
// `run` and the value `x`, printed as `return@run x`.
std::optional<LabelCallParts> label_call_parts(const Expr& e) {
  const auto* c = e.get_if<CallExpr>();
  if (!c) return std::nullopt;
  const auto* m = member_callee(*c);
  if (!m || !prop_is(*m, name_label())) return std::nullopt;
  const auto* obj = as_ident(*m->obj);
  if (!obj || obj->sym.str() != "ZEKAndroid") return std::nullopt;
  // A label call without a string label is no label call: the return keeps it as its value.
  if (c->args.empty() || c->args[0].spread) return std::nullopt;
  const auto* lit = c->args[0].expr->get_if<Lit>();
  if (!lit || !lit->is<Str>()) return std::nullopt;
  LabelCallParts parts;
  parts.label = lit->as<Str>().value.str();
  // Arguments after the second are ignored.
  if (c->args.size() > 1) parts.value = c->args[1].expr.get();
  return parts;
}

// Without a comment store the answer is false, and the store is not dereferenced.
bool KotlinEmitter::has_newline_leading_comment(const Expr& start) const {
  // Every comment this printer writes ends its line, a block comment included, so any
  // comment before the value would part it from "return" or "throw" (a bare return in
  // Kotlin): the value is wrapped in parentheses.
  return comments_ && has_line_breaking_comment(*comments_, start, true);
}

}  // namespace zek::codegen::kotlin
