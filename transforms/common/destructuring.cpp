/*
 * Lowers destructuring patterns in declarations, parameters, catch clauses and loop heads to
 * declarators that each bind one name. The folder walks functions and statement lists and turns a
 * parameter or loop head into a temporary plus a declaration in the body; the rewriter then takes
 * declarations apart, recursing through `lower_again` until no pattern is left. The rewriter also
 * collects two things its caller reads after the visit: `pending`, the temporaries to declare
 * ahead of an export, and `checks`, the temporaries whose initializers must become call
 * statements. Patterns that are assigned to are left for `lower_destructuring_assigns`, which runs
 * last over the module.
 */
#include "transforms/common/destructuring.h"
#include "transforms/common/destructuring_assign.h"

#include "ast/placeholders.h"
#include "ast/debug.h"
#include "ast/span.h"
#include "common/diagnostics.h"
#include "transforms/base/helpers.h"
#include "transforms/toolkit/build.h"
#include "utils/alias_names.h"
#include "utils/literal_cost.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// A temporary with a mark of its own on the empty context: temporaries of one text stay apart
// by their marks (the hygiene renamer names them), not by numbered texts as FreshNames gives.
Ident temp_with_own_mark(std::string_view name, SourceSpan span = SourceSpan()) {
  return Ident{SourceSpan(span.lo, span.hi, HygieneContext::empty().apply_mark(HygieneMark::fresh())), Atom(name),
               false};
}

[[noreturn]] void stop(std::string_view message) { internal_error(message); }

template <typename N>
bool holds_pattern(const N& n) {
  DestructuringPatFinder f;
  visit::visit_with(n, f);
  return f.found;
}

// Whether a rest element stands anywhere in the pattern (nested patterns included).
bool holds_rest(const Pat& p, uint32_t depth = 0) {
  // The recursion follows the nesting of the source, so the limit ends it with an error before a
  // very deep pattern can exhaust the stack.
  if (depth > lowered_pattern_depth_limit()) stop(visit::kTooDeeplyNested);
  if (p.is<RestPat>()) return true;
  if (const auto* a = p.get_if<ArrayPat>()) {
    for (const auto& e : a->elems)
      if (e && holds_rest(*e, depth + 1)) return true;
  } else if (const auto* o = p.get_if<ObjectPat>()) {
    for (const auto& prop : o->props) {
      if (prop.is<RestPat>()) return true;
      if (const auto* kv = prop.get_if<KeyValuePatProp>(); kv && holds_rest(*kv->value, depth + 1)) return true;
    }
  } else if (const auto* as = p.get_if<AssignPat>()) {
    return holds_rest(*as->left, depth + 1);
  }
  return false;
}

// An object pattern cannot take apart a JSX element (it is no object of the targets): the
// initializer is followed through wrappers to the value it yields.
void check_no_jsx(const Expr& init) {
  // Parentheses, casts and the like pass their operand on, an assignment yields its right side and
  // a sequence its last expression, so each step moves `e` to the expression whose value would be
  // taken apart. The loop ends at the first form it does not see through, such as a call or a
  // name.
  const Expr* e = &init;
  for (;;) {
    if (e->is<Box<JSXElement>>() || e->is<JSXFragment>() || e->is<JSXMemberExpr>() || e->is<JSXNamespacedName>() ||
        e->is<JSXEmptyExpr>() || e->is<Invalid>()) {
      stop("destructuring jsx");
    }
    if (const auto* p = e->get_if<ParenExpr>()) e = p->expr.get();
    else if (const auto* t = e->get_if<TsTypeAssertion>()) e = t->expr.get();
    else if (const auto* c = e->get_if<TsConstAssertion>()) e = c->expr.get();
    else if (const auto* a = e->get_if<TsAsExpr>()) e = a->expr.get();
    else if (const auto* s = e->get_if<TsSatisfiesExpr>()) e = s->expr.get();
    else if (const auto* i = e->get_if<TsInstantiation>()) e = i->expr.get();
    else if (const auto* as = e->get_if<AssignExpr>()) e = as->right.get();
    else if (const auto* seq = e->get_if<SeqExpr>()) {
      if (seq->exprs.empty()) return;
      e = seq->exprs.back().get();
    } else if (const auto* cond = e->get_if<CondExpr>()) {
      // The first branch is checked by recursion. The second is followed only when the first is
      // one of the forms listed below: `c ? {a: 1} : <X/>` stops, while `c ? f() : <X/>` ends the
      // walk at the call.
      check_no_jsx(*cond->cons);
      const Expr& c = *cond->cons;
      const auto* lit = c.get_if<Lit>();
      bool value_like = c.is<ArrayLit>() || c.is<ObjectLit>() || c.is<FnExpr>() || c.is<ArrowExpr>() ||
                        c.is<ClassExpr>() || c.is<Tpl>() || c.is<TsNonNullExpr>() || c.is<IfStmt>() ||
                        (lit && !lit->is<Null>());
      if (!value_like) return;
      e = cond->alt.get();
    } else {
      return;
    }
  }
}

