#include "transforms/common/template_literals.h"

#include "ast/span.h"
#include "common/diagnostics.h"
#include "transforms/base/helpers.h"
#include "utils/literal_cost.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

Atom quasi_text(const TplElement& q) { return Atom(q.cooked ? q.cooked->str() : q.raw.str()); }

Expr str_expr(Atom value, SourceSpan span) { return Expr(Lit(Str{span, std::move(value), std::nullopt})); }

const Str* as_str(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

void check_counts(const Tpl& tpl) {
  if (tpl.quasis.size() != tpl.exprs.size() + 1) {
    internal_error("assertion failed: template quasis must number one more than its expressions");
  }
}

Box<Expr> ident_expr(Ident id) { return Box<Expr>(Expr(std::move(id))); }

Expr call(Box<Expr> callee, List<ExprOrSpread> args, SourceSpan span = SourceSpan()) {
  return Expr(CallExpr{span, CallTarget(std::move(callee)), std::move(args), std::nullopt});
}

ExprOrSpread arg(Expr e) { return ExprOrSpread{std::nullopt, Box<Expr>(std::move(e))}; }

}  // namespace

Expr TemplateLiteralLowering::lower_tpl(Tpl& tpl) {
  check_counts(tpl);
  const SourceSpan s = tpl.span;
  Expr acc = str_expr(quasi_text(tpl.quasis[0]), tpl.quasis[0].span);
  List<Box<Expr>> pending;
  auto flush = [&](SourceSpan sp) {
    SourceSpan cs(s.lo, sp.hi + 1, s.ctxt);
    if (plus_concatenation_) {
      for (auto& a : pending)
        acc = Expr(BinExpr{cs, BinaryOperator::Add, SourceSpan(), Box<Expr>(std::move(acc)), std::move(a)});
    } else {
      MemberExpr member{SourceSpan(), Box<Expr>(std::move(acc)), MemberKey(Ident{sp, Atom("concat"), false})};
      List<ExprOrSpread> args;
      for (auto& a : pending) args.push_back(ExprOrSpread{std::nullopt, std::move(a)});
      acc = call(Box<Expr>(Expr(std::move(member))), std::move(args), cs);
    }
    pending.clear();
  };
  SourceSpan last;
  auto piece = [&](Box<Expr> p) {
    SourceSpan sp = span_of(*p);
    last = sp;
    if (const Str* str = as_str(*p)) {
      if (str->value.str().empty()) return;
      if (pending.empty()) {
        Str& a = acc.as<Lit>().as<Str>();
        std::string joined(a.value.str());
        joined.append(str->value.str());
        acc = str_expr(Atom(joined), SourceSpan(a.span.lo, sp.hi, a.span.ctxt));
        return;
      }
      pending.push_back(std::move(p));
      return;
    }
    if (!utils::is_literal_expr(*p) && !pending.empty()) flush(sp);
    pending.push_back(std::move(p));
  };
  for (size_t i = 0; i < tpl.exprs.size(); ++i) {
    piece(std::move(tpl.exprs[i]));
    const TplElement& q = tpl.quasis[i + 1];
    piece(Box<Expr>(str_expr(quasi_text(q), q.span)));
  }
  if (!pending.empty()) flush(last);
  return acc;
}

Expr TemplateLiteralLowering::lower_tagged(TaggedTpl& tagged) {
  Tpl& tpl = *tagged.tpl;
  check_counts(tpl);
  HygieneContext private_ctxt = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  Ident tpl_object{SourceSpan(SourcePos(), SourcePos(), private_ctxt), Atom("_templateObject"), false};
  Ident data{SourceSpan(), Atom("data"), false};

  Helpers& helpers = current_helpers();
  if (loose_tagged_helper_) helpers.use_tagged_template_literal_loose();
  else helpers.use_tagged_template_literal();
  Ident helper{SourceSpan(SourcePos(), SourcePos(), helpers.helper_context()),
               Atom(loose_tagged_helper_ ? "_tagged_template_literal_loose" : "_tagged_template_literal"), false};

  bool any_backslash = false;
  for (const auto& q : tpl.quasis) any_backslash |= q.raw.str().find('\\') != std::string_view::npos;
  List<ExprOrSpread> helper_args;
  ArrayLit cooked{SourceSpan(), {}};
  for (const auto& q : tpl.quasis) {
    Expr e = q.cooked ? str_expr(Atom(q.cooked->str()), SourceSpan())
                      : Expr(UnaryExpr{SourceSpan(), UnaryOperator::Void,
                                       Box<Expr>(Expr(Lit(Number{SourceSpan(), 0, std::nullopt})))});
    cooked.elems.push_back(arg(std::move(e)));
  }
  helper_args.push_back(arg(Expr(std::move(cooked))));
  if (any_backslash) {
    ArrayLit raw{SourceSpan(), {}};
    for (const auto& q : tpl.quasis) raw.elems.push_back(arg(str_expr(Atom(q.raw.str()), SourceSpan())));
    helper_args.push_back(arg(Expr(std::move(raw))));
  }
  tpl.quasis.clear();

  // function _templateObject() {
  //   const data = helper(cooked, raw?); _templateObject = function () { return data; }; return data;
  // }
  List<Stmt> body;
  {
    VarDecl decl{SourceSpan(), VarDeclKind::Const, false, {}};
    decl.decls.push_back(VarDeclarator{SourceSpan(), Pat(BindingIdent{data, std::nullopt}),
                                       Box<Expr>(call(ident_expr(helper), std::move(helper_args))), false, false});
    body.push_back(Stmt(Decl(Box<VarDecl>(std::move(decl)))));
  }
  {
    Function getter;
    getter.body = BlockStmt{SourceSpan(), {}};
    getter.body->stmts.push_back(Stmt(ReturnStmt{SourceSpan(), ident_expr(data)}));
    FnExpr fn{std::nullopt, Box<Function>(std::move(getter))};
    AssignExpr assign{SourceSpan(), AssignOperator::Assign, AssignLeft(ident_expr(tpl_object)),
                      Box<Expr>(Expr(std::move(fn)))};
    body.push_back(Stmt(ExprStmt{SourceSpan(), Box<Expr>(Expr(std::move(assign)))}));
  }
  body.push_back(Stmt(ReturnStmt{SourceSpan(), ident_expr(data)}));
  Function f;
  f.body = BlockStmt{SourceSpan(), std::move(body)};
  added.push_back(Stmt(Decl(FnDecl{tpl_object, false, Box<Function>(std::move(f))})));

  List<ExprOrSpread> args;
  args.push_back(arg(call(ident_expr(tpl_object), {})));
  for (auto& e : tpl.exprs) args.push_back(ExprOrSpread{std::nullopt, std::move(e)});
  return call(std::move(tagged.tag), std::move(args));
}

void TemplateLiteralLowering::rewrite_expr(Expr& n) {
  if (auto* tpl = n.get_if<Tpl>()) {
    n = lower_tpl(*tpl);
  } else if (auto* tagged = n.get_if<TaggedTpl>()) {
    n = lower_tagged(*tagged);
  }
}

void TemplateLiteralLowering::rewrite_module_items(List<ModuleItem>& items) {
  for (auto& item : items) visit::visit_mut_with(item, *this);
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
  added.clear();
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::make_move_iterator(inserted.begin()),
               std::make_move_iterator(inserted.end()));
}

}  // namespace zek::transforms
