#include "transforms/optimization/expr_simplifier.h"

#include <cmath>
#include <limits>

#include <absl/container/inlined_vector.h>

#include "common/diagnostics.h"
#include "ast/fetch_ahead.h"
#include "ast/held_top.h"
#include "ast/span.h"
#include "common/numbers.h"
#include "common/scoped.h"
#include "utils/case_and_path.h"
#include "utils/side_effects.h"

namespace zek::opt {

using namespace zek::ast;
using utils::Purity;
using utils::StaticType;

namespace {

bool is_member_or_eval(const Expr& e) { return e.is<MemberExpr>() || is_ident_named(e, "eval"); }

Box<Expr> zero_lit() { return num_lit(0, SourceSpan()); }

bool is_zero_lit(const Expr& e) {
  double v;
  return is_num_lit(e, &v) && v == 0 && !std::signbit(v);
}

// Replaces `e` by the expression in `inner` (which `e` owns).
void replace_with(Expr& e, Box<Expr>& inner) {
  Expr taken = std::move(*inner);
  e = std::move(taken);
}

void replace_with(Expr& e, Box<Expr>&& node) {
  Expr taken = std::move(*node);
  e = std::move(taken);
}

// The number literal `e` is, if it is one.
const Number* number_lit(const Expr& e) {
  const Lit* l = e.get_if<Lit>();
  return l ? l->get_if<Number>() : nullptr;
}

bool is_integral(double v) { return std::isfinite(v) && v - std::trunc(v) == 0; }

// The number text whose length decides whether a fold pays off.
size_t number_text_length(double v) {
  if (std::isnan(v)) return 3;
  if (std::isinf(v)) return v > 0 ? 3 : 4;
  // A whole number below 2^53 prints as its decimal digits (and a sign): counted without
  // formatting it, as most folded numbers are.
  if (const double a = std::fabs(v); a < 9007199254740992.0 && a == std::trunc(a)) {
    size_t digits = 1;
    for (auto n = static_cast<uint64_t>(a); n >= 10; n /= 10) ++digits;
    return digits + (std::signbit(v) ? 1 : 0);
  }
  return number_display(v).size();
}

// Calls `f` with each code point of a string value held as (generalised) UTF-8, lone
// surrogates included. False when the bytes are not well-formed.
template <typename F>
bool each_code_point(std::string_view s, F&& f) {
  size_t i = 0;
  while (i < s.size()) {
    auto b0 = static_cast<unsigned char>(s[i]);
    char32_t c;
    int len;
    if (b0 < 0x80) c = b0, len = 1;
    else if (b0 >= 0xC0 && b0 < 0xE0) c = b0 & 0x1F, len = 2;
    else if (b0 >= 0xE0 && b0 < 0xF0) c = b0 & 0x0F, len = 3;
    else if (b0 >= 0xF0 && b0 < 0xF5) c = b0 & 0x07, len = 4;
    else return false;
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      c = (c << 6) | (b & 0x3F);
    }
    i += len;
    f(c);
  }
  return true;
}

// The UTF-16 code units of a string value held as (generalised) UTF-8. Lone surrogates are
// kept as such. Nothing when the bytes are not well-formed.
std::optional<std::u16string> utf16_units(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  const bool ok = each_code_point(s, [&](char32_t c) {
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  });
  if (!ok) return std::nullopt;
  return out;
}

// How many code units utf16_units would make, without making them.
std::optional<size_t> utf16_length(std::string_view s) {
  size_t units = 0;
  if (!each_code_point(s, [&](char32_t c) { units += c >= 0x10000 ? 2 : 1; })) return std::nullopt;
  return units;
}

bool is_surrogate(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }

std::string utf8_of_unit(char16_t u) {
  std::string out;
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
  return out;
}

// JavaScript's `**`, which differs from C's pow where the exponent is NaN (1 ** NaN is NaN)
// and where a base of magnitude 1 meets an infinite exponent (NaN as well).
double js_pow(double base, double exponent) {
  if (std::isnan(exponent)) return std::numeric_limits<double>::quiet_NaN();
  if (std::fabs(base) == 1 && std::isinf(exponent)) return std::numeric_limits<double>::quiet_NaN();
  return std::pow(base, exponent);
}

bool is_numberish(std::optional<StaticType> t) {
  return t == StaticType::Undefined || t == StaticType::Null || t == StaticType::Boolean || t == StaticType::Number;
}

}  // namespace

ExprSimplifier::ExprSimplifier(HygieneMark unresolved_mark, ExprSimplifierConfig cfg)
    : expr_ctx(make_expr_context(unresolved_mark, cfg.pure_names, cfg.assume_pure)), config(std::move(cfg)) {}

// ---------------------------------------------------------------------------------------
// Walk

// Statement lists start fresh: flags set around an enclosing expression never reach the
// statements of a nested function, arrow or block.
void ExprSimplifier::visit_mut_module_items(List<ModuleItem>& items) {
  walk_module_items(items, [](size_t) {});
}

void ExprSimplifier::walk_module_items(List<ModuleItem>& items, absl::FunctionRef<void(size_t)> after_item) {
  visit::prime_walk(*this);
  if (settled_out && !settled_out->same_context(expr_ctx)) settled_out = nullptr;
  if (settled_out && !items.empty()) {
    const SourceSpan first = span_of(items.front()), last = span_of(items.back());
    if (!first.is_generated() && !last.is_generated() && last.hi.value > first.lo.value)
      settled_out->reserve_for_source(last.hi.value - first.lo.value);
  }
  FlagScope m(is_modifying, false);
  FlagScope c(in_callee, false);
  // The nodes the folds replace are freed as one drop: what they owe their memory chunks is
  // settled once, not after each of them.
  DropBatch batch;
  // The list's default walk: each item through a call of its method. The next item's subtree
  // is fetched while this one is walked (ast/fetch_ahead.h): on a module larger than the
  // caches the walk otherwise waits on every node in turn.
  ast::FetchedRange fetched;
  ast::ListFetch<List<ModuleItem>> fetch(fetched, items);
  for (size_t i = 0; i < items.size(); ++i) {
    fetch.before(i);
    visit::visit_mut_with(items[i], static_cast<visit::VisitMut&>(*this));
    after_item(i);
  }
  // A nested module body is a statement list of the statement around it.
  unsettled_ = true;
}

void ExprSimplifier::visit_mut_stmts(List<Stmt>& stmts) {
  FlagScope m(is_modifying, false);
  FlagScope c(in_callee, false);
  const uint32_t level = walk_state.depth;
  if (!settled_out) {
    // The list's default walk: each statement through a call of its method.
    visit::prime_walk(*this);
    for (Stmt& s : stmts) walk_stmt(s, level + 1, true);
    walk_state.depth = level;
    return;
  }
  for (Stmt& s : stmts) {
    unsettled_ = false;
    walk_stmt(s, level, false);
    if (!unsettled_ && !walk_state.too_deep) settled_out->note_if_settled(s);
  }
  walk_state.depth = level;
  // A statement holding a list is never settled: the branch simplifier folds every list.
  unsettled_ = true;
}

