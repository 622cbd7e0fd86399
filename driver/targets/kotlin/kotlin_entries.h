#pragma once
// The Kotlin road's two entries: `compile_kotlin` (source file -> Kotlin text, hash and map)
// and `to_kotlin_file` (the same, written below the output directory with the manifest).
// Both take the pass pipeline as a function, so the road runs with whatever pipeline the
// caller plugs in.
#include <functional>
#include <optional>
#include <string>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "driver/road/road.h"
#include "loader/platform_env.h"
#include "records/options.h"
#include "records/results.h"
#include "records/task_support.h"
#include "transforms/common/pass_options.h"

namespace zek::utils {
struct NotedNames;
}

namespace zek::driver {

// What a single-file or bundle compile hands to the Kotlin pass pipeline: the options every
// road reads, and the Kotlin road's own.
struct KotlinChainOptions : transforms::PassOptions {
  std::vector<std::string> extra_imports;  // empty on the single-file road
  std::string callback_class = "ZEKCallback";
  std::string json_object_class = "ZEKJSONObject";
  std::optional<records::AtomListList> kiv_ext_api_providers;
  records::AtomSet reactive_objects;
  tsl::ordered_map<Atom, Atom> extra_map;  // empty on the single-file road
  // A package name -> the path of its declaration file, from kivModulesArtifacts.
  absl::flat_hash_map<Atom, Atom> artifact_declarations;
  bool split = false;
  bool split_class = false;
  bool is_x = false;
  bool run_blocks = true;
  bool is_js_driven = false;
  bool is_module = false;
  bool constructor_invocation = false;
  bool disable_reactive_object = false;
  bool reactive_all = false;
  bool obj_to_map = false;
  bool vapor = false;
  bool enable_zek_number = false;
  bool enable_inline_reified = false;
  bool operator==(const KotlinChainOptions&) const = default;
};

// The above, and where one call's finish walk notes the source-map names of the tree it
// leaves (see kotlin_finish.h); none where no map is made. Calls whose options differ only
// in that share a chain's plan (see kotlin_passes.h).
struct KotlinPassOptions : KotlinChainOptions {
  utils::NotedNames* finish_names = nullptr;
};

KotlinPassOptions kotlin_pass_options(const records::KotlinOptions& options);

// The Kotlin pass pipeline: rewrites the module in place for the given package.
using KotlinPasses = std::function<records::TaskResult<void>(loader::PlatformEnv&, ast::Module&,
                                                             const std::string& package, const KotlinPassOptions&)>;

// A package the Kotlin text can name: identifiers joined by "." (or none, the empty text).
records::TaskResult<void> check_kotlin_package(std::string_view package);

// The compile road's record for one Kotlin call, with `passes` as its chain; both outlive it.
road::RoadTraits kotlin_road(const records::KotlinOptions& options, const KotlinPasses& passes);

// With `spent_tree` given, the syntax tree is moved there once the code is made, for the caller
// to free when it suits it, instead of being freed here.
records::TaskResult<records::CodeOutput> compile_kotlin(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                        const records::KotlinOptions& options,
                                                        DiagnosticHandler& handler, CommentStore* comments,
                                                        const KotlinPasses& passes,
                                                        ast::Module* spent_tree = nullptr);

// Where a file compile's output goes (an empty outFilename falls back to the derived name).
using KotlinOutputPaths = road::OutputPaths;
records::TaskResult<KotlinOutputPaths> kotlin_output_paths(const records::InputBaseOptions& input,
                                                           const records::OutputBaseOptions& output);

records::TaskResult<records::FileOutput> to_kotlin_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                                        const records::KotlinOptions& options,
                                                        DiagnosticHandler& handler, CommentStore* comments,
                                                        const KotlinPasses& passes,
                                                        ast::Module* spent_tree = nullptr);

}  // namespace zek::driver
