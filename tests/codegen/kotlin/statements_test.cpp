// Statements: when for switch, labelled returns, loops, try, run-scope labels.
#include <gtest/gtest.h>

#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"

namespace zek::kotlin_test {
namespace codegen_kotlin_statements_test {

struct Case {
  const char* src;
  const char* want;
};

TEST(KotlinStatements, Table) {
  const Case cases[] = {
      {";", ""},
      {"{}", "{}"},
      {"{\n  // c\n}", "{\n// c\n}\n"},
      {"if (a) { f(); } else { g(); }", "if (a) {\n    f()\n} else {\n    g()\n}\n"},
      {"if (a) { f(); }", "if (a) {\n    f()\n}\n"},
      {"if (a) f(); else g();", "if (a) f()\nelse g()\n"},
      // Kotlin marks a label with "@" where it stands and where a jump names it.
      {"outer: while (a) { break outer; }", "outer@ while(a){\n    break@outer\n}\n"},
      {"outer: while (a) { continue outer; }", "outer@ while(a){\n    continue@outer\n}\n"},
      // A block among statements runs at once (bare braces would be a lambda): as its
      // statements in place when it declares nothing, else as a run block keeping its names.
      {"{ a(); { b(); } }", "{\n    a()\n    b()\n}\n"},
      {"{ a(); { let v = 1; b(v); } }", "{\n    a()\n    run {\n        var v = 1\n        b(v)\n    }\n}\n"},
      {"while (a) { { if (b) continue; } c(); }", "while(a){\n    if (b) continue\n    c()\n}\n"},
      {"if (a) { b(); }", "if (a) {\n    b()\n}\n"},
      {"while (a) { continue; }", "while(a){\n    continue\n}\n"},
      {"ZEKAndroid_run: { f(); }", "run {\n    f()\n}\n"},
      {"ZEKAndroid_aZEKAndroid_b: for (;;) {}", "ab for(;;){}\n"},
      {"switch (x) { case 1: case 2: f(); break; default: g(); }",
       "when (x) {\n    1,\n    2 -> \n        f()\n        break\n    else -> \n        g()\n}\n"},
      {"switch (x) { case 1: f(); default: }", "when (x) {\n    1 -> \n        f()\n}\n"},
      {"while (a) {}", "while(a){}\n"},
      {"do {} while (a);", "do {}while (a)\n"},
      {"do { f(); } while (a);", "do {\n    f()\n}\nwhile (a)\n"},
      {"for (;;) {}", "for(;;){}\n"},
      {"for (;; i++) {}", "for(;; i++){}\n"},
      {"for (let i = 0; i < n; i++) f();", "for(var i = 0; i < n; i++)f()\n"},
      {"for (const x in o) {}", "for(val x in o){}\n"},
      {"for (const x of xs) {}", "for (val x of xs){}\n"},
      {"async function f() { for await (const x of xs) {} }",
       "suspend fun f() = CoroutineScope(Dispatchers.Default).async {\n    for await (val x of xs){}\n}\n"},
      {"try {} catch {} finally {}", "try {} catch  {} finally {}\n"},
      {"try { f(); } catch (e) { g(); }", "try {\n    f()\n}\n catch (e) {\n    g()\n}\n"},
      {"throw new Error(\"x\");", "throw Error(\"x\")\n"},
      {"debugger;", "debugger\n"},
      {"a = 1; b = 2;", "a = 1\nb = 2\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinStatements, Returns) {
  const Case cases[] = {
      {"return;", "return\n"},
      {"return x;", "return x\n"},
      {"return ZEKAndroid.label(\"outer\", x);", "return@outer x\n"},
      {"return ZEKAndroid.label(\"outer\");", "return@outer\n"},
      {"return ZEKAndroid.label(\"outer\", x, y);", "return@outer x\n"},
      // A label call without a string label is no label call.
      {"return ZEKAndroid.label(x);", "return ZEKAndroid.label(x)\n"},
      {"return ZEKAndroid.label();", "return ZEKAndroid.label()\n"},
      // A line break in a comment before the value must not part it from the keyword.
      {"return (\n// why\nx);", "return (// why\n    x)\n"},
      // A comment before the value is wrapped; a block comment keeps its line.
      {"return /* a */ x;", "return(/* a */ x)\n"},
      {"return a + // why\n b;", "return a + // why\n    b\n"},
  };
  for (const auto& c : cases) {
    std::string text = kotlin(std::string("function f() {\n") + c.src + "\n}");
    EXPECT_EQ(text, std::string("fun f() {\n    ") + c.want + "}\n") << c.src;
  }
}

TEST(KotlinStatements, ReturnsInAsyncBodies) {
  const Case cases[] = {
      {"async function f() { return x; }", "suspend fun f() = CoroutineScope(Dispatchers.Default).async {\n    return@async x\n}\n"},
      {"async function f() { return; }", "suspend fun f() = CoroutineScope(Dispatchers.Default).async {\n    return@async\n}\n"},
      {"async function f() { if (a) { return 1; } else { return 2; } }",
       "suspend fun f() = CoroutineScope(Dispatchers.Default).async {\n    if (a) {\n        return@async 1\n    } else {\n        "
       "return@async 2\n    }\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinStatements, BlocksInsideAConsequentEndTheirLines) {
  // Only the consequent's own closing brace waits for " else"; blocks nested in it end
  // their lines, so the statements after them do not run into their braces.
  EXPECT_EQ(kotlin("if (a) { while (b) { f(); } g(); } else { h(); }"),
            "if (a) {\n    while(b){\n        f()\n    }\n    g()\n} else {\n    h()\n}\n");
  EXPECT_EQ(kotlin("if (a) { if (b) { f(); } else { g(); } } else { h(); }"),
            "if (a) {\n    if (b) {\n        f()\n    } else {\n        g()\n    }\n} else {\n    h()\n}\n");
}

TEST(KotlinStatements, MinifiedStatements) {
  codegen::kotlin::EmitterConfig minify;
  minify.minify = true;
  const Case cases[] = {
      {"function f() { return -1; }", "fun f(){return-1}"},
      {"function f() { return x; }", "fun f(){return x}"},
      {"switch (x) { case 1: f(); }", "when (x) {1 -> f()}"},
      {"do {} while (a);", "do{}while(a)"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src, minify), c.want) << c.src;
}

}  // namespace
}  // namespace zek::kotlin_test
