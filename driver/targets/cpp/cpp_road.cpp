#include "driver/targets/cpp/cpp_road.h"

#include <fmt/format.h>

#include <memory>
#include <vector>

#include "codegen/cpp/emitter.h"
#include "driver/road/dead_code.h"
#include "driver/road/emit_text.h"
#include "transforms/cpp/css_enum_access.h"
#include "transforms/cpp/fraction_numbers.h"
#include "transforms/cpp/module_items.h"
#include "transforms/cpp/null_unions.h"
#include "transforms/cpp/shared_block_vectors.h"
#include "transforms/cpp/unwritable_forms.h"

namespace zek::driver {

using records::CodeOutput;
using records::FileOutput;
using records::TaskResult;

PassChain build_cpp_pass_chain(bool optimize, DescribeDiagnostic refuse) {
  auto items = [](auto fn) { return [fn](ast::Module& m) { fn(m.body); }; };
  // The lowering turns exports into plain items, which leaves the elimination nothing that
  // tells what other code reads: the names are taken before it and kept after it.
  auto exported = std::make_shared<std::vector<Atom>>();
  auto lower = [optimize, exported](ast::Module& m) {
    if (optimize) *exported = road::exported_names(m);
    cpp::lower_cpp_module_items(m);
  };
  auto eliminate = [exported](ast::Module& m) {
    road::eliminate_dead_code(m, HygieneMark::fresh(),
                              {.exported = std::move(*exported),
                               .effectful_declarators = true,
                               .pure_constructors = {}});
  };
  const bool refusing = static_cast<bool>(refuse);
  PassChain k;
  k.reserve_rows(8);
  k.add_module_pass("NullUnionStripper", true, items(cpp::strip_null_unions))
      .add_module_pass("lower_cpp_module_items", true, lower)
      .add_module_pass("SharedBlockVectorRewriter", true, items(cpp::rewrite_shared_block_vectors))
      .add_module_pass("CssEnumAccessRewriter", true, items(cpp::rewrite_css_enum_access))
      // What no code of the module reads and no other code can reach goes, under a mark of
      // its own.
      .add_module_pass("reset_contexts", optimize, road::reset_contexts)
      .add_module_pass("eliminate_dead_code", optimize, eliminate)
      // An integer C++ deduces where the source holds a fraction is declared, or divided, as a
      // number.
      .add_module_pass("CppFractionNumbers", true, cpp::declare_fraction_numbers)
      // The printer writes what C++ has no form for in the source's syntax: such a form fails
      // the compile at its place instead.
      .add_checked_module_pass("CppUnwritableForms", refusing, [refuse = std::move(refuse)](ast::Module& m) {
        return road::refuse_with(cpp::refuse_forms_without_cpp_text(m), refuse);
      });
  return k;
}

TaskResult<void> run_cpp_passes(ast::Module& module, bool optimize, DescribeDiagnostic refuse) {
  if (auto r = build_cpp_pass_chain(optimize, std::move(refuse)).run(module); !r)
    return std::unexpected(std::move(r.error()));
  return {};
}

TaskResult<CodeOutput> emit_cpp_module(HygieneGlobals& hygiene, const EmitRequest& r) {
  using codegen::cpp::CppEmitter;
  auto print = [](CppEmitter& e, const ast::Module& m) { return e.emit_module(m); };
  // The place the print stopped at, when the printer knows it.
  auto describe = [&r](const CppEmitter& e, const codegen::EmitError& error) -> std::string {
    SourceSpan at = e.error_span();
    if (at.lo.value == 0 || !r.files) return error.message;
    auto loc = r.files->lookup_char_pos(at.lo);
    if (!loc) return error.message;
    return fmt::format("{} (at {}:{}:{})", error.message, loc->file->name().display(), loc->line, loc->col + 1);
  };
  return emit_module_text<CppEmitter>(hygiene, r, codegen::WriterDialect::Plain, codegen::cpp::EmitterConfig{}, print,
                                      describe);
}

road::RoadTraits cpp_road(const records::TargetOptions& options, bool optimize,
                          std::shared_ptr<const SourceFileMap> files) {
  road::RoadTraits t;
  t.switches = road::switches_from(options.input, true);
  t.passes = [optimize, files = std::move(files)](loader::PlatformEnv&, ast::Module& m) {
    return run_cpp_passes(m, optimize, road::placed_in(files));
  };
  t.print = emit_cpp_module;
  t.empty_out_filename = road::EmptyOutFilename::Refuse;
  return t;
}

TaskResult<FileOutput> to_cpp_file(loader::PlatformEnv& env, const loader::SourceInput& source,
                                   const records::CppOptions& options, DiagnosticHandler& handler,
                                   CommentStore* comments, ast::Module* spent_tree) {
  return road::to_file(cpp_road(options, true, source.map), {env, source, options, handler, comments, spent_tree});
}

TaskResult<std::string> compile_cpp_text(loader::PlatformEnv& env, const loader::SourceInput& source, bool treeshake,
                                         DiagnosticHandler& handler) {
  // Code without a file: no map, no comments, and the parser switches fixed.
  records::TargetOptions options;
  road::RoadTraits t = cpp_road(options, treeshake, source.map);
  t.switches = loader::SyntaxSwitches{};
  t.switches.allow_import_without_specifiers = true;
  t.switches.no_getter_or_setter_prop = true;
  t.switches.allow_ts_lit_type = true;
  auto out = road::compile(t, {env, source, options, handler, nullptr, nullptr});
  if (!out) return std::unexpected(out.error());
  return std::move(out->code);
}

}  // namespace zek::driver
