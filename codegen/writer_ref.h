#pragma once
// The printers' inlined way to the basic text writer inside a run (the Kotlin and Swift
// printers use it).
#include <cstdint>
#include <string_view>

#include "codegen/text_writer.h"

namespace zek::codegen {

// A printer's way to its writer: the basic writer's run writer, which appends through the
// writer's own cursor while a run is open (every entry of a printer opens one). It writes
// every kind of text alike (only operators and line ends have ways of their own), so a text is
// written with its inlined write and a mark of punctuation costs no call of its own. Its steps
// return nothing: the basic writer never fails.
class PrinterWriter {
 public:
  explicit PrinterWriter(BasicTextWriter* w) : run_(*w) {}

  BasicTextWriter* basic() const { return &run_.basic(); }

  [[gnu::always_inline]] void write_punct(std::string_view text, OptSpan span = std::nullopt) {
    if (span) return write_symbol(text, *span);
    (void)run_.write_raw(text);
  }
  [[gnu::always_inline]] void write_keyword(std::string_view text, OptSpan span = std::nullopt) {
    return write_punct(text, span);
  }
  // Within a line the span's points and the text are each written inline (cheaper than the
  // writer's out-of-line write of a text with its span); the first text of a line goes with
  // its span, after the point waiting for that line, and an empty text records no point.
  [[gnu::always_inline]] void write_symbol(std::string_view text, SourceSpan span) {
    if (span.is_dummy()) { (void)run_.write_raw(text); return; }
    if (run_.at_line_start() || text.empty()) [[unlikely]] { (void)run_.write_symbol(text, span); return; }
    run_.add_point(span.lo);
    (void)run_.write_raw(text);
    run_.add_point(span.hi);
  }
  [[gnu::always_inline]] void write_literal(std::string_view text, SourceSpan span) { return write_symbol(text, span); }
  [[gnu::always_inline]] void write_spanned(std::string_view text, SourceSpan span) { return write_symbol(text, span); }
  [[gnu::always_inline]] void write_text(std::string_view text) { (void)run_.write_raw(text); }
  [[gnu::always_inline]] void write_raw(std::string_view text) { (void)run_.write_raw(text); }
  [[gnu::always_inline]] void write_comment(std::string_view text) { (void)run_.write_raw(text); }
  [[gnu::always_inline]] void write_space() { (void)run_.write_space(); }
  [[gnu::always_inline]] void write_line() { (void)run_.write_line(); }
  // Only the operators the Kotlin dialect spells as words (the bitwise ones and the shifts) go
  // to the writer's spelling step; a plain writer writes them as they stand too.
  [[gnu::always_inline]] void write_operator(std::string_view text, OptSpan span = std::nullopt) {
    if (is_spelled_operator(text)) [[unlikely]] {
      (void)run_.write_operator(text, span);
      return;
    }
    (void)run_.write_punct(text, span);
  }
  // `&`, `|`, `^`, `<<`, `>>` and `>>>`.
  [[gnu::always_inline]] static bool is_spelled_operator(std::string_view text) {
    const size_t n = text.size();
    if (n == 0) return false;
    const char c = text[0];
    if (n == 1) return c == '&' || c == '|' || c == '^';
    if ((c != '<' && c != '>') || text[1] != c) return false;
    return n == 2 || (n == 3 && c == '>' && text[2] == '>');
  }
  // A text of at most 8 bytes held in a word (its first byte the lowest): write_raw of it.
  [[gnu::always_inline]] void write_word(uint64_t bytes, size_t n) { (void)run_.write_word(bytes, n); }
  // A short text held in a word with the point of `lo` at its start, within a line only:
  // false, having done nothing, elsewhere.
  [[gnu::always_inline]] bool write_word_at(SourcePos lo, uint64_t bytes, size_t n) {
    return run_.write_word_at(lo, bytes, n);
  }
  // write_symbol of a text of at most 8 bytes held in a word (its first byte the lowest).
  [[gnu::always_inline]] void write_word_symbol(uint64_t bytes, size_t n, std::string_view text, SourceSpan span) {
    if (run_.at_line_start() || span.is_dummy()) [[unlikely]] return write_symbol(text, span);
    run_.add_point(span.lo);
    (void)run_.write_word(bytes, n);
    run_.add_point(span.hi);
  }
  // write_word_symbol within a line, for a text of 1 to 8 bytes: false, having done nothing,
  // at a line start or where the room ends.
  [[gnu::always_inline]] bool write_word_between(SourcePos lo, uint64_t bytes, size_t n, SourcePos hi) {
    return run_.write_word_between(lo, bytes, n, hi);
  }
  // write_marked_word_at, then add_source_pos(hi), for a text of 1 to 7 bytes: false, having
  // done nothing, where the room ends.
  [[gnu::always_inline]] bool write_marked_word_between(char mark, SourcePos lo, uint64_t bytes, size_t n,
                                                        SourcePos hi) {
    return run_.write_marked_word_between(mark, lo, bytes, n, hi);
  }
  // write_symbol(",", span) and a blank: within a line the comma and the blank are one store,
  // the span's end point at the blank.
  [[gnu::always_inline]] void write_comma_blank(SourceSpan span) {
    if (!run_.at_line_start() && !span.is_dummy()) [[likely]] {
      run_.add_point(span.lo);
      if (run_.write_marked_word_at(',', span.hi, ' ', 1)) [[likely]] return;
      (void)run_.write_raw(",");
      run_.add_point(span.hi);
      (void)run_.write_space();
      return;
    }
    write_symbol(",", span);
    (void)run_.write_space();
  }
  // A mark of one byte and a text of at most 7 bytes held in a word, in one store, with the
  // point of `lo` at the text's start: false, having done nothing, where the room ends.
  [[gnu::always_inline]] bool write_marked_word_at(char mark, SourcePos lo, uint64_t bytes, size_t n) {
    return run_.write_marked_word_at(mark, lo, bytes, n);
  }
  // A text of at most 32 bytes with the point of `lo` at its start, within a line only: false,
  // having done nothing, elsewhere.
  [[gnu::always_inline]] bool write_text_at(SourcePos lo, std::string_view text) { return run_.write_text_at(lo, text); }
  [[gnu::always_inline]] void add_source_pos(SourcePos pos) {
    run_.add_point(pos);
  }
  // `text` with the point of `before` at its start and of `after` at its end (a zero position
  // records nothing), as marks either side of the text record them (at the start of a line
  // the first waits for the line's indentation). The points and the text are each written
  // inline: cheaper than the writer's one out-of-line write of a text with its span.
  [[gnu::always_inline]] void write_between(SourcePos before, std::string_view text, SourcePos after) {
    run_.add_point(before);
    (void)run_.write_raw(text);
    run_.add_point(after);
  }
  // An operator (the writer spells it in its dialect) between two points, as write_between.
  [[gnu::always_inline]] void write_operator_between(SourcePos before, std::string_view text,
                                                     SourcePos after) {
    run_.add_point(before);
    write_operator(text);
    run_.add_point(after);
  }
  // The basic writer keeps no pending semicolon.
  [[gnu::always_inline]] void commit_pending_semi() {}
  [[gnu::always_inline]] void increase_indent() { (void)run_.increase_indent(); }
  [[gnu::always_inline]] void decrease_indent() { (void)run_.decrease_indent(); }

 private:
  RunWriter run_;
};

}  // namespace zek::codegen
