// Forms the C++ road has no C++ text for are refused at their place; the forms it writes as C++
// (and the places where a braced list, a declaration without a value or a switch is C++) are
// not.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/pass_harness.h"
#include "transforms/cpp/unwritable_forms.h"

namespace zek::cpp {
namespace {

using namespace zek::ast;

struct Case {
  const char* name;
  const char* src;
  // Each refusal: what is refused (the message up to "cannot be written as C++") and the
  // source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

TEST(CppUnwritableForms, Table) {
  const Case cases[] = {
      {"forms C++ writes",
       "import 'a.h'; declare function g(x: number): number; declare const c: number; enum E { A, B = 2 }\n"
       "declare function h(o: ZEKCPP.Value<O>, p: ZEKCPP.Value<P>): void;\n"
       "const k = 1; let s: string = `t`; const add = (a: number, b: number): number => a + b;\n"
       "function f(e: E, n: ZEKCPP.Reference<Ns>, o: Obj): E {\n"
       "  let i = 0; let t: number; do { i++; } while (i < 3);\n"
       "  for (let j = 0; j < 2; j++) { t = j; } for (const x of n) { g(x); }\n"
       "  while (i === 3 && i !== 4) { break; } l: for (;;) { continue; }\n"
       "  try { g(1); } catch { g(2); } switch (e) { case E.A: { const v = 1; g(v); } default: }\n"
       "  const p: ZEKCPP.Value<P> = { 'x': [1, 2] }; o.q = [3]; g(o!.r); h({ a: 1 }, new P);\n"
       "  const lam = (y: number) => y * c; return E.B;\n"
       "}",
       {}},
      {"a statement at the top level", "f(); ;", {{"a statement outside a function", "f();"}}},
      // A `number` is a double, which no integer operator takes; an integer of no type does.
      {"integer operators on numbers",
       "function f(n: number) { let m = 3; m %= 2; m = m | 1 ^ (m / 2); n %= 2; "
       "g(n % 2, (n / 2) | 0, 1.5 % 2, ~n, m << 1, n << 1, number(m) / 2 & 1, 0x1F & 1e1); }",
       {{"the operator `%=` on a number", "n %= 2"},
        {"the operator `%` on a number", "n % 2"},
        {"the operator `|` on a number", "(n / 2) | 0"},
        {"the operator `%` on a number", "1.5 % 2"},
        {"the operator `~` on a number", "~n"},
        {"the operator `<<` on a number", "n << 1"},
        {"the operator `&` on a number", "number(m) / 2 & 1"},
        {"the operator `&` on a number", "0x1F & 1e1"}}},
      {"module forms", "export default function f() {} export = x;",
       {{"a default export", "export default function f() {}"}, {"`export =`", "export = x;"}}},
      {"a header name an include line cannot hold", "import 'a\\nb.h';",
       {{"an include of a header whose name holds a quote, a backslash or a character beyond printable ASCII",
         "'a\\nb.h'"}}},
      {"a class, refused whole", "class K { m() { return this.x; } }",
       {{"a class", "class K { m() { return this.x; } }"}}},
      {"declarations", "interface I {} type T = number; declare enum D { A } enum S { A = 's' }",
       {{"an interface", "interface I {}"},
        {"a type alias", "type T = number;"},
        {"a declared enum", "declare enum D { A }"},
        {"an enum member with a string value", "A = 's'"}}},
      {"variables", "var v = 1; let a = 1, b = 2; let n; const [x] = y; declare const d: number = 1;",
       {{"a `var` declaration", "var v = 1;"},
        {"a declaration of more than one variable", "let a = 1, b = 2;"},
        {"a variable with neither a type nor an initial value", "n"},
        {"a destructuring pattern", "[x]"},
        {"a declared variable with a value", "d: number = 1"}}},
      {"functions", "async function a() {} function* b() {} function c<T>() {} function d(x?: number, ...r) {}",
       {{"an async function", "async function a() {}"},
        {"a generator function", "function* b() {}"},
        {"type parameters", "<T>"},
        {"an optional parameter", "x?: number"},
        {"a rest parameter", "...r"}}},
      {"a nested function and an overload", "function f(): void { function g() {} } function h(a: number): void;",
       {{"a function declared inside a function", "function g() {}"},
        {"a function signature without a body (an overload)", "function h(a: number): void;"}}},
      {"an enum inside a function", "function f() { enum E { A } }", {{"an enum declared inside a function", "enum E { A }"}}},
      {"expressions", "function f(o: P) { g(typeof o, o ?? 1, o?.x, `${o}`, o instanceof P, this); }",
       {{"`typeof`", "typeof o"},
        {"the operator `??`", "o ?? 1"},
        {"an optional chain (`?.`)", "o?.x"},
        {"a template literal with substitutions", "`${o}`"},
        {"the operator `instanceof`", "o instanceof P"},
        {"`this`", "this"}}},
      {"braced lists where C++ takes none", "function f(o: Obj): Obj { let a = [1]; const b: Obj = {}; g([1] + 1); return {}; }",
       {{"an array literal here", "[1]"},
        {"an object literal here", "{}"},
        {"an array literal here", "[1]"},
        {"an object literal here", "{}"}}},
      {"inside a braced list", "function f() { g([1, , ...xs], { ...o, m() {}, get k() { return 1; } }); }",
       {{"an array literal with a hole", "[1, , ...xs]"},
        {"a spread element", "..."},
        {"a spread element", "..."},
        {"a method in an object literal", "m() {}"},
        {"a getter in an object literal", "get k() { return 1; }"}}},
      {"statements", "function f(o: P, s: string) { for (const k in o) {} for (x of o) {} try {} catch (e) {} finally {}\n"
       "  switch (s) { case 'a': const v = 1; default: } a: for (;;) { break a; } }",
       {{"a `for...in` loop", "for (const k in o) {}"},
        {"a `for...of` loop over a variable declared before it", "for (x of o) {}"},
        {"a `catch` clause that names what it caught", "catch (e) {}"},
        {"a `finally` clause", "{}"},
        {"a `switch` over a number, a string or `any`", "switch (s) { case 'a': const v = 1; default: }"},
        {"a `case` of a string", "case 'a': const v = 1;"},
        {"a declaration in a `case` clause that others follow", "const v = 1;"},
        {"a `break` out of a labelled statement", "break a;"}}},
      {"a switch over a name of an inner declaration", "function f(k: number) { { let k = E.A; switch (k) {} } }", {}},
      // A std::any has no operators; assigning one, or a name of an inner declaration of another
      // type, is written as it stands. Each declaration is refused at its first operator.
      {"operators on names declared any",
       "declare let z: any; function f(a: any, b: any, c: any, d: any, n: number) { g(a + 1, 1 < (b), !c, -z); "
       "d++; a--; n += z; a = n; const h = (a: number): number => a * 2; }\nfunction k(a: any) { a += 1; }",
       {{"the operator `+` on `a`, declared `any`,", "a + 1"},
        {"the operator `<` on `b`, declared `any`,", "1 < (b)"},
        {"the operator `!` on `c`, declared `any`,", "!c"},
        {"the operator `-` on `z`, declared `any`,", "-z"},
        {"the operator `++` on `d`, declared `any`,", "d++"},
        {"the operator `+=` on `a`, declared `any`,", "a += 1"}}},
      // Nor members, a call or a test for a condition; passing one on is written.
      {"members, calls and conditions on names declared any",
       "declare let z: any; function f(a: any, b: any, c: any, d: any, e: any, p: any, q: any, r: any, s: any) {\n"
       "  g(a.x.y, b[0], c(1), (d)!.m(2), z.k, s); if (e) {} while (p) {} do {} while (q); for (; r;) {} g(s ? 1 : 2); }\n"
       "function h(a: any, b: any) { g(a); a = b; }",
       {{"a member of `a`, declared `any`,", "a.x"},
        {"a member of `b`, declared `any`,", "b[0]"},
        {"a call of `c`, declared `any`,", "c(1)"},
        {"a member of `d`, declared `any`,", "(d)!.m"},
        {"a member of `z`, declared `any`,", "z.k"},
        {"a condition on `e`, declared `any`,", "e"},
        {"a condition on `p`, declared `any`,", "p"},
        {"a condition on `q`, declared `any`,", "q"},
        {"a condition on `r`, declared `any`,", "r"},
        {"a condition on `s`, declared `any`,", "s"}}},
      // A keyword type is a C++ value (a std::string, a number, a bool) and a string literal a
      // character array, which the printer's "->" does not read; a std::string's index is a
      // byte. Each name is refused at its first member only; a named type is a pointer.
      {"members of strings, numbers and bools",
       "function f(s: string, n: number, b: boolean, p: P) { let c = 'x'; let t = 0;\n"
       "  g(s.length, s[0], s.trim(), n.toFixed(2), b.x, c.length, t.x, (n + 1).toFixed(), (-n).x, `t`.length, p.x,\n"
       "    (p || p).x, p.q.length); }",
       {{"a member of `s`, a std::string,", "s.length"},
        {"a member of `n`, a number,", "n.toFixed"},
        {"a member of `b`, a bool,", "b.x"},
        {"a member of `c`, a character array,", "c.length"},
        {"a member of `t`, a number,", "t.x"},
        {"a member of an operator's result or a template", "(n + 1).toFixed"},
        {"a member of an operator's result or a template", "(-n).x"},
        {"a member of an operator's result or a template", "`t`.length"},
        {"the operator `||` on a pointer as a value", "p || p"}}},
      // C++ adds a number to a string literal's address, appends it to a std::string as one
      // character, or fails; two character arrays do not add. What the operands are is known
      // from literals, declarations and operators; an unknown operand is written as it stands,
      // and the sums around a refused one are not refused again.
      {"sums of strings and numbers",
       "function f(s: string, n: number, b: boolean, o: P) { let c = 'a'; let t = s + 'x';\n"
       "  g('n=' + n, s + n, n + s, s + b, 'a' + 'b', c + 'd', s + 'x' + (n + 1), 'x' + s, s + t, n + 1 + s,\n"
       "    'x' + o.y, 'x' + h(), n + n, `a` + s, 'a' + n + 1 + s);\n"
       "  t += 1; t += 'y'; c += 'e'; s += n; let u = 1; u += 2; }",
       {{"the operator `+` on a string and a number", "'n=' + n"},
        {"the operator `+` on a string and a number", "s + n"},
        {"the operator `+` on a string and a number", "n + s"},
        {"the operator `+` on a string and a boolean", "s + b"},
        {"the operator `+` on two character arrays", "'a' + 'b'"},
        {"the operator `+` on two character arrays", "c + 'd'"},
        {"the operator `+` on a string and a number", "s + 'x' + (n + 1)"},
        {"the operator `+` on a string and a number", "n + 1 + s"},
        {"the operator `+` on a string and a number", "'a' + n"},
        {"the operator `+=` on a string and a number", "t += 1"},
        {"the operator `+=` on a character array", "c += 'e'"},
        {"the operator `+=` on a string and a number", "s += n"}}},
      // Two character arrays compare by address; a choice between two values of one kind is
      // that kind.
      {"comparisons and choices of character arrays",
       "function f(s: string, b: boolean) { let c = 'a';\n"
       "  g(c === 'a', 'a' != 'b', c < 'b', s === 'a', c == s, 'x' + (b ? 1 : 2), 'x' + (b ? 'y' : 'z'), s + (b ? 'y' : 'z'),\n"
       "    s + (b ? s : 1)); }",
       {{"the operator `===` on two character arrays", "c === 'a'"},
        {"the operator `!=` on two character arrays", "'a' != 'b'"},
        {"the operator `<` on two character arrays", "c < 'b'"},
        {"the operator `+` on a string and a number", "'x' + (b ? 1 : 2)"},
        {"the operator `+` on two character arrays", "'x' + (b ? 'y' : 'z')"},
        {"a choice (`?:`) between values of different types", "b ? s : 1"}}},
      // A character array is a pointer, which tests true empty or not: each name is refused at
      // its first test. A test of a std::string is written (the TextTests rows below), but of one
      // read as a value, which C++ gives a bool.
      {"tests of strings",
       "function f(s: string, t: string, n: number, u: string, b: boolean) { let c = ''; let d = 'x'; if (s) {} while (c) {}\n"
       "  g(!t, d && n, (n > 1) || n, n ? 1 : 2, s ? 1 : 2, u === '' || !(u === 'a'), (s + t) && b, b || s + 'x',\n"
       "    s + t || s, u || n); }",
       {{"a condition on `c`, a character array,", "c"},
        {"the operator `&&` on `d`, a character array,", "d && n"},
        {"the operator `&&` on a number as a value", "d && n"},
        {"the operator `||` on a number as a value", "(n > 1) || n"},
        {"the operator `&&` on a string as a value", "(s + t) && b"},
        {"the operator `||` on a string as a value", "b || s + 'x'"},
        {"the operator `||` on `s`, a std::string,", "s + t || s"},
        {"the operator `||` on a string as a value", "s + t || s"},
        {"the operator `||` on `u`, a std::string,", "u || n"},
        {"the operator `||` on a number as a value", "u || n"}}},
      // Read as a value, `&&` and `||` are a bool in C++ and one of their operands in the source;
      // read as a test (a condition, an operand of `!` or of another test) they are the same.
      {"`&&` and `||` as values",
       "function f(n: number, p: P, b: boolean, q: P) { const v = n || 5; g(p && b, 'x' || b, b && (b || q), b || b,\n"
       "  h() || k()); if (n || p) {} while (!(n && (p || n))) {} g((n || b) ? 1 : 2); return b && n; }",
       {{"the operator `&&` on a pointer as a value", "p && b"},
        {"the operator `||` on a string as a value", "'x' || b"},
        {"the operator `||` on a pointer as a value", "b || q"},
        {"the operator `&&` on a number as a value", "b && n"}}},
      // A range-based for takes a value (a construction is one) or a reference; over a
      // std::string it reads bytes.
      {"loops over pointers and strings",
       "enum E { A } function f(p: Set<number>, s: string, r: ZEKCPP.Reference<Ns>, m: Map<string, number>, e: E,\n"
       "  u: KivCSSUnitType) { let c = 'ab'; for (const a of e) {} for (const b of u) {}\n"
       "  const q = new Set<number>(); for (const x of p) {} for (const ch of s) {} for (const y of r) {}\n"
       "  for (const k of m.keys()) {} for (const z of c) {} for (const w of (m)) {} for (const v of q) {} }",
       {{"a `for...of` loop over `p`, a pointer,", "p"},
        {"a `for...of` loop over `s`, a std::string,", "s"},
        {"a `for...of` loop over `c`, a character array,", "c"},
        {"a `for...of` loop over `m`, a pointer,", "(m)"}}},
      // The library globals of the source have no C++ name: each is refused at its first read,
      // unless the module declares the name (a read before its declaration is refused for that), or
      // a scope around the read does.
      {"globals C++ has not",
       "declare function parseFloat(s: string): number;\n"
       "function f(x: number, Number: P) { g(Math.floor(x), Math.abs(x), parseInt('1'), Number.y, JSON, parseFloat('1'),\n"
       "  isNaN(x)); }\nfunction h(): void { g(String(1), console); }\nfunction isNaN(x: number): boolean { return false; }",
       {{"the global `Math`", "Math"},
        {"the global `parseInt`", "parseInt"},
        {"the global `JSON`", "JSON"},
        {"a use of `isNaN` before its declaration", "isNaN"},
        {"the global `String`", "String"},
        {"the global `console`", "console"}}},
      // A header may declare any name.
      {"globals with a header included", "import 'rt.h'; function f(x: number) { g(Math.floor(x)); }", {}},
      {"strings, numbers and pointers as C++ reads them",
       "function f(s: string, n: number, p: P, r: ZEKCPP.Reference<Ns>) { const t = s + 'x';\n"
       "  g('x' + s, s + t, n + 1, s == 'a', p.x, 'x' + p.y, 'x' + h(), r.z, t + s + 'y');\n"
       "  for (const k of p.keys()) {} for (const y of r) {} let u = 1; u += 2; let v = s; v += s; }",
       {}},
      {"types", "declare function f(a: A | B, b: number[], c: () => void, d: unknown, e: ns.T, g: ZEKCPP.Value<A, B>): void;\n"
       "let v: void;",
       {{"a union type", "A | B"},
        {"an array type", "number[]"},
        {"a function type", "() => void"},
        {"the type `unknown`", "unknown"},
        {"a qualified type name", "ns.T"},
        {"ZEKCPP.Value or ZEKCPP.Reference with more than one type argument", "ZEKCPP.Value<A, B>"},
        {"the type `void` of a value", ": void"}}},
      {"names and literals", "let int = 1; let big = 18446744073709551616; let fits = 18446744073709549568; "
       "let s = '\\ud83d'; let z = 'a\\0'; let w = `\\x00`; let r = /a/; let n = 1n;",
       {{"the name `int`, a C++ keyword,", "int"},
        {"an integer literal too large for C++", "18446744073709551616"},
        {"a string holding a lone surrogate", "'\\ud83d'"},
        {"a string holding the character U+0000", "'a\\0'"},
        {"a string holding the character U+0000", "`\\x00`"},
        {"a regular expression", "/a/"},
        {"a big integer", "1n"}}},
      // A test of a double is written as the source's truth (the NumberTests rows below); what
      // takes only integers is still refused.
      {"tests of numbers",
       "function f(x: number, y: number, b: boolean) { let i = 0; let t: number = 1; if (x) {} while (!y) {}\n"
       "  do {} while (x - 1); for (; i * 2;) {} g(x / 2 ? 1 : 2, !(i + 1), (2.5) ? 1 : 0, b && x > 0, i ? 1 : 0);\n"
       "  if (b || t) {} if (number(i)) {} if (x > 0 && x === x) {}\n"
       "  let d = 0.5; let e = x; let k = i; if (d) {} while (e) {} if (k) {} g(d % 2); switch (d) {} }",
       {{"the operator `%` on a number", "d % 2"},
        {"a `switch` over a number, a string or `any`", "switch (d) {}"}}},
      {"tests of results of the module's functions",
       "declare function h(): number; function w(): boolean { return true; } function u() { return 1; }\n"
       "function f(h2: number) { if (h() || w() || u()) {} g(h() % 2); const h3 = (): number => 1; if (h3()) {}\n"
       "  g(h3() % 2, ZEKCPP.as<number>(h2) % 2); }",
       {{"the operator `%` on a number", "h() % 2"},
        {"the operator `%` on a number", "h3() % 2"},
        {"the operator `%` on a number", "ZEKCPP.as<number>(h2) % 2"}}},
      // The source reads a string's number; C++ has no such operator on a std::string and takes a
      // character array's address. A scoped enumerator, read as a number, is one.
      {"strings and enumerators read as numbers",
       "enum E { A } function f(s: string, n: number) { let c = '1'; let t = s + 'x';\n"
       "  g(+s, -s, ~s, +c, -'2', +t, -n, 'x' + E.A, s + ZEKCPP.as<number>(E.A), E.A + 1); s += E.A; }",
       {{"the operator `+` on a string", "+s"},
        {"the operator `-` on a string", "-s"},
        {"the operator `~` on a string", "~s"},
        {"the operator `+` on a string", "+c"},
        {"the operator `-` on a string", "-'2'"},
        {"the operator `+` on a string", "+t"},
        {"the operator `+` on a string and an enum member", "'x' + E.A"},
        {"the operator `+` on a string and a number", "s + ZEKCPP.as<number>(E.A)"},
        {"the operator `+=` on a string and an enum member", "s += E.A"}}},
      // C++ writes `new C()` as the value C(), which no pointer holds and "->" reads no member of.
      {"objects made by new",
       "declare function take(p: P, v: ZEKCPP.Value<W>): void;\n"
       "function f(p: P): P { const w = new W(); let q: P = new W(); p = (new W()); const v: ZEKCPP.Value<W> = new W();\n"
       "  g(w.x, w.y, w, new W().z++, v, new W()); let u = p; u = new W(); take(new W(), new W()); return new W(); }\n"
       "function h(): ZEKCPP.Value<W> { return new W(); }",
       {{"a `new` object where a pointer is taken", "q: P = new W()"},
        {"a `new` object where a pointer is taken", "p = (new W())"},
        {"a `new` object passed to a function the module does not declare", "new W()"},
        {"a member of `w`, an object made by `new`,", "w.x"},
        {"a member of a `new` object", "new W().z"},
        {"a `new` object where a pointer is taken", "u = new W()"},
        {"a `new` object where a pointer is taken", "new W()"},
        {"a `new` object where a pointer is taken", "return new W();"}}},
      // A name a `new` object initialises is a value of its class, read with "." only where no
      // other use takes it for the object itself (a copy, a shorthand property, a lambda's copy,
      // an assignment); the members of the temporary a `new` object is change nothing. A
      // declaration of the name in a block is one of its own.
      {"members of objects made by new that C++ does not read with \".\"",
       "function f(p: P): number { let a = new W(); a = new W(); const b = new W(); const c = b; const d = new W();\n"
       "  const h = (): number => d.k; let e = new W(); e++; const s = new W(); s.t = s; new W().n = 1; (new W()).n += 2;\n"
       "  { const p = new W(); g(p.k); } const o = new W(); g({ o }); return a.k + b.k + c.k + e.k + s.k + h() + o.k; }",
       {{"a member of `d`, an object made by `new`,", "d.k"},
        {"a member of `s`, an object made by `new`,", "s.t"},
        {"a member of a `new` object", "new W().n"},
        {"a member of a `new` object", "(new W()).n"},
        {"a member of `a`, an object made by `new`,", "a.k"},
        {"a member of `b`, an object made by `new`,", "b.k"},
        {"a member of `c`, an object made by `new`,", "c.k"},
        {"a member of `e`, an object made by `new`,", "e.k"},
        {"a member of `o`, an object made by `new`,", "o.k"}}},
      // A ZEKCPP.Reference<W> is a W&, which takes no temporary; a result that refers to one
      // outlives it. A variable made first is taken.
      {"objects made by new where a reference is taken",
       "declare function take(r: ZEKCPP.Reference<W>, v: ZEKCPP.Value<W>): void; function keep(r: ZEKCPP.Reference<W>): void {}\n"
       "function f(): ZEKCPP.Reference<W> { take(new W(), new W()); keep((new W())); let w = new W(); take(w, w); keep(w);\n"
       "  const r: ZEKCPP.Reference<W> = new W(); g(new W()); return new W(); }",
       {{"a `new` object where a reference is taken", "new W()"},
        {"a `new` object where a reference is taken", "(new W())"},
        {"a `new` object where a reference is taken", "r: ZEKCPP.Reference<W> = new W()"},
        {"a `new` object passed to a function the module does not declare", "new W()"},
        {"a `new` object where a reference is taken", "return new W();"}}},
      {"members of objects made by new where a reference is taken",
       "declare function take(r: ZEKCPP.Reference<Ws>, v: ZEKCPP.Value<Ws>): void;\n"
       "function f(): ZEKCPP.Reference<Ws> { take(new W().ws, new W().ws); const w = new W(); take(w.ws, w.ws);\n"
       "  const r: ZEKCPP.Reference<Ws> = (new W()).ws; g(new W().ws); return new W().a.ws; }",
       {{"a member of a `new` object where a reference is taken", "new W().ws"},
        {"a member of a `new` object where a reference is taken", "r: ZEKCPP.Reference<Ws> = (new W()).ws"},
        {"a member of a `new` object where a reference is taken", "return new W().a.ws;"}}},
      // A C++ reference is bound once: an assignment or a step writes into what it names, where
      // the source gives the name another value. A name of a value or of a reference of an
      // object names that object (a reference too); one of a number is a copy. Member changes
      // and a name declared again in a block are written.
      {"names held as references are bound once",
       "function f(a: ZEKCPP.Reference<P>, b: ZEKCPP.Reference<P>, n: ZEKCPP.Reference<number>, v: ZEKCPP.Value<P>) {\n"
       "  a = b; (a) = v; n++; n += 1; let r: ZEKCPP.Reference<P> = a; r = b; let c = a; c = v; let k = n; k++; v = b;\n"
       "  let w: ZEKCPP.Reference<P>; { let a = 1; a = 2; } a.x = 1; c.x++; }",
       {{"an assignment to `a`, a reference,", "a = b"},
        {"an assignment to `a`, a reference,", "(a) = v"},
        {"the operator `++` on `n`, a reference,", "n++"},
        {"the operator `+=` on `n`, a reference,", "n += 1"},
        {"an assignment to `r`, a reference,", "r = b"},
        {"an assignment to `c`, a reference,", "c = v"},
        {"a reference without an initial value", "w: ZEKCPP.Reference<P>"}}},
      // A lambda captures a copy of a value or of what a reference names, read-only; a pointer's
      // object, and the lambda's own names, are the source's.
      // C++ makes a `const` object constant whole; the source fixes only the name.
      {"changes of members of constant objects",
       "function f(r: ZEKCPP.Reference<P>, v: ZEKCPP.Value<P>) { const c = r; const w: ZEKCPP.Value<P> = v; let a = w;\n"
       "  const n = new P(); c.k = 1; w.k++; (a).k += 2; n.k = 3; r.k = 4; let m = new P(); m.k = 5; g(n.size()); }",
       {{"a change of a member of `c`, a constant object,", "c.k = 1"},
        {"a change of a member of `w`, a constant object,", "w.k++"},
        {"a change of a member of `a`, a constant object,", "(a).k += 2"},
        {"a change of a member of `n`, a constant object,", "n.k = 3"}}},
      {"changes of members of values and references a lambda captures",
       "function f(r: ZEKCPP.Reference<P>, v: ZEKCPP.Value<P>, p: P) { let c = r;\n"
       "  const h = (): void => { r.k = 1; v.k++; (c).k += 2; p.k = 3; let w: ZEKCPP.Value<P> = v; w.k = 4; }; h(); }",
       {{"a change of a member of `r`, which a lambda captures,", "r.k = 1"},
        {"a change of a member of `v`, which a lambda captures,", "v.k++"},
        {"a change of a member of `c`, which a lambda captures,", "(c).k += 2"}}},
      // C++ makes a `new` object a value: a parameter of the module's function or lambda that is
      // a pointer or a reference does not take it, and of what the module does not declare
      // nothing tells.
      {"new objects passed for parameters",
       "declare function take(p: ZEKCPP.Value<P>, q): void; declare function size(p: P): number;\n"
       "const top = (p: P, v: ZEKCPP.Value<P>): void => {};\n"
       "function f(o: O, k: ZEKCPP.Value<P>) { take(new P(), new P()); size(new P()); top(new P(), new P());\n"
       "  const inner = (q: ZEKCPP.Reference<P>, d = 1): void => {}; inner(new P()); len(new P()); o.add(new P());\n"
       "  new Q(new P()); g(new P().k, k); { const take = (q: P): void => {}; take(new P()); } take(new P(), 1); }\n"
       "function d(p: P = new P(), r: ZEKCPP.Reference<P> = new P(), v: ZEKCPP.Value<P> = new P(), s: string = null) {}",
       {{"a `new` object where a pointer is taken", "new P()"},
        {"a `new` object where a pointer is taken", "new P()"},
        {"a `new` object where a reference is taken", "new P()"},
        {"a `new` object passed to a function the module does not declare", "new P()"},
        {"a `new` object passed to a function the module does not declare", "new P()"},
        {"a `new` object passed to a constructor", "new P()"},
        {"a `new` object where a pointer is taken", "new P()"},
        {"a `new` object where a pointer is taken", "new P()"},
        {"a `new` object where a reference is taken", "new P()"},
        {"null for a std::string", "null"}}},
      // A lambda captures a copy, read-only: changing a variable of the function around it is no
      // C++ and would not reach the variable. Its own names, and the module's, are written.
      {"changes of captured variables",
       "let total = 0; const top = (): void => { total++; };\n"
       "function f(n: number, o: P) { let c = 0; let s: string = '';\n"
       "  const inc = (k: number): number => { c = c + k; c++; (n) += 1; s += 'a'; o.x = 1; k++; let m = 0; m = 2;\n"
       "    total = c; const in2 = (): void => { m++; c--; }; return c; }; c = 5; }",
       {{"an assignment to `c`, which a lambda captures,", "c = c + k"},
        {"the operator `++` on `c`, which a lambda captures,", "c++"},
        {"the operator `+=` on `n`, which a lambda captures,", "(n) += 1"},
        {"the operator `+=` on `s`, which a lambda captures,", "s += 'a'"},
        {"the operator `++` on `m`, which a lambda captures,", "m++"},
        {"the operator `--` on `c`, which a lambda captures,", "c--"},
        {"an assignment to `c`, which a lambda made before it reads,", "c = 5"}}},
      // C++ copies what a lambda reads when it makes the lambda: a change after it of the
      // variable, or of the object of a value or a reference (through any reference), misses
      // the copy. A pointer's object, and a name declared again, are the source's.
      {"changes after a lambda that reads them",
       "function f(r: ZEKCPP.Reference<P>, v: ZEKCPP.Value<P>, p: P, n: number) { let c = 0; let s: string = 'a'; let w = r;\n"
       "  c = 1; const get = (): number => c + n + w.k + p.k; const text = (): string => s; const all = () => g({ c });\n"
       "  c++; n = 2; s += 'b'; w.k = 1; v.k += 1; r.k = 2; p.k = 3; { let c = 0; c++; } g(get(), text(), all()); }\n"
       "function h(): number { let t = 0; const all = () => g({ t }); t--; for (let i = 0; i < 2; i++) { const k = (): number => i; } return 0; }",
       {{"the operator `++` on `c`, which a lambda made before it reads,", "c++"},
        {"an assignment to `n`, which a lambda made before it reads,", "n = 2"},
        {"the operator `+=` on `s`, which a lambda made before it reads,", "s += 'b'"},
        {"a change of a member of `w`, which a lambda made before it reads,", "w.k = 1"},
        {"a change of a member of `r`, an object a lambda made before may read through another name,", "r.k = 2"},
        {"the operator `--` on `t`, which a lambda made before it reads,", "t--"}}},
      // In a loop, C++ copies what a lambda reads each time it makes it: one that outlives its
      // turn misses the changes of the turns after, wherever they stand in the loop. A name of
      // the turn's own, a lambda that dies with its turn (called at once, or named and only
      // called, making no lambda) and one the function returns are the source's.
      {"changes in a loop of what a lambda of an earlier turn reads",
       "function f(n: number, v: ZEKCPP.Value<P>, xs: ZEKCPP.Reference<Ns>) { let a = 0; let b = 0; let c = 0; let d = 0; let e = 0;\n"
       "  for (let i = 0; i < n; i++) { a++; keep(() => a); }\n  while (b < n) { b = b + 1; keep((): number => b); }\n"
       "  do { keep((): number => c); } while (c++ < n);\n  for (let i = 0; i < n; i = i + 1, d += 2) { keep((): number => d); }\n"
       "  for (const x of xs) { for (;;) { e--; } keep((): number => e + x); }\n  for (const x of xs) { v.k = x; keep((): number => v.k); }\n"
       "  const run = (): void => { let t = 0; while (t < n) { t++; keep((): number => t); } };\n"
       "  const make = (): void => { let u = 0; for (;;) { u++; const h = (): number => u; const k = () => () => u; g(h(), k()); } };\n"
       "  let w = 0; for (let i = 0; i < n; i++) { w += i; const h = (): number => w + i; g(h(), ((): number => w)()); keep(() => i);\n"
       "    let z = 0; z++; keep(() => z); } }\n"
       "function r(xs: ZEKCPP.Reference<Ns>) { let s = 0; for (const x of xs) { s += x; if (x > 2) { return keep(() => s); } } return 0; }",
       {{"the operator `++` on `a`, which a lambda the loop makes reads,", "a++"},
        {"an assignment to `b`, which a lambda the loop makes reads,", "b = b + 1"},
        {"the operator `++` on `c`, which a lambda the loop makes reads,", "c++"},
        {"the operator `+=` on `d`, which a lambda the loop makes reads,", "d += 2"},
        {"the operator `--` on `e`, which a lambda the loop makes reads,", "e--"},
        {"a change of a member of `v`, which a lambda the loop makes reads,", "v.k = x"},
        {"the operator `++` on `t`, which a lambda the loop makes reads,", "t++"},
        {"the operator `++` on `u`, which a lambda the loop makes reads,", "u++"}}},
      // C++ reads a name only after its declaration, where the source reads a block's own name
      // anywhere in the block (a lambda made before it may read it later); a parameter, a loop's
      // head and a block inside declare names of their own.
      {"reads of a block's names before their declarations",
       "function f(n: number): number { const g = (): number => later + n; const later = 2; const k = 1;\n"
       "  { const a = k; const k = 2; g(a, k); } { const h = (later: number): number => later; g(h(1)); }\n"
       "  for (let later = 0; later < 1; later++) {} { const later = 3; g(later); } return g(); }",
       {{"a use of `later` before its declaration", "later"},
        {"a use of `k` before its declaration", "k"}}},
      {"names C++ keeps", "function main(): void {} const NULL = 0; function f(): number { const main = 1; return main; }",
       {{"a declaration of `main` at the top level", "main"},
        {"the name `NULL`, a macro of the C++ library,", "NULL"}}},
      // C++ gives a choice one type, which both of its values must convert to.
      {"choices between values of different types",
       "enum E { A, B } function f(b: boolean, s: string, p: P, n: number) {\n"
       "  g(b ? 1 : 'a', b ? s : n, b ? E.A : 0, b ? null : 2, b ? true : s, b ? p : new W(),\n"
       "    b ? 1 : 0.5, b ? true : 0, b ? 'a' : s, b ? p : null, b ? p : 0, b ? E.A : E.B, b ? n : p.k); }",
       {{"a choice (`?:`) between values of different types", "b ? 1 : 'a'"},
        {"a choice (`?:`) between values of different types", "b ? s : n"},
        {"a choice (`?:`) between values of different types", "b ? E.A : 0"},
        {"a choice (`?:`) between values of different types", "b ? null : 2"},
        {"a choice (`?:`) between values of different types", "b ? true : s"},
        {"a choice (`?:`) between values of different types", "b ? p : new W()"}}},
      // C++ gives default values to the last parameters only, and evaluates them where the function
      // is called, where no name of a function is one; a module's name is.
      {"default values",
       "const TOP = 1; function f(a: number, b: number = a + 1, c: number = TOP) {}\n"
       "function g(a: number = 1, b: number, c: number = 2) { const k = 3; const h = (x: number = k, y: number = TOP) => x + y; }",
       {{"a default value that reads `a`", "a + 1"},
        {"a parameter without a default value after one with a default value", "b: number"},
        {"a default value that reads `k`", "k"}}},
      // C++ deduces a result type from the first return, which every other return must give.
      {"returns of different types in a function of no result type",
       "function f(b: boolean, p: P) { if (b) { return p; } return null; } function g(b: boolean) { if (b) { return 1; } return; }\n"
       "function h(s: string) { if (s) { return s; } return 'a'; } function k(n: number) { if (n) { return true; } return 0; }\n"
       "function m(n: number) { if (n) { return n - 1; } return 'a'; } function r(n: number) { if (n > 0) { return r(n - 1); } return p; }\n"
       "function q(p: P) { if (p) { return p; } return p; } function u(n: number) { if (n) { return 1; } return 2 * 3; }\n"
       "function v(p: P) { if (p) { return null; } return p.next; } function w(p: P) { if (p) { return null; } return null; }\n"
       "function z(n: number) { if (n > 0) { z(n - 1); return; } }",
       {{"a function of no result type whose returns give values of different types",
         "function f(b: boolean, p: P) { if (b) { return p; } return null; }"},
        {"a function of no result type whose returns give values of different types",
         "function g(b: boolean) { if (b) { return 1; } return; }"},
        {"a function of no result type whose returns give values of different types",
         "function h(s: string) { if (s) { return s; } return 'a'; }"},
        {"a function of no result type whose returns give values of different types",
         "function k(n: number) { if (n) { return true; } return 0; }"},
        {"a function of no result type whose returns give values of different types",
         "function m(n: number) { if (n) { return n - 1; } return 'a'; }"},
        {"a function of no result type that calls itself before it returns",
         "function r(n: number) { if (n > 0) { return r(n - 1); } return p; }"},
        {"a function of no result type whose returns give values of different types",
         "function v(p: P) { if (p) { return null; } return p.next; }"}}},
      // Each turn of a `for` loop has its own copy of what its head declares, made before the
      // update: a lambda of the test reads its turn's copy, which the update no longer changes,
      // one of the update the copy the test after it may change. An object the head or the body
      // names is one in every turn, and a change of a member of it one the lambdas of earlier
      // turns miss.
      {"a loop's own names, read by lambdas of its test and update",
       "function f(n: number, r: ZEKCPP.Reference<P>, xs: ZEKCPP.Reference<Ns>) {\n"
       "  for (let i = 0; keep(() => i) && i < n; i++) {} for (let i = 0; i < n; i++, keep(() => i)) {}\n"
       "  for (let i = 0; i < n; i = i + 1) { i += 1; keep((): number => i); } for (let i = 0; i++ < n && keep(() => i);) {}\n"
       "  for (let k = 0; k++ < n; keep(() => k)) {} for (let j = 0; keep(() => j) && j < n; j++) { j += 2; }\n"
       "  for (let m = 0; m < n; keep(() => m), m++) {}\n"
       "  for (let p = r; p.k < n; p.k++) { keep(() => p.k); } }\n"
       "function h(r: ZEKCPP.Reference<P>, xs: ZEKCPP.Reference<Ns>) { for (const x of xs) { let q = r; q.k = x; keep(() => q.k); } }\n"
       "function m(xs: ZEKCPP.Reference<Ns>) { for (const x of xs) { let q: ZEKCPP.Value<P> = make(); q.k = x; keep(() => q.k); } }",
       {{"the operator `++` on `k`, which a lambda the loop's update makes reads,", "k++"},
        {"the operator `+=` on `j`, which a lambda made before it reads,", "j += 2"},
        {"the operator `++` on `m`, which a lambda made before it reads,", "m++"},
        {"a change of a member of `p`, which a lambda the loop makes reads,", "p.k++"},
        {"a change of a member of `q`, which a lambda the loop makes reads,", "q.k = x"}}},
      // An index writes into the object it indexes, a member of a member into what a pointer
      // names: a change down a chain of indexes is one of the value the chain starts from.
      {"changes through indexes of a value's own members",
       "function f(v: ZEKCPP.Value<P>, r: ZEKCPP.Reference<P>, p: P): number { const a: ZEKCPP.Value<P> = v;\n"
       "  a.xs[0] = 1; a.xs![1]++; a.q.k = 2; a.ys[0][1] += 1; let b: ZEKCPP.Value<P> = v; b.xs[0] = 1;\n"
       "  const g = (): void => { v.xs[0] = 3; v.q.k = 4; p.xs[0] = 5; };\n"
       "  const h = (): number => r.xs[0]; r.xs[1] = 6; r.q.k = 7; g(); return h(); }",
       {{"a change of a member of `a`, a constant object,", "a.xs[0] = 1"},
        {"a change of a member of `a`, a constant object,", "a.xs![1]++"},
        {"a change of a member of `a`, a constant object,", "a.ys[0][1] += 1"},
        {"a change of a member of `v`, which a lambda captures,", "v.xs[0] = 3"},
        {"a change of a member of `r`, which a lambda made before it reads,", "r.xs[1] = 6"}}},
      // A method called for its effect may change its object, and so may what a parameter of a
      // reference takes: C++ holds a `const` variable and a lambda's copy constant, and a lambda
      // made before holds its own copy. A pointer's object, and a method's value, are the source's;
      // a method of a constant is left to C++, which compiles it only where it reads the object.
      {"calls that change a value",
       "declare function take(r: ZEKCPP.Reference<P>): void; declare function step(n: ZEKCPP.Reference<number>): void;\n"
       "const TOP: number = 1; let top: number = 2;\n"
       "function f(v: ZEKCPP.Value<P>, r: ZEKCPP.Reference<P>, p: P) { const w = new W(); let o = new W(); const q: ZEKCPP.Value<P> = v;\n"
       "  let n: number = 0; const k: number = 1;\n"
       "  w.push(1); o.push(2); q.set(1, 2); (q).clear(); p.push(3); g(q.size(), w.size()); take(q); step(k); step(TOP); step(top); step(n);\n"
       "  const in1 = (): void => { v.push(4); r.set(5); p.push(6); take(v); step(n); g(v.size()); };\n"
       "  const get = (): number => v.k + n; v.push(7); step(n); take(r); return get(); }",
       {{"passing `q`, a constant, for a reference parameter", "q"},
        {"passing `k`, a constant, for a reference parameter", "k"},
        {"passing `TOP`, a constant, for a reference parameter", "TOP"},
        {"passing `v`, which a lambda captures, for a reference parameter", "v"},
        {"passing `n`, which a lambda captures, for a reference parameter", "n"},
        {"a call of the method `push` of `v`, which a lambda made before it reads,", "v.push(7)"},
        {"passing `n` for a reference parameter, which a lambda made before it reads,", "n"},
        {"passing `r` for a reference parameter, which a lambda made before it reads,", "r"}}},
      // Each lambda has a type of its own, which only a std::any holds besides its own name.
      {"a lambda assigned to a name declared before",
       "let top = (): number => 0;\n"
       "function f(n: number, p: P) { let g = (): number => 0; let a: any = 0; g = (): number => 1; (g) = () => 2; n = ((): number => 3)();\n"
       "  p = (() => p); a = () => 4; top = () => 5; }",
       {{"an assignment of a lambda to `g`", "g = (): number => 1"},
        {"an assignment of a lambda to `g`", "(g) = () => 2"},
        {"an assignment of a lambda to `p`", "p = (() => p)"},
        {"an assignment of a lambda to `top`", "top = () => 5"}}},
      // A result of ZEKCPP.Value<T> is a copy, a temporary; so is a literal, an operator's result,
      // a lambda and a braced list, which no reference parameter takes.
      {"a change of a value a call returns, and temporaries passed for reference parameters",
       "function copy(r: ZEKCPP.Reference<P>): ZEKCPP.Value<P> { return r; }\nfunction same(r: ZEKCPP.Reference<P>) { return r; }\n"
       "declare function step(n: ZEKCPP.Reference<number>, s: ZEKCPP.Reference<string>): void; declare function one(): number;\n"
       "declare function take(p: ZEKCPP.Reference<P>): void;\n"
       "function f(r: ZEKCPP.Reference<P>, n: number, s: string) { copy(r).k = 1; (copy(r)).k++; same(r).k = 2; copy(r).push(3);\n"
       "  same(r).push(4); step(1, 'a'); step(n + 1, s); step(-n, (s)); step(one(), s); take(copy(r)); take(same(r)); take({ k: 1 });\n"
       "  step((n), s); g(1, copy(r)); return copy(r).k; }",
       {{"a change of a member of a call's result, a value,", "copy(r).k = 1"},
        {"a change of a member of a call's result, a value,", "(copy(r)).k++"},
        {"a call of the method `push` of a call's result, a value,", "copy(r).push(3)"},
        {"a value no variable holds, passed for a reference parameter,", "1"},
        {"a value no variable holds, passed for a reference parameter,", "'a'"},
        {"a value no variable holds, passed for a reference parameter,", "n + 1"},
        {"a value no variable holds, passed for a reference parameter,", "-n"},
        {"a value no variable holds, passed for a reference parameter,", "one()"},
        {"a value no variable holds, passed for a reference parameter,", "copy(r)"},
        {"a value no variable holds, passed for a reference parameter,", "{ k: 1 }"}}},
      // C++ types a name of no type by its initial value: an integer literal's is an int, a string
      // literal's a character array.
      {"names of other types passed for references of numbers and strings",
       "declare function step(n: ZEKCPP.Reference<number>, s: ZEKCPP.Reference<string>): void;\n"
       "function f(n: number, t: string) { let c = 0; let s = 'a'; let u = 1.5;\n"
       "  step(c, s); step(n, t); step(u, t); for (let i = 0; i < 2; i++) { step(i, t); } }",
       {{"passing `c`, an integer, for a reference parameter of a number", "c"},
        {"passing `s`, a character array, for a reference parameter of a string", "s"},
        {"passing `i`, an integer, for a reference parameter of a number", "i"}}},
      // C++ gives a function of no result type one result type, a reference or not.
      {"a reference parameter returned by some returns only",
       "function g(r: ZEKCPP.Reference<P>, b: boolean) { if (b) return r; return 1; }",
       {{"a function of no result type that returns a reference parameter in some of its returns only",
         "function g(r: ZEKCPP.Reference<P>, b: boolean) { if (b) return r; return 1; }"}}},
      // C++ reads a name of the module from its declaration on; a declared function is declared.
      {"names of the module read before their declaration",
       "declare function odd(n: number): boolean;\n"
       "function even(n: number): boolean { return n === 0 || odd(n - 1) || even(n) || later(n) || later(n); }\n"
       "function odd(n: number): boolean { return n === 0 || even(n - 1); }\n"
       "function f(LIMIT: number): number { const k = (): number => E.A + LIMIT + TOP; return k(); }\n"
       "const g = (): number => TOP + NaN; function later(n: number): boolean { return n > TOP; } enum E { A } const TOP = 1;\n"
       "function h(s: string, n: number, b: boolean, c: P): boolean { const w = new W(); const t = 'x';\n"
       "  return s == null || null != n || b === null || (w) !== null || c == null || t == null || undefined == c; }",
       {{"a use of `later` before its declaration", "later"},
        {"a use of `E` before its declaration", "E"},
        {"a use of `TOP` before its declaration", "TOP"},
        {"the global `NaN`", "NaN"},
        {"the operator `==` on a string and null", "s == null"},
        {"the operator `!=` on a number and null", "null != n"},
        {"the operator `===` on a boolean and null", "b === null"},
        {"the operator `!==` on an object made by `new` and null", "(w) !== null"},
        {"the global `undefined`", "undefined"}}},
      // C++ deduces the name's type from its value, which cannot name it; a name shadowing it can.
      {"a variable read in its own initial value",
       "const top = (k: number): number => k <= 1 ? 1 : top(k - 1);\n"
       "function f(n: number): number { const fact = (k: number): number => k * fact(k - 1); const x: number = x + 1;\n"
       "  const g = (fact: number): number => fact + 1; const h = (): number => { const top = 1; return top; };\n"
       "  for (let i = 0; i < n; i++) {} return fact(n) + g(1) + h(); }",
       {{"a read of `top` in its own initial value", "top"},
        {"a read of `fact` in its own initial value", "fact"},
        {"a read of `x` in its own initial value", "x"}}},
      // A std::string, a number and a bool are C++ values; a pointer takes null.
      {"null for values",
       "function f(c: boolean, p: P): string { let s: string = null; let n: number = null; let b: boolean = null;\n"
       "  let q: P = null; let k = 0; n = null; k = (null); p = null; q = null; const g = (): number => { return null; };\n"
       "  if (c) { return null; } return s; }\nfunction h(): P { return null; }",
       {{"null for a std::string", "s: string = null"},
        {"null for a number", "n: number = null"},
        {"null for a boolean", "b: boolean = null"},
        {"null for a number", "n = null"},
        {"null for a number", "k = (null)"},
        {"null for a number", "return null;"},
        {"null for a std::string", "return null;"}}},
      {"strings compared with numbers",
       "function f(s: string, n: number, b: boolean): boolean { const c = 'x'; let i = 0;\n"
       "  return s == 1 || n !== s || c === 0 || b == s || 'a' < i || s === 'a' || n === i || (s + c) == (n + 1); }",
       {{"the operator `==` on a string and a number", "s == 1"},
        {"the operator `!==` on a string and a number", "n !== s"},
        {"the operator `===` on a string and a number", "c === 0"},
        {"the operator `==` on a string and a boolean", "b == s"},
        {"the operator `<` on a string and a number", "'a' < i"},
        {"the operator `==` on a string and a number", "(s + c) == (n + 1)"}}},
      {"ZEKCPP", "function f(p: P) { g(ZEKCPP.as<A, B, C>(p), ZEKCPP.as(p), ZEKCPP.other(p), ZEKCPP); }",
       {{"ZEKCPP.as without one type and, at most, its marks", "ZEKCPP.as<A, B, C>(p)"},
        {"ZEKCPP.as without one type and, at most, its marks", "ZEKCPP.as(p)"},
        {"ZEKCPP.other", "ZEKCPP.other(p)"},
        {"ZEKCPP used as a value", "ZEKCPP"}}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_forms_without_cpp_text(m);
      ASSERT_EQ(errors.size(), c.refused.size()) << c.name << (errors.empty() ? "" : ": " + std::string(errors[0].first_message()));
      for (size_t i = 0; i < errors.size(); ++i) {
        const std::string want = c.refused[i].first + " cannot be written as C++";
        EXPECT_EQ(std::string(errors[i].first_message()).substr(0, want.size()), want) << c.name;
        auto span = errors[i].span.primary_span();
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i].second) << c.name;
      }
    });
  }
}

