#pragma once
// Conditional compilation: line comments of the form `// #if COND`, `// #ifdef COND`,
// `// #ifndef COND`, `// #else` and `// #endif` keep or drop the lines between them, tested
// against a define table (name -> "true"/"false", and "kivVersion" -> a number).
//
// Every input line gives exactly one output line (a dropped line or a directive becomes an
// empty one), so line numbers and the columns of kept lines stay those of the file on disk and
// diagnostics and source maps computed on the output point into it.
//
// The block state is a skip depth and one flag (was the last evaluated condition true), not a
// stack: directives inside a dropped block only move the depth and evaluate nothing.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include <tsl/ordered_map.h>

namespace zek::loader {

using DefineTable = tsl::ordered_map<std::string, std::string>;

struct IoError {
  enum class Kind : uint8_t { NotFound, InvalidData, Other };
  Kind kind;
  std::string message;
};
// An "else" or "endif" that carried an argument.
struct TooManyParameters {
  std::string command;
};
// A condition that could not be evaluated, or whose value is not a boolean.
struct InvalidCondition {
  std::string condition;
  std::string reason;
};
// A define whose value the condition language cannot hold ("kivVersion" that is no number).
struct InvalidDefine {
  std::string name;
  std::string value;
};
struct FileError;

using PreprocessError = std::variant<IoError, TooManyParameters, InvalidCondition, InvalidDefine, FileError>;

// The error of one line: `line` is zero-based.
struct FileError {
  std::string filename;
  uint32_t line;
  std::shared_ptr<const PreprocessError> error;
};

// One sentence for the error, e.g. "/p/a.zek:4: `endif` takes no argument".
std::string error_text(const PreprocessError& error);

// Reads the file at `path` and returns its preprocessed text.
std::expected<std::string, PreprocessError> preprocess(const std::string& path, DefineTable defines);

}  // namespace zek::loader
