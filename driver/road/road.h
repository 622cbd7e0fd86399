#pragma once
// The compile road every target runs on. `compile`: parse, the declaration-file step, the
// target's pass chain (every step between the two is a row of it), the print with its hash
// and source map.
// `to_file`: the output paths, `compile`, then the code, map and manifest files.
//
// Adding a road for a target:
//   1. In driver/targets/<target>/, a function that fills a RoadTraits for one call from the
//      target's options: its parser switches, its declaration-file step (or none), `passes`
//      (builds the target's pass options from the call's options and runs its chain rows),
//      `print` (emit_module_text of driver/road/emit_text.h with the
//      target's emitter and what it prints around the items) and its empty-outFilename rule.
//   2. The chain rows, in driver/targets/<target>/.
//   3. The task entries in driver/entries/ call road::compile or road::to_file with them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "driver/road/emit_text.h"
#include "loader/parse_source.h"
#include "loader/platform_env.h"
#include "records/leftovers.h"
#include "records/options.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver::road {

// What an `outFilename` given as the empty text means.
enum class EmptyOutFilename : uint8_t {
  // The name is derived from the input's path, as when the option is absent.
  Derive,
  // The call is refused: an empty name names no file.
  Refuse,
};

using ModuleStep = std::function<records::TaskResult<void>(loader::PlatformEnv&, ast::Module&)>;
using PrintStep = std::function<records::TaskResult<records::CodeOutput>(HygieneGlobals&, const EmitRequest&)>;

struct RoadTraits {
  loader::SyntaxSwitches switches;
  // Run over a module read from a declaration file (a name ending in ".d.ts") before the
  // passes, under the environment's hygiene; none where such a file compiles like any other.
  void (*declarations)(ast::Module&, CommentStore*) = nullptr;
  ModuleStep passes;
  // For a road whose last walk over the finished tree can note the source-map names on its
  // way (see utils::ModuleIdentCollector): run in place of `passes` when a map is wanted, with
  // the table to fill; true when the table holds the names then, and the road takes no walk
  // of its own for them. None: the road always reads them with a walk of its own.
  std::function<records::TaskResult<bool>(loader::PlatformEnv&, ast::Module&, SourceMapNames&)> passes_noting_names;
  PrintStep print;
  EmptyOutFilename empty_out_filename = EmptyOutFilename::Refuse;
};

// The parser switches a road reads from the `parseOptions` of its input (all off when absent);
// `lenient` turns on imports without specifiers and object literals without accessors.
loader::SyntaxSwitches switches_from(const records::InputBaseOptions& input, bool lenient);

struct Call {
  loader::PlatformEnv& env;
  const loader::SourceInput& source;
  const records::TargetOptions& options;
  DiagnosticHandler& handler;
  CommentStore* comments = nullptr;
  // When given, the syntax tree is moved there once the code is made, for the caller to free
  // when it suits it, instead of being freed here.
  ast::Module* spent_tree = nullptr;
};

records::TaskResult<records::CodeOutput> compile(const RoadTraits& traits, const Call& call);
records::TaskResult<records::FileOutput> to_file(const RoadTraits& traits, const Call& call);

// Where a file compile's output goes. The name is `outFilename` when given (see
// EmptyOutFilename), else the input's path relative to `root`. Every option-made part is
// checked before anything is read or written: no NUL in any path option, an extension
// without a separator or "..", a name neither empty nor the manifest's, and paths that stay
// inside the output and map directories.
struct OutputPaths {
  std::string output_name;
  std::string code_path;
  std::optional<std::string> map_path;
  std::string reported_name;
};
records::TaskResult<OutputPaths> output_paths(const records::InputBaseOptions& input,
                                              const records::OutputBaseOptions& output, EmptyOutFilename empty);
// Writes the code, its map and the manifest entry where `paths` says (what a file compile and a
// bundle both end with).
records::TaskResult<records::FileOutput> write_output(const OutputPaths& paths, const records::CodeOutput& code,
                                                      const records::TargetOptions& options);

// What a compile leaves: its tree and the comments read with it.
struct CompileLeftovers final : records::Leftovers {
  ast::Module tree;
  std::unique_ptr<CommentStore> comments;
};

// Runs `compile(comments, spent_tree)` with a comment store of the call's own when
// `with_comments` (nothing of one call's source reaches another's output). With `left` given
// and the compile done, the tree and the store go there.
template <class F>
auto compile_leaving(bool with_comments, std::unique_ptr<records::Leftovers>* left, F&& compile) {
  auto kept = std::make_unique<CompileLeftovers>();
  if (with_comments) kept->comments = std::make_unique<CommentStore>();
  auto out = compile(kept->comments.get(), left ? &kept->tree : nullptr);
  if (left && out) *left = std::move(kept);
  return out;
}

}  // namespace zek::driver::road
