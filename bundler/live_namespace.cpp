#include "bundler/live_namespace.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "bundler/bundler.h"
#include "transforms/toolkit/build.h"

namespace zek::bundler {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The name an entry of the object stands under, and the expression it holds; none for an entry
// of another form.
std::optional<std::pair<Atom, Box<Expr>>> take_entry(ObjectLitItem& item) {
  auto* prop = item.get_if<Box<Prop>>();
  if (!prop) return std::nullopt;
  if (auto* id = (*prop)->get_if<Ident>()) return std::pair{id->sym, Box<Expr>(Expr(Ident(*id)))};
  auto* kv = (*prop)->get_if<KeyValueProp>();
  if (!kv) return std::nullopt;
  if (const auto* key = kv->key.get_if<Ident>()) return std::pair{key->sym, std::move(kv->value)};
  if (const auto* key = kv->key.get_if<Str>()) return std::pair{key->value, std::move(kv->value)};
  return std::nullopt;
}

ObjectLitItem key_value(PropKey key, Box<Expr> value) {
  return ObjectLitItem(Box<Prop>(Prop(KeyValueProp{std::move(key), std::move(value)})));
}

}  // namespace

bool utf16_less(std::string_view a, std::string_view b) {
  // UTF-8 orders as code points do; UTF-16 differs only where a character past U+FFFF (a
  // surrogate pair, of lead byte F0 to F4) meets one of U+E000 to U+FFFF (lead byte EE or EF),
  // which it precedes.
  auto [at_a, at_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (at_b == b.end()) return false;
  if (at_a == a.end()) return true;
  const unsigned x = static_cast<unsigned char>(*at_a), y = static_cast<unsigned char>(*at_b);
  auto late_bmp = [](unsigned lead) { return lead == 0xEE || lead == 0xEF; };
  if (x >= 0xF0 && late_bmp(y)) return true;
  if (y >= 0xF0 && late_bmp(x)) return false;
  return x < y;
}

void make_namespace_live(Box<Expr>& init, ObjectLit& object, HygieneContext globals) {
  std::vector<std::pair<Atom, Box<Expr>>> entries;
  entries.reserve(object.props.size());
  for (ObjectLitItem& item : object.props) {
    auto entry = take_entry(item);
    if (!entry) stop("internal error: entered unreachable code: a namespace object holds an entry of another form");
    entries.push_back(std::move(*entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return utf16_less(a.first.str(), b.first.str()); });
  const SourceSpan none;
  List<ObjectLitItem> props;
  props.reserve(entries.size() + 2);
  props.push_back(key_value(PropKey(tk::ident({.span = none, .name = Atom("__proto__")})), tk::null_expr(none)));
  for (auto& [name, value] : entries) {
    List<Stmt> body;
    body.push_back(tk::return_stmt(none, std::move(value)));
    props.push_back(ObjectLitItem(Box<Prop>(Prop(Box<GetterProp>(GetterProp{
        none, PropKey(tk::ident({.span = none, .name = name})), std::nullopt, tk::block(none, std::move(body))})))));
  }
  auto global = [&](const char* name) { return Box<Expr>(Expr(ident_with_ctxt(Atom(name), globals))); };
  props.push_back(key_value(
      PropKey(ComputedPropName{none, tk::member({.span = none, .obj = global("Symbol"), .prop = Atom("toStringTag")})}),
      tk::str_expr({.span = none, .value = Atom("Module")})));
  object.props = std::move(props);
  init = tk::call({.span = none,
                   .callee = tk::member({.span = none, .obj = global("Object"), .prop = Atom("freeze")}),
                   .args = tk::args(std::move(init))});
}

}  // namespace zek::bundler
