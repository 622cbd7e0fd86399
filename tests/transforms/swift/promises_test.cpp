// Promise lowering, printed as Swift (the try marker shows as try and try!) and as TypeScript
// where the Swift print hides what the pass built.
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/promises.h"

namespace zek::swift {
namespace {

using namespace zek::ast;

// Functions whose name starts with "throwing" are marked throwing first (the parser marks
// none), and those whose name starts with "asyncSig" async (the parser reads no async
// signature), then the pass runs.
class MarkThrowing : public visit::VisitMut {
 public:
  // Sets flags and never clears them, so a function written `async` in the source keeps that flag
  // whatever its name. Only function declarations are reached here: methods, arrows and function
  // expressions go to the pass as the parser left them.
  void visit_mut_fn_decl(FnDecl& n) override {
    // The prefix is tested on the function's own name, so in `function throwingF() { function g()
    // { await p } }` only the outer one is marked. That lets the row expect `try!` inside `g`.
    if (n.ident.sym.str().starts_with("throwing")) n.function->is_throws = true;
    // Gives the bodiless `asyncSig` row a flag for the pass to remove; without it, that row would
    // hold even if the pass ignored signatures.
    if (n.ident.sym.str().starts_with("asyncSig")) n.function->is_async = true;
    // An overridden visit replaces the default walk, so without this call declarations nested in a
    // function body would never be marked.
    visit::visit_mut_children_with(n, *this);
  }
};

// Marking has to come before lowering, because the pass reads `is_throws` when it picks the
// marker: with the flag set, `g(await p)` in `throwingF` becomes `try awaitPromise(p)`, and
// without it `try! awaitPromise(p)`.
const pass_test::Pass kLower([](Module& m) {
  MarkThrowing mark;
  visit::visit_mut_with(m.body, mark);
  lower_promises(m);
});

// Under these options the try marker appears as a call, so expected text reads
// `ZEKiOS.try(awaitPromise(x), "!")` where the Swift print has `try! awaitPromise(x)`.
const pass_test::Road kTs{.loose = true, .want = pass_test::Want::Text};

// Each row holds a title, the source and the exact expected print. The two contexts that give a
// plain `try` differ at function boundaries: being inside a try statement carries into a nested
// function, while being in a throwing function does not, since the nested function's own flag
// decides.
const pass_test::Row kAwaits[] = {
    {"outside try and throwing functions: try!", "await p;", "try! awaitPromise(p)\n"},
    // A finally block is a `defer` body, which cannot throw: its await goes where one of the
    // statement itself would, here nowhere (try!); inside another try statement, try.
    {"in try and catch: try; in finally: as around the statement", "try { await a } catch (e) { await b } finally { await c }",
     "do {\n"
     "    defer {\n"
     "        try! awaitPromise(c)\n"
     "    }\n"
     "    do {\n"
     "        try awaitPromise(a)\n"
     "    } catch let e {\n"
     "        try awaitPromise(b)\n"
     "    }\n"
     "}\n"},
    {"a finally inside another try, or in a throwing function: try",
     "try { try {} finally { await a } } catch {}\nfunction throwingF() { try {} finally { await b } }",
     "do {\n"
     "    do {\n"
     "        defer {\n"
     "            try awaitPromise(a)\n"
     "        }\n"
     "    }\n"
     "} catch {}\n"
     "func throwingF() throws {\n"
     "    do {\n"
     "        defer {\n"
     "            try awaitPromise(b)\n"
     "        }\n"
     "    }\n"
     "}\n"},
    {"in a throwing function: try", "function throwingF() { g(await p) }",
     "func throwingF() throws {\n"
     "    g(try awaitPromise(p))\n"
     "}\n"},
    {"a function inside a try block keeps try", "try { function f() { await p } }",
     "do {\n"
     "    func f() {\n"
     "        try awaitPromise(p)\n"
     "    }\n"
     "}\n"},
    {"a non-throwing function inside a throwing one: try!",
     "function throwingF() { function g() { await p } }",
     "func throwingF() throws {\n"
     "    func g() {\n"
     "        try! awaitPromise(p)\n"
     "    }\n"
     "}\n"},
    {"await await p: the inner first", "await await p;", "try! awaitPromise(try! awaitPromise(p))\n"},
    {"an async arrow keeps its flag; its awaits are rewritten", "const f = async () => { await p };",
     "var f = { () async -> Void in\n"
     "    try! awaitPromise(p)\n"
     "}\n"},
};

// The declared result follows three cases. With no annotation, T comes from the returned values
// (`return 1` gives `ZEKPromise<number>`, no value gives `ZEKPromise<void>`); `Promise` with
// exactly one argument stays as written and T is that argument; any other annotation is itself T
// and gets wrapped. T is repeated in the `GENERIC_TYPE_SELF` cast. The closure's result is `void`
// only when nothing is annotated or returned, so an annotated function with an empty body still
// gets `any?`.
const pass_test::Row kAsyncFunctions[] = {
    {"no annotation, no value: ZEKPromise<void>", "async function f() { g() }",
     "function f(): ZEKPromise<void> {\n"
     "    return new ZEKPromise((): void =>{\n"
     "        g();\n"
     "    }, GENERIC_TYPE_SELF as void);\n"
     "}\n"},
    {"no annotation, a value: the value's type", "async function f() { return 1 }",
     "function f(): ZEKPromise<number> {\n"
     "    return new ZEKPromise((): any? =>{\n"
     "        return 1;\n"
     "    }, GENERIC_TYPE_SELF as number);\n"
     "}\n"},
    {"Promise<string> kept, the closure's result any?", "async function f(): Promise<string> { return s }",
     "function f(): Promise<string> {\n"
     "    return new ZEKPromise((): any? =>{\n"
     "        return s;\n"
     "    }, GENERIC_TYPE_SELF as string);\n"
     "}\n"},
    {"a plain annotation becomes ZEKPromise<T>", "async function f(): string { return s }",
     "function f(): ZEKPromise<string> {\n"
     "    return new ZEKPromise((): any? =>{\n"
     "        return s;\n"
     "    }, GENERIC_TYPE_SELF as string);\n"
     "}\n"},
    {"Promise without or with two arguments is no promise type",
     "async function f(): Promise { }\nasync function g(): Promise<A, B> { }",
     "function f(): ZEKPromise<Promise> {\n"
     "    return new ZEKPromise((): any? =>{}, GENERIC_TYPE_SELF as Promise);\n"
     "}\n"
     "function g(): ZEKPromise<Promise<A, B>> {\n"
     "    return new ZEKPromise((): any? =>{}, GENERIC_TYPE_SELF as Promise<A, B>);\n"
     "}\n"},
    {"an empty body", "async function f() {}",
     "function f(): ZEKPromise<void> {\n"
     "    return new ZEKPromise((): void =>{}, GENERIC_TYPE_SELF as void);\n"
     "}\n"},
    {"a bodiless signature only loses the flag", "function asyncSig(): Promise<number>;",
     "function asyncSig(): Promise<number>;\n"},
    {"methods and function expressions", "class C { async m(): Promise<number> { return await x } }\n"
     "const g = async function () {};",
     "class C {\n"
     "    m(): Promise<number> {\n"
     "        return new ZEKPromise((): any? =>{\n"
     "            return ZEKiOS.try(awaitPromise(x), \"!\");\n"
     "        }, GENERIC_TYPE_SELF as number);\n"
     "    }\n"
     "}\n"
     "const g = function(): ZEKPromise<void> {\n"
     "    return new ZEKPromise((): void =>{}, GENERIC_TYPE_SELF as void);\n"
     "};\n"},
};

// An arrow with an expression body gains a block and a `return` when it turns into a function. The
// async one keeps its flag and its body is not wrapped in a second promise, unlike the async
// function expression in `kAsyncFunctions`. An executor passed by name is left alone, and `<any>`
// is added only when a bare `Promise` or `ZEKPromise` is the object of a method call.
const pass_test::Row kPromiseClass[] = {
    {"new Promise with an arrow takes a function",
     "new Promise((resolve, reject) => { resolve(1) });\nnew Promise(async (resolve) => resolve(await p));",
     "new Promise(function(resolve, reject) {\n"
     "    resolve(1);\n"
     "});\n"
     "new Promise(async function(resolve) {\n"
     "    return resolve(ZEKiOS.try(awaitPromise(p), \"!\"));\n"
     "});\n"},
    {"other new expressions stay", "new Promise(executor);\nnew Promise();\nnew Other(() => {});",
     "new Promise(executor);\n"
     "new Promise();\n"
     "new Other(()=>{});\n"},
    {"calls on the class name it Promise<any>", "Promise.resolve(1);\nZEKPromise.reject(e);\nPromise.all(list);",
     "Promise<any>.resolve(1);\n"
     "ZEKPromise<any>.reject(e);\n"
     "Promise<any>.all(list);\n"},
    {"not a call on the class", "const r = Promise.resolve;\nthis.Promise.all(x);\np.then(f);",
     "const r = Promise.resolve;\n"
     "this.Promise.all(x);\n"
     "p.then(f);\n"},
};

TEST(SwiftPromiseLowering, Awaits) {
  // The Swift printer is chosen here because these rows turn on `try` against `try!`.
  pass_test::expect_rows(kAwaits, {kLower},
                         {.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text});
}
TEST(SwiftPromiseLowering, AsyncFunctions) { pass_test::expect_rows(kAsyncFunctions, {kLower}, kTs); }
TEST(SwiftPromiseLowering, PromiseClass) { pass_test::expect_rows(kPromiseClass, {kLower}, kTs); }

}  // namespace
}  // namespace zek::swift