// `computed` is what tells `{a: x}` from `{[a]: x}`: both give the identifier `a` as the
// expression, but the first names a property and the second reads a variable. The key is copied,
// so the pattern keeps its own.
Expr key_expr(const PropKey& key, bool& computed) {
  computed = false;
  if (const auto* id = key.get_if<Ident>()) return Expr(*id);
  if (const auto* s = key.get_if<Str>()) return Expr(Lit(*s));
  if (const auto* n = key.get_if<Number>()) return Expr(Lit(*n));
  if (const auto* b = key.get_if<BigInt>()) return Expr(Lit(*b));
  computed = true;
  return *key.as<ComputedPropName>().expr;
}

// A declaration holding the checks of empty object patterns, as statements: the declarators
// before each check, the check's call alone, the declarators after it. A temporary nobody
// reads is one a dead-code pass drops with its value; a call statement it keeps. Declarations
// of another kind (`declare`, none at all) come back as they are.
template <class Out, class Wrap>
void push_with_checks(Out& out, Stmt s, const absl::flat_hash_set<IdentKey>& checks, Wrap wrap) {
  auto* d = checks.empty() ? nullptr : s.get_if<Decl>();
  auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
  // A check is known by the key of its temporary, not by the helper it calls. One without an
  // initializer has no call to turn into a statement and stays a declarator.
  auto is_check = [&](const VarDeclarator& one) {
    const auto* id = one.name.get_if<BindingIdent>();
    return id && one.init && checks.contains(to_key(id->id));
  };
  if (!v || (*v)->declare || std::none_of((*v)->decls.begin(), (*v)->decls.end(), is_check)) {
    out.push_back(wrap(std::move(s)));
    return;
  }
  const SourceSpan span = (*v)->span;
  const VarDeclKind kind = (*v)->kind;
  // Declarators between two checks gather in `run`, so the evaluation order stays that of the
  // source: `let a = 1, ref = check(x), b = 2` comes out as `let a = 1; check(x); let b = 2;`.
  // Each part keeps the kind and span of the whole declaration.
  List<VarDeclarator> run;
  auto flush = [&] {
    // A check that stands first or last, or right after another, leaves nothing to flush, and a
    // declaration without declarators must not be written.
    if (run.empty()) return;
    out.push_back(wrap(tk::var_decls({.span = span, .kind = kind, .decls = std::move(run)})));
    // A moved-from list has no promised content, so it is emptied before the next run is gathered
    // in it.
    run.clear();
  };
  for (VarDeclarator& one : (*v)->decls) {
    if (!is_check(one)) {
      run.push_back(std::move(one));
      continue;
    }
    flush();
    out.push_back(wrap(tk::expr_stmt(one.span, std::move(*one.init))));
  }
  flush();
}

List<Stmt> stmts_with_checks(Stmt s, const absl::flat_hash_set<IdentKey>& checks) {
  List<Stmt> out;
  push_with_checks(out, std::move(s), checks, [](Stmt x) { return x; });
  return out;
}

}  // namespace

