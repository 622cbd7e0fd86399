// parse(source: string, options: Buffer, signal?: AbortSignal): the syntax tree of the source
// as JSON text. Unlike the compile functions, the options are read by the task, so a malformed
// options text rejects the promise (code "InvalidArg") instead of throwing.
#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "binding/entries.h"
#include "binding/records/parse_task.h"
#include "binding/records/result_text.h"
#include "binding/tasks.h"
#include "common/color.h"

namespace zek::binding {

namespace {

// The host's node_api_create_external_string_latin1, looked up when first needed: the module
// also loads into hosts that lack it, and then always copies.
using ExternalLatin1Fn = napi_status (*)(napi_env, char*, size_t, napi_finalize, void*, napi_value*, bool*);
ExternalLatin1Fn external_latin1() {
  static const ExternalLatin1Fn fn =
      reinterpret_cast<ExternalLatin1Fn>(dlsym(RTLD_DEFAULT, "node_api_create_external_string_latin1"));
  return fn;
}
// Its two-byte sibling, node_api_create_external_string_utf16, likewise.
using ExternalUtf16Fn = napi_status (*)(napi_env, char16_t*, size_t, napi_finalize, void*, napi_value*, bool*);
ExternalUtf16Fn external_utf16() {
  static const ExternalUtf16Fn fn =
      reinterpret_cast<ExternalUtf16Fn>(dlsym(RTLD_DEFAULT, "node_api_create_external_string_utf16"));
  return fn;
}

// Results from this size up are lent to the JavaScript string instead of copied: below it a
// copy is cheap (the engine's ordinary heap), above it the copy needs a fresh large block.
constexpr size_t kLendFrom = size_t{64} << 10;
// Source texts longer than this many UTF-16 units are measured before they are read.
constexpr size_t kMeasureFrom = size_t{4} << 20;
// The engine's longest string.
constexpr size_t kMaxStringLength = (size_t{1} << 29) - 24;

// Called when the engine lets go of a lent result (`data` is the text's bytes, `hint` the text
// that holds them): the text goes back to the pool.
void return_lent_text(napi_env env, void*, void* hint) {
  std::unique_ptr<std::string> text(static_cast<std::string*>(hint));
  int64_t ignored = 0;
  napi_adjust_external_memory(env, -static_cast<int64_t>(text->capacity()), &ignored);
  give_back_result_buffer(std::move(*text));
}

// The same for a result lent in its UTF-16 form (`hint` the text that holds it): it is freed.
void free_lent_wide_text(napi_env env, void*, void* hint) {
  std::unique_ptr<std::u16string> text(static_cast<std::u16string*>(hint));
  int64_t ignored = 0;
  napi_adjust_external_memory(env, -static_cast<int64_t>(text->capacity() * sizeof(char16_t)), &ignored);
}

class ParseTask final : public Task {
 public:
  ParseTask(std::string source, std::string options_text, std::shared_ptr<PlatformEnv> env)
      : source_(std::move(source)), options_text_(std::move(options_text)), env_(std::move(env)) {}
  // The task ends after its completion has made the JavaScript string (which copies the text)
  // or dropped the result: the text goes back to the pool for the next call.
  ~ParseTask() override {
    if (auto* text = std::get_if<std::string>(&result)) give_back_result_buffer(std::move(*text));
  }

  void drop_inputs() override {
    std::string().swap(source_);
    std::string().swap(options_text_);
  }
  void drop_result() override {
    if (auto* text = std::get_if<std::string>(&result)) give_back_result_buffer(std::move(*text));
    result = std::monostate{};
    std::u16string().swap(wide_);
  }

  // An ASCII result reads the same as Latin-1 text, so a large one is lent to the string as it
  // is: no copy, and no fresh block in the engine's heap. Only when the text's capacity is not
  // far above its length, so that a string kept alive holds little more memory than its own.
  napi_status text_value(napi_env env, std::string& text, napi_value* out) override {
    if (wide_ready_) return wide_value(env, out);
    ExternalLatin1Fn lend = external_latin1();
    if (lend && text.size() >= kLendFrom && text.size() <= kMaxStringLength &&
        text.capacity() <= 2 * text.size() && ascii_) {
      auto held = std::make_unique<std::string>(std::move(text));
      // The engine is told of the lent bytes, so that they count towards its next collection:
      // only a collection gives the text back to the pool, and a text reused from the pool
      // is memory already touched, where a fresh one costs a page fault per page written.
      const auto lent_bytes = static_cast<int64_t>(held->capacity());
      int64_t ignored = 0;
      napi_adjust_external_memory(env, lent_bytes, &ignored);
      bool copied = false;
      napi_status st = lend(env, held->data(), held->size(), return_lent_text, held.get(), out, &copied);
      if (st == napi_ok) {
        // The text now belongs to the string (when the host copied it instead, it has already
        // called return_lent_text).
        held.release();
        return st;
      }
      napi_adjust_external_memory(env, -lent_bytes, &ignored);
      text = std::move(*held);
    }
    return Task::text_value(env, text, out);
  }

