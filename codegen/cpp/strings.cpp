// The texts of names and literals: C++ string quoting, ASCII-only identifiers, the minified
// number text and template text for minified or ASCII-only output.
#include <charconv>
#include <string>

#include "codegen/cpp/emitter.h"
#include "codegen/js/quote.h"
#include "common/utf8.h"

namespace zek::codegen::cpp {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

void append_hex(std::string& out, uint32_t v, int digits, const char* table) {
  for (int k = digits - 1; k >= 0; --k) out.push_back(table[(v >> (4 * k)) & 0xF]);
}

// "\u" and four uppercase hexadecimal digits.
void append_u4(std::string& out, uint32_t v) {
  out += "\\u";
  append_hex(out, v, 4, kUpperHex);
}

// "\u00" and two lowercase hexadecimal digits.
void append_u00(std::string& out, uint32_t v) {
  out += "\\u00";
  append_hex(out, v, 2, kLowerHex);
}

// "\u{", the uppercase digits (at least four), "}".
void append_braced(std::string& out, uint32_t v) {
  out += "\\u{";
  int digits = 4;
  while (digits < 8 && (v >> (4 * digits)) != 0) ++digits;
  append_hex(out, v, digits, kUpperHex);
  out.push_back('}');
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A backslash at `i` that starts "\u", an optional "{", "d" or "D" and three hexadecimal
// digits: the escape of a lone surrogate that the lexer kept in the value. Its length (with
// the closing brace of the braced form), or 0.
size_t kept_surrogate_escape(std::string_view s, size_t i) {
  size_t j = i + 1;
  if (j >= s.size() || s[j] != 'u') return 0;
  ++j;
  const bool braced = j < s.size() && s[j] == '{';
  if (braced) ++j;
  if (j >= s.size() || (s[j] != 'd' && s[j] != 'D')) return 0;
  ++j;
  for (int k = 0; k < 3; ++k, ++j) {
    if (j >= s.size() || !is_hex(s[j])) return 0;
  }
  // The braced form's closing brace is taken along, whatever stands there.
  if (braced && j < s.size()) ++j;
  return j - i;
}

enum class Quoting { String, Ident };

// One character of a string literal's body or of an escaped identifier.
void escape_char(std::string& out, char32_t c, bool ascii_only, uint8_t target, Quoting mode) {
  switch (c) {
    case 0x00: out += "\\u0000"; return;
    case 0x08: out += "\\b"; return;
    case 0x09: out.push_back('\t'); return;
    case 0x0A: out += "\\n"; return;
    case 0x0B: out += "\\v"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0D: out += "\\r"; return;
    case 0x2028: out += "\\u2028"; return;
    case 0x2029: out += "\\u2029"; return;
    case 0xFEFF: out += "\\uFEFF"; return;
    default: break;
  }
  if (c < 0x10) {
    out += "\\u000";
    out.push_back(kLowerHex[c]);
  } else if (c < 0x20 || (c >= 0x7F && c <= 0xFF)) {
    append_u00(out, c);
  } else if (c < 0x7F) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x10000) {
    if (ascii_only || mode == Quoting::Ident) append_u4(out, c);
    else utf8::append(out, c);
  } else if (target < 2) {
    append_u4(out, 0xD800 + ((c - 0x10000) >> 10));
    append_u4(out, 0xDC00 + (c & 0x3FF));
  } else if (ascii_only || mode == Quoting::Ident) {
    append_braced(out, c);
  } else {
    utf8::append(out, c);
  }
}

// The body of a string literal or an escaped identifier, before its double quotes are
// escaped.
std::string escaped_body(std::string_view text, bool ascii_only, uint8_t target, Quoting mode) {
  std::string out;
  out.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '\\') {
      if (const size_t kept = kept_surrogate_escape(text, i)) {
        out.append(text.substr(i, kept));
        i += kept;
      } else {
        out += "\\\\";
        ++i;
      }
      continue;
    }
    escape_char(out, utf8::decode(text, i), ascii_only, target, mode);
  }
  return out;
}

}  // namespace

