#include "codegen/swift/text.h"

#include <optional>

namespace zek::codegen::swift {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";
constexpr char32_t kReplacement = 0xFFFD;

bool is_hex(char32_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
uint32_t hex_value(char32_t c) {
  return c <= '9' ? uint32_t(c - '0') : (uint32_t(c) | 0x20u) - 'a' + 10;
}
bool is_high_surrogate(uint32_t v) { return v >= 0xD800 && v <= 0xDBFF; }
bool is_low_surrogate(uint32_t v) { return v >= 0xDC00 && v <= 0xDFFF; }

// Reads the character at text[i] and steps past it. Texts may hold lone surrogates in their
// generalized UTF-8 form (a value made from an escape), read as one code point each; a
// malformed byte reads as U+FFFD.
char32_t next_cp(std::string_view s, size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  const int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (len == 0 || b0 > 0xF4 || i + len > s.size()) {
    ++i;
    return kReplacement;
  }
  char32_t c = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[len] || c > 0x10FFFF) {
    ++i;
    return kReplacement;
  }
  i += len;
  return c;
}

// The character at text[i] without stepping past it (U+FFFFFFFF at the end).
char32_t peek_cp(std::string_view s, size_t i) {
  if (i >= s.size()) return 0xFFFFFFFF;
  return next_cp(s, i);
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// "\u{" + the value's upper-case hexadecimal digits, at least four + "}".
void append_braced(std::string& out, uint32_t v) {
  out += "\\u{";
  int digits = 4;
  while (digits < 8 && (v >> (4 * digits)) != 0) ++digits;
  for (int k = digits - 1; k >= 0; --k) out.push_back(kUpperHex[(v >> (4 * k)) & 0xF]);
  out.push_back('}');
}

// A character that a Swift string holds only as an escape: a lone surrogate (no Unicode scalar)
// stands as the replacement character.
void append_scalar_escape(std::string& out, uint32_t v) {
  if ((v >= 0xD800 && v <= 0xDFFF) || v > 0x10FFFF) v = kReplacement;
  append_braced(out, v);
}

// A unicode escape of the source, read after "\u": the braced form ("{", hex digits, "}" or the
// end of the text) or exactly four hex digits.
struct UnicodeEscape {
  size_t end = 0;             // where reading goes on
  std::string_view digits;    // as written
  uint32_t value = 0;         // 0x110000 when the digits give no scalar
};

std::optional<UnicodeEscape> read_unicode_escape(std::string_view s, size_t i) {
  UnicodeEscape e;
  if (i < s.size() && s[i] == '{') {
    const size_t from = ++i;
    while (i < s.size() && s[i] != '}') {
      if (!is_hex(static_cast<unsigned char>(s[i]))) return std::nullopt;
      ++i;
    }
    if (i == from) return std::nullopt;
    e.digits = s.substr(from, i - from);
    e.end = i < s.size() ? i + 1 : i;
  } else {
    if (i + 4 > s.size()) return std::nullopt;
    for (size_t k = 0; k < 4; ++k)
      if (!is_hex(static_cast<unsigned char>(s[i + k]))) return std::nullopt;
    e.digits = s.substr(i, 4);
    e.end = i + 4;
  }
  uint64_t v = 0;
  for (char d : e.digits) {
    v = v * 16 + hex_value(static_cast<unsigned char>(d));
    if (v > 0x10FFFF) {
      v = 0x110000;
      break;
    }
  }
  e.value = static_cast<uint32_t>(v);
  return e;
}

// Writes the escape read at `i` (just after "\u") in Swift form and returns where reading goes
// on, or nothing when no escape stands there. A high surrogate escaped right before a low one
// makes one scalar with it; a surrogate alone, or a value past U+10FFFF, is no Unicode scalar
// and stands as the replacement character. Digits Swift takes (at most eight) keep their form.
std::optional<size_t> write_unicode_escape(std::string& out, std::string_view s, size_t i) {
  auto e = read_unicode_escape(s, i);
  if (!e) return std::nullopt;
  if (is_high_surrogate(e->value) && e->end + 1 < s.size() && s[e->end] == '\\' && s[e->end + 1] == 'u') {
    if (auto low = read_unicode_escape(s, e->end + 2); low && is_low_surrogate(low->value)) {
      append_braced(out, 0x10000 + ((e->value - 0xD800) << 10) + (low->value - 0xDC00));
      return low->end;
    }
  }
  if ((e->value >= 0xD800 && e->value <= 0xDFFF) || e->value > 0x10FFFF || e->digits.size() > 8) {
    append_scalar_escape(out, e->value);
  } else {
    out += "\\u{";
    out += e->digits;
    out.push_back('}');
  }
  return e->end;
}

// A hexadecimal escape of the source, read after "\x": up to two hex digits.
struct HexEscape {
  size_t end = 0;
  int digits = 0;
  uint32_t value = 0;
};

HexEscape read_hex_escape(std::string_view s, size_t i) {
  HexEscape h;
  while (h.digits < 2 && i < s.size() && is_hex(static_cast<unsigned char>(s[i]))) {
    h.value = h.value * 16 + hex_value(static_cast<unsigned char>(s[i]));
    ++i;
    ++h.digits;
  }
  h.end = i;
  return h;
}

// The character of a hexadecimal or octal escape: a printable ASCII character as itself (the
// quote and the backslash escaped), any other as \u{...}.
void append_hex_char(std::string& out, uint32_t v) {
  if (v == '"' || v == '\\') {
    out.push_back('\\');
    out.push_back(static_cast<char>(v));
  } else if (v >= 0x20 && v <= 0x7E) {
    out.push_back(static_cast<char>(v));
  } else {
    append_braced(out, v);
  }
}

// A legacy octal escape read from its first digit at `i`: three digits at most, two when the
// first is 4 to 7, and never past 0o377.
uint32_t read_octal_escape(std::string_view s, size_t& i) {
  const uint32_t first = static_cast<uint32_t>(s[i] - '0');
  uint32_t v = first;
  ++i;
  const int max = first <= 3 ? 3 : 2;
  for (int n = 1; n < max && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n) v = v * 8 + uint32_t(s[i++] - '0');
  return v;
}

// A character of a Swift single-line string that needs no escape in the source's form: the
// controls, the C1 controls and the line and paragraph separators are escaped.
void append_string_char(std::string& out, char32_t c, bool ascii_only) {
  switch (c) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '"': out += "\\\""; return;
    case 0x2028: case 0x2029: case 0xFEFF: append_braced(out, c); return;
    default: break;
  }
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return append_braced(out, c);
  if (c < 0x7F) {
    out.push_back(static_cast<char>(c));
    return;
  }
  if (ascii_only) return append_scalar_escape(out, c);
  append_utf8(out, c);
}

// The escape of a string literal's source after its backslash, `x` the character after it
// (read, `i` past it), written in Swift form. In a single-quoted literal an escaped single
// quote needs no escape.
void append_string_escape(std::string& out, std::string_view s, size_t& i, char32_t x, bool single) {
  switch (x) {
    case '\\': out += "\\\\"; return;
    case 'n': out += "\\n"; return;
    case 't': out += "\\t"; return;
    case 'r': out += "\\r"; return;
    case '"': out += "\\\""; return;
    case '\'': out += single ? "'" : "\\'"; return;
    case 'b': out += "\\u{0008}"; return;
    case 'v': out += "\\u{000B}"; return;
    case 'f': out += "\\u{000c}"; return;
    // A line continuation stands for nothing.
    case '\n': case 0x2028: case 0x2029: return;
    case '\r':
      if (i < s.size() && s[i] == '\n') ++i;
      return;
    case 'u':
      if (auto end = write_unicode_escape(out, s, i)) {
        i = *end;
        return;
      }
      out += "\\\\u";
      return;
    case 'x': {
      const HexEscape h = read_hex_escape(s, i);
      if (h.digits == 0) {
        out += "\\\\x";
        return;
      }
      i = h.end;
      return append_hex_char(out, h.value);
    }
    default: break;
  }
  if (x >= '0' && x <= '7') {
    if (x == '0' && !(i < s.size() && s[i] >= '0' && s[i] <= '9')) {
      out += "\\0";
      return;
    }
    size_t at = i - 1;
    const uint32_t v = read_octal_escape(s, at);
    i = at;
    return append_hex_char(out, v);
  }
  // Any other escaped character stands for itself.
  return append_string_char(out, x, false);
}

}  // namespace

