#pragma once
// Internal errors and diagnostics.
//
// InternalError is what code throws for a state that cannot occur on valid input; the task
// boundary catches it and turns it into a rejected call. Everything a user can cause is a
// value (std::expected or a Diagnostic), never an InternalError.
//
// A Diagnostic is one report (level, message, optional code, spans with labels, children).
// It is handed to the current thread's DiagnosticHandler, which counts it and forwards it to
// its DiagnosticEmitter; emitters render (graphical text, JSON records) and live elsewhere.
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/scoped.h"
#include "common/span.h"

namespace zek {

// ---------------------------------------------------------------------------------------
// Internal errors

class InternalError : public std::exception {
 public:
  explicit InternalError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }

 private:
  std::string message_;
};

// Throws InternalError with the text "internal error: entered unreachable code", followed by
// ": " and msg when msg is not empty.
[[noreturn]] void unreachable(std::string_view msg = {});

// Throws InternalError with exactly the given message.
[[noreturn]] void internal_error(std::string_view msg);

// ---------------------------------------------------------------------------------------
// Diagnostics

enum class DiagnosticLevel : uint8_t {
  Bug,
  Fatal,
  PhaseFatal,
  Error,
  Warning,
  Note,
  Help,
  Cancelled,
  FailureNote,
};

// The lower-case word of a level: "bug", "fatal", "phase_fatal", "error", "warning", "note",
// "help", "cancelled", "failure_note".
std::string_view level_word(DiagnosticLevel level);

// Levels that make a handler report errors: bug, fatal, phase fatal and error.
constexpr bool is_error_level(DiagnosticLevel level) {
  return level == DiagnosticLevel::Bug || level == DiagnosticLevel::Fatal ||
         level == DiagnosticLevel::PhaseFatal || level == DiagnosticLevel::Error;
}

// A diagnostic code: an error code or a lint name. Renderers show only the text.
struct DiagnosticCode {
  enum class Kind : uint8_t { Error, Lint };
  Kind kind = Kind::Error;
  std::string text;
  friend bool operator==(const DiagnosticCode&, const DiagnosticCode&) = default;
};

// One labelled place as renderers list them.
struct SpanLabel {
  SourceSpan span;
  bool is_primary = false;
  std::optional<std::string> label;
  friend bool operator==(const SpanLabel&, const SpanLabel&) = default;
};

// The places a diagnostic points at: primary spans plus spans that carry a label text.
class MultiSpan {
 public:
  MultiSpan() = default;
  explicit MultiSpan(SourceSpan primary) { primary_spans_.push_back(primary); }
  explicit MultiSpan(std::vector<SourceSpan> primary) : primary_spans_(std::move(primary)) {}

  void push_primary(SourceSpan span) { primary_spans_.push_back(span); }
  void push_label(SourceSpan span, std::string label) { labels_.emplace_back(span, std::move(label)); }

  const std::vector<SourceSpan>& primary_spans() const { return primary_spans_; }
  std::optional<SourceSpan> primary_span() const {
    if (primary_spans_.empty()) return std::nullopt;
    return primary_spans_.front();
  }
  const std::vector<std::pair<SourceSpan, std::string>>& labels() const { return labels_; }
  bool empty() const { return primary_spans_.empty() && labels_.empty(); }

  // Every labelled span with its text (in the order added), then every primary span that has
  // no label of its own, without text. A labelled span is primary when it is one of the
  // primary spans.
  std::vector<SpanLabel> span_labels() const;

  friend bool operator==(const MultiSpan&, const MultiSpan&) = default;

 private:
  std::vector<SourceSpan> primary_spans_;
  std::vector<std::pair<SourceSpan, std::string>> labels_;
};

// A child of a diagnostic: a note, help or further error attached to it.
struct SubDiagnostic {
  DiagnosticLevel level = DiagnosticLevel::Note;
  std::vector<std::string> message;  // message parts; renderers show the first
  MultiSpan span;

  std::string_view first_message() const {
    return message.empty() ? std::string_view() : std::string_view(message.front());
  }
  friend bool operator==(const SubDiagnostic&, const SubDiagnostic&) = default;
};

struct Diagnostic {
  DiagnosticLevel level = DiagnosticLevel::Error;
  std::vector<std::string> message;  // message parts; never empty once built through the helpers
  std::optional<DiagnosticCode> code;
  MultiSpan span;
  std::vector<SubDiagnostic> children;

  Diagnostic() = default;
  Diagnostic(DiagnosticLevel lvl, std::string msg) : level(lvl) { message.push_back(std::move(msg)); }

  static Diagnostic error(std::string msg) { return Diagnostic(DiagnosticLevel::Error, std::move(msg)); }
  static Diagnostic warning(std::string msg) { return Diagnostic(DiagnosticLevel::Warning, std::move(msg)); }
  static Diagnostic bug(std::string msg) { return Diagnostic(DiagnosticLevel::Bug, std::move(msg)); }
  static Diagnostic fatal(std::string msg) { return Diagnostic(DiagnosticLevel::Fatal, std::move(msg)); }