// Expression and return statements and variable declarations (most statements) go straight to
// this pass's methods, at the levels the generic walk would enter them; the rest take it.
void ExprSimplifier::walk_stmt(Stmt& s, uint32_t level, bool called) {
  if (walks_directly(level)) {
    switch (s.kind()) {
      // Their walk calls nothing of this pass.
      case Stmt::Kind::Empty:
      case Stmt::Kind::Break:
      case Stmt::Kind::Continue: return;
      case Stmt::Kind::Expr:
        walk_state.depth = level + 1;
        visit_mut_expr_stmt(s.as<ExprStmt>());
        return;
      case Stmt::Kind::Return:
        walk_state.depth = level + 1;
        visit_mut_return_stmt(s.as<ReturnStmt>());
        return;
      case Stmt::Kind::Decl:
        // The declaration's method, the variable declaration's, its list's, then each
        // declarator's.
        if (Box<VarDecl>* v = s.as<Decl>().get_if<Box<VarDecl>>(); v && *v) {
          walk_state.depth = level + 4;
          for (VarDeclarator& d : (*v)->decls) visit_mut_var_declarator(d);
          return;
        }
        break;
      case Stmt::Kind::Block:
        // The block's method, then its list's.
        walk_state.depth = level + 2;
        visit_mut_stmts(s.as<BlockStmt>().stmts);
        return;
      case Stmt::Kind::If: {
        // The test and the branch taken one level down, the other branch in place.
        IfStmt& f = s.as<IfStmt>();
        if (!f.test || !f.cons || (f.alt && !*f.alt)) break;
        --frames_left_;
        walk_child(*f.test, level + 1, true);
        walk_stmt(*f.cons, level + 1, true);
        if (f.alt) walk_stmt(**f.alt, level, false);
        ++frames_left_;
        return;
      }
      case Stmt::Kind::While: {
        WhileStmt& w = s.as<WhileStmt>();
        if (!w.test || !w.body) break;
        --frames_left_;
        walk_child(*w.test, level + 1, true);
        walk_stmt(*w.body, level, false);
        ++frames_left_;
        return;
      }
      case Stmt::Kind::DoWhile: {
        DoWhileStmt& d = s.as<DoWhileStmt>();
        if (!d.test || !d.body) break;
        --frames_left_;
        walk_child(*d.test, level + 1, true);
        walk_stmt(*d.body, level, false);
        ++frames_left_;
        return;
      }
      default: break;
    }
  }
  if (called) {
    walk_state.depth = level - 1;
    visit::visit_mut_with(s, static_cast<visit::VisitMut&>(*this));
  } else {
    walk_state.depth = level;
    visit_mut_stmt(s);
  }
}

void ExprSimplifier::visit_mut_for_in_stmt(ForInStmt& s) {
  {
    FlagScope m(is_modifying, true);
    visit::visit_mut_with(s.left, *this);
  }
  walk_expr(*s.right);
  visit_mut_stmt(*s.body);
}

void ExprSimplifier::visit_mut_for_of_stmt(ForOfStmt& s) {
  {
    FlagScope m(is_modifying, true);
    visit::visit_mut_with(s.left, *this);
  }
  walk_expr(*s.right);
  visit_mut_stmt(*s.body);
}

// The operand of delete is a reference; nothing inside it is touched.
void ExprSimplifier::visit_mut_unary_expr(UnaryExpr& u) {
  if (u.op == UnaryOperator::Delete) return;
  // The operand is the one child walked: visited straight, and not at all when plain.
  if (!u.arg) [[unlikely]] return visit::visit_mut_children_with(u, *this);
  if (!walk_idle(*u.arg)) walk_expr(*u.arg);
}

void ExprSimplifier::visit_mut_update_expr(UpdateExpr& u) {
  FlagScope m(is_modifying, true);
  if (!u.arg) [[unlikely]] return visit::visit_mut_children_with(u, *this);
  if (!walk_idle(*u.arg)) walk_expr(*u.arg);
}

template <Expr::Kind K>
void ExprSimplifier::fold_kind(Expr& e) {
  if constexpr (K == Expr::Kind::Array) {
    fold_array(e.as<ArrayLit>());
  } else if constexpr (K == Expr::Kind::Object) {
    fold_object(e.as<ObjectLit>());
  } else if constexpr (K == Expr::Kind::Unary) {
    fold_unary(e);
  } else if constexpr (K == Expr::Kind::Cond) {
    fold_cond(e);
  } else if constexpr (K == Expr::Kind::Paren) {
    Box<Expr>& inner = e.as<ParenExpr>().expr;
    if (!inner->is<BinExpr>() && !inner->is<TsAsExpr>()) replace_with(e, inner);
  } else if constexpr (K == Expr::Kind::Seq) {
    List<Box<Expr>>& xs = e.as<SeqExpr>().exprs;
    if (xs.size() == 1) replace_with(e, xs[0]);
  } else if constexpr (K == Expr::Kind::Bin) {
    // Every fold of an operator needs the value of its right operand: an operator whose
    // right operand is a name, a call or a member read (most) is left at once.
    if (may_have_known_value(*e.as<BinExpr>().right)) fold_bin(e);
  } else if constexpr (K == Expr::Kind::Member) {
    // Only reads of array, string and object literals fold; most objects are something else.
    const Expr& o = *e.as<MemberExpr>().obj;
    const Lit* l = o.get_if<Lit>();
    if (o.is<ArrayLit>() || o.is<ObjectLit>() || (l && l->is<Str>())) fold_member(e);
  }
}

void ExprSimplifier::fold(Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Array: return fold_kind<Expr::Kind::Array>(e);
    case Expr::Kind::Object: return fold_kind<Expr::Kind::Object>(e);
    case Expr::Kind::Unary: return fold_kind<Expr::Kind::Unary>(e);
    case Expr::Kind::Cond: return fold_kind<Expr::Kind::Cond>(e);
    case Expr::Kind::Paren: return fold_kind<Expr::Kind::Paren>(e);
    case Expr::Kind::Seq: return fold_kind<Expr::Kind::Seq>(e);
    case Expr::Kind::Bin: return fold_kind<Expr::Kind::Bin>(e);
    case Expr::Kind::Member: return fold_kind<Expr::Kind::Member>(e);
    default: return;
  }
}

