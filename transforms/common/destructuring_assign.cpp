/*
 * Takes destructuring assignments apart while the tree is walked. leave_expr finds them in
 * expressions and leave_stmt in loop heads; both hand the pattern to lower, which has
 * assign_pattern recurse through it and append plain assignments to one list, in the order they
 * must run. Temporaries made on the way collect their declarators in temps_, which lower hands
 * over and empties before it returns, so that one lowering's names are not declared again by the
 * next. The patterns are consumed: their targets and defaults are moved into the new expressions.
 */
#include "transforms/common/destructuring_assign.h"

#include <iterator>

#include "common/diagnostics.h"
#include "transforms/common/destructuring.h"
#include "transforms/common/object_rest_spread.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

Box<Expr> set(Box<Expr> target, Box<Expr> value) {
  return tk::assign({.span = SourceSpan(), .op = AssignOperator::Assign, .left = std::move(target), .right = std::move(value)});
}

bool is_destructuring(const Pat& p) { return p.is<ArrayPat>() || p.is<ObjectPat>() || p.is<AssignPat>(); }

// A key read twice without effects in between: literals and names of this lowering.
bool is_literal_key(const Expr& e) {
  // An identifier key does not count, since a target may overwrite it before the rest element
  // reads it again: `({[k]: k, ...r} = o)`.
  const auto* lit = e.get_if<Lit>();
  return lit && (lit->is<Str>() || lit->is<Number>());
}

}  // namespace

// The assignment joins `out` at once, so the value is evaluated after whatever is already listed
// there; the declarator has no initialiser and waits in temps_.
Ident DestructuringAssignLowering::temp(List<Box<Expr>>& out, Box<Expr> value) {
  Ident t = names_.make("_ref", SourceSpan());
  VarDeclarator d;
  d.name = Pat(BindingIdent{t, std::nullopt});
  temps_.push_back(std::move(d));
  out.push_back(set(Box<Expr>(Expr(t)), std::move(value)));
  return t;
}

