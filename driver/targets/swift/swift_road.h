#pragma once
// The Swift road on the compile skeleton: lenient parser switches, the declaration-file steps
// (the exported shape variables go, and with comments kept the null part of a Map's value type
// in interfaces), the Swift pass chain and the Swift printer. The road never gives the module a
// package name: the `package` option only reaches the chain. An `outFilename` given as the
// empty text is refused, since it names no file.
#include "ast/nodes.h"
#include "codegen/swift/emitter.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "driver/road/emit_text.h"
#include "driver/road/road.h"
#include "loader/platform_env.h"
#include "records/options.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver {

// The printer's settings the options give.
codegen::swift::EmitterConfig swift_emitter_config(const records::OutputBaseOptions& output);

// The Swift print of a module the passes rewrote, with hash and (when asked for) map.
records::TaskResult<records::CodeOutput> emit_swift_module(HygieneGlobals& hygiene, const EmitRequest& r,
                                                           const codegen::swift::EmitterConfig& config);

// The compile road's record for one Swift call; `options` outlives it. A pass's error names
// its place in `source`.
road::RoadTraits swift_road(const records::SwiftOptions& options, const loader::SourceInput& source);

// With `spent_tree` given, the syntax tree is moved there once the code is made, for the caller
// to free when it suits it, instead of being freed here.
records::TaskResult<records::CodeOutput> compile_swift(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                       const records::SwiftOptions& options,
                                                       DiagnosticHandler& handler, CommentStore* comments,
                                                       ast::Module* spent_tree = nullptr);

records::TaskResult<records::FileOutput> to_swift_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                       const records::SwiftOptions& options,
                                                       DiagnosticHandler& handler, CommentStore* comments,
                                                       ast::Module* spent_tree = nullptr);

}  // namespace zek::driver