// ---------------------------------------------------------------------------------------
// The pass's own walk of expressions
//
// It stands for the generic walk of this pass (its defaults and hooks as they are): the
// assertions below fail when the pass overrides a method whose default it takes for granted.
static_assert(std::is_same_v<decltype(&ExprSimplifier::visit_mut_expr), void (visit::VisitMut::*)(Expr&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_bin_expr), void (visit::VisitMut::*)(BinExpr&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_paren_expr), void (visit::VisitMut::*)(ParenExpr&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_cond_expr), void (visit::VisitMut::*)(CondExpr&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_member_expr), void (visit::VisitMut::*)(MemberExpr&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_member_key), void (visit::VisitMut::*)(MemberKey&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_computed_prop_name),
                             void (visit::VisitMut::*)(ComputedPropName&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_array_lit), void (visit::VisitMut::*)(ArrayLit&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_expr_or_spread), void (visit::VisitMut::*)(ExprOrSpread&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_ident), void (visit::VisitMut::*)(Ident&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_lit), void (visit::VisitMut::*)(Lit&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_this_expr), void (visit::VisitMut::*)(ThisExpr&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_span), void (visit::VisitMut::*)(SourceSpan&)> &&
              std::is_same_v<decltype(&ExprSimplifier::enter_expr), void (visit::VisitMut::*)(Expr&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_stmt), void (visit::VisitMut::*)(Stmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_decl), void (visit::VisitMut::*)(Decl&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_var_decl), void (visit::VisitMut::*)(VarDecl&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_var_declarators),
                             void (visit::VisitMut::*)(List<VarDeclarator>&)> &&
              std::is_same_v<decltype(&ExprSimplifier::enter_stmt), void (visit::VisitMut::*)(Stmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::leave_stmt), void (visit::VisitMut::*)(Stmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_empty_stmt), void (visit::VisitMut::*)(EmptyStmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_break_stmt), void (visit::VisitMut::*)(BreakStmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_continue_stmt), void (visit::VisitMut::*)(ContinueStmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_opt_ident), void (visit::VisitMut::*)(Opt<Ident>&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_block_stmt), void (visit::VisitMut::*)(BlockStmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_if_stmt), void (visit::VisitMut::*)(IfStmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_while_stmt), void (visit::VisitMut::*)(WhileStmt&)> &&
              std::is_same_v<decltype(&ExprSimplifier::visit_mut_do_while_stmt), void (visit::VisitMut::*)(DoWhileStmt&)>,
              "ExprSimplifier::walk and walk_stmt stand for default walks that the pass no longer keeps");

void ExprSimplifier::walk_generic(Expr& e, uint32_t level, bool called) {
  if (called) {
    // The call's own method: the guard and the level counted as the generic walk counts them.
    walk_state.depth = level - 1;
    visit::visit_mut_with(e, static_cast<visit::VisitMut&>(*this));
  } else {
    walk_state.depth = level;
    visit_mut_expr(e);
  }
}

void ExprSimplifier::walk(Expr& e, uint32_t level, bool called) {
  if (!walks_directly(level)) return walk_generic(e, level, called);
  --frames_left_;
  struct FrameBack {
    int& frames;
    ~FrameBack() { ++frames; }
  } back{frames_left_};
  switch (e.kind()) {
    // Their walk calls nothing of this pass.
    case Expr::Kind::Ident:
    case Expr::Kind::This:
    case Expr::Kind::Lit: return;
    case Expr::Kind::Bin:
      if (!walk_chain(e, level)) return walk_generic(e, level, called);
      leave_kind<Expr::Kind::Bin>(e);
      return;
    case Expr::Kind::Paren: {
      // The inner expression takes the place of the parentheses' method.
      Box<Expr>& inner = e.as<ParenExpr>().expr;
      if (!inner) break;
      walk_child(*inner, level, false);
      leave_kind<Expr::Kind::Paren>(e);
      return;
    }
    case Expr::Kind::Cond: {
      CondExpr& c = e.as<CondExpr>();
      if (!c.test || !c.cons || !c.alt) break;
      walk_child(*c.test, level + 1, true);
      walk_child(*c.cons, level + 1, true);
      walk_child(*c.alt, level, false);
      leave_kind<Expr::Kind::Cond>(e);
      return;
    }
    case Expr::Kind::Member:
      // The object two levels down (the read's method, then the object's); a computed key
      // four (the key's method, the computed name's, then the expression's).
      if (!walk_reads(e, level + 2)) break;
      leave_kind<Expr::Kind::Member>(e);
      return;
    case Expr::Kind::Array: {
      // Each element four levels down: the literal's method, the list's, the element's, then
      // its expression's. Holes are passed over.
      ArrayLit& a = e.as<ArrayLit>();
      for (const Opt<ExprOrSpread>& el : a.elems)
        if (el && !el->expr) return walk_generic(e, level, called);
      for (Opt<ExprOrSpread>& el : a.elems)
        if (el) walk_child(*el->expr, level + 4, true);
      leave_kind<Expr::Kind::Array>(e);
      return;
    }
    // The kinds whose method this pass overrides: the method one level down.
    case Expr::Kind::Unary:
      walk_state.depth = level + 1;
      visit_mut_unary_expr(e.as<UnaryExpr>());
      leave_kind<Expr::Kind::Unary>(e);
      return;
    case Expr::Kind::Update:
      walk_state.depth = level + 1;
      visit_mut_update_expr(e.as<UpdateExpr>());
      return;
    case Expr::Kind::Call:
      walk_state.depth = level + 1;
      visit_mut_call_expr(e.as<CallExpr>());
      return;
    case Expr::Kind::Assign:
      walk_state.depth = level + 1;
      visit_mut_assign_expr(e.as<AssignExpr>());
      return;
    case Expr::Kind::Seq:
      walk_state.depth = level + 1;
      visit_mut_seq_expr(e.as<SeqExpr>());
      leave_kind<Expr::Kind::Seq>(e);
      return;
    default: break;
  }
  walk_generic(e, level, called);
}

bool ExprSimplifier::walk_reads(Expr& start, uint32_t operands) {
  // The generic walk's chain loop takes an object that is a read again in place: the reads
  // below `start` count no levels, and every object and key is at the level of start's own.
  Expr* spine[kSpineLinks];
  size_t links = 0;
  for (Expr* link = &start;;) {
    MemberExpr& m = link->as<MemberExpr>();
    const ComputedPropName* key = m.prop.get_if<ComputedPropName>();
    if (!m.obj || (key && !key->expr) || links == kSpineLinks) return false;
    spine[links++] = link;
    if (m.obj->is<MemberExpr>()) {
      link = &*m.obj;
      continue;
    }
    // Any other link the loop takes in place is left to the generic walk.
    if (visit::walks_link_in_place(walk_state, *m.obj)) return false;
    break;
  }
  walk_child(*spine[links - 1]->as<MemberExpr>().obj, operands, true);
  for (size_t i = links; i-- > 0;) {
    if (ComputedPropName* key = spine[i]->as<MemberExpr>().prop.get_if<ComputedPropName>())
      walk_child(*key->expr, operands + 2, true);
    if (i > 0) leave_kind<Expr::Kind::Member>(*spine[i]);
  }
  return true;
}

