// Switch lowering and catch parameters, printed as Kotlin.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/catch_params.h"
#include "transforms/kotlin/switches.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(SwitchLowering, Table) {
  expect_table(
      {
          // Empty cases join the next case's conditions.
          {"switch (x) { case 1: case 2: a(); break; }", "when (x) {\n    1, 2 -> \n        a()\n}\n"},
          // Fall-through copies what the case runs into.
          {"switch (x) { case 1: a(); case 2: b(); break; }", "when (x) {\n    1 -> \n        {\n            a()\n            b()\n        }\n    2 -> \n        b()\n}\n"},
          {"switch (x) { case 1: a(); break; default: b(); }", "when (x) {\n    1 -> \n        a()\n    else -> \n        b()\n}\n"},
          {"switch (x) { case 1: break; }", "when (x) {\n    1 -> \n        {}\n}\n"},
          {"switch (x) { case 1: { a(); break; } }", "when (x) {\n    1 -> \n        {\n            a()\n        }\n}\n"},
          {"switch (x) { case 1: default: x(); }", "when (x) {\n    1 -> \n        x()\n    else -> \n        x()\n}\n"},
          {"function f() { switch (x) { case 1: return 2; } }", "fun f() {\n    when (x) {\n        1 -> \n            return 2\n    }\n}\n"},
          {"switch (x) { case 1: a(); break; case 9: }", "when (x) {\n    1 -> \n        a()\n}\n"},
          // Every body a case falls into, in order, up to the one that ends.
          {"switch (x) { case 1: a(); case 2: b(); case 3: c(); break; }", "when (x) {\n    1 -> \n        {\n            a()\n            b()\n            c()\n        }\n    2 -> \n        {\n            b()\n            c()\n        }\n    3 -> \n        c()\n}\n"},
          // A break inside an if does not end the case: it falls through when x is false.
          {"switch (v) { case 1: if (x) break; a(); case 2: b(); break; }", "when (v) {\n    1 -> \n        if (x) {} else {\n            a()\n            b()\n        }\n    2 -> \n        b()\n}\n"},
          // The rest of a case after an if that breaks runs in that if's else branch.
          {"switch (v) { case 1: if (x) { f(); break; } a(); if (y) break; b(); break; case 2: c(); }", "when (v) {\n    1 -> \n        if (x) {\n            f()\n        } else {\n            a()\n            if (y) {} else {\n                b()\n            }\n        }\n    2 -> \n        c()\n}\n"},
          {"switch (v) { case 1: a(); if (x) break; }", "when (v) {\n    1 -> \n        {\n            a()\n            if (x) {}\n        }\n}\n"},
          {"for (;;) { switch (v) { case 1: while (x) { break; } a(); break; } }", "for(;;){\n    when (v) {\n        1 -> \n            {\n                while(x){\n                    break\n                }\n                a()\n            }\n    }\n}\n"},
          // An empty case before cases that fall into the default joins them.
          {"switch (x) { case 1: case 2: b(); default: d(); }", "when (x) {\n    1, 2 -> \n        {\n            b()\n            d()\n        }\n    else -> \n        d()\n}\n"},
          {"switch (x) { case 1: case 2: default: d(); }", "when (x) {\n    1 -> \n        d()\n    2 -> \n        d()\n    else -> \n        d()\n}\n"},
          // A default that falls through runs the next case too; wherever it stands, it is the
          // last branch, which a `when` needs and which is where it matches anyway.
          {"switch (x) { default: d(); case 1: a(); break; }", "when (x) {\n    1 -> \n        a()\n    else -> \n        {\n            d()\n            a()\n        }\n}\n"},
          {"switch (x) { case 1: a(); break; default: b(); break; case 2: c(); }", "when (x) {\n    1 -> \n        a()\n    2 -> \n        c()\n    else -> \n        b()\n}\n"},
          // An empty default runs what the case after it runs.
          {"switch (x) { default: case 0: z(); break; case 1: a(); }", "when (x) {\n    0 -> \n        z()\n    1 -> \n        a()\n    else -> \n        z()\n}\n"},
          {"switch (x) { case 1: default: case 2: b(); }", "when (x) {\n    1 -> \n        b()\n    2 -> \n        b()\n    else -> \n        b()\n}\n"},
          {"switch (x) { case 1: a(); break; default: }", "when (x) {\n    1 -> \n        a()\n}\n"},
          {"switch (x) {}", "when (x) {\n}\n"},
          {"l: for (;;) { switch (x) { case 1: a(); break l; } }", "l@ for(;;){\n    when (x) {\n        1 -> \n            {\n                a()\n                break@l\n            }\n    }\n}\n"},
          // A break deeper inside the case (in a try, under an if with an else) leaves a
          // labelled one-pass loop around the case body.
          {"switch (x) { case 1: try { if (c) break; a(); } catch (e) {} b(); break; case 2: d(); }",
           "when (x) {\n    1 -> \n        switch1@ do {\n            try {\n                if (c) break@switch1\n                a()\n            }\n             catch (e) {}\n            b()\n        }\n        while (false)\n    2 -> \n        d()\n}\n"},
          {"switch (x) { case 1: m: { if (c) break; a(); } b(); break; case 2: d(); }",
           "when (x) {\n    1 -> \n        switch1@ do {\n            m@ {\n                if (c) break@switch1\n                a()\n            }\n"
           "            b()\n        }\n        while (false)\n    2 -> \n        d()\n}\n"},
          // Breaks of loops inside the case are their own.
          {"switch (x) { case 1: a(); for (;;) { if (c) break; } do { break; } while (d); b(); break; }",
           "when (x) {\n    1 -> \n        {\n            a()\n            for(;;){\n                if (c) break\n            }\n"
           "            do {\n                break\n            }\n            while (d)\n            b()\n        }\n}\n"},
          {"switch (x) { case 1: if (c) break; else { b(); break; } }",
           "when (x) {\n    1 -> \n        switch1@ do {\n            if (c) break@switch1\n            else {\n                b()\n                break@switch1\n            }\n        }\n        while (false)\n}\n"},
          // A continue in such a case names its loop, which gets a label when it has none.
          {"while (w) { switch (x) { case 1: try { if (c) break; continue; } finally {} } }",
           "loop2@ while(w){\n    when (x) {\n        1 -> \n            switch1@ do {\n                try {\n                    if (c) break@switch1\n                    continue@loop2\n                }\n                 finally {}\n            }\n            while (false)\n    }\n}\n"},
          {"l: while (w) { switch (x) { case 1: try { if (c) break; switch (y) { case 2: continue; } } finally {} } }",
           "l@ while(w){\n    when (x) {\n        1 -> \n            switch1@ do {\n                try {\n                    if (c) break@switch1\n                    when (y) {\n                        2 -> \n                            continue@l\n                    }\n                }\n                 finally {}\n            }\n            while (false)\n    }\n}\n"},
          // Breaks of loops inside the case and continues outside a wrapped case stay as they are.
          {"while (w) { switch (x) { case 1: while (v) { if (c) break; } continue; } }",
           "while(w){\n    when (x) {\n        1 -> \n            {\n                while(v){\n                    if (c) break\n                }\n                continue\n            }\n    }\n}\n"},
          // Made labels skip the names the source already labels with: `break switch1` and
          // `continue loop2` keep their own targets.
          {"switch1: while (w) { switch (x) { case 1: try { if (c) break; if (d) break switch1; } finally {} } }",
           "switch1@ while(w){\n    when (x) {\n        1 -> \n            switch2@ do {\n                try {\n                    if (c) break@switch2\n                    if (d) break@switch1\n                }\n                 finally {}\n            }\n            while (false)\n    }\n}\n"},
          {"loop2: while (w) { while (v) { if (q) continue loop2; switch (x) { case 1: try { if (c) break; continue; } finally {} } } }",
           "loop2@ while(w){\n    loop3@ while(v){\n        if (q) continue@loop2\n        when (x) {\n            1 -> \n                switch1@ do {\n                    try {\n                        if (c) break@switch1\n                        continue@loop3\n                    }\n                     finally {}\n                }\n                while (false)\n        }\n    }\n}\n"},
          {"switch (x) { case 1: a(); throw e; case 2: b(); }", "when (x) {\n    1 -> \n        {\n            a()\n            throw e\n        }\n    2 -> \n        b()\n}\n"},
          {"function f() { switch (x) { case 1: if (c) { return 1; } else { return 2; } case 2: b(); break; } }", "fun f() {\n    when (x) {\n        1 -> \n            if (c) {\n                return 1\n            } else {\n                return 2\n            }\n        2 -> \n            b()\n    }\n}\n"},
          {"switch (x) { case 1: switch (y) { case 2: a(); case 3: b(); break; } break; }", "when (x) {\n    1 -> \n        when (y) {\n            2 -> \n                {\n                    a()\n                    b()\n                }\n            3 -> \n                b()\n        }\n}\n"},
      },
      kotlin::lower_switches, kotlin_after);
}

