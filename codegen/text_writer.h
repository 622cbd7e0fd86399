#pragma once
// The text writer every printer writes through, and its one implementation.
//
// Printers never write line ends, indentation or columns themselves: they hand the writer
// texts of a kind (keyword, punctuation, literal...) and source positions, and the writer
// appends the text to the driver's buffer, indents fresh lines and, when a source map is
// wanted, records where each position landed in the output (its byte offset; the map writer
// turns offsets into lines and UTF-16 columns).
//
// A printer may print a module inside a run (BasicTextWriter::Run) through a RunWriter: the
// writer then appends through its own cursor into room taken in the text ahead of time, and
// sets the text's length when the run closes.
//
// Every operation returns success or an error; a printer stops at the first error and passes
// it up unchanged. BasicTextWriter itself never fails.
#include <array>
#include <cstdint>
#include <cstring>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/source_map_entry.h"
#include "common/span.h"

namespace zek::codegen {

// A printer's failure: the text already written stays, and the driver reports it.
//
// Every printing step returns an EmitResult, so it is kept to two registers: the message is
// a pointer, to a string literal or, for a text made at run time, to a per-thread slot. A slot
// is reused after kEmitErrorSlots more such errors on the same thread, so a caller reads or
// copies the message when the print returns, before printing again on the thread.
struct EmitError {
  const char* message;

  // A fixed message: the literal itself.
  template <size_t N>
  EmitError(const char (&text)[N]) : message(text) {}  // NOLINT: implicit, like a string
  // A message made at run time.
  EmitError(std::string text);  // NOLINT
};
inline constexpr size_t kEmitErrorSlots = 16;

using EmitResult = std::expected<void, EmitError>;

// Passes the error of a printing step up at once; the text already written stays.
#define ZEK_EMIT(expr)                                   \
  do {                                                   \
    if (auto zek_emit_r_ = (expr); !zek_emit_r_) [[unlikely]] \
      return std::unexpected(std::move(zek_emit_r_.error())); \
  } while (0)

using OptSpan = std::optional<SourceSpan>;

// The failure of a print whose text outgrew the byte offsets a source-map point holds.
inline constexpr char kPointsOverflowMessage[] = "the printed text is too long for a source map (4 GiB or more)";

// The indentation of the first levels, cut from one run of spaces.
inline constexpr std::array<char, 32> kSpaceRun = [] {
  std::array<char, 32> a{};
  a.fill(' ');
  return a;
}();

// Calls a writer operation without dynamic dispatch when the writer is the basic one (the
// printers' hot path), through the interface otherwise.
class WriterRef;

class TextWriter {
 public:
  virtual ~TextWriter() = default;

  virtual EmitResult increase_indent() = 0;
  virtual EmitResult decrease_indent() = 0;
  // The indentation level, read and set around text that must start at column 0 (the lines
  // of a multi-line string literal in Swift).
  virtual uint32_t get_indent() const = 0;
  virtual EmitResult set_indent(uint32_t level) = 0;
  virtual EmitResult write_semi(OptSpan span = std::nullopt) = 0;
  virtual EmitResult write_space() = 0;
  virtual EmitResult write_keyword(std::string_view text, OptSpan span = std::nullopt) = 0;
  virtual EmitResult write_operator(std::string_view text, OptSpan span = std::nullopt) = 0;
  virtual EmitResult write_text(std::string_view text) = 0;
  virtual EmitResult write_text_alt(std::string_view text) = 0;
  virtual EmitResult write_line() = 0;
  // The digits and suffix of a BigInt literal: recorded like a literal.
  virtual EmitResult write_spanned(std::string_view text, SourceSpan span) = 0;
  virtual EmitResult write_comment(std::string_view text) = 0;
  virtual EmitResult write_literal(std::string_view text, SourceSpan span) = 0;
  virtual EmitResult write_raw(std::string_view text) = 0;
  virtual EmitResult write_symbol(std::string_view text, SourceSpan span) = 0;
  virtual EmitResult write_punct(std::string_view text, OptSpan span = std::nullopt) = 0;
  virtual bool has_source_map() const = 0;
  virtual EmitResult add_source_pos(SourcePos pos) = 0;
  virtual EmitResult commit_pending_semi() = 0;
};

// What a printer's writer does differently: the Kotlin writer spells the bitwise and shift
// operators as Kotlin's infix words; the others write every operator as given.
enum class WriterDialect : uint8_t { Plain, Kotlin };

class RunWriter;

class BasicTextWriter final : public TextWriter {
 public:
  // `out` and `entries` are the driver's and outlive the writer; the writer only appends to
  // them. Without `entries` no position is kept or recorded.
  explicit BasicTextWriter(std::string& out, std::vector<SourceMapEntry>* entries = nullptr,
                           WriterDialect dialect = WriterDialect::Plain);