  // Builders; each returns *this so calls chain.
  Diagnostic& with_span(SourceSpan s) & { span.push_primary(s); return *this; }
  Diagnostic&& with_span(SourceSpan s) && { span.push_primary(s); return std::move(*this); }
  Diagnostic& with_code(DiagnosticCode c) & { code = std::move(c); return *this; }
  Diagnostic&& with_code(DiagnosticCode c) && { code = std::move(c); return std::move(*this); }
  Diagnostic& span_label(SourceSpan s, std::string text) & { span.push_label(s, std::move(text)); return *this; }
  Diagnostic&& span_label(SourceSpan s, std::string text) && { span.push_label(s, std::move(text)); return std::move(*this); }
  Diagnostic& note(std::string msg) & { return child(DiagnosticLevel::Note, std::move(msg), {}); }
  Diagnostic&& note(std::string msg) && { return std::move(child(DiagnosticLevel::Note, std::move(msg), {})); }
  Diagnostic& span_note(SourceSpan s, std::string msg) & { return child(DiagnosticLevel::Note, std::move(msg), MultiSpan(s)); }
  Diagnostic&& span_note(SourceSpan s, std::string msg) && { return std::move(child(DiagnosticLevel::Note, std::move(msg), MultiSpan(s))); }
  Diagnostic& help(std::string msg) & { return child(DiagnosticLevel::Help, std::move(msg), {}); }
  Diagnostic&& help(std::string msg) && { return std::move(child(DiagnosticLevel::Help, std::move(msg), {})); }
  Diagnostic& child(DiagnosticLevel lvl, std::string msg, MultiSpan s) {
    SubDiagnostic sub;
    sub.level = lvl;
    sub.message.push_back(std::move(msg));
    sub.span = std::move(s);
    children.push_back(std::move(sub));
    return *this;
  }

  std::string_view first_message() const {
    return message.empty() ? std::string_view() : std::string_view(message.front());
  }
  // The start of the first primary span; position 0 when there is none.
  SourcePos position() const {
    auto p = span.primary_span();
    return p ? p->lo : SourcePos();
  }
  bool is_error() const { return is_error_level(level); }

  friend bool operator==(const Diagnostic&, const Diagnostic&) = default;
};

// Renders diagnostics somewhere (a task's error buffer, a test list).
class DiagnosticEmitter {
 public:
  virtual ~DiagnosticEmitter() = default;
  virtual void emit(const Diagnostic& diagnostic) = 0;
};

// Keeps every diagnostic it receives; for tests and for callers that inspect diagnostics
// before deciding what to do with them.
class CollectingEmitter final : public DiagnosticEmitter {
 public:
  void emit(const Diagnostic& diagnostic) override {
    std::lock_guard lock(mu_);
    diagnostics_.push_back(diagnostic);
  }
  std::vector<Diagnostic> take() {
    std::lock_guard lock(mu_);
    return std::exchange(diagnostics_, {});
  }
  size_t size() const {
    std::lock_guard lock(mu_);
    return diagnostics_.size();
  }

 private:
  mutable std::mutex mu_;
  std::vector<Diagnostic> diagnostics_;
};

struct DiagnosticHandlerFlags {
  // When false, warnings are counted but not forwarded to the emitter.
  bool can_emit_warnings = true;
};

// The per-task collector: counts what it receives and forwards it to its emitter. Installed
// per thread with DiagnosticHandler::Scope around every job that may report.
class DiagnosticHandler {
 public:
  explicit DiagnosticHandler(std::unique_ptr<DiagnosticEmitter> emitter, DiagnosticHandlerFlags flags = {})
      : emitter_(std::move(emitter)), flags_(flags) {}
  virtual ~DiagnosticHandler() = default;
  DiagnosticHandler(const DiagnosticHandler&) = delete;
  DiagnosticHandler& operator=(const DiagnosticHandler&) = delete;

  virtual void emit(const Diagnostic& diagnostic);

  bool has_errors() const { return error_count_.load(std::memory_order_relaxed) != 0; }
  size_t error_count() const { return error_count_.load(std::memory_order_relaxed); }
  size_t warning_count() const { return warning_count_.load(std::memory_order_relaxed); }
  DiagnosticEmitter* emitter() const { return emitter_.get(); }
  const DiagnosticHandlerFlags& flags() const { return flags_; }

  // The handler installed on this thread, or null.
  static DiagnosticHandler* current() { return Slot::current(); }
  // The handler installed on this thread; an internal error when there is none.
  static DiagnosticHandler& expect_current();

  // Installs a handler on this thread for the guard's lifetime, restoring the previous one.
  class Scope {
   public:
    explicit Scope(DiagnosticHandler& handler) : guard_(&handler) {}
   private:
    typename ScopedThreadValue<DiagnosticHandler>::Guard guard_;
  };

 private:
  using Slot = ScopedThreadValue<DiagnosticHandler>;
  std::unique_ptr<DiagnosticEmitter> emitter_;
  DiagnosticHandlerFlags flags_;
  std::mutex emit_mu_;  // keeps one emitter call at a time
  std::atomic<size_t> error_count_{0};
  std::atomic<size_t> warning_count_{0};
};

}  // namespace zek
