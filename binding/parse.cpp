// parse(source: string, options: Buffer, signal?: AbortSignal): the syntax tree of the source
// as JSON text. Unlike the compile functions, the options are read by the task, so a malformed
// options text rejects the promise (code "InvalidArg") instead of throwing.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "binding/entries.h"
#include "binding/host/parse_task.h"
#include "binding/tasks.h"
#include "records/error_reporters/graphical.h"
#include "records/result_buffers.h"

namespace zek::binding {

namespace {

// Source texts longer than this many UTF-16 units are measured before they are read.
constexpr size_t kMeasureFrom = size_t{4} << 20;
// Source texts that fit a block of this many bytes are read into a block from the pool (see
// kSourcePoolBytes), which the task gives back once it has its own copy.
constexpr size_t kPooledSourceBytes = size_t{256} << 10;

// The text of the call's source as read on the JavaScript thread.
struct SourceText {
  std::string text;
  bool pooled = false;  // its block is from the pool of source texts
};

class ParseTask final : public Task {
 public:
  ParseTask(SourceText source, std::string options_text, std::shared_ptr<PlatformEnv> env,
            records::RendererSettings colour)
      : source_(std::move(source)), options_text_(std::move(options_text)), env_(std::move(env)), colour_(colour) {}
  ~ParseTask() override { drop_source(); }
  void drop_inputs() override {
    drop_source();
    std::string().swap(options_text_);
  }
  void compute() override {
    auto options = read_parse_options(options_text_);
    if (!options) {
      result = CallError{kStatusInvalidArg, options.error().text()};
      return;
    }
    auto outcome = run_guarded([&]() -> TaskResult<EngineText> {
      // Every parsed text takes the next free positions of the plain environment.
      // A pooled text is copied here, on the worker, and its block goes back at once; any
      // other moves into the registration.
      std::string text = source_.pooled ? std::string(source_.text) : std::move(source_.text);
      drop_source();
      PlatformEnv env = env_->for_call();
      auto source = register_source(env, options->filename, std::move(text));
      if (!source) return std::unexpected(TaskError::message(std::move(source.error())));
      // The result holds the positions only: the text goes when the call is done.
      CallSource held(std::move(*source));
      return run_parse_for_engine(held.input(), *options, env, colour_);
    });
    if (!outcome) {
      result = to_call_error(outcome.error());
      return;
    }
    set_engine_result(std::move(*outcome));
  }

 private:
  void drop_source() {
    if (source_.pooled) give_back_source_buffer(std::move(source_.text));
    std::string().swap(source_.text);
    source_.pooled = false;
  }

  SourceText source_;
  std::string options_text_;
  std::shared_ptr<PlatformEnv> env_;
  records::RendererSettings colour_;  // the report's colour, chosen when the call was made
};

std::expected<SourceText, CallError> read_source_text(napi_env env, napi_value value) {
  auto failed = [](napi_status st) {
    return std::unexpected(CallError{static_cast<int>(st) > 21 ? kStatusUnknown : static_cast<int>(st),
                                     "Failed to read the source text: the value is not a string"});
  };
  // The length in UTF-16 units is known without reading the text, and no unit takes more than
  // three bytes in UTF-8 (a pair of surrogates takes four), so a text is written once into a
  // block that surely holds it, instead of being measured in a pass of its own first. Past a
  // few megabytes such a block would be mostly unused, and the text is measured after all.
  size_t units = 0;
  napi_status st = napi_get_value_string_utf16(env, value, nullptr, 0, &units);
  if (st != napi_ok) return failed(st);
  size_t room = 3 * units;
  if (units > kMeasureFrom) {
    st = napi_get_value_string_utf8(env, value, nullptr, 0, &room);
    if (st != napi_ok) return failed(st);
  }
  SourceText source;
  source.pooled = room + 1 <= kPooledSourceBytes;
  if (source.pooled) source.text = take_source_buffer(room);
  // The host writes a terminating NUL, so the buffer it gets is one byte longer than the text.
  source.text.resize_and_overwrite(room, [&](char* data, size_t size) {
    size_t length = 0;
    st = napi_get_value_string_utf8(env, value, data, size + 1, &length);
    return st == napi_ok ? length : 0;
  });
  if (st != napi_ok) {
    if (source.pooled) give_back_source_buffer(std::move(source.text));
    return failed(st);
  }
  return source;
}

napi_value parse_call(napi_env env, napi_callback_info info) {
  napi_value args[3] = {nullptr, nullptr, nullptr};
  if (auto st = read_args(env, info, 3, args); !st) {
    throw_call_error(env, st.error());
    return nullptr;
  }
  auto source = read_source_text(env, args[0]);
  if (!source) {
    throw_call_error(env, source.error());
    return nullptr;
  }
  auto text = read_options_buffer(env, args[1]);
  if (!text) {
    throw_call_error(env, text.error());
    return nullptr;
  }
  auto link = connect_signal(env, args[2]);
  if (!link) {
    throw_call_error(env, link.error());
    return nullptr;
  }
  // The report's colour is decided here, for this call only: its "noColor", else the
  // environment as it is now. The task reads the options again and reports a malformed text.
  auto peek = read_parse_options(*text);
  const auto colour = records::make_graphical_reporter(peek && peek->no_color ? records::ColorMode::NoColor
                                                                              : records::ColorMode::Auto);
  auto task = std::make_unique<ParseTask>(std::move(*source), std::move(*text), platform_env(EnvKind::Plain),
                                          colour);
  auto promise = queue_task(env, std::move(task), *link, "zek:parse");
  if (!promise) {
    throw_call_error(env, promise.error());
    return nullptr;
  }
  return *promise;
}

}  // namespace

napi_value parse(napi_env env, napi_callback_info info) {
  return guard_call(env, [&] { return parse_call(env, info); });
}

}  // namespace zek::binding
