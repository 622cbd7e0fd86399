// Conditional compilation: source text and a define table in, preprocessed text or error out.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "loader/condition.h"
#include "loader/preprocess.h"

namespace zek::loader {
namespace {

namespace fs = std::filesystem;

// The values are texts that the conditions read as booleans or numbers: "5.0" compares equal to
// 5.0 but not to the integer 5. Names are stored with underscores, and a condition written
// `APP-ANDROID` looks up `APP_ANDROID`. The false platforms must be listed too, because a name
// absent from the table is an error rather than false. The table is returned by value, so a test
// can change its copy without affecting the others.
DefineTable android() {
  DefineTable t;
  t.insert_or_assign("kivVersion", "5.0");
  for (const char* n : {"APP_IOS", "APP_HARMONY", "KIV_APP_X", "VUE2"}) t.insert_or_assign(n, "false");
  for (const char* n : {"APP", "APP_ANDROID", "VUE3"}) t.insert_or_assign(n, "true");
  return t;
}

// The directory name depends on the process id alone, so two instances alive at once in one
// process would share a directory, and the first to be destroyed would delete the other's files.
// Each test holds one. A failed ASSERT returns from the test normally, so the destructor still
// removes the directory.
class TempDir {
 public:
  TempDir() : dir_(fs::temp_directory_path() / ("zek_pre_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~TempDir() { fs::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& text) {
    auto p = dir_ / name;
    // Binary mode keeps carriage returns and line feeds as the rows write them on platforms that
    // translate line ends. The unnamed stream is closed at the end of this statement, so the file
    // is complete before its path is handed out.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// In the expected texts, directives and dropped lines turn into empty lines instead of
// disappearing. With `APP-IOS` false, the five lines ifdef, x, else, y, endif give three empty
// lines, y and one more empty line. A last line without a line feed gains one, while an empty file
// stays empty.
TEST(Preprocess, Table) {
  struct Case {
    const char* name;
    std::string source;
    std::string expected;
    bool empty_table = false;
  };
  // Several rows depend on which block is still open. An `endif` followed by a tab is plain text,
  // so the dropped block stays open and y is lost. A condition inside a dropped block is not
  // evaluated, which is why `NOPE` raises no error there, yet it still counts as a level: its
  // `endif` leaves the outer block open and b is dropped. At depth 0 a stray `endif` only leaves
  // an empty line, but a stray `else` drops what follows up to the next `endif`.
  const Case cases[] = {
      {"blanks everywhere", "    //   #  ifdef  APP-ANDROID\nx\n// #endif\n", "\nx\n\n"},
      {"else after a dropped block", "// #ifdef APP-IOS\nx\n// #else\ny\n// #endif\n", "\n\n\ny\n\n"},
      {"ifndef drops when defined", "// #ifndef APP-ANDROID\nx\n// #endif\ny\n", "\n\n\ny\n"},
      {"ifndef keeps when not defined", "// #ifndef APP-IOS\nx\n// #endif\n", "\nx\n\n"},
      {"if and ifdef are one", "// #if APP && !APP_IOS\nx\n// #endif\n", "\nx\n\n"},
      {"or and grouping", "// #ifdef (APP-IOS || APP-HARMONY) || VUE2\nx\n// #endif\n", "\n\n\n"},
      {"kivVersion >= 5", "// #if kivVersion >= 5\nx\n// #endif\n", "\nx\n\n"},
      {"kivVersion == 5 is an integer", "// #if kivVersion == 5\nx\n// #endif\n", "\n\n\n"},
      {"kivVersion == 5.0", "// #if kivVersion == 5.0\nx\n// #endif\n", "\nx\n\n"},
      {"text comparison", "// #if \"b\" > \"a\" && \"a\" != \"b\"\nx\n// #endif\n", "\nx\n\n"},
      {"tab does not split the word", "// #ifdef\tAPP\nx\n", "// #ifdef\tAPP\nx\n"},
      {"elif is text", "// #ifdef APP-IOS\n// #elif APP\nx\n// #endif\ny\n", "\n\n\n\ny\n"},
      {"endif with a tab is text", "// #ifdef APP-IOS\nx\n// #endif\t\ny\n", "\n\n\n\n"},
      {"endif with trailing blanks", "// #ifdef APP-IOS\nx\n// #endif   \ny\n", "\n\n\ny\n"},
      {"nested unknown name in a dropped block", "// #ifdef APP-IOS\n// #if NOPE\na\n// #endif\nb\n// #endif\nc\n",
       "\n\n\n\n\n\nc\n"},
      {"else in a kept block drops what follows", "// #ifdef APP\nx\n// #else\ny\n// #endif\n", "\nx\n\n\n\n"},
      {"second else after a false condition", "// #ifdef APP-IOS\na\n// #else\nb\n// #else\nc\n// #endif\n",
       "\n\n\nb\n\n\n\n"},
      {"else inside a dropped block changes nothing",
       "// #ifdef APP-IOS\n// #ifdef APP\na\n// #else\nb\n// #endif\nc\n// #endif\nd\n", "\n\n\n\n\n\n\n\nd\n"},
      {"stray endif and else at depth 0", "// #endif\na\n// #else\nb\n// #endif\nc\n", "\na\n\n\n\nc\n"},
      {"unbalanced: open block to the end", "// #ifdef APP-IOS\na\nb", "\n\n\n"},
      {"crlf and no final line feed", "a\r\n// #ifdef APP\r\nb\r\n// #endif\r\nc", "a\n\nb\n\nc\n"},
      {"lone cr stays", "a\rb\n", "a\rb\n"},
      {"cr at the very end stays", "a\r", "a\r\n"},
      {"cr ending the last line has no line feed to pair with", "// #ifdef APP\nx\n// #endif\r", "\nx\n// #endif\r\n"},
      {"empty file", "", ""},
      {"directive in a block comment is still one", "/*\n// #ifdef APP-IOS\n*/\n// #endif\n", "/*\n\n\n\n"},
      {"block comment directive is none", "/* #ifdef APP-IOS */\nx\n", "/* #ifdef APP-IOS */\nx\n"},
      {"byte order mark hides a directive", "\xEF\xBB\xBF// #ifdef APP-IOS\nx\n", "\xEF\xBB\xBF// #ifdef APP-IOS\nx\n"},
      {"indentation of kept lines stays", "  // #ifdef APP\n\t  let a = 1\n// #endif\n", "\n\t  let a = 1\n\n"},
      {"no-break space before the comment", "\xC2\xA0// #ifdef APP-IOS\nx\n// #endif\n", "\n\n\n"},
      {"empty table keeps plain text", "let a = 1\n// just a comment\n", "let a = 1\n// just a comment\n", true},
  };
  TempDir dir;
  int i = 0;
  for (const auto& c : cases) {
    auto path = dir.write("case" + std::to_string(i++) + ".zek", c.source);
    auto out = preprocess(path, c.empty_table ? DefineTable{} : android());
    ASSERT_TRUE(out) << c.name << ": " << error_text(out.error());
    EXPECT_EQ(*out, c.expected) << c.name;
  }
}

// Eight text lines plus the two directives make ten line feeds, so a line number in the output is
// also the line number in the source.
TEST(Preprocess, OneOutputLinePerInputLine) {
  TempDir dir;
  std::string source = "// #ifdef APP-IOS\n";
  for (int i = 0; i < 8; ++i) source += "line " + std::to_string(i) + "\n";
  source += "// #endif\n";
  auto out = preprocess(dir.write("ten.zek", source), android());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, std::string(10, '\n'));
}

// The carriage return after 20000 characters must still be joined with its line feed and removed,
// and the closing line, which has no line feed, must come out whole with one added.
TEST(Preprocess, LongLinesCrossTheReadBuffer) {
  TempDir dir;
  std::string long_line(20000, 'x');
  std::string source = "// #ifdef APP\n" + long_line + "\r\n// #endif\n" + long_line;
  auto out = preprocess(dir.write("long.zek", source), android());
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, "\n" + long_line + "\n\n" + long_line + "\n");
}

TEST(Preprocess, Errors) {
  struct Case {
    const char* name;
    std::string source;
    bool empty_table;
    // Counted from 0, so a directive on the second line gives 1. The printed error counts from 1,
    // as the check after the loop shows.
    uint32_t line;
    std::string text;  // error_text of the inner error
  };
  // The message quotes the condition as written but names the looked-up form, hence `APP-ANDROID`
  // beside `APP_ANDROID`. Both sides of `||` are resolved even when the left one is already true.
  // Text after the condition, a comment included, belongs to the condition. The row with 100000
  // parentheses must end in an error instead of exhausting the stack; it leaves its text empty and
  // is checked for one phrase only.
  const Case cases[] = {
      {"endif with an argument", "a\n// #endif // done\n", false, 1, "`endif` takes no argument"},
      {"else with an argument", "// #ifdef APP\n// #else APP\n", false, 1, "`else` takes no argument"},
      {"unknown name", "// #if NOPE\n", false, 0, "cannot evaluate the condition `NOPE`: unknown name `NOPE`"},
      {"unknown name though the other side decides", "// #if APP || NOPE\n", false, 0,
       "cannot evaluate the condition `APP || NOPE`: unknown name `NOPE`"},
      {"empty table names nothing", "x\n// #ifdef APP-ANDROID\n", true, 1,
       "cannot evaluate the condition `APP-ANDROID`: unknown name `APP_ANDROID`"},
      {"two names", "// #if APP APP\n", false, 0, "cannot evaluate the condition `APP APP`: unexpected `APP`"},
      {"trailing comment", "// #if APP // note\n", false, 0,
       "cannot evaluate the condition `APP // note`: unexpected `/`"},
      {"empty condition", "// #if\n", false, 0, "cannot evaluate the condition ``: missing operand"},
      {"not a boolean", "// #if kivVersion\n", false, 0,
       "cannot evaluate the condition `kivVersion`: its value is not a boolean"},
      {"wrong operand kind", "// #if !kivVersion\n", false, 0,
       "cannot evaluate the condition `!kivVersion`: `!` takes a boolean, not a number"},
      {"comparing a boolean by order", "// #if APP < 1\n", false, 0,
       "cannot evaluate the condition `APP < 1`: `<` compares two numbers or two texts, not a boolean and an integer"},
      {"missing parenthesis", "// #if (APP\n", false, 0, "cannot evaluate the condition `(APP`: missing `)`"},
      {"deep nesting", "// #if " + std::string(100000, '(') + "APP\n", false, 0, ""},
  };
  TempDir dir;
  int i = 0;
  for (const auto& c : cases) {
    auto path = dir.write("err" + std::to_string(i++) + ".zek", c.source);
    auto out = preprocess(path, c.empty_table ? DefineTable{} : android());
    ASSERT_FALSE(out) << c.name;
    // Errors tied to a line arrive as a FileError that carries the path, the line and the actual
    // cause in an inner error, so the rows compare the inner text separately.
    auto* fe = std::get_if<FileError>(&out.error());
    ASSERT_NE(fe, nullptr) << c.name;
    EXPECT_EQ(fe->filename, path);
    EXPECT_EQ(fe->line, c.line) << c.name;
    if (!c.text.empty()) EXPECT_EQ(error_text(*fe->error), c.text) << c.name;
    else EXPECT_NE(error_text(*fe->error).find("nested too deeply"), std::string::npos);
  }
  auto path = dir.write("endif.zek", "// #endif // done\n");
  auto out = preprocess(path, android());
  ASSERT_FALSE(out);
  EXPECT_EQ(error_text(out.error()), path + ":1: `endif` takes no argument");
  // The pointer refers into the error held by `out`, so it is valid only while `out` lives.
  auto* inner = std::get_if<TooManyParameters>(std::get<FileError>(out.error()).error.get());
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->command, "endif");
}

// Failures to read the file come back as a bare IoError, without the FileError wrapper, since no
// directive line is to blame.
TEST(Preprocess, ReadErrorsAreNotLineErrors) {
  TempDir dir;
  auto missing = preprocess((dir.path() / "missing.zek").string(), android());
  ASSERT_FALSE(missing);
  auto* io = std::get_if<IoError>(&missing.error());
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->kind, IoError::Kind::NotFound);
  EXPECT_EQ(io->message, (dir.path() / "missing.zek").string() + " not found");

