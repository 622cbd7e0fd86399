/*
 * Feeds small sources through the two console passes and compares the printed module with the
 * wanted text. The first test covers `__f__` calls, whose leading method and location strings turn
 * into a console method and a trailing argument. The second covers plain console calls, which get
 * a position worked out from the source text. Each row is parsed afresh and rewritten in place,
 * while one hygiene holder spans the rows of a test. Kotlin is the default target; the ArkTS rows
 * expect other receivers.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/console_calls.h"

namespace zek::transforms {
namespace transforms_common_console_calls_test {

using namespace zek::ast;
using namespace zek::pass_test;
using TL = TargetLanguage;

struct Case {
  const char* name;
  const char* src;
  const char* want;
  TL target = TL::Kotlin;
};

TEST(ConsoleCallRewriter, RewritesInternalCalls) {
  HygieneHolder h;
  // The location moves to the end and gains a leading space, so 'a.ts:3' after x and y prints as '
  // a.ts:3'. If the method or the location is no string literal, both are dropped and `__f__`
  // keeps the other arguments; with fewer than two arguments the call stays as it is.
  const Case cases[] = {
      {"console call", "__f__('log', 'a.ts:3', x, y);", "console.log(x, y, ' a.ts:3');"},
      {"arkts receiver", "__f__('warn', 'a.ts:3', x);", "ZEK.console.warn(x, ' a.ts:3');", TL::ArkTS},
      {"no arguments left", "__f__('log', 'l');", "console.log(' l');"},
      {"one argument or none unchanged", "__f__('log'); __f__();", "__f__('log'); __f__();"},
      {"method not a string", "__f__(m, 'l', x);", "__f__(x);"},
      {"location not a string", "__f__('log', l, x);", "__f__(x);"},
      {"other callees unchanged", "f('log', 'l', x); o.__f__('log', 'l');", "f('log', 'l', x); o.__f__('log', 'l');"},
      // Children first: the inner call is rewritten before the outer one reads its arguments.
      {"nested", "__f__('log', 'l1', __f__('info', 'l2', v));", "console.log(console.info(v, ' l2'), ' l1');"},
      {"inside functions", "function g() { return () => __f__('error', 'l', e); }",
       "function g() { return () => console.error(e, ' l'); }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rewrite_console_calls(m.body, c.target);
    expect_module(m, c.want, c.name);
  }
}

TEST(ConsoleLogRewriter, AppendsPositions) {
  HygieneHolder h;
  struct LogCase {
    const char* name;
    const char* src;
    const char* want;
    TL target = TL::Kotlin;
    // The query is cut off before the name is printed: `src/a.ts?v=1` shows as `src/a.ts`, and
    // `?x` leaves an empty name, hence ' at :1'.
    const char* file = "src/a.ts?v=1";
  };
  const LogCase cases[] = {
      {"console call", "x;\nconsole.log(a, b);", "x; console.log(a, b, ' at src/a.ts:2');"},
      {"no arguments", "console.info();", "console.info(' at src/a.ts:1');"},
      {"arkts", "console.info();\nconsole.log(a);",
       "kiv.__log__('info', ' at src/a.ts:1'); kiv.__log__('log', a, ' at src/a.ts:2');", TL::ArkTS},
      {"debug error on any identifier", "ZEKiOS.consoleDebugError(e);",
       "ZEKiOS.consoleDebugError(e, ' at src/a.ts:1');"},
      // A call that carries a position is left alone, and so are the calls inside it.
      {"already positioned", "console.log(console.log(x), ' at f:1');", "console.log(console.log(x), ' at f:1');"},
      {"not a console shape", "a.console.log(x); console['log'](console.warn(y)); log(x);",
       "a.console.log(x); console['log'](console.warn(y, ' at src/a.ts:1')); log(x);"},
      {"file without query", "console.log();", "console.log(' at b.ts:1');", TL::Kotlin, "b.ts"},
      {"file starting with a query", "console.log();", "console.log(' at :1');", TL::Kotlin, "?x"},
      // Rewritten first, then entered: an argument's console call gets its own position.
      {"nested", "console.log(\n console.warn(x));", "console.log(console.warn(x, ' at src/a.ts:2'), ' at src/a.ts:1');"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // The test parse places its text at position 1.
    auto file = std::make_shared<SourceFile>(SourceName::anon(), std::string(c.src), SourcePos(1));
    // A call's line is found by its place in `file`, so the text and start position there must
    // match the parse.
    rewrite_console_logs(m.body, c.file, file, c.target);
    expect_module(m, c.want, c.name);
  }
}

}  // namespace transforms_common_console_calls_test
}  // namespace zek::transforms