  void compute() override {
    auto options = read_parse_options(options_text_);
    if (!options) {
      result = CallError{kStatusInvalidArg, options.error().text()};
      return;
    }
    auto outcome = run_guarded([&]() -> TaskResult<std::string> {
      // Every parsed text takes the next free positions of the plain environment.
      auto source = register_source(*env_, options->filename, std::move(source_));
      if (!source) return std::unexpected(TaskError::message(std::move(source.error())));
      // The result holds the positions only: the text goes when the call is done.
      CallSource held(std::move(*source));
      return parse_to_json(held.input(), *options, *env_);
    });
    if (!outcome) {
      result = to_call_error(outcome.error());
      return;
    }
    // Checked here, on the worker, to keep the JavaScript thread's share of a call small. A
    // large text that is not ASCII is decoded here too, into the two-byte form the engine
    // keeps such strings in: the JavaScript thread then takes it over (or copies it) without
    // decoding it, and the UTF-8 text goes back to the pool at once.
    if (outcome->size() >= kLendFrom) {
      ascii_ = all_ascii(*outcome);
      if (!ascii_ && utf8_to_utf16(*outcome, wide_) && wide_.size() <= kMaxStringLength) {
        // A text mostly of three-byte characters leaves much of its block unused.
        if (wide_.capacity() > 2 * wide_.size()) wide_.shrink_to_fit();
        wide_ready_ = true;
        give_back_result_buffer(std::move(*outcome));
        outcome->clear();
      } else {
        std::u16string().swap(wide_);
      }
    }
    result = std::move(*outcome);
  }

 private:
  napi_status wide_value(napi_env env, napi_value* out) {
    auto held = std::make_unique<std::u16string>(std::move(wide_));
    if (ExternalUtf16Fn lend = external_utf16()) {
      // Counted towards the engine's next collection, as for the lent ASCII texts.
      const auto lent_bytes = static_cast<int64_t>(held->capacity() * sizeof(char16_t));
      int64_t ignored = 0;
      napi_adjust_external_memory(env, lent_bytes, &ignored);
      bool copied = false;
      napi_status st = lend(env, held->data(), held->size(), free_lent_wide_text, held.get(), out, &copied);
      if (st == napi_ok) {
        held.release();  // the string's now (or already freed, when the host copied it)
        return st;
      }
      napi_adjust_external_memory(env, -lent_bytes, &ignored);
    }
    return napi_create_string_utf16(env, held->data(), held->size(), out);
  }

  std::string source_;
  std::string options_text_;
  std::shared_ptr<PlatformEnv> env_;
  bool ascii_ = false;  // the result is large and all ASCII
  // The result is large and not ASCII, and `wide_` holds its UTF-16 form (`result` is empty).
  bool wide_ready_ = false;
  std::u16string wide_;
};

std::expected<std::string, CallError> read_source_text(napi_env env, napi_value value) {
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
  std::string text;
  // The host writes a terminating NUL, so the buffer it gets is one byte longer than the text.
  text.resize_and_overwrite(room, [&](char* data, size_t size) {
    size_t length = 0;
    st = napi_get_value_string_utf8(env, value, data, size + 1, &length);
    return st == napi_ok ? length : 0;
  });
  if (st != napi_ok) return failed(st);
  return text;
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
  // "noColor" is honoured here, on the JavaScript thread; the task reads the options again and
  // reports a malformed text itself.
  if (auto peek = read_parse_options(*text); peek && peek->no_color) request_no_color();
  auto task = std::make_unique<ParseTask>(std::move(*source), std::move(*text),
                                          platform_env(EnvKind::Plain));
  auto promise = queue_task(env, std::move(task), *link, "zek:parse");
  if (!promise) {
    if (*link) disconnect_signal(env, args[2]);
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