void DestructuringAssignLowering::assign_pattern(Pat& pat, Box<Expr> value, bool value_is_temp,
                                                 List<Box<Expr>>& out) {
  // Defaults and targets count as levels too: `[a = 1]` is entered at depths 0 (array), 1
  // (default) and 2 (target).
  if (depth_ >= kMaxLoweredPatternDepth) internal_error(visit::kTooDeeplyNested);
  auto nested = toolkit::scoped_set(depth_, depth_ + 1);
  if (auto* id = pat.get_if<BindingIdent>()) {
    out.push_back(set(Box<Expr>(Expr(std::move(id->id))), std::move(value)));
    return;
  }
  if (auto* e = pat.get_if<Box<Expr>>()) {
    out.push_back(set(std::move(*e), std::move(value)));
    return;
  }
  if (auto* a = pat.get_if<AssignPat>()) {
    // The conditional reads the value twice, hence the temporary. For `[a = 1]` read through ref:
    // t = ref[0], a = t == null ? 1 : t. What is passed on is no temporary, so a pattern under the
    // default makes its own.
    Ident t = temp(out, std::move(value));
    assign_pattern(*a->left, Box<Expr>(make_default_cond(t, std::move(a->right))), false, out);
    return;
  }
  if (pat.is<Invalid>() || pat.is<RestPat>()) internal_error("not implemented: destructuring assignment to " + std::string(pat.variant_name()) + " pattern");
  // Arrays and objects are read through a temporary, so the value is taken once.
  const Ident ref = value_is_temp && value->is<Ident>() ? value->as<Ident>() : temp(out, std::move(value));
  if (auto* arr = pat.get_if<ArrayPat>()) {
    for (size_t i = 0; i < arr->elems.size(); ++i) {
      // A hole assigns nothing but keeps its index: `[, b]` reads b from ref[1].
      if (!arr->elems[i]) continue;
      Pat& elem = *arr->elems[i];
      if (auto* rest = elem.get_if<RestPat>()) {
        // The rest starts at its own index: in `[a, ...r]` it stands at i = 1, so r gets
        // ref.slice(1).
        Box<Expr> slice = tk::call({.span = SourceSpan(),
                                    .callee = tk::member({.span = SourceSpan(), .obj = Box<Expr>(Expr(ref)), .prop = Atom("slice")}),
                                    .args = tk::args(tk::num_expr({.span = SourceSpan(), .value = double(i)}))});
        assign_pattern(*rest->arg, std::move(slice), false, out);
        continue;
      }
      Expr read = make_ref_prop_expr(ref, Expr(Lit(Number{SourceSpan(), double(i), std::nullopt})), true);
      assign_pattern(elem, Box<Expr>(std::move(read)), false, out);
    }
    return;
  }
  auto& props = pat.as<ObjectPat>().props;
  for (size_t i = 0; i < props.size(); ++i) {
    ObjectPatItem& prop = props[i];
    if (auto* kv = prop.get_if<KeyValuePatProp>()) {
      Expr key = placeholder_expr();
      bool computed = false;
      if (auto* id = kv->key.get_if<Ident>()) key = Expr(*id);
      else if (auto* s = kv->key.get_if<Str>()) key = Expr(Lit(*s));
      else if (auto* n = kv->key.get_if<Number>()) key = Expr(Lit(*n));
      else if (auto* big = kv->key.get_if<BigInt>()) key = Expr(Lit(*big));
      else {
        // A computed key runs once: its value is kept for the read and for a rest element.
        auto& c = kv->key.as<ComputedPropName>();
        if (!is_literal_key(*c.expr)) {
          // The temporary is written back into the pattern, because excluded_keys reads the keys
          // from there later. In `({[f()]: a, ...r} = o)` both the read of a and the rest use k,
          // and f runs once.
          Ident k = temp(out, std::move(c.expr));
          c.expr = Box<Expr>(Expr(k));
        }
        key = toolkit::clone(*c.expr);
        computed = true;
      }
      assign_pattern(*kv->value, Box<Expr>(make_ref_prop_expr(ref, std::move(key), computed)), false, out);
    } else if (auto* a = prop.get_if<AssignPatProp>()) {
      Box<Expr> read(make_ref_prop_expr(ref, Expr(a->key), false));
      // Shorthand with a default: `{a = 1}` gives t = ref.a, then a = t == null ? 1 : t.
      if (a->value) {
        Ident t = temp(out, std::move(read));
        read = Box<Expr>(make_default_cond(t, std::move(*a->value)));
      }
      out.push_back(set(Box<Expr>(Expr(a->key)), std::move(read)));
    } else {
      // The rest element is moved out before the erase destroys it. What stays in props is exactly
      // the properties before it, whose keys the copy must leave out; their values are already
      // spent, their keys are not.
      RestPat rest = std::move(prop.as<RestPat>());
      props.erase(props.begin() + static_cast<std::ptrdiff_t>(i), props.end());
      Expr copy = rest_extraction_call(Expr(ref), excluded_keys(props), true);
      assign_pattern(*rest.arg, Box<Expr>(std::move(copy)), false, out);
      return;
    }
  }
}

Box<Expr> DestructuringAssignLowering::lower(Pat& pat, Box<Expr> value, bool value_is_temp, bool keep_value,
                                             List<VarDeclarator>* declared_in_body) {
  List<Box<Expr>> out;
  // With `value_is_temp` the value must be an identifier. Otherwise the right side becomes the
  // first assignment of the sequence, ahead of all targets.
  Ident ref = value_is_temp ? value->as<Ident>() : temp(out, std::move(value));
  assign_pattern(pat, Box<Expr>(Expr(ref)), true, out);
  // An assignment's value is its whole right side: `x = ([a] = v)` gives x the value v, not a.
  if (keep_value) out.push_back(Box<Expr>(Expr(ref)));
  if (declared_in_body) {
    *declared_in_body = std::move(temps_);
    // Being moved from does not promise an empty list, and a leftover declarator would be declared
    // twice.
    temps_.clear();
  } else if (!temps_.empty()) {
    VarDecl decl{SourceSpan(), VarDeclKind::Var, false, std::move(temps_)};
    temps_.clear();
    insert_before(Stmt(Decl(Box<VarDecl>(std::move(decl)))));
  }
  // Without the parentheses, the commas of a sequence used as a call argument would separate
  // arguments.
  return Box<Expr>(Expr(ParenExpr{SourceSpan(), tk::seq(SourceSpan(), std::move(out))}));
}

