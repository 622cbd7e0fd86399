// Statements: a line each and no semicolons; do/catch/defer, repeat-while, for-in without
// parentheses, switch cases with their fall-through, conditional compilation, availability
// tests and the ZEKiOS_ labels.
#include <gtest/gtest.h>

#include "ast/span.h"
#include "swift_print_support.h"

namespace zek::swift_test {
namespace codegen_swift_statements_test {

using namespace zek::ast;

struct Case {
  const char* src;
  const char* want;
};

TEST(SwiftStatements, Loops) {
  const Case cases[] = {
      {"do { f(); } while (a);", "repeat {\n    f()\n}\nwhile (a)\n"},
      {"do {} while (a);", "repeat {}while (a)\n"},
      {"do f(); while (a);", "repeat {\n    f()\n}\nwhile (a)\n"},
      {"while (a) f();", "while(a){\n    f()\n}\n"},
      {"while (a) { f(); }", "while(a){\n    f()\n}\n"},
      {"for (const k in o) { f(); }", "for var k in o{\n    f()\n}\n"},
      {"for (k in o) f();", "for k in o{\n    f()\n}\n"},
      {"for (const v of o) f();", "for (var v of o){\n    f()\n}\n"},
      {"async function g() { for await (const v of o) f(); }", "func g() async {\n    for await (var v of o){\n        f()\n    }\n}\n"},
      {"for (let i = 0; i < 3; i++) {}", "for(var i = 0; i < 3; i++){}\n"},
      {"for (;;) {}", "for(;;){}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftStatements, TryAndJumps) {
  const Case cases[] = {
      // Swift has no `finally`: a `defer` first in an outer `do` runs after the block and its
      // catch, on every way out.
      {"try { f(); } catch (e) { g(); } finally { h(); }",
       "do {\n    defer {\n        h()\n    }\n    do {\n        f()\n    } catch let e {\n        g()\n    }\n}\n"},
      {"try { f(); } catch { g(); }", "do {\n    f()\n} catch {\n    g()\n}\n"},
      {"try { f(); } finally { h(); }", "do {\n    defer {\n        h()\n    }\n    f()\n}\n"},
      {"try { f(); g(); } finally { h(); k(); }",
       "do {\n    defer {\n        h()\n        k()\n    }\n    f()\n    g()\n}\n"},
      // Only the braces of the statement's own parts are joined to the next part.
      {"try { while (b) { f(); } } catch { if (a) { g(); } h(); }",
       "do {\n    while(b){\n        f()\n    }\n} catch {\n    if (a) {\n        g()\n    }\n    h()\n}\n"},
      {"try {} finally {}", "do {\n    defer {}\n}\n"},
      // Inside the consequent of an if with an else, catch stays on the line of the brace
      // before it, and the `do` that holds the `defer` ends where the consequent goes on.
      {"if (a) { try { f(); } catch (e) { g(); } } else { k(); }",
       "if (a) {\n    do {\n        f()\n    } catch let e {\n        g()\n    }\n} else {\n    k()\n}\n"},
      {"if (a) { try { f(); } catch (e) { g(); } finally { h(); } } else { k(); }",
       "if (a) {\n    do {\n        defer {\n            h()\n        }\n        do {\n            f()\n        } catch let e {\n"
       "            g()\n        }\n    }\n} else {\n    k()\n}\n"},
      {"function g() { try { f(); } finally { try { h(); } finally { k(); } } }",
       "func g() {\n    do {\n        defer {\n            do {\n                defer {\n                    k()\n                }\n"
       "                h()\n            }\n        }\n        f()\n    }\n}\n"},
      {"function f() { return; }", "func f() {\n    return\n}\n"},
      {"function f() { throw new Error('x'); }", "func f() {\n    throw Error(\"x\")\n}\n"},
      {"a: for (;;) { break a; continue a; break; continue; }",
       "a: for(;;){\n    break a\n    continue a\n    break\n    continue\n}\n"},
      {"debugger;", "debugger\n"},
      {";\nf();", "f()\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

// A return or throw whose value a line-breaking comment precedes keeps the value in parentheses.
TEST(SwiftStatements, ValuesAfterLineComments) {
  const auto with_comment = [](const char* text, CommentKind kind) {
    return [text, kind](Module& m, CommentStore* store) {
      if (!store) return;
      const auto& body = *m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function->body;
      const Stmt& s = body.stmts[0];
      const Expr& value = s.is<ReturnStmt>() ? **s.as<ReturnStmt>().arg : *s.as<ThrowStmt>().arg;
      const SourcePos lo = span_of(value).lo;
      store->add_leading(lo, Comment{kind, SourceSpan(), SharedText(text)});
    };
  };
  EXPECT_EQ(print_module("function f() { return a.b + 1; }", {}, false, with_comment(" c", CommentKind::Line)).text,
            "func f() {\n    return(// c\n    a.b + 1)\n}\n");
  EXPECT_EQ(print_module("function f() { throw a; }", {}, false, with_comment(" one\n two ", CommentKind::Block)).text,
            "func f() {\n    throw(/* one\n two */ a)\n}\n");
  EXPECT_EQ(print_module("function f() { return a; }", {}, false, with_comment(" c ", CommentKind::Block)).text,
            "func f() {\n    return /* c */ a\n}\n");
}

TEST(SwiftStatements, IfForms) {
  const Case cases[] = {
      {"if (a) f(); else if (b) g(); else h();", "if (a) f()\nelse if (b) g()\nelse h()\n"},
      {"if (a) { f(); } else if (b) { g(); } else { h(); }",
       "if (a) {\n    f()\n} else if (b) {\n    g()\n} else {\n    h()\n}\n"},
      {"if (a) {} else {}", "if (a) {} else {}\n"},
      {"if (ZEKiOS.macros('DEBUG')) { f(); } else { g(); }", "#if DEBUG\n    f()\n#else\n    g()\n#endif\n"},
      {"if (ZEKiOS.macros('X')) f(); else g();", "#if Xf()\n#elseg()\n#endif\n"},
      {"if (ZEKiOS.macros('X')) { f(); }", "#if X\n    f()\n#endif\n"},
      {"if (ZEKiOS.available('iOS 13')) { f(); }", "if #available(iOS 13) {\n    f()\n}\n"},
      {"if (ZEKiOS.unavailable('iOS 13, *')) f();", "if #unavailable(iOS 13, *) f()\n"},
      {"if (ZEKiOS.available('a', 'b')) f();", "if (ZEKiOS.available(\"a\", \"b\")) f()\n"},
      {"if (Other.available('a')) f();", "if (Other.available(\"a\")) f()\n"},
      {"if (a) { f(); } else if (ZEKiOS.available('iOS 13')) { g(); }",
       "if (a) {\n    f()\n} else if #available(iOS 13) {\n    g()\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftStatements, Labels) {
  const Case cases[] = {
      {"ZEKiOS_do: { f(); }", "do {\n    f()\n}\n"},
      {"ZEKiOS_aZEKiOS_b: f();", "ab f()\n"},
      // Swift labels loops, if, switch and do alone: a labelled block is a `do`, and a label
      // no break can name goes.
      {"xZEKiOS_: f();", "f()\n"},
      {"lbl: f();", "f()\n"},
      {"o: { if (x) break o; f(); }", "o: do {\n    if (x) break o\n    f()\n}\n"},
      {"function f() { L: return 1; }", "func f() {\n    return 1\n}\n"},
      {"s: switch (a) { case 1: break s; }", "s: switch(a){\n    case 1:\n        break s\n}\n"},
      {"outer: while (a) { inner: while (b) { continue outer; } }",
       "outer: while(a){\n    inner: while(b){\n        continue outer\n    }\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftStatements, Switches) {
  const Case cases[] = {
      // A case without statements, or with an empty block, falls through; one that leaves
      // (return, break, throw at any depth) does not; a trailing break is dropped.
      {"function f() { switch (x) { case 1: case 2: {} case 3: f(); break; case 4: break; } }",
       "func f() {\n    switch(x){\n        case 1:\n            fallthrough\n        case 2:\n            fallthrough\n        case "
       "3:\n            f()\n        case 4:\n            break\n    }\n}\n"},
      {"function f() { switch (x) { case 5: if (a) { return; } case 6: for (;;) { continue; } case 7: f(); } }",
       "func f() {\n    switch(x){\n        case 5:\n            if (a) {\n                return\n            }\n        case "
       "6:\n            for(;;){\n                continue\n            }\n            fallthrough\n        case 7:\n            "
       "f()\n            fallthrough\n    }\n}\n"},
      // A labelled break that ends a case leaves the loop: it is kept.
      {"outer: for (;;) { switch (q) { case 1: f(); break outer; case 2: g(); } }",
       "outer: for(;;){\n    switch(q){\n        case 1:\n            f()\n            break outer\n        case 2:\n            "
       "g()\n            fallthrough\n    }\n}\n"},
      {"switch (y) {}", "switch(y){\n}\n"},
      {"switch (z) { default: }", "switch(z){\n    default:\n        break\n}\n"},
      {"switch (z) { default: f(); break; }", "switch(z){\n    default:\n        f()\n        break\n}\n"},
      {"switch (z) { case 'a': f(); default: g(); }",
       "switch(z){\n    case \"a\":\n        f()\n        fallthrough\n    default:\n        g()\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftStatements, Minified) {
  codegen::swift::EmitterConfig minify;
  minify.minify = true;
  const Case cases[] = {
      {"if (a) { f(); } else { g(); }", "if(a){f()}else{g()}"},
      {"do { f(); } while (a);", "repeat{f()}while(a)"},
      {"for (const k in o) f();", "for var k in o{f()}"},
      // The fall-through keeps its line even minified.
      {"switch (x) { case 1: f(); case 2: g(); break; }", "switch(x){case 1:f()\n    fallthroughcase 2:g()}"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src, minify), c.want) << c.src;
}

}  // namespace
}  // namespace zek::swift_test
