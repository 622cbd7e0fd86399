/*
 * Prepares the body of a setup function: local functions become linked functions, and the objects
 * given to __expose or returned become _zM maps. link_setup_functions must run before
 * rewrite_expose_calls, since it fills the not_linked list that tells the latter which names still
 * stand for plain functions. Linked names already hold a function reference and are passed on
 * unchanged. Entries that cannot be mapped are refused one by one, without giving up the rest of
 * the object.
 */
#include "transforms/pages/setup_links.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ast/span.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/object_items.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// A decorator that calls something with one string literal (a parameter's label).
bool is_labelled(const List<Decorator>& decorators) {
  return std::ranges::any_of(decorators, [](const Decorator& d) {
    const auto* call = d.expr->get_if<CallExpr>();
    if (!call || !call->callee.is<Box<Expr>>() || call->args.size() != 1 || call->args[0].spread) return false;
    const auto* lit = call->args[0].expr->get_if<Lit>();
    return lit && lit->is<Str>();
  });
}

// The outer pointer is null for a pattern with no place for a type, the inner value is empty for
// one that has a place but no type; callers must test both.
const Opt<Box<TsTypeAnn>>* pattern_type(const Pat& p) {
  if (const auto* id = p.get_if<BindingIdent>()) return &id->type_ann;
  if (const auto* a = p.get_if<ArrayPat>()) return &a->type_ann;
  if (const auto* o = p.get_if<ObjectPat>()) return &o->type_ann;
  return nullptr;
}

bool is_null_keyword(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsNullKeyword;
}

// A union of more than one member that is not null.
bool is_wide_union(const TsType& t) {
  const auto* u = t.get_if<TsUnionOrIntersectionType>();
  const auto* union_type = u ? u->get_if<TsUnionType>() : nullptr;
  if (!union_type) return false;
  return std::ranges::count_if(union_type->types, [](const Box<TsType>& m) { return !is_null_keyword(*m); }) > 1;
}

bool is_not_linked(const std::vector<Atom>& not_linked, const Atom& name) {
  return std::ranges::find(not_linked, name) != not_linked.end();
}

Box<Expr> map_of_pairs(List<Opt<ExprOrSpread>> pairs) {
  return components::call_expr(components::name_expr("_zM"), tk::args(Box<Expr>(ArrayLit{SourceSpan(), std::move(pairs)})));
}

}  // namespace

// `foo` gives `gen_foo_fn`.
Atom link_name(std::string_view function_name) { return Atom("gen_" + std::string(function_name) + "_fn"); }

bool is_link_eligible(const Function& fn) {
  if (fn.type_params) return false;
  // This is a loop of its own because the next one can return early: a rest or default parameter
  // rules the function out wherever it stands.
  for (const Param& p : fn.params)
    if (p.pat.is<RestPat>() || p.pat.is<AssignPat>()) return false;
  for (const Param& p : fn.params) {
    if (is_labelled(p.decorators)) return false;
    const auto* type = pattern_type(p.pat);
    // The first parameter without a type settles the matter; labels and unions on later parameters
    // are not looked at.
    if (!type || !*type) return true;
    if (is_wide_union(*(**type)->type_ann)) return false;
  }
  return true;
}

// Renames the callee only. The function mentioned as a value keeps its old name, which is then the
// const holding the reference.
void KvueGenFnRewriter::visit_mut_call_expr(CallExpr& n) {
  visit::visit_mut_children_with(n, *this);
  auto* callee = n.callee.get_if<Box<Expr>>();
  auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  if (id && id->sym == old_) id->sym = new_;
}

// `function foo() {}` becomes `function gen_foo_fn() {}` followed by `const foo =
// ZEKAndroid.getKotlinFunction(gen_foo_fn)`. Functions that are not eligible stay as they are, and
// their names are appended to not_linked.
void link_setup_functions(List<Stmt>& stmts, std::vector<Atom>& not_linked) {
  std::vector<std::pair<size_t, Stmt>> links;
  for (size_t i = 0; i < stmts.size(); ++i) {
    auto* decl = stmts[i].get_if<Decl>();
    auto* fn = decl ? decl->get_if<FnDecl>() : nullptr;
    if (!fn) continue;
    if (!is_link_eligible(*fn->function)) {
      not_linked.push_back(fn->ident.sym);
      continue;
    }
    // Copied before the rename, because the const declared below needs the old name.
    Ident original = fn->ident;
    Atom linked = link_name(original.sym.str());
    fn->ident.sym = linked;
    if (fn->function->body) {
      KvueGenFnRewriter calls(original.sym, linked);
      // Recursive calls are pointed straight at the renamed function instead of going through the
      // const.
      for (Stmt& s : fn->function->body->stmts) visit::visit_mut_with(s, calls);
    }
    links.emplace_back(i, tk::var_decl({.span = SourceSpan(),
                                        .kind = VarDeclKind::Const,
                                        .name = tk::binding(std::move(original)),
                                        .init = make_kotlin_function_ref(linked.str())}));
  }
  // Inserting from the back keeps the recorded indexes valid. With functions at 0 and 2, the
  // second const goes in at 3 and then the first at 1; the other way round, index 2 would already
  // have shifted.
  for (auto it = links.rbegin(); it != links.rend(); ++it)
    stmts.insert(stmts.begin() + static_cast<std::ptrdiff_t>(it->first + 1), std::move(it->second));
}

