/*
 * Rewrites template literals into plain strings, additions and calls. rewrite_module_items walks
 * the items; leave_expr takes an expression once its children are done, and rewrite_expr replaces
 * it with what lower_tpl or lower_tagged returns. A tagged template also leaves a generated
 * function in added, the list shared by the whole walk, which rewrite_module_items empties into
 * the item list at the end. A caller that uses rewrite_expr alone has to place the contents of
 * added itself.
 */
#include "transforms/common/template_literals.h"

#include "ast/span.h"
#include "common/diagnostics.h"
#include "transforms/base/helpers.h"
#include "transforms/toolkit/build.h"
#include "utils/literal_cost.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

Atom quasi_text(const TplElement& q) { return Atom(q.cooked ? q.cooked->str() : q.raw.str()); }

const Str* as_str(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

// Text surrounds the expressions, so a${x}b has two quasis and one expression. lower_tpl reads
// quasis[0] and quasis[i + 1] relying on this, with no further bounds check.
void check_counts(const Tpl& tpl) {
  if (tpl.quasis.size() != tpl.exprs.size() + 1) {
    internal_error("assertion failed: template quasis must number one more than its expressions");
  }
}

}  // namespace

// Folds the pieces from left to right: acc is the expression built so far, pending the pieces not
// yet joined to it. With concat, a${x}b${y}c becomes "a".concat(x, "b").concat(y, "c"); with plus
// it becomes "a" + x + "b" + y + "c".
Expr TemplateLiteralLowering::lower_tpl(Tpl& tpl) {
  check_counts(tpl);
  const SourceSpan s = tpl.span;
  Box<Expr> acc = tk::str_expr({.span = tpl.quasis[0].span, .value = quasi_text(tpl.quasis[0])});
  List<Box<Expr>> pending;
  auto flush = [&](SourceSpan sp) {
    SourceSpan cs(s.lo, sp.hi + 1, s.ctxt);
    if (plus_concatenation_) {
      for (auto& a : pending)
        acc = Box<Expr>(BinExpr{cs, BinaryOperator::Add, SourceSpan(), std::move(acc), std::move(a)});
    } else {
      MemberExpr member{SourceSpan(), std::move(acc), MemberKey(tk::ident({.span = sp, .name = Atom("concat")}))};
      List<ExprOrSpread> args;
      for (auto& a : pending) args.push_back(tk::arg(std::move(a)));
      acc = tk::call({.span = cs, .callee = Box<Expr>(std::move(member)), .args = std::move(args)});
    }
    pending.clear();
  };
  SourceSpan last;
  auto piece = [&](Box<Expr> p) {
    SourceSpan sp = span_of(*p);
    last = sp;
    if (const Str* str = as_str(*p)) {
      // Empty text adds nothing, so ${x} gives "" + x with no trailing "". The leading empty
      // string stays because acc was seeded with it.
      if (str->value.str().empty()) return;
      // pending is empty only until the first piece that is not a string literal, since the flush
      // below is followed at once by a push. Up to then acc is still a string literal, as the
      // as<Str>() call requires, and text is merged directly: a${"b"}c becomes "abc".
      if (pending.empty()) {
        Str& a = acc->as<Lit>().as<Str>();
        std::string joined(a.value.str());
        joined.append(str->value.str());
        acc = tk::str_expr({.span = SourceSpan(a.span.lo, sp.hi, a.span.ctxt), .value = Atom(joined)});
        return;
      }
      pending.push_back(std::move(p));
      return;
    }
    // A non-literal piece starts a new group. A concat call evaluates all its arguments before
    // converting them to strings, while a template converts each value before evaluating the next;
    // separate calls keep that order when a conversion has side effects.
    if (!utils::is_literal_expr(*p) && !pending.empty()) flush(sp);
    pending.push_back(std::move(p));
  };
  for (size_t i = 0; i < tpl.exprs.size(); ++i) {
    piece(std::move(tpl.exprs[i]));
    const TplElement& q = tpl.quasis[i + 1];
    piece(tk::str_expr({.span = q.span, .value = quasi_text(q)}));
  }
  // Joins the last group. A template of text alone has nothing pending and stays one string
  // literal.
  if (!pending.empty()) flush(last);
  return std::move(*acc);
}