Expr member_keeping_prop_span(const Expr& obj, Ident prop) {
  return Expr(MemberExpr{SourceSpan(), Box<Expr>(obj), MemberKey(std::move(prop))});
}

bool holds_destructuring_pattern(const ModuleItem& item) { return holds_pattern(item); }

// ---- shared builders

void DestructuringPatFinder::inspect_pat(const Pat& n) {
  if (n.is<BindingIdent>() || n.is<Invalid>()) return;
  visit::visit_children_with(n, *this);
  found = true;
}

// Returns the name from which the parts of a value are read, declaring a temporary in `out` when
// one is needed. The declarator must go in before those that read it, so callers ask for the name
// first. An object pattern over a plain name reads that name directly: `{a, b} = o` gives `o.a`
// and `o.b` without a temporary. Without an initializer the temporary is declared with no value.
Ident make_destructuring_ref(List<VarDeclarator>& out, Opt<Box<Expr>> init, bool is_array) {
  if (!init) {
    Ident ref = temp_with_own_mark("ref");
    out.push_back(tk::declarator({.span = SourceSpan(), .name = tk::binding(ref), .init = std::nullopt}));
    return ref;
  }
  if (!is_array) {
    if (const auto* id = (*init)->get_if<Ident>()) return *id;
  }
  // When no alias is needed the initializer is dropped, as the returned name already stands for
  // it. Otherwise its span has to be read before it is moved into the declarator.
  auto [id, aliased] = utils::alias_if_required(**init, "ref");
  if (!aliased) return id;
  SourceSpan span = span_of(**init);
  out.push_back(tk::declarator({.span = span, .name = tk::binding(id), .init = std::move(init)}));
  return id;
}

// String, number and computed keys give a bracket access (`ref["a-b"]`, `ref[0]`), a plain
// identifier a dotted one. A key `10n` is first turned into the string `"10"` and then takes the
// bracket form.
Expr make_ref_prop_expr(const Ident& ref, Expr key, bool computed) {
  const auto* lit = key.get_if<Lit>();
  if (lit && lit->is<BigInt>() && !computed) {
    // A big integer names the property of its decimal text, as any numeric key does.
    key = Expr(Lit(Str{SourceSpan(), Atom(lit->as<BigInt>().value->to_decimal()), std::nullopt}));
    // `lit` pointed into the key just replaced, so it is taken anew before the test below reads
    // it.
    lit = key.get_if<Lit>();
  }
  if (computed || (lit && (lit->is<Str>() || lit->is<Number>()))) {
    return Expr(MemberExpr{SourceSpan(), Box<Expr>(Expr(ref)),
                           MemberKey(ComputedPropName{SourceSpan(), Box<Expr>(std::move(key))})});
  }
  if (auto* id = key.get_if<Ident>()) return member_keeping_prop_span(Expr(ref), std::move(*id));
  stop("not implemented: destructuring key");
}

// Builds `t == null ? d : t`. The value is read twice, which is why it comes in as a name: a call
// there would run twice. The default stands in a branch, so it is evaluated only when it is used.
Expr make_default_cond(const Ident& t, Box<Expr> d) {
  Expr test(BinExpr{SourceSpan(), BinaryOperator::EqEq, SourceSpan(), Box<Expr>(Expr(t)),
                    Box<Expr>(Expr(Lit(Null{SourceSpan()})))});
  return Expr(CondExpr{SourceSpan(), Box<Expr>(std::move(test)), std::move(d), Box<Expr>(Expr(t))});
}

// ---- the rewriter

void DestructuringPatRewriter::lower_again(List<VarDeclarator>& out, VarDeclarator decl) {
  // Sends one declarator back through the list visitor, which lowers whatever pattern its name
  // still holds, and appends the results in order. `[[a]] = x` thus first yields `[a] = ref[0]`,
  // which comes through here and is taken apart in turn.
  List<VarDeclarator> one;
  one.push_back(std::move(decl));
  visit_mut_var_declarators(one);
  for (auto& d : one) out.push_back(std::move(d));
}