  // The byte 0xFF occurs in no valid UTF-8 text. The good first line does not help: the whole call
  // fails, and the message gives neither path nor line.
  auto bad = preprocess(dir.write("bad.zek", "ok\nbad \xFF byte\n"), android());
  ASSERT_FALSE(bad);
  io = std::get_if<IoError>(&bad.error());
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->kind, IoError::Kind::InvalidData);
  EXPECT_EQ(io->message, "stream did not contain valid UTF-8");

  // A NUL byte ends the name the system sees; the file before it is not the one named.
  std::string named = dir.write("named.zek", "x\n");
  // The NUL is built by count because appending the literal "\0" would stop at the NUL and add
  // nothing.
  auto nul = preprocess(named + std::string(1, '\0') + "y", android());
  ASSERT_FALSE(nul);
  io = std::get_if<IoError>(&nul.error());
  ASSERT_NE(io, nullptr);
  EXPECT_EQ(io->kind, IoError::Kind::NotFound);

  auto directory = preprocess(dir.path().string(), android());
  ASSERT_FALSE(directory);
  ASSERT_TRUE(std::holds_alternative<IoError>(directory.error()));

  // The file holds no directive, yet the call fails: a define whose value cannot be used is
  // rejected even when no condition reads it.
  DefineTable odd = android();
  odd.insert_or_assign("kivVersion", "five");
  auto bad_define = preprocess(dir.write("ok.zek", "x\n"), odd);
  ASSERT_FALSE(bad_define);
  EXPECT_TRUE(std::holds_alternative<InvalidDefine>(bad_define.error()));
}

