#pragma once
// One run of the parser on fuzzed bytes: what the fuzz driver calls for every input and what
// the regression test replays for every saved finding.
//
// The first byte chooses how the rest is read (see the bits below); with `kOptionsFromInput`
// the text up to the first NUL byte is the options JSON of parse() and the text after it the
// source, otherwise the options are made from the other bits.
#include <cstddef>
#include <cstdint>
#include <string>

namespace zek::fuzz {

namespace mode {
inline constexpr uint8_t kTsx = 1;
inline constexpr uint8_t kJsonErrors = 2;
inline constexpr uint8_t kComments = 4;
inline constexpr uint8_t kNoEarlyErrors = 8;
inline constexpr uint8_t kOptionsFromInput = 16;
// Also parse the source as a script and as a lone expression, in TypeScript and plain syntax.
inline constexpr uint8_t kOtherEntries = 32;
}  // namespace mode

// What a run gave; the regression test checks these, the driver ignores them.
struct RunOutcome {
  bool parsed = false;       // parse() produced syntax-tree JSON
  size_t output_bytes = 0;   // the JSON, or the rendered error text
  size_t source_bytes = 0;
  std::string first_line;    // the first line of the error text (empty when parsed)
};

// Runs parse()'s worker half (options, parse, JSON or rendered errors) and, when asked, the
// other parse entries. Never throws: an internal failure is a finding and aborts.
RunOutcome run_parse_input(const uint8_t* data, size_t size);

}  // namespace zek::fuzz