void DestructuringPatRewriter::visit_mut_var_declarators(List<VarDeclarator>& n) {
  bool any = false;
  for (const auto& d : n) any = any || holds_pattern(d);
  if (!any) return;
  // Initializers are visited before the declarators are taken apart, since a function in one may
  // hold declarations with patterns of its own.
  visit::visit_mut_children_with(n, *this);
  // The pattern found above may lie only inside an initializer, as in `const f = () => { const [a]
  // = x; }`. The visit has then dealt with it, and a list that binds plain names is not rebuilt.
  bool lower = false;
  for (const auto& d : n) lower = lower || !d.name.is<BindingIdent>();
  if (!lower) return;
  List<VarDeclarator> out;
  for (auto& d : n) lower_var_declarator(out, std::move(d));
  n = std::move(out);
}

void DestructuringPatRewriter::visit_mut_export_decl(ExportDecl& n) {
  // While an exported declaration is visited, the temporary that holds its whole value goes to
  // `pending` instead of into the declaration, where it would be exported too. The old value is
  // put back so that declarations visited later are not taken for exported ones.
  bool saved = std::exchange(exporting, true);
  visit::visit_mut_children_with(n, *this);
  exporting = saved;
}

void DestructuringPatRewriter::lower_var_declarator(List<VarDeclarator>& out, VarDeclarator decl) {
  if (depth_ >= lowered_pattern_depth_limit()) stop(visit::kTooDeeplyNested);
  ++depth_;
  // Gives the level back on each of the many returns below, so `depth_` counts only the calls
  // still open.
  struct Leave {
    uint32_t& d;
    ~Leave() { --d; }
  } leave{depth_};
  Pat& pat = decl.name;
  if (pat.is<BindingIdent>()) {
    out.push_back(std::move(decl));
    return;
  }
  if (auto* arr = pat.get_if<ArrayPat>()) {
    if (!decl.init) stop("destructuring pattern binding requires initializer");
    auto* lit = (*decl.init)->get_if<ArrayLit>();
    // A literal array matched by a literal pattern needs no temporary: `[a, b] = [1, 2]` becomes
    // `a = 1, b = 2`. The lengths must agree, or a rest element must be there when the literal is
    // longer: `[a, ...r] = [1, 2, 3]` gives `a = 1, r = [2, 3]`. `[a] = [1, 2]` and `[a, b, c] =
    // [1, 2]` go the general way below.
    bool shortcut = lit && utils::is_literal_expr(**decl.init) &&
                    (arr->elems.size() == lit->elems.size() ||
                     (arr->elems.size() < lit->elems.size() && holds_rest(pat)));
    if (shortcut) {
      size_t next = 0;
      bool rest_seen = false;
      for (auto& e : arr->elems) {
        if (rest_seen) stop(e && e->is<RestPat>() ? "two rest element?" : "pattern after rest element?");
        if (!e) {
          // A hole in the pattern still uses up an element: `[, b] = [1, 2]` binds `b` to 2.
          ++next;
          continue;
        }
        if (auto* rest = e->get_if<RestPat>()) {
          ArrayLit remaining{SourceSpan(), {}};
          for (; next < lit->elems.size(); ++next) remaining.elems.push_back(std::move(lit->elems[next]));
          rest_seen = true;
          lower_again(out, tk::declarator({.span = rest->span,
                                           .name = std::move(*rest->arg),
                                           .init = Box<Expr>(Expr(std::move(remaining)))}));
          continue;
        }
        SourceSpan span = span_of(*e);
        Opt<Box<Expr>> init;
        // A hole in the literal leaves `init` empty, so a plain name is declared without a value
        // and a name with a default takes the default.
        if (next < lit->elems.size() && lit->elems[next]) init = std::move(lit->elems[next]->expr);
        ++next;
        lower_again(out, tk::declarator({.span = span, .name = std::move(*e), .init = std::move(init)}));
      }
      return;
    }
    // Nothing is bound, but the value is kept, held by a temporary. Unlike the empty object
    // pattern below, this one is not entered in `checks` and stays a declarator.
    if (arr->elems.empty()) {
      out.push_back(tk::declarator(
          {.span = arr->span, .name = tk::binding(temp_with_own_mark("ref")), .init = std::move(decl.init)}));
      return;
    }
    Ident ref = make_destructuring_ref(exporting ? pending : out, std::move(decl.init), true);
    // `i` is the position in the pattern, holes included, so `[a, , ...r] = x` reads `ref[0]` for
    // `a` and `ref.slice(2)` for `r`.
    for (size_t i = 0; i < arr->elems.size(); ++i) {
      auto& e = arr->elems[i];
      if (!e) continue;
      if (auto* rest = e->get_if<RestPat>()) {
        Box<Expr> slice =
            tk::call({.span = SourceSpan(),
                      .callee = tk::member({.span = SourceSpan(), .obj = Box<Expr>(Expr(ref)), .prop = Atom("slice")}),
                      .args = tk::args(tk::num_expr({.span = SourceSpan(), .value = double(i)}))});
        lower_again(out,
                    tk::declarator({.span = SourceSpan(), .name = std::move(*rest->arg), .init = std::move(slice)}));
        continue;
      }
      Expr elem = make_ref_prop_expr(ref, Expr(Lit(Number{SourceSpan(), double(i), std::nullopt})), true);
      lower_again(out,
                  tk::declarator({.span = SourceSpan(), .name = std::move(*e), .init = Box<Expr>(std::move(elem))}));
    }
    return;
  }
  if (pat.is<RestPat>()) stop("rest pattern should handled by array pattern handler: " + debug_text(pat));
  if (auto* obj = pat.get_if<ObjectPat>()) {
    if (obj->props.empty()) {
      // It binds nothing, yet taking null or undefined apart throws: the value goes through
      // the check that throws as the pattern would.
      Ident ref = temp_with_own_mark("ref");
      Opt<Box<Expr>> init;
      if (decl.init)
        init = tk::call({.span = SourceSpan(),
                         .callee = Box<Expr>(Expr(helper_reference("_object_destructuring_empty"))),
                         .args = tk::args(std::move(*decl.init))});
      // Recorded so that `push_with_checks` can later find this declarator and turn its
      // initializer into a statement.
      checks.insert(to_key(ref));
      out.push_back(tk::declarator({.span = obj->span, .name = tk::binding(ref), .init = std::move(init)}));
      return;
    }
    if (!decl.init) stop("destructuring pattern binding requires initializer");
    // One shorthand property without a default reads the value just once, so no temporary is made:
    // `{a} = f()` becomes `a = f().a`.
    if (obj->props.size() == 1) {
      if (auto* a = obj->props[0].get_if<AssignPatProp>(); a && !a->value) {
        Box<Expr> init = std::move(*decl.init);
        // Member access binds tighter than `as`: without the parentheses `x as T` followed by `.a`
        // would read as a cast to `T.a`.
        if (init->is<TsAsExpr>()) init = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(init)}));
        Expr read(MemberExpr{SourceSpan(), std::move(init), MemberKey(a->key)});
        out.push_back(
            tk::declarator({.span = decl.span, .name = tk::binding(a->key), .init = Box<Expr>(std::move(read))}));
        return;
      }
    }
    // Has to come before the next statement, which moves the initializer away.
    check_no_jsx(**decl.init);
    Ident ref = make_destructuring_ref(exporting ? pending : out, std::move(decl.init), false);
    for (auto& prop : obj->props) {
      if (auto* kv = prop.get_if<KeyValuePatProp>()) {
        bool computed = false;
        Expr key = key_expr(kv->key, computed);
        lower_again(out, tk::declarator({.span = SourceSpan(),
                                         .name = std::move(*kv->value),
                                         .init = Box<Expr>(make_ref_prop_expr(ref, std::move(key), computed))}));
      } else if (auto* a = prop.get_if<AssignPatProp>()) {
        if (a->value) {
          // The property is read once into a temporary of its own, as the default's conditional
          // needs it twice: `{a = 1, b} = o` becomes `ref = o.a, a = ref == null ? 1 : ref, b =
          // o.b`. Properties are lowered in source order, so a later default can use an earlier
          // name.
          Ident t = make_destructuring_ref(out, Box<Expr>(member_keeping_prop_span(Expr(ref), a->key)), false);
          lower_again(out, tk::declarator({.span = SourceSpan(),
                                           .name = tk::binding(a->key),
                                           .init = Box<Expr>(make_default_cond(t, std::move(*a->value)))}));
        } else {
          lower_again(out, tk::declarator({.span = SourceSpan(),
                                           .name = tk::binding(a->key),
                                           .init = Box<Expr>(member_keeping_prop_span(Expr(ref), a->key))}));
        }
      } else {
        stop("Object rest pattern should be removed by es2018::object_rest_spread pass");
      }
    }
    return;
  }
  if (auto* as = pat.get_if<AssignPat>()) {
    // With no value to test, the default simply becomes the initializer, and no conditional is
    // written.
    if (!decl.init) {
      lower_again(out,
                  tk::declarator({.span = SourceSpan(), .name = std::move(*as->left), .init = std::move(as->right)}));
      return;
    }
    Ident tmp;
    const auto* init_id = (*decl.init)->get_if<Ident>();
    // A name that carries a hygiene context, as the temporaries made here do, can be read twice as
    // it is. Any other value, a name with an empty context included, is first stored in `tmp`.
    if (init_id && !init_id->span.ctxt.is_empty()) {
      tmp = *init_id;
    } else {
      tmp = temp_with_own_mark("tmp");
      out.push_back(tk::declarator({.span = as->span, .name = tk::binding(tmp), .init = std::move(decl.init)}));
    }
    lower_again(out, tk::declarator({.span = SourceSpan(),
                                     .name = std::move(*as->left),
                                     .init = Box<Expr>(make_default_cond(tmp, std::move(as->right)))}));
    return;
  }
  stop("not implemented: Pattern " + debug_text(decl));
}

