#pragma once
// The ArkTS road: no declaration-file step (a ".d.ts" input compiles like any other), the
// ArkTS pass pipeline ending in dead-code elimination, and the ArkTS printer (the JavaScript
// printer with ArkTS's own forms) with its default configuration. An empty `outFilename` is
// refused: it names no file.
#include "ast/nodes.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "driver/road/road.h"
#include "loader/platform_env.h"
#include "records/options.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver {

// The compile road's record for one ArkTS call on `source` (a refusal of the passes names
// the place in it).
road::RoadTraits arkts_road(const records::TargetOptions& options, const loader::SourceInput& source);

// The ArkTS print of a module the passes rewrote, with hash and (when asked for) map.
records::TaskResult<records::CodeOutput> emit_arkts_module(HygieneGlobals& hygiene, const EmitRequest& r);

records::TaskResult<records::CodeOutput> compile_arkts(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                       const records::ArkTSOptions& options,
                                                       DiagnosticHandler& handler, CommentStore* comments,
                                                       ast::Module* spent_tree = nullptr);

records::TaskResult<records::FileOutput> to_arkts_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                       const records::ArkTSOptions& options,
                                                       DiagnosticHandler& handler, CommentStore* comments,
                                                       ast::Module* spent_tree = nullptr);

}  // namespace zek::driver