std::string_view unescape_backslash_nul(std::string_view text, std::string& buf) {
  return drop_nul_after_backslash(text, buf);
}

std::string escape_ascii_ident(std::string_view text, uint8_t target) {
  bool ascii = true;
  for (unsigned char b : text) ascii &= b < 0x80;
  if (ascii) return std::string(text);
  return escaped_body(text, true, target, Quoting::Ident);
}

std::string quote_cpp_string(std::string_view value, bool ascii_only, uint8_t target) {
  const std::string body = escaped_body(value, ascii_only, target, Quoting::String);
  std::string out;
  out.reserve(body.size() + 2);
  out.push_back('"');
  for (char ch : body) {
    if (ch == '"') out.push_back('\\');
    out.push_back(ch);
  }
  out.push_back('"');
  return out;
}

std::string minify_number(double value) { return format_number_lit(value); }

std::string convert_template_text(std::string_view raw, bool ascii_only) {
  std::string out;
  out.reserve(raw.size());
  // Whether the last character written was a "$" (a "{" after it must stay escaped).
  bool after_dollar = false;
  auto digit_1_9_at = [&](size_t i) { return i < raw.size() && raw[i] >= '1' && raw[i] <= '9'; };
  auto nul = [&](size_t next) { out += digit_1_9_at(next) ? "\\u0000" : "\\0"; };
  auto plain = [&](char32_t c, size_t next) {
    after_dollar = false;
    switch (c) {
      case 0x00: return nul(next);
      case 0x08: out += "\\b"; return;
      case 0x0B: out += "\\v"; return;
      case 0x0C: out += "\\f"; return;
      case '$':
        out.push_back('$');
        after_dollar = true;
        return;
      case 0x2028: out += "\\u2028"; return;
      case 0x2029: out += "\\u2029"; return;
      case 0xFEFF: out += "\\uFEFF"; return;
      default: break;
    }
    if (c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c <= 0xFF) {
      append_u00(out, c);
    } else if (ascii_only) {
      out += "\\u{";
      char buf[8];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<uint32_t>(c), 16);
      out.append(buf, r.ptr);
      out.push_back('}');
    } else {
      utf8::append(out, c);
    }
  };
  size_t i = 0;
  while (i < raw.size()) {
    const char32_t c = utf8::decode(raw, i);
    if (c != '\\') {
      plain(c, i);
      continue;
    }
    if (i >= raw.size()) {
      out.push_back('\\');
      break;
    }
    const size_t at = i;
    const char32_t e = utf8::decode(raw, i);
    const bool was_after_dollar = after_dollar;
    after_dollar = false;
    switch (e) {
      case '\n': case '\r': case '\\': case '`': case 'b': case 'f': case 'r': case 'u': case 'v':
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        out.push_back('\\');
        out.append(raw.substr(at, i - at));
        break;
      case 't': out.push_back('\t'); break;
      case 'n': out.push_back('\n'); break;
      case 'x': {
        uint32_t v = 0;
        for (int n = 0; n < 2 && i < raw.size() && is_hex(raw[i]); ++n, ++i) {
          const char d = raw[i];
          v = v * 16 + static_cast<uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
        }
        if (v == 0) {
          nul(i);
        } else if (v < 16) {
          out += "\\u000";
          out.push_back(kLowerHex[v]);
        } else if (v < 32 || v >= 127) {
          append_u00(out, v);
        } else if (v == '\\' || v == '`' || v == '$' || (v == '{' && was_after_dollar)) {
          // Written as itself it would start an escape, end the template or open a
          // substitution.
          append_u00(out, v);
        } else {
          out.push_back(static_cast<char>(v));
        }
        break;
      }
      case '$':
        // An escaped "$" stays escaped: written bare before "{" it would open a substitution.
        out += "\\$";
        break;
      case '{':
        if (was_after_dollar) out += "\\{";
        else out.push_back('{');
        break;
      // A line continuation of the separators denotes nothing.
      case 0x2028: case 0x2029: break;
      default: plain(e, i); break;
    }
  }
  return out;
}

}  // namespace zek::codegen::cpp