  // A stretch of printing (a module's print) during which the text's room past its end is the
  // writer's, written through a RunWriter with the writer's own cursor; the text's length is
  // set when the run closes (also on an error or an exception). While a run is open only a
  // RunWriter writes, and nothing reads the text. Runs nest; the outermost one counts.
  class Run {
   public:
    explicit Run(BasicTextWriter& w) : w_(w) {
      if (w_.runs_++ == 0) w_.take_room();
    }
    ~Run() {
      if (--w_.runs_ == 0) w_.give_back_room();
    }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

   private:
    BasicTextWriter& w_;
  };

  // Inside a run a fresh line's indentation stands in the text already: a change of level
  // before the line's first text moves that text's place.
  EmitResult increase_indent() override {
    ++indent_;
    if (pos_ == text_at_) reindent();
    return {};
  }
  EmitResult decrease_indent() override {
    if (indent_ > 0) --indent_;
    if (pos_ == text_at_) reindent();
    return {};
  }
  uint32_t get_indent() const override { return indent_; }
  EmitResult set_indent(uint32_t level) override {
    indent_ = level;
    if (pos_ == text_at_) [[unlikely]] reindent();
    return {};
  }
  [[gnu::always_inline]] EmitResult write_semi(OptSpan span = std::nullopt) override { return write(span, ";"); }
  [[gnu::always_inline]] EmitResult write_space() override { return write_char(' '); }
  [[gnu::always_inline]] EmitResult write_keyword(std::string_view text, OptSpan span = std::nullopt) override {
    return write(span, text);
  }
  // Only the Kotlin dialect's bitwise and shift operators are spelled apart, out of line.
  [[gnu::always_inline]] EmitResult write_operator(std::string_view text, OptSpan span = std::nullopt) override {
    if (dialect_ == WriterDialect::Kotlin && !text.empty() &&
        (text[0] == '&' || text[0] == '|' || text[0] == '^' || text[0] == '<' || text[0] == '>')) [[unlikely]]
      return write_kotlin_operator(text, span);
    return write(span, text);
  }
  [[gnu::always_inline]] EmitResult write_text(std::string_view text) override { return write(std::nullopt, text); }
  [[gnu::always_inline]] EmitResult write_text_alt(std::string_view text) override { return write(std::nullopt, text); }
  // A line end; a second one in a row writes nothing, and a position waiting for the next
  // line's text is dropped.
  [[gnu::always_inline]] EmitResult write_line() override {
    pending_pos_ = 0;
    if (at_line_start_) return {};
    at_line_start_ = true;
    return write_char_here('\n');
  }
  [[gnu::always_inline]] EmitResult write_spanned(std::string_view text, SourceSpan span) override {
    return write_literal(text, span);
  }
  [[gnu::always_inline]] EmitResult write_comment(std::string_view text) override { return write(std::nullopt, text); }
  [[gnu::always_inline]] EmitResult write_literal(std::string_view text, SourceSpan span) override { return write(span, text); }
  [[gnu::always_inline]] EmitResult write_raw(std::string_view text) override { return write(std::nullopt, text); }
  [[gnu::always_inline]] EmitResult write_symbol(std::string_view text, SourceSpan span) override {
    return write(span, text);
  }
  [[gnu::always_inline]] EmitResult write_punct(std::string_view text, OptSpan span = std::nullopt) override {
    return write(span, text);
  }
  bool has_source_map() const override { return entries_ != nullptr; }
  // Unlike add_point, position 0 replaces a position waiting at a line start.
  EmitResult add_source_pos(SourcePos pos) override {
    if (!entries_) return {};
    if (at_line_start_) {
      pending_pos_ = pos.value;
    } else if (pos.value != 0) {
      push_point(pos.value, out_.size());
    }
    return {};
  }
  EmitResult commit_pending_semi() override { return {}; }

  // A source position where the output stands now (the next line's first text when at a line
  // start); position 0 is none and changes nothing. The printers' own form of add_source_pos.
  [[gnu::always_inline]] void add_point(SourcePos pos) {
    if (!entries_ || pos.value == 0) return;
    if (at_line_start_) {
      pending_pos_ = pos.value;
    } else {
      push_point(pos.value, out_.size());
    }
  }

