/*
 * Turns one fuzz input into a parse and sorts what comes back. Rejected options, rejected source
 * and finished JSON are ordinary outcomes, returned in RunOutcome. An error whose message starts
 * with "failed to handle", or a standard exception that reaches the outer catch, goes to
 * finding(), which aborts. The environment is built anew in each call.
 */
#include "tools/fuzz/parse_target.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "binding/host/parse_task.h"
#include "common/comments.h"
#include "common/hygiene.h"
#include "loader/platform_env.h"
#include "parser/entries.h"
#include "records/options.h"
#include "records/task_support.h"

namespace zek::fuzz {

namespace {

// An internal failure on any input is a finding: it ends the run loudly so that the driver
// keeps the input (the host would see a "failed to handle" rejection instead of a crash, but
// no input should get there).
[[noreturn]] void finding(std::string_view what) {
  // The view need not end in NUL, so its length is passed as the precision, which printf takes as
  // an int.
  std::fprintf(stderr, "fuzz finding: %.*s\n", static_cast<int>(what.size()), what.data());
  std::abort();
}

// noColor is always written first, so each later option can bring its own leading comma. Bits 5 (1
// + 4) give {"noColor":true,"tsx":true,"comments":true}.
std::string options_from_bits(uint8_t bits) {
  std::string o = "{\"noColor\":true";
  if (bits & mode::kTsx) o += ",\"tsx\":true";
  if (bits & mode::kJsonErrors) o += ",\"errorFormat\":\"json\"";
  if (bits & mode::kComments) o += ",\"comments\":true";
  if (bits & mode::kNoEarlyErrors) o += ",\"noEarlyErrors\":true";
  return o + "}";
}

// Results and errors are dropped: these parses matter only if they crash or throw, and the
// caller's catch turns a standard exception into a finding.
void run_other_entries(std::string_view source, bool tsx) {
  using namespace zek::parser;
  SourceSyntax ts = SourceSyntax::typescript().with_switch(1, true).with_switch(0, tsx);
  for (SourceSyntax syntax : {ts, SourceSyntax::plain().with_switch(0, tsx)}) {
    SourceFile file(SourceName::anon(), std::string(source), SourcePos(1));
    CommentStore comments;
    std::vector<Error> errors;
    (void)parse_script_source(file, syntax, 9, &comments, errors);
    errors.clear();
    (void)parse_expr_source(file, syntax, 9, &comments, errors);
  }
}

}  // namespace

RunOutcome run_parse_input(const uint8_t* data, size_t size) {
  RunOutcome out;
  if (size == 0) return out;
  const uint8_t bits = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string options_text;
  std::string_view source = rest;
  if (bits & mode::kOptionsFromInput) {
    size_t nul = rest.find('\0');
    options_text = std::string(rest.substr(0, nul));
    // Without a NUL, all of the text is options and the source is empty. The test is needed
    // because npos + 1 wraps to 0, which would make the options text the source as well.
    source = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
  } else {
    options_text = options_from_bits(bits);
  }
  out.source_bytes = source.size();
  try {
    auto options = records::read_parse_options(options_text);
    if (!options) {
      std::string text = options.error().text();
      out.output_bytes = text.size();
      out.first_line = text.substr(0, text.find('\n'));
      return out;
    }
    loader::PlatformEnv env;
    env.sources = std::make_unique<loader::EnvSourceMaps>([] { return nullptr; });
    env.hygiene = std::make_shared<HygieneGlobals>();
    auto result = records::run_guarded([&]() -> records::TaskResult<std::string> {
      auto input = loader::register_source(env, options->filename, std::string(source));
      if (!input) return std::unexpected(records::TaskError::message(std::move(input.error())));
      return binding::run_parse(*input, *options, env);
    });
    if (result) {
      out.parsed = true;
      out.output_bytes = result->size();
    } else {
      records::CallError error = records::to_call_error(result.error());
      if (error.message.starts_with("failed to handle")) finding(error.message);
      out.output_bytes = error.message.size();
      out.first_line = error.message.substr(0, error.message.find('\n'));
    }
    // Reached after a rejected parse too, but not after rejected options. The kTsx bit counts here
    // even when the options came from the input.
    if (bits & mode::kOtherEntries) run_other_entries(source, bits & mode::kTsx);
  } catch (const std::exception& e) {
    finding(e.what());
  }
  return out;
}

}  // namespace zek::fuzz
