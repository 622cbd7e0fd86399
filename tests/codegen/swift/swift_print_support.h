#pragma once
// The Swift printer tests print trees the parser builds from a snippet (optionally reshaped as
// the Swift passes would leave them): source in, Swift text out, with the source-map points
// when asked for.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "codegen/swift/emitter.h"
#include "common/comments.h"

namespace zek::swift_test {

struct Printed {
  std::string text;  // the output, or "error: <message>" when printing failed
  std::vector<SourceMapEntry> entries;
  std::string source;  // the parsed text
  uint32_t start = 0;  // position of the source's first byte
};

// Reshapes the parsed tree before printing; the comment store is null in the second print of a
// source without comments.
using Prepare = std::function<void(ast::Module&, CommentStore*)>;

// Parses `src` as a module (TypeScript syntax; `jsx` switches JSX on) and prints it with its
// comments, each item at top level. `prepare` may reshape the tree first. A source without
// comments is printed a second time without a comment store, its items let go of as they are
// printed, which must give the same text and points.
Printed print_module(std::string_view src, codegen::swift::EmitterConfig config = {}, bool jsx = false,
                     const Prepare& prepare = {});
// The text alone.
std::string swift(std::string_view src, codegen::swift::EmitterConfig config = {}, bool jsx = false);
// Prints one expression parsed from `src` (as a parenthesised expression statement, whose
// parentheses and line end are taken off again).
std::string swift_expr(std::string_view src, codegen::swift::EmitterConfig config = {}, bool jsx = false);

// "pos@line:column" for the source offset of each needle's first occurrence (after `from`
// bytes), from the printed points; "none" where no point names it.
std::string points_of(const Printed& p, std::initializer_list<const char*> needles);

// A configuration with the plugin switch on.
codegen::swift::EmitterConfig plugin_config();
codegen::swift::EmitterConfig pure_swift_config();

}  // namespace zek::swift_test
