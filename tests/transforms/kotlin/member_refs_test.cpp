// Member references Kotlin reads otherwise than the source: optional calls of methods and
// this["k"] reads of class members, printed as Kotlin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/member_refs.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(MemberRefRewriter, Table) {
  expect_table(
      {
          // A name the module declares only as a method is called; one it declares as a
          // property (of function type) too, or not at all, is invoked if present.
          {"interface L { on?(x: number): void; done?: () => void } class C { m() {} } l.on?.(1); l?.on?.(2); c.m?.();"
           " l.done?.(); x.other?.();",
           "interface L {\n    fun on(x: Number) {}\n    var done: () -> Unit?\n}\nopen class C {\n    open fun m() {}\n}\n"
           "l.on(1)\nl?.on(2)\nc.m()\nl.done?.invoke()\nx.other?.invoke()\n"},
          {"interface A { f(): void } class B { f: () => void = g } a.f?.();",
           "interface A {\n    fun f()\n}\nopen class B {\n    open var f: () -> Unit = g\n}\na.f?.invoke()\n"},
          // this["k"] names the member k of the class around it (in backticks when k is no
          // identifier); other keys, other objects and members of another class stay.
          {"class K { 'a-b' = 1; ok = 2; m() { return this['a-b'] + this['ok'] + this['no'] + o['ok']; }"
           " n() { class In { p = 1; q() { return this['ok']; } } this['a-b'] = 3; } }",
           "open class K {\n    open var `a-b` = 1\n    open var ok = 2\n    open fun m() {\n"
           "        return this.`a-b` + this.ok + this[\"no\"] + o[\"ok\"]\n    }\n    open fun n() {\n"
           "        open class In {\n            open var p = 1\n            open fun q() {\n                return this[\"ok\"]\n"
           "            }\n        }\n        this.`a-b` = 3\n    }\n}\n"},
      },
      kotlin::rewrite_member_refs, kotlin_after);
}

// Destructuring patterns are refused where they stand, the outermost one of a nest once.
TEST(MemberRefRewriter, RefusesDestructuring) {
  struct Row {
    const char* src;
    std::vector<std::string> messages;
  } rows[] = {
      {"const [a, [b]] = xs; function f({ x }) {} const g = ([y]) => y;",
       {"an array destructuring pattern cannot be written as Kotlin; bind its elements one by one",
        "an object destructuring pattern cannot be written as Kotlin; bind its members one by one",
        "an array destructuring pattern cannot be written as Kotlin; bind its elements one by one"}},
      {"const a = 1; function f(x) { return x; }", {}},
  };
  for (const auto& r : rows) {
    std::vector<std::string> got;
    kotlin_after(r.src, [&](ast::Module& m) {
      for (const auto& d : kotlin::rewrite_member_refs(m)) got.emplace_back(d.first_message());
    });
    EXPECT_EQ(got, r.messages) << r.src;
  }
}

}  // namespace
}  // namespace zek::kotlin_pass_test
