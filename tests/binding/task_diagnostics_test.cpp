// The diagnostics of a task: what was emitted always wins over the task's own outcome.
#include <gtest/gtest.h>

#include "binding/host/task_diagnostics.h"

namespace zek::binding {
namespace {

// Checks how run_with_task_diagnostics combines what a body emits with what it returns, when the
// caller passes the renderer settings. The body emits through the current handler, and any emitted
// error turns the result into a failure whose text starts with the rendered report, followed by
// the body's own error as the cause. These settings ask for no colour, so source lines can be
// matched as plain substrings.
const records::RendererSettings kNoColour = records::make_graphical_reporter(records::ColorMode::NoColor);

TaskResult<int> emit_then(std::vector<Diagnostic> diagnostics, TaskResult<int> outcome) {
  for (auto& d : diagnostics) DiagnosticHandler::expect_current().emit(d);
  return outcome;
}

TEST(TaskDiagnostics, EmittedErrorsAlwaysWin) {
  auto map = std::make_shared<SourceFileMap>();
  auto file = *map->new_source_file(SourceName::real("/src/page.zek"), "let a = ;\n");
  SourceSpan at{SourcePos(file->start_pos().value + 8), SourcePos(file->start_pos().value + 9)};
  struct Case {
    std::vector<Diagnostic> emitted;
    TaskResult<int> outcome;
    std::optional<int> value;   // when the outcome survives
    const char* cause;          // the chain below the diagnostics text, if any
  };
  std::vector<Case> cases;
  cases.push_back({{}, 7, 7, nullptr});
  cases.push_back({{Diagnostic::warning("unused")}, 7, 7, nullptr});
  // The body succeeds with 7, yet the emitted error makes the run fail and the 7 is lost. With no
  // error from the body there is nothing to list as a cause.
  cases.push_back({{Diagnostic::error("Expression expected").with_span(at)}, 7, std::nullopt, ""});
  cases.push_back({{Diagnostic::error("Expression expected").with_span(at)},
                   std::unexpected(TaskError::message("Syntax Error")), std::nullopt,
                   "\n\nCaused by:\n    Syntax Error"});
  for (auto& c : cases) {
    auto out = run_with_task_diagnostics(map, kNoColour, [&] { return emit_then(c.emitted, c.outcome); });
    // The handler lives only as long as the run. It must be gone after success and failure alike,
    // or the next row would start with a stale one.
    EXPECT_EQ(DiagnosticHandler::current(), nullptr);
    if (c.value) {
      ASSERT_TRUE(out);
      EXPECT_EQ(*out, *c.value);
      continue;
    }
    ASSERT_FALSE(out);
    std::string text = out.error().render();
    // The rendered report names the file and shows the offending line.
    EXPECT_NE(text.find("Expression expected"), std::string::npos) << text;
    EXPECT_NE(text.find("/src/page.zek"), std::string::npos) << text;
    EXPECT_NE(text.find("let a = ;"), std::string::npos) << text;
    EXPECT_TRUE(text.ends_with(c.cause)) << text;
    EXPECT_EQ(text.find("Caused by:") != std::string::npos, *c.cause != 0) << text;
  }
  // A warning alongside a failure leaves the failure as it was.
  auto warned = run_with_task_diagnostics(map, kNoColour, [&] {
    return emit_then({Diagnostic::warning("w")}, std::unexpected(TaskError::message("failed to emit module")));
  });
  // Exact equality, not a substring search, shows that the warning adds no text and no cause chain
  // to the failure.
  EXPECT_EQ(warned.error().render(), "failed to emit module");
}

TEST(TaskDiagnostics, InternalFailureKeepsWhatWasReported) {
  auto map = std::make_shared<SourceFileMap>();
  auto out = run_with_task_diagnostics(map, kNoColour, []() -> TaskResult<int> {
    DiagnosticHandler::expect_current().emit(Diagnostic::error("first"));
    internal_error("table missing");
  });
  ASSERT_FALSE(out);
  auto text = out.error().render();
  EXPECT_NE(text.find("first"), std::string::npos);
  // The failure inside the body takes the place of a returned error: it becomes the single,
  // unnumbered cause below the report of the diagnostic emitted before it.
  EXPECT_TRUE(text.ends_with("\n\nCaused by:\n    failed to handle: table missing")) << text;
  EXPECT_EQ(DiagnosticHandler::current(), nullptr);
}

}  // namespace
}  // namespace zek::binding
