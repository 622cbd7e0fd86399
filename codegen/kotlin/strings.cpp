// Texts of Kotlin names, string literals, template pieces and float literals.
//
// Kotlin's string escapes are fewer than JavaScript's: \t \b \n \r \' \" \\ \$ and \uXXXX.
// Every other JavaScript escape is rewritten to one of these (or to the character itself),
// and "$" is escaped wherever Kotlin would read a template, so the printed literal always
// means the same text as the source literal.
#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codegen/kotlin/emitter.h"
#include "common/numbers.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace zek::codegen::kotlin {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Whether no byte of `text` is one `bad_byte` refuses. Every literal is tested as it is
// printed, so a text of 16 bytes or more is tested 16 bytes at a time (`bad_bytes` gives the
// mask of the refused bytes of a block; the last block overlaps the one before it).
template <typename BadBytes, typename BadByte>
[[gnu::always_inline]] inline bool no_byte_refused(std::string_view text, BadBytes&& bad_bytes, BadByte&& bad_byte) {
#if defined(__SSE2__)
  const size_t n = text.size();
  if (n >= 16) {
    const char* p = text.data();
    auto refused = [&](size_t at) {
      return _mm_movemask_epi8(bad_bytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)))) != 0;
    };
    size_t at = 0;
    for (; at + 16 <= n; at += 16) {
      if (refused(at)) return false;
    }
    return at == n || !refused(n - 16);
  }
  // Shorter texts: two overlapping loads of 8 or 4 bytes, only their bytes' marks read.
  if (n >= 4) {
    const char* p = text.data();
    auto refused = [&](__m128i v, int bytes) { return (_mm_movemask_epi8(bad_bytes(v)) & ((1 << bytes) - 1)) != 0; };
    if (n >= 8) {
      uint64_t a, b;
      std::memcpy(&a, p, 8);
      std::memcpy(&b, p + n - 8, 8);
      return !refused(_mm_cvtsi64_si128(static_cast<long long>(a)), 8) &&
             !refused(_mm_cvtsi64_si128(static_cast<long long>(b)), 8);
    }
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return !refused(_mm_cvtsi32_si128(static_cast<int>(a)), 4) && !refused(_mm_cvtsi32_si128(static_cast<int>(b)), 4);
  }