bool ExprSimplifier::walk_chain(Expr& top, uint32_t level) {
  Expr* spine[kSpineLinks];
  size_t links = 0;
  for (Expr* link = &top;;) {
    BinExpr& b = link->as<BinExpr>();
    if (!b.left || !b.right || links == kSpineLinks) return false;
    spine[links++] = link;
    if (!b.left->is<BinExpr>()) break;
    link = &*b.left;
  }
  const uint32_t operands = level + 2;
  // The leftmost operand, when the loop takes it in place as a link too: only a run of reads
  // is walked here.
  Expr& leftmost = *spine[links - 1]->as<BinExpr>().left;
  if (leftmost.is<MemberExpr>()) {
    if (!walk_reads(leftmost, operands)) return false;
    leave_kind<Expr::Kind::Member>(leftmost);
  } else if (visit::walks_link_in_place(walk_state, leftmost)) {
    return false;
  } else {
    walk_child(leftmost, operands, true);
  }
  for (size_t i = links; i-- > 0;) {
    Expr& right = *spine[i]->as<BinExpr>().right;
    if (i == 0 && right.is<BinExpr>()) {
      // The top's right operator continues as a chain of its own, at the top's level.
      if (!walks_directly(level)) {
        walk_generic(right, level, false);
      } else {
        --frames_left_;
        const bool walked = walk_chain(right, level);
        ++frames_left_;
        if (!walked) walk_generic(right, level, false);
        else leave_kind<Expr::Kind::Bin>(right);
      }
    } else {
      walk_child(right, operands, true);
    }
    if (i > 0) leave_kind<Expr::Kind::Bin>(*spine[i]);
  }
  return true;
}

// Every expression is folded right after its children (the walks run this hook around each);
// nothing inside an optional chain is visited.
void ExprSimplifier::leave_expr(Expr& e) {
  fold(e);
  note_after_fold(e);
}

// The expression kinds the branch simplifier rewrites (a superset of them): a sequence, a
// conditional with an undefined first branch, an invalid node beside an operator, and an
// if-expression, which holds statements. A fold only ever builds a new node of these kinds
// as the folded expression itself, which is looked at here after it.
void ExprSimplifier::note_branch_shape(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Seq:
    case Expr::Kind::Invalid:
    case Expr::Kind::ZekIfExpr: unsettled_ = true; return;
    case Expr::Kind::Cond: {
      const Expr& cons = *e.as<CondExpr>().cons;
      const UnaryExpr* u = cons.get_if<UnaryExpr>();
      if (is_ident_named(cons, "undefined") || (u && u->op == UnaryOperator::Void)) unsettled_ = true;
      return;
    }
    default: return;
  }
}

bool ExprSimplifier::compound_walk_idle(const Expr& e, int depth) const {
  switch (e.kind()) {
    case Expr::Kind::Member: {
      // A literal object may fold (its length, an element, a property): only names, `this`
      // and reads of them, by name or by a plain key.
      const MemberExpr& m = e.as<MemberExpr>();
      if (depth == 0 || !m.obj || m.prop.is<PrivateName>()) return false;
      if (const ComputedPropName* c = m.prop.get_if<ComputedPropName>(); c && (!c->expr || !walk_idle(*c->expr, depth - 1)))
        return false;
      const Expr& o = *m.obj;
      return o.is<Ident>() || o.is<ThisExpr>() || (o.is<MemberExpr>() && walk_idle(o, depth - 1));
    }
    case Expr::Kind::Update: {
      const UpdateExpr& u = e.as<UpdateExpr>();
      return depth > 0 && u.arg && (u.arg->is<Ident>() || u.arg->is<MemberExpr>()) && walk_idle(*u.arg, depth - 1);
    }
    case Expr::Kind::Call: {
      // A call of a name or a member read with plain arguments (the callee and arguments
      // walks of visit_mut_call_expr would pass over them all).
      const CallExpr& c = e.as<CallExpr>();
      const Box<Expr>* callee = c.callee.get_if<Box<Expr>>();
      if (depth == 0 || !callee || !*callee || !((*callee)->is<Ident>() || (*callee)->is<MemberExpr>()) ||
          !walk_idle(**callee, depth - 1))
        return false;
      for (const ExprOrSpread& a : c.args)
        if (!a.expr || !walk_idle(*a.expr, depth - 1)) return false;
      return true;
    }
    case Expr::Kind::Assign: {
      // An assignment to a name or a plain member read of a plain value.
      const AssignExpr& a = e.as<AssignExpr>();
      if (depth == 0 || !a.right || !walk_idle(*a.right, depth - 1)) return false;
      if (const Box<Pat>* p = a.left.get_if<Box<Pat>>()) return *p && (*p)->is<BindingIdent>();
      const Box<Expr>& x = a.left.as<Box<Expr>>();
      return x && walk_idle(*x, depth - 1);
    }
    case Expr::Kind::Unary: {
      // The unary operators that fold_unary leaves as they are: typeof, a negated literal,
      // void 0 and the negation of a number literal.
      const UnaryExpr& u = e.as<UnaryExpr>();
      if (depth == 0 || !u.arg) return false;
      switch (u.op) {
        case UnaryOperator::TypeOf: return walk_idle(*u.arg, depth - 1);
        case UnaryOperator::Minus: return u.arg->is<Lit>();
        case UnaryOperator::Void: return is_zero_lit(*u.arg);
        case UnaryOperator::Bang: return is_num_lit(*u.arg);
        default: return false;
      }
    }
    case Expr::Kind::Array: {
      // fold_array acts only on spreads.
      if (depth == 0) return false;
      for (const Opt<ExprOrSpread>& el : e.as<ArrayLit>().elems)
        if (el && (el->spread || !el->expr || !walk_idle(*el->expr, depth - 1))) return false;
      return true;
    }
    case Expr::Kind::Object: {
      // fold_object acts only on spreads; a method or accessor holds statements.
      return depth > 0 && plain_props_only(e.as<ObjectLit>(), [&](const Expr& v) { return walk_idle(v, depth - 1); });
    }
    case Expr::Kind::Bin: {
      const BinExpr& b = e.as<BinExpr>();
      return depth > 0 && b.left && b.right && !may_have_known_value(*b.right) && walk_idle(*b.right, depth - 1) &&
             walk_idle(*b.left, depth - 1);
    }
    default: return false;
  }
}

