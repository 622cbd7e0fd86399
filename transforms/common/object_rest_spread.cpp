/*
 * Two separate walks remove object spread from literals and object rest from patterns. The spread
 * walk regroups a literal's properties into the arguments of a call. The rest walk gives each
 * statement or module item a pass object of its own, and the declarators that pass collects are
 * emitted just before the item. At its core, split_rest_pattern strips the rest elements from a
 * pattern and appends one extraction call for each, while its caller remembers a position in the
 * list and puts the remaining pattern there. Functions, loops and catch clauses first swap the
 * pattern for a temporary and destructure that temporary inside the body.
 */
#include "transforms/common/object_rest_spread.h"

#include "ast/placeholders.h"
#include "ast/span.h"
#include "transforms/common/destructuring.h"
#include "common/diagnostics.h"
#include "common/numbers.h"
#include "transforms/base/helpers.h"
#include "transforms/toolkit/build.h"
#include "utils/alias_names.h"
#include "utils/expr_predicates.h"
#include "utils/literal_cost.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// A call target naming a runtime helper: marks it used so that injection supplies it.
Box<Expr> helper_expr(std::string_view name) { return Box<Expr>(Expr(helper_reference(name))); }
// obj[key], a copy of obj.
Expr computed(const Expr& obj, Box<Expr> key) {
  return std::move(*tk::index({.span = SourceSpan(), .obj = Box<Expr>(obj), .index = std::move(key)}));
}
Box<Expr> str_at(SourceSpan span, std::string_view value) { return tk::str_expr({.span = span, .value = Atom(value)}); }
// A temporary no other binding can capture: a mark of its own applied to the span's own context
// (a parameter's), where FreshNames shares one mark and numbers the texts.
Ident temp_marked_on_span_context(std::string_view name, SourceSpan span) {
  return Ident{SourceSpan(span.lo, span.hi, span.ctxt.apply_mark(HygieneMark::fresh())), Atom(name), false};
}
// An empty array pattern does not count: in JavaScript, destructuring with one still iterates its
// source, so dropping it would change behaviour.
bool empty_object_pat(const Pat& p) {
  const auto* o = p.get_if<ObjectPat>();
  return o && o->props.empty();
}

}  // namespace

// ---- object spread

Box<Expr> json_object_assign_callee() {
  // Built without helper_expr, so choosing this callee marks no runtime helper as used.
  return tk::member({.span = SourceSpan(),
                     .obj = tk::ident_expr({.span = SourceSpan(), .name = Atom("ZEKJSONObject")}),
                     .prop = Atom("assign")});
}

// Runs of plain properties are gathered into `group` and become one object argument each, with the
// spread sources between them in source order. With flat arguments {a, ...b, c} becomes
// callee({a}, b, {c}). Without them each step wraps the call so far, giving
// _object_spread_props(callee({a}, b), {c}).
void ObjectSpreadLowering::rewrite_expr(Expr& n) {
  auto* lit = n.get_if<ObjectLit>();
  if (!lit) return;
  bool has_spread = false;
  for (const auto& p : lit->props) has_spread |= p.is<SpreadElement>();
  if (!has_spread) return;
  auto callee = [&]() { return options_.assign_spread ? json_object_assign_callee() : helper_expr("_object_spread"); };
  List<ExprOrSpread> args;
  List<ObjectLitItem> group;
  bool first = true;
  // std::exchange leaves the group empty for the next run; the group.empty() tests below depend on
  // that to see where a run starts and ends.
  auto group_arg = [&] { args.push_back(tk::arg(Box<Expr>(Expr(ObjectLit{SourceSpan(), std::exchange(group, {})})))); };
  for (auto& item : std::exchange(lit->props, {})) {
    if (auto* spread = item.get_if<SpreadElement>()) {
      // For {...b} the group is empty but `first` holds, so an empty literal goes in as the
      // target. In {...b, ...c} the second spread finds an empty group and adds no further
      // literal.
      if (!group.empty() || first) {
        group_arg();
        // In nested form a group that follows an earlier spread is closed at once: the arguments
        // so far and the group become one _object_spread_props call, which is then the first
        // argument for the coming spread.
        if (!first && !options_.flat_spread_args) {
          List<ExprOrSpread> nested;
          nested.push_back(tk::arg(tk::call({.span = SourceSpan(), .callee = helper_expr("_object_spread_props"), .args = std::move(args)})));
          args = std::move(nested);
        }
      }
      args.push_back(tk::arg(std::move(spread->expr)));
      first = false;
      continue;
    }
    // A plain property right after a spread starts a new group, so in nested form the pending
    // target and source are folded into one call first. For {...a, b} the arguments {}, a become
    // callee({}, a) before b is collected.
    if (group.empty() && !first && !options_.flat_spread_args) {
      List<ExprOrSpread> nested;
      nested.push_back(tk::arg(tk::call({.span = SourceSpan(), .callee = callee(), .args = std::move(args)})));
      args = std::move(nested);
    }
    group.push_back(std::move(item));
  }
  // The outer callee is made last, so that only a helper the output calls is marked used.
  Box<Expr> fn = !group.empty() && !options_.flat_spread_args ? helper_expr("_object_spread_props") : callee();
  if (!group.empty()) group_arg();
  // `lit` points into `n`, so its span has to be copied before `n` is overwritten.
  SourceSpan span = lit->span;
  n = std::move(*tk::call({.span = span, .callee = std::move(fn), .args = std::move(args)}));
}

