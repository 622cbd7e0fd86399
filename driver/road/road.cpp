#include "driver/road/road.h"

#include <filesystem>

#include <fmt/format.h>

#include "ast/node_pool.h"
#include "common/kept_memory.h"
#include "driver/road/dead_code.h"
#include "driver/road/output_writer.h"
#include "driver/road/pass_errors.h"
#include "transforms/common/cyclic_bases.h"
#include "utils/case_and_path.h"
#include "utils/module_idents.h"
#include "visit/visitors.h"

namespace zek::driver::road {

namespace fs = std::filesystem;
using records::CodeOutput;
using records::FileOutput;
using records::TaskError;
using records::TaskResult;

loader::SyntaxSwitches switches_from(const records::InputBaseOptions& input, bool lenient) {
  loader::SyntaxSwitches sw;
  sw.allow_import_without_specifiers = lenient;
  sw.no_getter_or_setter_prop = lenient;
  if (input.parse_options) {
    sw.tsx = input.parse_options->tsx;
    sw.no_early_errors = input.parse_options->no_early_errors;
    sw.allow_complex_union_type = input.parse_options->allow_complex_union_type;
    sw.allow_ts_lit_type = input.parse_options->allow_ts_lit_type;
  }
  return sw;
}

namespace {

// Sources from this size up have the C library's heap trimmed once their passes are done.
constexpr size_t kTrimAfterPassesFrom = size_t{1} << 20;

}  // namespace

TaskResult<CodeOutput> compile(const RoadTraits& traits, const Call& call) {
  const auto& in = call.options.input;
  const auto& out = call.options.output;
  HygieneGlobals local_hygiene;
  HygieneGlobals& hygiene = call.env.hygiene ? *call.env.hygiene : local_hygiene;
  auto module = loader::parse_source_file(hygiene, call.source.file, call.handler, call.comments, traits.switches);
  if (!module) return std::unexpected(module.error());
  // A class or interface that is its own base means nothing in any target. A module whose text
  // never says `extends` names no base: the walk is left out. The text is searched from the
  // word's "x", a letter code seldom holds, which leaves the search few places to try.
  if (call.source.file->text().find("xtends") != std::string_view::npos)
    if (auto r = refuse_with(transforms::refuse_cyclic_bases(module->body), placed_in(call.source.map)); !r)
      return std::unexpected(std::move(r.error()));

  // A declaration file describes shapes: its variables typed by an object type and without a
  // value go before the passes see it.
  if (traits.declarations && in.filename.ends_with(".d.ts")) {
    HygieneGlobals::Scope scope(hygiene);
    traits.declarations(*module, call.comments);
  }

  const bool want_map = !out.source_map.empty();
  utils::ModuleIdentCollector names;
  bool names_noted = false;
  {
    HygieneGlobals::Scope scope(hygiene);
    ast::RecycledNodes recycled;
    TaskResult<bool> r = false;
    if (want_map && traits.passes_noting_names) r = traits.passes_noting_names(call.env, *module, names.names_by_pos);
    else if (auto done = traits.passes(call.env, *module); !done) r = std::unexpected(std::move(done.error()));
    if (!r) {
      // A walk stopped for depth names where it stopped.
      visit::name_walk_stop(r.error(), call.source.map.get());
      return std::unexpected(std::move(r.error()));
    }
    names_noted = *r;
  }
  // Tables the passes kept for the next call would stay through the print (see dead_code.h).
  drop_large_dead_code_tables();
  // What the passes of a large module freed of the C library's heap would stay beside its tree
  // through the print, which writes into a block of its own.
  if (call.source.file->text().size() >= kTrimAfterPassesFrom) trim_heap_soon();

  if (want_map && !names_noted) {
    // What the passes noted before they changed a name is of no use.
    names.names_by_pos = utils::NamesByPos();
    names.collect(*module);
  }

  EmitRequest request{
      .module = &*module,
      .files = call.source.map.get(),
      .comments = call.comments,
      .file_name = call.source.file->name().display(),
      .root = in.root,
      .inline_sources_content = out.inline_sources_content,
      .want_map = want_map,
      .names = want_map ? &names.names_by_pos : nullptr,
  };
  auto code = traits.print(hygiene, request);
  if (call.spent_tree) *call.spent_tree = std::move(*module);
  return code;
}

TaskResult<FileOutput> to_file(const RoadTraits& traits, const Call& call) {
  const auto& out = call.options.output;
  auto paths = output_paths(call.options.input, out, traits.empty_out_filename);
  if (!paths) return std::unexpected(paths.error());
  auto code = compile(traits, call);
  if (!code) return std::unexpected(code.error());
  return write_output(*paths, *code, call.options);
}

TaskResult<FileOutput> write_output(const OutputPaths& paths, const CodeOutput& code,
                                  const records::TargetOptions& options) {
  const auto& out = options.output;
  ManifestWrite w;
  w.output_name = paths.reported_name;
  w.output = &code;
  w.code_path = paths.code_path;
  w.map_path = paths.map_path;
  w.split = out.split;
  w.disable_split_manifest = out.disable_split_manifest;
  w.compiler_version = options.qvd_version;
  w.vapor = options.vapor;
  w.banner = out.banner;
  w.footer = out.footer;
  return update_manifest(w);
}

namespace {

std::unexpected<TaskError> refused(std::string text) { return std::unexpected(TaskError::message(std::move(text))); }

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
  fs::path p(path);
  p.replace_extension(ext);
  return p.string();
}

// Whether `path` names something below `dir`, read on the written components (what a
// symbolic link inside `dir` leads to is the directory owner's choice).
bool stays_inside(const std::string& dir, const std::string& path) {
  fs::path base = fs::path(dir.empty() ? "." : dir).lexically_normal();
  fs::path rel = fs::path(path).lexically_normal().lexically_relative(base);
  if (rel.empty()) return false;
  auto first = rel.begin();
  return *first != ".." && *first != "." && !rel.is_absolute();
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

}  // namespace

TaskResult<OutputPaths> output_paths(const records::InputBaseOptions& input, const records::OutputBaseOptions& output,
                                     EmptyOutFilename empty) {
  // A NUL would end the path at the system call: a file other than the named one would be
  // read or written.
  const std::pair<std::string_view, const std::string*> path_options[] = {
      {"filename", &input.filename}, {"root", &input.root},         {"outDir", &output.out_dir},
      {"sourceMap", &output.source_map}, {"extname", &output.extname},
      {"outFilename", output.out_filename ? &*output.out_filename : nullptr}};
  for (const auto& [what, value] : path_options)
    if (value && value->find('\0') != std::string::npos)
      return refused(fmt::format("option `{}` holds a NUL byte, which no path can hold", what));
  if (output.extname.find('/') != std::string::npos || output.extname.find('\\') != std::string::npos ||
      output.extname.find("..") != std::string::npos)
    return refused(fmt::format("extname `{}` holds a path separator or \"..\": an extension names no directory",
                               output.extname));

  OutputPaths paths;
  const bool given = output.out_filename && (!output.out_filename->empty() || empty == EmptyOutFilename::Refuse);
  if (given) {
    paths.output_name = *output.out_filename;
    if (blank(paths.output_name))
      return refused(fmt::format("outFilename `{}` is empty: it names no output file", paths.output_name));
    if (auto r = check_output_name(paths.output_name, "outFilename"); !r) return std::unexpected(r.error());
  } else {
    paths.output_name = utils::relative_path_between(input.root, input.filename);
    // An input outside `root` would name an output outside the output directory.
    if (paths.output_name.empty() || !check_output_name(paths.output_name, "output name"))
      return refused(fmt::format(
          "input file `{}` is not inside root `{}`: its output would be written outside the output directory",
          input.filename, input.root));
  }
  paths.code_path = replace_extension(join_under(output.out_dir, paths.output_name), output.extname);
  paths.reported_name = replace_extension(paths.output_name, output.extname);
  if (fs::path(paths.code_path).filename() == kManifestName)
    return refused(fmt::format("output name `{}` is the manifest's: the manifest would overwrite the code",
                               paths.reported_name));
  if (!stays_inside(output.out_dir, paths.code_path))
    return refused(fmt::format("output path `{}` is not inside outDir `{}`", paths.code_path, output.out_dir));
  if (!output.source_map.empty()) {
    paths.map_path = replace_extension(join_under(output.source_map, paths.output_name), output.extname + ".map");
    if (!stays_inside(output.source_map, *paths.map_path))
      return refused(
          fmt::format("source map path `{}` is not inside sourceMap `{}`", *paths.map_path, output.source_map));
  }
  return paths;
}

}  // namespace zek::driver::road
