#pragma once
// The Kotlin pass pipeline: the chain of every pass that reshapes a parsed module for the
// Kotlin printer, as one table of rows (pass, gate, state) run top to bottom, each pass over
// the whole module before the next. The common passes sit between the Kotlin-only ones at
// fixed rows; which optional rows run follows from the compile's options.
//
//   auto r = run_kotlin_passes(env, module, out.package, kotlin_pass_options(options));
#include <optional>
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "driver/targets/common/module_prepare.h"
#include "driver/targets/kotlin/kotlin_entries.h"
#include "loader/platform_env.h"
#include "records/task_support.h"
#include "transforms/common/module_name_tables.h"

namespace zek::driver {

// The chain tables (chain/pass_chain.h, chain/census/census_chain.h), which only
// the units that build or run a table need whole.
class PassChain;
class CensusChain;
struct ModuleCensus;

// What the chain reads of the module's declarations: its class names and the type-literal
// members (starting from the import files' declarations).
using ModuleNamesRecord = ModuleNames;
using TypeLiteralTable = decltype(ModuleNamesRecord::object_types);

// Rewrites nullable unions in the module's types, then collects its name tables on top of
// the import files' declarations.
ModuleNamesRecord prepare_kotlin_module(ast::Module& module, TypeLiteralTable import_file_decls,
                                        ModuleCensus* census = nullptr);

// Whether the module declares the app class (the class-name prefix, then "App") of an app
// compile; never for a compile that is not an app's.
bool kotlin_app_found(const KotlinPassOptions& config, const ModuleNamesRecord& names);

// The type-literal declarations of the artifacts' declaration files, each under its package:
// "package.Name" -> the members. A file that cannot be read or parsed adds nothing and reports
// nothing (an artifact without its declarations still compiles).
TypeLiteralTable load_import_declarations(loader::PlatformEnv& env,
                                          const absl::flat_hash_map<Atom, Atom>& artifact_declarations);

// The rows run before the chain, whose gates and states read what they collect: one fused
// group that lowers parameter properties, rewrites nullable unions and collects the module's
// names into `names` and its census into `census` (see driver/targets/common/module_prepare.h).
PassChain build_kotlin_prepare_chain(loader::PlatformEnv& env, const KotlinPassOptions& options,
                                     ModuleNamesRecord& names, ModuleCensus& census);

// The rows in run order, each with its gate and its state taken from `options` and `names`;
// the last rows are the fused group that gives functions their result types and finishes
// what Kotlin reads (see kotlin_finish.h). The rows, their gates and reaches and their passes'
// first state come from a plan made once for the options (all but finish_names) and kept
// for the calls after (see kotlin_chain_plans_kept); a row's pass is made only when the row
// runs.
CensusChain build_kotlin_pass_chain(const KotlinPassOptions& options, ModuleNamesRecord&& names);

// How many plans of the chain above are kept, for the options of the calls that used them
// last: at most kKotlinChainPlansKept.
inline constexpr size_t kKotlinChainPlansKept = 4;
size_t kotlin_chain_plans_kept();

// The whole pipeline over one module: package name, then the two tables above. On failure
// the module is half rewritten and must not be printed.
records::TaskResult<void> run_kotlin_passes(loader::PlatformEnv& env, ast::Module& module, const std::string& package,
                                            const KotlinPassOptions& options);

}  // namespace zek::driver