void lower_object_spread(ObjectRestSpreadOptions options, List<ModuleItem>& items) {
  ObjectSpreadLowering pass(options);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

namespace {
// The object literals ObjectSpreadLowering rewrites, looked for where it looks: at every
// expression, the generic walk going down long chains in one activation.
class ObjectSpreadFinder : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void enter_expr(const Expr& n) override {
    // After the first hit `lit` is null, so later literals are not scanned; the walk itself runs
    // on to the end.
    if (const auto* lit = found ? nullptr : n.get_if<ObjectLit>())
      for (const auto& p : lit->props) found |= p.is<SpreadElement>();
  }
};
}  // namespace

bool holds_object_spread(const ModuleItem& item) {
  ObjectSpreadFinder f;
  visit::visit_with(item, f);
  return f.found;
}

// ---- object rest: finding and helpers

void ObjectRestFinder::visit_object_pat(const ObjectPat& n) {
  // A pattern with a rest of its own is not entered. Otherwise the children are walked, which is
  // how the inner rest of {a: {...r}} is found.
  for (const auto& p : n.props) found |= p.is<RestPat>();
  if (!found) visit::visit_children_with(n, *this);
}

// The walk also enters default values, so {a = ({...r}) => r} answers true although the outer
// pattern has no rest element to split off.
bool has_object_rest(const Pat& p) {
  ObjectRestFinder f;
  visit::visit_with(p, f);
  return f.found;
}

namespace {
template <typename N>
bool holds_object_rest(const N& n) {
  ObjectRestFinder f;
  visit::visit_with(n, f);
  return f.found;
}
}  // namespace

// The explicit template argument matters: a plain call would prefer this non-template overload and
// recurse without end.
bool holds_object_rest(const ModuleItem& item) { return holds_object_rest<ModuleItem>(item); }

// Keys are listed by property name, not by the name they bind: {a, b: c, "x-y": d, 1: e} gives
// "a", "b", "x-y", "1". A computed key's expression is copied, because the pattern still needs it.
// The caller must have removed the trailing rest element already, since any other kind of entry
// ends in unreachable.
List<Box<Expr>> excluded_keys(const List<ObjectPatItem>& props) {
  List<Box<Expr>> out;
  for (const auto& p : props) {
    if (const auto* kv = p.get_if<KeyValuePatProp>()) {
      if (const auto* id = kv->key.get_if<Ident>()) out.push_back(str_at(id->span, id->sym.str()));
      else if (const auto* s = kv->key.get_if<Str>()) out.push_back(Box<Expr>(Expr(Lit(*s))));
      else if (const auto* num = kv->key.get_if<Number>()) out.push_back(str_at(SourceSpan(), number_display(num->value)));
      else if (const auto* big = kv->key.get_if<BigInt>()) out.push_back(str_at(SourceSpan(), big->value->to_decimal()));
      else out.push_back(kv->key.as<ComputedPropName>().expr);
    } else if (const auto* a = p.get_if<AssignPatProp>()) {
      out.push_back(str_at(SourceSpan(), a->key.sym.str()));
    } else {
      unreachable("invalid syntax (multiple rest element)");
    }
  }
  return out;
}