// A declarator's name and value, a parameter, and the expression of an expression or return
// statement, each left out when it is a plain name or a plain shape (most of them); otherwise
// the same visits the default walks make, in their order (a missing child, which the default
// walk reports, takes the default walk).
void ExprSimplifier::visit_mut_var_declarator(VarDeclarator& d) {
  if (d.init && !*d.init) [[unlikely]] return visit::visit_mut_children_with(d, *this);
  if (!d.name.is<BindingIdent>()) visit::visit_mut_with(d.name, *this);
  if (d.init && !walk_idle(**d.init)) walk_expr(**d.init);
}

// A switch's discriminant and case tests are mostly names, member reads and literals: walked
// only when they may hold something to fold; every case's statements are walked as a list.
void ExprSimplifier::visit_mut_switch_stmt(SwitchStmt& s) {
  if (!s.discriminant) [[unlikely]] return visit::visit_mut_children_with(s, *this);
  if (!walk_idle(*s.discriminant)) walk_expr(*s.discriminant);
  for (SwitchCase& c : s.cases) {
    if (c.test && !*c.test) [[unlikely]] {
      visit::visit_mut_children_with(c, *this);
      continue;
    }
    if (c.test && !walk_idle(**c.test)) walk_expr(**c.test);
    visit_mut_stmts(c.cons);
  }
}

void ExprSimplifier::visit_mut_param(Param& p) {
  if (p.decorators.empty() && p.pat.is<BindingIdent>()) return;
  visit::visit_mut_children_with(p, *this);
}

void ExprSimplifier::visit_mut_expr_stmt(ExprStmt& s) {
  if (!s.expr) [[unlikely]] return visit::visit_mut_children_with(s, *this);
  if (!walk_idle(*s.expr)) walk_expr(*s.expr);
}

void ExprSimplifier::visit_mut_return_stmt(ReturnStmt& s) {
  if (s.arg && !*s.arg) [[unlikely]] return visit::visit_mut_children_with(s, *this);
  if (s.arg && !walk_idle(**s.arg)) walk_expr(**s.arg);
}

namespace {

// The call a member read leads on to through member reads only (a.m().n.o()), with the reads
// on the way appended to `reads`, outermost first. Null, with nothing appended, otherwise, or
// where a box on the way is a moved-from one.
template <typename Reads>
CallExpr* next_call(Expr& callee, Reads& reads) {
  const size_t start = reads.size();
  Expr* cur = &callee;
  while (MemberExpr* m = cur->get_if<MemberExpr>()) {
    const ComputedPropName* key = m->prop.get_if<ComputedPropName>();
    if (!m->obj || (key && !key->expr)) break;
    reads.push_back(cur);
    cur = &*m->obj;
  }
  CallExpr* c = cur->get_if<CallExpr>();
  if (!c) reads.resize(start);
  return c;
}

}  // namespace

void ExprSimplifier::visit_mut_call_expr(CallExpr& c) {
  // A chain of calls (f()()..., a.m().m()...) nests to the left without a depth limit: its calls
  // are walked from a stack of their own, each as the recursive walk would walk it (callee
  // first, with in_callee set, then the arguments), the reads between two calls included (their
  // keys and folds after the inner call, as walk_reads takes them). The links count no levels.
  struct Link {
    CallExpr* call;
    bool outer_in_callee;
    // The reads between this call and the one its callee leads on to, outermost first, and where
    // they start in `reads`.
    size_t reads_begin = 0, reads_end = 0;
  };
  const uint32_t level = walk_state.depth;
  absl::InlinedVector<Link, 2> links;
  absl::InlinedVector<Expr*, 4> reads;
  for (CallExpr* cur = &c; cur;) {
    Link link{cur, in_callee};
    in_callee = true;
    CallExpr* next = nullptr;
    if (Box<Expr>* cb = cur->callee.get_if<Box<Expr>>()) {
      Box<Expr>& callee = *cb;
      link.reads_begin = reads.size();
      if (SeqExpr* seq = callee->get_if<SeqExpr>()) {
        if (seq->exprs.size() == 1) {
          Box<Expr> only = std::move(seq->exprs[0]);
          walk_expr(*only);
          callee = std::move(only);
        } else if (seq->exprs.size() >= 2 && is_member_or_eval(*seq->exprs.back())) {
          const Expr& first = *seq->exprs.front();
          if (!first.is<Ident>() && !first.is<Lit>()) seq->exprs.insert(seq->exprs.begin(), zero_lit());
          visit_mut_seq_expr(*seq);
        }
      } else if (callee->is<CallExpr>()) {
        next = &callee->as<CallExpr>();
      } else if (is_member_or_eval(*callee)) {
        if (!walk_idle(*callee)) {
          next = next_call(*callee, reads);
          if (!next) walk_expr(*callee);
        }
      } else {
        walk_expr(*callee);
        if (SeqExpr* s = callee->get_if<SeqExpr>()) {
          // A sequence callee calls without a `this`; a leading 0 keeps it a sequence.
          if (s->exprs.empty() || !is_zero_lit(*s->exprs.front())) s->exprs.insert(s->exprs.begin(), zero_lit());
        }
        // A callee that became a member access or `eval` can only have lost parentheses:
        // (obj.m)() binds `this` and (eval)(s) is a direct eval just as obj.m() and eval(s)
        // are, so it stays unwrapped.
      }
      link.reads_end = reads.size();
    }
    links.push_back(link);
    cur = next;
  }
  // Back up: each call's reads (their computed keys, then their folds, the innermost first),
  // then its arguments.
  while (!links.empty()) {
    const Link link = links.back();
    links.pop_back();
    walk_state.depth = level;
    for (size_t i = link.reads_end; i-- > link.reads_begin;) {
      Expr& read = *reads[i];
      if (ComputedPropName* key = read.as<MemberExpr>().prop.get_if<ComputedPropName>())
        walk_child(*key->expr, level + 4, true);
      leave_kind<Expr::Kind::Member>(read);
    }
    reads.resize(link.reads_begin);
    in_callee = false;
    walk_state.depth = level;
    for (ExprOrSpread& a : link.call->args)
      if (!walk_idle(*a.expr)) walk_expr(*a.expr);
    in_callee = link.outer_in_callee;
  }
  walk_state.depth = level;
}

void ExprSimplifier::visit_mut_tagged_tpl(TaggedTpl& t) {
  {
    FlagScope cal(in_callee, true);
    walk_expr(*t.tag);
  }
  FlagScope cal(in_callee, false);
  for (Box<Expr>& x : t.tpl->exprs) walk_expr(*x);
}

void ExprSimplifier::visit_mut_assign_expr(AssignExpr& a) {
  const Box<Pat>* p = a.left.get_if<Box<Pat>>();
  // Destructuring into an empty pattern may go.
  if (p && ((*p)->is<ObjectPat>() || (*p)->is<ArrayPat>())) unsettled_ = true;
  // A plain name or member read as the target (most) holds nothing to walk.
  const Box<Expr>* x = a.left.get_if<Box<Expr>>();
  if (!(p && *p && (*p)->is<BindingIdent>()) && !(x && *x && walk_idle(**x))) {
    FlagScope m(is_modifying, true);
    visit::visit_mut_with(a.left, *this);
  }
  FlagScope m(is_modifying, false);
  if (!walk_idle(*a.right)) walk_expr(*a.right);
}