  bool at_line_start() const { return runs_ != 0 ? pos_ == text_at_ : at_line_start_; }
  // Whether the text grew beyond the offsets a source-map point can hold (4 GiB) while points
  // were recorded: the points after that are missing, so the print must fail.
  bool points_overflowed() const { return points_overflowed_; }

  // Takes room in the output and the point list, at once, for printing a module with this
  // span: its text is about `text_eighths` eighths of its source length.
  void reserve_for(SourceSpan module, size_t text_eighths);
  // The bytes of source the printed module was made of, where its span tells less: a bundle's
  // module carries its entry's span and holds every module of its graph. reserve_for then
  // takes room for that much source.
  void size_for_sources(size_t bytes) { source_bytes_ = bytes; }
  // The bytes of source a module with this span was made of, as reserve_for reckons them.
  size_t source_bytes_of(SourceSpan module) const {
    const size_t span = module.hi.value > module.lo.value ? module.hi.value - module.lo.value : 0;
    return span > source_bytes_ ? span : source_bytes_;
  }

 private:
  // Writing only appends; a point is the source position and the output's length at the
  // time. Lines and columns are counted by the map writer, once, over the finished text.
  // Each write checks the room once, for the indentation of a fresh line and the text
  // together.
  [[gnu::always_inline]] EmitResult write(OptSpan span, std::string_view text) {
    if (text.empty()) return {};
    // Text with points is written out of line: the printers' frames stay small where they
    // nest, and the text without points (most of it) is a few inlined instructions.
    if (span && entries_) {
      write_with_points(*span, text);
      return {};
    }
    if (at_line_start_) [[unlikely]] {
      write_line_start(text);
      return {};
    }
    append(text.data(), text.size());
    return {};
  }
  [[gnu::noinline]] void write_with_points(SourceSpan span, std::string_view text);
  // The first text of a line, after the line's indentation and its waiting position.
  [[gnu::noinline]] void write_line_start(std::string_view text);
  [[gnu::noinline]] EmitResult write_kotlin_operator(std::string_view text, OptSpan span);
  // The Kotlin dialect's word for a bitwise or shift operator; any other text as given.
  static std::string_view kotlin_operator_text(std::string_view text);
  [[gnu::always_inline]] EmitResult write_char(char c) {
    if (at_line_start_) [[unlikely]] {
      write_line_start(std::string_view(&c, 1));
      return {};
    }
    return write_char_here(c);
  }
  [[gnu::always_inline]] EmitResult write_char_here(char c) {
    const size_t len = out_.size();
    if (len + 1 > out_.capacity()) [[unlikely]] {
      append_grown(&c, 1);
      return {};
    }
    *extend(1) = c;
    return {};
  }
  // Appends with no call on the way: the room is checked here (and grown out of line, by
  // doubling), and the bytes are stored in place; a short text of known length is a store.
  [[gnu::always_inline]] void append(const char* data, size_t size) {
    const size_t len = out_.size();
    if (len + size > out_.capacity()) [[unlikely]] return append_grown(data, size);
    copy_bytes(extend(size), data, size);
  }
  // Grows the text, then appends.
  [[gnu::noinline]] void append_grown(const char* data, size_t size);
  // Lengthens the text by `n` bytes, within the room already taken, and returns where they
  // start, for the caller to fill. (One lambda type for every caller: the compiler then
  // inlines the string's step where a write is inlined.)
  [[gnu::always_inline]] char* extend(size_t n) {
    const size_t len = out_.size();
    out_.resize_and_overwrite(len + n, [](char*, size_t m) noexcept { return m; });
    return out_.data() + len;
  }
  // A copy of a short text without a call: two overlapping moves of a fixed width read and
  // write only the text's own bytes.
  static constexpr size_t kShortCopy = 32;
  [[gnu::always_inline]] static void copy_bytes(char* dst, const char* src, size_t n) {
    if (__builtin_constant_p(n) || n > kShortCopy) {
      std::memcpy(dst, src, n);
    } else {
      copy_short(dst, src, n);
    }
  }
  // The same for a text of at most kShortCopy bytes.
  [[gnu::always_inline]] static void copy_short(char* dst, const char* src, size_t n) {
    if (n >= 16) {
      char a[16], b[16];
      std::memcpy(a, src, 16);
      std::memcpy(b, src + n - 16, 16);
      std::memcpy(dst, a, 16);
      std::memcpy(dst + n - 16, b, 16);
    } else if (n >= 8) {
      uint64_t a, b;
      std::memcpy(&a, src, 8);
      std::memcpy(&b, src + n - 8, 8);
      std::memcpy(dst, &a, 8);
      std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, src, 4);
      std::memcpy(&b, src + n - 4, 4);
      std::memcpy(dst, &a, 4);
      std::memcpy(dst + n - 4, &b, 4);
    } else if (n > 0) {
      dst[0] = src[0];
      dst[n / 2] = src[n / 2];
      dst[n - 1] = src[n - 1];
    }
  }
  [[gnu::noinline]] void grow(size_t more);
  // Writes `text` (after the indentation and at the waiting position of a fresh line), and
  // records `span`'s ends (when given) around it: the general form of write_line_start and
  // write_with_points.
  [[gnu::noinline]] void write_general(std::string_view text, const SourceSpan* span);
  // Records the ends of a span around a text written at `at`, one by one.
  [[gnu::noinline]] void push_span_points(SourceSpan span, size_t at, size_t n);
  // Records a point at output offset `at`: inside a run, in place while the point room lasts.
  [[gnu::always_inline]] void push_point(uint32_t pos, size_t at) {
    // A point at the place of the last one may repeat it. Outside a run, past the room, and
    // once the text's room reaches beyond what an offset can hold, the point cursor has no room
    // (see pt_end_): the general step records the point, or leaves it out (the print then
    // fails, see points_overflowed).
    if (at == last_point_at_) [[unlikely]] return record_slow(pos, at);
    store_point(pos, at);
  }
  // The same for a point known to be at a new place.
  [[gnu::always_inline]] void store_point(uint32_t pos, size_t at) {
    if (pt_ == pt_end_) [[unlikely]] return record_general(pos, at);
    last_point_at_ = at;
    SourceMapEntry* p = pt_;
    p->pos = pos;
    // Two plain stores: the compiler would otherwise pack both fields into a vector register
    // first, which takes more instructions than it saves.
    asm("" : "+m"(p->pos));
    p->offset = static_cast<uint32_t>(at);
    pt_ = p + 1;
  }
  [[gnu::noinline]] void record_slow(uint32_t pos, size_t at);
  [[gnu::noinline]] void record_general(uint32_t pos, size_t at);
  // Records a span's ends around a text of n bytes written at `at`: both at once while the
  // point room holds them and the first is at a new place, else one by one.
  [[gnu::always_inline]] void push_span_pair(SourceSpan span, size_t at, size_t n) {
    if (span.lo.value == 0 || span.hi.value == 0 || at == last_point_at_ || pt_end_ - pt_ < 2) [[unlikely]]
      return push_span_points(span, at, n);
    last_point_at_ = at + n;
    pt_[0] = SourceMapEntry{span.lo.value, static_cast<uint32_t>(at)};
    pt_[1] = SourceMapEntry{span.hi.value, static_cast<uint32_t>(at + n)};
    pt_ += 2;
  }
  // How many points the list holds, in a run or not.
  size_t point_count() const { return runs_ != 0 ? size_t(pt_ - entries_->data()) : entries_->size(); }
  // Appends a point to the list, growing its room as needed.
  void append_point(SourceMapEntry e);
  // The point room of a run after the list grew or the text's room changed: the list's length
  // covers the room, and the cursor has room only while every offset in the text's room fits.
  void adopt_point_room();
  // The first text of a line went to `at`: the position waiting for the line is recorded there.
  [[gnu::always_inline]] void take_waiting_point(size_t at) {
    if (pending_pos_ == 0) return;
    const uint32_t pos = pending_pos_;
    pending_pos_ = 0;
    if (entries_) push_point(pos, at);
  }

