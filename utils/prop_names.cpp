/*
 * Converts, compares and describes the keys of object entries. Two kinds of result must be kept
 * apart: the Atom functions give the name a key stands for, or none when it is not known from the
 * source, while the text functions give wording for any key and are no proof that two keys are
 * equal.
 */
#include "utils/prop_names.h"

#include <charconv>
#include <fmt/format.h>

#include "ast/span.h"
#include "common/numbers.h"

namespace zek::utils {

using namespace zek::ast;

// Takes the key by value and moves its parts out, so a caller that still needs the key passes a
// copy. An identifier key becomes an identifier expression, not a string, and a computed key gives
// the expression without its brackets.
Expr expr_from_prop_name(PropKey key) {
  switch (key.kind()) {
    case PropKeyKind::Ident: return Expr(std::move(key.as<Ident>()));
    case PropKeyKind::Str: return Expr(Lit(std::move(key.as<Str>())));
    case PropKeyKind::Num: return Expr(Lit(std::move(key.as<Number>())));
    case PropKeyKind::BigInt: return Expr(Lit(std::move(key.as<BigInt>())));
    case PropKeyKind::Computed: return std::move(*key.as<ComputedPropName>().expr);
  }
  // Every kind returns above; a new kind without a case would make reaching this point undefined
  // behaviour.
  __builtin_unreachable();
}

bool prop_name_is(const PropKey& key, std::string_view text) {
  switch (key.kind()) {
    case PropKeyKind::Ident: return key.as<Ident>().sym.str() == text;
    case PropKeyKind::Str: return key.as<Str>().value.str() == text;
    // The key ["a"] matches the text a, but [a] does not, since its value is not known here.
    // Numeric keys match no text, not even their own digits.
    case PropKeyKind::Computed: {
      const auto* lit = key.as<ComputedPropName>().expr->get_if<Lit>();
      const auto* s = lit ? lit->get_if<Str>() : nullptr;
      return s && s->value.str() == text;
    }
    default: return false;
  }
}

bool is_array_of_fn_name(std::string_view text) { return text == "_zA" || text == "zekArrayOf"; }

std::string number_key_text(double v) {
  // Fixed notation of the largest double takes 309 digits and the smallest ones stay under 350
  // characters, so the buffer suffices and the error code is not read. 1e21 is written out as 1
  // and 21 zeros, where JavaScript would give 1e+21.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Only string, number and bigint literals have a name here; a template, a boolean or null gives
// none.
std::optional<Atom> literal_key_name(const Expr& key) {
  const auto* lit = key.get_if<Lit>();
  if (!lit) return std::nullopt;
  if (const auto* s = lit->get_if<Str>()) return s->value;
  if (const auto* n = lit->get_if<Number>()) return Atom(number_js_string(n->value));
  if (const auto* b = lit->get_if<BigInt>()) return Atom(b->value->to_decimal());
  return std::nullopt;
}

std::optional<Atom> literal_key_name(const PropKey& key) {
  switch (key.kind()) {
    // A bare identifier is left out on purpose, so that callers can tell a from "a"; prop_key_name
    // accepts both.
    case PropKeyKind::Ident: return std::nullopt;
    case PropKeyKind::Str: return key.as<Str>().value;
    case PropKeyKind::Num: return Atom(number_js_string(key.as<Number>().value));
    case PropKeyKind::BigInt: return Atom(key.as<BigInt>().value->to_decimal());
    case PropKeyKind::Computed: return literal_key_name(*key.as<ComputedPropName>().expr);
  }
  return std::nullopt;
}

std::optional<Atom> prop_key_name(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  return literal_key_name(key);
}

std::string prop_key_text(const PropKey& key) {
  switch (key.kind()) {
    case PropKey::Kind::Ident: return std::string(key.as<Ident>().sym.str());
    case PropKey::Kind::Str: return std::string(key.as<Str>().value.str());
    case PropKey::Kind::Num: return number_key_text(key.as<Number>().value);
    case PropKey::Kind::BigInt: return key.as<BigInt>().value->to_decimal();
    // Even ["a"] is shown this way, though literal_key_name can name it.
    default: return "[computed]";
  }
}

std::string describe_object_entry(const ObjectLitItem& item) {
  if (item.is<SpreadElement>()) return "the spread entry";
  const Prop& p = *item.as<Box<Prop>>();
  switch (p.kind()) {
    case Prop::Kind::Assign: return fmt::format("the assignment entry '{}'", p.as<AssignProp>().key.sym.str());
    case Prop::Kind::Getter: return fmt::format("the getter '{}'", prop_key_text(p.as<GetterProp>().key));
    case Prop::Kind::Setter: return fmt::format("the setter '{}'", prop_key_text(p.as<SetterProp>().key));
    case Prop::Kind::Method: return fmt::format("the method '{}'", prop_key_text(p.as<MethodProp>().key));
    case Prop::Kind::GetterAndSetter:
      return fmt::format("the accessor pair '{}'", prop_key_text(p.as<GetterAndSetterProp>().key));
    case Prop::Kind::Shorthand: return fmt::format("the entry '{}'", p.as<Ident>().sym.str());
    case Prop::Kind::KeyValue: return fmt::format("the entry '{}'", prop_key_text(p.as<KeyValueProp>().key));
  }
  return "the entry";
}

SourceSpan object_entry_span(const ObjectLitItem& item) {
  // A spread's span is put together from the start of its dots to the end of its expression: with
  // the dots of ...xs at 10, it runs from 10 to 15. The context is the one the dots carry.
  if (const auto* s = item.get_if<SpreadElement>()) return SourceSpan(s->dot3_token.lo, span_of(*s->expr).hi, s->dot3_token.ctxt);
  return span_of(*item.as<Box<Prop>>());
}

}  // namespace zek::utils
