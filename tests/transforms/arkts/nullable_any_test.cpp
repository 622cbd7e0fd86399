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

TEST(NullableAnyTypes, PlacesGivenNullOrUndefined) {
  pass_test::expect_rows(kNullableAny, {pass_test::walk<NullableAnyTypes>()}, kArkTsRoad);
}

}  // namespace
}  // namespace zek::arkts
