/*
 * Flattens the nested input, output and transform records of a bundle task into one LoaderOptions
 * value. Most members are copied across directly; the rest are converted to the container or
 * string type the loader holds, or get a fallback when the record leaves them out. The colour
 * settings, the commonjs switch and class_positions are not touched here, so they keep their
 * defaults until a caller sets them.
 */
#include "loader/loader_options.h"

#include "records/options.h"
#include "utils/case_and_path.h"

namespace zek::loader {

namespace {

// The envs come either as a list or as a map, and the type assigned to out.envs carries that
// choice on, so the two branches must keep building different types.
opt::GlobalPassOption global_pass_option(const records::GlobalPassOption& o) {
  opt::GlobalPassOption out;
  for (const auto& [name, value] : o.vars) out.vars.emplace_back(name.str(), value.str());
  if (o.envs.is_list()) {
    out.envs = std::vector<std::string>(o.envs.list().begin(), o.envs.list().end());
  } else {
    std::vector<std::pair<std::string, std::string>> map;
    for (const auto& [name, value] : o.envs.map()) map.emplace_back(name.str(), value.str());
    out.envs = std::move(map);
  }
  return out;
}

}  // namespace

LoaderOptions make_loader_options(const records::TargetOptions& options, ast::TargetLanguage target,
                                  HygieneMark unresolved_mark) {
  const records::InputBaseOptions& in = options.input;
  const records::OutputBaseOptions& out = options.output;
  LoaderOptions o;
  o.root = in.root;
  o.filename = in.filename;
  o.file_content = in.file_content;
  // Without parse options the four switches stay false.
  if (in.parse_options) {
    o.tsx = in.parse_options->tsx;
    o.no_early_errors = in.parse_options->no_early_errors;
    o.allow_complex_union_type = in.parse_options->allow_complex_union_type;
    o.allow_ts_lit_type = in.parse_options->allow_ts_lit_type;
  }
  o.error_format = out.error_format;
  if (in.globals) o.globals = global_pass_option(*in.globals);
  o.kiv_modules = in.kiv_modules;
  o.kiv_modules_prefix = in.kiv_modules_prefix;
  o.plugin_id = in.plugin_id;
  o.paths.insert(in.paths.begin(), in.paths.end());
  o.mode = options.mode;
  o.out_dir = out.out_dir;
  // A given but empty name counts as absent. With root "/app" and entry "/app/pages/a.zek" the
  // fallback is "pages/a.zek".
  o.output_file = out.out_filename && !out.out_filename->empty() ? *out.out_filename
                                                                  : utils::relative_path_between(in.root, in.filename);
  // The set is created before the loop, so a given but empty list stays distinct from no list.
  if (out.drop_imports) {
    o.drop_imports.emplace();
    for (const Atom& a : *out.drop_imports) o.drop_imports->insert(std::string(a.str()));
  }
  o.log_filename = out.log_filename;
  o.auto_imports.insert(out.transform.auto_imports.begin(), out.transform.auto_imports.end());
  if (out.treeshake) {
    if (out.treeshake->manual_pure_functions) o.manual_pure_functions = *out.treeshake->manual_pure_functions;
    o.no_side_effects = out.treeshake->no_side_effects;
  }
  o.target = target;
  if (in.kiv_x_pages) o.kiv_x_pages = *in.kiv_x_pages;
  o.package = out.package;
  o.extname = out.extname;
  o.is_x = out.is_x;
  o.is_single_thread = out.is_single_thread;
  o.split = out.split;
  o.kvue_class_name_prefix = out.transform.kvue_class_name_prefix;
  o.kvue_gen_default_as = out.transform.kvue_gen_default_as;
  o.kvue_class_name_only_basename = out.transform.kvue_class_name_only_basename;
  o.unresolved_mark = unresolved_mark;
  return o;
}

}  // namespace zek::loader