// ---- the folder

void DestructuringFolder::lower_param_pats(List<Param>& params, List<Stmt>& body) {
  // Replaces each array or object pattern among the parameters by a temporary and puts one `let`
  // that takes the temporaries apart at the top of `body`, in parameter order. `f({a}: T)` becomes
  // `f(ref: T) { let a = ref.a; ... }`. Invalid parameters are dropped, so the list can come back
  // shorter; patterns of other kinds, such as one with a default, pass through unchanged.
  List<Param> kept;
  List<VarDeclarator> decls;
  for (auto& p : params) {
    if (p.pat.is<Invalid>()) continue;
    if (p.pat.is<ArrayPat>() || p.pat.is<ObjectPat>()) {
      SourceSpan span = span_of(p.pat);
      const auto& type_ann = p.pat.is<ArrayPat>() ? p.pat.as<ArrayPat>().type_ann : p.pat.as<ObjectPat>().type_ann;
      Ident ref = temp_with_own_mark("ref", span);
      // `type_ann` refers into the pattern, so the annotation is copied before the next line moves
      // the pattern away. The temporary takes it over as the parameter's type.
      Opt<Box<TsTypeAnn>> ann = type_ann;
      decls.push_back(tk::declarator({.span = span, .name = std::move(p.pat), .init = Box<Expr>(Expr(ref))}));
      kept.push_back(Param{p.span, std::move(p.decorators), Pat(BindingIdent{ref, std::move(ann)})});
      continue;
    }
    kept.push_back(std::move(p));
  }
  params = std::move(kept);
  if (decls.empty()) return;
  DestructuringPatRewriter rewriter;
  rewriter.visit_mut_var_declarators(decls);
  List<Stmt> first = stmts_with_checks(
      tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Let, .decls = std::move(decls)}), rewriter.checks);
  body.insert(body.begin(), std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
}

