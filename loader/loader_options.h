#pragma once
// What the module loader reads of a bundle task's options: the task copies them in once,
// before it builds the bundler, and every load only reads them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/ops.h"
#include "common/atom.h"
#include "common/hygiene.h"
#include "records/error_reporters/graphical.h"
#include "transforms/common/auto_imports.h"
#include "transforms/common/import_paths.h"
#include "transforms/optimization/global_inlining.h"

namespace zek::records {
struct TargetOptions;
}
namespace zek::transforms {
class ClassPositions;
}

namespace zek::loader {

struct LoaderOptions {
  // Base directory of the relative paths the loader computes.
  std::string root;
  // The bundle's entry file, and the text to use for it instead of reading it.
  std::string filename;
  std::optional<std::string> file_content;
  // The parser switches the parse options carry.
  bool tsx = false;
  bool no_early_errors = false;
  bool allow_complex_union_type = false;
  bool allow_ts_lit_type = false;
  // "json" selects one JSON record per diagnostic; anything else the graphical text, rendered
  // with these settings (the call's, set by the bundle task; plain text when left as they are).
  std::optional<std::string> error_format;
  records::RendererSettings colour;

  std::optional<opt::GlobalPassOption> globals;
  std::vector<Atom> kiv_modules;
  std::optional<Atom> kiv_modules_prefix;
  std::optional<std::string> plugin_id;
  transforms::ImportAliasTable paths;
  // The task's mode: "production" leaves out source positions and console locations.
  std::string mode;
  std::string out_dir;
  // `outFilename` when given and not empty, else the entry's path relative to `root`.
  std::string output_file;
  std::optional<absl::flat_hash_set<std::string>> drop_imports;
  bool log_filename = false;
  transforms::AutoImportTable auto_imports;
  std::vector<Atom> manual_pure_functions;
  bool no_side_effects = false;
  ast::TargetLanguage target = ast::TargetLanguage::Kotlin;
  // What the component passes read: page paths, class naming, the split output and the native
  // element model.
  std::vector<std::string> kiv_x_pages;
  std::string package;
  std::string extname;
  bool is_x = false;
  bool is_single_thread = false;
  bool split = false;
  std::optional<std::string> kvue_class_name_prefix;
  std::optional<std::string> kvue_gen_default_as;
  bool kvue_class_name_only_basename = false;
  // The bundler's CommonJS switch (its `require` option): with it a ".json" file loads as a
  // CommonJS module, without it as an ES module with the value as its default export.
  bool commonjs = false;
  // Made once per task in the environment's hygiene store.
  HygieneMark unresolved_mark;
  // Set by a road that adds the classes' position methods after its own passes: the loads
  // record the positions there instead of adding the methods.
  std::shared_ptr<transforms::ClassPositions> class_positions;

  bool json_errors() const { return error_format && *error_format == "json"; }
};

// The loader's copy of a bundle task's options, for `target`, with the task's unresolved mark.
LoaderOptions make_loader_options(const records::TargetOptions& options, ast::TargetLanguage target,
                                  HygieneMark unresolved_mark);

}  // namespace zek::loader
