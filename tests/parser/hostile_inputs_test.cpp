// Input that was accepted though invalid, or refused though valid: each case with the
// reports it gives now, in module and script code.
#include <gtest/gtest.h>

#include <string>

#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

struct InputCase {
  const char* src;
  bool script;         // parsed as a script (sloppy code) instead of a module
  const char* errors;  // ParsedModule::error_summary(), "" when accepted
};

void PrintTo(const InputCase& c, std::ostream* os) { *os << c.src; }

class Inputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(Inputs, GiveTheirReports) {
  const InputCase& c = GetParam();
  std::string got = c.script ? parse_script(c.src).error_summary() : parse_module(c.src).error_summary();
  EXPECT_EQ(got, c.errors);
}

INSTANTIATE_TEST_SUITE_P(Hostile, Inputs, ::testing::ValuesIn(std::vector<InputCase>{
    // Shorthand properties with a default are patterns only.
    {"obj = {x = 0}", false, "AssignProperty@7-12"},
    {"f({x = 0})", false, "AssignProperty@3-8"},
    {"f<T>({x = 0})", false, "AssignProperty@6-11"},
    {"[{a = 0}]", false, "AssignProperty@2-7"},
    {"[...{a = 0}]", false, "AssignProperty@5-10"},
    {"for ({a = 0};;);", false, "AssignProperty@6-11"},
    {"function* g() { yield {a = 0} }", false, "AssignProperty@23-28"},
    {"x = [[[{a = 0}]]]", false, "AssignProperty@8-13"},
    {"({a = 0})", false, "AssignProperty@2-7"},
    {"x = {a = 0, b = 1}; y = {c = 2}", false, "AssignProperty@5-10 AssignProperty@12-17 AssignProperty@25-30"},
    {"({x = 0} = o)", false, ""},
    {"[{a = 0}] = o", false, ""},
    {"[[{a = 0}]] = o; [{b = 1}]", false, "AssignProperty@19-24"},
    {"for ({a = 0} of b);", false, ""},
    {"({a = 0}) => 1", false, ""},
    {"f = async ({a = 0}) => 1", false, ""},
    {"x = [(a) => { [{b = 0}] = o; }]", false, ""},
    // A default value stays an expression, inside an assignment target or parameter too.
    {"[x = {b = 0}] = o", false, "AssignProperty@6-11"},
    {"(a = {b = 0}) => 1", false, "AssignProperty@6-11"},
    {"({a = {b = 0}} = o)", false, "AssignProperty@7-12"},
    {"({a: c = {b = 0}} = o)", false, "AssignProperty@10-15"},
    {"[x = [{b = 0}], y = {c = 1}] = o", false, "AssignProperty@7-12 AssignProperty@21-26"},
    {"([x = {b = 0}] = o) => 1", false, "AssignProperty@7-12"},
    {"(a = {__proto__: 1, __proto__: 2}) => 1", false, "Unexpected@20-29"},
    {"[x = ({b = 0}) => 1] = o", false, ""},
    {"[x = ({b = 0} = o)] = p", false, ""},
    {"({a = 0, b = 1}) => 1", false, ""},
    {"({a = 0, b: [c = 1]} = o)", false, ""},
    // Escapes that are a lone 8 or 9.
    {"'\\8'", false, "LegacyDecimal@1-3"},
    {"'\\9'", true, ""},
    {"'use strict'; '\\9'", true, "LegacyDecimal@15-17"},
    {"`\\8`", true, "!LegacyDecimal@1-3"},
    // Reserved words as the local names of an export without `from`.
    {"export { default }", false, "ExpectedIdent@9-16"},
    {"export { if as foo }", false, "ExpectedIdent@9-11"},
    {"export { let }", false, "InvalidIdentInStrict@9-12"},
    {"export { default } from 'm'", false, ""},
    {"export { if as foo } from 'm'", false, ""},
    {"let a; export { a as default }", false, ""},
    // Modifiers.
    {"class A { static static static() {} }", false, "TS1030@17-23"},
    {"class A { static static() {} }", false, ""},
    // Meta properties take no escapes.
    {"function f() { new.t\\u0061rget }", false, "EscapeInReservedWord@19-30"},
    {"function f() { new.target }", false, ""},
    // A `#!` line at the start of a file.
    {"#!/usr/bin/env node\nlet x = 1", false, ""},
    {"#!/usr/bin/env node\nx", true, ""},
    {" #!/x\n1", false, "!ExpectedIdent@2-3"},
    {"x\n#!/x", false, "!ExpectedIdent@3-4"},
    // Class bodies are strict code, also in a script.
    {"class A { m(eval) {} }", true, "EvalAndArgumentsInStrict@12-16"},
    {"class A { m(arguments) {} }", true, "EvalAndArgumentsInStrict@12-21"},
    {"function f(eval) {}", true, ""},
    {"'use strict'; function f(eval) {}", true, "EvalAndArgumentsInStrict@25-29"},
    // An invalid assignment target is reported once.
    {"this++;", false, "TS2406@0-4"},
    {"this = 1;", false, "TS2406@0-4"},
    // `__proto__` set twice in a literal that stays an expression.
    {"x = {__proto__: 1, __proto__: 2}", false, "Unexpected@19-28"},
    {"x = {__proto__: 1, '__proto__': 2}", false, "Unexpected@19-30"},
    {"x = {__proto__: 1, __proto__}", false, ""},
    {"x = {__proto__: 1, ['__proto__']: 2, __proto__() {}}", false, ""},
    {"({__proto__: a, __proto__: b} = o)", false, ""},
    {"({__proto__: a, __proto__: b}) => 1", false, ""},
}));

}  // namespace
}  // namespace zek::parser::testing

#include "common/comments.h"
#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::parser::testing {
namespace {

// A speculative reading that reaches the end of the input hands the comments over; the
// reading after it reaches the end again, and the comments are stored once.
TEST(CommentsAfterFailedAttempts, AreStoredOnce) {
  struct Case {
    const char* src;
    uint32_t after;  // offset of the end of the token the comment trails
  };
  const Case cases[] = {
      {"x = f < A /* c */", 9},
      {"x = a < b < c // c", 13},
      {"x = <T>(y) /* c */", 10},
  };
  for (const auto& c : cases) {
    SourceFile file(SourceName::anon(), c.src, SourcePos(1));
    CommentStore store;
    std::vector<Error> errors;
    auto m = parse_module_source(file, ts_syntax(), 9, &store, errors);
    ASSERT_TRUE(m.has_value()) << c.src;
    auto trailing = store.get_trailing(SourcePos(1 + c.after));
    EXPECT_EQ(trailing.size(), 1u) << c.src;
  }
}

}  // namespace
}  // namespace zek::parser::testing