void DestructuringFolder::visit_mut_function(Function& n) {
  visit::visit_mut_children_with(n, *this);
  // A function without a body, such as an overload signature, has no place for the declarations
  // and keeps its parameters as they are.
  if (!n.body) return;
  lower_param_pats(n.params, n.body->stmts);
}

void DestructuringFolder::visit_mut_arrow_expr(ArrowExpr& n) {
  visit::visit_mut_children_with(n, *this);
  bool any = false;
  for (const auto& p : n.params) any = any || p.is<ArrayPat>() || p.is<ObjectPat>();
  if (!any) return;
  List<Param> params;
  for (auto& p : n.params) params.push_back(Param{span_of(p), {}, std::move(p)});
  // An expression body has no room for declarations, so it becomes a block that returns it: `({a})
  // => a` turns into `(ref) => { let a = ref.a; return a; }`. This must precede the call below,
  // which asks for a block.
  if (auto* e = n.body->get_if<Box<Expr>>()) {
    BlockStmt block{SourceSpan(), {}};
    block.stmts.push_back(Stmt(ReturnStmt{SourceSpan(), std::move(*e)}));
    *n.body = ArrowBody(std::move(block));
  }
  lower_param_pats(params, n.body->as<BlockStmt>().stmts);
  n.params.clear();
  for (auto& p : params) n.params.push_back(std::move(p.pat));
}