void ExprSimplifier::visit_mut_seq_expr(SeqExpr& s) {
  unsettled_ = true;
  if (s.exprs.empty()) return;
  const bool callee = in_callee;
  {
    FlagScope cal(in_callee, false);
    for (size_t i = 0; i + 1 < s.exprs.size(); ++i) walk_expr(*s.exprs[i]);
  }
  walk_expr(*s.exprs.back());

  List<Box<Expr>> out;
  out.reserve(s.exprs.size());
  const size_t last = s.exprs.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    Box<Expr>& x = s.exprs[i];
    if (ArrayLit* a = x->get_if<ArrayLit>()) {
      bool spread = false;
      for (const Opt<ExprOrSpread>& el : a->elems) spread = spread || (el && el->spread);
      if (!spread) {
        for (Opt<ExprOrSpread>& el : a->elems)
          if (el) out.push_back(std::move(el->expr));
        continue;
      }
      out.push_back(std::move(x));
      continue;
    }
    if (x->is<Ident>()) {
      if (!callee || utils::may_have_side_effects(*x, expr_ctx)) out.push_back(std::move(x));
      else if (out.empty()) out.push_back(zero_lit());
      continue;
    }
    if (x->is<Lit>()) {
      if (callee && out.empty()) out.push_back(zero_lit());
      continue;
    }
    out.push_back(std::move(x));
  }
  out.push_back(std::move(s.exprs[last]));
  s.exprs = std::move(out);
}

