#include "driver/road/emit_text.h"

#include <algorithm>

#include "common/diagnostics.h"
#include "driver/hash.h"
#include "records/options.h"
#include "records/result_buffers.h"

namespace zek::driver {

using records::CodeOutput;
using records::TaskError;
using records::TaskResult;

EmitBuffers start_emit(const EmitRequest& r) {
  // A large print into fresh memory pays a first touch for each of its pages: the pool's
  // blocks were touched by earlier prints.
  const SourceSpan span = r.module->span;
  const size_t source_bytes = std::max<size_t>(span.hi.value > span.lo.value ? span.hi.value - span.lo.value : 0,
                                               r.source_bytes);
  return EmitBuffers{.text = records::take_result_buffer(source_bytes + source_bytes / 4), .entries = {}};
}

TaskError emit_failed(std::string message) {
  return TaskError::message(std::move(message)).context("failed to emit module");
}

TaskResult<CodeOutput> finish_emit(EmitBuffers buffers, const EmitRequest& r) {
  std::string& text = buffers.text;
  // The printers write UTF-8 only; text that is not would be corrupted on its way to the host.
  if (records::utf8_valid_prefix(text) != text.size()) internal_error("invalid utf8 character detected");
  CodeOutput out;
  out.hash = hex_encode(text);
  if (r.want_map) {
    SourceMapBuildConfig config;
    config.names = r.names;
    config.names_as_written = true;
    if (!r.bundle_map) config.file_name = r.file_name;
    config.root = r.root;
    config.inline_sources_content = r.inline_sources_content;
    SourceMap map = r.bundle_map ? build_bundle_source_map(*r.files, text, buffers.entries, config)
                                 : build_source_map(*r.files, text, buffers.entries, config);
    // The points are in the map now: they go before its JSON is written.
    std::vector<SourceMapEntry>().swap(buffers.entries);
    auto json = write_source_map_json(map);
    if (!json) return std::unexpected(json.error());
    out.map = std::move(*json);
  }
  out.code = std::move(text);
  return out;
}

}  // namespace zek::driver
