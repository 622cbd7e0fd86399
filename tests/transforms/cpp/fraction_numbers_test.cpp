// Integers C++ deduces where the source holds fractions: an untyped variable of an integer
// initial value that takes a fraction is declared `number`, a `/` of two integers divides
// numbers; counters and other integers that stay whole are written as before.
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/cpp/fraction_numbers.h"

namespace zek::cpp {
namespace transforms_cpp_fraction_numbers_test {

// The C++ text shows each decision of the pass. An untyped `let` that keeps its deduced type
// prints as `auto`, and one that was given a type prints as `number`. The difference matters
// because `auto t = 0` is an `int` in C++, so a later `t += n / 2` would lose its fraction. Inside
// expressions the mark is a `number(...)` around an operand. A `number` that the source already
// wrote, as on a parameter, prints the same way, so compare with the input before crediting the
// pass.
constexpr pass_test::Road kCpp{.loose = true, .printer = pass_test::Printer::Cpp, .want = pass_test::Want::Text};

// A fraction travels along assignments: `a = 0.5` makes `a` a `number`, and `b = a + 1` then makes
// `b` one too, but `let c = a` stays `auto` because C++ deduces it from `a`. For a division,
// converting the left operand is enough: `1 / 2 / 4` becomes `number(1) / 2 / 4`, since the first
// quotient is already a number. A side known to be a number, such as parameter `p` or the literal
// `1e3`, needs no wrapping. Under a bitwise operator the integer division stays: with 7 and 2 both
// languages give 3 for `a / b | 0`.
const pass_test::Row kRows[] = {
    {"a sum and a halving of integers",
     "function f(n: number): number { let t = 0; t += n / 2; let u = 1; u = u / 2; return t + u; }",
     "number f(number n) {\n    number t = 0;\n    t += n / 2;\n    number u = 1;\n    u = u / 2;\n    return t + u;\n}\n"},
    {"a counter stepped by whole numbers stays, a sum the loop grows by it is a number",
     "function f(n: number, v: P) { let s = 0; for (let i = 0; i < n; i++) { s = s + i * 2 - 1; g(v[i]); } "
     "let m = 1; m |= 4; m <<= 1; m %= 3; m++; s -= m; return s; }",
     "auto f(number n, P* v) {\n    number s = 0;\n    for(auto i = 0; i < n; i++){\n        s = s + i * 2 - 1;\n"
     "        g(v[i]);\n    }\n    auto m = 1;\n    m |= 4;\n    m <<= 1;\n    m %= 3;\n    m++;\n    s -= m;\n"
     "    return s;\n}\n"},
    {"assigned what the text gives no integer type",
     "declare function h(): number; function f(n: number, p: P, b: boolean) { let a = 0; a = n; let c = 0; c = h(); "
     "let d = 0; d = p.x; let e = 0; e *= 1.5; let k = 0; k = b ? 1 : 0.5; let w = 0; w /= 2; }",
     "number h();\nauto f(number n, P* p, bool b) {\n    number a = 0;\n    a = n;\n    number c = 0;\n    c = h();\n"
     "    number d = 0;\n    d = p->x;\n    number e = 0;\n    e *= 1.5;\n    number k = 0;\n    k = b ? 1 : 0.5;\n"
     "    number w = 0;\n    w /= 2;\n}\n"},
    {"a fraction reaches what the variable is assigned to, not what it initialises",
     "function f() { let a = 0; let b = 0; b = a + 1; let c = a; a = 0.5; return b + c; }",
     "auto f() {\n    number a = 0;\n    number b = 0;\n    b = a + 1;\n    auto c = a;\n    a = 0.5;\n    return b + c;\n}\n"},
    {"a division of integers divides numbers",
     "const h = 7; const q = h / 2; function f(p: number) { let x = 3; let y = 2; return (x + 1) / y + 1 / 2 / 4 + "
     "-1 / 2 + 0x10 / 3 + p / 2 + x / p + 1e3 / 7 + 1.0 / 2 + (x | 1) / 2; }",
     "const auto h = 7;\nconst auto q = number(h) / 2;\nauto f(number p) {\n    auto x = 3;\n    auto y = 2;\n"
     "    return number(x + 1) / y + number(1) / 2 / 4 + number(-1) / 2 + number(0x10) / 3 + p / 2 + x / p + 1e3 / 7 "
     "+ 1.0 / 2 + number(x | 1) / 2;\n}\n"},
    {"a quotient a bitwise operator truncates divides integers, as C++ does",
     "function f() { let a = 7; let b = 2; let m = 0; m |= a / b; return (a / b | 0) + ~(a / b) + ((a / b) << 1) + m; }",
     "auto f() {\n    auto a = 7;\n    auto b = 2;\n    auto m = 0;\n    m |= a / b;\n"
     "    return (a / b | 0) + ~(a / b) + ((a / b) << 1) + m;\n}\n"},
    {"a division whose operand becomes a number stays",
     "function f() { let a = 1; a = a / 2; return a / 3; }",
     "auto f() {\n    number a = 1;\n    a = a / 2;\n    return a / 3;\n}\n"},
    {"a module variable halved in a function",
     "let count = 0; let steps = 0; function f(): void { count = count / 2; steps++; } "
     "function g(steps: number): void { steps = 0.5; }",
     "number count = 0;\nauto steps = 0;\nvoid f() {\n    count = count / 2;\n    steps++;\n}\n"
     "void g(number steps) {\n    steps = 0.5;\n}\n"},
    {"a variable of a fraction, and names of other declarations, stay",
     "function f(k: number) { let d = 0.5; d = d / 2; const g = (k) => k / 2; const t = (count: number) => { count = 0.5; }; "
     "let s: string = \"a\"; s = \"b\"; }",
     "auto f(number k) {\n    auto d = 0.5;\n    d = d / 2;\n    const auto g = [=](auto k) { return k / 2; };\n"
     "    const auto t = [=](number count){\n        count = 0.5;\n    };\n    std::string s = \"a\";\n    s = \"b\";\n}\n"},
    {"a function written without a result type returns what C++ deduces",
     "function g() { return 1; } const q = g() / 2; function h(c: boolean) { if (c) { return 2; } return 3; } function k(n: number) "
     "{ return n; } function m() { let t = 0; t = t / 2; return t; } function v(): number { return 1; } "
     "function f() { let x = g(); x = x / 2; return g() / 2 + h(true) / 2 + k(1) / 2 + m() / 2 + v() / 2; }",
     "auto g() {\n    return 1;\n}\nconst auto q = number(g()) / 2;\nauto h(bool c) {\n    if (c) {\n        return 2;\n    }\n    return 3;\n}\n"
     "auto k(number n) {\n    return n;\n}\nauto m() {\n    number t = 0;\n    t = t / 2;\n    return t;\n}\n"
     "number v() {\n    return 1;\n}\nauto f() {\n    number x = g();\n    x = x / 2;\n"
     "    return number(g()) / 2 + number(h(true)) / 2 + k(1) / 2 + m() / 2 + v() / 2;\n}\n"},
    {"a lambda written without a result type returns what C++ deduces",
     "function f(n: number, o: P) { const one = () => 1; const two = () => { return 2; }; const r = (): number => 1; "
     "const half = () => n; let c = 0; const got = () => c; const w = () => o.w; "
     "return one() / 2 + (two)() / 2 + r() / 2 + half() / 2 + got() / 2 + w() / 2; }",
     "auto f(number n, P* o) {\n    const auto one = [=]() { return 1; };\n    const auto two = [=](){\n        return 2;\n    };\n"
     "    const auto r = [=]() -> number  { return 1; };\n    const auto half = [=]() { return n; };\n    auto c = 0;\n"
     "    const auto got = [=]() { return c; };\n    const auto w = [=]() { return o->w; };\n"
     "    return number(one()) / 2 + number((two)()) / 2 + r() / 2 + half() / 2 + number(got()) / 2 + number(w()) / 2;\n}\n"},
    {"a function or a lambda that returns a header's value returns the header's type",
     "function cnt(o: P, b: boolean) { if (b) { return 0; } return o.count; } function f(o: P) { const w = () => o.w; "
     "let x = cnt(o, true); x = x / 2; return cnt(o, false) / 2 + w() / 2 + cnt(o, true) * w() + x; }",
     "auto cnt(P* o, bool b) {\n    if (b) {\n        return 0;\n    }\n    return o->count;\n}\nauto f(P* o) {\n"
     "    const auto w = [=]() { return o->w; };\n    number x = cnt(o, true);\n    x = x / 2;\n"
     "    return number(cnt(o, false)) / 2 + number(w()) / 2 + number(cnt(o, true)) * w() + x;\n}\n"},
    // C++ multiplies two ints in an int, which the source's number outgrows.
    {"a product that may leave the int range multiplies numbers",
     "function f(n: number): number { let big = 100000; const c = 2000000000; const k = 3; let t = 0; "
     "for (let i = 0; i < n; i++) { t += i * i; } let h = 1; h *= big; let s = 1; s *= k; "
     "return big * big + (c + c) + (c - -c) + 46341 * 46341 + 46340 * 46340 + k * big + big * 2 + t + h + s; }",
     "number f(number n) {\n    auto big = 100000;\n    const auto c = 2000000000;\n    const auto k = 3;\n"
     "    number t = 0;\n    for(auto i = 0; i < n; i++){\n        t += number(i) * i;\n    }\n    number h = 1;\n"
     "    h *= big;\n    auto s = 1;\n    s *= k;\n    return number(big) * big + (number(c) + c) + (number(c) - -c) + "
     "number(46341) * 46341 + 46340 * 46340 + k * big + big * 2 + t + h + s;\n}\n"},
    {"a product a remainder or a bitwise operator takes stays an int, as do those of what it reaches",
     "function f(a: number) { let x = 3; let y = 4; let m = 0; m = (x * y) % 7; m %= x * y; m |= x * y; "
     "let p = x * y + 1 | 0; const q = (x * y * x) / 2 >> 1; const r = x * y; return m + p + q + ~(x * y) + r; }",
     "auto f(number a) {\n    auto x = 3;\n    auto y = 4;\n    auto m = 0;\n    m = (x * y) % 7;\n    m %= x * y;\n"
     "    m |= x * y;\n    auto p = x * y + 1 | 0;\n    const auto q = (x * y * x) / 2 >> 1;\n"
     "    const auto r = number(x) * y;\n    return m + p + q + ~(x * y) + r;\n}\n"},
    // A member read and a call of a header's function have the header's type, an integer or not.
    {"a division of a header's value divides numbers",
     "enum E { A } declare function d(): number; function f(o: P, n: number) { let u = o.count; u = u / 2; "
     "let w = o.w; w = o.h; const v = len(o); return o.count / 2 + len(o) / 2 + o.m() / 3 + v / 2 + o.a / o.b + "
     "(o.count | 0) / 2 + d() / 2 + o.c / n + E.A / 2 + ZEKCPP.as<number>(o.n) / 2 + g<P>(o) / 2 + w; }",
     "enum class E {\n    A\n};\nnumber d();\nauto f(P* o, number n) {\n    number u = o->count;\n    u = u / 2;\n"
     "    auto w = o->w;\n    w = o->h;\n    const auto v = len(o);\n    return number(o->count) / 2 + number(len(o)) / 2 + "
     "number(o->m()) / 3 + number(v) / 2 + number(o->a) / o->b + number(o->count | 0) / 2 + d() / 2 + o->c / n + E->A / 2 + static_cast<number>(o->n) / 2 + g<P>(o) / 2 + "
     "w;\n}\n"},
    // A header may give them an int, which C++ multiplies in an int.
    {"a product of two header values multiplies numbers, one in an index stays",
     "function f(a: P, n: number) { let w = a.w; let i = 0; const k = 4; "
     "return a.w * a.h + w * a.h + i * a.d + a.w * 2 + k * a.h + a.m() * len(a) + (a.w * a.h) % 3 + a.v[a.w * a.h] + n * a.w; }",
     "auto f(P* a, number n) {\n    auto w = a->w;\n    auto i = 0;\n    const auto k = 4;\n"
     "    return number(a->w) * a->h + number(w) * a->h + number(i) * a->d + a->w * 2 + k * a->h + number(a->m()) * len(a) + "
     "(a->w * a->h) % 3 + a->v[a->w * a->h] + n * a->w;\n}\n"},
    // A sum a loop grows by what the text does not fix leaves the int range where the source's
    // number grows on; a counter (what a loop's test reads) and a sum of constants stay.
    {"a sum grown in a loop is a number",
     "function f(n: number, o: P, step: number) { let t = 0; let s = 0; let h = 0; let c = 0; let k = 0; let d = 0; "
     "let j = 0; let q = 0; let b = 0; for (let i = 0; i < n; i++) { t += i; s = s + i * 2 - 1; h -= o.count; k += 2; "
     "b += i > 1 ? 1 : 0; q = i + 1; let inner = 0; inner += i; } while (c < n) { c += j; j++; } "
     "do { d = d + o.w; } while (j < 3); let once = 0; once += j; return t + s + h + c + k + d + q + b + once; }",
     "auto f(number n, P* o, number step) {\n    number t = 0;\n    number s = 0;\n    number h = 0;\n    auto c = 0;\n"
     "    auto k = 0;\n    number d = 0;\n    auto j = 0;\n    auto q = 0;\n    auto b = 0;\n"
     "    for(auto i = 0; i < n; i++){\n        t += i;\n        s = s + i * 2 - 1;\n        h -= o->count;\n        k += 2;\n"
     "        b += i > 1 ? 1 : 0;\n        q = i + 1;\n        auto inner = 0;\n        inner += i;\n    }\n"
     "    while(c < n){\n        c += j;\n        j++;\n    }\n    do {\n        d = d + o->w;\n    }while (j < 3);\n"
     "    auto once = 0;\n    once += j;\n    return t + s + h + c + k + d + q + b + once;\n}\n"},
    {"a sum grown in a loop that an index, a remainder or a bitwise operator takes stays an int",
     "function f(n: number, o: P) { let off = 0; let h = 0; let m = 0; let x = 0; let y = 0; "
     "for (let i = 0; i < n; i++) { off += o.len; h += i; m += i; x += i; y += i; } "
     "h %= 7; g(o.v[off + 1], m & 3, ~x, y % 2); }",
     "auto f(number n, P* o) {\n    auto off = 0;\n    auto h = 0;\n    auto m = 0;\n    auto x = 0;\n    auto y = 0;\n"
     "    for(auto i = 0; i < n; i++){\n        off += o->len;\n        h += i;\n        m += i;\n        x += i;\n"
     "        y += i;\n    }\n    h %= 7;\n    g(o->v[off + 1], m & 3, ~x, y % 2);\n}\n"},
    // A name declared again in a block (or a loop's head) is the block's own: after the block the
    // name is the outer one, of its kind.
    {"a name declared again in a block is the outer one after it",
     "function f() { let x = 1; { let x = 2.5; x = x + 1; } x = x / 2; let h = 0.5; { let h = 1; h++; } let y = 0; y = h;\n"
     "  let i = 0; for (let i = 0.5; i < 1; i += 0.25) {} i = i + 1; return x + y + i; }",
     "auto f() {\n    number x = 1;\n    {\n        auto x = 2.5;\n        x = x + 1;\n    }\n    x = x / 2;\n"
     "    auto h = 0.5;\n    {\n        auto h = 1;\n        h++;\n    }\n    number y = 0;\n    y = h;\n    auto i = 0;\n"
     "    for(auto i = 0.5; i < 1; i += 0.25){}\n    i = i + 1;\n    return x + y + i;\n}\n"},
};

// The range rows turn on the largest 32-bit `int`, 2147483647: 46340 * 46340 is 2147395600 and
// stays, while 46341 * 46341 is 2147488281 and is wrapped. Known constants are worked out, so `k *
// big`, 3 * 100000, stays too. In loops, `t += i` makes `t` a `number`, but `k += 2` adds a
// constant and `c` is read by the `while` test, so both stay `auto`. A sum also stays when an
// index, a remainder or a bitwise operator takes it, as in `o.v[off + 1]` or `m & 3`.
TEST(CppFractionNumbers, Rows) {
  // The pass takes the whole module, since a declaration can depend on code far from it. `count =
  // count / 2` inside `f` changes the module-level `let count`, whereas `g` assigns to its own
  // parameter `steps` and leaves the outer one `auto`. Calls depend on the callee: `g() / 2` is
  // wrapped when `g` has no result type and returns 1, but `v() / 2` is not, as `v` declares
  // `number`. Values from headers may be integers, so `o.count / 2` is wrapped as well. Names
  // follow block scope, so an inner `x = 2.5` does not touch the outer `x`.
  pass_test::expect_rows(kRows, {[](ast::Module& m) { declare_fraction_numbers(m); }}, kCpp);
}

}  // namespace transforms_cpp_fraction_numbers_test
}  // namespace zek::cpp
