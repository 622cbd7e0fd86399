#include "binding/napi_support.h"

#include <dlfcn.h>

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "common/thread_context.h"
#include "records/options.h"
#include "records/result_buffers.h"
#include "records/result_text.h"

namespace zek::binding {

namespace {

int known_status(napi_status status) {
  int s = static_cast<int>(status);
  return s > 21 ? kStatusUnknown : s;
}

bool exception_pending(napi_env env) {
  bool pending = false;
  return napi_is_exception_pending(env, &pending) == napi_ok && pending;
}

// Drops an exception a failed host call may have left pending.
void clear_exception(napi_env env) {
  napi_value ignored = nullptr;
  if (exception_pending(env)) napi_get_and_clear_last_exception(env, &ignored);
}

// The longest message kept whole from an error text too long for a JavaScript string.
constexpr size_t kKeptMessageBytes = size_t{64} << 10;

std::string oversized_message(std::string_view text) {
  size_t keep = std::min(text.size(), kKeptMessageBytes);
  // Not in the middle of a UTF-8 sequence.
  while (keep > 0 && keep < text.size() && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return std::string(text.substr(0, keep)) + "\n... the error message is " + std::to_string(text.size()) +
         " bytes long, which exceeds what a JavaScript string can hold; the rest is left out";
}

}  // namespace

[[gnu::noinline]] void ready_thread_locals() {
  // The module's one thread-local variable (common/thread_context.h).
  CommonThreadState* volatile touched = zek::thread_detail::tl_context.common;
  (void)touched;
}

napi_value make_js_error(napi_env env, const CallError& error) {
  napi_value code = nullptr, message = nullptr, out = nullptr;
  std::string_view name = status_name(error.status);
  // Lengths are explicit, so a message holding NUL characters arrives whole.
  if (napi_create_string_utf8(env, name.data(), name.size(), &code) != napi_ok) return nullptr;
  if (napi_create_string_utf8(env, error.message.data(), error.message.size(), &message) != napi_ok) {
    // A message too long for a JavaScript string: its start, and what happened to the rest.
    clear_exception(env);
    std::string cut = oversized_message(error.message);
    if (napi_create_string_utf8(env, cut.data(), cut.size(), &message) != napi_ok) return nullptr;
  }
  if (napi_create_error(env, code, message, &out) != napi_ok) return nullptr;
  return out;
}

void throw_call_error(napi_env env, const CallError& error) {
  if (error.status == kStatusPendingException || exception_pending(env)) return;
  napi_value js = make_js_error(env, error);
  if (js) napi_throw(env, js);
  else napi_throw_error(env, std::string(status_name(error.status)).c_str(), error.message.c_str());
}

std::expected<void, CallError> read_args(napi_env env, napi_callback_info info, size_t count,
                                         napi_value* args) {
  size_t argc = count;
  napi_value self = nullptr;
  napi_status st = napi_get_cb_info(env, info, &argc, args, &self, nullptr);
  if (st != napi_ok) {
    return std::unexpected(CallError{known_status(st), "Failed to initialize napi function call."});
  }
  return {};
}

std::expected<void, CallError> read_options_buffer(napi_env env, napi_value buffer,
                                                   absl::FunctionRef<void(std::string_view)> read) {
  napi_ref ref = nullptr;
  napi_status st = napi_create_reference(env, buffer, 1, &ref);
  if (st != napi_ok) return std::unexpected(CallError{known_status(st), "Failed to create reference from Buffer"});
  void* data = nullptr;
  size_t length = 0;
  st = napi_get_buffer_info(env, buffer, &data, &length);
  std::expected<void, CallError> out;
  if (st != napi_ok) {
    out = std::unexpected(CallError{known_status(st), "Failed to get Buffer pointer and length"});
  } else {
    // Valid UTF-8 (nearly every options text) is read where it lies: an inline source would
    // otherwise be copied once more, into fresh memory, on the JavaScript thread.
    const std::string_view bytes(static_cast<const char*>(data), length);
    try {
      if (utf8_valid_prefix(bytes) == bytes.size()) read(bytes);
      else read(decode_options_text(bytes));
    } catch (...) {
      // Out of memory while reading, say: the Buffer is let go before the call fails.
      napi_delete_reference(env, ref);
      throw;
    }
  }
  uint32_t remaining = 0;
  napi_status unref = napi_reference_unref(env, ref, &remaining);
  napi_delete_reference(env, ref);
  if (unref != napi_ok && out) {
    return std::unexpected(CallError{known_status(unref), "Failed to unref Buffer reference in drop"});
  }
  return out;
}

std::expected<std::string, CallError> read_options_buffer(napi_env env, napi_value buffer) {
  std::string text;
  auto st = read_options_buffer(env, buffer, [&](std::string_view bytes) { text = bytes; });
  if (!st) return std::unexpected(std::move(st.error()));
  return text;
}

// What the module keeps for one environment, made on its first use and let go by the
// environment's cleanup.
struct EnvData {
  napi_env env = nullptr;
  napi_ref abort_handler = nullptr;  // the abort listener every signal of the environment shares
};

namespace {

void release_env_data(void* arg) {
  std::unique_ptr<EnvData> data(static_cast<EnvData*>(arg));
  if (data->abort_handler) napi_delete_reference(data->env, data->abort_handler);
}

// The environment's data; null when it cannot be made.
EnvData* env_data(napi_env env) {
  void* found = nullptr;
  if (napi_get_instance_data(env, &found) == napi_ok && found) return static_cast<EnvData*>(found);
  auto data = std::make_unique<EnvData>();
  data->env = env;
  if (napi_add_env_cleanup_hook(env, release_env_data, data.get()) != napi_ok) return nullptr;
  if (napi_set_instance_data(env, data.get(), nullptr, nullptr) != napi_ok) {
    napi_remove_env_cleanup_hook(env, release_env_data, data.get());
    return nullptr;
  }
  return data.release();
}

}  // namespace

// The calls of ours in flight on one signal, in the order they were made (JavaScript thread
// only). Held by the signal itself (wrapped into it on its first call) and freed when the
// signal is collected; a call joins when it is queued and leaves when it settles.
struct SignalCalls {
  std::list<std::shared_ptr<CallLink>> calls;
  bool aborted = false;  // its abort rejected calls of ours
  ~SignalCalls() {
    // The signal is gone, so nobody can abort these any more; they settle as usual.
    for (auto& link : calls) {
      link->signal = nullptr;
      link->listed = false;
    }
  }
  void join(const std::shared_ptr<CallLink>& link) {
    link->in_signal = calls.insert(calls.end(), link);
    link->listed = true;
  }
};

namespace {

// A caller that makes and aborts call after call within one turn of the loop leaves each call's
// task, work item and input on this thread until the loop turns (the host completes work only
// then), and the memory they held, freed all at once, stays with the allocator, which by its
// own rules hands back only the free end of its heap. Every so many aborted calls settled, the
// allocator is asked to give its free memory back (no setting of it is changed), as work of its
// own on the host's pool: the trim walks the whole heap, which is no work for the host's loop.
constexpr unsigned kAbortedPerTrim = 128;

void note_aborted_call(napi_env env) {
  static std::atomic<unsigned> settled{0};  // over the JavaScript threads of all environments
  if ((settled.fetch_add(1, std::memory_order_relaxed) + 1) % kAbortedPerTrim != 0) return;
  LateFree trim;
  trim.ask_trim();
  queue_late_free(env, std::move(trim));
}

// The SignalCalls alive (JavaScript thread only): what a wrapped signal holds is ours only when
// it is one of these, and not something another module wrapped into it.
absl::flat_hash_set<const SignalCalls*>& live_signals() {
  static auto* live = new absl::flat_hash_set<const SignalCalls*>();  // never destroyed: finalizers may run at exit
  return *live;
}

// The SignalCalls that `signal` holds, or null.
SignalCalls* ours(napi_env env, napi_value signal) {
  void* data = nullptr;
  if (napi_unwrap(env, signal, &data) != napi_ok || data == nullptr) return nullptr;
  auto* calls = static_cast<SignalCalls*>(data);
  return live_signals().contains(calls) ? calls : nullptr;
}

void leave_signal(CallLink& link) {
  if (!link.listed || !link.signal) return;
  link.listed = false;
  link.signal->calls.erase(link.in_signal);  // may free `link`: the list held a reference
}

void finalize_signal_calls(napi_env env, void* data, void*) {
  auto* calls = static_cast<SignalCalls*>(data);
  live_signals().erase(calls);
  // What the aborted calls left is let go of by the collection that frees their signal, too.
  const bool aborted = calls->aborted;
  delete calls;
  if (aborted) note_aborted_call(env);
}

// The rejection of an aborted call: code "Cancelled", message "AbortError", and the name the
// platform gives its own aborts.
napi_value make_abort_error(napi_env env) {
  napi_value error = make_js_error(env, CallError{kStatusCancelled, "AbortError"});
  napi_value name = nullptr;
  if (error && napi_create_string_utf8(env, "AbortError", NAPI_AUTO_LENGTH, &name) == napi_ok) {
    napi_set_named_property(env, error, "name", name);
  }
  return error;
}

// Settles the promise of one call at its signal's abort; the work, if already running, runs to
// its end and its result is dropped by the completion.
void abort_call(napi_env env, CallLink& link) {
  if (link.state != CallLink::kPending || link.task == nullptr || link.deferred == nullptr) return;
  const uint8_t worker = link.handoff.exchange(CallLink::kAbandoned, std::memory_order_acq_rel);
  // Cancelling fails for work that has begun; then the worker drops the result, or has
  // finished and left it to be dropped here.
  if (link.work && napi_cancel_async_work(env, link.work) == napi_ok) {
    if (link.task) link.task->drop_inputs();
  } else if (worker == CallLink::kComputed && link.task) {
    link.task->drop_result();
  }
  link.state = CallLink::kAborted;
  napi_deferred deferred = std::exchange(link.deferred, nullptr);
  napi_value error = make_abort_error(env);
  if (error) napi_reject_deferred(env, deferred, error);
}

// The signals' "abort" listener: rejects every call still in flight on the signal it is called
// on, in the order they were made.
napi_value on_abort(napi_env env, napi_callback_info info) {
  size_t argc = 0;
  napi_value self = nullptr;
  if (napi_get_cb_info(env, info, &argc, nullptr, &self, nullptr) != napi_ok) return nullptr;
  SignalCalls* signal = ours(env, self);
  if (!signal) return nullptr;
  // Taken out first: rejecting runs no code of the caller's now, but the list is left empty
  // for calls made later with the aborted signal, which are rejected at once anyway.
  std::list<std::shared_ptr<CallLink>> calls = std::move(signal->calls);
  signal->calls.clear();
  signal->aborted = signal->aborted || !calls.empty();
  for (auto& link : calls) {
    link->listed = false;
    abort_call(env, *link);
  }
  return nullptr;
}

// The listener of the environment's signals. One function serves every signal (it finds the
// calls through the signal it is called on).
napi_status abort_handler(napi_env env, napi_value* out) {
  EnvData* data = env_data(env);
  if (data && data->abort_handler && napi_get_reference_value(env, data->abort_handler, out) == napi_ok && *out) {
    return napi_ok;
  }
  napi_status st = napi_create_function(env, "onabort", NAPI_AUTO_LENGTH, on_abort, nullptr, out);
  if (st == napi_ok && data && !data->abort_handler) napi_create_reference(env, *out, 1, &data->abort_handler);
  return st;
}

// The signal's SignalCalls, made and listened to on its first call.
std::expected<SignalCalls*, CallError> signal_calls(napi_env env, napi_value signal) {
  if (SignalCalls* known = ours(env, signal)) return known;
  clear_exception(env);
  auto calls = std::make_unique<SignalCalls>();
  live_signals().insert(calls.get());
  napi_status st = napi_wrap(env, signal, calls.get(), finalize_signal_calls, nullptr, nullptr);
  if (st != napi_ok) {
    live_signals().erase(calls.get());
    clear_exception(env);
    return std::unexpected(CallError{known_status(st), "Failed to attach the abort signal to the call"});
  }
  SignalCalls* held = calls.release();  // the signal's now: freed when it is collected
  // The listener is added where the signal takes listeners, so that the caller's own, and its
  // "onabort", keep working; other objects get it as their "onabort".
  napi_value handler = nullptr, add = nullptr;
  napi_valuetype add_type = napi_undefined;
  st = abort_handler(env, &handler);
  if (st == napi_ok && napi_get_named_property(env, signal, "addEventListener", &add) == napi_ok &&
      napi_typeof(env, add, &add_type) == napi_ok && add_type == napi_function) {
    napi_value event = nullptr, ignored = nullptr;
    st = napi_create_string_utf8(env, "abort", NAPI_AUTO_LENGTH, &event);
    napi_value argv[2] = {event, handler};
    if (st == napi_ok) st = napi_call_function(env, signal, add, 2, argv, &ignored);
  } else if (st == napi_ok) {
    clear_exception(env);
    st = napi_set_named_property(env, signal, "onabort", handler);
  }
  if (st != napi_ok) {
    const bool thrown = exception_pending(env);
    // Not listened to: the signal keeps nothing of ours that could be taken for a listener.
    void* removed = nullptr;
    if (napi_remove_wrap(env, signal, &removed) == napi_ok) {
      live_signals().erase(static_cast<SignalCalls*>(removed));
      delete static_cast<SignalCalls*>(removed);
    }
    // An exception thrown by the signal's own code goes to the caller as it is.
    if (thrown) return std::unexpected(CallError{kStatusPendingException, ""});
    return std::unexpected(CallError{known_status(st), "Failed to listen to the abort signal"});
  }
  return held;
}

}  // namespace

std::expected<std::shared_ptr<CallLink>, CallError> connect_signal(napi_env env, napi_value signal) {
  napi_valuetype type;
  napi_status st = napi_typeof(env, signal, &type);
  if (st != napi_ok) {
    return std::unexpected(CallError{known_status(st), "Failed to read the abort signal argument"});
  }
  if (type == napi_undefined || type == napi_null) return std::shared_ptr<CallLink>();
  if (type != napi_object && type != napi_function) {
    return std::unexpected(CallError{kStatusInvalidArg, "Failed to attach the abort signal to the call"});
  }
  auto link = std::make_shared<CallLink>();
  // A signal that has already fired gets no abort event: the call is settled as aborted at
  // once (see queue_task).
  napi_value aborted = nullptr;
  bool fired = false;
  if (napi_get_named_property(env, signal, "aborted", &aborted) == napi_ok) {
    if (napi_get_value_bool(env, aborted, &fired) != napi_ok) fired = false;
  }
  if (exception_pending(env)) return std::unexpected(CallError{kStatusPendingException, ""});
  if (fired) {
    link->state = CallLink::kAborted;
    return link;
  }
  auto calls = signal_calls(env, signal);
  if (!calls) return std::unexpected(std::move(calls.error()));
  link->signal = *calls;
  return link;
}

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
// The engine's longest string.
constexpr size_t kMaxStringLength = (size_t{1} << 29) - 24;

// Called when the engine lets go of a lent result (`data` is the text's units, `hint` the text
// that holds them): the text goes back to the pool.
template <class Text, void (*GiveBack)(Text&&)>
void return_lent(napi_env env, void*, void* hint) {
  std::unique_ptr<Text> text(static_cast<Text*>(hint));
  int64_t ignored = 0;
  napi_adjust_external_memory(env, -static_cast<int64_t>(text->capacity() * sizeof(typename Text::value_type)),
                              &ignored);
  GiveBack(std::move(*text));
}

// Whether the block of `text` may hold memory pages far past the text's end, which a string
// kept alive would keep too. Only a block from the pool can: one too large for the pool was
// made for this text and written only up to its end, and its untouched room holds no pages.
// A module's JSON is written into a block of 32 times its source, while real code, with its
// comments and indentation, writes 8 to 20 times (the modules of TypeScript's own sources
// mostly 11 to 15): a block of up to four times the text is still lent, as the copy instead
// costs a fresh block of the engine's heap, a page fault a page, at every call (the engine is
// told of the whole block, so it counts towards its next collection).
template <class Text>
bool holds_pages_past_end(const Text& text) {
  return text.capacity() > 4 * text.size() &&
         (text.capacity() + 1) * sizeof(typename Text::value_type) <= records::kLargestPooledText;
}

// Lends `text` to a new string through `lend` (a host's external-string function), when the
// host has it and the text's block holds little more memory than the text. The text is left
// as it was when it is not lent; the returned status is then napi_generic_failure.
template <class Text, class LendFn, void (*GiveBack)(Text&&)>
napi_status lend_text(napi_env env, LendFn lend, Text& text, napi_value* out) {
  if (!lend || text.size() > kMaxStringLength || holds_pages_past_end(text)) return napi_generic_failure;
  auto held = std::make_unique<Text>(std::move(text));
  // The engine is told of the lent bytes, so that they count towards its next collection:
  // only a collection gives the text back to the pool, and a text reused from the pool is
  // memory already touched, where a fresh one costs a page fault per page written.
  const auto lent_bytes = static_cast<int64_t>(held->capacity() * sizeof(typename Text::value_type));
  int64_t ignored = 0;
  napi_adjust_external_memory(env, lent_bytes, &ignored);
  bool copied = false;
  napi_status st = lend(env, held->data(), held->size(), return_lent<Text, GiveBack>, held.get(), out, &copied);
  if (st == napi_ok) {
    // The text now belongs to the string (when the host copied it instead, it has already
    // given it back).
    held.release();
    return st;
  }
  napi_adjust_external_memory(env, -lent_bytes, &ignored);
  clear_exception(env);
  text = std::move(*held);
  return st;
}

}  // namespace

Task::~Task() { drop_result(); }

void Task::drop_result() {
  if (auto* text = std::get_if<std::string>(&result)) give_back_result_buffer(std::move(*text));
  result = std::monostate{};
  if (wide_ready_) give_back_wide_buffer(std::move(wide_));
  wide_ready_ = false;
  std::u16string().swap(wide_);
}

void Task::set_engine_result(EngineText&& text) {
  if (text.form == TextForm::kUtf16) {
    result = std::string();
    wide_ = std::move(text.wide);
    wide_ready_ = true;
  } else {
    result = std::move(text.text);
    one_byte_ = true;
  }
}

void Task::ready_text() {
  auto* text = std::get_if<std::string>(&result);
  if (!text || one_byte_ || wide_ready_) return;
  // Checked here, on the worker, to keep the JavaScript thread's share of a call small: an
  // ASCII text, small or large, is then copied (or lent) as it is, without the engine reading
  // it as UTF-8 first. A large text that is not ASCII is decoded here too, into a pooled
  // two-byte text: the JavaScript thread then takes it over (or copies it) without decoding
  // it, and the UTF-8 text goes back to the pool at once.
  one_byte_ = all_ascii(*text);
  if (one_byte_ || text->size() < kLendFrom) return;
  // A text whose characters all have a one-byte form (accented Latin letters, say) takes that
  // form: half the memory of two bytes a character, and the engine's faster strings.
  std::string narrow = take_result_buffer(text->size());
  if (utf8_to_latin1(*text, narrow)) {
    give_back_result_buffer(std::move(*text));
    *text = std::move(narrow);
    one_byte_ = true;
    return;
  }
  give_back_result_buffer(std::move(narrow));
  std::u16string wide = take_wide_buffer(text->size());
  if (utf8_to_utf16(*text, wide) && wide.size() <= kMaxStringLength) {
    wide_ = std::move(wide);
    wide_ready_ = true;
    give_back_result_buffer(std::move(*text));
    text->clear();
  } else {
    give_back_wide_buffer(std::move(wide));
  }
}

napi_status Task::text_value(napi_env env, std::string& text, napi_value* out) {
  if (wide_ready_) return wide_value(env, out);
  if (!one_byte_) return napi_create_string_utf8(env, text.data(), text.size(), out);
  // An ASCII text reads the same as Latin-1 text: lent as it is, or copied without decoding.
  if (text.size() >= kLendFrom &&
      lend_text<std::string, ExternalLatin1Fn, give_back_result_buffer>(env, external_latin1(), text, out) ==
          napi_ok) {
    return napi_ok;
  }
  return napi_create_string_latin1(env, text.data(), text.size(), out);
}

napi_status Task::wide_value(napi_env env, napi_value* out) {
  wide_ready_ = false;
  std::u16string wide = std::move(wide_);
  if (wide.size() >= kLendFrom &&
      lend_text<std::u16string, ExternalUtf16Fn, give_back_wide_buffer>(env, external_utf16(), wide, out) ==
          napi_ok) {
    return napi_ok;
  }
  napi_status st = napi_create_string_utf16(env, wide.data(), wide.size(), out);
  give_back_wide_buffer(std::move(wide));
  return st;
}


struct TaskQueue {
  static void execute(napi_env, void* data) {
    ready_thread_locals();
    auto* task = static_cast<Task*>(data);
    std::atomic<uint8_t>& handoff = task->link_->handoff;
    if (handoff.load(std::memory_order_acquire) == CallLink::kAbandoned) {
      // Aborted before it began, though the host had already taken it up to run: the inputs
      // go now, rather than when the JavaScript thread gets round to the completion, which a
      // caller making call after call within one turn of the loop puts off until all its
      // calls are made.
      task->drop_inputs();
      return;
    }
    // compute() keeps its own guard; this one only makes sure nothing escapes into the host.
    try {
      task->compute();
      task->ready_text();
    } catch (const std::exception& e) {
      task->result = CallError{kStatusGenericFailure, std::string("failed to handle: ") + e.what()};
    } catch (...) {
      task->result = CallError{kStatusGenericFailure, "failed to handle with unknown panic message"};
    }
    // The trim goes with the call's late free, after its tree: off the caller's wait, like the
    // free itself.
    if (large_trees_since_last()) task->late_.ask_trim();
    if (handoff.exchange(CallLink::kComputed, std::memory_order_acq_rel) == CallLink::kAbandoned) {
      // Nobody waits for this call: what it left goes now, with its result.
      task->drop_result();
      task->late_.run();
    }
  }

