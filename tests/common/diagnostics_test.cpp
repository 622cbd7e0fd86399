/*
 * Tests the diagnostic values, the handler that counts and forwards them, and the per-thread state
 * kept by scope guards: the current handler, flags, values and the log sink. The builder test
 * checks how spans, labels and child notes gather in one value, and the handler test then sends
 * such values through to a collecting emitter. The scope tests nest guards, leave some of them by
 * an exception and look at the same state from a second thread. They expect nothing to be
 * installed on their thread at the start and check that it is so again at the end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "common/diagnostics.h"
#include "common/log.h"
#include "common/scoped.h"

namespace zek {
namespace {

TEST(InternalError, UnreachableTexts) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", "internal error: entered unreachable code"},
      {"bad bracket", "internal error: entered unreachable code: bad bracket"},
  };
  for (auto [msg, expected] : cases) {
    try {
      unreachable(msg);
      // Reached only if the call returned normally; FAIL also leaves the test, so the later cases
      // do not run.
      FAIL() << "no throw";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message(), expected);
      // The view carries no promise of a terminating zero, so it is copied into a string before
      // the comparison as C text.
      EXPECT_STREQ(e.what(), std::string(expected).c_str());
    }
  }
  EXPECT_THROW(internal_error("x"), InternalError);
}

TEST(Diagnostic, LevelWordsAndErrorLevels) {
  struct Case {
    DiagnosticLevel level;
    std::string_view word;
    bool is_error;
  };
  // The split lies between Error and Warning. Cancelled and FailureNote come out as non-errors
  // too, although their names may suggest otherwise.
  const Case cases[] = {
      {DiagnosticLevel::Bug, "bug", true},
      {DiagnosticLevel::Fatal, "fatal", true},
      {DiagnosticLevel::PhaseFatal, "phase_fatal", true},
      {DiagnosticLevel::Error, "error", true},
      {DiagnosticLevel::Warning, "warning", false},
      {DiagnosticLevel::Note, "note", false},
      {DiagnosticLevel::Help, "help", false},
      {DiagnosticLevel::Cancelled, "cancelled", false},
      {DiagnosticLevel::FailureNote, "failure_note", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(level_word(c.level), c.word);
    EXPECT_EQ(is_error_level(c.level), c.is_error) << c.word;
  }
}

TEST(Diagnostic, BuildersAndSpanLabels) {
  SourceSpan a = SourceSpan::from(5, 9), b = SourceSpan::from(12, 14), c = SourceSpan::from(20, 21);
  // The second with_span adds to the first, so a and b are both primary. Labelling c, which was
  // never given to with_span, brings it in as a secondary span.
  Diagnostic d = Diagnostic::error("Unexpected token")
                     .with_span(a)
                     .with_span(b)
                     .with_code(DiagnosticCode{DiagnosticCode::Kind::Error, "TS1005"})
                     .span_label(b, "here")
                     .span_label(c, "declared here")
                     .help("remove it")
                     .span_note(c, "see this");
  EXPECT_EQ(d.first_message(), "Unexpected token");
  EXPECT_EQ(d.position(), SourcePos(5));
  EXPECT_TRUE(d.is_error());
  ASSERT_TRUE(d.code);
  EXPECT_EQ(d.code->text, "TS1005");
  auto labels = d.span.span_labels();
  // Labelled spans come first, in the order the labels were added, and primary spans without a
  // label follow with no text. So a comes last, although it starts earliest and was added first.
  const std::vector<SpanLabel> expected = {
      {b, true, "here"},
      {c, false, "declared here"},
      {a, true, std::nullopt},
  };
  EXPECT_EQ(labels, expected);
  // Fatal on a mismatch, because the lines below index both children.
  ASSERT_EQ(d.children.size(), 2u);
  EXPECT_EQ(d.children[0].level, DiagnosticLevel::Help);
  EXPECT_EQ(d.children[0].first_message(), "remove it");
  EXPECT_TRUE(d.children[0].span.empty());
  EXPECT_EQ(d.children[1].level, DiagnosticLevel::Note);
  EXPECT_EQ(d.children[1].span.primary_span(), c);

  Diagnostic no_span = Diagnostic::warning("w");
  // With no span to take it from, the position is a default one.
  EXPECT_EQ(no_span.position(), SourcePos());
  EXPECT_FALSE(no_span.is_error());
  EXPECT_TRUE(no_span.span.span_labels().empty());
}

TEST(DiagnosticHandler, CountsAndForwards) {
  struct Case {
    bool can_emit_warnings;
    size_t forwarded;
  };
  // Four diagnostics are emitted in each run. With warnings off only "w" is held back, which
  // leaves the note, e1 and e2: three.
  for (const auto& c : {Case{true, 4}, Case{false, 3}}) {
    auto emitter = std::make_unique<CollectingEmitter>();
    // Taken before the move, since the handler owns the emitter afterwards; the pointer is good
    // only while the handler lives.
    CollectingEmitter* sink = emitter.get();
    DiagnosticHandler handler(std::move(emitter), DiagnosticHandlerFlags{c.can_emit_warnings});
    EXPECT_FALSE(handler.has_errors());
    handler.emit(Diagnostic::warning("w"));
    EXPECT_FALSE(handler.has_errors());
    handler.emit(Diagnostic(DiagnosticLevel::Note, "n"));
    handler.emit(Diagnostic::error("e1"));
    handler.emit(Diagnostic::bug("e2"));
    EXPECT_TRUE(handler.has_errors());
    EXPECT_EQ(handler.error_count(), 2u);
    // Holds in both runs: a warning that is not forwarded is still counted.
    EXPECT_EQ(handler.warning_count(), 1u);
    auto got = sink->take();
    ASSERT_EQ(got.size(), c.forwarded);
    EXPECT_EQ(got.back().first_message(), "e2");  // in emission order
  }
  // A handler may have no emitter; it then forwards nothing but still keeps its counts.
  DiagnosticHandler without_emitter(nullptr);
  without_emitter.emit(Diagnostic::fatal("f"));
  EXPECT_TRUE(without_emitter.has_errors());
}

TEST(DiagnosticHandler, ThreadScopeRestores) {
  EXPECT_EQ(DiagnosticHandler::current(), nullptr);
  EXPECT_THROW(DiagnosticHandler::expect_current(), InternalError);
  DiagnosticHandler h1(nullptr), h2(nullptr);
  {
    DiagnosticHandler::Scope s1(h1);
    EXPECT_EQ(&DiagnosticHandler::expect_current(), &h1);
    try {
      // Left by the exception below, so it is unwinding that must put h1 back.
      DiagnosticHandler::Scope s2(h2);
      EXPECT_EQ(DiagnosticHandler::current(), &h2);
      // Starts out non-null, so that a null afterwards can only come from the other thread's own
      // lookup.
      DiagnosticHandler* other_thread = &h2;
      std::thread([&] { other_thread = DiagnosticHandler::current(); }).join();
      EXPECT_EQ(other_thread, nullptr);
      throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(DiagnosticHandler::current(), &h1);
  }
  EXPECT_EQ(DiagnosticHandler::current(), nullptr);
}

struct FlagTag {};

TEST(Scoped, ThreadFlagAndValueNestAndRestore) {
  using Flag = ScopedThreadFlag<FlagTag>;
  EXPECT_FALSE(Flag::get());
  {
    Flag::Guard on(true);
    EXPECT_TRUE(Flag::get());
    try {
      // Sets false over true: on the way out the guard must bring back the earlier value, not
      // simply clear the flag.
      Flag::Guard off(false);
      EXPECT_FALSE(Flag::get());
      throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(Flag::get());
    bool seen = true;
    std::thread([&] { seen = Flag::get(); }).join();
    EXPECT_FALSE(seen);
  }
  EXPECT_FALSE(Flag::get());

  using Value = ScopedThreadValue<int>;
  int a = 1, b = 2;
  EXPECT_EQ(Value::current(), nullptr);
  {
    Value::Guard ga(&a);
    {
      Value::Guard gb(&b);
      EXPECT_EQ(Value::current(), &b);
    }
    EXPECT_EQ(Value::current(), &a);
  }
  EXPECT_EQ(Value::current(), nullptr);
}

// Accepts Warn and above, and copies the target and message into strings of its own, so the
// records stay readable after the event is gone.
class RecordingSink : public LogSink {
 public:
  bool enabled(LogLevel level) const override { return level >= LogLevel::Warn; }
  void log(const LogEvent& e) override { events.emplace_back(e.target, std::string(e.message)); }
  std::vector<std::pair<std::string, std::string>> events;
};

TEST(Log, NoSinkByDefaultAndScopedSink) {
  EXPECT_FALSE(log_enabled(LogLevel::Error));
  int built = 0;
  log_event(LogLevel::Warn, "lexer", [&] { ++built; return std::string("x"); });
  EXPECT_EQ(built, 0);  // nothing listens: the message is never built
  RecordingSink sink;
  {
    // Declared after the sink, so the sink outlives its installation and can be read once the
    // scope has closed.
    ScopedLogSink scope(&sink);
    EXPECT_TRUE(log_enabled(LogLevel::Warn));
    EXPECT_FALSE(log_enabled(LogLevel::Debug));
    log_event(LogLevel::Warn, "lexer", [&] { ++built; return std::string("Lexer error at 3..4"); });
    log_event(LogLevel::Debug, "lexer", [&] { ++built; return std::string("filtered"); });
    log_event(LogLevel::Error, "driver", "plain text");
  }
  // Of the three callables only the Warn one inside the scope ran: the first had no sink, and the
  // Debug one was turned down by enabled(). The Error event brought ready text.
  EXPECT_EQ(built, 1);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"lexer", "Lexer error at 3..4"}, {"driver", "plain text"}};
  EXPECT_EQ(sink.events, expected);
  EXPECT_FALSE(log_enabled(LogLevel::Error));
}

}  // namespace
}  // namespace zek
