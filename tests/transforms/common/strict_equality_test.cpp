// Strict equality on the roads where `===` is identity: the module in, the pass, the text out
// (Kotlin's printer for the Kotlin road; the Swift road's forms read the same in TypeScript).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_test_support.h"
#include "transforms/common/strict_equality.h"

namespace zek::pass_test {
namespace {

using transforms::EqualityRoad;

struct Case {
  const char* src;
  const char* want;
};

std::string after(std::string_view src, EqualityRoad road) {
  HygieneHolder hygiene;
  ast::Module m = parse(src);
  transforms::compare_strictly_in_items(m, {}, road);
  return road == EqualityRoad::Kotlin ? print_kotlin(m) : print(m, false);
}

void expect_table(std::initializer_list<Case> cases, EqualityRoad road) {
  for (const Case& c : cases) {
    const std::string got = after(c.src, road);
    EXPECT_EQ(got, c.want) << c.src << "\ngot: \"" << c_literal(got) << "\"";
  }
}

TEST(StrictEqualities, Kotlin) {
  expect_table(
      {
          // Strings and booleans compare their values; so do the plain strings and booleans of
          // concatenations, templates, `typeof`, comparisons and `!`, nullable ones included.
          {"function f(s: string, t?: string, p: boolean, q: boolean | null) { return [s === t, p !== q, "
           "s + 1 === `${s}`, typeof s !== \"string\", (p < q) === !p, s === \"x\"]; }",
           "fun f(s: String, t: String?, p: Boolean, q: Boolean | null) {\n    return _zA(s == t, p != q, "
           "s + 1 == \"\"\"${s}\"\"\", ZEKAndroid.`typeof`(s) != \"string\", (p < q) == !p, s == \"x\")\n}\n"},
          // Numbers compare as doubles; a literal side is a Double literal, arithmetic is put in
          // parentheses, and a negated literal keeps its sign.
          {"function f(a: number, b: number) { return [a === b, a !== 1, 1.5 === b, -2 === a, a + 1 === b * 2, "
           "a === 0x10, 1e21 !== b, a === -0]; }",
           "fun f(a: Number, b: Number) {\n    return _zA(a.toDouble() == b.toDouble(), a.toDouble() != 1.0, "
           "1.5 == b.toDouble(), -2.0 == a.toDouble(), (a + 1).toDouble() == (b * 2).toDouble(), "
           "a.toDouble() == 16.0, 1e21 != b.toDouble(), a.toDouble() == -0.0)\n}\n"},
          // Null beside any value is sound as it stands, and so is identity of class instances; a
          // nullable number, values of unknown or mixed types, a name bound twice with other types
          // and an untyped name stay as written.
          {"class C {}\nfunction f(o?: string, c: C, d: C, n?: number, m: number, u: any, s: string, x) {\n"
           "  return [o === null, o !== undefined, c === d, n === m, u === s, s === m, x === 1, NaN === m];\n}\n"
           "function g(k: string, j: number) { return k === \"a\"; }\nfunction h(k: number) { return k === 1; }",
           "open class C {\n}\nfun f(o: String?, c: C, d: C, n: Number?, m: Number, u: Any, s: String, x) {\n"
           "    return _zA(o === null, o !== undefined, c === d, n === m, u === s, s === m, x === 1, NaN === m)\n}\n"
           "fun g(k: String, j: Number) {\n    return k === \"a\"\n}\nfun h(k: Number) {\n    return k === 1\n}\n"},
          // A name some other declaration binds as well (an import, a function, a class, a pattern's
          // key) may stand for that one: it stays.
          {"import { s } from \"m\";\nfunction f(s: string) { return s === \"a\"; }\nfunction g() { return s === \"b\"; }\n"
           "function t() {}\nclass K {}\nfunction u(t: number, K: number) { return t === 1 || K === 2; }",
           "import m.s\nfun f(s: String) {\n    return s === \"a\"\n}\nfun g() {\n    return s === \"b\"\n}\nfun t() {}\n"
           "open class K {\n}\nfun u(t: Number, K: Number) {\n    return t === 1 || K === 2\n}\n"},
          // A variable takes its value's declared type; comparisons inside comparisons are read
          // as the booleans they give, and a conditional of two strings is a string.
          {"function f(s: string, a: number, p: boolean) { const t = s; let n: number = 1;\n"
           "  return (t === s) === (n === a) && (p ? \"a\" : \"b\") !== t; }",
           "fun f(s: String, a: Number, p: Boolean) {\n    val t = s\n    var n: Number = 1\n"
           "    return (t == s) == (n.toDouble() == a.toDouble()) && (p ? \"a\" : \"b\") != t\n}\n"},
      },
      EqualityRoad::Kotlin);
}

TEST(StrictEqualities, Swift) {
  expect_table(
      {
          {"function f(s: string, t?: string, p: boolean, q: boolean | null) { return [s === t, p !== q, "
           "typeof s !== \"string\", !p === (s < t)]; }",
           "function f(s: string, t?: string, p: boolean, q: boolean | null) {\n    return [\n        s == t,\n"
           "        p != q,\n        typeof s != \"string\",\n        !p == (s < t)\n    ];\n}\n"},
          // Numbers compare their double values; a literal side stays as written (Swift reads it as
          // a Double there), and arithmetic, whose type the road's operators settle, is compared by
          // value as it stands.
          {"function f(a: number, b: number) { return [a === b, a !== 1, -2 === b, a + 1 === b]; }",
           "function f(a: number, b: number) {\n    return [\n        a.doubleValue == b.doubleValue,\n"
           "        a.doubleValue != 1,\n        -2 == b.doubleValue,\n        a + 1 == b\n    ];\n}\n"},
          // Swift's `===` takes no number literal: one beside an untyped value or an optional number
          // is compared by value, and so are numbers arithmetic made of untyped values; a sum of
          // untyped values (perhaps strings) and values of unknown types stay.
          {"function f(x, y, n?: number, c?: C) { return [x % 2 === 0, 1 !== x, (x * 2) === -y, n === 1, "
           "(x - 1) !== n, x + y === y, x === y, c === x % 2]; }",
           "function f(x, y, n?: number, c?: C) {\n    return [\n        x % 2 == 0,\n        1 != x,\n"
           "        (x * 2) == -y,\n        n == 1,\n        (x - 1) != n,\n        x + y === y,\n        x === y,\n"
           "        c === x % 2\n    ];\n}\n"},
          // Swift's `===` takes class instances only: an optional string or boolean is compared with
          // nil by `==`; an optional number (a class instance there) or an instance stays.
          {"class C {}\nfunction f(o?: string, p: boolean | undefined, n?: number, c?: C, u: any) {\n"
           "  return [o === null, undefined !== p, n === null, c !== undefined, u === null];\n}",
           "class C {\n}\nfunction f(o?: string, p: boolean | undefined, n?: number, c?: C, u: any) {\n"
           "    return [\n        o == null,\n        undefined != p,\n        n === null,\n        c !== undefined,\n"
           "        u === null\n    ];\n}\n"},
      },
      EqualityRoad::Swift);
}

// Only the items the walk marks are rewritten; the declared types come from every item.
TEST(StrictEqualities, WalksTheMarkedItemsOnly) {
  HygieneHolder hygiene;
  ast::Module m = parse("const k: string = \"a\";\nfunction f(s: string) { return s === k; }\n"
                        "function g(s: string) { return s === k; }");
  transforms::compare_strictly_in_items(m, {0, 1, 0}, EqualityRoad::Kotlin);
  EXPECT_EQ(print_kotlin(m),
            "val k: String = \"a\"\nfun f(s: String) {\n    return s == k\n}\nfun g(s: String) {\n    return s === k\n}\n");
}

}  // namespace
}  // namespace zek::pass_test
