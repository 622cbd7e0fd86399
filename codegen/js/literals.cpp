// Identifiers and literals.

#include <cmath>
#include <cstring>

#include "codegen/js/emitter.h"
#include "codegen/js/quote.h"

namespace zek::codegen {

using namespace zek::ast;

namespace {

// Whether a name holds a backslash (a marked one among them): rare, and names are short, so
// eight bytes are looked at a time.
bool has_backslash(std::string_view s) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  const char* p = s.data();
  const size_t n = s.size();
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, 8);
    x ^= kOnes * static_cast<unsigned char>('\\');
    if ((x - kOnes) & ~x & kHigh) return true;
  }
  for (; i < n; ++i) {
    if (p[i] == '\\') return true;
  }
  return false;
}

bool all_ascii(std::string_view s) {
  for (unsigned char b : s) {
    if (b >= 0x80) return false;
  }
  return true;
}

std::string without_underscores(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (c != '_') out.push_back(c);
  }
  return out;
}

}  // namespace

// Most names need no change of form and are printed without comments: a short one (held in
// the atom's word) is one store and a point, another a short copy and a point, each in a step
// without a frame.
void JsEmitter::emit_ident(const Ident& id) {
  const Atom& sym = id.sym;
  if (!comments_ && !id.optional) [[likely]] {
    if (sym.kind() != Atom::Kind::Inline) {
      if (sym.str().size() < plain_name_limit_) return emit_spelled_ident(id);
    } else if (plain_word(sym) && wr_.write_word_at(id.span.lo, sym.inline_bytes(), sym.inline_size())) [[likely]] {
      return;
    }
  }
  return emit_ident_any(id);
}

void JsEmitter::emit_spelled_ident(const Ident& id) {
  if (id.sym.json_plain() && wr_.write_text_at(id.span.lo, id.sym.str())) [[likely]] return;
  return emit_ident_any(id);
}

void JsEmitter::emit_ident_any(const Ident& id) {
  comments_at(id.span.lo);
  commit();
  record(id.span.lo);
  // A name the atom knows to need no JSON escape holds no backslash, and is written as it
  // stands unless the printer cuts or escapes names of its length; a short one is held in the
  // atom's word itself and written from there in one store.
  const Atom& sym = id.sym;
  if (plain_word(sym)) [[likely]] {
    wr_.write_word(sym.inline_bytes(), sym.inline_size());
  } else if (const std::string_view name = sym.str();
             name.size() >= plain_name_limit_ || !sym.json_plain()) [[unlikely]] {
    emit_ident_text(name);
  } else {
    wr_.write_text(name);
  }
  if (id.optional) punct("?");
}

// The text of a name that may need its form changed: the part the printer prints, without the
// NUL kept after a backslash, and escaped to ASCII when asked.
void JsEmitter::emit_ident_text(std::string_view name) {
  std::string_view text = ident_text(name);
  if (cfg_.ascii_only || has_backslash(text)) {
    std::string buf1, buf2;
    text = drop_nul_after_backslash(text, buf1);
    if (cfg_.ascii_only) text = escape_ident_ascii(text, cfg_.target, buf2);
    wr_.write_text(text);
    return;
  }
  wr_.write_text(text);
}

// Without comments, strings, numbers with their source text, booleans and null (most of the
// literals printed) go to their writing steps from a step that keeps no frame of its own.
void JsEmitter::emit_lit(const Lit& lit) {
  if (!comments_) [[likely]] {
    switch (lit.kind()) {
      case Lit::Kind::Str: return emit_str_lit(lit.as<Str>());
      case Lit::Kind::Bool: {
        const Bool& b = lit.as<Bool>();
        wr_.write_keyword(b.value ? "true" : "false", b.span);
        return;
      }
      case Lit::Kind::Null: wr_.write_keyword("null", lit.as<Null>().span); return;
      case Lit::Kind::Num: {
        const Number& n = lit.as<Number>();
        // Most numbers are written as their source text, as emit_num_lit writes them.
        if (n.raw && !cfg_.minify && cfg_.target >= 8 && !std::isinf(n.value)) [[likely]] {
          record(n.span.lo);
          wr_.write_text(n.raw->str());
          return;
        }
        break;
      }
      default: break;
    }
  }
  return emit_lit_any(lit);
}

