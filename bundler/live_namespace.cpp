/*
 * Rewrites an object literal of exported names into an expression that behaves like a module
 * namespace object, and finds writes that would make a plain copy of the bindings go out of date.
 * The search goes through the module's items in order, remembering which namespace constants have
 * been declared so far. The rewrite turns each entry into a getter, sorts the entries by name and
 * freezes the result. A separate step can wrap an initializer in a Proxy whose descriptor lookup
 * first reads the property.
 */
#include "bundler/live_namespace.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "bundler/bundler.h"
#include "transforms/base/resolver.h"
#include "transforms/toolkit/build.h"
#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The name an entry of the object stands under, and the expression it holds; none for an entry
// of another form.
std::optional<std::pair<Atom, Box<Expr>>> take_entry(ObjectLitItem& item) {
  auto* prop = item.get_if<Box<Prop>>();
  if (!prop) return std::nullopt;
  // For a shorthand `{ a }` the name is only the text, while the value copies the whole identifier
  // with its context, so it still refers to the same binding.
  if (auto* id = (*prop)->get_if<Ident>()) return std::pair{id->sym, Box<Expr>(Expr(Ident(*id)))};
  auto* kv = (*prop)->get_if<KeyValueProp>();
  if (!kv) return std::nullopt;
  // The value is moved out and leaves the item hollow, so the caller has to replace the object's
  // property list afterwards.
  if (const auto* key = kv->key.get_if<Ident>()) return std::pair{key->sym, std::move(kv->value)};
  if (const auto* key = kv->key.get_if<Str>()) return std::pair{key->value, std::move(kv->value)};
  return std::nullopt;
}

ObjectLitItem key_value(PropKey key, Box<Expr> value) {
  return ObjectLitItem(Box<Prop>(Prop(KeyValueProp{std::move(key), std::move(value)})));
}

// The assignments to held bindings, and whether they may run after a constant holding the
// binding was made.
class StaleWriteFinder final : public visit::SkipTypes<visit::Visit> {
 public:
  explicit StaleWriteFinder(const HeldBindings& held) : held_(held) {}

  std::optional<StaleWrite> found;
  absl::flat_hash_set<IdentKey> made;  // the namespace constants declared so far

