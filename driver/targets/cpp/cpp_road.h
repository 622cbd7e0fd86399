#pragma once
// The C++ road: four passes (null unions stripped, module items lowered, shared block vectors,
// CSS enum access), dead-code elimination (always for a file, on request for code; it keeps
// what the module exported and what may have effects), the refusal of every form that has no
// C++ text, and the C++ printer. `toCppCode` gives the bare text: no map, no comments, fixed
// parser switches.
#include <memory>
#include <string>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "chain/pass_chain.h"
#include "driver/road/pass_errors.h"
#include "driver/road/road.h"
#include "loader/platform_env.h"
#include "records/options.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver {

// The rows in run order: the passes always run, the hygiene-context reset and the dead-code
// elimination after them when `optimize`; with `refuse`, last, the refusal of what has no C++
// text, each form refused described by it.
PassChain build_cpp_pass_chain(bool optimize, DescribeDiagnostic refuse = {});

// The chain over one module, in the environment's hygiene.
records::TaskResult<void> run_cpp_passes(ast::Module& module, bool optimize, DescribeDiagnostic refuse = {});

// The compile road's record for one C++ call; its chain ends with dead-code elimination when
// `optimize`, and with the refusal of what has no C++ text, placed in `files`.
road::RoadTraits cpp_road(const records::TargetOptions& options, bool optimize,
                          std::shared_ptr<const SourceFileMap> files);

// The C++ print of a module the passes rewrote, with hash and (when asked for) map.
records::TaskResult<records::CodeOutput> emit_cpp_module(HygieneGlobals& hygiene, const EmitRequest& r);

records::TaskResult<records::FileOutput> to_cpp_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                     const records::CppOptions& options, DiagnosticHandler& handler,
                                                     CommentStore* comments, ast::Module* spent_tree = nullptr);

records::TaskResult<std::string> compile_cpp_text(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                  bool treeshake, DiagnosticHandler& handler);

}  // namespace zek::driver