void JsEmitter::emit_lit_any(const Lit& lit) {
  switch (lit.kind()) {
    case Lit::Kind::Str:
      comments_at(lit.as<Str>().span.lo);
      return emit_str_lit(lit.as<Str>());
    case Lit::Kind::Bool: {
      const Bool& b = lit.as<Bool>();
      comments_at(b.span.lo);
      wr_.write_keyword(b.value ? "true" : "false", b.span);
      return;
    }
    case Lit::Kind::Null: {
      const Null& n = lit.as<Null>();
      comments_at(n.span.lo);
      wr_.write_keyword("null", n.span);
      return;
    }
    case Lit::Kind::Num: {
      const Number& n = lit.as<Number>();
      comments_at(n.span.lo);
      emit_num_lit(n, false);
      return;
    }
    case Lit::Kind::BigInt:
      comments_at(lit.as<BigInt>().span.lo);
      return emit_bigint_lit(lit.as<BigInt>());
    case Lit::Kind::Regex: {
      const Regex& r = lit.as<Regex>();
      comments_at(r.span.lo);
      record(r.span.lo);
      punct("/");
      wr_.write_raw(r.exp.str());
      punct("/");
      wr_.write_raw(r.flags.str());
      return;
    }
    case Lit::Kind::JSXText: {
      const JSXText& t = lit.as<JSXText>();
      comments_at(t.span.lo);
      wr_.write_literal(t.value.str(), t.span);
      return;
    }
  }
}

void JsEmitter::emit_str_lit(const Str& s) {
  // Most strings are written as their source text: without comments, from a step that keeps no
  // frame of its own.
  if (!comments_ && !cfg_.minify && s.raw && cfg_.target >= 2 && !cfg_.ascii_only) [[likely]] {
    const std::string_view value = s.value.str();
    if (value.size() != 10 || value != "use strict") [[likely]] {
      record(s.span.lo);
      wr_.write_text(s.raw->str());
      return;
    }
  }
  return emit_str_lit_any(s);
}

void JsEmitter::emit_str_lit_any(const Str& s) {
  commit();
  comments_at(s.span.lo);
  record(s.span.lo);
  std::string_view value = s.value.str();
  if (value == "use strict" && s.raw && s.raw->str().find('\\') != std::string_view::npos) {
    wr_.write_text(s.raw->str());
    return record(s.span.hi);
  }
  if (!cfg_.minify && s.raw && cfg_.target >= 2 && (!cfg_.ascii_only || all_ascii(s.raw->str()))) {
    wr_.write_text(s.raw->str());
    return;
  }
  wr_.write_text(quote_js_string(value, cfg_.ascii_only, cfg_.target));
}

bool JsEmitter::emit_num_lit(const Number& n, bool need_dot) {
  commit();
  comments_at(n.span.lo);
  if (std::isinf(n.value)) {
    if (n.value < 0) wr_.write_literal("-", n.span);
    wr_.write_literal("Infinity", n.span);
    return false;
  }
  record(n.span.lo);
  auto write_computed = [&](const std::string& text) -> bool {
    wr_.write_text(text);
    return need_dot && lacks_dot_and_exponent(text);
  };
  if (cfg_.minify) return write_computed(format_number_lit(n.value));
  if (n.raw) {
    std::string_view raw = n.raw->str();
    if (raw.size() >= 3 && cfg_.target < 2 &&
        (raw.starts_with("0b") || raw.starts_with("0B") || raw.starts_with("0o") || raw.starts_with("0O"))) {
      return write_computed(number_text(n.value));
    }
    if (raw.size() >= 3 && cfg_.target < 8 && raw.find('_') != std::string_view::npos) {
      std::string text = without_underscores(raw);
      wr_.write_text(text);
      return need_dot && is_plain_integer_text(text);
    }
    wr_.write_text(raw);
    if (!need_dot) return false;
    // Only a number with separators needs a copy without them for the test.
    return raw.find('_') == std::string_view::npos ? is_plain_integer_text(raw)
                                                   : is_plain_integer_text(without_underscores(raw));
  }
  return write_computed(number_text(n.value));
}

void JsEmitter::emit_bigint_lit(const BigInt& n) {
  comments_at(n.span.lo);
  const BigIntValue& v = *n.value;
  if (cfg_.minify) {
    std::string text;
    if (at_least_1e16(v)) {
      std::string hex = bigint_digits(v, 16);
      text = v.sign == BigIntSign::Minus ? "-0x" + hex.substr(1) : "0x" + hex;
    } else {
      text = bigint_digits(v, 10);
    }
    wr_.write_spanned(text, n.span);
    wr_.write_spanned("n", n.span);
    return;
  }
  if (n.raw) {
    std::string_view raw = n.raw->str();
    if (raw.size() >= 3 && cfg_.target < 8 && raw.find('_') != std::string_view::npos) {
      wr_.write_literal(without_underscores(raw), n.span);
      return;
    }
    wr_.write_literal(raw, n.span);
    return;
  }
  wr_.write_spanned(bigint_digits(v, 10), n.span);
  wr_.write_spanned("n", n.span);
}

void JsEmitter::emit_tpl_element(const TplElement& e) {
  record(e.span.lo);
  std::string_view raw = e.raw.str();
  if (cfg_.minify || (cfg_.ascii_only && !all_ascii(raw))) {
    wr_.write_text(escape_tpl_text(raw, cfg_.ascii_only));
  } else {
    wr_.write_text(raw);
  }
  return record(e.span.hi);
}

}  // namespace zek::codegen