// A setter keeps exactly one parameter; a pattern there becomes a temporary read at the top
// of the body, as for a function.
void DestructuringFolder::visit_mut_setter_prop(SetterProp& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.body) return;
  List<Param> params;
  params.push_back(Param{SourceSpan(), {}, ast::take_pat(n.param)});
  lower_param_pats(params, n.body->stmts);
  *n.param = std::move(params.back().pat);
}

void DestructuringFolder::visit_mut_catch_clause(CatchClause& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.param) return;
  List<Param> params;
  params.push_back(Param{SourceSpan(), {}, std::move(*n.param)});
  lower_param_pats(params, n.body.stmts);
  if (params.size() > 1) internal_error("fold_fn_like should return 0 ~ 1 parameter while handling catch clause");
  // An invalid parameter was dropped by the lowering, which leaves a catch clause that binds
  // nothing.
  if (params.empty()) n.param.reset();
  else n.param = std::move(params.back().pat);
}

void DestructuringFolder::visit_mut_constructor(Constructor& n) {
  visit::visit_mut_children_with(n, *this);
  if (!n.body) return;
  List<Param> params;
  // Only pattern parameters are taken out, and `where` remembers their places, so parameter
  // properties are never touched. For `constructor(x, {a}, private y, [b])` it holds 1 and 3.
  // Putting them back by index relies on `lower_param_pats` returning one parameter for each array
  // or object pattern it gets.
  std::vector<size_t> where;
  for (size_t i = 0; i < n.params.size(); ++i) {
    if (auto* p = n.params[i].get_if<Param>(); p && (p->pat.is<ArrayPat>() || p->pat.is<ObjectPat>())) {
      params.push_back(std::move(*p));
      where.push_back(i);
    }
  }
  if (params.empty()) return;
  lower_param_pats(params, n.body->stmts);
  for (size_t k = 0; k < where.size(); ++k) n.params[where[k]] = CtorParam(std::move(params[k]));
}

