#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/switch_defaults.h"

namespace zek::swift {
namespace {

const pass_test::Row kRows[] = {
    {"a switch without default gets one last", "switch (x) { case 1: f(); break; }",
     "switch (x) { case 1: f(); break; default: break; }"},
    {"a switch without cases", "switch (x) {}", "switch (x) { default: break; }"},
    {"a default anywhere leaves the switch as it is", "switch (x) { default: g(); case 2: h(); }",
     "switch (x) { default: g(); case 2: h(); }"},
    {"nested switches each get their own",
     "switch (x) { case 1: switch (y) { case 2: a(); } }",
     "switch (x) { case 1: switch (y) { case 2: a(); default: break; } default: break; }"},
    {"switches in functions, arrows and class members",
     "function f() { switch (a) { case 1: } }\nconst g = () => { switch (b) { case 2: } };\n"
     "class C { m() { switch (c) { case 3: } } }",
     "function f() { switch (a) { case 1: default: break; } }\n"
     "const g = () => { switch (b) { case 2: default: break; } };\n"
     "class C { m() { switch (c) { case 3: default: break; } } }"},
};

TEST(SwiftSwitchDefaultAdder, EverySwitchHasADefault) {
  pass_test::expect_rows(kRows, {add_switch_defaults}, {.loose = true});
}

// The appended case as the Swift printer writes it.
TEST(SwiftSwitchDefaultAdder, PrintedAsSwift) {
  const pass_test::Row rows[] = {{"a default case that breaks", "switch (x) { case 1: f(); }",
                                  "switch(x){\n"
                                  "    case 1:\n"
                                  "        f()\n"
                                  "        fallthrough\n"
                                  "    default:\n"
                                  "        break\n"
                                  "}\n"}};
  pass_test::expect_rows(rows, {add_switch_defaults},
                         {.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text});
}

// The appended case and its break carry no source position and the break no label.
TEST(SwiftSwitchDefaultAdder, AppendedCaseHasNoPosition) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("switch (x) { case 1: f(); }");
    add_switch_defaults(m);
    const auto& sw = m.body[0].as<ast::Stmt>().as<ast::SwitchStmt>();
    ASSERT_EQ(sw.cases.size(), 2u);
    const ast::SwitchCase& added = sw.cases[1];
    EXPECT_FALSE(added.test);
    EXPECT_EQ(added.span, SourceSpan());
    ASSERT_EQ(added.cons.size(), 1u);
    const auto& br = added.cons[0].as<ast::BreakStmt>();
    EXPECT_EQ(br.span, SourceSpan());
    EXPECT_FALSE(br.label);
  });
}

}  // namespace
}  // namespace zek::swift
