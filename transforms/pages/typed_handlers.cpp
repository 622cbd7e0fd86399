/*
 * Adds types to two kinds of callbacks in generated code, using a table from member name to type
 * annotation. For update handlers, a read-only walk finds the member the handler body writes, and
 * that member's type becomes the type of `$event`. For `this.$watch` calls, the watched path is
 * looked up in the same table and the arguments are rebuilt around a typed callback. Both
 * rewriters edit the tree in place and visit children first, so nested matches are handled even
 * when the outer node doesn't match.
 */
#include "transforms/pages/typed_handlers.h"

#include "transforms/components/shapes.h"
#include "transforms/pages/watch_calls.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// `x` or `this.x` (through parentheses) gives x.
std::optional<Atom> assigned_name(const Expr& e) {
  const Expr* x = &utils::without_parens(e);
  if (const auto* id = x->get_if<Ident>()) return id->sym;
  if (const auto* m = x->get_if<MemberExpr>())
    if (const auto* prop = m->prop.get_if<Ident>()) return prop->sym;
  return std::nullopt;
}

// The first member written, in walk order: children are visited before their own check.
class RefValueFinder : public visit::Visit {
 public:
  // Once set it is never overwritten, since both visit methods check it after walking their
  // children. For `a = b = 1` the inner assignment is seen first, so the result is `b`.
  std::optional<Atom> found;

  void visit_call_expr(const CallExpr& n) override {
    visit::visit_children_with(n, *this);
    const auto* callee = n.callee.get_if<Box<Expr>>();
    const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (found || !id || id->sym.str() != "trySetRefValue" || n.args.empty()) return;
    // A target without a plain name leaves `found` empty, and the search goes on to later writes.
    found = assigned_name(*n.args.front().expr);
  }
  void visit_assign_expr(const AssignExpr& n) override {
    visit::visit_children_with(n, *this);
    if (found) return;
    const Box<Expr>* target = n.left.get_if<Box<Expr>>();
    // The target may be held directly or wrapped in a pattern. A destructuring pattern yields a
    // null target and is passed over.
    if (const auto* pat = n.left.get_if<Box<Pat>>()) target = (*pat)->get_if<Box<Expr>>();
    if (target) found = assigned_name(**target);
  }
};

// `onUpdate:modelValue` matches; `onUpdate` without the colon doesn't.
bool is_update_key(std::string_view key) { return key.size() >= 9 && key.starts_with("onUpdate:"); }

// ($event) => { ... } with $event untyped.
ArrowExpr* update_handler(Expr& e) {
  auto* arrow = e.get_if<ArrowExpr>();
  // The block body is required because the written member is searched for in its statements; an
  // arrow with an expression body is left alone.
  if (!arrow || arrow->params.size() != 1 || !arrow->body->is<BlockStmt>()) return nullptr;
  const auto* id = arrow->params.front().get_if<BindingIdent>();
  if (!id || id->id.sym.str() != "$event" || id->type_ann) return nullptr;
  return arrow;
}

// With `title` typed string, `($event) => { this.title = $event }` gets `$event: string`. The
// optional any type is used when no write is found or the written member isn't in the table. The
// caller must have checked the arrow's shape, since the casts here rely on a single binding
// parameter and a block body.
void type_update_handler(ArrowExpr& arrow, const MemberTypes& member_types) {
  auto& param = arrow.params.front().as<BindingIdent>();
  if (auto name = written_member(arrow.body->as<BlockStmt>()))
    if (auto it = member_types.find(*name); it != member_types.end()) param.type_ann = Box<TsTypeAnn>(it->second);
  if (!param.type_ann) param.type_ann = Box<TsTypeAnn>(toolkit::make_optional_any_type_ann());
}

const Str* str_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

class EventHandlerRewriter : public visit::VisitMut {
 public:
  explicit EventHandlerRewriter(const MemberTypes& member_types) : member_types_(member_types) {}