namespace {
// for (const [a, b] of xs) body  ->  for (const ref of xs) { let [a, b] = ref; body }: a loop
// head binds one identifier, and the body's declaration is lowered like any other.
void lower_for_head(ForHead& head, Box<Stmt>& body) {
  auto* decl = head.get_if<Box<VarDecl>>();
  // A head that assigns to an existing pattern is no declaration and is left for the assignment
  // lowering at the end of the module pass.
  if (!decl || (*decl)->decls.size() != 1 || (*decl)->decls[0].name.is<BindingIdent>()) return;
  Ident ref = temp_with_own_mark("ref");
  List<VarDeclarator> inner;
  inner.push_back(
      tk::declarator({.span = SourceSpan(), .name = std::move((*decl)->decls[0].name), .init = Box<Expr>(Expr(ref))}));
  (*decl)->decls[0].name = tk::binding(ref);
  DestructuringPatRewriter rewriter;
  rewriter.visit_mut_var_declarators(inner);
  List<Stmt> first = stmts_with_checks(
      tk::var_decls({.span = (*decl)->span, .kind = VarDeclKind::Let, .decls = std::move(inner)}), rewriter.checks);
  if (auto* block = body->get_if<BlockStmt>()) {
    block->stmts.insert(block->stmts.begin(), std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()));
    return;
  }
  // A body of a single statement is wrapped so that the declarations run before it on each round:
  // `for (const [a] of xs) f(a)` gets the body `{ let a = ref[0]; f(a); }`.
  BlockStmt block{SourceSpan(), {}};
  for (Stmt& one : first) block.stmts.push_back(std::move(one));
  block.stmts.push_back(std::move(*body));
  *body = Stmt(std::move(block));
}
}  // namespace

void DestructuringFolder::visit_mut_for_in_stmt(ForInStmt& n) {
  visit::visit_mut_children_with(n, *this);
  lower_for_head(n.left, n.body);
}

void DestructuringFolder::visit_mut_for_of_stmt(ForOfStmt& n) {
  visit::visit_mut_children_with(n, *this);
  lower_for_head(n.left, n.body);
}

void DestructuringFolder::lower_stmts(List<Stmt>& stmts) {
  bool any = false;
  for (const auto& s : stmts) any = any || holds_pattern(s);
  if (!any) return;
  List<Stmt> out;
  out.reserve(stmts.size());
  for (auto& s : stmts) {
    if (!holds_pattern(s)) {
      out.push_back(std::move(s));
      continue;
    }
    // The folder must go before the rewriter. It moves the pattern of a `for...of` head into the
    // body; the rewriter would meet that pattern without an initializer and stop with an error.
    visit::visit_mut_children_with(s, *this);
    // Each statement gets a rewriter of its own, so `pending` and `checks` hold only what belongs
    // to it, and its temporaries are declared directly ahead of it.
    DestructuringPatRewriter rewriter;
    visit::visit_mut_with(s, rewriter);
    if (!rewriter.pending.empty())
      out.push_back(
          tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(rewriter.pending)}));
    push_with_checks(out, std::move(s), rewriter.checks, [](Stmt x) { return x; });
  }
  stmts = std::move(out);
}

void DestructuringFolder::rewrite_module_items(List<ModuleItem>& items) {
  bool any = false;
  for (const auto& i : items) any = any || holds_pattern(i);
  // A module where the finder sees no pattern is left as it is, and the assignment lowering at the
  // end does not run for it either.
  if (!any) return;
  List<ModuleItem> out;
  out.reserve(items.size());
  for (auto& item : items) {
    if (!holds_pattern(item)) {
      out.push_back(std::move(item));
      continue;
    }
    visit::visit_mut_children_with(item, *this);
    DestructuringPatRewriter rewriter;
    visit::visit_mut_with(item, rewriter);
    // The temporaries come out as a declaration before the export that reads them: `export const
    // {a, b} = f()` becomes `var ref = f();` followed by `export const a = ref.a, b = ref.b`.
    if (!rewriter.pending.empty())
      out.push_back(ModuleItem(
          tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(rewriter.pending)})));
    // Only a plain statement can be split around its checks; an import or export goes out as one
    // item.
    if (auto* stmt = item.get_if<Stmt>())
      push_with_checks(out, std::move(*stmt), rewriter.checks, [](Stmt x) { return ModuleItem(std::move(x)); });
    else out.push_back(std::move(item));
  }
  items = std::move(out);
  // Destructuring assignments, and loop heads that assign to a pattern, are lowered too.
  lower_destructuring_assigns(items, non_arkts_);
}

}  // namespace zek::transforms