Box<Expr> make_kotlin_function_ref(std::string_view name) {
  return components::call_expr(components::member_expr(components::name_expr("ZEKAndroid"), "getKotlinFunction"),
                               tk::args(components::name_expr(name)));
}

Box<Expr> make_pair_array(std::string_view key, Box<Expr> value) {
  // Read before `value` is moved into the array. The key and the pair take the span of the value,
  // as they have none of their own.
  const SourceSpan span = span_of(*value);
  List<Opt<ExprOrSpread>> two;
  two.push_back(tk::arg(tk::str_expr({.span = span, .value = Atom(key)})));
  two.push_back(tk::arg(std::move(value)));
  return Box<Expr>(ArrayLit{span, std::move(two)});
}

// Handles `__expose({ ... })` only as a top-level statement with an object literal as its first
// argument.
void rewrite_expose_calls(List<Stmt>& stmts, const std::vector<Atom>& not_linked, components::Refusals& refusals) {
  for (Stmt& s : stmts) {
    auto* es = s.get_if<ExprStmt>();
    auto* call = es ? es->expr->get_if<CallExpr>() : nullptr;
    auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
    auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (!id || id->sym.str() != "__expose" || call->args.empty()) continue;
    auto* object = call->args[0].expr->get_if<ObjectLit>();
    if (!object) continue;
    List<Opt<ExprOrSpread>> pairs;
    for (const ObjectLitItem& item : object->props) {
      const auto* prop = item.get_if<Box<Prop>>();
      if (!prop) {
        refuse_spread(*item.as<SpreadElement>().expr, "the object __expose is given", refusals);
        continue;
      }
      const Prop& p = **prop;
      if (const auto* shorthand = p.get_if<Ident>()) {
        // A function that was not linked has no const holding its reference, so the reference is
        // made here.
        Box<Expr> value = is_not_linked(not_linked, shorthand->sym) ? make_kotlin_function_ref(shorthand->sym.str())
                                                                      : Box<Expr>(*shorthand);
        pairs.push_back(tk::arg(make_pair_array(shorthand->sym.str(), std::move(value))));
      } else if (const auto* kv = p.get_if<KeyValueProp>()) {
        auto key = components::key_text_or_refuse(kv->key, span_of(p), refusals);
        if (!key) continue;
        const auto* named = kv->value->get_if<Ident>();
        // Only a value that is just a name can stand for such a function; other expressions are
        // copied as written.
        Box<Expr> value = named && is_not_linked(not_linked, named->sym) ? make_kotlin_function_ref(named->sym.str())
                                                                         : kv->value;
        pairs.push_back(tk::arg(make_pair_array(*key, std::move(value))));
      } else if (const auto* m = p.get_if<MethodProp>()) {
        if (auto key = components::key_text_or_refuse(m->key, span_of(p), refusals))
          pairs.push_back(tk::arg(make_pair_array(*key, method_value(*m))));
      }
    }
    // Replaces the literal that `object` points into, so it waits until the entries have been
    // read. An empty object still becomes a map here, while wrap_setup_return turns one into null.
    call->args[0].expr = map_of_pairs(std::move(pairs));
  }
}

// Sees to it that the body ends by returning a value. Only the last statement is examined, and a
// returned value that is not an object literal stays as it is.
void wrap_setup_return(Function& fn, components::Refusals& refusals) {
  if (fn.body) {
    List<Stmt>& stmts = fn.body->stmts;
    auto* last = stmts.empty() ? nullptr : stmts.back().get_if<ReturnStmt>();
    if (!last || !last->arg) {
      stmts.push_back(tk::return_stmt(SourceSpan(), tk::null_expr(SourceSpan())));
    } else if (auto* object = (*last->arg)->get_if<ObjectLit>()) {
      List<Opt<ExprOrSpread>> pairs;
      for (const ObjectLitItem& item : object->props) {
        const auto* prop = item.get_if<Box<Prop>>();
        if (!prop) {
          refuse_spread(*item.as<SpreadElement>().expr, "the object setup returns", refusals);
          continue;
        }
        const Prop& p = **prop;
        if (const auto* shorthand = p.get_if<Ident>()) {
          pairs.push_back(tk::arg(make_pair_array(shorthand->sym.str(), Box<Expr>(*shorthand))));
        } else if (const auto* kv = p.get_if<KeyValueProp>()) {
          if (auto key = components::key_text_or_refuse(kv->key, span_of(p), refusals))
            pairs.push_back(tk::arg(make_pair_array(*key, kv->value)));
        } else if (const auto* m = p.get_if<MethodProp>()) {
          if (const auto* key = m->key.get_if<Ident>())
            pairs.push_back(tk::arg(make_pair_array(key->sym.str(), method_value(*m))));
        }
      }
      *last->arg = pairs.empty() ? tk::null_expr(SourceSpan()) : map_of_pairs(std::move(pairs));
    }
  }
  // Replaces a declared return type, and is set even for a function without a body.
  fn.return_type = Box<TsTypeAnn>(tk::make_optional_any_type_ann());
}

}  // namespace zek::pages