// C++ tests a NaN double true, the source false: a test of a double is "not 0 and not NaN", of
// a name or a literal in place (in parentheses but as a statement's whole condition), of any
// other value in a lambda that takes it once. A test of an integer is C++'s own.
constexpr pass_test::Road kCppText{.loose = true, .printer = pass_test::Printer::Cpp, .want = pass_test::Want::Text};
const pass_test::Row kNumberTests[] = {
    {"a name in every place a test is read",
     "function f(x: number, b: boolean): number { if (x) {} while (!x) {} do {} while (x); for (; x;) {}\n"
     "  if (b || x) {} if ((x) && b) {} g(x ? 1 : 2, (2.5) ? 1 : 0); const p = (a: number): boolean => !a; return 0; }",
     "number f(number x, bool b) {\n    if (x != 0 && x == x) {}\n    while(!(x != 0 && x == x)){}\n"
     "    do {}while (x != 0 && x == x);\n    for(; x != 0 && x == x;){}\n    if (b || (x != 0 && x == x)) {}\n"
     "    if ((x != 0 && x == x) && b) {}\n    g((x != 0 && x == x) ? 1 : 2, (2.5 != 0 && 2.5 == 2.5) ? 1 : 0);\n"
     "    const auto p = [=](number a) -> bool  { return !(a != 0 && a == a); };\n    return 0;\n}\n"},
    {"other values through a lambda that reads them once",
     "declare function h(): number; function f(x: number): number { let y = 0.5; let i = 0;\n"
     "  if (x - 1) {} if (h()) {} if (number(i)) {} if (y = x) {} while (y -= 1) {} g(!(y++), --y ? 1 : 0); return 0; }",
     "number h();\nnumber f(number x) {\n    auto y = 0.5;\n    auto i = 0;\n"
     "    if (([=](number v) -> bool  { return v != 0 && v == v; })(x - 1)) {}\n"
     "    if (([=](number v) -> bool  { return v != 0 && v == v; })(h())) {}\n"
     "    if (([=](number v) -> bool  { return v != 0 && v == v; })(number(i))) {}\n"
     "    if (([=](number v) -> bool  { return v != 0 && v == v; })(y = x)) {}\n"
     "    while(([=](number v) -> bool  { return v != 0 && v == v; })(y -= 1)){}\n"
     "    g(!([=](number v) -> bool  { return v != 0 && v == v; })(y++), "
     "([=](number v) -> bool  { return v != 0 && v == v; })(--y) ? 1 : 0);\n    return 0;\n}\n"},
    {"at namespace scope the lambda captures nothing",
     "declare function h(): number; declare let c: number; const k = c ? 1 : 2; const j = !h();",
     "number h();\nextern number c;\nconst auto k = (c != 0 && c == c) ? 1 : 2;\n"
     "const auto j = !([](number v) -> bool  { return v != 0 && v == v; })(h());\n"},
    {"a test and a choice inside a value tested through a lambda",
     "function f(x: number, y: number) { if (x - (y ? 1 : 0) - (y || 2)) {} }",
     "auto f(number x, number y) {\n    if (([=](number v) -> bool  { return v != 0 && v == v; })"
     "(x - ((y != 0 && y == y) ? 1 : 0) - ((y != 0 && y == y) ? y : 2))) {}\n}\n"},
    // The first operand is read again: a name or a literal only.
    {"`&&` and `||` of two numbers read as a value are the source's choice",
     "function f(n: number, m: number) { let i = 0; const a = n || 5; const b = n && m + 1; const c = i || 2;\n"
     "  g(0.5 || n, (n) || m); }",
     "auto f(number n, number m) {\n    auto i = 0;\n    const auto a = (n != 0 && n == n) ? n : 5;\n"
     "    const auto b = (n != 0 && n == n) ? m + 1 : n;\n    const auto c = i ? i : 2;\n"
     "    g((0.5 != 0 && 0.5 == 0.5) ? 0.5 : n, (n != 0 && n == n) ? (n) : m);\n}\n"},
    // A member and a header's call have the type the header gives them, which the text does
    // not tell: their tests are C++'s, as are those of an enumerator cast to a number.
    {"a cast to a number and a lambda declared to return one",
     "enum E { A } function f(o: P) { const h = (): number => 0.5; const k = () => 1; if (h()) {}\n"
     "  if (ZEKCPP.as<number>(o.x)) {} if (k()) {} if (o.n) {} if (len(o)) {} if (ZEKCPP.as<number>(E.A)) {} }",
     "enum class E {\n    A\n};\nauto f(P* o) {\n    const auto h = [=]() -> number  { return 0.5; };\n"
     "    const auto k = [=]() { return 1; };\n    if (([=](number v) -> bool  { return v != 0 && v == v; })(h())) {}\n"
     "    if (([=](number v) -> bool  { return v != 0 && v == v; })(static_cast<number>(o->x))) {}\n    if (k()) {}\n"
     "    if (o->n) {}\n    if (len(o)) {}\n    if (static_cast<number>(E->A)) {}\n}\n"},
    {"integers are tested as C++ tests them",
     "function f(n: number) { let i = 0; if (i) {} while (!(i * 2)) {} g(i++ ? 1 : 0); if (n > 0 && i) {} }",
     "auto f(number n) {\n    auto i = 0;\n    if (i) {}\n    while(!(i * 2)){}\n    g(i++ ? 1 : 0);\n"
     "    if (n > 0 && i) {}\n}\n"},
};

