// Statements keep their TypeScript form; every statement but a block ends its own line.
#include <gtest/gtest.h>

#include <string>

#include "cpp_print_support.h"
#include "tests/support/nested_source.h"
#include "tests/support/run_on_stack.h"

namespace zek::cpp_test {
namespace {

using namespace zek::ast;

TEST(CppStatements, Kinds) {
  expect_cases({
      {"if (a) { b; } else { c; }", "if (a) {\n    b;\n} else {\n    c;\n}\n"},
      {"if (a) b; else c;", "if (a) b;\nelse c;\n"},
      {"if (a) b; else if (c) d; else { e; }", "if (a) b;\nelse if (c) d;\nelse {\n    e;\n}\n"},
      {"do { a; } while (b);", "do {\n    a;\n}while (b);\n"},
      {"do a(); while (b);", "do a();\nwhile (b);\n"},
      {"try { a; } catch (e) { b; } finally { c; }",
       "try {\n    a;\n} catch (auto e) {\n    b;\n} finally{\n    c;\n}\n"},
      {"try { a; } catch { b; }", "try {\n    a;\n} catch (...) {\n    b;\n}\n"},
      {"switch (x) { case 1: a; break; case 2: default: b; }",
       "switch(x){\n    case 1:\n        a;\n        break;\n    case 2:\n    default:\n        b;\n}\n"},
      {"switch (x) {}", "switch(x){\n}\n"},
      // A label ends no block in C++: an empty last clause holds an empty statement.
      {"switch (x) { case 1: default: }", "switch(x){\n    case 1:\n    default:;\n}\n"},
      {"for (;;) a;", "for(;;)a;\n"},
      {"for (let i = 0; i < n; i++) {}", "for(auto i = 0; i < n; i++){}\n"},
      {"for (const x of xs) {}", "for (const auto x : xs){}\n"},
      {"for (const k in o) f(k);", "for(const auto k in o)f(k);\n"},
      {"for (k in o) {}", "for(k in o){}\n"},
      {"while (a) b();", "while(a)b();\n"},
      {"a: while (x) { break a; continue a; }", "a: while(x){\n    break a;\n    continue a;\n}\n"},
      {";", ";\n"},
      {"debugger;", "debugger;\n"},
      {"throw e;", "throw e;\n"},
      {"function f() { return; }", "auto f() {\n    return;\n}\n"},
      {"function f() { return x; }", "auto f() {\n    return x;\n}\n"},
      {"{}", "{}"},
  });
}

TEST(CppStatements, Comments) {
  expect_cases({
      // An empty block holding only a comment.
      {"{\n/* c */\n}", "{\n/* c */ }"},
      // A comment on the line of the "{" is all the block holds too.
      {"function f() { /* c */ }", "auto f() {\n/* c */ }\n"},
      {"function f() {\n  a(); // after\n}", "auto f() {\n    a(); // after\n}\n"},
      // One on the line of the "{" before statements goes after the "{".
      {"while (a) { /* c */ break; }", "while(a){ /* c */ \n    break;\n}\n"},
      // A block comment after a closing bracket is held at the token after it, where no node
      // starts: it is printed there.
      {"function f() { return g(a) /* c */ + (h(b) /* d */) * 2; }", "auto f() {\n    return g(a) /* c */  + (h(b) /* d */ ) * 2;\n}\n"},
      {"function f() { return g(a) /* c */ ? h(b) /* d */ : 1; }", "auto f() {\n    return g(a) /* c */  ? h(b) /* d */  : 1;\n}\n"},
  });
}

// A comment before the argument of return or throw that breaks the line would end the
// statement: the argument goes in parentheses right after the keyword.
TEST(CppStatements, ReturnArgumentAfterAComment) {
  const auto unparen = [](Module& m) {
    Function& f = *m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function;
    for (Stmt& s : f.body->stmts) {
      Box<Expr>* arg = nullptr;
      if (auto* r = s.get_if<ReturnStmt>()) arg = &*r->arg;
      if (auto* t = s.get_if<ThrowStmt>()) arg = &t->arg;
      Expr inner = std::move(*(*arg)->as<ParenExpr>().expr);
      **arg = std::move(inner);
    }
  };
  EXPECT_EQ(print_module("function f() { return (/* a\n b */ x); }", {}, false, unparen).text,
            "auto f() {\n    return(/* a\n b */ x);\n}\n");
  EXPECT_EQ(print_module("function f() { throw (\n// c\n x); }", {}, false, unparen).text,
            "auto f() {\n    throw(// c\n    x);\n}\n");
  EXPECT_EQ(print_module("function f() { return (/* c */ x); }", {}, false, unparen).text,
            "auto f() {\n    return /* c */ x;\n}\n");
}

constexpr size_t kWorkerStack = size_t(2) << 20;

TEST(CppStatements, TwentyThousandElseIfLinksPrintOnASmallStack) {
  constexpr int kLinks = 20000;
  std::string src = "function f(x: number) {";
  for (int i = 0; i < kLinks; ++i) {
    if (i) src += " else ";
    src += "if (x == " + std::to_string(i) + ") { g(); }";
  }
  src += "}";
  std::string text;
  zek::testing::run_on_stack(kWorkerStack, [&] { text = cpp(src); });
  ASSERT_FALSE(text.starts_with("error:")) << text.substr(0, 200);
  EXPECT_NE(text.find("} else if (x == 19999) {\n        g();\n    }\n}\n"), std::string::npos);
}

TEST(CppStatements, LongChainsPrintOnASmallStack) {
  // Left-nested chains of operators, member accesses and calls, 50000 long.
  const struct {
    const char* piece;
    const char* head;
  } chains[] = {{" + a", "x = a"}, {".b", "x = a"}, {"()", "x = f"}, {".f(1)", "x = a"}};
  for (const auto& c : chains) {
    std::string text;
    const std::string src = std::string(c.head) + zek::testing::repeat(c.piece, 50000) + ";";
    zek::testing::run_on_stack(kWorkerStack, [&] { text = cpp(src); });
    EXPECT_FALSE(text.starts_with("error:")) << c.piece << ": " << text.substr(0, 100);
    EXPECT_GT(text.size(), 100000u) << c.piece;
  }
}

// Every shape nested a thousand deep prints, or stops with the printer's error, on a worker's
// stack: never overflows it. JSX elements, fragments and element-valued attributes hold the
// next level directly (no expression between), so the walk through them checks the stack too.
TEST(CppStatements, DeepNestingStopsWithAnError) {
  const struct {
    const char* prefix;
    const char* open;
    const char* mid;
    const char* close;
    bool jsx = false;
  } shapes[] = {
      {"x = ", "(", "1", ")"},
      {"x = ", "[", "1", "]"},
      {"x = ", "{a:", "1", "}"},
      {"x = ", "!", "1", ""},
      {"x = ", "a ? b : ", "1", ""},
      {"x = ", "a => ", "1", ""},
      {"x = ", "`${", "1", "}`"},
      {"x = ", "function () { return ", "1", "}"},
      {"x = ", "class { m() { return ", "1", "} }"},
      {"", "{ let v = 1; ", "x();", " }"},
      {"", "if (a) ", "x();", ""},
      {"", "while (a) ", "x();", ""},
      {"", "try { ", "x();", " } catch {}"},
      {"let x: ", "Array<", "T", ">"},
      {"let x: ", "(", "T", ")[]"},
      {"let ", "[", "x", "] = y"},
      {"x = ", "<a>", "t", "</a>", true},
      {"x = ", "<>", "t", "</>", true},
      {"x = ", "<a b=", "<c/>", " />", true},
  };
  for (const auto& s : shapes) {
    std::string text;
    const std::string src = zek::testing::nest(s.prefix, s.open, 1000, s.mid, s.close);
    zek::testing::run_on_stack(kWorkerStack, [&] { text = cpp(src, s.jsx); });
    if (text.starts_with("error:")) {
      // The stop names the place where the stack ran short, deep inside the nesting.
      EXPECT_TRUE(zek::testing::stopped_inside(text, "error: too deeply nested to print", src, s.prefix, s.open))
          << s.open << ": " << text;
      continue;
    }
    EXPECT_GT(text.size(), 1000u) << s.open;
  }
}

}  // namespace
}  // namespace zek::cpp_test
