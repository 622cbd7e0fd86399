#include "driver/targets/kotlin/kotlin_emit.h"

#include <cstdint>

#include <fmt/format.h>

#include "ast/span.h"
#include "common/diagnostics.h"
#include "driver/hash.h"
#include "records/options.h"
#include "records/result_buffers.h"

namespace zek::driver {

using records::CodeOutput;
using records::TaskError;
using records::TaskResult;
using codegen::EmitResult;

namespace {

EmitResult emit_items(codegen::kotlin::KotlinEmitter& e, const ast::Module& m) {
  codegen::BasicTextWriter& basic = e.writer();
  // Kotlin text runs a little longer than its source: room for it up front saves the
  // output's regrowth on every print.
  basic.reserve_for(m.span, 10);
  // The whole module prints inside one run, which the emitter's own steps join: the texts
  // written here go through the run's writer, and no item takes and gives back the room.
  codegen::BasicTextWriter::Run run(basic);
  codegen::RunWriter w(basic);
  ZEK_EMIT(e.emit_leading_comments(m.span.lo, false));
  if (m.body.empty() && m.span.lo.value != 0) ZEK_EMIT(w.add_source_pos(m.span.lo));
  if (m.package) {
    ZEK_EMIT(w.write_text(kKotlinSuppressHeader));
    ZEK_EMIT(w.write_line());
    ZEK_EMIT(w.write_keyword("package"));
    ZEK_EMIT(w.write_space());
    ZEK_EMIT(w.write_text(m.package->str()));
    ZEK_EMIT(w.write_line());
  }
  // Blocks and labeled statements share one counter: runBlock1, runBlock2, ... in source order.
  uint32_t run_blocks = 0;
  for (const auto& item : m.body) {
    const auto* s = item.get_if<ast::Stmt>();
    bool block = s && s->is<ast::BlockStmt>();
    bool labeled = s && s->is<ast::LabeledStmt>();
    if (!block && !labeled) {
      ZEK_EMIT(e.emit_module_item(item));
      continue;
    }
    SourceSpan sp = ast::span_of(*s);
    ZEK_EMIT(e.emit_leading_comments(sp.lo, false));
    ++run_blocks;
    if (block) {
      if (sp.lo.value != 0) ZEK_EMIT(w.add_source_pos(sp.lo));
      ZEK_EMIT(w.write_text(fmt::format("val runBlock{} = run ", run_blocks)));
    } else {
      ZEK_EMIT(w.write_text(fmt::format("val runBlock{} = ", run_blocks)));
    }
    ZEK_EMIT(e.emit_stmt(*s));
    ZEK_EMIT(e.emit_trailing_comments(sp.hi, true));
  }
  ZEK_EMIT(e.emit_trailing_comments(m.span.hi, true));
  ZEK_EMIT(w.commit_pending_semi());
  if (m.span.hi.value != 0) ZEK_EMIT(w.add_source_pos(m.span.hi));
  return {};
}

}  // namespace

TaskResult<CodeOutput> emit_kotlin_module(HygieneGlobals& hygiene, const KotlinEmitRequest& r) {
  HygieneGlobals::Scope scope(hygiene);
  // The text is written into a block from the result pool: a large print into fresh memory
  // pays a first touch for each of its pages.
  const SourceSpan span = r.module->span;
  const size_t source_bytes = span.hi.value > span.lo.value ? span.hi.value - span.lo.value : 0;
  std::string text = records::take_result_buffer(source_bytes + source_bytes / 4);
  std::vector<SourceMapEntry> entries;
  {
    auto writer =
        std::make_unique<codegen::BasicTextWriter>(text, r.want_map ? &entries : nullptr, codegen::WriterDialect::Kotlin);
    const codegen::BasicTextWriter& basic = *writer;
    codegen::kotlin::KotlinEmitter emitter(std::move(writer), r.comments, r.files, r.printer);
    if (auto e = emit_items(emitter, *r.module); !e)
      return std::unexpected(TaskError::message(e.error().message).context("failed to emit module"));
    if (basic.points_overflowed())
      return std::unexpected(TaskError::message(codegen::kPointsOverflowMessage).context("failed to emit module"));
  }
  // The printer writes UTF-8 only; text that is not would be corrupted on its way to the host.
  if (records::utf8_valid_prefix(text) != text.size()) internal_error("invalid utf8 character detected");
  CodeOutput out;
  out.hash = hex_encode(text);
  if (r.want_map) {
    SourceMapBuildConfig config;
    config.names = r.names;
    config.names_as_written = true;
    config.file_name = r.file_name;
    config.root = r.root;
    config.inline_sources_content = r.inline_sources_content;
    auto json = write_source_map_json(build_source_map(*r.files, text, entries, config));
    if (!json) return std::unexpected(json.error());
    out.map = std::move(*json);
  }
  out.code = std::move(text);
  return out;
}

}  // namespace zek::driver
