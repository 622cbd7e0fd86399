// Words read as binding names (declarations, parameters, destructuring elements and their
// defaults, catch parameters, imports): the reports each word gives in each position, for
// a plain name, the words reserved in strict code, `eval` and `arguments`, and `await` and
// `yield` inside and outside the functions where they are operators. Every case pins the
// fatal error and the recorded errors as Kind@lo-hi (source offsets), in order.
#include <gtest/gtest.h>

#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

struct BindingWordCase {
  const char* src;
  bool module;
  const char* errors;
};

void PrintTo(const BindingWordCase& c, std::ostream* os) { *os << c.src << (c.module ? " (module)" : " (script)"); }

class BindingWords : public ::testing::TestWithParam<BindingWordCase> {};

TEST_P(BindingWords, ReportAsTheirPositionSays) {
  const BindingWordCase& c = GetParam();
  const std::string got = c.module ? parse_module(c.src).error_summary() : parse_script(c.src).error_summary();
  EXPECT_EQ(got, c.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BindingWords,
    ::testing::Values(
        BindingWordCase{"let name = 1;", true, ""},
        BindingWordCase{"let eval = 1;", true, "EvalAndArgumentsInStrict@4-8"},
        BindingWordCase{"let eval = 1;", false, ""},
        BindingWordCase{"var arguments;", false, ""},
        BindingWordCase{"let implements = 1;", true, "InvalidIdentInStrict@4-14"},
        BindingWordCase{"let implements = 1;", false, ""},
        BindingWordCase{"let enum = 1;", false, "InvalidIdentInStrict@4-8"},
        BindingWordCase{"let await = 1;", true, "!InvalidIdentInAsync@4-9"},
        BindingWordCase{"let await = 1;", false, ""},
        BindingWordCase{"async function f() { let await = 1; }", false, "!InvalidIdentInAsync@25-30"},
        BindingWordCase{"function* g() { let yield = 1; }", false, "ExpectedIdent@20-25"},
        BindingWordCase{"let yield = 1;", false, ""},
        BindingWordCase{"function f(eval, arguments) {}", false, ""},
        BindingWordCase{"function f(a = 1, eval = 2) {}", true, "EvalAndArgumentsInStrict@18-22"},
        BindingWordCase{"function f(private) {}", false, ""},
        BindingWordCase{"async function f(await) {}", false, "!InvalidIdentInAsync@17-22"},
        BindingWordCase{"function* g(yield) {}", false, "ExpectedIdent@12-17"},
        BindingWordCase{"let [eval, b = arguments] = x;", true, "EvalAndArgumentsInStrict@5-9"},
        BindingWordCase{"let { a: eval, b: [arguments] } = x;", false, ""},
        BindingWordCase{"try {} catch (eval) {}", true, "EvalAndArgumentsInStrict@14-18"},
        BindingWordCase{"import eval from \"m\";", true, "EvalAndArgumentsInStrict@7-11"},
        BindingWordCase{"import { a as arguments } from \"m\";", true, "EvalAndArgumentsInStrict@14-23"},
        BindingWordCase{"for (const eval of x) {}", true, "EvalAndArgumentsInStrict@11-15"},
        BindingWordCase{"let [a = 1, [b] = [2]] = x;", false, ""}));

}  // namespace
}  // namespace zek::parser::testing