// C++ converts no std::string to bool and tests a string literal's address; the source tests
// whether the string is empty: a test of a std::string is `s != ""`, of a literal its truth.
const pass_test::Row kTextTests[] = {
    {"a name in every place a test is read",
     "function f(s: string, t: string, b: boolean) { if (s) {} while (!t) {} do {} while (s); for (; (s);) {}\n"
     "  if (b && s) {} g(s ? 1 : 2, !(s), (s || t) ? 1 : 0); const k = s + 'x'; if (k) {} }",
     "auto f(std::string s, std::string t, bool b) {\n    if (s != \"\") {}\n    while(!(t != \"\")){}\n"
     "    do {}while (s != \"\");\n    for(; s != \"\";){}\n    if (b && (s != \"\")) {}\n"
     "    g((s != \"\") ? 1 : 2, !(s != \"\"), ((s != \"\") || (t != \"\")) ? 1 : 0);\n    const auto k = s + \"x\";\n"
     "    if (k != \"\") {}\n}\n"},
    {"a sum, a call and literals",
     "function name(): string { return 'n'; } function f(s: string, t: string, n: number) {\n"
     "  if (s + t) {} while (!(s + 'x' + t)) {} if (name()) {} g(!'', !'x', `` ? 1 : 0, ('' || s) ? 1 : 0, n > 1 && s + t ? 1 : 0); }",
     "std::string name() {\n    return \"n\";\n}\nauto f(std::string s, std::string t, number n) {\n"
     "    if ((s + t) != \"\") {}\n    while(!((s + \"x\" + t) != \"\")){}\n    if (name() != \"\") {}\n"
     "    g(!false, !true, false ? 1 : 0, (false || (s != \"\")) ? 1 : 0, n > 1 && ((s + t) != \"\") ? 1 : 0);\n}\n"},
    // The first operand is read again: a name only.
    {"`&&` and `||` of a std::string and another string read as a value are the source's choice",
     "function f(s: string, t: string): string { const a = s || 'none'; const b = s && t; const c = (s) || t + 'x'; return a + b + c; }",
     "std::string f(std::string s, std::string t) {\n    const auto a = (s != \"\") ? s : \"none\";\n"
     "    const auto b = (s != \"\") ? t : s;\n    const auto c = (s != \"\") ? (s) : t + \"x\";\n    return a + b + c;\n}\n"},
    {"a test of what is no string is as before",
     "function f(o: P, b: boolean) { if (o) {} if (!b) {} if (o.name) {} }",
     "auto f(P* o, bool b) {\n    if (o) {}\n    if (!b) {}\n    if (o->name) {}\n}\n"},
};

