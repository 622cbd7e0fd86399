#pragma once
// What the tasks of the module share without touching Node-API: the error values that cross
// into JavaScript, the error chain of a failed compile, the guard that keeps an internal
// failure from taking the host down, and the names of the exported classes.
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/error_chain.h"

namespace zek::records {

// Node-API status values used by the binding (the numbering of the host's headers).
enum : int {
  kStatusOk = 0,
  kStatusInvalidArg = 1,
  kStatusStringExpected = 3,
  kStatusGenericFailure = 9,
  kStatusPendingException = 10,
  kStatusCancelled = 11,
  kStatusUnknown = 1024,
};

// "InvalidArg" for 1, "GenericFailure" for 9 ...; "Unknown" above 21.
std::string_view status_name(int status);

// An error as JavaScript receives it: an Error with this message and `code` the status name.
struct CallError {
  int status = kStatusGenericFailure;
  std::string message;
};

// A failed compile (see common/error_chain.h).
using TaskError = ErrorChain;

template <class T>
using TaskResult = std::expected<T, TaskError>;

// A failed task as the promise's rejection: status 9 and the JSON record's text or the chain.
CallError to_call_error(const TaskError& error);

// Runs `body` (returning TaskResult<T>); an exception escaping it becomes the error
// "failed to handle: <what>" or "failed to handle with unknown panic message".
template <class F>
auto run_guarded(F&& body) -> decltype(body()) {
  try {
    return std::forward<F>(body)();
  } catch (const std::exception& e) {
    return std::unexpected(TaskError::message(std::string("failed to handle: ") + e.what()));
  } catch (...) {
    return std::unexpected(TaskError::message("failed to handle with unknown panic message"));
  }
}

// The JavaScript name of a task class: its words in Pascal case ("ArkTSCodeTask" gives
// "ArkTsCodeTask"); a run of capitals before a capitalised word is a word of its own.
std::string pascal_case(std::string_view name);

}  // namespace zek::records
