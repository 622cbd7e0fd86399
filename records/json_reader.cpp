#include "records/json_reader.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "common/json_writer.h"
#include "common/utf8.h"

namespace zek::records {

std::string ReadError::text() const {
  if (!has_position()) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

}  // namespace

struct JsonReader::Number {
  enum class Kind { Unsigned, Signed, Float } kind;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
};

int JsonReader::peek_ws() noexcept {
  while (i_ < s_.size()) {
    char c = s_[i_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return static_cast<unsigned char>(c);
    ++i_;
  }
  return -1;
}

ReadError JsonReader::at(std::string message, size_t index) const {
  uint32_t line = 1;
  size_t line_start = 0;
  for (size_t k = 0; k < index && k < s_.size(); ++k) {
    if (s_[k] == '\n') {
      ++line;
      line_start = k + 1;
    }
  }
  return ReadError{std::move(message), line, static_cast<uint32_t>(index - line_start)};
}

ReadError JsonReader::error(std::string message) const { return at(std::move(message), i_); }

ReadError JsonReader::peek_error(std::string message) const {
  return at(std::move(message), std::min(s_.size(), i_ + 1));
}

ReadError JsonReader::fix(ReadError e) const {
  if (e.has_position()) return e;
  ReadError positioned = error(std::move(e.message));
  return positioned;
}

ReadStatus JsonReader::end() {
  if (peek_ws() >= 0) return std::unexpected(peek_error("trailing characters"));
  return {};
}

ReadStatus JsonReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (i_ >= s_.size()) return std::unexpected(error("EOF while parsing a value"));
    char c = s_[i_++];
    if (c != expected) return std::unexpected(error("expected ident"));
  }
  return {};
}

ReadResult<uint16_t> JsonReader::parse_hex4() {
  if (s_.size() - i_ < 4) {
    i_ = s_.size();
    return std::unexpected(error("EOF while parsing a string"));
  }
  uint16_t n = 0;
  for (int k = 0; k < 4; ++k) {
    char c = s_[i_++];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::unexpected(error("invalid escape"));
    n = static_cast<uint16_t>(n * 16 + d);
  }
  return n;
}

ReadStatus JsonReader::parse_escape(std::string& out) {
  if (i_ >= s_.size()) return std::unexpected(error("EOF while parsing a string"));
  char c = s_[i_++];
  switch (c) {
    case '"': out += '"'; return {};
    case '\\': out += '\\'; return {};
    case '/': out += '/'; return {};
    case 'b': out += '\b'; return {};
    case 'f': out += '\f'; return {};
    case 'n': out += '\n'; return {};
    case 'r': out += '\r'; return {};
    case 't': out += '\t'; return {};
    case 'u': break;
    default: return std::unexpected(error("invalid escape"));
  }
  auto first = parse_hex4();
  if (!first) return std::unexpected(first.error());
  uint32_t n = *first;
  if (n >= 0xDC00 && n <= 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
  if (n < 0xD800 || n > 0xDBFF) {
    utf8::append(out, n);
    return {};
  }
  // A leading surrogate must be followed by an escaped trailing one.
  if (i_ >= s_.size()) return std::unexpected(error("EOF while parsing a string"));
  if (s_[i_] != '\\') {
    ++i_;
    return std::unexpected(error("unexpected end of hex escape"));
  }
  ++i_;
  if (i_ >= s_.size()) return std::unexpected(error("EOF while parsing a string"));
  if (s_[i_] != 'u') {
    ++i_;
    return std::unexpected(error("unexpected end of hex escape"));
  }
  ++i_;
  auto second = parse_hex4();
  if (!second) return std::unexpected(second.error());
  uint32_t n2 = *second;
  if (n2 < 0xDC00 || n2 > 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
  utf8::append(out, 0x10000 + ((n - 0xD800) << 10) + (n2 - 0xDC00));
  return {};
}

namespace {
// A string read this far is taken for a long one (see parse_string_body): an inline source
// text passes it within its first lines, and the names and paths of the options stay below it.
constexpr size_t kLongString = 256;

// What each one-character escape stands for (0: not one of them).
constexpr auto kShortEscapes = [] {
  std::array<char, 256> t{};
  t['"'] = '"';
  t['\\'] = '\\';
  t['/'] = '/';
  t['b'] = '\b';
  t['f'] = '\f';
  t['n'] = '\n';
  t['r'] = '\r';
  t['t'] = '\t';
  return t;
}();

#if defined(__SSE2__)
// Reads 16 bytes at `src` and stores them at `dst`; returns a bit per byte that ends a plain
// run (a quote, a backslash or a control character), lowest byte in the lowest bit.
inline uint32_t copy_16_marking_ends(const char* src, char* dst) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), v);
  const __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  const __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  // Below 0x20 as unsigned bytes: no larger than their minimum with 0x1F.
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(quote, backslash), control)));
}
#endif
}  // namespace

