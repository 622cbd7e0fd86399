#pragma once
// A small pull reader for the options JSON that the JavaScript side hands us. It reads the
// text in one pass without building a document, and its error values carry the messages and
// positions that the host's build tools already know how to show ("missing field `name`",
// "invalid type: null, expected a string", "trailing characters" ... at line L column C).
//
// Positions: the line counts from 1; the column counts the bytes of that line before the
// reported place. Errors raised "at the consumed position" point just past what was read;
// errors raised "at the peeked position" include the byte that was looked at.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zek::records {

struct ReadError {
  std::string message;
  uint32_t line = 0;  // 0 while the error has no position yet
  uint32_t column = 0;

  bool has_position() const noexcept { return line != 0; }
  // "<message> at line <line> column <column>" (the message alone without a position).
  std::string text() const;
};

template <class T>
using ReadResult = std::expected<T, ReadError>;
using ReadStatus = std::expected<void, ReadError>;

// An error without position: the enclosing container gives it one when it closes.
inline std::unexpected<ReadError> custom_error(std::string message) {
  return std::unexpected(ReadError{std::move(message), 0, 0});
}

class JsonReader {
 public:
  // Nesting allowed for the records and collections read through open_seq/open_map.
  static constexpr int kMaxDepth = 128;

  explicit JsonReader(std::string_view text) noexcept : s_(text) {}

  // Skips JSON whitespace and returns the next byte, or -1 at the end of the text.
  int peek_ws() noexcept;
  int peek() const noexcept { return i_ < s_.size() ? static_cast<unsigned char>(s_[i_]) : -1; }
  void eat() noexcept { ++i_; }
  size_t index() const noexcept { return i_; }

  ReadError error(std::string message) const;       // at the consumed position
  ReadError peek_error(std::string message) const;  // at the peeked position
  // Gives a position-less error the consumed position; other errors pass unchanged.
  ReadError fix(ReadError e) const;

  // Fails with "trailing characters" when anything but whitespace is left.
  ReadStatus end();

  // Scalars. Each skips leading whitespace; `expected` names what the caller wanted in the
  // "invalid type" error raised for any other JSON value.
  ReadResult<bool> read_bool(std::string_view expected = "a boolean");
  ReadResult<std::string> read_string(std::string_view expected = "a string");
  // Consumes null and returns true when the next value is null; fails with "expected ident"
  // for a word that starts with n but is not null.
  ReadResult<bool> read_null();

  // Parses and drops one JSON value of any shape. Iterative: nesting depth costs heap, not stack.
  ReadStatus skip_value();

  // Builds the "invalid type: <found>, expected <expected>" error for the value at the reader,
  // consuming scalar values (containers are left in place).
  ReadError invalid_type(std::string_view expected);

  // Containers. open_* checks the value's type (else the invalid-type error) and the nesting
  // limit and consumes the bracket. has_next_* walks the separators; `first` is per container.
  // close_* consumes the closing bracket and returns `inner` (positioned) if it failed.
  ReadStatus open_seq(std::string_view expected);
  ReadResult<bool> has_next_element(bool& first);
  ReadStatus close_seq(ReadStatus inner);
  ReadStatus open_map(std::string_view expected);
  ReadResult<bool> has_next_key(bool& first);
  ReadStatus read_key(std::string& key);  // the key string, then the colon
  ReadStatus read_key_only(std::string& key);
  ReadStatus read_colon();
  ReadStatus close_map(ReadStatus inner);

 private:
  struct Number;
  ReadStatus parse_ident(std::string_view rest);
  ReadStatus parse_string_body(std::string& out);  // after the opening quote
  ReadStatus parse_long_string_rest(std::string& out);
  ReadStatus parse_escape(std::string& out);
  ReadResult<uint16_t> parse_hex4();
  ReadResult<Number> parse_number(bool positive);  // after an optional minus sign
  ReadStatus skip_string_body();
  ReadError at(std::string message, size_t index) const;

  std::string_view s_;
  size_t i_ = 0;
  int depth_left_ = kMaxDepth;
};

// How "invalid type" messages show a found value: `string "a\n"`, `floating point `1.5``.
std::string describe_string(std::string_view s);
std::string format_float(double v);

}  // namespace zek::records