  // Handles handlers stored as a two-element `[key, handler]` pair, the entry form of a map built
  // from arrays; the object literal visitor below covers `{ key: handler }`.
  void visit_mut_array_lit(ArrayLit& n) override {
    visit::visit_mut_children_with(n, *this);
    if (n.elems.size() != 2 || !n.elems[0] || !n.elems[1]) return;
    const Str* key = str_lit(*n.elems[0]->expr);
    if (!key || !is_update_key(key->value.str())) return;
    if (ArrowExpr* handler = update_handler(*n.elems[1]->expr)) type_update_handler(*handler, member_types_);
  }
  void visit_mut_object_lit(ObjectLit& n) override {
    visit::visit_mut_children_with(n, *this);
    for (ObjectLitItem& item : n.props) {
      auto* p = item.get_if<Box<Prop>>();
      auto* kv = p ? (*p)->get_if<KeyValueProp>() : nullptr;
      // Only string keys are checked, because a name containing a colon can't be written as a
      // plain identifier key.
      const auto* key = kv ? kv->key.get_if<Str>() : nullptr;
      if (!key || !is_update_key(key->value.str())) continue;
      if (ArrowExpr* handler = update_handler(*kv->value)) type_update_handler(*handler, member_types_);
    }
  }

 private:
  // Held by reference, so the table must outlive the rewriter; the entry point below keeps the
  // rewriter local to one call.
  const MemberTypes& member_types_;
};

class WatchOptionsRewriter : public visit::VisitMut {
 public:
  WatchOptionsRewriter(const MemberTypes& member_types, components::Refusals& refusals)
      : member_types_(member_types), refusals_(refusals) {}

  void visit_mut_call_expr(CallExpr& n) override {
    visit::visit_mut_children_with(n, *this);
    const auto* callee = n.callee.get_if<Box<Expr>>();
    const auto* member = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
    const auto* prop = member ? member->prop.get_if<Ident>() : nullptr;
    if (!prop || prop->sym.str() != "$watch" || !member->obj->is<ThisExpr>() || n.args.size() < 2) return;
    const Str* path = str_lit(*n.args[0].expr);
    // A source that isn't a string literal, such as a getter function, leaves the call untouched.
    if (!path) return;
    // The path is looked up as one whole string; a path missing from the table is passed on as a
    // null type.
    auto type = member_types_.find(path->value);
    auto typed = watch_callback_and_options(*n.args[1].expr, type == member_types_.end() ? nullptr : &type->second,
                                            refusals_);
    // Without a typed handler the call keeps its source and handler as written.
    if (!typed) return;
    List<ExprOrSpread> args;
    args.push_back(tk::arg(watch_source_getter(std::string(path->value.str()), SourceSpan())));
    args.push_back(tk::arg(std::move(typed->first)));
    for (size_t i = 2; i < n.args.size(); ++i) {
      ExprOrSpread& rest = n.args[i];
      // The cast is added only when an object literal is the third and last argument. Other
      // trailing arguments are moved over unchanged, in their order.
      if (i == 2 && n.args.size() == 3 && rest.expr->is<ObjectLit>())
        rest.expr = Box<Expr>(TsAsExpr{SourceSpan(), false, std::move(rest.expr),
                                       Box<TsType>(components::type_ref("WatchOptions"))});
      args.push_back(std::move(rest));
    }
    // Replaced last, because `path` points into the old argument list and is still read while the
    // new one is built.
    n.args = std::move(args);
  }

 private:
  const MemberTypes& member_types_;
  components::Refusals& refusals_;
};

}  // namespace

// Statements are walked in source order, so the earliest write wins; a body without a recognised
// write gives none.
std::optional<Atom> written_member(const BlockStmt& body) {
  RefValueFinder finder;
  for (const Stmt& s : body.stmts) visit::visit_with(s, finder);
  return finder.found;
}

void type_update_handlers(Function& fn, const MemberTypes& member_types) {
  EventHandlerRewriter rewriter(member_types);
  visit::visit_mut_with(fn, rewriter);
}

void type_watch_calls(ClassMember& member, const MemberTypes& member_types, components::Refusals& refusals) {
  WatchOptionsRewriter rewriter(member_types, refusals);
  visit::visit_mut_with(member, rewriter);
}

}  // namespace zek::pages