// The rest of a long string (an inline source text: megabytes with an escaped line break
// every few dozen bytes), read straight into `out`'s storage: each plain step of sixteen (or
// eight) bytes is stored as it is scanned (what a store writes past the run's end is written
// over next), and the one-character escapes are decoded in place. Read text is never longer
// than its JSON form, so room for the rest of the input is room enough; pages it leaves
// unwritten are never touched.
ReadStatus JsonReader::parse_long_string_rest(std::string& out) {
  ReadStatus status;
  const char* text = s_.data();
  const size_t n = s_.size();
  const size_t have = out.size();
  out.resize_and_overwrite(have + (n - i_), [&](char* dst, size_t) {
    // The read and write positions are kept in locals (i_ is written back before anything
    // that reads it): a member would be stored and loaded again at every step.
    // Invariant: what is written (w - have) is at most what is read since the call.
    size_t i = i_;
    size_t w = have;
    // Copies the plain run at i to w and stops at the byte that ends it (or the input's end).
    auto copy_plain_run = [&] {
#if defined(__SSE2__)
      // A line of source is often one or two of these steps.
      for (; i + 16 <= n; i += 16, w += 16) {
        if (const uint32_t marks = copy_16_marking_ends(text + i, dst + w)) {
          const size_t plain = static_cast<size_t>(std::countr_zero(marks));
          i += plain;
          w += plain;
          return;
        }
      }
#endif
      for (; i + 8 <= n; i += 8, w += 8) {
        uint64_t word;
        std::memcpy(&word, text + i, 8);
        std::memcpy(dst + w, &word, 8);
        if (uint64_t marks = json_detail::escape_marks(word)) {
          const size_t plain = static_cast<size_t>(std::countr_zero(marks)) >> 3;
          i += plain;
          w += plain;
          return;
        }
      }
      while (i < n) {
        const char c = text[i];
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return;
        dst[w++] = c;
        ++i;
      }
    };
    while (true) {
      copy_plain_run();
      if (i >= n) {
        i_ = i;
        status = std::unexpected(error("EOF while parsing a string"));
        return w;
      }
      const char c = text[i++];
      if (c == '"') {
        i_ = i;
        return w;
      }
      if (c != '\\') {
        i_ = i;
        status = std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
        return w;
      }
      if (i < n) {
        if (const char decoded = kShortEscapes[static_cast<unsigned char>(text[i])]) {
          dst[w++] = decoded;
          ++i;
          continue;
        }
      }
      i_ = i;
      std::string decoded;
      if (auto st = parse_escape(decoded); !st) {
        status = std::move(st);
        return w;
      }
      i = i_;
      std::memcpy(dst + w, decoded.data(), decoded.size());
      w += decoded.size();
    }
  });
  // A string that ends well short of the room it got (one before a larger text) gives the
  // room back: it lives as long as the options do.
  if (out.capacity() > out.size() + out.size() / 2 + 4096) out.shrink_to_fit();
  return status;
}