// With the key "a" excluded, the result is helper(obj, ["a"]), where `loose` picks the helper.
// With nothing excluded it is ZEKJSONObject.assign({}, _object_destructuring_empty(obj)), and
// `loose` plays no part.
Expr rest_extraction_call(Expr obj, List<Box<Expr>> excluded, bool loose) {
  List<ExprOrSpread> args;
  if (excluded.empty()) {
    args.push_back(tk::arg(Box<Expr>(Expr(ObjectLit{SourceSpan(), {}}))));
    List<ExprOrSpread> inner;
    inner.push_back(tk::arg(Box<Expr>(std::move(obj))));
    args.push_back(tk::arg(tk::call({.span = SourceSpan(), .callee = helper_expr("_object_destructuring_empty"), .args = std::move(inner)})));
    return std::move(*tk::call({.span = SourceSpan(), .callee = json_object_assign_callee(), .args = std::move(args)}));
  }
  bool all_literal = true;
  ArrayLit keys{SourceSpan(), {}};
  for (auto& k : excluded) {
    if (const auto* lit = k->get_if<Lit>()) {
      // A computed key such as [1] arrives here as a number literal. It is made a string because
      // property keys are strings and a list of literals alone does not go through
      // _to_property_key below.
      if (const auto* num = lit->get_if<Number>()) k = str_at(num->span, number_display(num->value));
    }
    all_literal &= utils::is_literal_expr(*k);
    keys.elems.push_back(tk::arg(std::move(k)));
  }
  args.push_back(tk::arg(Box<Expr>(std::move(obj))));
  Expr key_list(std::move(keys));
  // A key known only at run time, such as a temporary t, may hold a value that is not yet a
  // property key, so the whole list is converted: ["a", t].map(_to_property_key).
  if (!all_literal) {
    List<ExprOrSpread> map_args;
    map_args.push_back(tk::arg(helper_expr("_to_property_key")));
    key_list = std::move(*tk::call(
        {.span = SourceSpan(),
         .callee = tk::member({.span = SourceSpan(), .obj = Box<Expr>(std::move(key_list)), .prop = Atom("map")}),
         .args = std::move(map_args)}));
  }
  args.push_back(tk::arg(Box<Expr>(std::move(key_list))));
  return std::move(*tk::call({.span = SourceSpan(),
                               .callee = helper_expr(loose ? "_object_without_properties_loose" : "_object_without_properties"),
                               .args = std::move(args)}));
}

// ---- object rest: the pass

void ObjectRestLowering::insert_binding(size_t index, VarDeclarator decl) {
  if (decl.init) {
    const auto* init = (*decl.init)->get_if<Ident>();
    const auto* name = decl.name.get_if<BindingIdent>();
    if (init && name && init->sym == name->id.sym && init->span == name->id.span) return;
  }
  if (empty_object_pat(decl.name)) return;
  vars.insert(vars.begin() + static_cast<std::ptrdiff_t>(std::min(index, vars.size())), std::move(decl));
}

void ObjectRestLowering::push_binding(VarDeclarator decl) { insert_binding(vars.size(), std::move(decl)); }

