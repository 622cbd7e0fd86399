#pragma once
// The worker-thread half of parse(): parse one registered source under a diagnostic handler
// of its own and return the module as syntax-tree JSON, or the failure with the rendered
// diagnostics (graphical text, or the first JSON error record when errorFormat is "json").
#include <cstddef>
#include <string>

#include "loader/platform_env.h"
#include "records/error_reporters/graphical.h"
#include "records/options.h"
#include "records/result_buffers.h"
#include "records/result_text.h"
#include "records/task_support.h"

namespace zek::binding {

using loader::PlatformEnv;
using loader::SourceInput;
using records::EngineText;
using records::ParseOptions;
using records::TaskResult;

// The colour of the report is decided here, from `noColor` and the environment as it is now.
TaskResult<std::string> run_parse(const SourceInput& source, const ParseOptions& options, PlatformEnv& env);
// The same JSON text in the form a JavaScript string keeps it in (ASCII, Latin-1 or UTF-16),
// made as it is written; the report has the colour the call chose when it was made.
TaskResult<EngineText> run_parse_for_engine(const SourceInput& source, const ParseOptions& options,
                                            PlatformEnv& env, const records::RendererSettings& colour);

}  // namespace zek::binding
