#pragma once
// The members of a "package.json" that module resolution reads: "module", "main" and the shape
// of "browser". The file is streamed; every other member is skipped whatever it holds.
#include <expected>
#include <optional>
#include <string>

namespace zek::loader {

struct PackageJson {
  std::optional<std::string> module;
  std::optional<std::string> main;

  // The entry a directory import goes through: "module" when it holds a text, else "main".
  // Only one of them is ever tried; together with the member's name.
  struct Entry {
    const char* member;
    const std::string& path;
  };
  std::optional<Entry> entry() const {
    if (module) return Entry{"module", *module};
    if (main) return Entry{"main", *main};
    return std::nullopt;
  }
};

// Reads the file at `path`. Errors: the operating system's, when it cannot be opened ("<path>:
// <reason>"), or the reader's when the text is no package record: JSON syntax errors, a
// member among "module", "main" and "browser" given twice ("duplicate field `main`"), a
// "module" or "main" that is neither null nor a text ("invalid type: ..., expected a string"),
// a "browser" that is neither null, a text nor an object ("data did not match any variant of
// untagged enum Browser"), a "browser" map value that is neither a text nor a boolean ("data
// did not match any variant of untagged enum StringOrBool"), a document that is no object.
struct PackageJsonError {
  enum class Kind { Open, Read };
  Kind kind;
  std::string message;
};
std::expected<PackageJson, PackageJsonError> read_package_json(const std::string& path);

}  // namespace zek::loader
