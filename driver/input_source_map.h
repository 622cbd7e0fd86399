#pragma once
// Input source maps: the map a generated source file carries of its own, read so that a
// bundle's map can point past the generated file to what it was generated from.
//
//   auto loaded = load_input_source_map(*file);      // error, no map, or the map
//   if (loaded && *loaded) {
//     const InputSourceMap& map = **loaded;
//     if (const InputSourceMap::Token* t = map.lookup_token(line, column)) ...
//   }
//
// The map is named by the last "sourceMappingURL=" in the file's text: an inline base64
// data URL, or a map file beside the source; without one, "<source path>.map" is tried.
// Callers treat an error exactly like no map: a map that cannot be read or does not make
// sense only means that the file is mapped without composition.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error_chain.h"
#include "common/source_files.h"

namespace zek::driver {

// A revision 3 source map as read: sources (with the map's "sourceRoot" in front), their
// contents where the map has them, names, and the decoded mappings in output order.
class InputSourceMap {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // One decoded mapping segment. Lines and columns are 0-based; columns in UTF-16 units.
  struct Token {
    uint32_t dst_line = 0;
    uint32_t dst_column = 0;
    uint32_t source = kNone;  // index into sources(), or kNone for a segment without a source
    uint32_t src_line = 0;
    uint32_t src_column = 0;
    uint32_t name = kNone;  // index into names(), or kNone
    friend bool operator==(const Token&, const Token&) = default;
  };

  // Reads a map from its JSON text. Fails on text that is not JSON or not a revision 3 map
  // with a plain mapping list, on malformed "mappings" (a bad digit, a cut-off value, a
  // segment of 2, 3 or more than 5 fields, a value beyond 32 bits, a negative or
  // out-of-range index), and on nesting deeper than any map needs.
  static std::expected<InputSourceMap, ErrorChain> from_json(std::string_view text);

  const std::vector<std::string>& sources() const { return sources_; }
  const std::vector<std::optional<std::string>>& sources_content() const { return contents_; }
  const std::vector<std::string>& names() const { return names_; }
  // Sorted by output line, then column (a stable sort, so equal places keep map order).
  const std::vector<Token>& tokens() const { return tokens_; }

  // The token in effect at an output place: the last one at or before (line, column) in
  // output order; null before the first token. It may lie on an earlier line: callers that
  // want a token of the same line compare its dst_line.
  const Token* lookup_token(uint32_t line, uint32_t column) const;

 private:
  std::vector<std::string> sources_;
  std::vector<std::optional<std::string>> contents_;
  std::vector<std::string> names_;
  std::vector<Token> tokens_;
};

// No map (nothing names one and no "<path>.map" exists), or the map; an error says why a
// map that was named could not be found or read.
using InputSourceMapOutcome = std::expected<std::optional<InputSourceMap>, ErrorChain>;

// Finds and reads the input source map of one source file.
//
// The map file named by the comment is treated as outside input: it is read only when the
// text after "sourceMappingURL=" is a plain relative path that stays inside the source's
// folder (no leading "/", no ".." component); anything else is refused with an error
// (which callers take as no map). The text is taken to the end of the file, so a comment
// followed by a line break names a path that does not exist, and "<path>.map" is tried.
InputSourceMapOutcome load_input_source_map(const SourceFile& file);

// The points of a map's "mappings" text with `sources` sources and `names` names, in output
// order (those of one place as they come). Fails on text that is not such mappings.
std::expected<std::vector<InputSourceMap::Token>, ErrorChain> decode_mappings(std::string_view text, size_t sources,
                                                                              size_t names);

}  // namespace zek::driver