TEST(CppUnwritableForms, TextTests) {
  pass_test::expect_rows(kTextTests, {[](Module& m) { EXPECT_TRUE(refuse_forms_without_cpp_text(m).empty()); }},
                         kCppText);
}

// ZEKCPP.Value<T> is a T and ZEKCPP.Reference<T> a T&, whose members C++ reads with ".", not
// through the "->" of a pointer.
const pass_test::Row kValueMembers[] = {
    {"members of values and references, read, called, assigned and stepped",
     "function f(r: ZEKCPP.Reference<Ns>, v: ZEKCPP.Value<P>, p: P) { r.n = v.size(); v.k++; g((r).a.b, v!.m(1), r.items[0], p.x); "
     "const w: ZEKCPP.Value<P> = v; let c = r; return w.k + c.k; }",
     "auto f(Ns& r, P v, P* p) {\n    r.n = v.size();\n    v.k++;\n    g((r).a->b, v.m(1), r.items[0], p->x);\n"
     "    const P w = v;\n    auto& c = r;\n    return w.k + c.k;\n}\n"},
    {"a name of an inner declaration of another type is read as its type",
     "function f(r: ZEKCPP.Reference<Ns>) { const h = (r: P): number => r.x; for (const x of r) { g(x.y); } return h(r.q) + r.z; }",
     "auto f(Ns& r) {\n    const auto h = [=](P* r) -> number  { return r->x; };\n    for (const auto x : r){\n"
     "        g(x->y);\n    }\n    return h(r.q) + r.z;\n}\n"},
    // Returned, a reference of an object is the object, not the copy C++ makes for a result of
    // the type "auto"; a number is a value in the source too.
    {"a function of no result type that returns reference parameters returns a reference",
     "function pick(r: ZEKCPP.Reference<P>, q: ZEKCPP.Reference<P>, b: boolean) { if (b) { return q; } return r; }\n"
     "function f(n: ZEKCPP.Reference<number>, v: ZEKCPP.Value<P>, r: ZEKCPP.Reference<P>) {\n"
     "  const h = (q: ZEKCPP.Reference<P>) => q; const k = (m: ZEKCPP.Reference<number>) => m; const same = (p: P) => p;\n"
     "  g(h(r), k(n), same(null), v); return v; }\n"
     "function inner(r: ZEKCPP.Reference<P>) { { const r = 1; return r; } }",
     "auto& pick(P& r, P& q, bool b) {\n    if (b) {\n        return q;\n    }\n    return r;\n}\n"
     "auto f(number& n, P v, P& r) {\n    const auto h = [=](P& q) -> auto&  { return q; };\n"
     "    const auto k = [=](number& m) { return m; };\n    const auto same = [=](P* p) { return p; };\n"
     "    g(h(r), k(n), same(nullptr), v);\n    return v;\n}\n"
     "auto inner(P& r) {\n    {\n        const auto r = 1;\n        return r;\n    }\n}\n"},
    // A call's result of ZEKCPP.Value<T> or ZEKCPP.Reference<T>, declared or deduced, is a T or a T&.
    {"members of what calls return as values and references",
     "function h(r: ZEKCPP.Reference<P>): ZEKCPP.Reference<P> { return r; }\nfunction same(r: ZEKCPP.Reference<P>) { return r; }\n"
     "function copy(r: ZEKCPP.Reference<P>): ZEKCPP.Value<P> { return r; }\nfunction ptr(r: P): P { return r; }\n"
     "function f(r: ZEKCPP.Reference<P>) { const pick = (a: ZEKCPP.Reference<P>) => a; h(r).k = 1; pick(r).k += 1;\n"
     "  return h(r).k + same(r).size() + (copy(r)).k + pick(r)!.k + h(r).a.b + ptr(null).k; }",
     "P& h(P& r) {\n    return r;\n}\nauto& same(P& r) {\n    return r;\n}\nP copy(P& r) {\n    return r;\n}\n"
     "P* ptr(P* r) {\n    return r;\n}\nauto f(P& r) {\n    const auto pick = [=](P& a) -> auto&  { return a; };\n"
     "    h(r).k = 1;\n    pick(r).k += 1;\n"
     "    return h(r).k + same(r).size() + (copy(r)).k + pick(r).k + h(r).a->b + ptr(nullptr)->k;\n}\n"},
};