// Returns `pat` without its object rest elements, where `obj` is the expression that reads the
// value being matched. Each level extends that expression: for {a: {b, ...r}} read from t, the
// inner call gets t.a and appends r = helper(t.a, ["b"]). The extractions go to `exprs` when
// `rest_as_assignment` is set and to `vars` otherwise. The caller must put the returned pattern
// back itself, at `index`.
Pat ObjectRestLowering::split_rest_pattern(size_t& index, Pat pat, const Expr& obj, bool rest_as_assignment,
                                           bool index_array_elements) {
  // The limit is tested before the count goes up, so a refused call leaves depth_ as it was; from
  // there on the guard takes the level back on whichever return is used.
  if (depth_ >= lowered_pattern_depth_limit()) internal_error(visit::kTooDeeplyNested);
  ++depth_;
  struct Leave {
    uint32_t& d;
    ~Leave() { --d; }
  } leave{depth_};
  if (auto* a = pat.get_if<AssignPat>()) {
    *a->left = split_rest_pattern(index, std::move(*a->left), obj, rest_as_assignment, index_array_elements);
    return pat;
  }
  if (auto* arr = pat.get_if<ArrayPat>()) {
    for (size_t i = 0; i < arr->elems.size(); ++i) {
      auto& e = arr->elems[i];
      // A hole has no pattern but still counts as a position: in [, {...r}] the object element is
      // read as obj[1].
      if (!e) continue;
      Expr elem_obj = index_array_elements
                          ? computed(obj, tk::num_expr({.span = SourceSpan(), .value = double(i)}))
                          : obj;
      *e = split_rest_pattern(index, std::move(*e), elem_obj, rest_as_assignment, index_array_elements);
    }
    return pat;
  }
  auto* o = pat.get_if<ObjectPat>();
  if (!o) return pat;
  for (auto& prop : o->props) {
    if (auto* kv = prop.get_if<KeyValuePatProp>()) {
      Expr m;
      if (const auto* id = kv->key.get_if<Ident>()) {
        m = member_keeping_prop_span(obj, *id);
      } else if (const auto* s = kv->key.get_if<Str>()) {
        // A key that is no identifier name (a-b, 1x, class) can only be read computed.
        if (utils::is_valid_ident_name(s->value))
          m = member_keeping_prop_span(obj, Ident{s->span, s->value, false});
        else m = computed(obj, Box<Expr>(Expr(Lit(*s))));
      } else if (const auto* num = kv->key.get_if<Number>()) {
        // Number and bigint keys are read through the same text that excluded_keys writes, so {1:
        // {...r}} reads obj["1"].
        m = computed(obj, str_at(SourceSpan(), number_display(num->value)));
      } else if (const auto* big = kv->key.get_if<BigInt>()) {
        m = computed(obj, str_at(SourceSpan(), big->value->to_decimal()));
      } else {
        auto& c = kv->key.as<ComputedPropName>();
        if (utils::is_literal_expr(*c.expr)) {
          m = computed(obj, Box<Expr>(*c.expr));
        } else {
          // A computed key that is no literal is used up to three times: in the pattern, in the
          // read of the nested value and in the list of excluded keys. Holding it in a temporary
          // keeps an expression such as k() from running more than once.
          auto [t, aliased] = utils::alias_if_required(*c.expr, "key");
          if (aliased) {
            // Moves the caller's insertion point past the key's declarator. For {[k()]: a, ...r}
            // starting at 0, the key takes slot 0, `index` becomes 1, r is appended at 1, and the
            // pattern then goes in at 1, between the two.
            ++index;
            vars.push_back(tk::declarator({.span = SourceSpan(), .name = tk::binding(t), .init = std::move(c.expr)}));
          }
          c.expr = Box<Expr>(Expr(t));
          m = computed(obj, Box<Expr>(Expr(t)));
        }
      }
      *kv->value = split_rest_pattern(index, std::move(*kv->value), m, rest_as_assignment, true);
    } else if (auto* r = prop.get_if<RestPat>()) {
      *r->arg = split_rest_pattern(index, std::move(*r->arg), obj, rest_as_assignment, true);
    }
  }
  if (o->props.empty() || !o->props.back().is<RestPat>()) return pat;
  // Only the rest's target is kept: the rest element itself goes.
  Box<Pat> rest_arg = std::move(o->props.back().as<RestPat>().arg);
  // The rest must be gone before excluded_keys runs, which accepts no rest entry. What is left is
  // exactly the list of properties the rest must not copy.
  o->props.pop_back();
  Expr value = rest_extraction_call(obj, excluded_keys(o->props), options_.loose_rest_helper);
  // An assignment writes to targets that already exist, so r in ({a, ...r} = v) gets an assignment
  // expression; a declarator would create a new variable instead.
  if (rest_as_assignment) {
    AssignLeft left = rest_arg->is<BindingIdent>() ? AssignLeft(Box<Expr>(Expr(rest_arg->as<BindingIdent>().id)))
                                                   : AssignLeft(std::move(rest_arg));
    exprs.push_back(Box<Expr>(
        Expr(AssignExpr{SourceSpan(), AssignOperator::Assign, std::move(left), Box<Expr>(std::move(value))})));
  } else {
    push_binding(
        tk::declarator({.span = SourceSpan(), .name = std::move(*rest_arg), .init = Box<Expr>(std::move(value))}));
  }
  return pat;
}

