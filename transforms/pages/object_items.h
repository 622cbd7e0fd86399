#pragma once
// Reading the entries of an options object: the option readers look at properties only; a
// spread, whose entries are known only at run time, is refused where it would become members.
#include <optional>
#include <string>
#include <string_view>

#include "ast/span.h"

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "utils/prop_names.h"

namespace zek::pages {

// The property of an object entry; none for a spread.
inline const ast::Prop* prop_of(const ast::ObjectLitItem& item) {
  const auto* p = item.get_if<ast::Box<ast::Prop>>();
  return p ? &**p : nullptr;
}

// Refuses a spread of `source` in the object or list `where` names: the class cannot take the
// entries of a value spread at run time.
inline void refuse_spread(const ast::Expr& source, std::string_view where, components::Refusals& refusals) {
  refusals.add("a spread in " + std::string(where) +
                   ": the class takes only the entries written in place, not those of a value spread at run time; "
                   "write them in place",
               ast::span_of(source));
}

// A method entry `key() {}` read as its value: the function expression it stands for.
inline ast::Box<ast::Expr> method_value(const ast::MethodProp& m) {
  return ast::Box<ast::Expr>(ast::FnExpr{std::nullopt, m.function});
}

// An entry written as `key: value` or as a method `key() {}`, with its key text; the text is
// none when the key has none (the entry is then refused).
struct KeyedEntry {
  const ast::KeyValueProp* kv = nullptr;
  const ast::MethodProp* method = nullptr;
  std::optional<std::string> key;

  const ast::PropKey& prop_key() const { return kv ? kv->key : method->key; }
  // The entry's value: a copy of the written value, or the method as a function expression.
  ast::Box<ast::Expr> value() const { return kv ? kv->value : method_value(*method); }
};

// The key-value or method property of an entry; none for a spread or another property kind.
// A key without text is refused at the entry.
inline std::optional<KeyedEntry> keyed_entry(const ast::ObjectLitItem& item, components::Refusals& refusals) {
  const ast::Prop* p = prop_of(item);
  KeyedEntry e{p ? p->get_if<ast::KeyValueProp>() : nullptr, p ? p->get_if<ast::MethodProp>() : nullptr, std::nullopt};
  if (!e.kv && !e.method) return std::nullopt;
  e.key = components::key_text_or_refuse(e.prop_key(), utils::object_entry_span(item), refusals);
  return e;
}

}  // namespace zek::pages
