/*
 * Turns the options of one Kotlin call into a road record, which the shared road code then runs to
 * compile a module or to write its file. Both entries check the package name first, so a bad one
 * ends the call before the road starts. The record holds callbacks for the passes and for the
 * printer. The pass callbacks build the pass options afresh at each run from the caller's records,
 * while the printer's settings are fixed when the record is made.
 */
#include "driver/targets/kotlin/kotlin_entries.h"

#include <fmt/format.h>

#include "common/unicode.h"
#include "common/utf8.h"
#include "driver/road/pass_options.h"
#include "driver/targets/kotlin/kotlin_emit.h"
#include "driver/targets/kotlin/kotlin_finish.h"
#include "transforms/common/declaration_files.h"

namespace zek::driver {

using records::CodeOutput;
using records::FileOutput;
using records::KotlinOptions;
using records::TaskError;
using records::TaskResult;

// Fields not set here keep their defaults: no extra imports or extra map, the stock callback and
// JSON class names, and a null `finish_names`, which `kotlin_road` fills in when names are to be
// noted.
KotlinPassOptions kotlin_pass_options(const KotlinOptions& options) {
  const auto& out = options.output;
  const auto& t = out.transform;
  KotlinPassOptions p;
  // The cast assigns the shared base part alone; the Kotlin fields are filled one by one below.
  static_cast<transforms::PassOptions&>(p) = road::pass_options(options);
  p.kiv_ext_api_providers = t.kiv_ext_api_providers;
  p.reactive_objects = t.reactive_objects;
  // A later artifact of the same package replaces an earlier one.
  for (const auto& a : t.kiv_modules_artifacts)
    if (!a.declaration.empty()) p.artifact_declarations.insert_or_assign(a.package, a.declaration);
  p.split = out.split;
  p.split_class = out.split_class;
  p.is_x = out.is_x;
  p.run_blocks = true;
  p.is_js_driven = out.is_js_driven;
  p.is_module = out.is_module;
  p.constructor_invocation = t.constructor_invocation;
  p.disable_reactive_object = t.disable_reactive_object;
  p.reactive_all = t.reactive_all;
  p.obj_to_map = t.obj_to_map;
  p.vapor = options.vapor;
  p.enable_zek_number = t.enable_zek_number;
  p.enable_inline_reified = t.enable_inline_reified;
  return p;
}

// Walks the parts between dots and stops at the first bad one: `com.is.app` passes `com`, then is
// refused at `is`.
TaskResult<void> check_kotlin_package(std::string_view package) {
  // The words Kotlin reserves everywhere: a package part spelled as one does not compile.
  static constexpr std::string_view kHardKeywords[] = {
      "as",     "break", "class", "continue", "do",     "else",  "false",     "for",    "fun",
      "if",     "in",    "interface", "is",   "null",   "object", "package", "return", "super",
      "this",   "throw", "true",  "try",      "typealias", "typeof", "val", "var",    "when",   "while"};
  auto refuse = [&](std::string_view why) {
    return std::unexpected(TaskError::message(
        fmt::format("package `{}` is not a Kotlin package name ({}): it must be identifiers joined by \".\"", package,
                    why)));
  };
  // No package is allowed; without this return the loop would refuse the empty text as an empty
  // part.
  if (package.empty()) return {};
  size_t i = 0;
  // `<=` gives a trailing dot its last turn: for `a.` the second turn starts at 2, the size, and
  // finds an empty part. For `a.b` the index ends at 4, past the size of 3.
  while (i <= package.size()) {
    size_t j = package.find('.', i);
    if (j == std::string_view::npos) j = package.size();
    std::string_view part = package.substr(i, j - i);
    if (part.empty()) return refuse("an empty part");
    if (part[0] >= '0' && part[0] <= '9') return refuse(fmt::format("`{}` starts with a digit", part));
    // Letters and digits beyond ASCII are Kotlin's too; any other character (a blank such as
    // U+00A0, a symbol, a line break such as U+2028) would break the package line.
    for (size_t k = 0; k < part.size();) {
      const bool first = k == 0;
      // `decode` moves `k` past the character it reads, so `first` has to be taken before it.
      const char32_t c = utf8::decode(part, k);
      const bool ok = c == '_' || (first ? unicode::is_id_start(c) : unicode::is_id_continue(c));
      if (!ok) return refuse("a character other than a letter, a digit or \"_\"");
    }
    // Whole parts are compared, case included: `in` is refused, `index` and `In` pass.
    for (auto kw : kHardKeywords)
      if (part == kw) return refuse(fmt::format("`{}` is a keyword", part));
    i = j + 1;
  }
  return {};
}

road::RoadTraits kotlin_road(const KotlinOptions& options, const KotlinPasses& passes) {
  const auto& out = options.output;
  road::RoadTraits t;
  t.switches = road::switches_from(options.input, false);
  t.declarations = [](ast::Module& m, CommentStore*) { transforms::collect_export_decls(m.body); };
  t.passes = [&options, &passes](loader::PlatformEnv& env, ast::Module& m) {
    return passes(env, m, options.output.package, kotlin_pass_options(options));
  };
  t.passes_noting_names = [&options, &passes](loader::PlatformEnv& env, ast::Module& m,
                                              SourceMapNames& table) -> TaskResult<bool> {
    // `names` lives on this stack frame, so the pipeline may use the pointer to it only until
    // `passes` returns.
    utils::NotedNames names{&table};
    KotlinPassOptions pass_options = kotlin_pass_options(options);
    pass_options.finish_names = &names;
    if (auto r = passes(env, m, options.output.package, pass_options); !r) return std::unexpected(std::move(r.error()));
    return names.noted;
  };
  // `vapor` acts twice: on the passes through their options, and here on how the printer writes
  // numbers.
  codegen::kotlin::EmitterConfig printer{.disable_open_by_default = out.disable_open_by_default,
                                         .float_literals = options.vapor};
  t.print = [printer](HygieneGlobals& hygiene, const EmitRequest& r) { return emit_kotlin_module(hygiene, r, printer); };
  t.empty_out_filename = road::EmptyOutFilename::Derive;
  return t;
}

TaskResult<CodeOutput> compile_kotlin(loader::PlatformEnv& env, const loader::SourceInput& source,
                                      const KotlinOptions& options, DiagnosticHandler& handler, CommentStore* comments,
                                      const KotlinPasses& passes, ast::Module* spent_tree) {
  if (auto r = check_kotlin_package(options.output.package); !r) return std::unexpected(r.error());
  return road::compile(kotlin_road(options, passes), {env, source, options, handler, comments, spent_tree});
}

TaskResult<KotlinOutputPaths> kotlin_output_paths(const records::InputBaseOptions& input,
                                                  const records::OutputBaseOptions& output) {
  // The same fallback as in `kotlin_road`, so the paths given here agree with where
  // `to_kotlin_file` writes.
  return road::output_paths(input, output, road::EmptyOutFilename::Derive);
}

TaskResult<FileOutput> to_kotlin_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                      const KotlinOptions& options, DiagnosticHandler& handler, CommentStore* comments,
                                      const KotlinPasses& passes, ast::Module* spent_tree) {
  if (auto r = check_kotlin_package(options.output.package); !r) return std::unexpected(r.error());
  return road::to_file(kotlin_road(options, passes), {env, source, options, handler, comments, spent_tree});
}

}  // namespace zek::driver