  // ---- writing inside a run (the steps of RunWriter)
  //
  // Inside a run a line end writes the next line's indentation at once: the line's first text
  // is then written like any other, and "at a line start" is the cursor standing where the
  // line's text begins (`text_at_`). A change of level before that text moves the place (see
  // reindent). The position waiting for the line's first text is recorded at once, at that
  // place, as the list's last point (`waiting_at_` says where): a second one replaces it, a
  // line end or position 0 takes it back, and the first text simply leaves it where it is.
  // When the run closes at a line start, the indentation and the waiting point are taken back
  // into the writer's own form (the text ends at the line start, the position waits).
  friend class RunWriter;
  // A write of n bytes takes the inline way when pos_ + n <= room_: within the room (room_ is 0
  // outside a run); growth takes the out-of-line step.
  [[gnu::always_inline]] void run_write(OptSpan span, std::string_view text) {
    // Text with points is written out of line: the printers' frames stay small where they
    // nest, and the text without points (most of it) is a few inlined instructions.
    if (span && entries_) return run_write_with_points(*span, text);
    const size_t n = text.size();
    if (pos_ + n <= room_) [[likely]] {
      copy_bytes(base_ + pos_, text.data(), n);
      pos_ += n;
      return;
    }
    run_write_general(text, nullptr);
  }
  [[gnu::always_inline]] void run_char(char c) {
    if (pos_ < room_) [[likely]] {
      base_[pos_++] = c;
      return;
    }
    run_write_general(std::string_view(&c, 1), nullptr);
  }
  // A short text held in a word (its bytes from the lowest, at most 8): one 8-byte store
  // where the room allows (the bytes past the text are room again).
  [[gnu::always_inline]] void run_word(uint64_t bytes, size_t n) {
    if (pos_ + 8 <= room_) [[likely]] {
      std::memcpy(base_ + pos_, &bytes, 8);
      pos_ += n;
      return;
    }
    run_word_slow(bytes, n);
  }
  [[gnu::noinline]] void run_word_slow(uint64_t bytes, size_t n);
  // The same with a point at the text's start, recorded last (so that its rare out-of-line
  // step ends the caller); false, having done nothing, where the room ends. At a line start
  // the point is the line's waiting position, as add_point would make it.
  [[gnu::always_inline]] bool run_word_at(SourcePos lo, uint64_t bytes, size_t n) {
    const size_t at = pos_;
    if (at + 8 > room_) [[unlikely]] return false;
    std::memcpy(base_ + at, &bytes, 8);
    pos_ = at + n;
    text_start_point(lo, at);
    return true;
  }
  // A mark of one byte and a text of at most 7 bytes held in a word, in one 8-byte store, with
  // a point at the text's start; false, having done nothing, where the room ends.
  [[gnu::always_inline]] bool run_marked_word_at(char mark, SourcePos lo, uint64_t bytes, size_t n) {
    const size_t at = pos_;
    if (at + 8 > room_) [[unlikely]] return false;
    const uint64_t word = static_cast<unsigned char>(mark) | (bytes << 8);
    std::memcpy(base_ + at, &word, 8);
    pos_ = at + 1 + n;
    if (entries_ && lo.value != 0) push_point(lo.value, at + 1);
    return true;
  }
  // A text of at most 8 bytes held in a word, within a line, with the point of `lo` at its
  // start and of `hi` at its end (a zero position records nothing). False, having done
  // nothing, at a line start or where the room ends.
  [[gnu::always_inline]] bool run_word_between(SourcePos lo, uint64_t bytes, size_t n, SourcePos hi) {
    const size_t at = pos_;
    if (at == text_at_ || at + 8 > room_) [[unlikely]] return false;
    std::memcpy(base_ + at, &bytes, 8);
    pos_ = at + n;
    push_point_pair(lo.value, hi.value, at, n);
    return true;
  }
  // A mark of one byte, then a text of at most 7 bytes held in a word, in one 8-byte store,
  // with the points of `lo` and `hi` at the text's ends, as run_word_between; false, having
  // done nothing, where the room ends.
  [[gnu::always_inline]] bool run_marked_word_between(char mark, SourcePos lo, uint64_t bytes, size_t n,
                                                      SourcePos hi) {
    const size_t at = pos_;
    if (at + 8 > room_) [[unlikely]] return false;
    const uint64_t word = static_cast<unsigned char>(mark) | (bytes << 8);
    std::memcpy(base_ + at, &word, 8);
    pos_ = at + 1 + n;
    push_point_pair(lo.value, hi.value, at + 1, n);
    return true;
  }
  // The points `lo` at `at` and `hi` at `at + n`, as two push_point calls record them: both
  // at once while the point room holds them and the first is at a new place.
  [[gnu::always_inline]] void push_point_pair(uint32_t lo, uint32_t hi, size_t at, size_t n) {
    if (lo == 0 || hi == 0 || n == 0 || at == last_point_at_ || pt_end_ - pt_ < 2) [[unlikely]]
      return push_points_one_by_one(lo, hi, at, n);
    last_point_at_ = at + n;
    pt_[0] = SourceMapEntry{lo, static_cast<uint32_t>(at)};
    pt_[1] = SourceMapEntry{hi, static_cast<uint32_t>(at + n)};
    pt_ += 2;
  }
  [[gnu::noinline]] void push_points_one_by_one(uint32_t lo, uint32_t hi, size_t at, size_t n) {
    if (!entries_) return;
    if (lo != 0) push_point(lo, at);
    if (hi != 0) push_point(hi, at + n);
  }
  // A text of at most kShortCopy bytes with a point at its start, as run_word_at.
  [[gnu::always_inline]] bool run_text_at(SourcePos lo, std::string_view text) {
    const size_t at = pos_;
    const size_t n = text.size();
    if (n > kShortCopy || at + n > room_) [[unlikely]] return false;
    copy_short(base_ + at, text.data(), n);
    pos_ = at + n;
    text_start_point(lo, at);
    return true;
  }
  // The point of a text just written at `at`, where one is recorded: at a line start it is the
  // line's waiting position, elsewhere an ordinary point.
  [[gnu::always_inline]] void text_start_point(SourcePos lo, size_t at) {
    if (!entries_ || lo.value == 0) return;
    // One test for a line start and the last point's place (see last_point_at_).
    if (at == last_point_at_) [[unlikely]] return point_at_last(lo.value, at);
    store_point(lo.value, at);
  }
  // A point at the last point's place: at a line start the line's waiting position, elsewhere
  // an ordinary point.
  [[gnu::noinline]] void point_at_last(uint32_t pos, size_t at);
  // The point of a text written at `at`, a line start, as the line's waiting position: it
  // replaces the one recorded there (an empty text leaves it waiting). Also a point (not 0)
  // at a line start before its text.
  [[gnu::noinline]] void line_start_point(uint32_t pos, size_t at);
  // A line end, and the next line's indentation: shallow indentation is one fixed-width store
  // of spaces (which may reach past the text's place: that is room again).
  [[gnu::always_inline]] void run_line() {
    const size_t at = pos_;
    if (at == text_at_) [[unlikely]] {
      // A second line end writes nothing, and the position waiting for the line is dropped.
      if (waiting_at_ == at) drop_waiting_point();
      return;
    }
    if (at + 1 + kSpaceRun.size() <= room_ && indent_ <= kSpaceRun.size() / 4) [[likely]] {
      base_[at] = '\n';
      std::memcpy(base_ + at + 1, kSpaceRun.data(), kSpaceRun.size());
      line_start_ = at + 1;
      pos_ = text_at_ = last_point_at_ = at + 1 + size_t(indent_) * 4;
      return;
    }
    run_newline();
  }
  [[gnu::always_inline]] void run_point(SourcePos pos) {
    if (!entries_ || pos.value == 0) return;
    if (pos_ == last_point_at_) [[unlikely]] return point_at_last(pos.value, pos_);
    store_point(pos.value, pos_);
  }
  void run_source_pos(SourcePos pos) {
    if (!entries_) return;
    if (pos_ == text_at_) return set_waiting_point(pos.value);
    if (pos.value != 0) push_point(pos.value, pos_);
  }
  // The position waiting for the line's first text becomes `pos` (0: none).
  [[gnu::noinline]] void set_waiting_point(uint32_t pos);
  [[gnu::noinline]] void drop_waiting_point();
  [[gnu::noinline]] void run_write_with_points(SourceSpan span, std::string_view text);
  [[gnu::noinline]] void run_write_spanned_slow(SourceSpan span, std::string_view text);
  // Every write of a run that leaves the inline way: `text`, with `span`'s ends (when given)
  // recorded around it. An empty text writes and records nothing.
  [[gnu::noinline]] void run_write_general(std::string_view text, const SourceSpan* span);
  // The line end of run_line, when it leaves the inline way.
  [[gnu::noinline]] void run_newline();
  // The indentation of the line that starts at line_start_, written there; the cursor stands
  // after it, where the line's text begins.
  void place_indent();
  // The level changed at a line start inside a run: the line's text begins elsewhere, and the
  // position waiting for it moves along. While at a line start the line's first 32 bytes are
  // spaces (and room), so a shallow level is only a new place.
  [[gnu::always_inline]] void reindent() {
    if (indent_ <= kSpaceRun.size() / 4 && waiting_at_ != pos_) [[likely]] {
      pos_ = text_at_ = last_point_at_ = line_start_ + size_t(indent_) * 4;
      return;
    }
    reindent_slow();
  }
  [[gnu::noinline]] void reindent_slow();
  // The text's room becomes the writer's (the text's length the whole room), and back (its
  // length what was written).
  void take_room();
  void give_back_room();
  // The text's room, after it grew, as the run's (the cursor stays).
  void adopt_room();
  // Room for `total` bytes of text, at least, growing by doubling.
  void make_room(size_t total);