// A name declared again in a block (a loop's head, a switch's clauses) is the block's own: after
// the block the name has the outer declaration's type and storage again.
const pass_test::Row kBlockScopes[] = {
    {"a name declared again in a block has its outer type after the block",
     "function f(s: string, n: number) { { let s = 1; s++; const n = 'x'; g(n); } for (let n = 0; n < 2; n++) {}\n"
     "  if (s) {} if (n) {} }",
     "auto f(std::string s, number n) {\n    {\n        auto s = 1;\n        s++;\n        const auto n = \"x\";\n"
     "        g(n);\n    }\n    for(auto n = 0; n < 2; n++){}\n    if (s != \"\") {}\n    if (n != 0 && n == n) {}\n}\n"},
    {"a name declared again in a block has its outer storage after the block",
     "function f(p: P, v: ZEKCPP.Value<P>, q: P) { { const p = v; g(p.k); } { const v = q; g(v.k); }\n"
     "  switch (p.n) { case 1: { const p: ZEKCPP.Value<P> = v; g(p.k); } } return p.k + v.k; }",
     "auto f(P* p, P v, P* q) {\n    {\n        const auto& p = v;\n        g(p.k);\n    }\n    {\n        const auto v = q;\n"
     "        g(v->k);\n    }\n    switch(p->n){\n        case 1:\n            {\n                const P p = v;\n"
     "                g(p.k);\n            }\n    }\n    return p->k + v.k;\n}\n"},
    {"a loop's test reads the names its head declares",
     "function f(n: number, s: string) { for (let i = n; i; i = i - 1) {} for (let s = 0.5; s; s = 0) {} if (s) {} }",
     "auto f(number n, std::string s) {\n    for(auto i = n; i != 0 && i == i; i = i - 1){}\n"
     "    for(auto s = 0.5; s != 0 && s == s; s = 0){}\n    if (s != \"\") {}\n}\n"},
    // The uses of each declaration tell whether the block's name holds the object alone.
    {"a name a `new` object initialises in a block is a value there, the outer name a pointer after it",
     "function f(p: P, q: P): number { { const p = new W(); g(p.k); } { let q = new W(); const h = (q: P): number => q.k;\n"
     "  g(q.k, h(null)); } return p.k + q.k; }",
     "number f(P* p, P* q) {\n    {\n        const auto p =  W();\n        g(p.k);\n    }\n    {\n        auto q =  W();\n"
     "        const auto h = [=](P* q) -> number  { return q->k; };\n        g(q.k, h(nullptr));\n    }\n"
     "    return p->k + q->k;\n}\n"},
};

