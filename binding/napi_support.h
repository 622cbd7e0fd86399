#pragma once
// The module's side of Node-API: turning error values into JavaScript errors, reading the
// arguments of a call, connecting an abort signal, and the work item that carries a task to a
// worker thread and its result back to the promise.
#include <node_api.h>

#include <absl/functional/function_ref.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "binding/host/late_frees.h"
#include "records/result_text.h"
#include "records/task_support.h"

namespace zek::binding {

// The binding hands the option and result records between Node-API and the driver: their
// names are its vocabulary.
using namespace records;

// An Error with the message and its `code` set to the status name.
napi_value make_js_error(napi_env env, const CallError& error);
// Throws the error into JavaScript, unless an exception is already pending.
void throw_call_error(napi_env env, const CallError& error);

class Task;
struct SignalCalls;

// The state a call shares with its abort signal; touched on the JavaScript thread only, but for
// `handoff`, which the worker marks too.
struct CallLink {
  enum : uint8_t { kPending = 0, kCompleted = 1, kAborted = 2 };
  uint8_t state = kPending;
  napi_async_work work = nullptr;   // set once the work is queued
  napi_deferred deferred = nullptr;  // cleared once the promise is settled by an abort
  Task* task = nullptr;              // the queued task, until its completion
  // The calls in flight on the signal, which this call is among from its queueing to its
  // settling; null when the signal has been collected (nobody can abort it any more).
  SignalCalls* signal = nullptr;
  std::list<std::shared_ptr<CallLink>>::iterator in_signal;  // its place there, while listed
  bool listed = false;
  // Between the worker and an abort, which both mark it: after an abort nobody waits for the
  // result, so the worker skips work not yet begun, and a result is dropped at once (by the
  // worker when it finishes after the abort, by the abort when the worker is already done)
  // instead of being kept until the host gets round to the completion.
  enum : uint8_t { kWorking = 0, kComputed = 1, kAbandoned = 2 };
  std::atomic<uint8_t> handoff{kWorking};
};

// Makes this thread's block of the module's thread-local values, if it has none yet. The module
// is loaded at run time, after the host's threads began, so a thread's block is made on its first
// access to any of them; made here, where work enters the module on a thread (a call from
// JavaScript, a task on a worker), that allocation happens at a call boundary instead of in the
// middle of the work. (With TLS descriptors and a C library before 2.40 this would also be what
// keeps the first access from corrupting vector registers; the build does not use descriptors.)
void ready_thread_locals();

// Runs the body of a function called from JavaScript: nothing may leave a Node-API callback as
// an exception, so one (out of memory while copying a large argument, say) is thrown into
// JavaScript as the error "failed to handle: ..." instead of ending the host process.
template <class F>
napi_value guard_call(napi_env env, F&& body) {
  ready_thread_locals();
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    throw_call_error(env, CallError{kStatusGenericFailure, std::string("failed to handle: ") + e.what()});
  } catch (...) {
    throw_call_error(env, CallError{kStatusGenericFailure, "failed to handle with unknown panic message"});
  }
  return nullptr;
}

// Reads `count` arguments (missing ones are undefined).
std::expected<void, CallError> read_args(napi_env env, napi_callback_info info, size_t count,
                                         napi_value* args);
// The Buffer's bytes decoded as options text; holds a reference to the Buffer while reading.
std::expected<std::string, CallError> read_options_buffer(napi_env env, napi_value buffer);
// The same, handed to `read` instead of copied out: the Buffer's own bytes when they are
// valid UTF-8, else their decoded copy. `read` must run no JavaScript code (which could
// change or detach the bytes) and must keep nothing of the text past its return.
std::expected<void, CallError> read_options_buffer(napi_env env, napi_value buffer,
                                                   absl::FunctionRef<void(std::string_view)> read);
// undefined or null: no signal; any other value is taken as an AbortSignal. One signal may serve
// any number of calls, one after another or at once: aborting it rejects every call of ours in
// flight on it, and a call made with a signal already aborted is rejected at once. The signal
// gets one listener of ours, added on its first call and left for its life; the caller's own
// listeners and "onabort" stay as they are.
std::expected<std::shared_ptr<CallLink>, CallError> connect_signal(napi_env env, napi_value signal);

// One task: built on the JavaScript thread, computed on a worker thread, completed back on the
// JavaScript thread. compute() fills the result and never touches Node-API.
//
// A text result becomes a JavaScript string with the same text, made so that the JavaScript
// thread does little more than hand memory over: the task's writer may hand it over already
// in the form the engine keeps such strings in (set_engine_result); else, on the worker, the
// text is checked for ASCII (which the engine then copies without reading it as UTF-8), and a
// large one that is not ASCII is turned into that form (Latin-1 when every character has a
// one-byte form, UTF-16 otherwise). On the JavaScript
// thread, a large text is then lent to the string (no copy, no
// fresh block in the engine's heap) and comes back to the result pool when the engine lets go
// of the string. Result texts taken from the pool (take_result_buffer) and any other text go
// back to it when the task is done with them.
class Task {
 public:
  virtual ~Task();
  virtual void compute() = 0;
  // An abort cancelled the task before it began: its inputs are freed now, on the JavaScript
  // thread, rather than when the host gets round to the completion.
  virtual void drop_inputs() {}
  // The result of a task whose call was aborted, dropped as soon as the abort and the worker
  // are both done with it (on either thread).
  void drop_result();

  std::variant<std::monostate, std::string, CallError> result;

 protected:
  // Keeps what the call leaves to be freed once its result has gone back, when one of the
  // places for late frees is free; else `left` stays with the caller, who frees it before the
  // result goes back. On the worker, in compute().
  void free_after_result(std::unique_ptr<Leftovers>& left) { late_ = LateFree::take(left); }
  // A text result its writer has already put in the engine's form (ASCII or Latin-1 in `text`,
  // or UTF-16 in `wide`, from the result pool): the hand-over neither reads nor converts it.
  void set_engine_result(EngineText&& text);

 private:
  friend struct TaskQueue;
  // On the worker, after compute(): readies a text result for its hand-over.
  void ready_text();
  // On the JavaScript thread: the string of the text result (`text` is the result's text).
  napi_status text_value(napi_env env, std::string& text, napi_value* out);
  napi_status wide_value(napi_env env, napi_value* out);

  std::shared_ptr<CallLink> link_;
  napi_async_work work_ = nullptr;  // the host's work item
  LateFree late_;  // queued by the completion, after the promise is settled
  napi_deferred deferred_ = nullptr;
  bool one_byte_ = false;    // the text result is in Latin-1 (ASCII, or made so)
  bool wide_ready_ = false;  // it is not ASCII, and `wide_` holds it (the text is empty)
  std::u16string wide_;
};

// Notes `env` as live until its first cleanup hook (see binding/late_frees.cpp): from the
// module's start in it.
void watch_environment(napi_env env) noexcept;
// Queues what a call left to free (or a trim) as work of its own on the host's worker pool;
// frees it on this thread when the host cannot take the work, and lets a trim alone go. On
// `env`'s JavaScript thread (see binding/late_frees.cpp).
void queue_late_free(napi_env env, LateFree late) noexcept;

// Queues the task on the host's worker pool and returns its promise. `link` is the call's tie
// to its signal (connect_signal), or null.
std::expected<napi_value, CallError> queue_task(napi_env env, std::unique_ptr<Task> task,
                                                std::shared_ptr<CallLink> link, const char* resource_name);

}  // namespace zek::binding
