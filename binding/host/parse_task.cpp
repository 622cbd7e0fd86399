#include "binding/host/parse_task.h"

#include <algorithm>

#include "binding/host/task_diagnostics.h"
#include "common/comments.h"
#include "common/json_writer.h"
#include "records/error_reporters/graphical.h"
#include "records/error_reporters/json.h"
#include "loader/parse_source.h"
#include "records/tree_json/tree_json.h"

namespace zek::binding {
namespace {

using records::ModuleJsonStream;
using records::give_back_result_buffer;
using records::take_result_buffer;

std::string_view trim(std::string_view s) {
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && ws(s.front())) s.remove_prefix(1);
  while (!s.empty() && ws(s.back())) s.remove_suffix(1);
  return s;
}

// The parse behind both entries: `for_engine` picks the form of the text.
TaskResult<EngineText> parse_to_json(const SourceInput& source, const ParseOptions& options, PlatformEnv& env,
                                     const records::RendererSettings& colour, bool for_engine) {
  const bool json_mode = options.error_format && *options.error_format == "json";
  // The comments of a parse are read by nothing after it (the JSON holds none), so they go to
  // a store of the call's own, dropped with it, rather than to the environment's shared one.
  std::optional<CommentStore> call_comments;
  if (options.comments) call_comments.emplace();
  CommentStore* comments = call_comments ? &*call_comments : nullptr;

  auto buffer = std::make_shared<ErrorBuffer>();
  auto sink = [buffer](std::string_view text) { buffer->append(text); };
  std::unique_ptr<DiagnosticEmitter> emitter;
  if (json_mode) emitter = std::make_unique<records::JsonEmitter>(source.map, sink);
  else emitter = std::make_unique<records::GraphicalEmitter>(colour, source.map, sink);
  auto bounded = std::make_unique<records::BoundedEmitter>(std::move(emitter), [buffer] { return buffer->size(); });
  records::BoundedEmitter& bounds = *bounded;
  DiagnosticHandler handler(std::move(bounded), DiagnosticHandlerFlags{.can_emit_warnings = true});

  loader::SyntaxSwitches sw;
  sw.tsx = options.tsx;
  sw.no_early_errors = options.no_early_errors;
  sw.allow_import_without_specifiers = options.allow_import_without_specifiers;
  sw.no_getter_or_setter_prop = options.no_getter_or_setter_prop;
  sw.allow_complex_union_type = options.allow_complex_union_type;
  sw.allow_ts_lit_type = options.allow_ts_lit_type;

  HygieneGlobals local_hygiene;
  HygieneGlobals& hygiene = env.hygiene ? *env.hygiene : local_hygiene;
  // The JSON of a module is some twenty to forty times the size of its source; reserving that
  // much up front spares the copies of a growing text (untouched capacity costs no memory pages).
  ModuleJsonStream json(take_result_buffer(std::max<size_t>(128, source.file->text().size() * 32)),
                        source.file->end_pos(), for_engine);
  auto module = [&] {
    DiagnosticHandler::Scope scope(handler);
    return loader::parse_source_file(hygiene, source.file, handler, comments, sw, &json);
  }();

  if (handler.has_errors() || !module) give_back_result_buffer(json.release());
  if (handler.has_errors()) {
    // JSON records are one per line and only the first is used: the closing line belongs to
    // the text report alone.
    bounds.finish([&](std::string_view line) {
      if (!json_mode) buffer->append(line);
    });
    std::string text = buffer->take();
    if (json_mode) {
      std::string_view line = text;
      if (size_t nl = line.find('\n'); nl != std::string_view::npos) line = line.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (auto record = records::parse_json_error(line)) {
        auto wrapped = records::attach_json_text(std::move(*record));
        TaskError e = TaskError::message(wrapped.json);
        e.json_text = std::move(wrapped.json);
        return std::unexpected(std::move(e));
      }
      return std::unexpected(TaskError::message(std::string(trim(text))));
    }
    if (!module) {
      TaskError e = std::move(module.error());
      e.context(std::move(text));
      return std::unexpected(std::move(e));
    }
    return std::unexpected(TaskError::message(std::move(text)));
  }
  if (!module) return std::unexpected(std::move(module.error()));
  if (for_engine) return json.finish_for_engine(*module);
  EngineText out;
  out.text = json.finish(*module);
  return out;
}

}  // namespace

TaskResult<std::string> run_parse(const SourceInput& source, const ParseOptions& options, PlatformEnv& env) {
  const auto colour =
      records::make_graphical_reporter(options.no_color ? records::ColorMode::NoColor : records::ColorMode::Auto);
  auto json = parse_to_json(source, options, env, colour, false);
  if (!json) return std::unexpected(std::move(json.error()));
  return std::move(json->text);
}

TaskResult<EngineText> run_parse_for_engine(const SourceInput& source, const ParseOptions& options,
                                            PlatformEnv& env, const records::RendererSettings& colour) {
  return parse_to_json(source, options, env, colour, true);
}

}  // namespace zek::binding
