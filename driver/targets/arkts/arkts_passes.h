#pragma once
// The ArkTS pass pipeline: the chain's state is made from the options, then every pass of the
// road runs over the whole module, one after the other, in the fixed order of one table of
// rows; the pipeline ends with dead-code elimination until an iteration changes nothing (see
// driver/road/dead_code.h). The ArkTS printer prints what it leaves.
//
//   arkts::ArkTsPassOptions options = arkts_pass_options(call_options);
//   if (auto r = run_arkts_passes(module, std::move(options), describe); !r) ... r.error() ...
#include <expected>
#include <functional>
#include <string>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "common/error_chain.h"
#include "chain/pass_chain.h"
#include "driver/road/pass_errors.h"
#include "loader/platform_env.h"
#include "records/options.h"
#include "transforms/arkts/pass_chain.h"

namespace zek::utils {
struct NotedNames;
}

namespace zek::driver {

// The pass options of one compile: the wrapper function's name and parameters, the
// automatic-import table (`autoImportExternals`) and a fresh hygiene mark for the
// dead-code elimination.
arkts::ArkTsPassOptions arkts_pass_options(const records::TargetOptions& options);

// The rows in run order, the hygiene-context reset and the dead-code elimination with the
// options' mark last. The state moves into the rows. With `names`, the last walk (the
// parentheses') notes the source-map names on its way.
PassChain build_arkts_pass_chain(arkts::ArkTsPassChain state, DescribeDiagnostic describe,
                                 utils::NotedNames* names = nullptr);

// The whole pipeline over one module (the chain), in the hygiene scope the thread holds. On failure
// (a module the wrapper cannot hold) the module is left as the failing pass found it and must
// not be printed.
std::expected<void, ErrorChain> run_arkts_passes(ast::Module& module, arkts::ArkTsPassOptions options,
                                                 const DescribeDiagnostic& describe,
                                                 utils::NotedNames* names = nullptr);
// The same with the environment's hygiene store installed for the run (a store of its own
// when the environment has none).
std::expected<void, ErrorChain> run_arkts_passes(loader::PlatformEnv& env, ast::Module& module,
                                                 arkts::ArkTsPassOptions options, const DescribeDiagnostic& describe,
                                                 utils::NotedNames* names = nullptr);

}  // namespace zek::driver
