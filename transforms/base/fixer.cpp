// The parenthesis fixer (see fixer.h). Every expression passes through visit_mut_expr: its
// redundant parentheses go, its children are walked in the context their parent gives them,
// then the expression checks its own shape in the context it stands in.
#include "transforms/base/fixer.h"

#include <bit>
#include <cmath>
#include <vector>

#include <absl/container/inlined_vector.h>

#include "ast/placeholders.h"
#include "ast/span.h"
#include "transforms/base/restore.h"
#include "utils/module_idents.h"

namespace zek::transforms {

namespace {

using K = FixerContextKind;

bool is(const Expr& e, ExprKind k) { return e.kind() == k; }

template <typename... Ks>
bool is_any(const Expr& e, Ks... ks) {
  return ((e.kind() == ks) || ...);
}

const Number* num_lit(const Expr& e) {
  if (const Lit* l = e.get_if<Lit>()) return l->get_if<Number>();
  return nullptr;
}

bool negative_num(const Expr& e) {
  const Number* n = num_lit(e);
  return n && !std::isnan(n->value) && std::signbit(n->value);
}

bool is_unary(const Expr& e, UnaryOperator op) {
  const UnaryExpr* u = e.get_if<UnaryExpr>();
  return u && u->op == op;
}

int precedence(BinaryOperator op) {
  using B = BinaryOperator;
  switch (op) {
    case B::LogicalOr:
    case B::NullishCoalescing: return 1;
    case B::LogicalAnd: return 2;
    case B::BitOr: return 3;
    case B::BitXor: return 4;
    case B::BitAnd: return 5;
    case B::EqEq:
    case B::NotEq:
    case B::EqEqEq:
    case B::NotEqEq: return 6;
    case B::Lt:
    case B::LtEq:
    case B::Gt:
    case B::GtEq:
    case B::In:
    case B::InstanceOf: return 7;
    case B::LShift:
    case B::RShift:
    case B::ZeroFillRShift: return 8;
    case B::Add:
    case B::Sub: return 9;
    case B::Mul:
    case B::Div:
    case B::Mod: return 10;
    case B::Exp: return 11;
  }
  return 0;
}

bool is_shift(BinaryOperator op) {
  return op == BinaryOperator::LShift || op == BinaryOperator::RShift || op == BinaryOperator::ZeroFillRShift;
}

bool is_bitwise(BinaryOperator op) {
  return is_shift(op) || op == BinaryOperator::BitAnd || op == BinaryOperator::BitOr || op == BinaryOperator::BitXor;
}

bool is_equality(BinaryOperator op) {
  return op == BinaryOperator::EqEq || op == BinaryOperator::NotEq || op == BinaryOperator::EqEqEq ||
         op == BinaryOperator::NotEqEq;
}

Box<Expr> boxed(Expr e) { return Box<Expr>(std::move(e)); }

// A parenthesis with the expression's own span, without a recorded one.
void paren_in_place(Expr& e) {
  SourceSpan s = span_of(e);
  e = Expr(ParenExpr{s, boxed(take_expr(e))});
}

// Whether a statement would take an `else` written after it.
bool takes_else(const Stmt& first) {
  // A loop down the statement's last branch: else-if chains and nested loops are long.
  for (const Stmt* s = &first;;) {
    switch (s->kind()) {
      case StmtKind::If: {
        const IfStmt& i = s->as<IfStmt>();
        if (!i.alt) return true;
        s = &**i.alt;
        continue;
      }
      case StmtKind::Labeled: s = &*s->as<LabeledStmt>().body; continue;
      case StmtKind::While: s = &*s->as<WhileStmt>().body; continue;
      case StmtKind::For: s = &*s->as<ForStmt>().body; continue;
      case StmtKind::ForIn: s = &*s->as<ForInStmt>().body; continue;
      case StmtKind::ForOf: s = &*s->as<ForOfStmt>().body; continue;
      default: return false;
    }
  }
}

size_t flat_len(const Expr& e) {
  if (const SeqExpr* s = e.get_if<SeqExpr>()) return s->exprs.size();
  if (const ParenExpr* p = e.get_if<ParenExpr>())
    if (const SeqExpr* s = p->expr->get_if<SeqExpr>()) return s->exprs.size();
  return 1;
}

}  // namespace

size_t SpanHash::operator()(const SourceSpan& s) const {
  uint64_t h = 0;
  for (uint64_t w : {uint64_t(s.lo.value), uint64_t(s.hi.value), uint64_t(s.ctxt.id)})
    h = (std::rotl(h, 5) ^ w) * 0x517cc1b727220a95ull;
  return h;
}

Fixer fixer(TargetLanguage target) { return Fixer(target); }

template <typename F>
void Fixer::with_context(FixerContext c, F&& f) {
  Restore r(context_, c);
  f();
}

void Fixer::visit_in(K kind, Expr& e, bool of_new) {
  Restore r(context_, FixerContext{kind, of_new});
  visit_mut_expr(e);
}

// ---- removing and adding parentheses

void Fixer::strip_parens_of(Expr& e) {
  for (;;) {
    if (SeqExpr* s = e.get_if<SeqExpr>(); s && s->exprs.size() == 1) {
      Expr inner = take_expr(s->exprs.front());
      e = std::move(inner);
      continue;
    }
    ParenExpr* p = e.get_if<ParenExpr>();
    if (!p) return;
    if (is_any(*p->expr, ExprKind::Bin, ExprKind::TsAs, ExprKind::OptChain)) return;
    SourceSpan inner_span = span_of(*p->expr);
    SourceSpan paren_span = p->span;
    Expr inner = take_expr(p->expr);
    e = std::move(inner);
    paren_spans_.insert_or_assign(inner_span, paren_span);
  }
}

void Fixer::add_parens(Expr& e) {
  SourceSpan s = span_of(e);
  if (auto it = paren_spans_.find(s); it != paren_spans_.end()) {
    s = it->second;
    paren_spans_.erase(it);
  }
  e = Expr(ParenExpr{s, boxed(take_expr(e))});
}

// ---- the walk

void Fixer::visit_mut_module(Module& n) {
  paren_spans_.clear();
  for (ModuleItem& item : n.body) {
    if (Stmt* s = item.get_if<Stmt>()) {
      Restore r(context_, FixerContext{K::Unguarded});
      visit_mut_stmt(*s);
    } else {
      visit_mut_module_decl(item.as<ModuleDecl>());
    }
  }
}

namespace {

// The operand of a type operator written after it (`x as T`, `x satisfies T`, `x!`, `x as const`,
// `f<T>`): the expression the printed text begins with.
Expr* typed_operand(Expr& e) {
  if (TsAsExpr* a = e.get_if<TsAsExpr>()) return &*a->expr;
  if (TsSatisfiesExpr* s = e.get_if<TsSatisfiesExpr>()) return &*s->expr;
  if (TsNonNullExpr* n = e.get_if<TsNonNullExpr>()) return &*n->expr;
  if (TsConstAssertion* c = e.get_if<TsConstAssertion>()) return &*c->expr;
  if (TsInstantiation* i = e.get_if<TsInstantiation>()) return &*i->expr;
  return nullptr;
}

bool callee_needs_parens(const Expr& c) {
  if (is_any(c, ExprKind::Object, ExprKind::Unary, ExprKind::Bin, ExprKind::Cond, ExprKind::Yield, ExprKind::Await))
    return true;
  if (const Lit* l = c.get_if<Lit>()) return !l->is<Str>() && !l->is<Number>();
  return false;
}

}  // namespace

namespace {

// What a link of a chain of member reads, calls, optional ones, `new`, tagged templates, type
// operators and parentheses waits for, in Fixer::visit_mut_expr's loop.
enum class LinkStage : uint8_t { Start, AfterObject, AfterCallee, AfterNewCallee, AfterOptCallee, AfterTag, Done };

}  // namespace

// Chains of links (a.b.c..., f()()..., a?.b?.(c), new a.b(), a!.b, (a as T).b) nest to the left
// without a depth limit: they are walked with a stack of links of their own, so a long chain
// takes no call stack per link. Each link does what visit_mut_expr and the link's own method
// would do: its parts before its head (a call's arguments), its head in the context the link
// gives it, its parts after (a computed key), its rules, then its shape check in the context it
// stands in.
void Fixer::visit_mut_expr(Expr& top) {
  // A name, a literal, `this`...: nothing inside to walk and no rule of its own, in any context.
  if (kLeafKinds >> static_cast<unsigned>(top.kind()) & 1u) return note_leaf(top);
  struct Link {
    Expr* e;
    FixerContext saved;    // the context the link stands in
    FixerContext own;      // the context its children get (a statement start passes on)
    LinkStage stage;
    // Parentheses kept in place, and in_for_header_ as they found it.
    bool kept_paren = false;
    bool for_header = false;
  };
  absl::InlinedVector<Link, 8> links;
  links.push_back({&top, context_, context_, LinkStage::Start});
  // Walks `head` next, as a link of its own standing in `context`. A leaf has nothing to walk
  // and no rule in any context (as above): the link goes on to `then` at once, whose first
  // step sets the context it needs.
  auto head = [&](Expr& e, FixerContext context, LinkStage then) {
    links.back().stage = then;
    if (kLeafKinds >> static_cast<unsigned>(e.kind()) & 1u) return note_leaf(e);
    context_ = context;
    links.push_back({&e, context, context, LinkStage::Start});
  };
  while (!links.empty()) {
    Link& f = links.back();
    Expr& e = *f.e;
    switch (f.stage) {
      case LinkStage::Start: {
        if (adding_only_ && e.is<ParenExpr>()) {
          // Parentheses kept in place guard what they hold, an `in` in a for statement's head too.
          f.kept_paren = true;
          f.for_header = std::exchange(in_for_header_, false);
          head(*e.as<ParenExpr>().expr, FixerContext{K::Unguarded}, LinkStage::Done);
          continue;
        }
        if (context_.kind == K::StatementStart) {
          const UpdateExpr* u = e.get_if<UpdateExpr>();
          bool starts_with_child = is_any(e, ExprKind::Bin, ExprKind::Assign, ExprKind::Member, ExprKind::Cond,
                                          ExprKind::Seq, ExprKind::TaggedTpl, ExprKind::OptChain) ||
                                   typed_operand(e) || (u && !u->prefix);
          if (!starts_with_child) context_ = FixerContext{K::Unguarded};
        }
        strip_parens(e);
        f.own = context_;
        f.stage = LinkStage::Done;
        switch (e.kind()) {
          case ExprKind::Bin: visit_bin_chain(e); break;
          case ExprKind::Member: {
            MemberExpr& m = e.as<MemberExpr>();
            if (m.obj) {
              head(*m.obj, f.own, LinkStage::AfterObject);
              continue;
            }
            visit::visit_mut_children_with(e, *this);
            break;
          }
          case ExprKind::Call: {
            CallExpr& c = e.as<CallExpr>();
            visit_args(c.args);
            if (Box<Expr>* callee = c.callee.get_if<Box<Expr>>()) {
              head(**callee, FixerContext{K::CalleePosition, false}, LinkStage::AfterCallee);
              continue;
            }
            break;
          }
          case ExprKind::New: {
            NewExpr& n = e.as<NewExpr>();
            if (n.args) visit_args(*n.args);
            head(*n.callee, FixerContext{K::CalleePosition, true}, LinkStage::AfterNewCallee);
            continue;
          }
          case ExprKind::OptChain: {
            OptChainTarget& target = *e.as<OptChainExpr>().base;
            if (MemberExpr* m = target.get_if<MemberExpr>(); m && m->obj) {
              head(*m->obj, f.own, LinkStage::AfterObject);
              continue;
            }
            if (OptCall* c = target.get_if<OptCall>()) {
              visit_args(c->args);
              head(*c->callee, FixerContext{K::CalleePosition, false}, LinkStage::AfterOptCallee);
              continue;
            }
            visit::visit_mut_children_with(e, *this);
            break;
          }
          case ExprKind::TaggedTpl:
            head(*e.as<TaggedTpl>().tag, f.own, LinkStage::AfterTag);
            continue;
          case ExprKind::Paren: head(*e.as<ParenExpr>().expr, f.own, LinkStage::Done); continue;
          case ExprKind::TsTypeAssertion: head(*e.as<TsTypeAssertion>().expr, f.own, LinkStage::Done); continue;
          default:
            // The type operators walk their operand, then types, which this pass leaves alone.
            if (Expr* operand = typed_operand(e)) {
              head(*operand, f.own, LinkStage::Done);
              continue;
            }
            visit::visit_mut_children_with(e, *this);
            break;
        }
        break;
      }
      case LinkStage::AfterObject: {
        // A member read's computed key, then the object's own rules, in the read's context.
        context_ = f.own;
        MemberExpr* m = e.get_if<MemberExpr>();
        if (!m) m = &e.as<OptChainExpr>().base->as<MemberExpr>();
        if (ComputedPropName* c = m->prop.get_if<ComputedPropName>()) visit_in(K::Unguarded, *c->expr);
        else note_member_key(m->prop);
        wrap_member_object(m->obj);
        f.stage = LinkStage::Done;
        break;
      }
      case LinkStage::AfterCallee: {
        context_ = f.own;
        Box<Expr>& callee = e.as<CallExpr>().callee.as<Box<Expr>>();
        if (callee_needs_parens(*callee)) add_parens(*callee);
        f.stage = LinkStage::Done;
        break;
      }
      case LinkStage::AfterOptCallee: {
        context_ = f.own;
        Box<Expr>& callee = e.as<OptChainExpr>().base->as<OptCall>().callee;
        if (callee_needs_parens(*callee)) add_parens(*callee);
        f.stage = LinkStage::Done;
        break;
      }
      case LinkStage::AfterNewCallee: {
        context_ = f.own;
        NewExpr& n = e.as<NewExpr>();
        if (is_any(*n.callee, ExprKind::Unary, ExprKind::Bin, ExprKind::Assign, ExprKind::Call, ExprKind::Seq,
                   ExprKind::Lit, ExprKind::Yield, ExprKind::Await))
          add_parens(*n.callee);
        f.stage = LinkStage::Done;
        break;
      }
      case LinkStage::AfterTag: {
        context_ = f.own;
        TaggedTpl& t = e.as<TaggedTpl>();
        if (is_any(*t.tag, ExprKind::Fn, ExprKind::Unary, ExprKind::Bin, ExprKind::Assign, ExprKind::Cond, ExprKind::Seq,
                   ExprKind::Arrow))
          add_parens(*t.tag);
        visit_mut_tpl(*t.tpl);
        f.stage = LinkStage::Done;
        break;
      }
      case LinkStage::Done: {
        const Link done = f;
        links.pop_back();
        context_ = done.saved;
        if (done.kept_paren) in_for_header_ = done.for_header;
        else check_expr_shape(e);
        if (!links.empty()) context_ = links.back().own;
        break;
      }
    }
  }
}

// Operator chains nest without a depth limit (a + b + c ... to the left, a ** b ** c ... to
// the right): a tree of binary expressions is walked with a stack of its own, so a long chain
// takes no call stack per link. Each link does what visit_mut_expr and visit_mut_bin_expr do:
// left operand in the context in force, right operand unguarded, then the binary rules, then
// (below the top, whose caller does it) the shape check in the link's own context.
void Fixer::visit_bin_chain(Expr& top) {
  struct Frame {
    Expr* e;
    FixerContext context;
    int stage;
  };
  // Most chains are short: their stack stays in place, with no allocation per chain.
  absl::InlinedVector<Frame, 16> stack;
  stack.push_back({&top, context_, 0});
  while (!stack.empty()) {
    Frame& f = stack.back();
    BinExpr& b = f.e->as<BinExpr>();
    if (f.stage == 0) {
      f.stage = 1;
      strip_parens(*b.left);
      if (b.left->is<BinExpr>()) {
        stack.push_back({&*b.left, f.context, 0});
      } else {
        context_ = f.context;
        visit_mut_expr(*b.left);
      }
    } else if (f.stage == 1) {
      f.stage = 2;
      strip_parens(*b.right);
      if (b.right->is<BinExpr>()) {
        stack.push_back({&*b.right, FixerContext{K::Unguarded}, 0});
      } else {
        visit_in(K::Unguarded, *b.right);
      }
    } else {
      context_ = f.context;
      fix_bin(b);
      Expr* e = f.e;
      stack.pop_back();
      if (!stack.empty()) check_expr_shape(*e);
    }
  }
  context_ = FixerContext{};
}

void Fixer::check_shape_of(Expr& e) {
  switch (e.kind()) {
    case ExprKind::Bin: {
      BinExpr& b = e.as<BinExpr>();
      if (b.op == BinaryOperator::In && in_for_header_) {
        add_parens(e);
      } else if (context_.kind == K::StatementStart &&
                 is_any(*b.left, ExprKind::Object, ExprKind::Fn, ExprKind::Class)) {
        add_parens(*b.left);
      }
      break;
    }
    case ExprKind::Member: {
      MemberExpr& m = e.as<MemberExpr>();
      // `(a as T).x`: without them the member would be read as part of the type.
      if (negative_num(*m.obj) || is_any(*m.obj, ExprKind::TsAs, ExprKind::TsSatisfies, ExprKind::TsConstAssertion))
        add_parens(*m.obj);
      break;
    }
    case ExprKind::Cond: {
      CondExpr& c = e.as<CondExpr>();
      if (is_any(*c.test, ExprKind::Assign, ExprKind::Cond, ExprKind::Seq, ExprKind::Arrow, ExprKind::Yield) ||
          (context_.kind == K::StatementStart && is_any(*c.test, ExprKind::Object, ExprKind::Fn, ExprKind::Class)))
        add_parens(*c.test);
      if (is(*c.cons, ExprKind::Seq)) add_parens(*c.cons);
      if (is(*c.alt, ExprKind::Seq)) add_parens(*c.alt);
      if (context_.kind == K::CalleePosition && context_.of_new) add_parens(e);
      break;
    }
    case ExprKind::Call:
    case ExprKind::OptChain: {
      Expr* callee = nullptr;
      if (CallExpr* c = e.get_if<CallExpr>()) {
        if (Box<Expr>* b = c->callee.get_if<Box<Expr>>()) callee = &**b;
      } else if (OptCall* oc = e.as<OptChainExpr>().base->get_if<OptCall>()) {
        callee = &*oc->callee;
      }
      if (!callee) break;
      if (is_any(*callee, ExprKind::Assign, ExprKind::Seq, ExprKind::Arrow, ExprKind::Await, ExprKind::TsAs,
                 ExprKind::TsSatisfies, ExprKind::TsConstAssertion)) {
        paren_in_place(*callee);
      } else if (is(*callee, ExprKind::Fn)) {
        if (context_.kind == K::StatementStart || (context_.kind == K::CalleePosition && !context_.of_new))
          add_parens(*callee);
        else if (context_.kind == K::CalleePosition && context_.of_new)
          add_parens(e);
      }
      break;
    }
    case ExprKind::Seq: fix_seq(e); break;
    default:
      // `{ a: 1 } as T` where a statement or an arrow's body begins would open a block in the
      // targets written in JavaScript's syntax (the others read the literal as it stands).
      if (Expr* operand = typed_operand(e); operand && context_.kind == K::StatementStart && javascript_syntax() &&
                                            is_any(*operand, ExprKind::Object, ExprKind::Fn, ExprKind::Class))
        add_parens(*operand);
      // `as` and `satisfies` bind as tightly as a comparison: after an arrow (a function turned
      // into one) they would end its block body's statement or type only its expression body,
      // after an assignment, a conditional or a sequence only their last part.
      if (is_any(e, ExprKind::TsAs, ExprKind::TsSatisfies) && javascript_syntax()) {
        Expr& operand = *typed_operand(e);
        if (is_any(operand, ExprKind::Arrow, ExprKind::Assign, ExprKind::Cond, ExprKind::Seq, ExprKind::Yield))
          add_parens(operand);
      }
      break;
  }
}

void Fixer::guard_statement_start(Expr& e) {
  if (is_any(e, ExprKind::Object, ExprKind::Fn, ExprKind::Class)) {
    add_parens(e);
  } else if (AssignExpr* a = e.get_if<AssignExpr>()) {
    if (Box<Pat>* p = a->left.get_if<Box<Pat>>(); p && (*p)->is<ObjectPat>()) add_parens(e);
  } else if (SeqExpr* s = e.get_if<SeqExpr>(); s && s->exprs.size() >= 2) {
    for (size_t i = 0; i + 1 < s->exprs.size(); ++i) guard_statement_start(*s->exprs[i]);
  }
}

// ---- statements

void Fixer::visit_mut_stmt(Stmt& n) {
  Restore r(context_, FixerContext{K::Unguarded});
  visit::visit_mut_children_with(n, *this);
}

void Fixer::visit_mut_expr_stmt(ExprStmt& n) {
  visit_in(K::StatementStart, *n.expr);
  guard_statement_start(*n.expr);
}

void Fixer::visit_mut_if_stmt(IfStmt& n) {
  // An else-if chain nests without a depth limit: its links are walked in a loop (each as
  // visit_mut_stmt would walk it), and the blocks their branches need are added on the way
  // back, the innermost first.
  absl::InlinedVector<IfStmt*, 8> chain{&n};
  {
    Restore r(context_, FixerContext{K::Unguarded});
    for (IfStmt* cur = &n;;) {
      visit_mut_expr(*cur->test);
      visit_mut_stmt(*cur->cons);
      if (!cur->alt) break;
      IfStmt* next = (*cur->alt)->get_if<IfStmt>();
      if (!next) {
        visit_mut_stmt(**cur->alt);
        break;
      }
      chain.push_back(next);
      cur = next;
    }
  }
  for (size_t i = chain.size(); i-- > 0;) {
    IfStmt& link = *chain[i];
    if (!takes_else(*link.cons)) continue;
    SourceSpan s = span_of(*link.cons);
    List<Stmt> one;
    one.push_back(std::move(*link.cons));
    *link.cons = Stmt(BlockStmt{s, std::move(one)});
  }
}

void Fixer::visit_mut_for_stmt(ForStmt& n) {
  {
    Restore h(in_for_header_, true);
    Restore r(context_, FixerContext{K::Unguarded});
    if (n.init) visit_mut_for_init(*n.init);
    if (n.test) visit_mut_expr(**n.test);
    if (n.update) visit_mut_expr(**n.update);
  }
  Restore h(in_for_header_, false);
  visit_mut_stmt(*n.body);
}

void Fixer::visit_mut_for_in_stmt(ForInStmt& n) {
  Restore r(context_, FixerContext{K::Unguarded});
  visit_mut_for_head(n.left);
  visit_mut_expr(*n.right);
  visit_mut_stmt(*n.body);
}

void Fixer::visit_mut_for_of_stmt(ForOfStmt& n) {
  Restore r(context_, FixerContext{K::Unguarded});
  visit_mut_for_head(n.left);
  visit_mut_expr(*n.right);
  visit_mut_stmt(*n.body);
  if (n.is_await) return;
  if (is_any(*n.right, ExprKind::Seq, ExprKind::Await)) add_parens(*n.right);
  // `for (async of x)` would read as the start of an async arrow.
  if (Box<Pat>* p = n.left.get_if<Box<Pat>>()) {
    Pat& pat = **p;
    if (BindingIdent* b = pat.get_if<BindingIdent>(); b && b->id.sym == Atom("async")) {
      Ident id = b->id;
      pat = Pat(boxed(Expr(std::move(id))));
    }
    if (Box<Expr>* e = pat.get_if<Box<Expr>>()) {
      if (const Ident* id = (*e)->get_if<Ident>(); id && id->sym == Atom("async")) add_parens(**e);
    }
  }
}

// A plain name holds nothing this pass changes (its type is not entered): only other patterns
// are walked.
void Fixer::visit_binding(Pat& p) {
  if (const BindingIdent* b = p.get_if<BindingIdent>()) note_skipped(b->id);
  else visit_mut_pat(p);
}

void Fixer::visit_mut_var_declarator(VarDeclarator& n) {
  visit_binding(n.name);
  if (n.init) visit_in(K::CommaSensitive, **n.init);
}

void Fixer::visit_mut_param(Param& n) {
  if (n.decorators.empty() && n.pat.is<BindingIdent>()) return note_skipped(n.pat.as<BindingIdent>().id);
  Restore r(context_, FixerContext{K::CommaSensitive});
  visit_mut_decorators(n.decorators);
  visit_mut_pat(n.pat);
}

// ---- expressions

void Fixer::visit_mut_array_lit(ArrayLit& n) {
  for (auto& el : n.elems) {
    if (!el) continue;
    visit_in(K::CommaSensitive, *el->expr);
    if (!el->spread && is(*el->expr, ExprKind::Yield)) add_parens(*el->expr);
  }
}

void Fixer::visit_mut_spread_element(SpreadElement& n) { visit_in(K::CommaSensitive, *n.expr); }

void Fixer::visit_args(List<ExprOrSpread>& args) {
  for (ExprOrSpread& a : args) {
    visit_in(K::CommaSensitive, *a.expr);
    if (!a.spread && is(*a.expr, ExprKind::Yield)) add_parens(*a.expr);
  }
}

void Fixer::visit_mut_call_expr(CallExpr& n) {
  visit_args(n.args);
  if (Box<Expr>* callee = n.callee.get_if<Box<Expr>>()) {
    visit_in(K::CalleePosition, **callee, false);
    if (callee_needs_parens(**callee)) add_parens(**callee);
  }
}

void Fixer::visit_mut_opt_call(OptCall& n) {
  visit_args(n.args);
  visit_in(K::CalleePosition, *n.callee, false);
  if (callee_needs_parens(*n.callee)) add_parens(*n.callee);
}

void Fixer::visit_mut_new_expr(NewExpr& n) {
  if (n.args) visit_args(*n.args);
  visit_in(K::CalleePosition, *n.callee, true);
  if (is_any(*n.callee, ExprKind::Unary, ExprKind::Bin, ExprKind::Assign, ExprKind::Call, ExprKind::Seq, ExprKind::Lit,
             ExprKind::Yield, ExprKind::Await))
    add_parens(*n.callee);
}

void Fixer::visit_mut_yield_expr(YieldExpr& n) {
  if (n.arg) visit_in(K::CommaSensitive, **n.arg);
}

void Fixer::visit_mut_await_expr(AwaitExpr& n) {
  visit_in(K::CommaSensitive, *n.arg);
  // An arrow after `await` would take the rest of the expression into its body.
  if (is_any(*n.arg, ExprKind::Bin, ExprKind::Assign, ExprKind::Cond, ExprKind::Arrow)) add_parens(*n.arg);
}

// Reached only for a binary expression walked outside visit_mut_expr.
void Fixer::visit_mut_bin_expr(BinExpr& n) {
  visit_mut_expr(*n.left);
  visit_in(K::Unguarded, *n.right);
  fix_bin(n);
}

void Fixer::fix_bin(BinExpr& n) {
  using B = BinaryOperator;
  const B op = n.op;
  Expr& left = *n.left;
  Expr& right = *n.right;
  auto update_or_lit = [](const Expr& e) { return is_any(e, ExprKind::Update, ExprKind::Lit); };
  if ((op == B::Lt || op == B::LtEq || op == B::Gt || op == B::GtEq) && update_or_lit(left) && update_or_lit(right))
    return;
  if ((op == B::LogicalOr || op == B::LogicalAnd) && is(left, ExprKind::Update)) {
    if (is(right, ExprKind::Assign)) {
      add_parens(right);
      return;
    }
    if (is(right, ExprKind::Call)) return;
  }
  if (op == B::Exp && (is(left, ExprKind::Unary) || negative_num(left))) add_parens(left);

  if (is_any(right, ExprKind::Assign, ExprKind::Cond, ExprKind::Seq, ExprKind::Arrow, ExprKind::Yield)) {
    add_parens(right);
  } else if (const BinExpr* rb = right.get_if<BinExpr>()) {
    const B rop = rb->op;
    if (rop == op) {
      if (target_ == TargetLanguage::Swift && is_shift(op)) add_parens(left);
      if (op != B::LogicalOr && op != B::LogicalAnd && op != B::Exp && op != B::NullishCoalescing) add_parens(right);
    } else if (precedence(rop) <= precedence(op) || (op == B::NullishCoalescing && rop == B::LogicalAnd) ||
               (target_ == TargetLanguage::Kotlin && is_bitwise(op) && is_bitwise(rop))) {
      add_parens(right);
    }
  }

  if (is(left, ExprKind::Object)) {
    if (is_equality(op) || op == B::InstanceOf) add_parens(left);
  } else if (is_unary(left, UnaryOperator::Void)) {
    if (!is_equality(op)) add_parens(left);
  } else if (is_unary(left, UnaryOperator::Delete)) {
    add_parens(left);
  } else if (const BinExpr* lb = left.get_if<BinExpr>()) {
    const B lop = lb->op;
    if ((lop == B::NullishCoalescing && op != B::NullishCoalescing) || precedence(lop) < precedence(op) ||
        (lop == B::Exp && op == B::Exp) || (target_ == TargetLanguage::Swift && is_shift(lop) && is_shift(op)))
      add_parens(left);
  } else if (is_any(left, ExprKind::Assign, ExprKind::Cond, ExprKind::Seq, ExprKind::Arrow, ExprKind::Yield)) {
    add_parens(left);
  }

  if (op == B::NullishCoalescing) {
    if (const BinExpr* lb = left.get_if<BinExpr>(); lb && lb->op != B::NullishCoalescing) add_parens(left);
  }
}

void Fixer::visit_mut_assign_expr(AssignExpr& n) {
  if (Box<Pat>* p = n.left.get_if<Box<Pat>>()) visit_binding(**p);
  else visit_mut_expr(*n.left.as<Box<Expr>>());
  visit_in(K::Unguarded, *n.right);
  // The value: a sequence, or an assignment chain ending in one.
  const Expr* v = &*n.right;
  while (const AssignExpr* a = v->get_if<AssignExpr>()) v = &*a->right;
  if (is(*v, ExprKind::Seq)) add_parens(*n.right);
  // The target: an optional chain inside a member chain cannot be assigned through unparenthesized.
  if (Box<Expr>* t = n.left.get_if<Box<Expr>>()) {
    Expr* cur = &**t;
    while (MemberExpr* m = cur->get_if<MemberExpr>()) {
      if (is(*m->obj, ExprKind::OptChain)) {
        add_parens(*m->obj);
        break;
      }
      cur = &*m->obj;
    }
  }
}

void Fixer::visit_mut_cond_expr(CondExpr& n) {
  visit_mut_expr(*n.test);
  visit_in(K::Unguarded, *n.cons);
  visit_in(K::Unguarded, *n.alt);
}

void Fixer::visit_mut_seq_expr(SeqExpr& n) {
  for (size_t i = 0; i < n.exprs.size(); ++i) {
    if (i == 0) visit_mut_expr(*n.exprs[i]);
    else visit_in(K::Unguarded, *n.exprs[i]);
  }
}

void Fixer::wrap_member_object(Box<Expr>& obj) {
  Expr& o = *obj;
  bool wrap = is_any(o, ExprKind::Fn, ExprKind::Unary, ExprKind::Update, ExprKind::Bin, ExprKind::Assign,
                     ExprKind::Cond, ExprKind::Seq, ExprKind::Arrow, ExprKind::Class, ExprKind::Yield, ExprKind::Await);
  if (is(o, ExprKind::Object) && context_.kind != K::CommaSensitive) wrap = true;
  if (is(o, ExprKind::Call) && context_.kind == K::CalleePosition && context_.of_new) wrap = true;
  if (const NewExpr* ne = o.get_if<NewExpr>(); ne && !ne->args) wrap = true;
  if (wrap) add_parens(o);
}

void Fixer::visit_mut_member_expr(MemberExpr& n) {
  visit_mut_expr(*n.obj);
  if (ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_in(K::Unguarded, *c->expr);
  else note_member_key(n.prop);
  wrap_member_object(n.obj);
}

void Fixer::visit_mut_super_prop_expr(SuperPropExpr& n) {
  if (ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_in(K::Unguarded, *c->expr);
  else note_skipped(n.prop.as<Ident>());
}

void Fixer::visit_mut_unary_expr(UnaryExpr& n) {
  visit_in(K::Unguarded, *n.arg);
  Expr& a = *n.arg;
  if (is_any(a, ExprKind::Assign, ExprKind::Cond, ExprKind::Seq, ExprKind::Arrow, ExprKind::Yield)) {
    add_parens(a);
  } else if (const BinExpr* b = a.get_if<BinExpr>()) {
    // -(2 * 3) folds the same either way: -2 * 3 is kept bare.
    bool literal_product = n.op == UnaryOperator::Minus &&
                           (b->op == BinaryOperator::Mul || b->op == BinaryOperator::Div) && num_lit(*b->left) &&
                           !std::signbit(num_lit(*b->left)->value) && num_lit(*b->right);
    if (!literal_product) add_parens(a);
  }
}

void Fixer::visit_mut_arrow_expr(ArrowExpr& n) {
  {
    Restore r(context_, FixerContext{K::StatementStart});
    for (Pat& p : n.params) visit_binding(p);
  }
  if (BlockStmt* b = n.body->get_if<BlockStmt>()) {
    Restore r(context_, FixerContext{K::Unguarded});
    visit_mut_block_stmt(*b);
    return;
  }
  Box<Expr>& body = n.body->as<Box<Expr>>();
  visit_in(K::StatementStart, *body);
  if (is(*body, ExprKind::Object)) {
    add_parens(*body);
  } else if (AssignExpr* a = body->get_if<AssignExpr>()) {
    if (Box<Pat>* p = a->left.get_if<Box<Pat>>(); p && !(*p)->is<BindingIdent>() && !(*p)->is<Box<Expr>>())
      add_parens(*body);
  } else if (is(*body, ExprKind::Seq)) {
    add_parens(*body);
  }
}

void Fixer::visit_mut_class(Class& n) {
  {
    Restore r(context_, FixerContext{K::StatementStart});
    visit_mut_decorators(n.decorators);
    visit_mut_class_members(n.body);
    visit_mut_class_members(n.companion);
    if (n.super_class) visit_mut_expr(**n.super_class);
    visit_mut_ts_expr_with_type_args_list(n.implements);
  }
  if (n.super_class && is_any(**n.super_class, ExprKind::Unary, ExprKind::Bin, ExprKind::Assign, ExprKind::Cond,
                              ExprKind::Seq, ExprKind::Yield, ExprKind::Await))
    add_parens(**n.super_class);
  std::erase_if(n.body, [](const ClassMember& m) { return m.is<EmptyStmt>(); });
}

void Fixer::visit_mut_prop_key(PropKey& n) {
  if (ComputedPropName* c = n.get_if<ComputedPropName>()) {
    visit_in(K::Unguarded, *c->expr);
    if (is(*c->expr, ExprKind::Seq)) add_parens(*c->expr);
  } else if (const Ident* id = n.get_if<Ident>()) {
    note_skipped(*id);
  }
}

void Fixer::visit_mut_key_value_prop(KeyValueProp& n) {
  visit_mut_prop_key(n.key);
  visit_mut_expr(*n.value);
  if (is(*n.value, ExprKind::Seq)) add_parens(*n.value);
}

void Fixer::visit_mut_assign_pat(AssignPat& n) {
  visit_binding(*n.left);
  visit_mut_expr(*n.right);
  if (is(*n.right, ExprKind::Seq)) add_parens(*n.right);
}

void Fixer::visit_mut_assign_pat_prop(AssignPatProp& n) {
  note_skipped(n.key);
  if (n.value) visit_in(K::CommaSensitive, **n.value);
}

void Fixer::visit_mut_tagged_tpl(TaggedTpl& n) {
  visit_mut_expr(*n.tag);
  if (is_any(*n.tag, ExprKind::Fn, ExprKind::Unary, ExprKind::Bin, ExprKind::Assign, ExprKind::Cond, ExprKind::Seq,
             ExprKind::Arrow))
    add_parens(*n.tag);
  visit_mut_tpl(*n.tpl);
}

void Fixer::visit_mut_export_default_expr(ExportDefaultExpr& n) {
  visit_in(K::StatementStart, *n.expr);
  if (is_any(*n.expr, ExprKind::Arrow, ExprKind::Seq)) add_parens(*n.expr);
}

// ---- the names a source map is given

void Fixer::note(const Ident& id) {
  // A made name without a place of its own (position 0 or a reserved one) stands in no file,
  // and no point of a map is looked up there.
  const SourcePos at = id.span.lo;
  if (at.is_dummy() || at.is_reserved()) return;
  if (names_->add(at, id.sym)) names_clash_ = true;
}

void Fixer::note_leaf(const Expr& e) {
  if (!names_) return;
  if (const Ident* id = e.get_if<Ident>()) note(*id);
  else if (const PrivateName* p = e.get_if<PrivateName>()) note(p->id);
}

void Fixer::note_member_key(const MemberKey& key) {
  if (!names_) return;
  if (const Ident* id = key.get_if<Ident>()) note(*id);
  else note(key.as<Box<PrivateName>>()->id);
}

NamingFixer::NamingFixer(TargetLanguage target, utils::NamesByPos& names) : Fixer(adding_only(target)) {
  names_ = &names;
}

bool NamingFixer::fix_noting(Module& m) {
  names_->cover(m.span);
  names_clash_ = false;
  // Primed for this type, the walks call visit_mut_ident for the names they reach.
  visit::prime_walk(*this);
  visit_mut_module(m);
  return !names_clash_;
}

// ---- comma sequences

std::optional<Expr> drop_unused_value(Expr e, bool& filler_kept) {
  if (is_any(e, ExprKind::Fn, ExprKind::Arrow, ExprKind::Lit)) {
    if (filler_kept) return std::nullopt;
    filler_kept = true;
    return e;
  }
  if (UnaryExpr* u = e.get_if<UnaryExpr>(); u && u->op == UnaryOperator::Void)
    return drop_unused_value(take_expr(u->arg), filler_kept);
  if (SeqExpr* s = e.get_if<SeqExpr>()) {
    List<Box<Expr>> kept;
    for (size_t i = 0; i < s->exprs.size(); ++i) {
      if (i + 1 == s->exprs.size()) {
        kept.push_back(std::move(s->exprs[i]));
      } else if (auto v = drop_unused_value(take_expr(s->exprs[i]), filler_kept)) {
        kept.push_back(boxed(std::move(*v)));
      }
    }
    if (kept.empty()) return std::nullopt;
    if (kept.size() == 1) return take_expr(kept.front());
    return Expr(SeqExpr{s->span, std::move(kept)});
  }
  return e;
}

List<Box<Expr>> drop_filler_values(List<Box<Expr>> exprs) {
  if (exprs.size() < 3) return exprs;
  List<Box<Expr>> out;
  out.reserve(exprs.size());
  for (size_t i = 0; i < exprs.size(); ++i) {
    bool last = i + 1 == exprs.size();
    if (!last && is_any(*exprs[i], ExprKind::Fn, ExprKind::Arrow, ExprKind::Lit)) continue;
    out.push_back(std::move(exprs[i]));
  }
  return out;
}

void Fixer::fix_seq(Expr& e) {
  SeqExpr& seq = e.as<SeqExpr>();
  if (adding_only_) {
    if (context_.kind == K::CommaSensitive) add_parens(e);
    return;
  }
  const size_t n = seq.exprs.size();
  size_t flat = 0;
  for (const Box<Expr>& x : seq.exprs) flat += flat_len(*x);
  bool filler_kept = false;
  List<Box<Expr>> out;
  out.reserve(flat);
  auto keep_or_drop = [&](Box<Expr>& x, bool keep) {
    if (keep) {
      out.push_back(std::move(x));
    } else if (auto v = drop_unused_value(take_expr(x), filler_kept)) {
      out.push_back(boxed(std::move(*v)));
    }
  };
  for (size_t i = 0; i < n; ++i) {
    const bool last = i + 1 == n;
    Box<Expr>& x = seq.exprs[i];
    if (flat != n) {
      if (SeqExpr* inner = x->get_if<SeqExpr>()) {
        for (size_t j = 0; j < inner->exprs.size(); ++j)
          keep_or_drop(inner->exprs[j], last && j + 1 == inner->exprs.size());
        continue;
      }
    }
    keep_or_drop(x, last);
  }
  if (out.size() == 1) {
    e = take_expr(out.front());
    return;
  }
  out = drop_filler_values(std::move(out));
  if (context_.kind == K::StatementStart && !out.empty()) {
    if (CallExpr* c = out.front()->get_if<CallExpr>()) {
      if (Box<Expr>* callee = c->callee.get_if<Box<Expr>>(); callee && is(**callee, ExprKind::Fn))
        add_parens(**callee);
    }
  }
  SourceSpan span = seq.span;
  e = Expr(SeqExpr{span, std::move(out)});
  if (context_.kind == K::CommaSensitive) e = Expr(ParenExpr{span, boxed(take_expr(e))});
}

}  // namespace zek::transforms
