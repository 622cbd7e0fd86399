// Identifiers and literals.
#include <algorithm>
#include <bit>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "common/numbers.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

KotlinEmitter::IdentForm KotlinEmitter::ident_form_of(const Atom& sym) {
  auto it = ident_forms_.find(sym);
  if (it != ident_forms_.end()) return it->second;
  IdentForm form{};
  std::string_view whole = sym.str();
  std::string_view name = whole;
  // Overloads made by the passes carry "__overload__N"; Kotlin overloads by signature.
  if (size_t cut = name.find("__overload__"); cut != std::string_view::npos) name = name.substr(0, cut);
  if (name.size() >= 2 && name.starts_with("::")) {
    form.prefix = true;
    form.offset = 2;
    name.remove_prefix(2);
  }
  bool ticks;
  if (name.find('*') != std::string_view::npos) {
    ticks = false;
  } else if (name.find('$') != std::string_view::npos) {
    ticks = true;
  } else if (is_kotlin_hard_keyword(whole)) {
    ticks = true;
  } else if (name.size() == whole.size()) {
    ticks = !utils::is_valid_ident_name(sym);
  } else if (name.empty()) {
    ticks = true;
  } else {
    // An overload's name is tested whole, like the keyword test: in__overload__1 is
    // written as the plain name in.
    std::string_view tested = whole.starts_with("::") ? whole.substr(2) : whole;
    ticks = !utils::is_valid_ident_name(Atom(tested));
  }
  if (name.find("::") != std::string_view::npos || name == "get:JvmName" || name == "set:JvmName") ticks = false;
  form.ticks = ticks;
  form.length = static_cast<uint32_t>(name.size());
  form.unmark = name.find('\\') != std::string_view::npos;
  return ident_forms_.emplace(sym, form).first->second;
}

static_assert(sizeof(Atom) == sizeof(uint64_t), "a slot keeps a copy of an atom's word, with its short text");

void KotlinEmitter::fill_form_slot(FormSlot& slot, const Atom& sym) {
  slot.form = ident_form_of(sym);
  slot.word = sym.word();
  slot.plain = slot.form.plain();
  slot.whole_word = false;
  // A short name kept in the atom's word is read from the slot's copy of the word, which
  // lives as long as the slot; any other atom's text stays where it is while the atom lives.
  const Atom copy(sym);
  const char* const word_bytes = reinterpret_cast<const char*>(&slot.word);
  const std::string_view text = copy.str();
  if (copy.kind() == Atom::Kind::Inline) {
    const ptrdiff_t at = text.data() - reinterpret_cast<const char*>(&copy);
    slot.text = word_bytes + at + slot.form.offset;
    slot.whole_word = slot.plain && slot.form.offset == 0 && slot.form.length == copy.inline_size();
  } else {
    slot.text = text.data() + slot.form.offset;
  }
}

void KotlinEmitter::fit_form_cache(size_t source_bytes) {
  // About one name in every 16 bytes of source at most, and two slots for each word.
  const unsigned bits =
      std::clamp<unsigned>(std::bit_width(source_bytes / 16), kLeastFormCacheBits, kFormCacheBits);
  const size_t slots = size_t{1} << bits;
  if (slots > form_cleared_) {
    std::fill(form_cache_.begin() + form_cleared_, form_cache_.begin() + slots, FormSlot{});
    form_cleared_ = slots;
  }
  form_shift_ = 64 - bits;
}

const KotlinEmitter::FormSlot& KotlinEmitter::other_form_slot(size_t at, const Atom& sym) {
  FormSlot& other = form_cache_[at ^ 1];
  if (other.word == sym.word()) return other;
  // A new name takes the second slot while it is free, else the first.
  FormSlot& slot = form_cache_[at].word != 0 && other.word == 0 ? other : form_cache_[at];
  fill_form_slot(slot, sym);
  return slot;
}

// Most names are written as they stand and printed within a line without comments: a short
// one (held in the atom's word) is one store and a point, a longer one a short copy and a
// point, in a step without a frame.
void KotlinEmitter::emit_ident(const Ident& id) {
  if (!comments_) [[likely]] {
    const Atom& sym = id.sym;
    const FormSlot& slot = form_cache_[form_slot_index(sym)];
    if (slot.word == sym.word()) [[likely]] {
      if (slot.whole_word) {
        if (w_.write_word_at(id.span.lo, sym.inline_bytes(), sym.inline_size())) [[likely]]
          return;
      } else if (slot.plain && w_.write_text_at(id.span.lo, std::string_view(slot.text, slot.form.length))) {
        return;
      }
    }
  }
  return emit_ident_any(id);
}

void KotlinEmitter::emit_ident_any(const Ident& id) { return emit_ident_inline(id); }