ReadStatus JsonReader::parse_string_body(std::string& out) {
  out.clear();
  const char* text = s_.data();
  const size_t n = s_.size();
  while (true) {
    size_t start = i_;
    // A run of plain bytes, eight at a time (a source text in the options is megabytes of
    // them): the lowest marked byte of a word is the first that ends the run.
    while (i_ + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, text + i_, 8);
      if (uint64_t marks = json_detail::escape_marks(w)) {
        i_ += static_cast<size_t>(std::countr_zero(marks)) >> 3;
        break;
      }
      i_ += 8;
    }
    while (i_ < n) {
      unsigned char c = static_cast<unsigned char>(s_[i_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++i_;
    }
    out.append(s_.substr(start, i_ - start));
    // A long string (an inline source text) is read on into one block with room for the rest
    // of the input, instead of one per doubling, each a copy into fresh memory.
    if (out.size() >= kLongString) return parse_long_string_rest(out);
    if (i_ >= s_.size()) return std::unexpected(error("EOF while parsing a string"));
    char c = s_[i_++];
    if (c == '"') return {};
    if (c == '\\') {
      // The one-character escapes (a source's line breaks) are decoded here, without a call.
      if (i_ < n) {
        if (const char decoded = kShortEscapes[static_cast<unsigned char>(s_[i_])]) {
          out.push_back(decoded);
          ++i_;
          continue;
        }
      }
      if (auto st = parse_escape(out); !st) return st;
      continue;
    }
    return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
  }
}

ReadStatus JsonReader::skip_string_body() {
  std::string scratch;
  return parse_string_body(scratch);
}

ReadResult<JsonReader::Number> JsonReader::parse_number(bool positive) {
  size_t start = i_ - (positive ? 0 : 1);
  if (i_ >= s_.size()) return std::unexpected(error("EOF while parsing a value"));
  char first = s_[i_++];
  if (first == '0') {
    if (is_digit(peek())) return std::unexpected(peek_error("invalid number"));
  } else if (first >= '1' && first <= '9') {
    while (is_digit(peek())) ++i_;
  } else {
    return std::unexpected(error("invalid number"));
  }
  bool is_float = false;
  if (peek() == '.') {
    is_float = true;
    ++i_;
    if (!is_digit(peek())) {
      if (peek() < 0) return std::unexpected(peek_error("EOF while parsing a value"));
      return std::unexpected(peek_error("invalid number"));
    }
    while (is_digit(peek())) ++i_;
  }
  if (peek() == 'e' || peek() == 'E') {
    is_float = true;
    ++i_;
    if (peek() == '+' || peek() == '-') ++i_;
    if (i_ >= s_.size()) return std::unexpected(error("EOF while parsing a value"));
    if (!is_digit(s_[i_++])) return std::unexpected(error("invalid number"));
    while (is_digit(peek())) ++i_;
  }
  std::string_view text = s_.substr(start, i_ - start);
  Number n{};
  if (!is_float) {
    if (positive) {
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n.u);
      if (ec == std::errc()) {
        n.kind = Number::Kind::Unsigned;
        return n;
      }
    } else {
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n.i);
      if (ec == std::errc() && n.i != 0) {
        n.kind = Number::Kind::Signed;
        return n;
      }
    }
  }
  // Fractions, exponents, integers beyond 64 bits and minus zero are floating point.
  std::string copy(text);
  n.kind = Number::Kind::Float;
  n.f = std::strtod(copy.c_str(), nullptr);
  if (std::isinf(n.f)) return std::unexpected(error("number out of range"));
  return n;
}