  // The cursor of a run: where the next byte goes in the text's buffer `base_`, and the room
  // taken (the text's length until the run closes; 0 outside a run).
  char* base_ = nullptr;
  size_t pos_ = 0;
  size_t room_ = 0;
  // Where the current line starts, and where its text begins while nothing is written on it
  // (the cursor stands there exactly at a line start; SIZE_MAX outside a run).
  size_t line_start_ = 0;
  size_t text_at_ = SIZE_MAX;
  // Where the position waiting for a line's first text was recorded (as the list's last point);
  // it waits still while the cursor stands there.
  size_t waiting_at_ = SIZE_MAX;
  // Open runs.
  uint32_t runs_ = 0;

  std::string& out_;
  std::vector<SourceMapEntry>* entries_;
  // Entries before this index were recorded by someone else; de-duplication looks only at
  // this writer's own points.
  size_t first_entry_;
  // Where in `out_` this writer's last point was recorded (none yet: SIZE_MAX); inside a run,
  // at a line start, the line's text's place (text_at_) whether a point stands there or not,
  // so that one test sends a point at a line start or at the last point's place out of line.
  size_t last_point_at_ = SIZE_MAX;
  // Inside a run the point list is written like the text, through a cursor into room taken
  // ahead of time: the list's length covers the room (zeroed points), the next point goes to
  // pt_, and the run's close cuts the list to its points. pt_ == pt_end_ sends every point to
  // the general step: outside a run (both null), where the room ends, and while the text's room
  // reaches past the offsets a point can hold.
  SourceMapEntry* pt_ = nullptr;
  SourceMapEntry* pt_end_ = nullptr;
  // The position waiting for the next line's first text (0: none); inside a run the waiting
  // point is in the list (see waiting_at_).
  uint32_t pending_pos_ = 0;
  uint32_t indent_ = 0;
  bool at_line_start_ = true;
  // A point fell beyond the offsets a point can hold.
  bool points_overflowed_ = false;
  WriterDialect dialect_;
  // See size_for_sources (0: the module's span tells).
  size_t source_bytes_ = 0;
};

