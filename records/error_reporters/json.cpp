/*
 * Turns diagnostics into JSON records, one per line, and reads such records back. The emitter
 * builds a record from a diagnostic and the source map, serializes it and hands the text to its
 * sink. Building a record looks up the diagnostic's position and, when that yields a file, renders
 * a short source excerpt with a caret. Failures travel as error values: parsing catches the JSON
 * library's exceptions and returns their text.
 */
#include "records/error_reporters/json.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "common/json_writer.h"

namespace zek::records {

// Absent optional fields are written as null rather than left out, so each record has the same
// seven keys in the same order.
std::expected<std::string, std::string> serialize_json_error(const JsonError& e) {
  std::string out;
  out.reserve(128);
  JsonWriter w(out);
  w.begin_object();
  w.key("message").string(e.message);
  w.key("code");
  e.code ? w.string(*e.code) : w.null();
  w.key("level").string(e.level);
  w.key("filename");
  e.filename ? w.string(*e.filename) : w.null();
  w.key("line").uint(e.line);
  w.key("column").uint(e.column);
  w.key("frame");
  e.frame ? w.string(*e.frame) : w.null();
  w.end_object();
  return out;
}

JsonErrorWithText attach_json_text(JsonError e) {
  // The text must be made before `e` is moved into the result below.
  auto text = serialize_json_error(e);
  std::string json = text ? std::move(*text) : std::string("JSON serialization failed");
  return JsonErrorWithText{std::move(e), std::move(json)};
}

std::expected<JsonError, std::string> parse_json_error(std::string_view text) {
  // With exceptions turned off here, malformed text comes back as a discarded value; the try block
  // below covers missing fields and wrong types.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return std::unexpected(std::string("invalid JSON"));
  if (!j.is_object()) return std::unexpected(std::string("invalid type: expected struct JsonError"));
  JsonError e;
  try {
    // A missing key and an explicit null both read as no value.
    auto opt_str = [&](const char* k) -> std::optional<std::string> {
      auto it = j.find(k);
      if (it == j.end() || it->is_null()) return std::nullopt;
      return it->get<std::string>();
    };
    auto req = [&](const char* k) -> const nlohmann::json& {
      auto it = j.find(k);
      if (it == j.end()) throw std::runtime_error(std::string("missing field `") + k + "`");
      return *it;
    };
    e.message = req("message").get<std::string>();
    e.code = opt_str("code");
    e.level = req("level").get<std::string>();
    e.filename = opt_str("filename");
    e.line = req("line").get<uint64_t>();
    e.column = req("column").get<uint64_t>();
    e.frame = opt_str("frame");
  } catch (const std::exception& ex) {
    return std::unexpected(std::string(ex.what()));
  }
  return e;
}

std::optional<std::string> json_error_frame(std::string_view text, uint64_t line, uint64_t column) {
  return json_error_frame(SourceFile(SourceName::anon(), std::string(text), SourcePos(1)), line, column);
}

std::optional<std::string> json_error_frame(const SourceFile& file, uint64_t line, uint64_t column) {
  const std::string_view text = file.text();
  if (text.empty()) return std::nullopt;
  // A line feed at the end of the text ends the last line rather than starting another.
  const size_t line_count = file.line_count() - (text.back() == '\n' ? 1 : 0);
  // Long lines are cut around the column (see cut_long_line).
  const uint32_t focus = static_cast<uint32_t>(std::min<uint64_t>(column, UINT32_MAX));
  // Set by `numbered` when it cuts the marked line, so that line must be rendered before its caret
  // is placed.
  int64_t shift = 0;
  auto numbered = [&](uint64_t n) {
    std::string num = std::to_string(n);
    auto bounds = *file.line_bounds(n - 1);
    SourcePos to = bounds.second;
    if (auto t = file.line_text(n - 1)) to = SourcePos(bounds.first.value + static_cast<uint32_t>(t->size()));
    CutLine cut = cut_file_line(file, n - 1, bounds.first, to, 0, focus, false);
    if (n == line) shift = cut.shift;
    return (num.size() < 4 ? std::string(4 - num.size(), ' ') : std::string()) + num + " | " + cut.text;
  };
  std::vector<std::string> parts;
  if (line >= 2 && line - 1 <= line_count) parts.push_back(" " + numbered(line - 1));
  if (line >= 1 && line <= line_count) {
    parts.push_back(">" + numbered(line));
    // The text starts after eight characters: the marker, a number padded to four and " | ".
    // Column 1 with no shift gets 1 + 7 = 8 blanks, which puts the caret under the first
    // character.
    if (column != 0) parts.push_back(std::string(static_cast<size_t>(std::max<int64_t>(0, static_cast<int64_t>(column) + shift)) + 7, ' ') + "^");
  }
  if (line + 1 <= line_count) parts.push_back(" " + numbered(line + 1));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out.push_back('\n');
    out += parts[i];
  }
  return out;
}

// When the position can't be resolved, line and column stay 0 and there is no filename or frame.
// `skip_filename` drops only the name; the excerpt is still made.
JsonError make_json_error(const Diagnostic& d, const SourceFileMap& map, bool skip_filename) {
  JsonError e;
  SourcePos pos = d.position();
  auto loc = map.lookup_char_pos(pos);
  if (!skip_filename && loc && loc->file) e.filename = report_file_name(loc->file->name());
  if (loc) {
    e.line = loc->line;
    e.column = loc->col_display;
    if (loc->file) e.frame = json_error_frame(*loc->file, e.line, e.column);
  }
  e.message = std::string(d.first_message());
  if (d.code) e.code = d.code->text;
  e.level = std::string(level_word(d.level));
  return e;
}

void JsonEmitter::emit(const Diagnostic& diagnostic) {
  auto text = serialize_json_error(make_json_error(diagnostic, *map_, skip_filename_));
  if (!text) return;
  // The newline joins the record first, so the sink receives a whole line in one call.
  text->push_back('\n');
  sink_(*text);
}

}  // namespace zek::records