std::string swift_template_text(std::string_view raw, bool ascii_only) {
  std::string out;
  out.reserve(raw.size() + 8);
  size_t i = 0;
  while (i < raw.size()) {
    const char32_t c = next_cp(raw, i);
    if (c != '\\') {
      switch (c) {
        case 0x00: out += "\\u{0000}"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        // A source line break of carriage return and line feed is one line feed in the
        // template's value (the raw text keeps the carriage return only before a line feed).
        case '\r':
          if (i < raw.size() && raw[i] == '\n') continue;
          break;
        case 0x0C: out += "\\u{000c}"; continue;
        case '"': out += "\\\""; continue;
        case 0x2028: case 0x2029: case 0xFEFF: append_braced(out, c); continue;
        default: break;
      }
      if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
        append_braced(out, c);
      } else if (c < 0x7F) {
        out.push_back(static_cast<char>(c));
      } else if (ascii_only) {
        append_scalar_escape(out, c);
      } else {
        append_utf8(out, c);
      }
      continue;
    }
    if (i >= raw.size()) {
      out += "\\\\";
      break;
    }
    const size_t x_at = i;
    const char32_t x = next_cp(raw, i);
    switch (x) {
      // A line continuation: Swift's multi-line strings know the same form.
      case '\n': out += "\\\n"; continue;
      case '\r':
        out += "\\\r";
        if (i < raw.size() && raw[i] == '\n') {
          out.push_back('\n');
          ++i;
        }
        continue;
      case '\\': out += "\\\\"; continue;
      case 'r': out += "\\r"; continue;
      case 'n': out += "\\n"; continue;
      case 't': out += "\\t"; continue;
      case 'b': out += "\\u{0008}"; continue;
      case 'v': out += "\\u{000B}"; continue;
      case 'f': out += "\\u{000c}"; continue;
      case '`': out.push_back('`'); continue;
      // "${" means nothing to Swift: the dollar and the brace stand as themselves.
      case '$': out.push_back('$'); continue;
      case '{': out.push_back('{'); continue;
      case 0x2028: case 0x2029: append_braced(out, x); continue;
      case 'u':
        if (auto end = write_unicode_escape(out, raw, i)) {
          i = *end;
        } else {
          out += "\\\\u";
        }
        continue;
      case 'x': {
        const HexEscape h = read_hex_escape(raw, i);
        i = h.end;
        if (h.value == 0) out += "\\u{0000}";
        else append_hex_char(out, h.value);
        continue;
      }
      default: break;
    }
    if (x >= '0' && x <= '7') {
      if (x == '0' && !(i < raw.size() && raw[i] >= '0' && raw[i] <= '9')) {
        out += "\\0";
        continue;
      }
      size_t at = i - 1;
      const uint32_t v = read_octal_escape(raw, at);
      i = at;
      append_hex_char(out, v);
      continue;
    }
    // Any other escaped character stands for itself: it is read again as plain text.
    i = x_at;
  }
  return out;
}