std::string describe_string(std::string_view s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\0': out += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{{{:x}}}", c);
        else out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string format_float(double v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  std::string out;
  if (v < 0) {
    out += '-';
    v = -v;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, end - buf);
  size_t epos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, epos))
    if (c != '.') digits += c;
  int exp10 = std::atoi(std::string(sci.substr(epos + 1)).c_str());
  int n = static_cast<int>(digits.size());
  int kk = exp10 + 1;  // value = 0.<digits> * 10^kk
  int k = kk - n;
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(k, '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    out += digits.substr(0, kk);
    out += '.';
    out += digits.substr(kk);
  } else if (kk > -5 && kk <= 0) {
    out += "0.";
    out.append(-kk, '0');
    out += digits;
  } else if (n == 1) {
    out += digits;
    out += 'e';
    out += std::to_string(kk - 1);
  } else {
    out += digits.substr(0, 1);
    out += '.';
    out += digits.substr(1);
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

ReadError JsonReader::invalid_type(std::string_view expected) {
  auto make = [&](std::string found) {
    return error(fmt::format("invalid type: {}, expected {}", found, expected));
  };
  int c = peek();
  switch (c) {
    case 'n':
      ++i_;
      if (auto st = parse_ident("ull"); !st) return st.error();
      return make("null");
    case 't':
      ++i_;
      if (auto st = parse_ident("rue"); !st) return st.error();
      return make("boolean `true`");
    case 'f':
      ++i_;
      if (auto st = parse_ident("alse"); !st) return st.error();
      return make("boolean `false`");
    case '"': {
      ++i_;
      std::string s;
      if (auto st = parse_string_body(s); !st) return st.error();
      return make("string " + describe_string(s));
    }
    case '[': {
      ReadError e = make("sequence");
      return e;
    }
    case '{': return make("map");
    default: break;
  }
  if (c == '-' || is_digit(c)) {
    bool positive = c != '-';
    if (!positive) ++i_;
    auto n = parse_number(positive);
    if (!n) return n.error();
    switch (n->kind) {
      case Number::Kind::Unsigned: return make(fmt::format("integer `{}`", n->u));
      case Number::Kind::Signed: return make(fmt::format("integer `{}`", n->i));
      case Number::Kind::Float: return make(fmt::format("floating point `{}`", format_float(n->f)));
    }
  }
  return peek_error("expected value");
}

ReadResult<bool> JsonReader::read_bool(std::string_view expected) {
  int c = peek_ws();
  if (c < 0) return std::unexpected(peek_error("EOF while parsing a value"));
  if (c == 't') {
    ++i_;
    if (auto st = parse_ident("rue"); !st) return std::unexpected(st.error());
    return true;
  }
  if (c == 'f') {
    ++i_;
    if (auto st = parse_ident("alse"); !st) return std::unexpected(st.error());
    return false;
  }
  return std::unexpected(invalid_type(expected));
}

ReadResult<std::string> JsonReader::read_string(std::string_view expected) {
  int c = peek_ws();
  if (c < 0) return std::unexpected(peek_error("EOF while parsing a value"));
  if (c != '"') return std::unexpected(invalid_type(expected));
  ++i_;
  std::string out;
  if (auto st = parse_string_body(out); !st) return std::unexpected(st.error());
  return out;
}

ReadResult<bool> JsonReader::read_null() {
  if (peek_ws() != 'n') return false;
  ++i_;
  if (auto st = parse_ident("ull"); !st) return std::unexpected(st.error());
  return true;
}

ReadStatus JsonReader::skip_value() {
  // Frames of the open containers; the value's nesting lives here, not on the call stack.
  std::vector<char> frames;
  while (true) {
    int c = peek_ws();
    if (c < 0) return std::unexpected(peek_error("EOF while parsing a value"));
    bool opened = false;
    switch (c) {
      case 'n': ++i_; if (auto st = parse_ident("ull"); !st) return st; break;
      case 't': ++i_; if (auto st = parse_ident("rue"); !st) return st; break;
      case 'f': ++i_; if (auto st = parse_ident("alse"); !st) return st; break;
      case '"': ++i_; if (auto st = skip_string_body(); !st) return st; break;
      case '[':
      case '{':
        ++i_;
        frames.push_back(static_cast<char>(c));
        opened = true;
        break;
      default:
        if (c == '-' || is_digit(c)) {
          bool positive = c != '-';
          if (!positive) ++i_;
          if (auto n = parse_number(positive); !n) return std::unexpected(n.error());
          break;
        }
        return std::unexpected(peek_error("expected value"));
    }
    // After a value (or an opening bracket): close finished containers, then find the place
    // of the next value.
    bool accept_comma = !opened;
    while (true) {
      if (frames.empty()) return {};
      char frame = frames.back();
      int p = peek_ws();
      if (p < 0) {
        return std::unexpected(
            peek_error(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object"));
      }
      if ((p == ']' && frame == '[') || (p == '}' && frame == '{')) {
        ++i_;
        frames.pop_back();
        accept_comma = true;
        continue;
      }
      if (accept_comma) {
        if (p != ',') {
          return std::unexpected(peek_error(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`"));
        }
        ++i_;
      }
      break;
    }
    if (frames.back() == '{') {
      int p = peek_ws();
      if (p < 0) return std::unexpected(peek_error("EOF while parsing an object"));
      if (p != '"') return std::unexpected(peek_error("key must be a string"));
      ++i_;
      if (auto st = skip_string_body(); !st) return st;
      if (auto st = read_colon(); !st) return st;
    }
  }
}

ReadStatus JsonReader::open_seq(std::string_view expected) {
  int c = peek_ws();
  if (c < 0) return std::unexpected(peek_error("EOF while parsing a value"));
  if (c != '[') return std::unexpected(invalid_type(expected));
  if (depth_left_ <= 1) return std::unexpected(peek_error("recursion limit exceeded"));
  --depth_left_;
  ++i_;
  return {};
}

ReadResult<bool> JsonReader::has_next_element(bool& first) {
  int c = peek_ws();
  if (c < 0) return std::unexpected(peek_error("EOF while parsing a list"));
  if (c == ']') return false;
  if (first) {
    first = false;
    return true;
  }
  if (c != ',') return std::unexpected(peek_error("expected `,` or `]`"));
  ++i_;
  int n = peek_ws();
  if (n == ']') return std::unexpected(peek_error("trailing comma"));
  if (n < 0) return std::unexpected(peek_error("EOF while parsing a value"));
  return true;
}

ReadStatus JsonReader::close_seq(ReadStatus inner) {
  ++depth_left_;
  ReadStatus closing;
  int c = peek_ws();
  if (c == ']') {
    ++i_;
  } else if (c == ',') {
    ++i_;
    closing = std::unexpected(peek_ws() == ']' ? peek_error("trailing comma") : peek_error("trailing characters"));
  } else if (c < 0) {
    closing = std::unexpected(peek_error("EOF while parsing a list"));
  } else {
    closing = std::unexpected(peek_error("trailing characters"));
  }
  if (!inner) return std::unexpected(fix(std::move(inner.error())));
  if (!closing) return closing;
  return {};
}

ReadStatus JsonReader::open_map(std::string_view expected) {
  int c = peek_ws();
  if (c < 0) return std::unexpected(peek_error("EOF while parsing a value"));
  if (c != '{') return std::unexpected(invalid_type(expected));
  if (depth_left_ <= 1) return std::unexpected(peek_error("recursion limit exceeded"));
  --depth_left_;
  ++i_;
  return {};
}

ReadResult<bool> JsonReader::has_next_key(bool& first) {
  int c = peek_ws();
  if (c < 0) return std::unexpected(peek_error("EOF while parsing an object"));
  if (c == '}') return false;
  if (first) {
    first = false;
    if (c != '"') return std::unexpected(peek_error("key must be a string"));
    return true;
  }
  if (c != ',') return std::unexpected(peek_error("expected `,` or `}`"));
  ++i_;
  int n = peek_ws();
  if (n == '"') return true;
  if (n == '}') return std::unexpected(peek_error("trailing comma"));
  if (n < 0) return std::unexpected(peek_error("EOF while parsing a value"));
  return std::unexpected(peek_error("key must be a string"));
}

ReadStatus JsonReader::read_key_only(std::string& key) {
  ++i_;  // the opening quote, checked by has_next_key
  return parse_string_body(key);
}

ReadStatus JsonReader::read_colon() {
  int c = peek_ws();
  if (c == ':') {
    ++i_;
    return {};
  }
  if (c < 0) return std::unexpected(peek_error("EOF while parsing an object"));
  return std::unexpected(peek_error("expected `:`"));
}

ReadStatus JsonReader::read_key(std::string& key) {
  if (auto st = read_key_only(key); !st) return st;
  return read_colon();
}

ReadStatus JsonReader::close_map(ReadStatus inner) {
  ++depth_left_;
  ReadStatus closing;
  int c = peek_ws();
  if (c == '}') {
    ++i_;
  } else if (c == ',') {
    closing = std::unexpected(peek_error("trailing comma"));
  } else if (c < 0) {
    closing = std::unexpected(peek_error("EOF while parsing an object"));
  } else {
    closing = std::unexpected(peek_error("trailing characters"));
  }
  if (!inner) return std::unexpected(fix(std::move(inner.error())));
  if (!closing) return closing;
  return {};
}

}  // namespace zek::records