void DestructuringAssignLowering::leave_expr(Expr& e) {
  auto* a = e.get_if<AssignExpr>();
  if (!a || a->op != AssignOperator::Assign) return;
  auto* left = a->left.get_if<Box<Pat>>();
  if (!left) return;
  // A pattern that only wraps an expression, such as `o.x`, needs no temporaries: the expression
  // becomes the target itself.
  if (auto* inner = (*left)->get_if<Box<Expr>>()) {
    a->left = AssignLeft(std::move(*inner));
    return;
  }
  if (!is_destructuring(**left)) return;
  // The pattern is taken out first, since `e`, which owns it, is overwritten below.
  Box<Pat> pat = std::move(*left);
  Box<Expr> lowered = lower(*pat, std::move(a->right), false, true);
  e = std::move(*lowered);
}

void DestructuringAssignLowering::leave_stmt(Stmt& s) {
  auto rewrite_head = [&](ForHead& left, Box<Stmt>& body) {
    auto* pat = left.get_if<Box<Pat>>();
    if (!pat || !is_destructuring(**pat)) return;
    Ident ref = names_.make("_ref", SourceSpan());
    Box<Pat> taken = std::move(*pat);
    VarDeclarator d;
    d.name = Pat(BindingIdent{ref, std::nullopt});
    if (declared_heads_) {
      List<VarDeclarator> head;
      head.push_back(std::move(d));
      left = ForHead(Box<VarDecl>(VarDecl{SourceSpan(), VarDeclKind::Const, false, std::move(head)}));
    } else {
      // Joining temps_ before lower runs, the head's temporary is declared in the same `var` as
      // the inner ones: `for ([a] of xs)` becomes `var _ref; for (_ref of xs) { (a = _ref[0]); }`.
      temps_.push_back(std::move(d));
      left = ForHead(Box<Pat>(Pat(BindingIdent{ref, std::nullopt})));
    }
    // A head that declares its own temporary declares the inner ones in the body, before the
    // statement that assigns them (where the road can give them their values), not before
    // the loop.
    List<VarDeclarator> inner;
    Stmt first = tk::expr_stmt(SourceSpan(), lower(*taken, Box<Expr>(Expr(ref)), true, false,
                                                   declared_heads_ ? &inner : nullptr));
    List<Stmt> leading;
    if (!inner.empty())
      leading.push_back(tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(inner)}));
    leading.push_back(std::move(first));
    // The assignments must run before the old body reads the targets: a block takes them at its
    // front, while a single statement is wrapped in a new block behind them.
    if (auto* block = body->get_if<BlockStmt>()) {
      block->stmts.insert(block->stmts.begin(), std::make_move_iterator(leading.begin()),
                          std::make_move_iterator(leading.end()));
    } else {
      leading.push_back(std::move(*body));
      *body = tk::block_stmt(SourceSpan(), std::move(leading));
    }
  };
  if (auto* in = s.get_if<ForInStmt>()) rewrite_head(in->left, in->body);
  else if (auto* of = s.get_if<ForOfStmt>()) rewrite_head(of->left, of->body);
  StmtInjector::leave_stmt(s);
}

void lower_destructuring_assigns(List<ModuleItem>& items, bool declared_heads) {
  DestructuringAssignLowering pass(declared_heads);
  visit::prime_walk(pass);
  pass.visit_mut_module_items(items);
}

}  // namespace zek::transforms