bool template_text_is_swift(std::string_view raw) {
  for (char c : raw)
    if (c < 0x20 || c > 0x7E || c == '\\' || c == '"') return false;
  return true;
}

std::string swift_string_from_raw(std::string_view raw) {
  std::string out;
  if (raw.empty()) return out;
  out.reserve(raw.size() + 4);
  const bool single = raw[0] == '\'';
  size_t i = 0;
  if (single) {
    out.push_back('"');
    i = 1;
  }
  while (i < raw.size()) {
    const char32_t c = next_cp(raw, i);
    if (single && c == '\'') {
      if (i >= raw.size() || raw[i] == '"') {
        out.push_back('"');
        return out;
      }
      out.push_back('\'');
      continue;
    }
    if (c == '\\') {
      if (i >= raw.size()) {
        out += "\\\\";
        break;
      }
      const char32_t x = next_cp(raw, i);
      append_string_escape(out, raw, i, x, single);
      continue;
    }
    // In the double-quoted form the quotes are the literal's own.
    if (!single && c == '"') {
      out.push_back('"');
      continue;
    }
    append_string_char(out, c, false);
  }
  return out;
}

bool raw_string_is_swift(std::string_view raw) {
  if (raw.size() < 2 || raw.front() != '"' || raw.back() != '"') return false;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    const char c = raw[i];
    if (c < 0x20 || c > 0x7E) return false;
    if (c != '\\') continue;
    const char x = raw[++i];
    if (x == '0') {
      if (i + 1 < raw.size() && raw[i + 1] >= '0' && raw[i + 1] <= '9') return false;
    } else if (x != '\\' && x != 'n' && x != 't' && x != 'r' && x != '"' && x != '\'') {
      return false;
    }
  }
  return true;
}