// Long runs of empty labels join into one branch; a case's fall-through is copied only while
// the module's copies stay within the budget, past it the switch is refused and left as it is.
TEST(SwitchLowering, LongSwitches) {
  std::string labels = "switch (x) {";
  for (int i = 0; i < 5000; ++i) labels += " case " + std::to_string(i) + ":";
  labels += " a(); break; }";
  const std::string lowered = kotlin_after(labels, kotlin::lower_switches);
  EXPECT_TRUE(lowered.starts_with("when (x) {\n    0, 1, 2, ")) << lowered.substr(0, 100);
  EXPECT_TRUE(lowered.ends_with(", 4998, 4999 -> \n        a()\n}\n")) << lowered.substr(lowered.size() - 100);

  // n cases that each fall into all the ones after them copy n(n-1)/2 bodies, of three
  // expressions and statements each (a(): the statement, the call, the callee).
  auto falling = [](int n) {
    std::string s = "switch (x) {";
    for (int i = 0; i < n; ++i) s += " case " + std::to_string(i) + ": a();";
    return s + " }";
  };
  // Few cases with large bodies: the size of what is copied counts, not its statements (each
  // body is 1,202 expressions and statements).
  auto falling_large = [](int n) {
    std::string sum = "a()";
    for (int i = 1; i < 400; ++i) sum += " + a()";
    std::string s = "switch (x) {";
    for (int i = 0; i < n; ++i) s += " case " + std::to_string(i) + ": r += " + sum + ";";
    return s + " }";
  };
  // Large cases that end with a break, before cases that fall through: what no case runs
  // after its own is not copied, nor counted.
  auto large_breaks_then_falling = [&](int n) {
    std::string sum = "a()";
    for (int i = 1; i < 400; ++i) sum += " + a()";
    std::string s = falling(n);
    std::string large;
    for (int i = 1; i <= 3; ++i) large += " case -" + std::to_string(i) + ": r += " + sum + "; break;";
    return s.insert(std::string_view("switch (x) {").size(), large);
  };
  auto refusal = [](size_t copies, size_t left) {
    return "the switch statement's fall-through would copy " + std::to_string(copies) +
           " expressions and statements to become a Kotlin `when`, more than the " + std::to_string(left) +
           " a module may copy; end its cases with break, return or throw";
  };
  // `calls`: the calls printed, the copies among them.
  struct Row {
    std::string src;
    std::vector<std::string> messages;
    size_t calls;
  } rows[] = {
      {falling(816), {}, 816 + 332520},
      {falling(817), {refusal(1000008, 1000000)}, 817},
      {large_breaks_then_falling(816), {}, 3 * 400 + 816 + 332520},
      // The budget is the module's: two switches of 539,100 copies each are too many together.
      {falling(600) + falling(600), {refusal(539100, 460900)}, 600 + 179700 + 600},
      {falling_large(20), {}, 400 * (20 + 190)},
      {falling_large(64), {refusal(2016 * 1202, 1000000)}, 400 * 64},
  };
  for (const auto& r : rows) {
    std::vector<std::string> got;
    std::string text = kotlin_after(r.src, [&](ast::Module& m) {
      for (const auto& d : kotlin::lower_switches(m)) got.emplace_back(d.first_message());
    });
    EXPECT_EQ(got, r.messages) << r.src.substr(0, 60);
    // A refused switch is left as it is: nothing copied.
    size_t calls = 0;
    for (size_t at = text.find("a()"); at != std::string::npos; at = text.find("a()", at + 1)) ++calls;
    EXPECT_EQ(calls, r.calls) << r.src.substr(0, 60);
  }
}

