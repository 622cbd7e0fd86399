// Result records as JSON, error chains as rejection texts, the task guard and class names.
#include <gtest/gtest.h>

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "records/results.h"
#include "records/task_support.h"

namespace zek::records {
namespace {

// Compares the exact text, so a change in key order fails here just as a changed value does. Lists
// left unset, such as chunks and exports, are still written as [], and custom_elements is an
// object while the other collections are arrays.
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

// A record with no map has no "map" key at all, so "hash" is followed directly by "deps", while a
// missing declaration is still written as null. The second half of the test sets both and adds a
// chunk.
TEST(ResultRecords, CodeOutputWithoutMapAndWithChunks) {
  CodeOutput o;
  o.code = "x";
  o.hash = std::string(40, 'a');
  EXPECT_EQ(serialize_code_output(o),
            R"({"code":"x","hash":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","deps":[],"inject_apis":[],)"
            R"("scoped_slots":[],"custom_elements":{},"exports":[],"chunks":{},"declaration":null})");
  o.map = "{\"version\":3}";
  o.declaration = "decl";
  CodeOutput inner;
  inner.code = "c";
  o.chunks.push_back(CodeChunk{"Chunk.kt", "Chunk", inner});
  // nlohmann::json keeps object keys sorted, so the parsed value can check contents but not key
  // order; the searches in the raw text below do that.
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
  EXPECT_LT(text.find("\"hash\""), text.find("\"map\""));
  EXPECT_LT(text.find("\"map\""), text.find("\"deps\""));
}

// Every list, map and chunk of a record with more than one entry, as exact text: the marks
// between entries, and a chunk's record nested in its pair.
TEST(ResultRecords, CodeOutputWithEveryMemberTwice) {
  CodeOutput o;
  // The literal holds a real line break and plain quotes. The expected raw string shows each of
  // them as two characters, a backslash and then n or the quote.
  o.code = "a\n\"b\"";
  o.hash = "h";
  o.map = "{\"version\":3,\"names\":[\"n\"]}";
  o.deps = {"d1", "d2"};
  o.inject_apis = {"i1", "i2"};
  o.scoped_slots = {"s1", "s2"};
  o.custom_elements.insert_or_assign("x-a", "XA");
  o.custom_elements.insert_or_assign("x-b", "X\\B");
  o.exports = {"e1", "e2"};
  CodeOutput first;
  first.code = "c1";
  first.declaration = "d";
  CodeOutput second;
  second.code = "c2";
  second.deps = {"inner"};
  o.chunks.push_back(CodeChunk{"One.kt", "One", first});
  o.chunks.push_back(CodeChunk{"Two.kt", "Two", second});
  o.declaration = "top";
  EXPECT_EQ(serialize_code_output(o),
            R"({"code":"a\n\"b\"","hash":"h","map":"{\"version\":3,\"names\":[\"n\"]}","deps":["d1","d2"],)"
            R"("inject_apis":["i1","i2"],"scoped_slots":["s1","s2"],"custom_elements":{"x-a":"XA","x-b":"X\\B"},)"
            R"("exports":["e1","e2"],"chunks":{"One.kt":["One",{"code":"c1","hash":"","deps":[],"inject_apis":[],)"
            R"("scoped_slots":[],"custom_elements":{},"exports":[],"chunks":{},"declaration":"d"}],)"
            R"("Two.kt":["Two",{"code":"c2","hash":"","deps":["inner"],"inject_apis":[],"scoped_slots":[],)"
            R"("custom_elements":{},"exports":[],"chunks":{},"declaration":null}]},"declaration":"top"})");
}

TEST(ResultRecords, StringsRoundTrip) {
  std::string tricky = "q\"b\\s/\n\r\t\b\f\x01\x1f\x7f \xC3\xA9 \xF0\x9F\x98\x80";
  CodeOutput o;
  o.code = tricky;
  auto parsed = nlohmann::json::parse(serialize_code_output(o));
  EXPECT_EQ(parsed["code"].get<std::string>(), tricky);
}

// Written over the code's own block, the record is the one written beside it, byte for byte,
// whatever the code holds (escapes at the ends, runs of escapes, long plain runs) and whatever
// else the output holds; a block without the room takes the ordinary way.
TEST(ResultRecords, RecordOverTheCodeIsTheSameRecord) {
  const std::string tricky = "q\"b\\s/\n\r\t\b\f\x01\x1f\x7f \xC3\xA9 \xF0\x9F\x98\x80";
  const std::string line = "val x = _zO(\"a\" to 1)  // plain text of some length\n";
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += line + (i % 7 == 0 ? tricky : "");
  struct Case {
    const char* name;
    std::string code;
    bool with_map_and_chunks;
    size_t room;  // capacity beyond the code's size
  } cases[] = {
      {"empty", "", false, 64},
      {"plain, under a word", "abc", false, 64},
      {"escapes at both ends", "\n\"x\"\n", false, 64},
      {"escapes only", "\n\n\x01\\\"", false, 64},
      {"tricky", tricky, true, 64},
      {"long lines", long_text, true, long_text.size()},
      {"no room", long_text, false, 0},
  };
  for (const auto& c : cases) {
    CodeOutput o;
    // The block has to be reserved before the assignment, which can then reuse it. With room 64 an
    // empty code gets at least 0 + 64 + 512 = 576 bytes, while room 0 asks for nothing beyond the
    // code itself.
    o.code.reserve(c.code.size() + c.room + (c.room ? 512 : 0));
    o.code = c.code;
    o.hash = std::string(40, 'b');
    if (c.with_map_and_chunks) {
      o.map = "{\"version\":3}";
      o.deps = {"d\n"};
      CodeOutput inner;
      inner.code = "c";
      o.chunks.push_back(CodeChunk{"Chunk.kt", "Chunk", inner});
    }
    // Taken first, because the call below may build its record in the block that holds o.code,
    // after which o cannot be relied on for a comparison.
    const std::string want = serialize_code_output(o);
    EXPECT_EQ(serialize_code_output_over_code(o), want) << c.name;
  }
}