// `new C()` is written C(), a value, and so is a name it initialises; C++ reads their members
// with ".".
const pass_test::Row kNewObjectMembers[] = {
    {"members of new objects and of names only they initialise, read, called, assigned and stepped",
     "function f(): number { const p = new P(); let q = new P(1); q.n = p.size(); q.k++; "
     "g((p).a.b, q!.m(1), new P().k, (new P(2)).m(), new P().a.b); return p.k; }",
     "number f() {\n    const auto p =  P();\n    auto q =  P(1);\n    q.n = p.size();\n    q.k++;\n"
     "    g((p).a->b, q.m(1),  P().k, ( P(2)).m(),  P().a->b);\n    return p.k;\n}\n"},
};

TEST(CppUnwritableForms, ValueMembers) {
  pass_test::expect_rows(kNewObjectMembers, {[](Module& m) { EXPECT_TRUE(refuse_forms_without_cpp_text(m).empty()); }},
                         kCppText);
  pass_test::expect_rows(kValueMembers, {[](Module& m) { EXPECT_TRUE(refuse_forms_without_cpp_text(m).empty()); }},
                         kCppText);
}

TEST(CppUnwritableForms, BlockScopes) {
  pass_test::expect_rows(kBlockScopes, {[](Module& m) { EXPECT_TRUE(refuse_forms_without_cpp_text(m).empty()); }},
                         kCppText);
}

TEST(CppUnwritableForms, NumberTests) {
  pass_test::expect_rows(kNumberTests, {[](Module& m) { EXPECT_TRUE(refuse_forms_without_cpp_text(m).empty()); }},
                         kCppText);
}

}  // namespace
}  // namespace zek::cpp
