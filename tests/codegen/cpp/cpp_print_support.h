#pragma once
// The C++ printer tests print trees the parser builds from a snippet: source in, C++ text out
// (with the source-map points and, for a print that fails, where it stopped).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "codegen/cpp/emitter.h"

namespace zek::cpp_test {

struct Printed {
  std::string text;  // the output, or "error: <message>" when printing failed
  std::vector<SourceMapEntry> entries;
  uint32_t start = 0;       // position of the source's first byte
  SourceSpan error_span;    // where a failed print stopped
};

using Prepare = std::function<void(ast::Module&)>;

// Parses `src` as a module (TypeScript syntax without the dialect's early errors; `jsx`
// switches JSX on) and prints it with its comments. `prepare` may change the tree first.
// A source without comments is also printed without a comment store, which must give the
// same text and points.
Printed print_module(std::string_view src, codegen::cpp::EmitterConfig config = {}, bool jsx = false,
                     const Prepare& prepare = {});
// The text alone.
std::string cpp(std::string_view src, bool jsx = false);
// Every item of the module printed in turn through one emitter (emit_module_item): the text
// of each alone (or "error: <message>") and the emitter's error_span after it.
std::vector<Printed> print_items(std::string_view src);

struct Case {
  const char* src;
  const char* want;
};
// Every case's source printed must be its `want`; a failure shows the text got as a C string
// literal.
void expect_cases(std::initializer_list<Case> cases, bool jsx = false);

// A namespace declaration statement `namespace <name>` with the body (none: no body), built
// as a pass would build it (the dialect reads no namespaces).
ast::ModuleItem namespace_item(const char* name, ast::Opt<ast::TsNamespaceContent> body);

// The position in the printed source of the first `needle` at or after the byte `from`.
uint32_t pos_of(const Printed& p, std::string_view src, std::string_view needle, size_t from = 0);
// Whether a point of position `pos` was recorded at the byte of the first `at` in the text.
bool has_point(const Printed& p, uint32_t pos, std::string_view at);

}  // namespace zek::cpp_test
