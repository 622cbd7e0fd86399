/*
 * Checks that a table of names is applied to types, values, bindings and import locals, while
 * names that are property or member keys stay. Each row parses a source, runs rename_through_map
 * on its body and compares the module with the expected code. The hard cases are names that are
 * key and binding at once, such as shorthand properties, where the two roles have to be separated.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/ident_map.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

TEST(IdentMapRenamer, RenamesThroughTheTable) {
  HygieneHolder h;
  // The second pair uses a name with no built-in meaning, so the rows show that the table alone
  // decides what is renamed.
  const RenameMap table{{"Array", "ZEKArray"}, {"X", "Y"}};
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"type and constructor", "let a: Array<number> = new Array();", "let a: ZEKArray<number> = new ZEKArray();"},
      {"string arrays", "let s: Array<string> = Array.from(x);", "let s: ZEKArray<string> = ZEKArray.from(x);"},
      {"member properties stay", "obj.Array; obj[Array];", "obj.Array; obj[Array];"},
      {"dotted type names", "let t: Array.B.C; let u: N.Array;", "let t: ZEKArray.B.C; let u: N.Array;"},
      {"import locals only", "import { Array as X } from 'm'; import { Array } from 'n'; import { X as Z } from 'o';",
       "import { Array as Y } from 'm'; import { ZEKArray } from 'n'; import { X as Z } from 'o';"},
      {"bindings and parameters", "function X(Array) { return Array; }", "function Y(ZEKArray) { return ZEKArray; }"},
      // Names of properties and members are no bindings: only the values they hold change.
      {"object literal keys", "let o = { Array: X, 'X': 1, [X]: 2, X() { return X; }, get X() { return 1; } };",
       "let o = { Array: Y, 'X': 1, [Y]: 2, X() { return Y; }, get X() { return 1; } };"},
      {"shorthand properties keep their key", "let o = { Array, X };", "let o = { Array: ZEKArray, X: Y };"},
      {"pattern keys", "let { X: a, Array = X } = o;", "let { X: a, Array: ZEKArray = Y } = o;"},
      {"class member names", "class C { X: Array<number>; #X = 1; Array() { return this.#X; } static X = X; }",
       "class C { X: ZEKArray<number>; #X = 1; Array() { return this.#X; } static X = Y; }"},
      {"interface and enum member names", "interface I { X: Array<X>; Array(a: X): void; }\nenum E { X = 1, Array = 2 }",
       "interface I { X: ZEKArray<Y>; Array(a: Y): void; }\nenum E { X = 1, Array = 2 }"},
      {"accessor signatures", "interface I { get X(): Array<number>; set X(v: X); }",
       "interface I { get X(): ZEKArray<number>; set X(v: Y); }"},
      {"enum member values", "enum E { A = X, X = Array.length }", "enum E { A = Y, X = ZEKArray.length }"},
      {"pattern defaults", "let { Array = ({ X = Array }) => X, X: { X = 1 } } = o;",
       "let { Array: ZEKArray = ({ X: Y = ZEKArray }) => Y, X: { X: Y = 1 } } = o;"},
  };
  // A shorthand has to be written out, or renaming would change the property as well: `{ X }`
  // becomes `{ X: Y }`. An import with `as` changes its local name and keeps the imported one,
  // whereas a plain `{ Array }` changes as a whole.
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rename_through_map(m.body, table);
    expect_module(m, c.want, c.name);
  }
}

TEST(IdentMapRenamer, EmptyTableChangesNothing) {
  HygieneHolder h;
  auto m = parse("let a: Array<number> = new Array();");
  // With no entries nothing matches, and the constructor and type that the first test renames come
  // back as written.
  rename_through_map(m.body, {});
  expect_module(m, "let a: Array<number> = new Array();", "empty");
}

}  // namespace
}  // namespace zek::transforms
