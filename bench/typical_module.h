#pragma once
// Fixture texts for the benchmarks, and the printers' benchmark module: the parser's typical application module repeated to a few
// megabytes, parsed once per process. The tree (about 18 bytes per source byte) is far larger
// than the caches, as a real bundle module's is.
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::bench {

inline std::string fixture_text(const char* name) {
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Whole copies of `unit`, one after another on lines of their own, up to `bytes` at least.
inline std::string repeated_text(const std::string& unit, size_t bytes) {
  std::string out;
  out.reserve(bytes + unit.size() + 1);
  while (out.size() < bytes) {
    out += unit;
    out += '\n';
  }
  return out;
}

// Whole copies of a fixture, one after another on lines of their own, up to `bytes` at least.
inline std::string repeated_fixture_text(const char* name, size_t bytes) {
  return repeated_text(fixture_text(name), bytes);
}

struct TypicalModule {
  std::shared_ptr<SourceFileMap> files;
  // Absent when the text did not parse cleanly.
  std::optional<ast::Module> module;
};

// `text` parsed as the typical module is: a TypeScript module with the dialect's switches on.
inline TypicalModule parse_large_module(std::string text) {
  TypicalModule out;
  out.files = std::make_shared<SourceFileMap>();
  auto file = out.files->new_source_file(SourceName::custom("large.ts"), std::move(text));
  if (!file) return out;
  const auto syntax = parser::SourceSyntax::typescript().with_switch(1, true).with_switch(3, true);
  std::vector<parser::Error> errors;
  auto parsed = parser::parse_module_source(**file, syntax, 9, nullptr, errors);
  if (parsed && errors.empty()) out.module = std::move(*parsed);
  return out;
}

// `bytes` of source, at least: whole copies of the fixture.
inline TypicalModule parse_typical_module(size_t bytes) {
  return parse_large_module(repeated_fixture_text("parser/typical_module.ts", bytes));
}

}  // namespace zek::bench