namespace {
// Drops {a: {}} entries left behind by a split.
class EmptyPatPropPruner : public visit::VisitMut {
 public:
  void visit_mut_pat(Pat& n) override { prune_pat(n); }
  void prune_pat(Pat& n) {
    // Children go first so that emptiness travels outward: in {a: {b: {}}} the entry b is removed,
    // which leaves a with an empty pattern, and a is then removed too. An entry with a default, as
    // in {a: {} = d}, stays.
    visit::visit_mut_children_with(n, *this);
    if (auto* o = n.get_if<ObjectPat>()) {
      std::erase_if(o->props, [](const ObjectPatItem& p) {
        const auto* kv = p.get_if<KeyValuePatProp>();
        return kv && empty_object_pat(*kv->value);
      });
    }
  }
};
}  // namespace

// Rebuilds the list in order, using `vars` as the output while the caller's content is set aside.
// When the initializer needs a temporary t, {a, ...r} = f() becomes t = f(), {a} = t, r =
// helper(t, ["a"]). Declarators without an object rest are moved over unchanged.
void ObjectRestLowering::rewrite_var_declarators(List<VarDeclarator>& decls) {
  List<VarDeclarator> saved = std::move(vars);
  vars.clear();
  for (auto& d : decls) {
    if (!has_object_rest(d.name)) {
      vars.push_back(std::move(d));
      continue;
    }
    // When the rest is the only property, the source is read just once, so no temporary is made.
    // The last argument has no effect here because no key is excluded.
    if (auto* o = d.name.get_if<ObjectPat>(); o && d.init && o->props.size() == 1 && o->props[0].is<RestPat>()) {
      Pat target = std::move(*o->props[0].as<RestPat>().arg);
      vars.push_back(tk::declarator({.span = SourceSpan(),
                                     .name = std::move(target),
                                     .init = Box<Expr>(rest_extraction_call(std::move(**d.init), {}, false))}));
      continue;
    }
    Ident temp;
    bool aliased = false;
    if (d.init) std::tie(temp, aliased) = utils::alias_if_required(**d.init, "ref");
    else temp = temp_marked_on_span_context("_ref", SourceSpan());
    bool had_init = d.init.has_value();
    if (aliased)
      push_binding(tk::declarator({.span = SourceSpan(), .name = tk::binding(temp), .init = std::move(*d.init)}));
    // Taken after the temporary was pushed, so the remaining pattern lands behind the temporary it
    // reads and ahead of the extractions the split appends from here on.
    size_t index = vars.size();
    Pat split = split_rest_pattern(index, std::move(d.name), Expr(temp), false, true);
    EmptyPatPropPruner pruner;
    pruner.prune_pat(split);
    insert_binding(index, tk::declarator({.span = SourceSpan(),
                                          .name = std::move(split),
                                          .init = had_init ? Opt<Box<Expr>>(Box<Expr>(Expr(temp))) : std::nullopt}));
  }
  decls = std::move(vars);
  vars = std::move(saved);
}

void ObjectRestLowering::visit_mut_var_declarators(List<VarDeclarator>& n) {
  // Initializers and defaults are walked while they still sit in their declarators, so functions
  // nested in them are already lowered when the patterns are taken apart.
  visit::visit_mut_children_with(n, *this);
  rewrite_var_declarators(n);
}

// Turns ({a, ...r} = v) into the sequence (t = v, r = helper(t, ["a"]), {a} = t, t). The closing t
// is there because an assignment expression yields its right-hand value, which surrounding code
// may use. The temporary is declared without a value through `mutable_vars`.
void ObjectRestLowering::leave_expr(Expr& n) {
  auto* a = n.get_if<AssignExpr>();
  if (!a || a->op != AssignOperator::Assign) return;
  auto* left = a->left.get_if<Box<Pat>>();
  if (!left || !(*left)->is<ObjectPat>() || !has_object_rest(**left)) return;
  Ident t = utils::alias_ident_for(*a->right, "_tmp");
  mutable_vars.push_back(tk::declarator({.span = SourceSpan(), .name = tk::binding(t), .init = std::nullopt}));
  // The split appends to `exprs`, so the outer content is set aside; otherwise earlier expressions
  // would be pulled into this sequence.
  List<Box<Expr>> saved = std::move(exprs);
  exprs.clear();
  size_t index = vars.size();
  Pat split = split_rest_pattern(index, std::move(**left), Expr(t), true, true);
  List<Box<Expr>> seq;
  seq.push_back(Box<Expr>(
      Expr(AssignExpr{SourceSpan(), AssignOperator::Assign, AssignLeft(Box<Expr>(Expr(t))), std::move(a->right)})));
  for (auto& e : exprs) seq.push_back(std::move(e));
  if (!empty_object_pat(split)) {
    seq.push_back(Box<Expr>(Expr(AssignExpr{SourceSpan(), AssignOperator::Assign, AssignLeft(Box<Pat>(std::move(split))),
                                            Box<Expr>(Expr(t))})));
  }
  seq.push_back(Box<Expr>(Expr(t)));
  exprs = std::move(saved);
  // `a` points into `n`, so the span is read before the sequence replaces it.
  SourceSpan span = a->span;
  n = Expr(SeqExpr{span, std::move(seq)});
}

