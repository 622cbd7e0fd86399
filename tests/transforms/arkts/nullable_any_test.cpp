/*
 * Runs the NullableAnyTypes visitor over small modules and compares the printed types. In the
 * first table the evidence for null or undefined stands at the typed place itself, as a returned
 * value, an initializer or a default. In the second it comes from calls elsewhere in the module,
 * which have to be matched by name to a single declaration and by position to a parameter, and
 * from there it can pass on to the result type of a function returning that parameter.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/nullable_any.h"

namespace zek::arkts {
namespace {

// ArkTS writes `any` and `unknown` as `Object`, which takes no null and no undefined: a place
// typed plainly so that the text gives one gains it, and every other place keeps `Object`.
const pass_test::Row kNullableAny[] = {
    {"a result given null, undefined (a bare return, void, a conditional's branch) or both",
     "function f(): any { return null; }\nfunction g(c: boolean): unknown { if (c) return; return c ? 1 : void 0; }\n"
     "function h(c: boolean): any { if (c) return (null); return undefined; }\nfunction k(): any { return 1; }",
     "function f(): Object | null {\n    return null;\n}\nfunction g(c: boolean): Object | undefined {\n    if (c) return;\n"
     "    return c ? 1 : void 0;\n}\nfunction h(c: boolean): Object | null | undefined {\n    if (c) return (null);\n"
     "    return undefined;\n}\nfunction k(): Object {\n    return 1;\n}\n"},
    {"a function's returns are its own; an arrow's body; async and generator results stay",
     "function f(): any { function g(): any { return null; } const h = (): any => null; const i = () => null; return 1; }\n"
     "async function a(): any { return null; }\nfunction* b(): any { return null; }",
     "function f(): Object {\n    function g(): Object | null {\n        return null;\n    }\n    const h = (): Object | null =>null;\n"
     "    const i = ()=>null;\n    return 1;\n}\nasync function a(): Object {\n    return null;\n}\nfunction* b(): Object {\n"
     "    return null;\n}\n"},
    {"values of variables, properties and parameters; other types and values stay",
     "let v: any = null, w: unknown = undefined, x: any = 1, y: any[] = null, z: any | null = null;\n"
     "class C { p: any = null; q: any; constructor(public r: any = null, s: any = undefined) { return; } m(t: any = null, u: any) {} }\n"
     "const o = { get g(): any { return null; }, set s(v: any) { return; } };",
     "let v: Object | null = null, w: Object | undefined = undefined, x: Object = 1, y: Object[] = null, z: Object | null = null;\n"
     "class C {\n    p: Object | null = null;\n    q: Object;\n    constructor(public r: Object | null = null, s: Object | undefined = undefined){\n"
     "        return;\n    }\n    m(t: Object | null = null, u: Object) {}\n}\nconst o = {\n    get g (): Object | null {\n        return null;\n"
     "    },\n    set s (v: Object){\n        return;\n    }\n};\n"},
};

// A parameter is given what the calls of its function pass at its place, where one declaration
// of the module binds the function's name; a result that returns the parameter as it stands
// is given the same (as it is for one given null by its default).
const pass_test::Row kGivenByCalls[] = {
    {"a function, a variable holding an arrow or a function, a class of one constructor",
     "function f(a: any, b: unknown, c: any) {}\nconst g = (x: any) => {};\nconst h = function (y: any) { return arguments; };\n"
     "class K { constructor(public p: any, q: any = 1) {} }\n"
     "f(null, undefined, 1); f(1, void 0, c ? null : 2); g(null); h(undefined); new K(null, null);",
     "function f(a: Object | null, b: Object | undefined, c: Object | null) {}\nconst g = (x: Object | null)=>{};\n"
     "const h = function(y: Object | undefined) {\n    return arguments;\n};\nclass K {\n"
     "    constructor(public p: Object | null, q: Object | null = 1){}\n}\nf(null, undefined, 1);\n"
     "f(1, void 0, c ? null : 2);\ng(null);\nh(undefined);\nnew K(null, null);\n"},
    {"what a default gives already is kept; a `this` parameter takes no argument; places after a spread or a rest",
     "function f(this: Window, a: any = null, b: any = undefined) {}\nfunction g(a: any, ...r: any[]) {}\n"
     "function h(a: any, b: any) {}\nf(undefined, null); g(1, null); h(...xs, null);",
     "function f(this: Window, a: Object | null | undefined = null, b: Object | undefined | null = undefined) {}\n"
     "function g(a: Object, ...r: Object[]) {}\nfunction h(a: Object, b: Object) {}\nf(undefined, null);\n"
     "g(1, null);\nh(...xs, null);\n"},
    {"results that return such a parameter, a default's too; other results stay",
     "function f(a: any): any { return a; }\nfunction g(b: any = null): unknown { return b; }\n"
     "const h = (c: any): any => c;\nfunction k(d: any): any { return 1; }\nf(null); h(undefined); k(null);",
     "function f(a: Object | null): Object | null {\n    return a;\n}\nfunction g(b: Object | null = null): Object | null {\n"
     "    return b;\n}\nconst h = (c: Object | undefined): Object | undefined =>c;\nfunction k(d: Object | null): Object {\n"
     "    return 1;\n}\nf(null);\nh(undefined);\nk(null);\n"},
    {"a name bound more than once, a variable typed as a whole, overloads, a method, a class of two constructors stay",
     "function f(a: any) {}\nfunction g(f: any) { f(null); }\nconst h: (x: any) => void = (x: any) => {};\n"
     "function o(a: any): void;\nfunction o(a: any) {}\nclass K { m(a: any) {} constructor(a: any); constructor(a: any) {} }\n"
     "h(null); o(null); new K(null).m(null);",
     "function f(a: Object) {}\nfunction g(f: Object) {\n    f(null);\n}\nconst h: (x: Object) => void = (x: Object)=>{};\n"
     "function o(a: Object): void;\nfunction o(a: Object) {}\nclass K {\n    m(a: Object) {}\n    constructor(a: Object);\n"
     "    constructor(a: Object){}\n}\nh(null);\no(null);\nnew K(null).m(null);\n"},
};

// Each kind of evidence is added once, with what the place itself gives ahead of what calls give:
// `b: any = undefined` called with null prints `Object | undefined | null`. Calls add up, so
// `f(null, undefined, 1)` and `f(1, void 0, c ? null : 2)` together give a null, b undefined and c
// null, the last through one branch of the conditional.
TEST(NullableAnyTypes, PlacesGivenNullOrUndefined) {
  // Only a type that is `any` or `unknown` as a whole can gain something, so `any[] = null`
  // becomes plain `Object[]`. Returns count for the nearest function: the null returned by the
  // inner g leaves the result of f at `Object`. Async functions and generators are left out
  // because a call yields a promise or a generator object, not the returned value.
  pass_test::expect_rows(kNullableAny, {pass_test::walk<NullableAnyTypes>()}, kArkTsRoad);
  // With `this: Window` in front, `f(undefined, null)` still gives undefined to a and null to b.
  // After a spread the position is unknown, so `h(...xs, null)` widens neither parameter. In the
  // last row `f(null)` calls the parameter f of g, not the function f, which is why a name bound
  // twice is not followed. A widened parameter changes the result only when it is returned: k
  // takes null but returns 1 and keeps `Object`.
  pass_test::expect_rows(kGivenByCalls, {pass_test::walk<NullableAnyTypes>()}, kArkTsRoad);
}

}  // namespace
}  // namespace zek::arkts
