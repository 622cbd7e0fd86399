/*
 * Checks two rewrites of function syntax by comparing printed modules: nested function
 * declarations become constants holding arrows, and typed optional parameters become nullable ones
 * that default to null. Both change the module body in place. The tables run one rewrite per row
 * through expect_rows, while the tests that need a prepared module or both rewrites in sequence
 * build their own pass for expect_pass. Most of the rows matter for what they leave alone, since
 * each rewrite must skip places where the new form would mean something else or would not be
 * valid.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/functions.h"

namespace zek::arkts {
namespace transforms_arkts_nested_functions_test {

const pass_test::Pass kNested([](ast::Module& m) { nested_functions_to_arrows(m.body); });

// A constant cannot be read before its line has run, whereas a function declaration can be called
// above its own position. In the second row `g(); h();` come before both declarations, so the
// constants are placed ahead of the calls, yet after "use strict", which is a directive only at
// the start of the body. Position also decides whether a declaration is touched: `if (c) {
// function a() {} }` stays at module level but is converted inside the body of f.
const pass_test::Row kRows[] = {
    {"a declaration in a function body becomes a constant; the outer one stays",
     "function outer() { function inner(a: number): number { return a; } return inner(1); }",
     "function outer() {\n    const inner = (a: number): number =>{\n        return a;\n    };\n    return inner(1);\n}\n"},
    {"the constant goes to the top of its list, where the declaration was hoisted to",
     "function f() { \"use strict\"; g(); h(); function g() { return 1; } let x = 2; function h() { return x; } }",
     "function f() {\n    \"use strict\";\n    const g = ()=>{\n        return 1;\n    };\n    const h = ()=>{\n        return x;\n    };\n"
     "    g();\n    h();\n    let x = 2;\n}\n"},
    {"inner ones first, at every depth",
     "function a() { function b() { function c() {} } }",
     "function a() {\n    const b = ()=>{\n        const c = ()=>{};\n    };\n}\n"},
    {"arrow bodies, function values, methods and accessors",
     "const f = () => { function g() {} };\nconst h = function () { function i() {} };\n"
     "class K { m() { function j() {} } get p() { function k() { return 1; } return k(); } }",
     "const f = ()=>{\n    const g = ()=>{};\n};\nconst h = function() {\n    const i = ()=>{};\n};\n"
     "class K {\n    m() {\n        const j = ()=>{};\n    }\n    get p() {\n        const k = ()=>{\n            return 1;\n        };\n"
     "        return k();\n    }\n}\n"},
    {"outside every function body the declarations stay",
     "if (c) { function a() {} }\nclass K { constructor() { function c() {} } static { function d() {} } }",
     "if (c) {\n    function a() {}\n}\n"
     "class K {\n    constructor(){\n        function c() {}\n    }\n    static{\n        function d() {}\n    }\n}\n"},
    {"the same places inside a function body are converted",
     "function f() { if (c) { function a() {} } class K { constructor() { function b() {} } static { function d() {} } } }",
     "function f() {\n    if (c) {\n        const a = ()=>{};\n    }\n    class K {\n        constructor(){\n            const b = ()=>{};\n"
     "        }\n        static{\n            const d = ()=>{};\n        }\n    }\n}\n"},
    {"async declarations keep the flag, type parameters and return type",
     "function f() { async function g<T>(a: T): Promise<T> { return a; } }",
     "function f() {\n    const g = async <T>(a: T): Promise<T> =>{\n        return a;\n    };\n}\n"},
    {"generators and functions using this, arguments or new.target stay",
     "function f() { function* g() { yield 1; } function h() { return this; } function i() { return arguments; }"
     " function j() { return new.target; } }",
     "function f() {\n    function* g() {\n        yield 1;\n    }\n    function h() {\n        return this;\n    }\n"
     "    function i() {\n        return arguments;\n    }\n    function j() {\n        return new.target;\n    }\n}\n"},
    {"a function the code assigns to, from another function too, becomes a variable",
     "function f() { function g() { return 1; } function h() { g = () => 2; } let k = 0; function c() { k++; } h(); return g(); }",
     "function f() {\n    let g = ()=>{\n        return 1;\n    };\n    const h = ()=>{\n        g = ()=>2;\n    };\n"
     "    const c = ()=>{\n        k++;\n    };\n    let k = 0;\n    h();\n    return g();\n}\n"},
    {"recursion keeps its meaning through the constant",
     "function f() { function fact(n) { return n ? n * fact(n - 1) : 1; } return fact(3); }",
     "function f() {\n    const fact = (n)=>{\n        return n ? n * fact(n - 1) : 1;\n    };\n    return fact(3);\n}\n"},
    {"a name declared twice in its list, or a parameter's name, keeps the declarations",
     "function f(p) { function p() {} function q() {} function q() {} let r = 1; function r() {} }",
     "function f(p) {\n    function p() {}\n    function q() {}\n    function q() {}\n    let r = 1;\n    function r() {}\n}\n"},
    {"a case clause keeps its declarations",
     "function f(x) { switch (x) { case 1: function a() {} break; default: { function b() {} } } }",
     "function f(x) {\n    switch(x){\n        case 1:\n            function a() {}\n            break;\n        default:\n            {\n"
     "                const b = ()=>{};\n            }\n    }\n}\n"},
    {"exported and default-exported functions, private methods and object-literal methods",
     "export function f() { function g() {} }\nexport default function () { function h() {} }\n"
     "class K { #m() { function i() {} } }\nconst o = { m() { function j() {} } };",
     "export function f() {\n    const g = ()=>{};\n}\nexport default function() {\n    const h = ()=>{};\n}\n"
     "class K {\n    #m() {\n        const i = ()=>{};\n    }\n}\nconst o = {\n    m () {\n        const j = ()=>{};\n    }\n};\n"},
    {"an object-literal accessor outside every function body keeps its declarations",
     "const o = { get p() { function k() { return 1; } return k(); } };",
     "const o = {\n    get p () {\n        function k() {\n            return 1;\n        }\n        return k();\n    }\n};\n"},
    {"a computed method key is walked, then the method",
     "class K { [(() => { function g() {} return \"k\"; })()]() { function h() {} } }",
     "class K {\n    [(()=>{\n        const g = ()=>{};\n        return \"k\";\n    })()]() {\n        const h = ()=>{};\n    }\n}\n"},
    {"parameters of outermost functions are not entered; nested ones are",
     "function f(a = () => { function g() {} }) { function h(b = () => { function i() {} }) {} }",
     "function f(a = ()=>{\n    function g() {}\n}) {\n    const h = (b = ()=>{\n        const i = ()=>{};\n    })=>{};\n}\n"},
};

// Declarations stay where an arrow could not replace them: an arrow has no this, arguments or
// new.target of its own and cannot be a generator, and a second constant of the same name would be
// a redeclaration. The clauses of a switch share one scope, so a constant set in `case 1` would be
// uninitialized after a jump to another clause; the block under `default` has its own scope and is
// converted. An assignment decides between let and const: h assigns g, giving `let g`, while c
// only changes k and becomes a constant itself.
TEST(NestedFunctionRewriter, NestedDeclarationsBecomeConstants) { pass_test::expect_rows(kRows, {kNested}, kArkTsRoad); }

TEST(NestedFunctionRewriter, NamespaceBodies) {
  // Declarations of a module-level namespace stay; those in its functions' bodies do not.
  pass_test::expect_pass("function b() { function c() {} }",
                         "module A.B {\n    function b() {\n        const c = ()=>{};\n    }\n}\n",
                         pass_test::Pass([](ast::Module& m) {
                           // The source text holds no namespace, so it is put around the parsed
                           // module first. The rewrite then meets b as a direct member of A.B and
                           // keeps it, while c, in the body of b, becomes a constant.
                           pass_test::wrap_in_namespace(m);
                           nested_functions_to_arrows(m.body);
                         }),
                         kArkTsRoad);
}

// Run alone here, so nested declarations in these rows would keep their form.
const pass_test::Pass kOptional([](ast::Module& m) { optional_params_to_nullable(m.body); });

// `x?: number` becomes `x: number | null = null`: the question mark goes, the type gains null, and
// a call that omits the argument now sees null instead of undefined. A type that already admits
// null, in parentheses or not, is not widened twice. Function types need the parentheses, because
// in `() => void | null` the null would belong to the return type.
const pass_test::Row kOptionalRows[] = {
    {"functions and arrows", "function f(x?: number) {}\nconst g = (x?: string) => x;",
     "function f(x: number | null = null) {}\nconst g = (x: string | null = null)=>x;\n"},
    {"a type that admits null is kept", "function f(x?: string | null, y?: (string | null)) {}",
     "function f(x: string | null = null, y: (string | null) = null) {}\n"},
    {"function and array types are parenthesized", "function f(x?: () => void, y?: string[]) {}",
     "function f(x: (() => void) | null = null, y: (string[]) | null = null) {}\n"},
    {"untyped optional names and patterns stay", "function f(x?, { a }?: T) {}",
     "function f(x?, { a  }?: T) {}\n"},
    {"constructors, but not their parameter properties",
     "class C { constructor(x?: number, private y?: number) {} m(z?: number) {} }",
     "class C {\n    constructor(x: number | null = null, private y?: number){}\n    m(z: number | null = null) {}\n}\n"},
    {"exported and default-exported functions, class accessors, private methods, object methods and function values",
     "export function f(a?: number) {}\nexport default function (b?: number) {}\n"
     "class C { set v(c?: number) {} #p(d?: number) {} }\nconst o = { m(e?: number) {} };\n"
     "const g = function (h?: number) {};",
     "export function f(a: number | null = null) {}\nexport default function(b: number | null = null) {}\n"
     "class C {\n    set v(c: number | null = null) {}\n    #p(d: number | null = null) {}\n}\n"
     "const o = {\n    m (e: number | null = null) {}\n};\nconst g = function(h: number | null = null) {};\n"},
    // A signature without a body may give no default value: its parameter stays optional.
    {"overloads, abstract methods, declared functions and constructors only widen the type",
     "function f(a?: number): void;\nfunction f(a?: number) {}\n"
     "abstract class A { abstract m(b?: string[]): void; constructor(c?: number) {} }\n"
     "declare function d(e?: number): void;\ndeclare class D { constructor(g?: number); }",
     "function f(a?: number | null): void;\nfunction f(a: number | null = null) {}\n"
     "abstract class A {\n    abstract m(b?: (string[]) | null): void;\n    constructor(c: number | null = null){}\n}\n"
     "declare function d(e?: number | null): void;\ndeclare class D {\n    constructor(g?: number | null);\n}\n"},
    {"a function value in a signature's decorator is not part of the signature",
     "abstract class A { abstract m(@dec(function (x?: number) {}) p?: number): void; }",
     "abstract class A {\n    abstract m(@dec(function(x: number | null = null) {})\n    p?: number | null): void;\n}\n"},
    {"setters, catch clauses and function types stay",
     "const o = { set v(x) {} };\ntry {} catch (e) {}\nlet t: (x?: number) => void;",
     "const o = {\n    set v (x){}\n};\ntry {} catch (e) {}\nlet t: (x?: number) => void;\n"},
};

// Whether a function has a body decides the form. The overload `f(a?: number): void;` becomes
// `f(a?: number | null): void;` and keeps its question mark, while the implementation below it
// gets the default value. The decorator row mixes both: p belongs to the abstract signature and is
// only widened, but x belongs to a function value with a body and defaults to null. Without a type
// there is nothing to widen, so `x?` stays, as do patterns and parameter properties such as
// `private y?`.
TEST(OptionalParamRewriter, TypedOptionalParametersDefaultToNull) {
  pass_test::expect_rows(kOptionalRows, {kOptional}, kArkTsRoad);
}

// The nested declaration goes through both rewrites, and the parameter changed by the first has to
// survive the second.
TEST(OptionalParamRewriter, BeforeNestedFunctions) {
  pass_test::expect_pass("function f() { function g(x?: number) {} }",
                         "function f() {\n    const g = (x: number | null = null)=>{};\n}\n",
                         pass_test::Pass([](ast::Module& m) {
                           // While this runs g is still a declaration, so `x?: number` is
                           // rewritten there; the next step then moves the finished parameter `x:
                           // number | null = null` into the arrow.
                           optional_params_to_nullable(m.body);
                           nested_functions_to_arrows(m.body);
                         }),
                         kArkTsRoad);
}

}  // namespace
}  // namespace zek::arkts