std::string quote_swift_string(std::string_view value) {
  std::string out;
  out.reserve(value.size() + 2);
  out.push_back('"');
  size_t i = 0;
  while (i < value.size()) {
    const char32_t c = next_cp(value, i);
    switch (c) {
      case 0x00: out += "\\u{0000}"; continue;
      case 0x08: out += "\\u{0008}"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case 0x0B: out += "\\u{000B}"; continue;
      case 0x0C: out += "\\u{000c}"; continue;
      case '\r': out += "\\r"; continue;
      case '"': out += "\\\""; continue;
      case 0x2028: case 0x2029: case 0xFEFF: append_braced(out, c); continue;
      case '\\': {
        const char32_t x = peek_cp(value, i);
        if (x == 'u') {
          if (auto end = write_unicode_escape(out, value, i + 1)) {
            i = *end;
            continue;
          }
        } else if (x == 'x') {
          const HexEscape h = read_hex_escape(value, i + 1);
          if (h.digits > 0) {
            i = h.end;
            append_hex_char(out, h.value);
            continue;
          }
        }
        // A backslash of the value; what follows is read as usual.
        out += "\\\\";
        continue;
      }
      default: break;
    }
    if (c < 0x20 || (c >= 0x7F && c <= 0xFF)) {
      append_braced(out, c);
    } else if (c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      append_scalar_escape(out, c);
    } else {
      append_utf8(out, c);
    }
  }
  out.push_back('"');
  return out;
}

std::string swift_ascii_ident(std::string_view name, uint8_t target) {
  bool ascii = true;
  for (unsigned char b : name) ascii &= b < 0x80;
  if (ascii) return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  auto x2 = [&](uint32_t v) {
    out += "\\x";
    out.push_back(kLowerHex[(v >> 4) & 0xF]);
    out.push_back(kLowerHex[v & 0xF]);
  };
  auto braced4 = [&](uint32_t v) {
    out += "\\u{";
    for (int k = 3; k >= 0; --k) out.push_back(kUpperHex[(v >> (4 * k)) & 0xF]);
    out.push_back('}');
  };
  size_t i = 0;
  while (i < name.size()) {
    const char32_t c = next_cp(name, i);
    if (c == '\\') {
      // \u or \u{ with d or D and three hex digits: a surrogate escape that stays an escape.
      if (i < name.size() && name[i] == 'u') {
        size_t j = i + 1;
        const bool brace = j < name.size() && name[j] == '{';
        if (brace) ++j;
        if (j < name.size() && (name[j] == 'd' || name[j] == 'D')) {
          if (j + 3 < name.size() && is_hex(static_cast<unsigned char>(name[j + 1])) &&
              is_hex(static_cast<unsigned char>(name[j + 2])) && is_hex(static_cast<unsigned char>(name[j + 3]))) {
            out += "\\u";
            if (brace) out.push_back('{');
            out.append(name.substr(j, 4));
            if (brace) out.push_back('}');
            // The backslash and five (seven with the brace) characters after it.
            size_t k = i;
            for (int n = 0; n < (brace ? 7 : 5) && k < name.size(); ++n) next_cp(name, k);
            i = k;
            continue;
          }
          // The backslash is dropped; the rest is read as usual.
          continue;
        }
      }
      out += "\\\\";
      continue;
    }
    switch (c) {
      case 0x00: out += "\\x00"; continue;
      case 0x08: out += "\\b"; continue;
      case '\t': out += "\\t"; continue;
      case '\n': out += "\\n"; continue;
      case 0x0B: out += "\\v"; continue;
      case 0x0C: out += "\\u{000c}"; continue;
      case '\r': out += "\\r"; continue;
      case 0x2028: case 0x2029: case 0xFEFF: braced4(c); continue;
      default: break;
    }
    if (c < 0x10) {
      out += "\\x0";
      out.push_back(kLowerHex[c]);
    } else if (c < 0x20 || (c >= 0x7F && c <= 0xFF)) {
      x2(c);
    } else if (c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c <= 0xFFFF) {
      braced4(c);
    } else if (target < 2) {
      braced4(0xD800 + ((c - 0x10000) >> 10));
      braced4(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      append_braced(out, c);
    }
  }
  return out;
}

}  // namespace zek::codegen::swift
