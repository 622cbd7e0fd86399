// Identifiers and literals. Every string is quoted afresh, always with double quotes; names
// are written as they stand (the printer neither renames nor quotes C++ keywords).
#include <charconv>
#include <cmath>
#include <string>

#include "codegen/cpp/emitter.h"
#include "codegen/js/quote.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

namespace {

std::string without_underscores(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '_') out.push_back(c);
  }
  return out;
}

// Whether a string value is written between double quotes as it stands: printable ASCII
// without a backslash or a double quote.
bool quotes_plainly(std::string_view value) {
  for (unsigned char c : value) {
    if (c < 0x20 || c >= 0x7F || c == '\\' || c == '"') return false;
  }
  return true;
}

// The lowercase hexadecimal digits of a big integer's magnitude.
std::string magnitude_hex(const BigIntValue& v) {
  if (v.limbs.empty()) return "0";
  char buf[17];
  auto r = std::to_chars(buf, buf + 16, v.limbs.back(), 16);
  std::string out(buf, r.ptr);
  for (size_t i = v.limbs.size() - 1; i-- > 0;) {
    r = std::to_chars(buf, buf + 16, v.limbs[i], 16);
    out.append(16 - static_cast<size_t>(r.ptr - buf), '0');
    out.append(buf, r.ptr);
  }
  return out;
}

// The magnitude is at least ten to the sixteenth.
bool at_least_1e16(const BigIntValue& v) {
  return v.limbs.size() > 1 || (!v.limbs.empty() && v.limbs[0] >= 10000000000000000ull);
}

}  // namespace

void CppEmitter::emit_ident(const Ident& id) {
  leading_comments(id.span.lo, false);
  flush_pending_semi();
  // Most names are written as they stand: a short one (held in the atom's word) is one store
  // with its point, another a copy.
  const Atom& sym = id.sym;
  if (!config_.ascii_only && sym.json_plain()) [[likely]] {
    if (sym.kind() != Atom::Kind::Inline || !out_.write_word_at(id.span.lo, sym.inline_bytes(), sym.inline_size())) {
      mark(id.span.lo);
      text(sym.str());
    }
  } else {
    mark(id.span.lo);
    emit_ident_text(sym.str());
  }
  if (id.optional) punct("?");
}

// The text of a name that may need its form changed: without the NUL kept after a backslash,
// and escaped to ASCII when asked.
void CppEmitter::emit_ident_text(std::string_view name) {
  std::string buf;
  const std::string_view unmarked = unescape_backslash_nul(name, buf);
  if (config_.ascii_only) return text(escape_ascii_ident(unmarked, config_.target));
  text(unmarked);
}

void CppEmitter::emit_str_lit(const Str& s) {
  flush_pending_semi();
  leading_comments(s.span.lo, false);
  mark(s.span.lo);
  const std::string_view value = s.value.str();
  if (value.size() == 10 && value == "use strict" && s.raw && s.raw->str().find('\\') != std::string_view::npos) {
    (void)out_.write_literal(s.raw->str(), s.span);
    return mark(s.span.hi);
  }
  if (quotes_plainly(value)) {
    punct("\"");
    text(value);
    return punct("\"");
  }
  text(quote_cpp_string(value, config_.ascii_only, config_.target));
}

void CppEmitter::emit_big_int_lit(const BigInt& b) {
  leading_comments(b.span.lo, false);
  const BigIntValue& v = *b.value;
  if (config_.minify) {
    std::string digits;
    if (at_least_1e16(v)) {
      digits = (v.sign == BigIntSign::Minus ? "-0x" : "0x") + magnitude_hex(v);
    } else {
      digits = v.to_decimal();
    }
    literal(digits, b.span);
    return literal("n", b.span);
  }
  if (b.raw) {
    const std::string_view raw = b.raw->str();
    if (config_.target < 8 && raw.size() >= 3 && raw.find('_') != std::string_view::npos) {
      return literal(without_underscores(raw), b.span);
    }
    return literal(raw, b.span);
  }
  literal(v.to_decimal(), b.span);
  literal("n", b.span);
}

bool CppEmitter::emit_num_lit(const Number& n, bool detect_dot) {
  flush_pending_semi();
  leading_comments(n.span.lo, false);
  if (std::isinf(n.value)) {
    if (n.value < 0) literal("-", n.span);
    literal("Infinity", n.span);
    return false;
  }
  mark(n.span.lo);
  auto computed = [&](const std::string& t) {
    text(t);
    return detect_dot && lacks_dot_and_exponent(t);
  };
  if (config_.minify) return computed(minify_number(n.value));
  if (!n.raw) return computed(number_text(n.value));
  const std::string_view raw = n.raw->str();
  // Older language levels have no binary or octal literals, and no separators.
  if (config_.target < 2 && raw.size() >= 3 &&
      (raw.starts_with("0b") || raw.starts_with("0B") || raw.starts_with("0o") || raw.starts_with("0O"))) {
    return computed(number_text(n.value));
  }
  if (config_.target < 8 && raw.size() >= 3 && raw.find('_') != std::string_view::npos) {
    const std::string plain = without_underscores(raw);
    text(plain);
    return detect_dot && is_plain_integer_text(plain);
  }
  // C++ spells an octal literal with a leading 0 and separates digits with "'".
  if (raw.find('_') != std::string_view::npos || raw.starts_with("0o") || raw.starts_with("0O")) {
    const bool octal = raw.starts_with("0o") || raw.starts_with("0O");
    std::string spelled = octal ? "0" + std::string(raw.substr(2)) : std::string(raw);
    for (char& c : spelled) {
      if (c == '_') c = '\'';
    }
    text(spelled);
    return detect_dot && is_plain_integer_text(spelled);
  }
  text(raw);
  return detect_dot && is_plain_integer_text(raw);
}

void CppEmitter::emit_lit(const Lit& lit) {
  switch (lit.kind()) {
    case Lit::Kind::Str: return emit_str_lit(lit.as<Str>());
    case Lit::Kind::Bool: {
      const Bool& b = lit.as<Bool>();
      leading_comments(b.span.lo, false);
      return keyword(b.value ? "true" : "false", b.span);
    }
    case Lit::Kind::Null: {
      const Null& n = lit.as<Null>();
      leading_comments(n.span.lo, false);
      return keyword("nullptr", n.span);
    }
    case Lit::Kind::Num: emit_num_lit(lit.as<Number>(), false); return;
    case Lit::Kind::BigInt: return emit_big_int_lit(lit.as<BigInt>());
    case Lit::Kind::Regex: {
      const Regex& r = lit.as<Regex>();
      leading_comments(r.span.lo, false);
      mark(r.span.lo);
      punct("/");
      text(r.exp.str());
      punct("/");
      return text(r.flags.str());
    }
    case Lit::Kind::JSXText: {
      const JSXText& t = lit.as<JSXText>();
      leading_comments(t.span.lo, false);
      return literal(t.value.str(), t.span);
    }
  }
}

void CppEmitter::emit_quasi(const TplElement& e) {
  mark(e.span.lo);
  const std::string_view raw = e.raw.str();
  bool ascii = true;
  if (config_.ascii_only) {
    for (unsigned char c : raw) ascii &= c < 0x80;
  }
  if (config_.minify || !ascii) {
    text(convert_template_text(raw, config_.ascii_only));
  } else {
    text(raw);
  }
  mark(e.span.hi);
}

}  // namespace zek::codegen::cpp
