#pragma once
// The print step every road shares: the module's text goes into a block from the result pool
// through the shared text writer, recording source-map points only when a map is wanted; then
// the UTF-8 check, the content hash and, when wanted, the source map. Only the printer and
// what it prints around the items (the prelude) differ by target:
//
//   return emit_module_text<codegen::cpp::CppEmitter>(hygiene, request, codegen::WriterDialect::Plain, config,
//                                                     [](auto& e, const ast::Module& m) { return e.emit_module(m); });
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "codegen/text_writer.h"
#include "common/comments.h"
#include "common/hygiene.h"
#include "common/source_files.h"
#include "common/source_map_entry.h"
#include "driver/source_map.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver {

// What a print step is given besides the module's printer settings.
struct EmitRequest {
  const ast::Module* module;
  const SourceFileMap* files;
  CommentStore* comments;  // may be null
  // The source's name as written in the map, and the root (unused while a name is given).
  std::string file_name;
  std::string root;
  bool inline_sources_content = false;
  bool want_map = false;
  const SourceMapNames* names = nullptr;
  // A bundle's map: every point moved on through its file's input source map, and the sources
  // named after their own files.
  bool bundle_map = false;
  // The module again, when the caller has no more use for it once it is printed: it is dropped
  // before the source map is made, so that the tree and the map are not in memory together.
  ast::Module* spent = nullptr;
  // With `spent` the module itself: its items may go as they are printed, where the printer can
  // let go of them (the Kotlin and Swift printers, for a large bundle, whose tree would otherwise
  // be held whole beside its text); other printers drop the tree once printed.
  bool drop_as_printed = false;
  // The bytes of source the module was made of, where its span tells less: a bundle's module
  // carries its entry's span and holds every module of its graph. The text's room is taken
  // for that much source at once (0: the span tells).
  size_t source_bytes = 0;
};

// The text being printed and the points recorded with it.
struct EmitBuffers {
  std::string text;
  std::vector<SourceMapEntry> entries;
};

// A block from the result pool with room for a print somewhat longer than the module's source.
EmitBuffers start_emit(const EmitRequest& r);
// The error of a print that stopped: "failed to emit module" over the printer's message.
records::TaskError emit_failed(std::string message);
// `code`, `hash` and (when wanted) `map` filled; every other field empty.
records::TaskResult<records::CodeOutput> finish_emit(EmitBuffers buffers, const EmitRequest& r);

// Prints `r.module` with an `Emitter` made of the writer, the comments, the source files and
// `config`: `print(emitter, module)` writes everything, prelude included, and returns the
// printer's result; `describe(emitter, error)` gives the error's message (a printer that knows
// where it stopped adds the place).
template <class Emitter, class Config, class Print, class Describe>
records::TaskResult<records::CodeOutput> emit_module_text(HygieneGlobals& hygiene, const EmitRequest& r,
                                                          codegen::WriterDialect dialect, const Config& config,
                                                          Print&& print, Describe&& describe) {
  HygieneGlobals::Scope scope(hygiene);
  EmitBuffers buffers = start_emit(r);
  {
    auto writer =
        std::make_unique<codegen::BasicTextWriter>(buffers.text, r.want_map ? &buffers.entries : nullptr, dialect);
    writer->size_for_sources(r.source_bytes);
    const codegen::BasicTextWriter& basic = *writer;
    Emitter emitter(std::move(writer), r.comments, r.files, config);
    if (auto e = print(emitter, *r.module); !e) return std::unexpected(emit_failed(describe(emitter, e.error())));
    if (basic.points_overflowed()) return std::unexpected(emit_failed(codegen::kPointsOverflowMessage));
  }
  if (r.spent) *r.spent = ast::Module();
  return finish_emit(std::move(buffers), r);
}

template <class Emitter, class Config, class Print>
records::TaskResult<records::CodeOutput> emit_module_text(HygieneGlobals& hygiene, const EmitRequest& r,
                                                          codegen::WriterDialect dialect, const Config& config,
                                                          Print&& print) {
  return emit_module_text<Emitter>(hygiene, r, dialect, config, std::forward<Print>(print),
                                   [](const Emitter&, const codegen::EmitError& e) { return e.message; });
}

}  // namespace zek::driver