// Each statement gets a fresh pass, so the temporaries it needs are declared directly before it
// and not mixed with a neighbour's. Those without a value come first, then the initialized ones,
// then the statement. A list with no object rest at any depth is returned untouched.
void ObjectRestLowering::rewrite_stmts(List<Stmt>& stmts) {
  bool any = false;
  for (const auto& s : stmts) any = any || holds_object_rest(s);
  if (!any) return;
  List<Stmt> out;
  out.reserve(stmts.size());
  for (auto& s : stmts) {
    ObjectRestLowering sub(options_);
    visit::visit_mut_with(s, sub);
    if (!sub.mutable_vars.empty())
      out.push_back(
          tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(sub.mutable_vars)}));
    if (!sub.vars.empty())
      out.push_back(tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(sub.vars)}));
    out.push_back(std::move(s));
    for (auto& e : sub.exprs) out.push_back(Stmt(ExprStmt{SourceSpan(), std::move(e)}));
  }
  stmts = std::move(out);
}

void ObjectRestLowering::rewrite_module_items(List<ModuleItem>& items) {
  bool any = false;
  for (const auto& i : items) any = any || holds_object_rest(i);
  if (!any) return;
  List<ModuleItem> out;
  out.reserve(items.size());
  for (auto& item : items) {
    ObjectRestLowering sub(options_);
    // An item without an object rest is not walked, but it still passes through `out` so that the
    // module keeps its order.
    if (holds_object_rest(item)) visit::visit_mut_with(item, sub);
    if (!sub.mutable_vars.empty())
      out.push_back(ModuleItem(
          tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(sub.mutable_vars)})));
    if (!sub.vars.empty())
      out.push_back(
          ModuleItem(tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(sub.vars)})));
    out.push_back(std::move(item));
    for (auto& e : sub.exprs) out.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(e)})));
  }
  items = std::move(out);
}

void ObjectRestLowering::run(ObjectRestSpreadOptions options, Module& module) {
  ObjectRestLowering pass(options);
  pass.rewrite_module_items(module.body);
}

