#include "driver/targets/kotlin/kotlin_entries.h"

#include <filesystem>

#include <fmt/format.h>

#include "driver/road/output_writer.h"
#include "driver/targets/kotlin/kotlin_emit.h"
#include "loader/parse_source.h"
#include "transforms/common/declaration_files.h"
#include "utils/case_and_path.h"
#include "utils/module_idents.h"

namespace zek::driver {

using records::CodeOutput;
using records::FileOutput;
using records::KotlinOptions;
using records::TaskError;
using records::TaskResult;

KotlinPassOptions kotlin_pass_options(const KotlinOptions& options) {
  const auto& in = options.input;
  const auto& out = options.output;
  const auto& t = out.transform;
  KotlinPassOptions p;
  p.imports = out.imports;
  p.plugin_id = in.plugin_id;
  p.kvue_class_name_prefix = t.kvue_class_name_prefix;
  p.kiv_ext_api_providers = t.kiv_ext_api_providers;
  p.reactive_objects = t.reactive_objects;
  // A later artifact of the same package replaces an earlier one.
  for (const auto& a : t.kiv_modules_artifacts)
    if (!a.declaration.empty()) p.artifact_declarations.insert_or_assign(a.package, a.declaration);
  p.kiv_ext_api_provider_name = t.kiv_ext_api_provider_name;
  p.kiv_ext_api_provider_service = t.kiv_ext_api_provider_service;
  p.split = out.split;
  p.split_class = out.split_class;
  p.is_x = out.is_x;
  p.is_app = out.is_app;
  p.run_blocks = true;
  p.strip_exports = false;
  p.is_plugin = out.is_plugin;
  p.is_dom2 = out.is_dom2;
  p.is_js_driven = out.is_js_driven;
  p.is_module = out.is_module;
  p.param_default_value = t.param_default_value;
  p.constructor_invocation = t.constructor_invocation;
  p.disable_reactive_object = t.disable_reactive_object;
  p.reactive_all = t.reactive_all;
  p.remove_imports = out.remove_imports;
  p.obj_to_map = t.obj_to_map;
  p.vapor = options.vapor;
  p.enable_zek_number = t.enable_zek_number;
  p.enable_narrow_type = t.enable_narrow_type;
  p.enable_inline_reified = t.enable_inline_reified;
  return p;
}

TaskResult<CodeOutput> compile_kotlin(loader::PlatformEnv& env, const loader::SourceInput& source,
                                      const KotlinOptions& options, DiagnosticHandler& handler, CommentStore* comments,
                                      const KotlinPasses& passes, ast::Module* spent_tree) {
  const auto& in = options.input;
  const auto& out = options.output;
  loader::SyntaxSwitches sw;
  if (in.parse_options) {
    sw.tsx = in.parse_options->tsx;
    sw.no_early_errors = in.parse_options->no_early_errors;
    sw.allow_complex_union_type = in.parse_options->allow_complex_union_type;
    sw.allow_ts_lit_type = in.parse_options->allow_ts_lit_type;
  }
  HygieneGlobals local_hygiene;
  HygieneGlobals& hygiene = env.hygiene ? *env.hygiene : local_hygiene;
  auto module = loader::parse_source_file(hygiene, source.file, handler, comments, sw);
  if (!module) return std::unexpected(module.error());

  // A declaration file describes shapes: its variables typed by an object type and without a
  // value go before the passes see it.
  if (in.filename.ends_with(".d.ts")) {
    HygieneGlobals::Scope scope(hygiene);
    transforms::collect_export_decls(module->body);
  }

  KotlinPassOptions pass_options = kotlin_pass_options(options);
  if (auto r = passes(env, *module, out.package, pass_options); !r) return std::unexpected(r.error());

  bool want_map = !out.source_map.empty();
  utils::ModuleIdentCollector names;
  if (want_map)
    for (const auto& item : module->body) names.visit_module_item(item);

  KotlinEmitRequest request{
      .module = &*module,
      .files = source.map.get(),
      .comments = comments,
      .printer = {.disable_open_by_default = out.disable_open_by_default, .float_literals = options.vapor},
      .file_name = source.file->name().display(),
      .root = in.root,
      .inline_sources_content = out.inline_sources_content,
      .want_map = want_map,
      .names = want_map ? &names.names_by_pos : nullptr,
  };
  auto code = emit_kotlin_module(hygiene, request);
  if (spent_tree) *spent_tree = std::move(*module);
  return code;
}

namespace {

// `dir`, a "/" when needed, and `name` without a leading "/".
std::string join_under(const std::string& dir, std::string_view name) {
  while (name.starts_with('/')) name.remove_prefix(1);
  std::string path = dir;
  if (!path.empty() && !path.ends_with('/')) path += '/';
  path += name;
  return path;
}

// An empty extension removes it; a name without one gets "." and the extension.
std::string replace_extension(const std::string& path, const std::string& ext) {
  std::filesystem::path p(path);
  p.replace_extension(ext);
  return p.string();
}

}  // namespace

TaskResult<KotlinOutputPaths> kotlin_output_paths(const records::InputBaseOptions& input,
                                                  const records::OutputBaseOptions& output) {
  KotlinOutputPaths paths;
  if (output.out_filename && !output.out_filename->empty()) {
    paths.output_name = *output.out_filename;
    if (auto r = check_output_name(paths.output_name, "outFilename"); !r) return std::unexpected(r.error());
  } else {
    paths.output_name = utils::relative_path_between(input.root, input.filename);
    // An input outside `root` would name an output outside the output directory.
    if (paths.output_name.empty() || !check_output_name(paths.output_name, "output name"))
      return std::unexpected(TaskError::message(
          fmt::format("input file `{}` is not inside root `{}`: its output would be written outside the output "
                      "directory",
                      input.filename, input.root)));
  }
  paths.code_path = replace_extension(join_under(output.out_dir, paths.output_name), output.extname);
  if (!output.source_map.empty())
    paths.map_path = replace_extension(join_under(output.source_map, paths.output_name), output.extname + ".map");
  paths.reported_name = replace_extension(paths.output_name, output.extname);
  return paths;
}

TaskResult<FileOutput> to_kotlin_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                      const KotlinOptions& options, DiagnosticHandler& handler, CommentStore* comments,
                                      const KotlinPasses& passes, ast::Module* spent_tree) {
  auto paths = kotlin_output_paths(options.input, options.output);
  if (!paths) return std::unexpected(paths.error());
  auto code = compile_kotlin(env, source, options, handler, comments, passes, spent_tree);
  if (!code) return std::unexpected(code.error());
  const auto& out = options.output;
  ManifestWrite w;
  w.output_name = paths->reported_name;
  w.output = &*code;
  w.code_path = paths->code_path;
  w.map_path = paths->map_path;
  w.split = out.split;
  w.disable_split_manifest = out.disable_split_manifest;
  w.compiler_version = options.qvd_version;
  w.vapor = options.vapor;
  w.banner = out.banner;
  w.footer = out.footer;
  return update_kotlin_manifest(w);
}

}  // namespace zek::driver
