#pragma once
// The Kotlin printer tests print trees the parser builds from a snippet: source in, Kotlin
// text out (with the source-map points when asked for).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "codegen/kotlin/emitter.h"

namespace zek::kotlin_test {

struct Printed {
  std::string text;          // the output, or "error: <message>" when printing failed
  std::vector<SourceMapEntry> entries;
  std::string source;        // the parsed text
  uint32_t start = 0;        // position of the source's first byte
};

// Parses `src` as a module (TypeScript syntax; `jsx` switches JSX on) and prints it, its
// comments included. `prepare` may change the tree or the emitter's flags first.
Printed print_module(std::string_view src, codegen::kotlin::EmitterConfig config = {}, bool jsx = false,
                     const std::function<void(ast::Module&, codegen::kotlin::KotlinEmitter&)>& prepare = {});
// The text alone, each line's trailing line feed kept.
std::string kotlin(std::string_view src, codegen::kotlin::EmitterConfig config = {}, bool jsx = false);
// Prints one expression parsed from `src`.
std::string kotlin_expr(std::string_view src, codegen::kotlin::EmitterConfig config = {}, bool jsx = false);

}  // namespace zek::kotlin_test