// Once one parameter holds an object rest, the object patterns of all parameters move to the body,
// even those without a rest: in ({a}, {b, ...r}) both become temporaries. The number and order of
// parameters stay the same, which the callers rely on when they put them back. The three lists are
// saved and restored, so nothing collected here mixes with the enclosing statement's declarations.
std::optional<Stmt> ObjectRestLowering::rewrite_params(List<Param>& params) {
  bool any = false;
  for (const auto& p : params) any = any || holds_object_rest(p);
  if (!any) return std::nullopt;
  auto saved_vars = std::move(vars);
  auto saved_mutable = std::move(mutable_vars);
  auto saved_exprs = std::move(exprs);
  vars.clear();
  mutable_vars.clear();
  exprs.clear();
  for (auto& p : params) {
    auto fresh_param = [&] { return temp_marked_on_span_context("_param", p.span); };
    // Each object element of an array parameter gets a temporary of its own, which its
    // rest extraction reads: the elements are different values.
    if (auto* arr = p.pat.get_if<ArrayPat>()) {
      // Only the object elements are replaced; the array pattern itself stays in the parameter
      // list. [{a, ...r}, b] becomes [t, b], with {a} = t and r = helper(t, ["a"]) in the body.
      for (auto& e : arr->elems) {
        if (!e || !e->is<ObjectPat>()) continue;
        Ident t = fresh_param();
        size_t index = vars.size();
        Pat split = split_rest_pattern(index, std::move(*e), Expr(t), false, true);
        insert_binding(index,
                       tk::declarator({.span = SourceSpan(), .name = std::move(split), .init = Box<Expr>(Expr(t))}));
        *e = tk::binding(t);
      }
      continue;
    }
    if (p.pat.is<BindingIdent>() || p.pat.is<RestPat>() || p.pat.is<Invalid>() || p.pat.is<Box<Expr>>()) continue;
    Ident t = fresh_param();
    size_t index = vars.size();
    if (auto* a = p.pat.get_if<AssignPat>()) {
      // A plain name with a default needs no body declaration. A rest inside the default itself is
      // reached later, when the caller walks the children.
      if (a->left->is<BindingIdent>() || a->left->is<RestPat>()) continue;
      // A destructured parameter with a default: the default stays on the temporary.
      Pat split = split_rest_pattern(index, std::move(*a->left), Expr(t), false, true);
      insert_binding(index,
                     tk::declarator({.span = SourceSpan(), .name = std::move(split), .init = Box<Expr>(Expr(t))}));
      *a->left = tk::binding(t);
      continue;
    }
    Opt<Box<TsTypeAnn>> type_ann;
    // The annotation is copied before the pattern is moved into the split, so that the temporary
    // can carry the parameter's type.
    if (const auto* o = p.pat.get_if<ObjectPat>()) type_ann = o->type_ann;
    Pat split = split_rest_pattern(index, std::move(p.pat), Expr(t), false, false);
    insert_binding(index, tk::declarator({.span = SourceSpan(), .name = std::move(split), .init = Box<Expr>(Expr(t))}));
    p.pat = Pat(BindingIdent{t, std::move(type_ann)});
  }
  std::optional<Stmt> out;
  // The list can be empty even though a rest was found: in (f = ({...r}) => r) it belongs to the
  // inner arrow, and the caller then adds nothing to the body.
  if (!vars.empty()) out = tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Var, .decls = std::move(vars)});
  vars = std::move(saved_vars);
  mutable_vars = std::move(saved_mutable);
  exprs = std::move(saved_exprs);
  return out;
}

void ObjectRestLowering::visit_mut_function(Function& n) {
  auto decl = rewrite_params(n.params);
  visit::visit_mut_children_with(n, *this);
  if (!decl) return;
  if (!n.body) n.body = BlockStmt{SourceSpan(), {}};
  // Goes in front of the other statements because they use the names this declaration binds.
  n.body->stmts.insert(n.body->stmts.begin(), std::move(*decl));
}

void ObjectRestLowering::visit_mut_arrow_expr(ArrowExpr& n) {
  List<Param> params;
  // Arrow parameters are bare patterns, so they are wrapped for rewrite_params and unwrapped
  // afterwards. Braced initialization runs left to right, so the span is read before the pattern
  // is moved.
  for (auto& p : n.params) params.push_back(Param{span_of(p), {}, std::move(p)});
  auto decl = rewrite_params(params);
  n.params.clear();
  for (auto& p : params) n.params.push_back(std::move(p.pat));
  visit::visit_mut_children_with(n, *this);
  if (!decl) return;
  // An expression body has no room for a declaration, so it becomes a block with a return: ({a,
  // ...r}) => r turns into (t) => { var {a} = t, r = helper(t, ["a"]); return r; }.
  if (auto* e = n.body->get_if<Box<Expr>>()) {
    BlockStmt block{SourceSpan(), {}};
    block.stmts.push_back(std::move(*decl));
    block.stmts.push_back(Stmt(ReturnStmt{SourceSpan(), std::move(*e)}));
    *n.body = ArrowBody(std::move(block));
  } else {
    auto& stmts = n.body->as<BlockStmt>().stmts;
    stmts.insert(stmts.begin(), std::move(*decl));
  }
}

void ObjectRestLowering::visit_mut_constructor(Constructor& n) {
  List<Param> params;
  // Remembers the slot each plain parameter came from, because other kinds of constructor
  // parameter stay where they are. With plain ones at 0 and 2, `where` is {0, 2} and the second
  // result goes back to slot 2.
  std::vector<size_t> where;
  for (size_t i = 0; i < n.params.size(); ++i) {
    if (auto* p = n.params[i].get_if<Param>()) {
      params.push_back(std::move(*p));
      where.push_back(i);
    }
  }
  auto decl = rewrite_params(params);
  for (size_t k = 0; k < where.size(); ++k) n.params[where[k]] = CtorParam(std::move(params[k]));
  visit::visit_mut_children_with(n, *this);
  if (!decl) return;
  if (!n.body) n.body = BlockStmt{SourceSpan(), {}};
  n.body->stmts.insert(n.body->stmts.begin(), std::move(*decl));
}

