/*
 * Checks the removal of capture list markers, which are string statements such as "[weak self]" at
 * the top of a closure's body or further down in it. Tables of source and wanted text are run
 * through a pass bound to one target language: Kotlin loses the markers, Swift keeps them. The
 * prefix test that recognises a marker is also checked directly.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/common/capture_lists.h"

namespace zek::transforms {
namespace {

using pass_test::Pass;
using pass_test::Row;

// The target is captured by value because the returned pass runs after this function has returned.
Pass capture_lists_for(ast::TargetLanguage target) {
  return Pass([target](ast::Module& m) { remove_capture_lists(m.body, target); });
}

// Only a plain string statement directly in the closure's body qualifies. The same text in
// parentheses, in a template literal or as a call argument stays, and so does one that differs in
// case or starts with a space.
const Row kKotlin[] = {
    {"a function declaration's first statement", "function f() { \"[weak self]\"; g(); }", "function f() { g(); }"},
    {"markers anywhere, the others keep their order",
     "const a = function () { \"[unowned this]\"; x(); \"[weak a, weak b]\"; y(); };",
     "const a = function () { x(); y(); };"},
    {"a body of markers only becomes empty", "const b = () => { \"[weak self]\"; \"[unowned other]\"; };",
     "const b = () => {};"},
    {"texts that are no markers stay",
     "function f() { \"[weak\"; \"[unowned\"; \"[weak]\"; '[Weak self]'; \" [weak self]\"; (\"[weak self]\"); "
     "`[weak self]`; 1; g(\"[weak self]\"); }",
     "function f() { \"[weak\"; \"[unowned\"; \"[weak]\"; '[Weak self]'; \" [weak self]\"; (\"[weak self]\"); "
     "`[weak self]`; 1; g(\"[weak self]\"); }"},
    {"statements of nested blocks are not examined", "function f() { if (c) { \"[weak self]\"; } }",
     "function f() { if (c) { \"[weak self]\"; } }"},
    {"nested closures are reached through the walk",
     "function f() { return () => { \"[weak self]\"; return function () { \"[weak self]\"; g(); }; }; }",
     "function f() { return () => { return function () { g(); }; }; }"},
    {"closures inside expressions, classes and exports",
     "export default function () { \"[weak self]\"; }\nexport function e() { \"[weak self]\"; }\n"
     "class C { m() { return list.map((x) => { \"[weak self]\"; return x; }); } }",
     "export default function () {}\nexport function e() {}\nclass C { m() { return list.map((x) => { return x; }); } }"},
    {"class methods are no closures and keep theirs", "class C { m() { \"[weak self]\"; g(); } }",
     "class C { m() { \"[weak self]\"; g(); } }"},
    {"an expression-bodied arrow has nothing to remove", "const c = () => \"[weak self]\";",
     "const c = () => \"[weak self]\";"},
};

// Kotlin stands for the targets that drop markers.
TEST(CaptureListRewriter, RemovesMarkersOutsideSwift) {
  pass_test::expect_rows(kKotlin, {capture_lists_for(ast::TargetLanguage::Kotlin)});
}

// Source and wanted text are equal here, so a removal in any of the three closure forms would fail
// the row.
const Row kSwift[] = {
    {"every marker stays for the Swift printer",
     "function f() { \"[weak self]\"; g(); }\nconst a = () => { \"[unowned this]\"; };\n"
     "const b = function () { \"[weak x]\"; };",
     "function f() { \"[weak self]\"; g(); }\nconst a = () => { \"[unowned this]\"; };\n"
     "const b = function () { \"[weak x]\"; };"},
};

TEST(CaptureListRewriter, SwiftKeepsMarkers) {
  pass_test::expect_rows(kSwift, {capture_lists_for(ast::TargetLanguage::Swift)});
}

// The space after the keyword belongs to the prefix, and the closing bracket is not looked at:
// "[weak " passes while "[weak" does not. An empty text is simply no match.
TEST(CaptureListRewriter, PrefixTest) {
  const std::pair<const char*, bool> cases[] = {
      {"[weak self]", true}, {"[weak ", true},  {"[unowned this]", true}, {"[unowned ", true},
      {"[weak", false},      {"[unowned", false}, {"[Weak self]", false},  {"", false},
  };
  // The text is streamed into the failure message because the rows have no names.
  for (auto [text, want] : cases) EXPECT_EQ(is_capture_list_prefix(text), want) << text;
}

}  // namespace
}  // namespace zek::transforms
