/*
 * Checks that add_switch_defaults leaves a switch with its default case in last place. A missing
 * default is appended as one that only breaks. A default standing earlier is moved, and bodies
 * that control used to fall into are copied so that each value of the switch still runs the same
 * calls. The tables compare TypeScript or Swift text, while the last two tests call the pass
 * directly to look at its diagnostics and at the nodes it makes.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/switch_defaults.h"

namespace zek::swift {
namespace transforms_swift_switch_defaults_test {

// Take `case 1: a(); default: g(); case 2: h();`. For 1 it runs a, g, h. Once the default is taken
// out, case 1 gets a copy of `g()` and still falls into case 2, which makes a, g, h again. The
// default used to fall into case 2, so it carries a copy of `h()` with it. Case 2 was last and now
// stands before the default, so it needs a `break`, or it would run `g()` and `h()` as well.
const pass_test::Row kRows[] = {
    {"a switch without default gets one last", "switch (x) { case 1: f(); break; }",
     "switch (x) { case 1: f(); break; default: break; }"},
    {"a switch without cases", "switch (x) {}", "switch (x) { default: break; }"},
    {"a default last stays where it is", "switch (x) { case 1: f(); default: g(); }",
     "switch (x) { case 1: f(); default: g(); }"},
    {"a default before other cases moves last",
     "switch (x) { case 1: a(); break; default: g(); break; case 2: h(); break; }",
     "switch (x) { case 1: a(); break; case 2: h(); break; default: g(); break; }"},
    {"a default takes the bodies it falls into, up to one that does not fall through",
     "switch (x) { default: g(); case 2: h(); case 3: i(); break; case 4: j(); }",
     "switch (x) { case 2: h(); case 3: i(); break; case 4: j(); break; default: g(); h(); i(); break; }"},
    {"a default first that falls through to the end", "switch (x) { default: g(); case 2: h(); }",
     "switch (x) { case 2: h(); break; default: g(); h(); }"},
    {"a case falling into the default takes its body",
     "switch (x) { case 1: a(); default: g(); break; case 2: h(); }",
     "switch (x) { case 1: a(); g(); break; case 2: h(); break; default: g(); break; }"},
    {"empty cases before the default share its body",
     "switch (x) { case 0: case 1: default: g(); break; case 2: h(); break; }",
     "switch (x) { case 0: case 1: g(); break; case 2: h(); break; default: g(); break; }"},
    {"falling into the default and on through it",
     "switch (x) { case 1: a(); default: g(); case 2: h(); }",
     "switch (x) { case 1: a(); g(); case 2: h(); break; default: g(); h(); }"},
    {"an empty last case breaks before the default", "switch (x) { default: g(); break; case 3: }",
     "switch (x) { case 3: break; default: g(); break; }"},
    {"a case that leaves by return or throw is not extended",
     "function f() { switch (x) { case 1: return 1; default: g(); case 2: throw e; } }",
     "function f() { switch (x) { case 1: return 1; case 2: throw e; default: g(); throw e; } }"},
    // A break anywhere in a case, one of a nested switch too, keeps the printer from writing
    // `fallthrough`: the moved default reads its cases the same way.
    {"switches nested in a moved default move first",
     "switch (x) { default: switch (y) { default: a(); case 1: b(); } case 2: c(); }",
     "switch (x) { case 2: c(); break; default: switch (y) { case 1: b(); break; default: a(); b(); } }"},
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

// A `break` is added to the case before the default only when the default was moved. Before an
// appended one, `case 1:` may stay open, since falling into `default: break;` does nothing.
TEST(SwiftSwitchDefaultAdder, EverySwitchHasADefault) {
  pass_test::expect_rows(kRows, {add_switch_defaults}, {.loose = true});
}

// The appended case as the Swift printer writes it.
TEST(SwiftSwitchDefaultAdder, PrintedAsSwift) {
  // The source has no `break` after `f()`, so the case is printed with `fallthrough` and lands in
  // the appended default. That default holds a `break` because Swift accepts no case with an empty
  // body.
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

// A default moved last, as the Swift printer writes it: Swift refuses a case after the default,
// and a `fallthrough` out of the last case.
TEST(SwiftSwitchDefaultAdder, MovedDefaultPrintedAsSwift) {
  // For 1 the calls are a, g, h before and after the move; for a value no case names they are g,
  // h. Case 2 may keep its `fallthrough` because case 3 still follows it. Case 3 is empty and now
  // comes right before the default, so it gets a `break` that keeps 2 and 3 from running the
  // default's calls.
  const pass_test::Row rows[] = {{"a default between cases that fall into it and out of it",
                                  "switch (x) { case 1: a(); default: g(); case 2: h(); case 3: }",
                                  "switch(x){\n"
                                  "    case 1:\n"
                                  "        a()\n"
                                  "        g()\n"
                                  "        fallthrough\n"
                                  "    case 2:\n"
                                  "        h()\n"
                                  "        fallthrough\n"
                                  "    case 3:\n"
                                  "        break\n"
                                  "    default:\n"
                                  "        g()\n"
                                  "        h()\n"
                                  "}\n"}};
  pass_test::expect_rows(rows, {add_switch_defaults},
                         {.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text});
}

// Each level of defaults nested in defaults doubles what moving them copies: past the module's
// budget the switch is refused, naming it, instead of the output growing without bound.
TEST(SwiftSwitchDefaultAdder, CopiesPastTheBudgetAreRefused) {
  pass_test::run_in_hygiene_scope([] {
    std::string src = "f();";
    // Each round puts the former text into the default of a new switch. The empty `case 1` falls
    // into that default and so takes a copy of its body, and `case 2` behind it is what forces the
    // move. Two copies a level over 24 levels would come to 2^24, or 16,777,216, copies of `f();`.
    for (int i = 0; i < 24; ++i) src = "switch (x) { case 1: default: " + src + " break; case 2: }";
    ast::Module m = pass_test::parse_module(src, {.loose = true});
    const std::vector<Diagnostic> errors = add_switch_defaults(m);
    // This has to be an ASSERT: the next check reads the first element, which an empty vector does
    // not have.
    ASSERT_FALSE(errors.empty());
    // Only the part of the message that names the statement is compared, so the rest of its
    // wording can change without breaking the test.
    EXPECT_NE(errors[0].message[0].find("moving the default case of this switch statement last"), std::string::npos)
        << errors[0].message[0];
  });
}

// The appended case and its break carry no source position and the break no label.
TEST(SwiftSwitchDefaultAdder, AppendedCaseHasNoPosition) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("switch (x) { case 1: f(); }");
    // An empty list of diagnostics means that the pass refused nothing.
    EXPECT_TRUE(add_switch_defaults(m).empty());
    const auto& sw = m.body[0].as<ast::Stmt>().as<ast::SwitchStmt>();
    // Stops the test here if nothing was appended, since the code below indexes the second case.
    // The first is the `case 1` of the source.
    ASSERT_EQ(sw.cases.size(), 2u);
    const ast::SwitchCase& added = sw.cases[1];
    // A case without a test expression is how the tree holds a default.
    EXPECT_FALSE(added.test);
    EXPECT_EQ(added.span, SourceSpan());
    // The body is the `break` alone, and the count is settled before the element is read.
    ASSERT_EQ(added.cons.size(), 1u);
    const auto& br = added.cons[0].as<ast::BreakStmt>();
    EXPECT_EQ(br.span, SourceSpan());
    EXPECT_FALSE(br.label);
  });
}

}  // namespace transforms_swift_switch_defaults_test
}  // namespace zek::swift