namespace {
// The body as a block, with `first` put before its statements.
void prepend_to_body(Box<Stmt>& body, Stmt first) {
  if (auto* block = body->get_if<BlockStmt>()) {
    block->stmts.insert(block->stmts.begin(), std::move(first));
    return;
  }
  BlockStmt block{SourceSpan(), {}};
  block.stmts.push_back(std::move(first));
  block.stmts.push_back(std::move(*body));
  *body = Stmt(std::move(block));
}
}  // namespace

// Leaves alone a head that declares nothing or whose pattern has no object rest. The declaration
// moved into the body keeps the head's kind, so const bindings stay const.
template <typename Head>
void ObjectRestLowering::rewrite_for_head(Head& head, Box<Stmt>& body) {
  auto* decl = head.template get_if<Box<VarDecl>>();
  if (!decl || (*decl)->decls.size() != 1 || !has_object_rest((*decl)->decls[0].name)) return;
  // for (const {a, ...r} of xs) body  ->  for (const _ref of xs) { const {a} = _ref, r = ...; body }
  Ident ref = temp_marked_on_span_context("_ref", SourceSpan());
  Pat pat = std::move((*decl)->decls[0].name);
  (*decl)->decls[0].name = tk::binding(ref);
  List<VarDeclarator> inner;
  inner.push_back(tk::declarator({.span = SourceSpan(), .name = std::move(pat), .init = Box<Expr>(Expr(ref))}));
  rewrite_var_declarators(inner);
  prepend_to_body(body, tk::var_decls({.span = SourceSpan(), .kind = (*decl)->kind, .decls = std::move(inner)}));
}

void ObjectRestLowering::visit_mut_for_in_stmt(ForInStmt& n) {
  // The head has to be rewritten before the walk. visit_mut_var_declarators would otherwise meet
  // the pattern there and split it into several declarators, where a for-in or for-of head takes
  // only one.
  rewrite_for_head(n.left, n.body);
  visit::visit_mut_children_with(n, *this);
}

void ObjectRestLowering::visit_mut_for_of_stmt(ForOfStmt& n) {
  rewrite_for_head(n.left, n.body);
  visit::visit_mut_children_with(n, *this);
}

void ObjectRestLowering::visit_mut_catch_clause(CatchClause& n) {
  // catch ({a, ...r}) becomes catch (_ref), with the destructuring placed first in the block. The
  // bindings are declared with let because a catch parameter can be reassigned.
  if (n.param && has_object_rest(*n.param)) {
    Ident ref = temp_marked_on_span_context("_ref", SourceSpan());
    List<VarDeclarator> inner;
    inner.push_back(tk::declarator({.span = SourceSpan(), .name = std::move(*n.param), .init = Box<Expr>(Expr(ref))}));
    n.param = tk::binding(ref);
    rewrite_var_declarators(inner);
    n.body.stmts.insert(n.body.stmts.begin(),
                        tk::var_decls({.span = SourceSpan(), .kind = VarDeclKind::Let, .decls = std::move(inner)}));
  }
  visit::visit_mut_children_with(n, *this);
}

// A setter's one parameter is lowered like a function's; the setter keeps one parameter.
void ObjectRestLowering::visit_mut_setter_prop(SetterProp& n) {
  std::optional<Stmt> decl;
  // The extraction needs a body to go into, so a setter without one keeps its pattern. This also
  // means `decl` is set only when n.body exists, which the insertion at the end relies on.
  if (n.body && has_object_rest(*n.param)) {
    List<Param> params;
    params.push_back(Param{SourceSpan(), {}, ast::take_pat(n.param)});
    decl = rewrite_params(params);
    *n.param = std::move(params.back().pat);
  }
  visit::visit_mut_children_with(n, *this);
  if (decl) n.body->stmts.insert(n.body->stmts.begin(), std::move(*decl));
}

}  // namespace zek::transforms