// The writer's operations for a printer that prints inside a run: the same names and the same
// text and points as BasicTextWriter's, written through the run's cursor.
class RunWriter {
 public:
  explicit RunWriter(BasicTextWriter& w) : w_(w) {}

  BasicTextWriter& basic() const { return w_; }
  EmitResult increase_indent() { return w_.increase_indent(); }
  EmitResult decrease_indent() { return w_.decrease_indent(); }
  [[gnu::always_inline]] EmitResult write_semi(OptSpan span = std::nullopt) { return write(span, ";"); }
  [[gnu::always_inline]] EmitResult write_space() {
    w_.run_char(' ');
    return {};
  }
  [[gnu::always_inline]] EmitResult write_keyword(std::string_view text, OptSpan span = std::nullopt) {
    return write(span, text);
  }
  [[gnu::always_inline]] EmitResult write_operator(std::string_view text, OptSpan span = std::nullopt) {
    if (w_.dialect_ == WriterDialect::Kotlin) [[unlikely]] text = BasicTextWriter::kotlin_operator_text(text);
    return write(span, text);
  }
  [[gnu::always_inline]] EmitResult write_text(std::string_view text) { return write(std::nullopt, text); }
  [[gnu::always_inline]] EmitResult write_text_alt(std::string_view text) { return write(std::nullopt, text); }
  [[gnu::always_inline]] EmitResult write_line() {
    w_.run_line();
    return {};
  }
  [[gnu::always_inline]] EmitResult write_spanned(std::string_view text, SourceSpan span) { return write(span, text); }
  [[gnu::always_inline]] EmitResult write_comment(std::string_view text) { return write(std::nullopt, text); }
  [[gnu::always_inline]] EmitResult write_literal(std::string_view text, SourceSpan span) { return write(span, text); }
  [[gnu::always_inline]] EmitResult write_raw(std::string_view text) { return write(std::nullopt, text); }
  [[gnu::always_inline]] EmitResult write_symbol(std::string_view text, SourceSpan span) { return write(span, text); }
  [[gnu::always_inline]] EmitResult write_punct(std::string_view text, OptSpan span = std::nullopt) {
    return write(span, text);
  }
  // A text of at most 8 bytes held in a word, its first byte the lowest (a short name's atom
  // holds its text so): write_text of those bytes.
  [[gnu::always_inline]] EmitResult write_word(uint64_t bytes, size_t n) {
    w_.run_word(bytes, n);
    return {};
  }
  // add_point(lo), then write_word: false, having done nothing, where the room ends.
  [[gnu::always_inline]] bool write_word_at(SourcePos lo, uint64_t bytes, size_t n) {
    return w_.run_word_at(lo, bytes, n);
  }
  // write_punct of a one-byte mark, then write_word_at(lo, bytes, n) for a text of at most 7
  // bytes (the mark ends any line start): false, having done nothing, where the room ends.
  [[gnu::always_inline]] bool write_marked_word_at(char mark, SourcePos lo, uint64_t bytes, size_t n) {
    return w_.run_marked_word_at(mark, lo, bytes, n);
  }
  // Within a line: add_point(lo), write_word(bytes, n), add_point(hi). False,
  // having done nothing, at a line start or where the room ends.
  [[gnu::always_inline]] bool write_word_between(SourcePos lo, uint64_t bytes, size_t n, SourcePos hi) {
    return w_.run_word_between(lo, bytes, n, hi);
  }
  // write_marked_word_at(mark, lo, bytes, n), then add_point(hi): false, having done nothing,
  // where the room ends.
  [[gnu::always_inline]] bool write_marked_word_between(char mark, SourcePos lo, uint64_t bytes, size_t n,
                                                        SourcePos hi) {
    return w_.run_marked_word_between(mark, lo, bytes, n, hi);
  }
  // add_point(lo), then write_text, for a text of at most 32 bytes: false, having done nothing,
  // for a longer one or where the room ends.
  [[gnu::always_inline]] bool write_text_at(SourcePos lo, std::string_view text) { return w_.run_text_at(lo, text); }
  bool has_source_map() const { return w_.has_source_map(); }
  EmitResult add_source_pos(SourcePos pos) {
    w_.run_source_pos(pos);
    return {};
  }
  [[gnu::always_inline]] void add_point(SourcePos pos) { w_.run_point(pos); }
  EmitResult commit_pending_semi() { return {}; }
  bool at_line_start() const { return w_.pos_ == w_.text_at_; }

