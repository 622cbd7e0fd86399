// A finalizer that returns, throws or calls what throws has no Swift form (it runs as a
// `defer` body): each such exit is refused at its place, and nothing else is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/pass_harness.h"
#include "transforms/swift/finally_exits.h"

namespace zek::swift {
namespace transforms_swift_finally_exits_test {

using namespace zek::ast;

constexpr std::string_view kTail =
    " a finally block on Swift: it runs as a `defer` body, which can neither leave it, throw nor call what throws";

struct Case {
  const char* name;
  const char* src;
  // Each refused exit: its message's start and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

TEST(SwiftFinallyExits, Table) {
  const Case cases[] = {
      {"a return", "function g() { try { f(); } finally { return 1; } }", {{"cannot return from", "return 1;"}}},
      {"a throw", "try { f(); } finally { throw e; }", {{"cannot throw in", "throw e;"}}},
      {"a throwing call", "try { f(); } finally { ZEKiOS.try(h()); }", {{"cannot call what throws (a `try`) in", "ZEKiOS.try(h())"}}},
      {"a method's finally", "class A { m() { try {} catch { g(); } finally { if (x) { return; } } } }",
       {{"cannot return from", "return;"}}},
      {"every exit, in order", "function g() { try {} finally { ZEKiOS.try(a()); throw b; return c; } }",
       {{"cannot call what throws (a `try`) in", "ZEKiOS.try(a())"}, {"cannot throw in", "throw b;"}, {"cannot return from", "return c;"}}},
      // An await left a plain try has a catch or a throwing function around to go to.
      {"an await", "try {} finally { ZEKiOS.try(awaitPromise(p)); ZEKiOS.try(awaitPromise(q), '!'); }",
       {{"cannot await, inside another try statement or a throwing function, in", "ZEKiOS.try(awaitPromise(p))"}}},
      // try? and try! handle the error where they stand.
      {"try? and try!", "try {} finally { ZEKiOS.try(a(), '?'); ZEKiOS.try(b(), '!'); }", {}},
      {"exits of the try block and the catch", "function g() { try { return 1; } catch (e) { throw e; } finally { h(); } }",
       {}},
      {"nested functions, closures and classes are their own",
       "try {} finally { function h() { return 1; } const k = () => { throw e; }; "
       "class C { m() { return ZEKiOS.try(f()); } } const o = { get p() { return 1; } }; }",
       {}},
      // An error caught inside the finalizer stays in it; a return still leaves it.
      {"an error caught inside", "try {} finally { try { throw e; } catch { ZEKiOS.try(g()); } }",
       {{"cannot call what throws (a `try`) in", "ZEKiOS.try(g())"}}},
      {"a return inside a caught block", "function g() { try {} finally { try { return 1; } catch {} } }",
       {{"cannot return from", "return 1;"}}},
      // A break or continue leaves it unless its loop, switch or label is inside.
      {"a break and a continue out of it",
       "for (;;) { try {} finally { if (x) { break; } continue; } }",
       {{"cannot break out of", "break;"}, {"cannot continue out of", "continue;"}}},
      {"labelled ones out of it", "outer: for (;;) { try {} finally { while (x) { break outer; } continue outer; } }",
       {{"cannot break out of", "break outer;"}, {"cannot continue out of", "continue outer;"}}},
      {"loops, switches and labels inside",
       "for (;;) { try {} finally { for (const a of b) { if (a) { continue; } break; } "
       "switch (x) { case 1: break; } inner: { if (y) { break inner; } } "
       "while (x) { do { continue; } while (y); } } }",
       {}},
      {"a continue in a switch inside is still a way out",
       "for (;;) { try {} finally { switch (x) { case 1: continue; } } }", {{"cannot continue out of", "continue;"}}},
      // A finalizer within a finalizer is refused once, as its own.
      {"a nested finalizer", "try {} finally { try {} finally { throw e; } }", {{"cannot throw in", "throw e;"}}},
      {"a throw without a try in a finally's try block",
       "try {} finally { try { throw e; } finally { h(); } }", {{"cannot throw in", "throw e;"}}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_finally_exits(m);
      ASSERT_EQ(errors.size(), c.refused.size()) << c.name;
      for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first_message(), c.refused[i].first + std::string(kTail)) << c.name;
        auto span = errors[i].span.primary_span();
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i].second) << c.name;
      }
    });
  }
}

}  // namespace transforms_swift_finally_exits_test
}  // namespace zek::swift
