#pragma once
// The Swift pass pipeline: the module's nullable unions become optional types and its
// declarations are indexed, the chain's state is made from the options and that index, and
// then every pass of the road runs over the module, one after the other, in the fixed order
// of one table of rows (pass, gate, state); a row that says what its pass reaches is walked
// only over the items that hold what the pass acts on. The Swift printer prints what it leaves.
//
//   swift::SwiftTransformOptions options = ...;   // callbackClassName always set
//   if (auto r = run_swift_passes(module, std::move(options)); !r) ... r.error() ...
//
// Rows whose pass is not built yet keep their place: one the options turn on fails the run
// before any pass has touched the module ("<row> is not available in this build"); one that
// always runs is passed over.
#include <expected>

#include "ast/nodes.h"
#include "common/error_chain.h"
#include "chain/census/census_chain.h"
#include "chain/pass_chain.h"
#include "driver/road/pass_errors.h"
#include "loader/platform_env.h"
#include "transforms/swift/chain_state.h"
#include "utils/noted_names.h"

namespace zek::driver {

// The rows run before the chain, whose states read the index they fill: one fused group in
// which parameter properties become stored properties, the module's nullable unions become
// optional types (at any depth of every type) and its declarations are indexed into `index`
// (see driver/targets/common/module_prepare.h): the exported aliases, object types and
// function-type aliases the chain reads. With `census`, the census of the module's items as
// the walk leaves them is taken into it, for the chain to start from
// (CensusChain::use_first_census).
PassChain build_swift_prepare_chain(swift::DeclIndex& index, ModuleCensus* census = nullptr);

// The rows in run order, each with its gate and the state the chain's record gives it. The
// record's tables move into the rows. A pass's error is described by `describe` (its message
// alone when not given). A row that says what its pass reaches is walked only over the module
// items that pass could change (see CensusChain).
// With `names`, the chain's last walk over the finished tree (the refusal of the forms Swift
// has no text for) notes the source map's names on its way; a default export given a name
// after it leaves them unnoted.
// The rows, their gates and reaches and their passes' first state come from a plan made once
// for the state's switches (see swift::SwiftChainSwitches) and kept for the calls after (see
// swift_chain_plans_kept); a row's pass is made only when the row runs, and those of the rows
// that read the index or the describer are made for this call.
CensusChain build_swift_pass_chain(swift::SwiftPassChain state, DescribeDiagnostic describe = {},
                                   utils::NotedNames* names = nullptr);

// How many plans of the chain above are kept, for the switches of the calls that used them
// last: at most kSwiftChainPlansKept.
inline constexpr size_t kSwiftChainPlansKept = 4;
size_t swift_chain_plans_kept();

// The whole pipeline over one module, in the hygiene scope the thread holds. On failure the
// module is half rewritten (or, for an unbuilt pass the options turn on, untouched) and must
// not be printed.
std::expected<void, ErrorChain> run_swift_passes(ast::Module& module, swift::SwiftTransformOptions options,
                                                 const DescribeDiagnostic& describe = {},
                                                 utils::NotedNames* names = nullptr);
// The same with the environment's hygiene store installed for the run (a store of its own
// when the environment has none).
std::expected<void, ErrorChain> run_swift_passes(loader::PlatformEnv& env, ast::Module& module,
                                                 swift::SwiftTransformOptions options,
                                                 const DescribeDiagnostic& describe = {},
                                                 utils::NotedNames* names = nullptr);

}  // namespace zek::driver
