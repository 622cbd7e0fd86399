#pragma once
// JSON error records: one JsonError per diagnostic, one record per line, for callers that
// ask for machine-readable errors.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "common/diagnostics.h"
#include "common/source_files.h"
#include "records/error_reporters/graphical.h"

namespace zek::records {

struct JsonError {
  std::string message;
  std::optional<std::string> code;
  std::string level;
  std::optional<std::string> filename;
  uint64_t line = 0;
  uint64_t column = 0;
  std::optional<std::string> frame;
  friend bool operator==(const JsonError&, const JsonError&) = default;
};

// A JsonError with its JSON text; as an error value its text is the JSON text.
struct JsonErrorWithText {
  JsonError error;
  std::string json;
};

std::expected<std::string, std::string> serialize_json_error(const JsonError& e);
JsonErrorWithText attach_json_text(JsonError e);
// Reads one record back; the error text names the expected record "struct JsonError".
std::expected<JsonError, std::string> parse_json_error(std::string_view text);

// The source excerpt of a record: the lines around `line` (1-based), the marked line with a
// caret under `column` unless the column is 0. None when the text has no lines.
std::optional<std::string> json_error_frame(std::string_view file_text, uint64_t line, uint64_t column);
std::optional<std::string> json_error_frame(const SourceFile& file, uint64_t line, uint64_t column);

// Builds the record of one diagnostic.
JsonError make_json_error(const Diagnostic& d, const SourceFileMap& map, bool skip_filename);

class JsonEmitter final : public DiagnosticEmitter {
 public:
  JsonEmitter(std::shared_ptr<const SourceFileMap> map, TextSink sink, bool skip_filename = false)
      : map_(std::move(map)), sink_(std::move(sink)), skip_filename_(skip_filename) {}
  void emit(const Diagnostic& diagnostic) override;

 private:
  std::shared_ptr<const SourceFileMap> map_;
  TextSink sink_;
  bool skip_filename_;
};

}  // namespace zek::records
