// Whitespace and comments between tokens, comment placement, and the error helpers.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "ast/debug.h"
#include "common/log.h"
#include "common/unicode.h"
#include "common/utf8.h"
#include "parser/lexer/lexer.h"
#include "parser/lexer/raw_texts.h"

namespace zek::parser {

namespace {

// Per-byte class of ASCII whitespace: 1 blank, 2 line terminator, 0 other.
constexpr auto kAsciiSpace = [] {
  // Entries not set below stay 0, and that includes every byte from 0x80 up, so multi-byte
  // characters fall through to non_ascii_space_len.
  std::array<uint8_t, 256> t{};
  t['\t'] = t[0x0B] = t[0x0C] = t[' '] = 1;
  t['\n'] = t['\r'] = 2;
  return t;
}();

// Length of the non-ASCII whitespace character at p (0 if none); sets `line_break` for
// U+2028 and U+2029.
size_t non_ascii_space_len(const char* p, const char* end, bool& line_break) {
  // `i` comes back from decode as the number of bytes read, and it is the length returned.
  // `line_break` is only ever set here, never cleared, so callers start it at false.
  size_t i = 0;
  char32_t c = utf8::decode(std::string_view(p, end - p), i);
  if (c == 0x2028 || c == 0x2029) {
    line_break = true;
    return i;
  }
  // U+FEFF counts as a blank wherever it stands. A malformed sequence decodes to kReplacement and
  // gives 0, which leaves the bytes for the token reader.
  if (c == 0xFEFF || (c != utf8::kReplacement && unicode::is_white_space(c))) return i;
  return 0;
}

// Position of the first line terminator at or after p (LF, CR, U+2028, U+2029), or end.
const char* find_line_terminator(const char* p, const char* end) {
  while (p < end) {
    auto b = static_cast<unsigned char>(*p);
    if (b == '\n' || b == '\r') return p;
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8. The length test comes first so that
    // p[1] and p[2] are not read past `end`. The result points at the terminator, which is not
    // consumed.
    if (b == 0xE2 && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0x80 &&
        (static_cast<unsigned char>(p[2]) == 0xA8 || static_cast<unsigned char>(p[2]) == 0xA9))
      return p;
    ++p;
  }
  return end;
}

}  // namespace

bool Lexer::is_line_terminator_at(size_t* len) const {
  // `*len` is written only when the result is true.
  int b = byte_at(0);
  if (b == '\n' || b == '\r') {
    *len = 1;
    return true;
  }
  if (b == 0xE2 && byte_at(1) == 0x80 && (byte_at(2) == 0xA8 || byte_at(2) == 0xA9)) {
    *len = 3;
    return true;
  }
  return false;
}

std::expected<void, Error> Lexer::skip_space() {
  // Each round takes a run of blanks and then at most one comment, and the loop ends when neither
  // is found. had_line_break is only raised here, so a break seen in any round holds for the token
  // that follows.
  for (;;) {
    while (cur_ < end_) {
      auto b = static_cast<unsigned char>(*cur_);
      uint8_t cls = kAsciiSpace[b];
      if (cls == 1) {
        ++cur_;
        continue;
      }
      if (cls == 2) {
        ++cur_;
        state_.had_line_break = true;
        continue;
      }
      if (b >= 0x80) {
        bool lb = false;
        size_t len = non_ascii_space_len(cur_, end_, lb);
        if (len) {
          cur_ += len;
          if (lb) state_.had_line_break = true;
          continue;
        }
      }
      break;
    }
    // A "/" that opens no comment is left in place, for the token reader to take as an operator or
    // a regex.
    if (byte_at(0) == '/') {
      int n = byte_at(1);
      if (n == '/') {
        skip_line_comment(2);
        continue;
      }
      if (n == '*') {
        // An unterminated block comment is the one failure that can come out of this function.
        if (auto r = skip_block_comment(); !r) return r;
        continue;
      }
    }
    return {};
  }
}

void Lexer::skip_line_comment(size_t n) {
  SourcePos start = cur_pos();
  // `n` is the length of the opening marker, cut to what is left of the input.
  cur_ += std::min<size_t>(n, end_ - cur_);
  const char* text_start = cur_;
  // This must be settled before had_line_break is raised below, or the comment's own line end
  // would make it leading. After "a;" a comment on the same line trails, while after "a +" it
  // leads the operand to come.
  bool leading = state_.had_line_break ||
                 (state_.prev_token_class && state_.prev_token_class->kind == TokenClassKind::Binary);
  const char* end = find_line_terminator(cur_, end_);
  if (end < end_) state_.had_line_break = true;
  // The cursor stops on the terminator, not after it; skip_space steps over it as an ordinary
  // blank.
  cur_ = end;
  if (comments_buffer_)
    add_comment(CommentKind::Line, start, pos_of(end), std::string_view(text_start, end - text_start), leading);
}

std::expected<void, Error> Lexer::skip_block_comment() {
  SourcePos start = cur_pos();
  bump(2);
  const char* text_start = cur_;
  bool star = false;
  if (byte_at(0) == '*') {
    bump();
    star = true;
  }
  bool takes_trailing = false;
  if (const auto& prev = state_.prev_token_class) {
    takes_trailing = prev->kind == TokenClassKind::OpenBrace || prev->kind == TokenClassKind::Semicolon ||
                     (prev->kind == TokenClassKind::Other && prev->takes_trailing_comment);
  }
  bool leading = state_.had_line_break || !takes_trailing;
  for (;;) {
    // The span runs from the opening mark to the end of the input.
    if (at_end()) return std::unexpected(error_span(start, cur_pos(), SyntaxError(SyntaxErrorKind::UnterminatedBlockComment)));
    auto b = static_cast<unsigned char>(*cur_);
    if (star && b == '/') {
      bump();
      break;
    }
    if (b == '\n' || b == '\r') {
      state_.had_line_break = true;
    } else if (b == 0xE2) {
      size_t len;
      if (is_line_terminator_at(&len)) state_.had_line_break = true;
    }
    star = b == '*';
    ++cur_;  // byte steps: only ASCII bytes are tested, so multi-byte characters pass unharmed
  }
  // Kept before the blanks are skipped, so that neither the span nor the text takes them in.
  const char* end = cur_;
  // The blanks after the comment: a line break there counts; a following ";" makes the
  // comment trail (as between a call's ")" and its ";").
  while (cur_ < end_) {
    auto b = static_cast<unsigned char>(*cur_);
    uint8_t cls = kAsciiSpace[b];
    if (cls) {
      if (cls == 2) state_.had_line_break = true;
      ++cur_;
      continue;
    }
    if (b >= 0x80) {
      bool lb = false;
      size_t len = non_ascii_space_len(cur_, end_, lb);
      if (len) {
        cur_ += len;
        if (lb) state_.had_line_break = true;
        continue;
      }
    }
    break;
  }
  if (byte_at(0) == ';') leading = false;
  if (comments_buffer_)
    add_comment(CommentKind::Block, start, pos_of(end), std::string_view(text_start, (end - 2) - text_start), leading);
  return {};
}

std::optional<const char*> Lexer::scan_past_space(const char* p) const {
  // A look ahead with the same steps as skip_space, but without moving the cursor, noting line
  // breaks or storing comments. It gives end_ when nothing but space and comments is left, and no
  // value when a block comment is not closed.
  for (;;) {
    while (p < end_) {
      auto b = static_cast<unsigned char>(*p);
      if (kAsciiSpace[b]) {
        ++p;
        continue;
      }
      if (b >= 0x80) {
        bool lb = false;
        size_t len = non_ascii_space_len(p, end_, lb);
        if (len) {
          p += len;
          continue;
        }
      }
      break;
    }
    if (end_ - p >= 2 && p[0] == '/' && p[1] == '/') {
      p = find_line_terminator(p + 2, end_);
      continue;
    }
    if (end_ - p >= 2 && p[0] == '/' && p[1] == '*') {
      const char* q = p + 2;
      bool star = q < end_ && *q == '*';
      if (star) ++q;
      for (;;) {
        if (q >= end_) return std::nullopt;
        if (star && *q == '/') break;
        star = *q == '*';
        ++q;
      }
      p = q + 1;
      continue;
    }
    return p;
  }
}

void Lexer::add_comment(CommentKind kind, SourcePos start, SourcePos end, std::string_view text, bool leading) {
  // Callers check comments_buffer_ first, as it is used here without a test.
  Comment c{kind, SourceSpan(start, end), raw_texts_->intern(text)};
  if (leading) {
    // The position of the token that a leading comment belongs to is not known yet, so it waits
    // until place_pending_comments supplies one. A trailing comment can be filed at once under the
    // end of the previous token.
    comments_buffer_->pending_leading.push(std::move(c));
    sync_comments_gate();
  } else {
    comments_buffer_->comments.push(BufferedComment{state_.prev_token_end, CommentSide::Trailing, std::move(c)});
  }
}

void Lexer::place_pending_comments(SourcePos pos) {
  if (comments_buffer_->pending_leading.empty()) return;
  for (auto& c : comments_buffer_->pending_leading.take_all())
    comments_buffer_->comments.push(BufferedComment{pos, CommentSide::Leading, std::move(c)});
  // The pending list has just been emptied, and the gate has to be brought in line after each such
  // change.
  sync_comments_gate();
}

void Lexer::flush_comments() {
  if (!comments_buffer_ || !comments_) return;
  // Comments still pending have no token after them. They trail the last token, unless
  // prev_token_end still equals start_pos(), as when the input holds nothing but comments; then
  // they lead that position.
  CommentSide side = state_.prev_token_end == start_pos() ? CommentSide::Leading : CommentSide::Trailing;
  for (auto& c : comments_buffer_->pending_leading.take_all())
    comments_buffer_->comments.push(BufferedComment{state_.prev_token_end, side, std::move(c)});
  sync_comments_gate();
  // A reference, so the new mark written at the end is seen by whoever shares this counter.
  uint32_t& handed = *comments_handed_until_;
  for (auto& bc : comments_buffer_->comments.take_all()) {
    // Drops comments handed over by an earlier flush. With a mark of 120, one that starts at 80 is
    // skipped and one that starts at 120 is passed on.
    if (bc.comment.span.lo.value < handed) continue;
    if (bc.side == CommentSide::Leading) comments_->add_leading(bc.pos, std::move(bc.comment));
    else comments_->add_trailing(bc.pos, std::move(bc.comment));
  }
  // The maximum keeps the mark from moving back when the cursor stands before it.
  handed = std::max(handed, cur_pos().value);
}

// ---- errors

Error Lexer::error_span(SourcePos a, SourcePos b, SyntaxError kind) const { return Error(SourceSpan(a, b), std::move(kind)); }

// The span ends at the cursor, so the faulty text must have been read before the call.
void Lexer::emit_error(SourcePos start, SyntaxError kind) { emit_error_span(SourceSpan(start, cur_pos()), std::move(kind)); }

void Lexer::emit_error_span(SourceSpan span, SyntaxError kind) {
  // Tested first, so an ignored error is neither logged nor stored.
  if (ctx_.has(LexerContext::ignore_errors)) return;
  log_event(LogLevel::Warn, "lexer", [&] {
    std::string s = "Lexer error at ";
    ast::DebugFormatter f(s);
    ast::fmt_debug(span, f);
    return s;
  });
  errors_->push_back(Error(SourceSpan(span.lo, span.hi), std::move(kind)));
}

void Lexer::emit_strict_mode_error(SourcePos start, SyntaxError kind) {
  SourceSpan span(start, cur_pos());
  // In strict code this is an error at once. Otherwise it is handed on as one that counts only if
  // the source is a module.
  if (ctx_.has(LexerContext::strict)) {
    emit_error_span(span, std::move(kind));
    return;
  }
  add_module_mode_error(Error(span, std::move(kind)));
}

void Lexer::emit_module_mode_error(SourcePos start, SyntaxError kind) {
  add_module_mode_error(Error(SourceSpan(start, cur_pos()), std::move(kind)));
}

void Lexer::add_error(Error e) { errors_->push_back(std::move(e)); }

void Lexer::add_module_mode_error(Error e) {
  // Outside a module the error is kept apart in module_errors_, so errors_ does not show it.
  if (ctx_.has(LexerContext::module)) errors_->push_back(std::move(e));
  else module_errors_->push_back(std::move(e));
}

void code_point_chars(uint32_t v, std::string& out) {
  // Surrogates and values above 0x10FFFF have no UTF-8 form and take the marked spelling below.
  if (v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
    utf8::append(out, v);
    return;
  }
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  out += '\\';
  out += '\0';
  out += 'u';
  if (v <= 0x10FFFF) {
    out.append(buf, r.ptr);
  } else {
    out += '{';
    out.append(buf, r.ptr);
    out += '}';
  }
}

}  // namespace zek::parser
