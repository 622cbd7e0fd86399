#pragma once
// The Kotlin text of a module that the Kotlin passes rewrote: the suppression header and the
// package line (for a module with a package), top-level blocks and labeled statements bound
// to numbered run-block values, the items through the Kotlin printer, then the content hash
// and, when asked for, the source map.
#include <string>

#include "codegen/kotlin/emitter.h"
#include "common/comments.h"
#include "common/hygiene.h"
#include "common/source_files.h"
#include "driver/road/emit_text.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver {

// The 179-character line that silences the warnings generated Kotlin is known to raise.
inline constexpr std::string_view kKotlinSuppressHeader =
    "@file:Suppress(\"UNCHECKED_CAST\", \"USELESS_CAST\", \"INAPPLICABLE_JVM_NAME\", "
    "\"UNUSED_ANONYMOUS_PARAMETER\", \"SENSELESS_COMPARISON\", \"NAME_SHADOWING\", "
    "\"UNNECESSARY_NOT_NULL_ASSERTION\")";

struct KotlinEmitRequest {
  const ast::Module* module;
  const SourceFileMap* files;
  CommentStore* comments;  // may be null
  codegen::kotlin::EmitterConfig printer;
  // The source's name as written in the map, and the root (unused while a name is given).
  std::string file_name;
  std::string root;
  bool inline_sources_content = false;
  bool want_map = false;
  const SourceMapNames* names = nullptr;
  // A bundle's map: every point moved on through its file's input source map.
  bool bundle_map = false;
  // The module, dropped once printed (see EmitRequest::spent).
  ast::Module* spent = nullptr;
  // Its items go as they are printed (see EmitRequest::drop_as_printed).
  bool drop_as_printed = false;
  // The bytes of source the module was made of (see EmitRequest::source_bytes).
  size_t source_bytes = 0;
};

// `code`, `hash` and (when wanted) `map` filled; every other field empty.
records::TaskResult<records::CodeOutput> emit_kotlin_module(HygieneGlobals& hygiene, const KotlinEmitRequest& r);
// The same, as the compile road calls it.
records::TaskResult<records::CodeOutput> emit_kotlin_module(HygieneGlobals& hygiene, const EmitRequest& r,
                                                            const codegen::kotlin::EmitterConfig& printer);

}  // namespace zek::driver
