// Literals: strings in Swift's quoting, numbers and big integers as written, nil, regular
// expressions, JSX text and the pieces of templates.
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "codegen/js/quote.h"
#include "codegen/swift/emitter.h"
#include "codegen/swift/text.h"
#include "common/numbers.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

std::string without_underscores(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != '_') out.push_back(c);
  return out;
}

bool all_ascii(std::string_view s) {
  for (unsigned char b : s)
    if (b >= 0x80) return false;
  return true;
}

// The Swift text of a number literal written `raw` when Swift reads that text otherwise or
// not at all: a point with no digit before or after it (`.5`, `5.`, `5.e2`), an upper-case
// base prefix (`0XFF`), or an integer past what Swift's integer literals hold (written as the
// floating-point literal of its value). None where the text is Swift as it stands.
std::optional<std::string> swift_number_text(std::string_view raw, double value) {
  const bool prefixed = raw.size() > 2 && raw[0] == '0' && std::isalpha(static_cast<unsigned char>(raw[1]));
  const size_t point = raw.find('.');
  // Most texts: short, with no base prefix and no point (or digits on both sides of it).
  if (raw.size() < 18 && !prefixed &&
      (point == std::string_view::npos ||
       (point > 0 && point + 1 < raw.size() && std::isdigit(static_cast<unsigned char>(raw[point + 1])))))
    [[likely]] return std::nullopt;
  if (prefixed || raw.find_first_of(".eE") == std::string_view::npos) {
    // An integer literal: Swift holds up to 2^63 - 1 in one.
    if (value >= 9223372036854775807.0) {
      std::string text = number_display(value);
      if (text.find('.') == std::string::npos) text += ".0";
      return text;
    }
    if (prefixed && std::isupper(static_cast<unsigned char>(raw[1]))) {
      std::string text(raw);
      text[1] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])));
      return text;
    }
    return std::nullopt;
  }
  if (point == std::string_view::npos) return std::nullopt;
  const bool digit_before = point > 0;
  const bool digit_after = point + 1 < raw.size() && std::isdigit(static_cast<unsigned char>(raw[point + 1]));
  if (digit_before && digit_after) return std::nullopt;
  std::string text;
  text.reserve(raw.size() + 2);
  if (!digit_before) text += '0';
  text.append(raw.substr(0, point + 1));
  if (!digit_after) text += '0';
  text.append(raw.substr(point + 1));
  return text;
}

// Most number texts: a few decimal digits, which Swift reads as they stand.
bool plain_digits(std::string_view raw) {
  if (raw.empty() || raw.size() >= 18) return false;
  for (const char c : raw)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void SwiftEmitter::emit_lit(const Lit& lit) {
  switch (lit.kind()) {
    case LitKind::Str: return emit_str_lit(lit.as<Str>());
    case LitKind::Bool: {
      const auto& b = lit.as<Bool>();
      leading_comments(b.span.lo, false);
      return w_.write_keyword(b.value ? "true" : "false", b.span);
    }
    case LitKind::Null: {
      const auto& n = lit.as<Null>();
      leading_comments(n.span.lo, false);
      return w_.write_keyword("nil", n.span);
    }
    case LitKind::Num: return emit_num_lit(lit.as<Number>());
    case LitKind::BigInt: return emit_big_int_lit(lit.as<BigInt>());
    case LitKind::Regex: {
      const auto& r = lit.as<Regex>();
      leading_comments(r.span.lo, false);
      mark(r.span.lo);
      punct("/");
      w_.write_text(r.exp.str());
      punct("/");
      return w_.write_text(r.flags.str());
    }
    case LitKind::JSXText: {
      const auto& t = lit.as<JSXText>();
      leading_comments(t.span.lo, false);
      return w_.write_literal(t.value.str(), t.span);
    }
  }
}

void SwiftEmitter::emit_str_lit(const Str& s) {
  w_.commit_pending_semi();
  leading_comments(s.span.lo, false);
  if (s.raw) {
    const std::string_view raw = s.raw->str();
    // "use strict" written with an escape is no directive: it keeps its written form (in
    // Swift's escapes).
    if (s.value.str() == "use strict" && raw.find('\\') != std::string_view::npos) {
      mark(s.span.lo);
      w_.write_raw(swift_string_from_raw(raw));
      return mark(s.span.hi);
    }
    if (!config_.minify && config_.target > 1 && (!config_.ascii_only || all_ascii(raw))) {
      // Most literals are written as they stand, with no converted copy.
      if (raw_string_is_swift(raw)) {
        if (w_.write_text_at(s.span.lo, raw)) return;
        mark(s.span.lo);
        return w_.write_raw(raw);
      }
      mark(s.span.lo);
      return w_.write_raw(swift_string_from_raw(raw));
    }
  }
  mark(s.span.lo);
  return w_.write_raw(quote_swift_string(s.value.str()));
}

void SwiftEmitter::emit_num_lit(const Number& n) {
  leading_comments(n.span.lo, false);
  if (std::isinf(n.value)) {
    if (n.value < 0) w_.write_literal("-", n.span);
    return w_.write_literal("Infinity", n.span);
  }
  if (config_.minify) return w_.write_literal(format_number_lit(n.value), n.span);
  if (!n.raw) {
    const std::string text = number_display(n.value);
    if (auto swift = swift_number_text(text, n.value)) [[unlikely]] return w_.write_literal(*swift, n.span);
    return w_.write_literal(text, n.span);
  }
  const std::string_view raw = n.raw->str();
  if (!plain_digits(raw)) [[unlikely]] {
    if (auto text = swift_number_text(raw, n.value))
      return w_.write_literal(config_.target < 8 ? without_underscores(*text) : *text, n.span);
  }
  if (config_.target < 8 && raw.find('_') != std::string_view::npos)
    return w_.write_literal(without_underscores(raw), n.span);
  return w_.write_literal(raw, n.span);
}

void SwiftEmitter::emit_big_int_lit(const BigInt& b) {
  leading_comments(b.span.lo, false);
  if (config_.minify) {
    const BigIntValue& v = *b.value;
    std::string text;
    if (at_least_1e16(v)) {
      std::string hex = bigint_digits(v, 16);
      text = v.sign == BigIntSign::Minus ? "-0x" + hex.substr(1) : "0x" + hex;
    } else {
      text = bigint_digits(v, 10);
    }
    w_.write_literal(text, b.span);
    return w_.write_literal("n", b.span);
  }
  if (!b.raw) {
    w_.write_literal(b.value->to_decimal(), b.span);
    return w_.write_literal("n", b.span);
  }
  const std::string_view raw = b.raw->str();
  if (config_.target < 8 && raw.find('_') != std::string_view::npos)
    return w_.write_literal(without_underscores(raw), b.span);
  return w_.write_literal(raw, b.span);
}

void SwiftEmitter::emit_tpl_element(const TplElement& e) {
  mark(e.span.lo);
  const std::string_view raw = e.raw.str();
  if (template_text_is_swift(raw)) w_.write_raw(raw);
  else w_.write_raw(swift_template_text(raw, config_.ascii_only));
  return mark(e.span.hi);
}

}  // namespace zek::codegen::swift