#endif
  for (char c : text) {
    if (bad_byte(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void append_u4(std::string& out, uint32_t v) {
  out += "\\u";
  out += kHex[(v >> 12) & 0xF];
  out += kHex[(v >> 8) & 0xF];
  out += kHex[(v >> 4) & 0xF];
  out += kHex[v & 0xF];
}

// \uXXXX, or the surrogate pair of two such escapes past U+FFFF.
void append_code_point_escape(std::string& out, uint32_t cp) {
  if (cp < 0x10000) {
    append_u4(out, cp);
    return;
  }
  cp -= 0x10000;
  append_u4(out, 0xD800 + (cp >> 10));
  append_u4(out, 0xDC00 + (cp & 0x3FF));
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One escaped byte value inside a Kotlin string literal: printable ASCII as itself (with the
// three characters a Kotlin literal escapes), anything else as \u00XX.
void append_byte_char(std::string& out, uint32_t v) {
  if (v == '"' || v == '\\' || v == '$') {
    out += '\\';
    out += static_cast<char>(v);
  } else if (v >= 0x20 && v <= 0x7E) {
    out += static_cast<char>(v);
  } else {
    append_u4(out, v);
  }
}

// After a backslash and "x" at raw[i - 1]: up to two hex digits. Returns the index after
// what was consumed.
size_t convert_hex_escape(std::string_view raw, size_t i, std::string& out) {
  uint32_t v = 0;
  size_t n = 0;
  while (n < 2 && i + n < raw.size() && hex_value(raw[i + n]) >= 0) {
    v = v * 16 + static_cast<uint32_t>(hex_value(raw[i + n]));
    ++n;
  }
  if (n == 0) {
    // Not an escape JavaScript accepts; the letter stands for itself.
    out += 'x';
    return i;
  }
  append_byte_char(out, v);
  return i + n;
}

// The escape whose character is raw[i] (the backslash before it already read). Returns the
// index after the escape.
size_t convert_escape(std::string_view raw, size_t i, bool single_quoted, std::string& out) {
  if (i >= raw.size()) {
    if (!single_quoted) out += '\\';
    return i;
  }
  char c = raw[i];
  switch (c) {
    case '"': out += "\\\""; return i + 1;
    case '$': out += "\\$"; return i + 1;
    case '\'':
      if (single_quoted) out += '\'';
      else out += "\\'";
      return i + 1;
    case 'f': out += "\\u000c"; return i + 1;
    case 'v': out += "\\u000B"; return i + 1;
    case 'x': return convert_hex_escape(raw, i + 1, out);
    case 'n': case 't': case 'r': case 'b': case '\\':
      out += '\\';
      out += c;
      return i + 1;
    case '\n': return i + 1;  // a line continuation adds nothing
    case '\r': return i + 1 < raw.size() && raw[i + 1] == '\n' ? i + 2 : i + 1;
    case 'u': {
      if (i + 1 < raw.size() && raw[i + 1] == '{') {
        size_t j = i + 2;
        uint32_t cp = 0;
        while (j < raw.size() && hex_value(raw[j]) >= 0) {
          cp = cp * 16 + static_cast<uint32_t>(hex_value(raw[j]));
          if (cp > 0x10FFFF) cp = 0x10FFFF + 1;
          ++j;
        }
        if (j < raw.size() && raw[j] == '}' && j > i + 2 && cp <= 0x10FFFF) {
          append_code_point_escape(out, cp);
          return j + 1;
        }
      }
      out += "\\u";
      return i + 1;
    }
    default: break;
  }
  if (c >= '0' && c <= '7') {
    // \0 and the legacy octal escapes: up to three digits from 0-3, two from 4-7.
    size_t max = c <= '3' ? 3 : 2;
    uint32_t v = 0;
    size_t n = 0;
    while (n < max && i + n < raw.size() && raw[i + n] >= '0' && raw[i + n] <= '7') {
      v = v * 8 + static_cast<uint32_t>(raw[i + n] - '0');
      ++n;
    }
    append_byte_char(out, v);
    return i + n;
  }
  // U+2028 and U+2029 after a backslash continue the line like a line feed.
  if (raw.substr(i, 3) == "\u2028" || raw.substr(i, 3) == "\u2029") return i + 3;
  // Any other escaped character stands for itself (Kotlin rejects unknown escapes).
  size_t j = i;
  char32_t cp = utf8::decode(raw, j);
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else {
    out.append(raw.substr(i, j - i));
  }
  return j;
}

bool is_ident_start_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
}

// Whether `t` is one of `words`, all of its length, their first letters told apart first.
bool is_word_of(std::string_view t, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (w[0] == t[0] && w == t) return true;
  return false;
}

}  // namespace

bool is_kotlin_hard_keyword(std::string_view t) {
  // By length: a name is compared with the few words of its own length only.
  switch (t.size()) {
    case 2: return is_word_of(t, {"as", "do", "if", "in", "is"});
    case 3: return is_word_of(t, {"for", "fun", "try", "val", "var"});
    case 4: return is_word_of(t, {"else", "null", "this", "true", "when"});
    case 5: return is_word_of(t, {"break", "class", "false", "super", "throw", "while"});
    case 6: return is_word_of(t, {"object", "return", "typeof"});
    case 7: return t == "package";
    case 8: return t == "continue";
    case 9: return is_word_of(t, {"interface", "typealias"});
    default: return false;
  }
}

std::string unmark_ident_text(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    out += name[i];
    if (name[i] == '\\' && i + 1 < name.size() && name[i + 1] == '\0') ++i;
  }
  return out;
}

std::string convert_raw_str_lit(std::string_view raw) {
  std::string out;
  out.reserve(raw.size() + 2);
  const bool single = !raw.empty() && raw[0] == '\'';
  size_t i = 0;
  if (single) {
    out += '"';
    i = 1;
  }
  while (i < raw.size()) {
    char c = raw[i];
    if (c == '\t') {
      out += "\\t";
      ++i;
    } else if (c == '$') {
      out += "\\$";
      ++i;
    } else if (single && c == '"') {
      out += "\\\"";
      ++i;
    } else if (single && c == '\'') {
      out += '"';
      ++i;
    } else if (c == '\\') {
      i = convert_escape(raw, i + 1, single, out);
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

bool raw_str_lit_is_kotlin(std::string_view raw) {
  if (raw.empty() || raw[0] != '"') return false;
  return no_byte_refused(
      raw,
#if defined(__SSE2__)
      [](__m128i v) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t')), _mm_cmpeq_epi8(v, _mm_set1_epi8('$'))),
                            _mm_cmpeq_epi8(v, _mm_set1_epi8('\\')));
      },
#else
      nullptr,
#endif
      [](unsigned char c) { return c == '\t' || c == '$' || c == '\\'; });
}

std::string quote_kotlin_string(std::string_view v) {
  std::string out;
  out.reserve(v.size() + 2);
  out += '"';
  size_t i = 0;
  while (i < v.size()) {
    // A run of printable ASCII that needs no escape is copied at once.
    size_t run = i;
    while (run < v.size()) {
      const unsigned char r = static_cast<unsigned char>(v[run]);
      if (r < 0x20 || r >= 0x7F || r == '$' || r == '"' || r == '\\') break;
      ++run;
    }
    if (run != i) {
      out.append(v.data() + i, run - i);
      i = run;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(v[i]);
    if (c < 0x80) {
      ++i;
      switch (c) {
        case 0x00: out += "\\u0000"; continue;
        case 0x08: out += "\\b"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case 0x0C: out += "\\u000c"; continue;
        case '\r': out += "\\r"; continue;
        case '$': out += "\\$"; continue;
        case '"': out += "\\\""; continue;
        case '\\': {
          // The value keeps a lone surrogate as its escape (\uD800 or \u{D800}): written as
          // Kotlin's \uXXXX form of it.
          size_t j = i;
          if (j < v.size() && v[j] == 'u') {
            size_t k = j + 1;
            bool brace = k < v.size() && v[k] == '{';
            if (brace) ++k;
            if (k < v.size() && (v[k] == 'd' || v[k] == 'D')) {
              size_t start = k;
              size_t end = k + 1;
              while (end < v.size() && end - start < 4 && hex_value(v[end]) >= 0) ++end;
              if (end - start == 4 && (!brace || (end < v.size() && v[end] == '}'))) {
                out += "\\u";
                out.append(v.substr(start, 4));
                i = brace ? end + 1 : end;
                continue;
              }
            }
          }
          out += "\\\\";
          continue;
        }
        default: break;
      }
      if (c < 0x20 || c == 0x7F) {
        append_u4(out, c);
      } else {
        out += static_cast<char>(c);
      }
      continue;
    }
    size_t j = i;
    char32_t cp = utf8::decode(v, j);
    if ((cp >= 0x80 && cp <= 0xFF) || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF) {
      append_u4(out, cp);
    } else {
      out.append(v.substr(i, j - i));
    }
    i = j;
  }
  out += '"';
  return out;
}

bool tpl_text_is_plain(std::string_view text) {
  return no_byte_refused(
      text,
#if defined(__SSE2__)
      [](__m128i v) {
        // Bytes from 0x80 up compare below 0x20 as signed bytes.
        const __m128i unprintable = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('$')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"')));
        const __m128i kept = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t')));
        return _mm_andnot_si128(kept, _mm_or_si128(unprintable, marks));
      },
#else
      nullptr,
#endif
      [](unsigned char c) {
        const bool printable = c >= 0x20 && c < 0x7F && c != '$' && c != '"';
        return !printable && c != '\n' && c != '\t';
      });
}

std::string_view tpl_piece_text(const ast::TplElement& e) { return e.cooked ? e.cooked->str() : e.raw.str(); }

std::string convert_tpl_text(const ast::TplElement& e) {
  // A Kotlin raw string has no escapes: the piece's cooked text is written as it is, and the
  // few characters a raw string cannot hold as themselves are written as templates of a
  // character: a "$" that would start a template, a quote that would close the string, and
  // control characters other than tab and line feed.
  std::string_view t = tpl_piece_text(e);
  std::string out;
  out.reserve(t.size());
  size_t i = 0;
  while (i < t.size()) {
    unsigned char c = static_cast<unsigned char>(t[i]);
    if (c == '$') {
      unsigned char n = i + 1 < t.size() ? static_cast<unsigned char>(t[i + 1]) : 0;
      if (n == '{' || n == '`' || is_ident_start_byte(n)) out += "${'$'}";
      else out += '$';
      ++i;
    } else if (c == '"') {
      if (i + 1 < t.size() && t[i + 1] == '"') out += "${'\"'}";
      else out += '"';
      ++i;
    } else if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F) {
      out += "${\"";
      append_u4(out, c);
      out += "\"}";
      ++i;
    } else if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
    } else {
      size_t j = i;
      char32_t cp = utf8::decode(t, j);
      if (cp == 0xFEFF) {
        out += "${\"\\uFEFF\"}";
      } else {
        out.append(t.substr(i, j - i));
      }
      i = j;
    }
  }
  return out;
}

std::string float_literal_text(const ast::Number& n) {
  std::string text;
  std::string_view raw = n.raw ? n.raw->str() : std::string_view();
  bool prefixed = raw.size() >= 2 && raw[0] == '0' &&
                  (raw[1] == 'x' || raw[1] == 'X' || raw[1] == 'o' || raw[1] == 'O' || raw[1] == 'b' || raw[1] == 'B');
  if (n.raw && !prefixed) text = std::string(raw);
  else text = number_display(n.value);
  if (text.find_first_of(".eE") != std::string::npos) text += 'f';
  else text += ".0f";
  return text;
}

bool is_kotlin_package_path(std::string_view src, bool star) {
  if (src.empty()) return false;
  size_t i = 0;
  while (true) {
    // One segment: a backticked name, a run of name characters that is no word Kotlin
    // reserves (`import a.in` does not read), or the last '*' of a star import.
    if (i < src.size() && src[i] == '`') {
      size_t close = src.find('`', i + 1);
      if (close == std::string_view::npos || close == i + 1) return false;
      for (size_t k = i + 1; k < close; ++k)
        if (src[k] == '\n' || src[k] == '\r') return false;
      i = close + 1;
    } else if (star && i > 0 && src.substr(i) == "*") {
      i = src.size();
    } else {
      size_t start = i;
      while (i < src.size() && src[i] != '.') {
        size_t j = i;
        char32_t cp = utf8::decode(src, j);
        if (!(cp == '_' || unicode::is_id_continue(cp))) return false;
        i = j;
      }
      if (i == start || is_kotlin_hard_keyword(src.substr(start, i - start))) return false;
    }
    if (i == src.size()) return true;
    if (src[i] != '.') return false;
    ++i;
    if (i == src.size()) return false;
  }
}

}  // namespace zek::codegen::kotlin