void ExprSimplifier::visit_mut_pat(Pat& p) {
  // A plain name holds nothing to fold (its type annotation is not entered).
  if (p.is<BindingIdent>()) return;
  FlagScope cal(in_callee, false);
  visit::visit_mut_children_with(p, *this);
  // Defaults in patterns may go.
  if (const ObjectPat* o = p.get_if<ObjectPat>()) {
    for (const ObjectPatItem& item : o->props)
      if (const AssignPatProp* a = item.get_if<AssignPatProp>(); a && a->value) unsettled_ = true;
  }
  if (AssignPat* ap = p.get_if<AssignPat>()) {
    unsettled_ = true;
    const Expr& r = *ap->right;
    bool undefined_default = is_global_named(r, expr_ctx, "undefined");
    if (const UnaryExpr* u = r.get_if<UnaryExpr>();
        u && u->op == UnaryOperator::Void && !utils::may_have_side_effects(*u->arg, expr_ctx))
      undefined_default = true;
    if (undefined_default) {
      Pat left = std::move(*ap->left);
      p = std::move(left);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Folds

void ExprSimplifier::fold_unary(Expr& e) {
  UnaryExpr& u = e.as<UnaryExpr>();
  const SourceSpan span = u.span;
  auto arg_effects = [&] { return utils::may_have_side_effects(*u.arg, expr_ctx); };
  switch (u.op) {
    case UnaryOperator::Minus:
      // -NaN is NaN, as long as NaN is the global one.
      if (is_global_named(*u.arg, expr_ctx, "NaN")) replace_with(e, u.arg);
      return;
    case UnaryOperator::Plus: {
      utils::StaticNumber n = utils::as_static_number(*u.arg, expr_ctx);
      if (!n.value || std::isinf(*n.value) || arg_effects()) return;
      List<Box<Expr>> sources;
      sources.push_back(take_box(u.arg));
      replace_with(e, preserve_effects(span, number_expr(*n.value, span, expr_ctx), std::move(sources), expr_ctx));
      return;
    }
    case UnaryOperator::Bang: {
      if (is_num_lit(*u.arg)) return;
      if (const CallExpr* c = u.arg->get_if<CallExpr>()) {
        const Box<Expr>* callee = c->callee.get_if<Box<Expr>>();
        if (callee && (*callee)->is<FnExpr>()) return;
      }
      utils::StaticBool b = utils::as_pure_bool_if_known(*u.arg, expr_ctx);
      if (!b.value) return;
      List<Box<Expr>> sources;
      sources.push_back(take_box(u.arg));
      replace_with(e, preserve_effects(span, bool_lit(!*b.value, span), std::move(sources), expr_ctx));
      return;
    }
    case UnaryOperator::Tilde: {
      utils::StaticNumber n = utils::as_static_number(*u.arg, expr_ctx);
      if (!n.value || !is_integral(*n.value) || arg_effects()) return;
      // JavaScript converts the operand with ToInt32 (modulo 2^32), not by saturating it.
      const int32_t operand = utils::to_int32(*n.value);
      e = number_value(static_cast<double>(~operand), span, expr_ctx);
      return;
    }
    case UnaryOperator::Void:
      if (!is_zero_lit(*u.arg) && !arg_effects()) u.arg = num_lit(0, span_of(*u.arg));
      return;
    default: return;
  }
}

void ExprSimplifier::fold_cond(Expr& e) {
  CondExpr& c = e.as<CondExpr>();
  utils::StaticBool t = utils::as_pure_bool_if_known(*c.test, expr_ctx);
  if (!t.value || t.purity != Purity::Pure) return;
  Box<Expr>& chosen = *t.value ? c.cons : c.alt;
  if (is_member_or_eval(*chosen)) return;
  replace_with(e, chosen);
}

void ExprSimplifier::fold_array(ArrayLit& a) {
  bool any = false;
  for (const Opt<ExprOrSpread>& el : a.elems) any = any || (el && el->spread && el->expr->is<ArrayLit>());
  if (!any) return;
  List<Opt<ExprOrSpread>> out;
  out.reserve(a.elems.size());
  for (Opt<ExprOrSpread>& el : a.elems) {
    if (el && el->spread && el->expr->is<ArrayLit>()) {
      for (Opt<ExprOrSpread>& inner : el->expr->as<ArrayLit>().elems) {
        if (inner) out.push_back(std::move(inner));
        else out.push_back(ExprOrSpread{std::nullopt, void_zero(SourceSpan())});
      }
      continue;
    }
    out.push_back(std::move(el));
  }
  a.elems = std::move(out);
}

namespace {

// Properties a spread copies one for one: plain data and methods. A `__proto__` key sets the
// prototype of a literal instead of making a property, so such a literal is not inlined.
bool spread_inlinable(const ObjectLit& o) {
  for (const ObjectLitItem& item : o.props) {
    const Box<Prop>* bp = item.get_if<Box<Prop>>();
    if (!bp) return false;
    const Prop& p = **bp;
    switch (p.kind()) {
      case Prop::Kind::Shorthand:
        if (p.as<Ident>().sym.str() == "__proto__") return false;
        break;
      case Prop::Kind::KeyValue: {
        const PropKey& k = p.as<KeyValueProp>().key;
        if (!k.is<ComputedPropName>() && prop_name_eq(k, "__proto__")) return false;
        break;
      }
      case Prop::Kind::Method: break;
      default: return false;
    }
  }
  return true;
}

}  // namespace

void ExprSimplifier::fold_object(ObjectLit& o) {
  bool any = false;
  for (const ObjectLitItem& item : o.props) {
    const SpreadElement* s = item.get_if<SpreadElement>();
    if (s && s->expr->is<ObjectLit>() && spread_inlinable(s->expr->as<ObjectLit>())) any = true;
  }
  if (!any) return;
  List<ObjectLitItem> out;
  out.reserve(o.props.size());
  for (ObjectLitItem& item : o.props) {
    SpreadElement* s = item.get_if<SpreadElement>();
    if (s && s->expr->is<ObjectLit>() && spread_inlinable(s->expr->as<ObjectLit>())) {
      for (ObjectLitItem& inner : s->expr->as<ObjectLit>().props) out.push_back(std::move(inner));
      continue;
    }
    out.push_back(std::move(item));
  }
  o.props = std::move(out);
}

// ---------------------------------------------------------------------------------------
// Binary operators

std::optional<double> ExprSimplifier::fold_arithmetic(BinaryOperator op, const Expr& left, const Expr& right) const {
  auto value_of = [&](const Expr& x) -> std::optional<double> {
    utils::StaticNumber n = utils::as_static_number(x, expr_ctx);
    if (n.purity != Purity::Pure) return std::nullopt;
    return n.value;
  };
  // Every operator folds only when both values are known. Two number literals (most folds)
  // are read as they stand: each is a pure number.
  std::optional<double> l, r;
  if (const Number *ln = number_lit(left), *rn = number_lit(right); ln && rn) {
    l = ln->value;
    r = rn->value;
  } else {
    l = value_of(left);
    if (!l) return std::nullopt;
    r = value_of(right);
    if (!r) return std::nullopt;
    if (!is_numberish(utils::static_type_of(left)) || !is_numberish(utils::static_type_of(right))) return std::nullopt;
  }

  const SourceSpan ls = span_of(left);
  const SourceSpan rs = span_of(right);
  auto try_value = [&](double v) -> std::optional<double> {
    if (ls.is_generated() || rs.is_generated()) return v;
    size_t new_len = number_text_length(v);
    if (rs.hi.value <= ls.lo.value) return v;
    size_t orig_len = (rs.hi.value - rs.lo.value) + (ls.hi.value - ls.lo.value);
    if (new_len <= orig_len + 1) return v;
    return std::nullopt;
  };

  switch (op) {
    case BinaryOperator::Add:
      if (l && r) return try_value(*l + *r);
      return std::nullopt;
    case BinaryOperator::Sub:
      if (l && r) return try_value(*l - *r);
      return std::nullopt;
    case BinaryOperator::Mul:
      if (l && r) return try_value(*l * *r);
      return std::nullopt;
    case BinaryOperator::Div:
      if (l && r && *r != 0) return try_value(*l / *r);
      return std::nullopt;
    case BinaryOperator::Exp:
      // Both values must be known: x ** 0 is 1n, not 1, for a BigInt x.
      if (l && r) {
        if (*r == 0) return 1.0;
        return try_value(js_pow(*l, *r));
      }
      return std::nullopt;
    case BinaryOperator::Mod:
      if (l && r && *r != 0) return try_value(std::fmod(*l, *r));
      return std::nullopt;
    case BinaryOperator::BitOr:
      if (l && r) return try_value(static_cast<double>(utils::to_int32(*l) | utils::to_int32(*r)));
      return std::nullopt;
    case BinaryOperator::BitXor:
      if (l && r) return try_value(static_cast<double>(utils::to_int32(*l) ^ utils::to_int32(*r)));
      return std::nullopt;
    case BinaryOperator::BitAnd:
      if (l && r) return try_value(static_cast<double>(utils::to_int32(*l) & utils::to_int32(*r)));
      return std::nullopt;
    default:
      unreachable("unknown binary operator: " + std::string(operator_text(op)));
  }
}

void ExprSimplifier::fold_bin(Expr& e) {
  BinExpr& b = e.as<BinExpr>();
  const SourceSpan span = b.span;
  auto replace_number = [&](double v) {
    // Literal operands leave no effects behind: the number takes their place directly.
    if (b.left->is<Lit>() && b.right->is<Lit>()) {
      e = number_value(v, span, expr_ctx);
      return;
    }
    List<Box<Expr>> sources;
    sources.push_back(take_box(b.left));
    sources.push_back(take_box(b.right));
    replace_with(e, preserve_effects(span, number_expr(v, span, expr_ctx), std::move(sources), expr_ctx));
  };
  // A computed infinity has no literal to print; it is left as written.
  auto usable = [](std::optional<double> v) { return v && !std::isinf(*v); };

  switch (b.op) {
    case BinaryOperator::LShift:
    case BinaryOperator::RShift:
    case BinaryOperator::ZeroFillRShift: {
      double l, r;
      if (!is_num_lit(*b.left, &l) || !is_num_lit(*b.right, &r)) return;
      double v = b.op == BinaryOperator::LShift   ? utils::js_shift_left(l, r)
                 : b.op == BinaryOperator::RShift ? utils::js_shift_right(l, r)
                                                  : utils::js_shift_right_unsigned(l, r);
      replace_number(v);
      return;
    }
    case BinaryOperator::Add: {
      // A concatenation needs the text of both operands and a sum needs both numbers.
      if (!may_have_known_value(*b.left) || !may_have_known_value(*b.right)) return;
      // A string literal and a string or number literal (most folded concatenations): their
      // texts are joined in place, without the general evaluation, which gives the same text.
      if (const Lit *ll = b.left->get_if<Lit>(), *rl = b.right->get_if<Lit>(); ll && rl && (ll->is<Str>() || rl->is<Str>())) {
        std::string text;
        if (utils::append_literal_text(*ll, text) && utils::append_literal_text(*rl, text)) {
          e = str_lit_value(text, span);
          return;
        }
      }
      const bool stringy = utils::is_certainly_string(*b.left) || b.left->is<ArrayLit>() ||
                           utils::is_certainly_string(*b.right) || b.right->is<ArrayLit>();
      // A concatenation drops both operands, so both must be free of effects.
      auto concat = [&]() -> bool {
        // Literals have no effects: only other operands are searched.
        auto effects = [&](const Expr& x) { return !x.is<Lit>() && utils::may_have_side_effects(x, expr_ctx); };
        if (effects(*b.left) || effects(*b.right)) return false;
        std::optional<std::string> l = utils::as_pure_string(*b.left, expr_ctx);
        if (!l) return false;
        std::optional<std::string> r = utils::as_pure_string(*b.right, expr_ctx);
        if (!r) return false;
        e = str_lit_value(*l + *r, span);
        return true;
      };
      if (stringy && concat()) return;
      std::optional<StaticType> t = utils::static_type_of(e);
      if (t == StaticType::String) {
        concat();
        return;
      }
      if (is_numberish(t)) {
        std::optional<double> v = fold_arithmetic(BinaryOperator::Add, *b.left, *b.right);
        if (usable(v)) replace_number(*v);
      }
      return;
    }
    case BinaryOperator::Sub:
    case BinaryOperator::Div:
    case BinaryOperator::Mod:
    case BinaryOperator::Exp: {
      if (!may_have_known_value(*b.left) || !may_have_known_value(*b.right)) return;
      std::optional<double> v = fold_arithmetic(b.op, *b.left, *b.right);
      if (usable(v)) replace_number(*v);
      return;
    }
    case BinaryOperator::Mul:
    case BinaryOperator::BitOr:
    case BinaryOperator::BitXor:
    case BinaryOperator::BitAnd: {
      // Both folds below need the right operand's number.
      if (!may_have_known_value(*b.right)) return;
      std::optional<double> v;
      if (may_have_known_value(*b.left)) v = fold_arithmetic(b.op, *b.left, *b.right);
      if (usable(v)) {
        replace_number(*v);
        return;
      }
      // (a op b) op c becomes a op (b op c). Only for the bitwise operators, which are
      // associative on their 32-bit operands; (x * 0.1) * 3 differs from x * 0.3.
      if (b.op == BinaryOperator::Mul) return;
      BinExpr* inner = b.left->get_if<BinExpr>();
      if (!inner || inner->op != b.op) return;
      std::optional<double> w = fold_arithmetic(b.op, *inner->right, *b.right);
      if (!usable(w)) return;
      Box<Expr> a = take_box(inner->left);
      b.left = std::move(a);
      b.right = number_expr(*w, span, expr_ctx);
      return;
    }
    default: return;
  }
}

// ---------------------------------------------------------------------------------------
// Member reads of literals

void ExprSimplifier::fold_member(Expr& e) {
  if (is_modifying) return;
  // The object is an array, string or object literal (fold tests it before the call).
  MemberExpr& m = e.as<MemberExpr>();
  enum class Key { Length, Index, Name } key;
  int64_t index = 0;
  std::string_view name;
  if (const Ident* id = m.prop.get_if<Ident>()) {
    if (id->sym.str() == "length") {
      key = Key::Length;
    } else {
      if (in_callee) return;
      key = Key::Name;
      name = id->sym.str();
    }
  } else if (const ComputedPropName* c = m.prop.get_if<ComputedPropName>()) {
    double v;
    if (in_callee || !is_num_lit(*c->expr, &v) || !is_integral(v)) return;
    key = Key::Index;
    index = v >= 9.2e18 ? std::numeric_limits<int64_t>::max()
            : v <= -9.2e18 ? std::numeric_limits<int64_t>::min()
                           : static_cast<int64_t>(v);
  } else {
    return;
  }

  Expr& obj = *m.obj;
  if (ArrayLit* a = obj.get_if<ArrayLit>()) {
    for (const Opt<ExprOrSpread>& el : a->elems)
      if (el && el->spread) return;
    const SourceSpan aspan = a->span;
    if (key == Key::Length) {
      for (const Opt<ExprOrSpread>& el : a->elems)
        if (el && utils::may_have_side_effects(*el->expr, expr_ctx)) return;
      e = num_lit_value(static_cast<double>(a->elems.size()), aspan);
      return;
    }
    if (key != Key::Index) return;
    if (index < 0 || static_cast<uint64_t>(index) >= a->elems.size()) return;
    const size_t i = static_cast<size_t>(index);
    for (size_t k = i + 1; k < a->elems.size(); ++k)
      if (a->elems[k] && utils::may_have_side_effects(*a->elems[k]->expr, expr_ctx)) return;
    Box<Expr> value = a->elems[i] ? std::move(a->elems[i]->expr) : void_zero(aspan);
    List<Box<Expr>> effects;
    // A literal before the index leaves nothing to keep: it is not searched.
    for (size_t k = 0; k < i; ++k)
      if (a->elems[k] && !a->elems[k]->expr->is<Lit>())
        utils::extract_side_effects_to(expr_ctx, effects, std::move(a->elems[k]->expr));
    if (effects.empty()) {
      const SourceSpan vspan = span_of(*value);
      List<Box<Expr>> xs;
      xs.reserve(2);
      xs.push_back(zero_lit());
      xs.push_back(std::move(value));
      e = Expr(SeqExpr{vspan, std::move(xs)});
    } else {
      effects.push_back(std::move(value));
      e = Expr(SeqExpr{aspan, std::move(effects)});
    }
    return;
  }
  if (const Lit* l = obj.get_if<Lit>(); l && l->is<Str>()) {
    const Str& s = l->as<Str>();
    // Lengths and indexes count UTF-16 code units of the value, as JavaScript does.
    if (key == Key::Length) {
      std::optional<size_t> length = utf16_length(s.value.str());
      if (length) e = num_lit_value(static_cast<double>(*length), s.span);
      return;
    }
    if (key != Key::Index) return;
    std::optional<std::u16string> units = utf16_units(s.value.str());
    if (!units) return;
    if (key != Key::Index || index < 0 || static_cast<uint64_t>(index) >= units->size()) return;
    const char16_t u = (*units)[static_cast<size_t>(index)];
    if (is_surrogate(u)) return;  // half of a pair, or a lone surrogate: no plain text for it
    e = str_lit_value(utf8_of_unit(u), s.span);
    return;
  }
  if (ObjectLit* o = obj.get_if<ObjectLit>()) {
    if (key != Key::Name || name == "yield" || name == "__proto__") return;
    for (const ObjectLitItem& item : o->props) {
      if (!is_literal_value_prop(item, false)) return;
      // A `__proto__` key sets the prototype; reads through it are not plain.
      if (prop_name_eq(item.as<Box<Prop>>()->as<KeyValueProp>().key, "__proto__")) return;
    }
    for (size_t k = o->props.size(); k-- > 0;) {
      KeyValueProp& kv = o->props[k].as<Box<Prop>>()->as<KeyValueProp>();
      if (!prop_name_eq(kv.key, name)) continue;
      // Every property is a literal value under a literal key (tested above): building the
      // object has no effect to keep, and the value takes the read's place.
      Box<Expr> value = std::move(kv.value);
      replace_with(e, value);
      return;
    }
  }
}

}  // namespace zek::opt