  // A target such as `a.b` is not noted, because it changes an object and not the binding `a`. The
  // children are walked as well, which finds the inner write in `x = (a = 1)`.
  void visit_assign_expr(const AssignExpr& n) override {
    if (const auto* e = n.left.get_if<Box<Expr>>()) {
      if (const auto* id = (*e)->get_if<Ident>()) note(to_key(*id), n.span);
    } else {
      note_pattern(*n.left.as<Box<Pat>>(), n.span);
    }
    visit::visit_children_with(n, *this);
  }
  void visit_update_expr(const UpdateExpr& n) override {
    if (const auto* id = n.arg->get_if<Ident>()) note(to_key(*id), n.span);
    visit::visit_children_with(n, *this);
  }
  // A pattern as the loop's head, as in `for (a in o)`, assigns to existing bindings on each
  // round.
  void visit_for_in_stmt(const ForInStmt& n) override {
    if (const auto* p = n.left.get_if<Box<Pat>>()) note_pattern(**p, n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_for_of_stmt(const ForOfStmt& n) override {
    if (const auto* p = n.left.get_if<Box<Pat>>()) note_pattern(**p, n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_function(const Function& n) override { deferred(n); }
  void visit_arrow_expr(const ArrowExpr& n) override { deferred(n); }
  void visit_getter_prop(const GetterProp& n) override { deferred(n); }
  void visit_setter_prop(const SetterProp& n) override { deferred(n); }
  void visit_constructor(const Constructor& n) override { deferred(n); }

 private:
  // A body may run long after the place where it stands, so writes in it count as late. A counter
  // is used instead of a flag because leaving an inner function must not end the deferral of the
  // outer one.
  template <typename Node>
  void deferred(const Node& n) {
    ++deferred_;
    visit::visit_children_with(n, *this);
    --deferred_;
  }
  // Destructuring such as `[a, b] = pair` writes each name in the pattern, and all of them are
  // reported at the span of the whole statement or expression.
  void note_pattern(const Pat& p, SourceSpan at) {
    std::vector<std::pair<Atom, HygieneContext>> names;
    transforms::collect_binding_names(p, names);
    for (const auto& [sym, ctxt] : names) note(IdentKey{sym, ctxt}, at);
  }
  // Only the first stale write is kept. With `const ns = { a }`, a top-level `a = 2` in an earlier
  // item is harmless since the constant then copies the new value; in a later item it is stale.
  // Inside a function it is reported wherever it stands.
  void note(const IdentKey& key, SourceSpan at) {
    if (found) return;
    auto holders = held_.find(key);
    if (holders == held_.end()) return;
    if (deferred_ > 0 || std::ranges::any_of(holders->second, [&](const IdentKey& ns) { return made.contains(ns); }))
      found = StaleWrite{key, at};
  }

  const HeldBindings& held_;
  int deferred_ = 0;
};

}  // namespace

std::optional<StaleWrite> stale_namespace_write(const List<ModuleItem>& items, const HeldBindings& held) {
  if (held.empty()) return std::nullopt;
  absl::flat_hash_set<IdentKey> constants;
  for (const auto& [binding, holders] : held) constants.insert(holders.begin(), holders.end());
  StaleWriteFinder finder(held);
  for (const ModuleItem& item : items) {
    // The item is searched before its own constants are added to `made`, so a write within the
    // declaring statement is judged against earlier items only.
    visit::visit_with(item, finder);
    if (finder.found) return finder.found;
    const auto* s = item.get_if<Stmt>();
    const auto* d = s ? s->get_if<Decl>() : nullptr;
    const auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
    if (!v) continue;
    for (const VarDeclarator& one : (*v)->decls)
      if (const auto* name = one.name.get_if<BindingIdent>(); name && constants.contains(to_key(*name)))
        finder.made.insert(to_key(*name));
  }
  return std::nullopt;
}

bool utf16_less(std::string_view a, std::string_view b) {
  // UTF-8 orders as code points do; UTF-16 differs only where a character past U+FFFF (a
  // surrogate pair, of lead byte F0 to F4) meets one of U+E000 to U+FFFF (lead byte EE or EF),
  // which it precedes.
  auto [at_a, at_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  // Equal strings and a `b` that is a prefix of `a` both give false, which keeps the order strict
  // as the sort requires.
  if (at_b == b.end()) return false;
  if (at_a == a.end()) return true;
  // Plain `char` may be signed, and bytes from 0x80 up would then compare below ASCII.
  const unsigned x = static_cast<unsigned char>(*at_a), y = static_cast<unsigned char>(*at_b);
  auto late_bmp = [](unsigned lead) { return lead == 0xEE || lead == 0xEF; };
  // U+1F600 starts with byte F0 and U+FF5E with EF, yet in UTF-16 the first unit D83D is below
  // FF5E, so the former comes first. Continuation bytes run from 80 to BF and never meet these
  // tests.
  if (x >= 0xF0 && late_bmp(y)) return true;
  if (y >= 0xF0 && late_bmp(x)) return false;
  return x < y;
}

// `object` has to be the literal inside `init`: its properties are replaced in place, and then
// `init` is wrapped whole.
void make_namespace_live(Box<Expr>& init, ObjectLit& object, HygieneContext globals) {
  std::vector<std::pair<Atom, Box<Expr>>> entries;
  entries.reserve(object.props.size());
  for (ObjectLitItem& item : object.props) {
    auto entry = take_entry(item);
    if (!entry) stop("internal error: entered unreachable code: a namespace object holds an entry of another form");
    entries.push_back(std::move(*entry));
  }
  // A namespace object lists its string keys by UTF-16 code units, not in the order of the source.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return utf16_less(a.first.str(), b.first.str()); });
  const SourceSpan none;
  List<ObjectLitItem> props;
  props.reserve(entries.size() + 2);
  // In a literal, `__proto__: null` sets the prototype instead of making a property, so inherited
  // names such as `toString` are not found. An export of that name is still possible, because a
  // getter called `__proto__` defines an ordinary property.
  props.push_back(key_value(PropKey(tk::ident({.span = none, .name = Atom("__proto__")})), tk::null_expr(none)));
  for (auto& [name, value] : entries) {
    // The value expression moves into the getter's body and is evaluated at each access, so `ns.a`
    // gives 2 once `a = 2` has run.
    List<Stmt> body;
    body.push_back(tk::return_stmt(none, std::move(value)));
    props.push_back(ObjectLitItem(Box<Prop>(Prop(Box<GetterProp>(GetterProp{
        none, PropKey(tk::ident({.span = none, .name = name})), std::nullopt, tk::block(none, std::move(body))})))));
  }
  auto global = [&](const char* name) { return Box<Expr>(Expr(ident_with_ctxt(Atom(name), globals))); };
  // With this tag `Object.prototype.toString` gives `[object Module]` for the object.
  props.push_back(key_value(
      PropKey(ComputedPropName{none, tk::member({.span = none, .obj = global("Symbol"), .prop = Atom("toStringTag")})}),
      tk::str_expr({.span = none, .value = Atom("Module")})));
  object.props = std::move(props);
  // Freezing bars adding, removing or redefining properties, but the getters still return the
  // current values.
  init = tk::call({.span = none,
                   .callee = tk::member({.span = none, .obj = global("Object"), .prop = Atom("freeze")}),
                   .args = tk::args(std::move(init))});
}

void read_before_describing(Box<Expr>& init, HygieneContext globals) {
  const SourceSpan none;
  // Both parameters and their uses share this one fresh context, so the uses resolve to the
  // parameters and cannot meet other names.
  const HygieneContext own = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  auto global = [&](const char* name) { return Box<Expr>(Expr(ident_with_ctxt(Atom(name), globals))); };
  auto param = [&](const char* name) { return Box<Expr>(Expr(ident_with_ctxt(Atom(name), own))); };
  auto reflect = [&](const char* method) {
    return tk::call({.span = none,
                     .callee = tk::member({.span = none, .obj = global("Reflect"), .prop = Atom(method)}),
                     .args = tk::args(param("target"), param("key"))});
  };
  // getOwnPropertyDescriptor (target, key) { Reflect.get(target, key); return Reflect.getOwnPropertyDescriptor(target, key); }:
  // the read throws while the binding is unset, as a namespace's description does.
  List<Stmt> body;
  // The result of the read is dropped; it matters only that the getter runs, and it has to come
  // before the return.
  body.push_back(tk::expr_stmt(none, reflect("get")));
  // The target's own descriptor is returned unchanged, as a Proxy rejects one that conflicts with
  // a property of a frozen target.
  body.push_back(tk::return_stmt(none, reflect("getOwnPropertyDescriptor")));
  Function trap;
  trap.span = none;
  for (const char* name : {"target", "key"})
    trap.params.push_back(Param{none, {}, Pat(BindingIdent{ident_with_ctxt(Atom(name), own), std::nullopt})});
  trap.body = tk::block(none, std::move(body));
  ObjectLit handler;
  handler.span = none;
  handler.props.push_back(ObjectLitItem(Box<Prop>(
      Prop(MethodProp{PropKey(tk::ident({.span = none, .name = Atom("getOwnPropertyDescriptor")})),
                      Box<Function>(std::move(trap))}))));
  // Typed as what it is: an object literal in an untyped place would become a runtime object.
  List<Box<TsType>> object;
  object.push_back(Box<TsType>(TsType(TsKeywordType{none, TsKeywordKind::TsObjectKeyword})));
  Box<TsType> handler_type(TsType(TsTypeRef{none, TsEntityName(ident_with_ctxt(Atom("ProxyHandler"), globals)),
                                             Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{none, std::move(object)})}));
  Box<Expr> typed(Expr(TsAsExpr{none, false, Box<Expr>(Expr(std::move(handler))), std::move(handler_type)}));
  // The handler has a single trap, so every other operation goes straight to the wrapped object.
  init = tk::new_expr({.span = none, .callee = global("Proxy"), .args = tk::args(std::move(init), std::move(typed))});
}

}  // namespace zek::bundler