  static void complete(napi_env env, napi_status status, void* data) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    napi_async_work work = std::exchange(task->work_, nullptr);
    settle(env, *task, status);
    napi_delete_async_work(env, work);
    // The result has gone back: what the call left is freed on the pool.
    LateFree late = std::move(task->late_);
    task.reset();
    queue_late_free(env, std::move(late));
  }

  // Settles the promise of a task whose work is done (or was cancelled), on the JavaScript thread.
  static void settle(napi_env env, Task& done, napi_status status) {
    Task* task = &done;
    auto link = task->link_;
    leave_signal(*link);
    napi_deferred deferred = std::exchange(task->deferred_, nullptr);
    bool aborted = link->state == CallLink::kAborted;
    link->work = nullptr;
    link->deferred = nullptr;
    link->task = nullptr;
    if (status != napi_cancelled && !aborted) {
      if (status == napi_ok) {
        if (auto* text = std::get_if<std::string>(&task->result)) {
          napi_value js = nullptr;
          const size_t bytes = task->wide_ready_ ? task->wide_.size() * sizeof(char16_t) : text->size();
          napi_status st = task->text_value(env, *text, &js);
          if (st == napi_ok) {
            napi_resolve_deferred(env, deferred, js);
          } else {
            clear_exception(env);
            reject(env, deferred,
                   CallError{known_status(st), "The result is " + std::to_string(bytes) +
                                                   " bytes long, which exceeds what a JavaScript string can hold"});
          }
        } else if (auto* error = std::get_if<CallError>(&task->result)) {
          reject(env, deferred, *error);
        } else {
          reject(env, deferred, CallError{kStatusGenericFailure, "the task produced no result"});
        }
      } else {
        reject(env, deferred, CallError{known_status(status), "The host failed to run the work"});
      }
    } else {
      note_aborted_call(env);
    }
    link->state = CallLink::kCompleted;
  }