 private:
  [[gnu::always_inline]] EmitResult write(OptSpan span, std::string_view text) {
    w_.run_write(span, text);
    return {};
  }
  BasicTextWriter& w_;
};

class WriterRef {
 public:
  explicit WriterRef(TextWriter* w) : any_(w), basic_(dynamic_cast<BasicTextWriter*>(w)) {}
#define ZEK_WRITER_CALL(name)                                          \
  template <typename... A>                                             \
  [[gnu::always_inline]] EmitResult name(A&&... a) {                   \
    if (basic_) [[likely]]                                             \
      return basic_->name(std::forward<A>(a)...);                      \
    return any_->name(std::forward<A>(a)...);                          \
  }
  ZEK_WRITER_CALL(increase_indent)
  ZEK_WRITER_CALL(decrease_indent)
  ZEK_WRITER_CALL(set_indent)
  ZEK_WRITER_CALL(write_semi)
  ZEK_WRITER_CALL(write_space)
  ZEK_WRITER_CALL(write_keyword)
  ZEK_WRITER_CALL(write_operator)
  ZEK_WRITER_CALL(write_text)
  ZEK_WRITER_CALL(write_text_alt)
  ZEK_WRITER_CALL(write_line)
  ZEK_WRITER_CALL(write_spanned)
  ZEK_WRITER_CALL(write_comment)
  ZEK_WRITER_CALL(write_literal)
  ZEK_WRITER_CALL(write_raw)
  ZEK_WRITER_CALL(write_symbol)
  ZEK_WRITER_CALL(write_punct)
  ZEK_WRITER_CALL(add_source_pos)
  ZEK_WRITER_CALL(commit_pending_semi)
#undef ZEK_WRITER_CALL
  uint32_t get_indent() const { return basic_ ? basic_->get_indent() : any_->get_indent(); }
  // The basic writer, or null when the printer writes through another one.
  BasicTextWriter* basic() const { return basic_; }
  bool has_source_map() const { return basic_ ? basic_->has_source_map() : any_->has_source_map(); }

 private:
  TextWriter* any_;
  BasicTextWriter* basic_;
};

}  // namespace zek::codegen
