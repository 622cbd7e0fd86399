#pragma once
// Errors that passes report as diagnostics, turned into the error that ends a compile: each
// goes to the compile's diagnostic handler, and the first, with its place in the source, is
// the text of the rejection.
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/error_chain.h"
#include "common/source_files.h"

namespace zek::driver {

// The text of the error a pass's diagnostic ends the run with.
using DescribeDiagnostic = std::function<std::string(const Diagnostic&)>;

namespace road {

// A diagnostic's message with its place in the source ("file:line:column") when it has one.
std::string with_place(const SourceFileMap* files, const Diagnostic& d);
// The describer that names each diagnostic's place in `files`, which it keeps alive.
inline DescribeDiagnostic placed_in(std::shared_ptr<const SourceFileMap> files) {
  return [files = std::move(files)](const Diagnostic& d) { return with_place(files.get(), d); };
}

// Nothing when `errors` is empty; otherwise every error is sent to the thread's diagnostic
// handler (when there is one) and the first, described, is the error returned.
std::expected<void, ErrorChain> refuse_with(const std::vector<Diagnostic>& errors, const DescribeDiagnostic& describe);

}  // namespace road
}  // namespace zek::driver