TEST(TaskError, Rendering) {
  EXPECT_EQ(TaskError::message("only").render(), "only");
  auto one = TaskError::message("Syntax Error");
  one.context("rendered diagnostics");
  EXPECT_EQ(one.render(), "rendered diagnostics\n\nCaused by:\n    Syntax Error");
  // Two causes are numbered from 0, while the single one above gets no number. The numbering
  // starts at the context just below the top one and ends at the original message.
  auto two = TaskError::message("Syntax Error");
  two.context("error was recoverable, but proceeding would result in wrong codegen");
  two.context("diag");
  EXPECT_EQ(two.render(),
            "diag\n\nCaused by:\n    0: error was recoverable, but proceeding would result in "
            "wrong codegen\n    1: Syntax Error");
  auto multi = TaskError::message("line1\nline2");
  multi.context("top");
  EXPECT_EQ(multi.render(), "top\n\nCaused by:\n    line1\n    line2");
  // Continuation lines align with the text after the number: four spaces of indent plus three for
  // "1: " give the seven in front of b.
  auto numbered = TaskError::message("a\nb");
  numbered.context("mid").context("top");
  EXPECT_EQ(numbered.render(), "top\n\nCaused by:\n    0: mid\n    1: a\n       b");
}

TEST(TaskError, CallErrorPrefersTheJsonRecord) {
  auto e = TaskError::message("failed to load");
  EXPECT_EQ(to_call_error(e).status, kStatusGenericFailure);
  EXPECT_EQ(to_call_error(e).message, "failed to load");
  // Once json_text is set it is the whole message of the call error, and the context added
  // afterwards does not show in it.
  e.json_text = R"({"message":"m"})";
  e.context("outer");
  EXPECT_EQ(to_call_error(e).message, R"({"message":"m"})");
}

TEST(TaskGuard, ExceptionsBecomeErrors) {
  // The return type is spelled out because return 3 alone would deduce int, and the lambdas below
  // that only throw would deduce void.
  auto ok = run_guarded([]() -> TaskResult<int> { return 3; });
  EXPECT_EQ(*ok, 3);
  auto thrown = run_guarded([]() -> TaskResult<int> { throw std::runtime_error("boom"); });
  EXPECT_EQ(thrown.error().render(), "failed to handle: boom");
  auto odd = run_guarded([]() -> TaskResult<int> { throw 42; });
  EXPECT_EQ(odd.error().render(), "failed to handle with unknown panic message");
  // bad_alloc is a std::exception and is reported through what(), as runtime_error is. That text
  // is chosen by the standard library, so this expectation holds only where it is
  // "std::bad_alloc".
  auto oom = run_guarded([]() -> TaskResult<int> { throw std::bad_alloc(); });
  EXPECT_EQ(oom.error().render(), "failed to handle: std::bad_alloc");
}

TEST(StatusNames, Table) {
  // Values without a name, here 22, 1024 and -1, give Unknown instead of an error.
  const std::pair<int, const char*> cases[] = {
      {0, "Ok"}, {1, "InvalidArg"}, {3, "StringExpected"}, {9, "GenericFailure"},
      {10, "PendingException"}, {11, "Cancelled"}, {20, "DetachableArraybufferExpected"},
      {21, "WouldDeadlock"}, {22, "Unknown"}, {1024, "Unknown"}, {-1, "Unknown"},
  };
  for (auto [status, name] : cases) EXPECT_EQ(status_name(status), name) << status;
}

TEST(ClassNames, PascalCase) {
  // In a run of capitals the last one starts the next word and those between are lowered: TST in
  // ArkTSTask becomes TsT. Names without such a run come back unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"BundleArkTSTask", "BundleArkTsTask"}, {"ArkTSTask", "ArkTsTask"},
      {"ArkTSCodeTask", "ArkTsCodeTask"},     {"ParseTask", "ParseTask"},
      {"CppCodeTask", "CppCodeTask"},         {"KotlinTask", "KotlinTask"},
      {"BundleSwiftTask", "BundleSwiftTask"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(pascal_case(in), out);
}

}  // namespace
}  // namespace zek::records