void KotlinEmitter::emit_ident_text(const Atom& sym, const IdentForm& form) {
  std::string_view name = sym.str().substr(form.offset, form.length);
  if (form.prefix) punct("::");
  if (form.ticks) punct("`");
  if (form.unmark) {
    w_.write_symbol(unmark_ident_text(name), SourceSpan());
  } else {
    w_.write_symbol(name, SourceSpan());
  }
  if (form.ticks) punct("`");
}

bool KotlinEmitter::undefined_is_bound() {
  if (!undefined_is_bound_) undefined_is_bound_ = !undefined_bound_ || undefined_bound_();
  return *undefined_is_bound_;
}

void KotlinEmitter::emit_undefined_ident(const Ident& id) {
  if (undefined_is_bound()) return emit_ident(id);
  if (comments_) leading_comments(id.span.lo, false);
  return w_.write_keyword("null", id.span);
}

void KotlinEmitter::emit_lit(const Lit& lit) {
  if (comments_) leading_comments(span_of(lit).lo, false);
  switch (lit.kind()) {
    case LitKind::Str: return emit_str_lit(lit.as<Str>());
    case LitKind::Bool: {
      const auto& b = lit.as<Bool>();
      return w_.write_keyword(b.value ? "true" : "false", b.span);
    }
    case LitKind::Null: return w_.write_keyword("null", lit.as<Null>().span);
    case LitKind::Num: return emit_num_lit(lit.as<Number>());
    case LitKind::BigInt: return emit_bigint_lit(lit.as<BigInt>());
    case LitKind::Regex: {
      const auto& r = lit.as<Regex>();
      mark(r.span.lo);
      w_.write_literal(quote_kotlin_string(r.exp.str()), r.span);
      punct(".toRegex(");
      std::vector<std::string_view> options;
      for (char f : r.flags.str()) {
        if (f == 'i' || f == 'u') options.push_back("IGNORE_CASE");
        else if (f == 'm') options.push_back("MULTILINE");
        else if (f == 's') options.push_back("DOT_MATCHES_ALL");
      }
      if (!options.empty()) {
        punct("mutableSetOf(");
        for (size_t i = 0; i < options.size(); ++i) {
          if (i > 0) {
            punct(", ");
          }
          punct("RegexOption.");
          punct(options[i]);
        }
        punct(")");
      }
      return punct(")");
    }
    case LitKind::JSXText: {
      const auto& t = lit.as<JSXText>();
      return w_.write_literal(t.raw.str(), t.span);
    }
  }
}

void KotlinEmitter::emit_str_lit(const Str& s) {
  w_.commit_pending_semi();
  leading_comments(s.span.lo, false);
  if (s.value.str() == "use strict" && s.raw && s.raw->str().find('\\') != std::string_view::npos) {
    mark(s.span.lo);
    w_.write_literal(s.raw->str(), SourceSpan());
    return mark(s.span.hi);
  }
  if (s.raw) {
    // Most literals are written as they stand, with no converted copy.
    if (raw_str_lit_is_kotlin(s.raw->str())) return w_.write_between(s.span.lo, s.raw->str(), SourcePos());
    return w_.write_between(s.span.lo, convert_raw_str_lit(s.raw->str()), SourcePos());
  }
  return w_.write_between(s.span.lo, quote_kotlin_string(s.value.str()), SourcePos());
}

void KotlinEmitter::emit_num_lit(const Number& n) {
  leading_comments(n.span.lo, false);
  if (std::isinf(n.value)) {
    if (n.value < 0) w_.write_literal("-", n.span);
    return w_.write_literal("Infinity", n.span);
  }
  // Kotlin has no octal literal (`0o17` reads as 0 and a name): such a one is written in decimal.
  const bool octal = n.raw && n.raw->str().size() > 1 && n.raw->str()[0] == '0' &&
                     (n.raw->str()[1] == 'o' || n.raw->str()[1] == 'O');
  if (n.raw && !octal) return w_.write_literal(n.raw->str(), n.span);
  return w_.write_literal(number_display(n.value), n.span);
}

void KotlinEmitter::emit_bigint_lit(const BigInt& b) {
  leading_comments(b.span.lo, false);
  if (b.raw) return w_.write_literal(b.raw->str(), b.span);
  w_.write_literal(b.value->to_decimal(), b.span);
  return w_.write_literal("n", b.span);
}

void KotlinEmitter::emit_tpl_element(const TplElement& e) {
  if (std::string_view text = tpl_piece_text(e); tpl_text_is_plain(text)) return w_.write_between(e.span.lo, text, e.span.hi);
  return w_.write_between(e.span.lo, convert_tpl_text(e), e.span.hi);
}

void KotlinEmitter::emit_block_or_expr_body(const ArrowBody& body) {
  const ResultScope result(*this, nullptr);
  if (const auto* b = body.get_if<BlockStmt>()) return emit_block_stmt(*b);
  w_.increase_indent();
  emit_expr(*body.as<Box<Expr>>());
  return w_.decrease_indent();
}

}  // namespace zek::codegen::kotlin
