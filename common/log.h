#pragma once
// Structured log events: a level, a target (the emitting component) and a message.
// Nothing listens by default; an event then costs one relaxed atomic load, and the message
// is only built when a sink is installed (pass a callable instead of a text for that).
#include <atomic>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace zek {

enum class LogLevel : uint8_t { Trace, Debug, Info, Warn, Error };

struct LogEvent {
  LogLevel level;
  std::string_view target;
  std::string_view message;
};

// A process-wide listener. Sinks are called from whichever thread logs, so they must be
// safe for concurrent use.
class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual bool enabled(LogLevel level) const { return true; }
  virtual void log(const LogEvent& event) = 0;
};

namespace detail {
inline std::atomic<LogSink*>& log_sink_slot() {
  static std::atomic<LogSink*> slot{nullptr};
  return slot;
}
}  // namespace detail

// Installs a sink (null removes it) and returns the previous one. The caller keeps the sink
// alive while it is installed and until no thread can still be logging through it.
inline LogSink* set_log_sink(LogSink* sink) {
  return detail::log_sink_slot().exchange(sink, std::memory_order_acq_rel);
}

inline bool log_enabled(LogLevel level) {
  LogSink* s = detail::log_sink_slot().load(std::memory_order_acquire);
  return s != nullptr && s->enabled(level);
}

// Logs `message`, either a text or a callable returning something convertible to a
// std::string (called only when a sink wants the event).
template <typename Message>
inline void log_event(LogLevel level, std::string_view target, Message&& message) {
  LogSink* s = detail::log_sink_slot().load(std::memory_order_acquire);
  if (s == nullptr || !s->enabled(level)) return;
  if constexpr (std::is_invocable_v<Message&&>) {
    std::string text(std::forward<Message>(message)());
    s->log(LogEvent{level, target, text});
  } else {
    s->log(LogEvent{level, target, std::string_view(message)});
  }
}

// Installs a sink for the guard's lifetime, restoring the previous one.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(LogSink* sink) : saved_(set_log_sink(sink)) {}
  ~ScopedLogSink() { set_log_sink(saved_); }
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  LogSink* saved_;
};

}  // namespace zek