  static void reject(napi_env env, napi_deferred deferred, const CallError& error) {
    napi_value js = make_js_error(env, error);
    if (!js) {
      // Still an Error with a message, even when the host could not make the full one.
      clear_exception(env);
      napi_value message = nullptr;
      static constexpr std::string_view kFallback = "The call failed and its error could not be made";
      if (napi_create_string_utf8(env, kFallback.data(), kFallback.size(), &message) != napi_ok ||
          napi_create_error(env, nullptr, message, &js) != napi_ok) {
        napi_get_undefined(env, &js);
      }
    }
    napi_reject_deferred(env, deferred, js);
  }

  static std::expected<napi_value, CallError> queue(napi_env env, std::unique_ptr<Task> task,
                                                    std::shared_ptr<CallLink> link, const char* resource_name) {
    napi_value promise = nullptr;
    napi_deferred deferred = nullptr;
    napi_status st = napi_create_promise(env, &deferred, &promise);
    if (st != napi_ok) return std::unexpected(CallError{known_status(st), "Failed to create the call's promise"});
    bool connected = link != nullptr;
    if (connected && link->state == CallLink::kAborted) {
      // The signal had fired before the call: nothing is run.
      link->state = CallLink::kCompleted;
      napi_value error = make_abort_error(env);
      if (error) napi_reject_deferred(env, deferred, error);
      else reject(env, deferred, CallError{kStatusCancelled, "AbortError"});
      return promise;
    }
    if (!connected) link = std::make_shared<CallLink>();
    Task* task_ptr = task.get();
    task->link_ = link;
    task->deferred_ = deferred;
    napi_value resource = nullptr, name = nullptr;
    napi_async_work work = nullptr;
    st = napi_create_object(env, &resource);
    if (st == napi_ok) st = napi_create_string_utf8(env, resource_name, NAPI_AUTO_LENGTH, &name);
    if (st == napi_ok) st = napi_create_async_work(env, resource, name, execute, complete, task_ptr, &work);
    if (st != napi_ok) return std::unexpected(CallError{known_status(st), "Failed to create the call's work item"});
    task->work_ = work;
    st = napi_queue_async_work(env, work);
    if (st != napi_ok) {
      napi_delete_async_work(env, work);
      return std::unexpected(CallError{known_status(st), "Failed to queue the call's work on the host's worker pool"});
    }
    task.release();  // owned by the work item until its completion
    if (connected) {
      link->work = work;
      link->deferred = deferred;
      link->task = task_ptr;
      if (link->signal) link->signal->join(link);
    }
    return promise;
  }
};

std::expected<napi_value, CallError> queue_task(napi_env env, std::unique_ptr<Task> task,
                                                std::shared_ptr<CallLink> link, const char* resource_name) {
  return TaskQueue::queue(env, std::move(task), std::move(link), resource_name);
}

}  // namespace zek::binding