// Turns a tag applied to a${x}b into tag(_templateObject(), x) and queues the function
// _templateObject in added. Its first call runs the helper and reassigns the function's own name
// to a getter that closes over data, so later calls skip the helper.
Expr TemplateLiteralLowering::lower_tagged(TaggedTpl& tagged) {
  Tpl& tpl = *tagged.tpl;
  check_counts(tpl);
  // A fresh mark per template keeps the generated functions apart although they share one name.
  HygieneContext private_ctxt = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  Ident tpl_object{SourceSpan(SourcePos(), SourcePos(), private_ctxt), Atom("_templateObject"), false};
  Ident data{SourceSpan(), Atom("data"), false};

  Ident helper = helper_reference(loose_tagged_helper_ ? "_tagged_template_literal_loose" : "_tagged_template_literal");

  bool any_backslash = false;
  for (const auto& q : tpl.quasis) any_backslash |= q.raw.str().find('\\') != std::string_view::npos;
  List<ExprOrSpread> helper_args;
  ArrayLit cooked{SourceSpan(), {}};
  for (const auto& q : tpl.quasis) {
    // A quasi has no cooked text when it holds an escape that is invalid in a string; the language
    // gives the tag undefined there, written as void 0.
    Box<Expr> e = q.cooked ? tk::str_expr({.span = SourceSpan(), .value = Atom(q.cooked->str())})
                           : tk::unary({.span = SourceSpan(),
                                        .op = UnaryOperator::Void,
                                        .arg = tk::num_expr({.span = SourceSpan(), .value = 0})});
    cooked.elems.push_back(tk::arg(std::move(e)));
  }
  helper_args.push_back(tk::arg(Box<Expr>(std::move(cooked))));
  // Raw and cooked text differ only where there is a backslash, so without one the helper gets the
  // cooked array alone.
  if (any_backslash) {
    ArrayLit raw{SourceSpan(), {}};
    for (const auto& q : tpl.quasis)
      raw.elems.push_back(tk::arg(tk::str_expr({.span = SourceSpan(), .value = Atom(q.raw.str())})));
    helper_args.push_back(tk::arg(Box<Expr>(std::move(raw))));
  }
  tpl.quasis.clear();

  // function _templateObject() {
  //   const data = helper(cooked, raw?); _templateObject = function () { return data; }; return data;
  // }
  List<Stmt> body;
  {
    VarDecl decl{SourceSpan(), VarDeclKind::Const, false, {}};
    decl.decls.push_back(VarDeclarator{SourceSpan(), Pat(BindingIdent{data, std::nullopt}),
                                       tk::call({.span = SourceSpan(), .callee = Box<Expr>(std::move(helper)),
                                                 .args = std::move(helper_args)}),
                                       false, false});
    body.push_back(Stmt(Decl(Box<VarDecl>(std::move(decl)))));
  }
  {
    Function getter;
    getter.body = BlockStmt{SourceSpan(), {}};
    getter.body->stmts.push_back(tk::return_stmt(SourceSpan(), Box<Expr>(data)));
    FnExpr fn{std::nullopt, Box<Function>(std::move(getter))};
    body.push_back(tk::expr_stmt(SourceSpan(), tk::assign({.span = SourceSpan(),
                                                           .op = AssignOperator::Assign,
                                                           .left = Box<Expr>(tpl_object),
                                                           .right = Box<Expr>(std::move(fn))})));
  }
  body.push_back(tk::return_stmt(SourceSpan(), Box<Expr>(data)));
  Function f;
  f.body = BlockStmt{SourceSpan(), std::move(body)};
  added.push_back(Stmt(Decl(FnDecl{tpl_object, false, Box<Function>(std::move(f))})));

  List<ExprOrSpread> args;
  args.push_back(tk::arg(tk::call({.span = SourceSpan(), .callee = Box<Expr>(tpl_object), .args = {}})));
  for (auto& e : tpl.exprs) args.push_back(tk::arg(std::move(e)));
  return std::move(*tk::call({.span = SourceSpan(), .callee = std::move(tagged.tag), .args = std::move(args)}));
}

void TemplateLiteralLowering::rewrite_expr(Expr& n) {
  if (auto* tpl = n.get_if<Tpl>()) {
    // The result is complete before the assignment destroys the node that tpl points into.
    n = lower_tpl(*tpl);
  } else if (auto* tagged = n.get_if<TaggedTpl>()) {
    n = lower_tagged(*tagged);
  }
}

void TemplateLiteralLowering::rewrite_module_items(List<ModuleItem>& items) {
  for (auto& item : items) visit::visit_mut_with(item, *this);
  // A directive such as "use strict" has effect only at the very start, so nothing may go before
  // it. The first item of another kind ends the run; if that is item 0, the functions go to the
  // front.
  size_t at = 0;
  for (; at < items.size(); ++at) {
    const auto* stmt = items[at].get_if<Stmt>();
    const auto* es = stmt ? stmt->get_if<ExprStmt>() : nullptr;
    if (!es) break;
    if (as_str(*es->expr)) continue;
    const auto* c = es->expr->get_if<CallExpr>();
    if (c && (c->callee.is<Super>() || c->callee.is<Import>())) continue;
    break;
  }
  List<ModuleItem> inserted;
  for (auto& s : added) inserted.push_back(ModuleItem(std::move(s)));
  // The statements were moved out above; clearing keeps a second call from inserting the emptied
  // ones.
  added.clear();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(inserted.begin()),
               std::make_move_iterator(inserted.end()));
}

}  // namespace zek::transforms
