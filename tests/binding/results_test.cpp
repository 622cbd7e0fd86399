// Result records as JSON, error chains as rejection texts, the task guard and class names.
#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "binding/records/results.h"
#include "binding/records/task_diagnostics.h"
#include "binding/records/task_support.h"

namespace zek::binding {
namespace {

// Pins the exact text handed out for results and failures. Result records are compared as raw JSON
// where key order counts, or parsed back where only content does. Failures are TaskError values
// with contexts wrapped around them, rendered or turned into a call error, and run_guarded makes
// them out of exceptions. The last tests run a body under run_with_task_diagnostics, where emitted
// errors displace the body's outcome and warnings do not.
TEST(ResultRecords, FileOutputKeysInOrder) {
  FileOutput o;
  o.filename = "a/B.kt";
  o.deps = {"d"};
  o.changed = {"a/B.kt", "a/B.kt.map"};
  o.custom_elements.insert_or_assign("x-el", "XEl");
  EXPECT_EQ(serialize_file_output(o),
            R"({"filename":"a/B.kt","deps":["d"],"chunks":[],"changed":["a/B.kt","a/B.kt.map"],)"
            R"("inject_apis":[],"scoped_slots":[],"custom_elements":{"x-el":"XEl"},"exports":[]})");
}

TEST(ResultRecords, CodeOutputWithoutMapAndWithChunks) {
  CodeOutput o;
  o.code = "x";
  o.hash = std::string(40, 'a');
  // An unset map drops its key, while an unset declaration still appears as null. Chunks is an
  // object here but an array in the file record.
  EXPECT_EQ(serialize_code_output(o),
            R"({"code":"x","hash":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","deps":[],"inject_apis":[],)"
            R"("scoped_slots":[],"custom_elements":{},"exports":[],"chunks":{},"declaration":null})");
  o.map = "{\"version\":3}";
  o.declaration = "decl";
  CodeOutput inner;
  inner.code = "c";
  // A chunk becomes a member keyed by its first field; the value is an array with the second field
  // at index 0 and the nested output at index 1.
  o.chunks.push_back(CodeChunk{"Chunk.kt", "Chunk", inner});
  auto parsed = nlohmann::json::parse(serialize_code_output(o));
  std::vector<std::string> keys;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(parsed["map"], "{\"version\":3}");
  EXPECT_EQ(parsed["declaration"], "decl");
  EXPECT_EQ(parsed["chunks"]["Chunk.kt"][0], "Chunk");
  EXPECT_EQ(parsed["chunks"]["Chunk.kt"][1]["code"], "c");
  EXPECT_EQ(parsed["chunks"]["Chunk.kt"][1]["declaration"], nullptr);
  // The text itself keeps "map" right after "hash".
  auto text = serialize_code_output(o);
  // Order is checked on the text because a parsed nlohmann::json object iterates its keys sorted.
  // A missing map would give npos, which passes this comparison but fails the next.
  EXPECT_LT(text.find("\"hash\""), text.find("\"map\""));
  EXPECT_LT(text.find("\"map\""), text.find("\"deps\""));
}

TEST(ResultRecords, StringsRoundTrip) {
  // The parser rejects raw bytes below 0x20 inside a string, so an escape the serializer misses
  // throws here. The tail covers two-byte and four-byte UTF-8.
  std::string tricky = "q\"b\\s/\n\r\t\b\f\x01\x1f\x7f \xC3\xA9 \xF0\x9F\x98\x80";
  CodeOutput o;
  o.code = tricky;
  auto parsed = nlohmann::json::parse(serialize_code_output(o));
  EXPECT_EQ(parsed["code"].get<std::string>(), tricky);
}

TEST(TaskError, Rendering) {
  EXPECT_EQ(TaskError::message("only").render(), "only");
  auto one = TaskError::message("Syntax Error");
  one.context("rendered diagnostics");
  EXPECT_EQ(one.render(), "rendered diagnostics\n\nCaused by:\n    Syntax Error");
  auto two = TaskError::message("Syntax Error");
  // Contexts wrap outwards, so the last one added heads the text. Two causes below it are numbered
  // from 0, outermost first; a single cause gets no number.
  two.context("error was recoverable, but proceeding would result in wrong codegen");
  two.context("diag");
  EXPECT_EQ(two.render(),
            "diag\n\nCaused by:\n    0: error was recoverable, but proceeding would result in "
            "wrong codegen\n    1: Syntax Error");
  auto multi = TaskError::message("line1\nline2");
  multi.context("top");
  EXPECT_EQ(multi.render(), "top\n\nCaused by:\n    line1\n    line2");
  auto numbered = TaskError::message("a\nb");
  // The second line of a numbered cause is indented by 7 columns, 4 for the cause and 3 for its
  // "1: " prefix, so b lines up under a.
  numbered.context("mid").context("top");
  EXPECT_EQ(numbered.render(), "top\n\nCaused by:\n    0: mid\n    1: a\n       b");
}

TEST(TaskError, CallErrorPrefersTheJsonRecord) {
  auto e = TaskError::message("failed to load");
  EXPECT_EQ(to_call_error(e).status, kStatusGenericFailure);
  EXPECT_EQ(to_call_error(e).message, "failed to load");
  // Once json_text is set it replaces the rendered chain as the message, and a context added later
  // does not show.
  e.json_text = R"({"message":"m"})";
  e.context("outer");
  EXPECT_EQ(to_call_error(e).message, R"({"message":"m"})");
}

TEST(TaskGuard, ExceptionsBecomeErrors) {
  auto ok = run_guarded([]() -> TaskResult<int> { return 3; });
  EXPECT_EQ(*ok, 3);
  auto thrown = run_guarded([]() -> TaskResult<int> { throw std::runtime_error("boom"); });
  EXPECT_EQ(thrown.error().render(), "failed to handle: boom");
  auto odd = run_guarded([]() -> TaskResult<int> { throw 42; });
  EXPECT_EQ(odd.error().render(), "failed to handle with unknown panic message");
  // The standard leaves the wording of what() to the library; the text expected here is that of
  // libstdc++ and libc++.
  auto oom = run_guarded([]() -> TaskResult<int> { throw std::bad_alloc(); });
  EXPECT_EQ(oom.error().render(), "failed to handle: std::bad_alloc");
}

TEST(StatusNames, Table) {
  const std::pair<int, const char*> cases[] = {
      {0, "Ok"}, {1, "InvalidArg"}, {3, "StringExpected"}, {9, "GenericFailure"},
      {10, "PendingException"}, {11, "Cancelled"}, {20, "DetachableArraybufferExpected"},
      {21, "WouldDeadlock"}, {22, "Unknown"}, {1024, "Unknown"}, {-1, "Unknown"},
  };
  for (auto [status, name] : cases) EXPECT_EQ(status_name(status), name) << status;
}

TEST(ClassNames, PascalCase) {
  // The last capital of a run starts the next word and those between are lowered: the run in
  // ArkTSTask is TST, so S becomes s and both T stay.
  const std::pair<const char*, const char*> cases[] = {
      {"BundleArkTSTask", "BundleArkTsTask"}, {"ArkTSTask", "ArkTsTask"},
      {"ArkTSCodeTask", "ArkTsCodeTask"},     {"ParseTask", "ParseTask"},
      {"CppCodeTask", "CppCodeTask"},         {"KotlinTask", "KotlinTask"},
      {"BundleSwiftTask", "BundleSwiftTask"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(pascal_case(in), out);
}

}  // namespace
}  // namespace zek::binding

namespace zek::binding {
namespace {

// Emits through the installed handler, so it must be called from inside a body passed to
// run_with_task_diagnostics.
TaskResult<int> emit_then(std::vector<Diagnostic> diagnostics, TaskResult<int> outcome) {
  for (auto& d : diagnostics) DiagnosticHandler::expect_current().emit(d);
  return outcome;
}

TEST(TaskDiagnostics, EmittedErrorsAlwaysWin) {
  auto map = std::make_shared<SourceFileMap>();
  auto file = *map->new_source_file(SourceName::real("/src/page.zek"), "let a = ;\n");
  // Positions count from the file's start in the map, not from zero. Offset 8 of the source is the
  // stray semicolon, and the end at 9 is exclusive.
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
  cases.push_back({{Diagnostic::error("Expression expected").with_span(at)}, 7, std::nullopt, ""});
  cases.push_back({{Diagnostic::error("Expression expected").with_span(at)},
                   std::unexpected(TaskError::message("Syntax Error")), std::nullopt,
                   "\n\nCaused by:\n    Syntax Error"});
  for (auto& c : cases) {
    auto out = run_with_task_diagnostics(map, [&] { return emit_then(c.emitted, c.outcome); });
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
    // A null cause never reaches this dereference: the rows that have one also have a value and
    // leave the loop body at the continue above.
    EXPECT_EQ(text.find("Caused by:") != std::string::npos, *c.cause != 0) << text;
  }
  // A warning alongside a failure leaves the failure as it was.
  auto warned = run_with_task_diagnostics(map, [&] {
    return emit_then({Diagnostic::warning("w")}, std::unexpected(TaskError::message("failed to emit module")));
  });
  EXPECT_EQ(warned.error().render(), "failed to emit module");
}

TEST(TaskDiagnostics, InternalFailureKeepsWhatWasReported) {
  auto map = std::make_shared<SourceFileMap>();
  auto out = run_with_task_diagnostics(map, []() -> TaskResult<int> {
    DiagnosticHandler::expect_current().emit(Diagnostic::error("first"));
    // Leaves the body without a return value; the failure text checked below has the same prefix
    // run_guarded gives a thrown exception.
    internal_error("table missing");
  });
  ASSERT_FALSE(out);
  auto text = out.error().render();
  EXPECT_NE(text.find("first"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n\nCaused by:\n    failed to handle: table missing")) << text;
  EXPECT_EQ(DiagnosticHandler::current(), nullptr);
}

}  // namespace
}  // namespace zek::binding