TEST(ThrowableCatchParam, Table) {
  expect_table(
      {
          {"try { a(); } catch (e) { b(); }", "try {\n    a()\n}\n catch (e: Throwable) {\n    b()\n}\n"},
          {"try { a(); } catch (e: any) { b(); }", "try {\n    a()\n}\n catch (e: Throwable) {\n    b()\n}\n"},
          {"try { a(); } catch (e: Error) { b(); }", "try {\n    a()\n}\n catch (e: Error) {\n    b()\n}\n"},
          {"try { a(); } catch ({ message }) { b(); }", "try {\n    a()\n}\n catch ({ message  }) {\n    b()\n}\n"},
          // A clause without a name gets one its body does not hold.
          {"try { a(); } catch { b(); }", "try {\n    a()\n}\n catch (e: Throwable) {\n    b()\n}\n"},
          {"let e = 1; try { a(); } catch { b(e, e1); }", "var e = 1\ntry {\n    a()\n}\n catch (e2: Throwable) {\n    b(e, e1)\n}\n"},
          {"try { a(); } finally { b(); }", "try {\n    a()\n}\n finally {\n    b()\n}\n"},
          {"try { try { a(); } catch (inner) {} } catch (outer) {}", "try {\n    try {\n        a()\n    }\n     catch (inner: Throwable) {}\n}\n catch (outer: Throwable) {}\n"},
          {"function f() { try { a(); } catch (e) {} }", "fun f() {\n    try {\n        a()\n    }\n     catch (e: Throwable) {}\n}\n"},
      },
      kotlin::type_catch_params, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