// Threads share one file but use different tables, so any state kept between calls would show up
// as the wrong branch in some result.
TEST(Preprocess, CallsRunAtOnceWithTheirOwnTables) {
  TempDir dir;
  std::string path = dir.write("shared.zek", "// #ifdef APP-IOS\ni\n// #else\na\n// #endif\n");
  DefineTable ios = android();
  ios.insert_or_assign("APP_IOS", "true");
  ios.insert_or_assign("APP_ANDROID", "false");
  // Sized before the threads start, so each thread writes only its own element and no lock is
  // needed; growing the vector meanwhile would move the elements.
  std::vector<std::string> outs(16);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < outs.size(); ++i)
    threads.emplace_back([&, i] {
      auto r = preprocess(path, i % 2 ? ios : android());
      outs[i] = r ? *r : error_text(r.error());
    });
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < outs.size(); ++i) EXPECT_EQ(outs[i], i % 2 ? "\ni\n\n\n\n" : "\n\n\na\n\n") << i;
}

// Evaluates conditions directly, with typed values in place of define texts. Order comparisons mix
// integers and fractions, so `v <= 5` holds for 5.0, but equality also needs the same kind, so `v
// != 5` is true and `1 == 1.0` is false. `&&` binds tighter than `||`: `A || B && B` is true, and
// the parentheses in `(A || B) && B` make it false. `2 >= 10` compares as numbers; as texts it
// would be true.
TEST(Condition, Values) {
  CondContext ctx;
  ctx.insert_or_assign("A", CondValue(true));
  ctx.insert_or_assign("B", CondValue(false));
  ctx.insert_or_assign("v", CondValue(5.0));
  struct Case {
    const char* text;
    CondValue expected;
  };
  const Case cases[] = {
      {"A", true},
      {"!A", false},
      {"!!A", true},
      {"A && B", false},
      {"A || B && B", true},
      {"(A || B) && B", false},
      {"!A == B", true},
      {"1 == 1", true},
      {"1 == 1.0", false},
      {"1 < 1.5", true},
      {"v > 4.9 && v <= 5", true},
      {"v != 5", true},
      {"2 >= 10", false},
      {"\"abc\" < \"abd\"", true},
      {"A == B == false", true},
      {"42", int64_t{42}},
      {"2.50", 2.5},
  };
  for (const auto& c : cases) {
    auto v = eval_condition(c.text, ctx);
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    EXPECT_EQ(*v, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace zek::loader
