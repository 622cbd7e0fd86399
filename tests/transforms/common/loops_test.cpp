/*
 * Checks how lower_loops turns for loops into while loops, first by the shape of the output and
 * then by its behaviour. Tables of rows pair a source with its expected output, and expect_rows
 * runs the given pass over them. They go from the plain form, through var heads that are named
 * outside their loop, to the form that gives closures a fresh binding per iteration. The last test
 * runs sources and lowered programs in Node and compares the two, so a change of shape that is
 * meant needs new rows, but must still pass there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_run_support.h"
#include "pass_test_support.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/loops.h"

namespace zek::transforms {
namespace transforms_common_loops_test {

using namespace zek::pass_test;
using ast::TargetLanguage;

using Case = pass_test::Row;

// Fixes the target so that the pass has the form expect_rows takes, a function of the module
// alone. The Kotlin target also decides the label of the scope block: ZEKAndroid_run here,
// ZEKiOS_do in the Swift test.
void lower_for_kotlin(ast::Module& m) { lower_loops(m.body, TargetLanguage::Kotlin); }

// Kotlin. Nested scope blocks carry the same label, which the printers turn into nested run
// blocks; the parser would refuse such text, so those rows compare the printed text.
const Case kKotlin[] = {
    {"endless", "for (;;) {}", "while (true) {}"},
    {"init, test and update", "for (let i = 0; i < n; i++) { if (c) { continue; } f(i); }",
     "ZEKAndroid_run: { let i = 0; while (i < n) { if (c) { i++; continue; } f(i); i++; } }"},
    {"expression init", "for (i = 0, j = 1; ; ) g();", "ZEKAndroid_run: { i = 0, j = 1; while (true) { g(); } }"},
    {"no update: no copies", "for (; a;) { if (b) continue; g(); }", "while (a) { if (b) continue; g(); }"},
    {"body is a continue", "for (; a; u()) continue;", "while (a) { u(); continue; u(); }"},
    {"braceless if", "for (; a; i++) if (c) continue; else g();",
     "while (a) { if (c) { i++; continue; } else g(); i++; }"},
    {"switch case", "for (; a; i++) { switch (x) { case 1: continue; default: break; } }",
     "while (a) { switch (x) { case 1: i++; continue; default: break; } i++; }"},
    {"inner while keeps its continue", "for (; a; i++) { while (b) { continue; } do continue; while (c); }",
     "while (a) { while (b) { continue; } do continue; while (c); i++; }"},
    {"label kept on the loop", "l: for (; a; i++) { if (b) continue l; break l; }",
     "l: while (a) { if (b) { i++; continue l; } break l; i++; }"},
    {"label chain moves inside", "a: b: for (let i = 0; i < 1; i++) { continue a; }",
     "ZEKAndroid_run: { let i = 0; a: b: while (i < 1) { i++; continue a; i++; } }"},
    {"label in a function is its own", "l: for (; a; i++) { (function () { l: while (b) { continue l; } }); }",
     "l: while (a) { (function () { l: while (b) { continue l; } }); i++; }"},
    {"arrow body", "const f = () => { for (x = 0; ; ) {} };", "const f = () => { ZEKAndroid_run: { x = 0; while (true) {} } };"},
    {"object literal method", "({ m() { for (;;) {} } });", "({ m() { while (true) {} } });"},
    {"class method", "class C { m() { for (; a; i++) continue; } }", "class C { m() { while (a) { i++; continue; i++; } } }"},
};

// The update goes to the end of the body, and a copy goes before each continue that aims at this
// loop, because a continue in a while loop would skip it. Hence `if (c) continue;` needs a block,
// `{ i++; continue; }`. A plain continue of an inner while or do gets no copy, as it never leaves
// that inner loop. The last update stays even behind a continue, as in `i++; continue; i++;`. A
// head with an initialiser gets a scope block, and labels move inside it, since a continue has to
// name the label of a loop.
TEST(LoopsLowering, Kotlin) { expect_rows(kKotlin, {lower_for_kotlin}); }

// A `var` head whose bindings the statements around the loop name: the declarations move in
// front of the loop, which keeps no scope block.
const Case kOutlivingVarHeads[] = {
    {"used after the loop", "for (var i = 0, n = 2; i < n; i++) {} f(i);",
     "var i = 0; var n = 2; while (i < n) { i++; } f(i);"},
    {"declared before: assigned; a later loop of the same name assigns too",
     "var i = 5; L: for (var i = 0; i < 2; i++) { continue L; } for (var j = 0, i = 1; ; ) {} f(i, j);",
     "var i = 5; i = 0; L: while (i < 2) { i++; continue L; i++; } var j = 0; i = 1; while (true) {} f(i, j);"},
    {"named by a function of the list", "function t() { for (var k = 0; k < 1; k++) {} return () => k; }",
     "function t() { var k = 0; while (k < 1) { k++; } return () => k; }"},
    {"loops of the same name alone, a property of the name, or a let head keep the scope",
     "for (var i = 0; ; ) {} for (var i = 1; ; ) {} a.i = 1; for (let j = 0; ; ) {} f(j);",
     "ZEKAndroid_run: { var i = 0; while (true) {} } ZEKAndroid_run: { var i = 1; while (true) {} } a.i = 1;"
     " ZEKAndroid_run: { let j = 0; while (true) {} } f(j);"},
};

// A var lives in the whole function, so a scope block would hide it from the f(i) after the loop.
// When the name is declared already, the head turns into an assignment: `var i = 5` stays and the
// loop starts with `i = 0`, while j, new in the last loop, keeps its var. Only a real reference
// outside the loops calls for this: a.i is a property, and the var of another loop does not count
// by itself. The j in f(j) after a let head is a different variable, so that loop keeps its scope.
TEST(LoopsLowering, OutlivingVarHeads) { expect_rows(kOutlivingVarHeads, {lower_for_kotlin}); }

// A closure in the loop that names a `let` or `const` head binding sees one binding per
// iteration: a carrier holds the value between iterations.
const Case kPerIteration[] = {
    {"arrow in the body", "for (let i = 0; i < 3; i++) fns.push(() => i);",
     "ZEKAndroid_run: { let i = 0; let _i = i, _first = true; while (true) { let i = _i;"
     " if (_first) _first = false; else i++; if (!(i < 3)) break; fns.push(() => i); _i = i; } }"},
    {"continue copies back", "for (let i = 0; i < n; i++) { if (c) continue; f(() => i); }",
     "ZEKAndroid_run: { let i = 0; let _i = i, _first = true; while (true) { let i = _i;"
     " if (_first) _first = false; else i++; if (!(i < n)) break; if (c) { _i = i; continue; } f(() => i); _i = i; } }"},
    {"only captured declarators get carriers", "for (let i = 0, n = a.length; i < n; i++) g(function () { return i; });",
     "ZEKAndroid_run: { let i = 0, n = a.length; let _i = i, _first = true; while (true) { let i = _i;"
     " if (_first) _first = false; else i++; if (!(i < n)) break; g(function () { return i; }); _i = i; } }"},
    {"const head, no test or update", "for (const x = f(); ; ) { g(() => x); break; }",
     "ZEKAndroid_run: { const x = f(); let _x = x; while (true) { const x = _x; g(() => x); break; _x = x; } }"},
    {"closure in the update", "for (let i = 0; i < 3; fns.push(() => i), i++) {}",
     "ZEKAndroid_run: { let i = 0; let _i = i, _first = true; while (true) { let i = _i;"
     " if (_first) _first = false; else fns.push(() => i), i++; if (!(i < 3)) break; _i = i; } }"},
    {"closure in the test", "for (let i = 0; ok(() => i); ) i++;",
     "ZEKAndroid_run: { let i = 0; let _i = i; while (true) { let i = _i; if (!(ok(() => i))) break; i++; _i = i; } }"},
    {"carriers avoid the loop's names", "for (let i = 0, _i = 1, _first = 2; i < 2; i++) h(() => i + _i + _first);",
     "ZEKAndroid_run: { let i = 0, _i = 1, _first = 2; let _i1 = i, __i = _i, __first = _first, _first1 = true;"
     " while (true) { let i = _i1, _i = __i, _first = __first; if (_first1) _first1 = false; else i++;"
     " if (!(i < 2)) break; h(() => i + _i + _first); _i1 = i; __i = _i; __first = _first; } }"},
    {"pattern head", "for (let [a, b] = [0, 1]; a < 3; a++) h(() => b);",
     "ZEKAndroid_run: { let [a, b] = [0, 1]; let _b = b, _first = true; while (true) { let b = _b;"
     " if (_first) _first = false; else a++; if (!(a < 3)) break; h(() => b); _b = b; } }"},
    {"type annotation kept", "for (let i: number = 0; i < 3; i++) f(() => i);",
     "ZEKAndroid_run: { let i: number = 0; let _i: number = i, _first = true; while (true) { let i: number = _i;"
     " if (_first) _first = false; else i++; if (!(i < 3)) break; f(() => i); _i = i; } }"},
    {"class member", "for (let i = 0; i < 2; ) cs.push(class { m() { return i++; } });",
     "ZEKAndroid_run: { let i = 0; let _i = i; while (true) { let i = _i; if (!(i < 2)) break;"
     " cs.push(class { m() { return i++; } }); _i = i; } }"},
    {"object getter", "for (let i = 0; i < 2; ) os.push({ get v() { return i++; } });",
     "ZEKAndroid_run: { let i = 0; let _i = i; while (true) { let i = _i; if (!(i < 2)) break;"
     " os.push({ get v() { return i++; } }); _i = i; } }"},
    {"labelled loop keeps its label", "l: for (let i = 0; i < 2; i++) { if (a) continue l; f(() => i); }",
     "ZEKAndroid_run: { let i = 0; let _i = i, _first = true; l: while (true) { let i = _i;"
     " if (_first) _first = false; else i++; if (!(i < 2)) break; if (a) { _i = i; continue l; } f(() => i); _i = i; } }"},
    {"property names are no capture", "for (let i = 0; i < 3; i++) g(() => o.i, { i: 1 });",
     "ZEKAndroid_run: { let i = 0; while (i < 3) { g(() => o.i, { i: 1 }); i++; } }"},
    {"shorthand property is a capture", "for (let i = 0; i < 3; ) g(() => ({ i }));",
     "ZEKAndroid_run: { let i = 0; let _i = i; while (true) { let i = _i; if (!(i < 3)) break; g(() => ({ i })); _i = i; } }"},
    {"var head keeps the plain form", "for (var i = 0; i < 3; i++) fns.push(() => i);",
     "ZEKAndroid_run: { var i = 0; while (i < 3) { fns.push(() => i); i++; } }"},
    {"no closure keeps the plain form", "for (let i = 0; i < 3; i++) fns.push(i);",
     "ZEKAndroid_run: { let i = 0; while (i < 3) { fns.push(i); i++; } }"},
    {"a closure in the initialiser alone keeps the plain form", "for (let i = 0, f = () => i; i < 3; i++) g(i);",
     "ZEKAndroid_run: { let i = 0, f = () => i; while (i < 3) { g(i); i++; } }"},
    {"a closure in an inner loop names the outer head", "for (let i = 0; i < 2; i++) for (; j < 2; j++) h(() => i);",
     "ZEKAndroid_run: { let i = 0; let _i = i, _first = true; while (true) { let i = _i; if (_first) _first = false;"
     " else i++; if (!(i < 2)) break; while (j < 2) { h(() => i); j++; } _i = i; } }"},
    {"a closure after an inner loop", "for (let i = 0; i < 2; i++) { for (; j < i; j++) g(j); h(function () { return i; }); }",
     "ZEKAndroid_run: { let i = 0; let _i = i, _first = true; while (true) { let i = _i; if (_first) _first = false;"
     " else i++; if (!(i < 2)) break; while (j < i) { g(j); j++; } h(function () { return i; }); _i = i; } }"},
};

// In the first row, _i starts as 0. Round one makes a fresh i from it, clears the flag instead of
// running i++, passes the test, and stores 0 back after the closure is made. Round two makes
// another i from _i and only then raises it to 1, so the first closure still sees 0. After the
// round for 2, the new i becomes 3 and the test breaks out. Test and update must therefore sit
// inside the body, after the fresh binding: in the while head they could not reach it.
TEST(LoopsLowering, PerIterationBindings) { expect_rows(kPerIteration, {lower_for_kotlin}); }

// The per-iteration form as the Kotlin printer writes it: the carriers and the flag are
// variables of the run block, the fresh binding a variable of the loop body.
TEST(LoopsLowering, PerIterationBindingsInKotlin) {
  // The copy `_i = i` before the continue keeps the loop moving. Without it, a continue in the
  // round where i is 1 would leave _i at 0, the next round would raise its fresh i to 1 again, and
  // the loop would repeat that round for as long as c holds. The carrier and the fresh binding
  // take over the type annotation of the head, and the carrier and flag, one statement in the
  // lowered module, become two, as Kotlin declares one variable per var.
  const Case rows[] = {{"closure in the body", "for (let i: number = 0; i < 3; i++) { if (c) continue; fns.push(() => i); }",
                        "run {\n    var i: Number = 0\n    var _i: Number = i\n    var _first = true\n    while(true){\n"
                        "        var i: Number = _i\n        if (_first) _first = false\n        else i++\n"
                        "        if (!(i < 3)) break\n        if (c) {\n            _i = i\n            continue\n        }\n"
                        "        fns.push(fun() = i)\n        _i = i\n    }\n}\n"}};
  // The expected output is Kotlin, not the language of the source, so it is compared as text.
  expect_rows(rows, {lower_for_kotlin}, Road{.printer = pass_test::Printer::Kotlin, .want = Want::Text});
}

// A plain continue takes the update of the nearest loop, j++ inside and i++ outside. `continue
// outer` in the inner loop runs i++ instead, because it starts the next round of the outer loop.
// With j++ in its place, i would stay at 0, the inner loop would begin again from its own init,
// and the outer loop would never end.
const Case kPrinted[] = {
    {"nested loops: each continue gets its own update",
     "for (i = 0; i < 2; i++) { for (j = 0; j < 2; j++) { continue; } continue; }",
     "ZEKAndroid_run: {\n    i = 0;\n    while(i < 2){\n        ZEKAndroid_run: {\n            j = 0;\n"
     "            while(j < 2){\n                j++;\n                continue;\n                j++;\n            }\n"
     "        }\n        i++;\n        continue;\n        i++;\n    }\n}\n"},
    {"continue outer runs the update of outer",
     "outer: for (let i = 0; i < 3; i++) { for (let j = 0; j < 3; j++) { if (j == 1) continue outer; } }",
     "ZEKAndroid_run: {\n    let i = 0;\n    outer: while(i < 3){\n        ZEKAndroid_run: {\n            let j = 0;\n"
     "            while(j < 3){\n                if (j == 1) {\n                    i++;\n                    continue outer;\n"
     "                }\n                j++;\n            }\n        }\n        i++;\n    }\n}\n"},
};

TEST(LoopsLowering, NestedScopes) { expect_rows(kPrinted, {lower_for_kotlin}, Road{.want = Want::Text}); }

// The lowering has the same steps as for Kotlin; the scope label and the braces around the
// branches of an if are what differ. In the first row i is named nowhere outside its loop, so the
// var stays in a scope block, and the second loop has no initialiser and gets none.
TEST(LoopsLowering, Swift) {
  const Case rows[] = {{"swift", "for (var i = 0; i < 1; i++) {} for (; a; ) {}",
                        "ZEKiOS_do: { var i = 0; while (i < 1) { i++; } } while (a) {}"},
                       // Swift takes the branches of an if in braces only.
                       {"a binding per iteration", "for (let i = 0; i < 3; i++) fns.push(() => i);",
                        "ZEKiOS_do: { let i = 0; let _i = i, _first = true; while (true) { let i = _i;"
                        " if (_first) { _first = false; } else { i++; } if (!(i < 3)) { break; } fns.push(() => i);"
                        " _i = i; } }"}};
  expect_rows(rows, {[](ast::Module& m) { lower_loops(m.body, TargetLanguage::Swift); }});
}

// Kotlin and Swift are the targets this file lowers for; the three listed here must stop with an
// internal error instead of giving back a module that still holds its for loop.
TEST(LoopsLowering, OtherTargetsAbort) {
  HygieneHolder h;
  for (auto [target, name] : {std::pair{TargetLanguage::ArkTS, "ArkTS"}, std::pair{TargetLanguage::TypeScript, "TypeScript"},
                              std::pair{TargetLanguage::Cpp, "Cpp"}}) {
    // The head declares a variable, so lowering it would call for a scope block, whose label
    // depends on the target. Each target gets a module of its own, as the pass works in place.
    auto m = parse("for (let i = 0; ; ) {}");
    // The message is matched together with the name of the target, so an abort that reports
    // another target fails the test.
    expect_abort([&] { lower_loops(m.body, target); },
                 std::string("internal error: entered unreachable code: Unsupported target language: ") + name, name);
  }
}

TEST(LoopsLowering, Deterministic) {
  // The source joins a label, a declaring head, an endless inner loop and a continue that leaves
  // it for the outer one, so the compared output holds a scope block, a moved label and a copied
  // update.
  expect_deterministic("a: for (let i = 0; i < 3; i++) { for (;;) { if (x) continue a; } }",
                       [](ast::Module& m) { lower_loops(m.body, TargetLanguage::Kotlin); }, "loops");
}

// Nested scope blocks share one label, which JavaScript refuses: number them for the run.
std::string number_scope_labels(std::string text) {
  const std::string label(kKotlinScopeLabel);
  size_t n = 0;
  // Matching the label together with its colon finds the places where it is defined. Once a number
  // is put in, the text there reads `ZEKAndroid_run0:` and no longer matches, so going on from at
  // + 1 cannot find the same place twice. Numbers follow the order of the text: of two nested
  // blocks the outer one gets 0 and the inner one 1.
  for (size_t at = text.find(label + ":"); at != std::string::npos; at = text.find(label + ":", at + 1)) {
    std::string numbered = label + std::to_string(n++);
    // Replaces the label alone and leaves the colon behind the number. Renaming the definition is
    // enough as long as no break or continue names the scope label, which holds for the expected
    // outputs in this file.
    text.replace(at, label.size(), numbered);
  }
  return text;
}

// The source of each program is the reference for its lowered form, so no expected output is
// written down and the third field of a row goes unused. A program has to print what it is meant
// to prove, as a difference that never reaches console.log would go unnoticed.
TEST(LoopsLowering, SameOutputInNode) {
  // Some rows depend on when the binding is copied. Where the body assigns it, i goes 0 to 1 in
  // the body and 2 in the update, so the closures see 1, 3 and 5. Where the update makes the
  // closure, it captures the binding of the coming round and sees that body's i++ too: 3, 5, and
  // then 6, when the test fails before the body runs. The closure made in the initialiser keeps
  // naming the first i, which the loop never changes, so get() stays 0.
  const Case programs[] = {
      {"sum with continue", "let s = 0; for (let i = 0; i < 10; i++) { if (i % 3 == 0) continue; s += i; } console.log(s);", ""},
      {"continue outer",
       "outer: for (let i = 0; i < 3; i++) { for (let j = 0; j < 3; j++) { if (j == 1) continue outer; console.log(i, j); } }", ""},
      {"break outer", "outer: for (let i = 0; i < 3; i++) { for (let j = 0; j < 3; j++) { if (i * j == 2) break outer; console.log(i, j); } }", ""},
      {"braceless continue", "for (let i = 0; i < 5; i++) if (i == 2) continue; else console.log(i);", ""},
      {"label chain", "a: b: for (let i = 0; i < 4; i++) { if (i & 1) continue a; console.log(i); }", ""},
      {"switch continue", "for (let i = 0; i < 4; i++) { switch (i) { case 1: continue; default: console.log(i); } }", ""},
      {"inner do-while continue", "for (let i = 0; i < 3; i++) { let k = 0; do { k++; if (k < 2) continue; } while (k < 3); console.log(i, k); }", ""},
      {"comma update and effects",
       "function t(v) { console.log('t', v); return v; } for (var i = 0, j = 5; t(i < j); i++, j--) { if (i == 1) continue; console.log(i, j); }", ""},
      {"no init", "let i = 0; for (; i < 3; i++) { console.log(i); } console.log('end', i);", ""},
      {"init of an outer name", "let i; for (i = 10; i > 7; i--) { if (i == 9) continue; console.log(i); } console.log(i);", ""},
      {"continue in a labelled block", "for (let i = 0; i < 3; i++) { l: { if (i == 1) continue; console.log(i); } }", ""},
      // Closures made in the loop see the binding of their own iteration.
      {"closures per iteration", "const fs = []; for (let i = 0; i < 3; i++) fs.push(() => i); console.log(fs.map(f => f()));", ""},
      {"body assigns the binding",
       "const fs = []; for (let i = 0; i < 6; i++) { fs.push(() => i); i++; } console.log(fs.map(f => f()));", ""},
      {"closure sees later assignments of its iteration",
       "const fs = []; for (let i = 0; i < 3; i++) { fs.push(() => i); i += 10; i -= 10; } console.log(fs.map(f => f()));", ""},
      {"continue with closures",
       "const fs = []; for (let i = 0; i < 5; i++) { if (i % 2) continue; fs.push(() => i); } console.log(fs.map(f => f()));", ""},
      {"continue outer with closures in both loops",
       "const fs = []; outer: for (let i = 0; i < 3; i++) { for (let j = 0; j < 3; j++) { if (j == 2) continue outer;"
       " fs.push(() => i * 10 + j); } fs.push(() => -i); } console.log(fs.map(f => f()));", ""},
      {"label chain with closures",
       "const fs = []; a: b: for (let i = 0; i < 4; i++) { if (i & 1) continue a; fs.push(() => i); if (i == 2) break b; }"
       " console.log(fs.map(f => f()));", ""},
      {"several declarators",
       "const fs = []; for (let i = 0, j = 10, k = 'k'; i < 3; i++, j--) fs.push(() => [i, j, k].join()); console.log(fs.map(f => f()));", ""},
      {"update makes the closure",
       "const fs = []; for (let i = 0; i < 3; fs.push(() => i), i++) {} console.log(fs.map(f => f()));", ""},
      {"update closure sees the next body's assignment",
       "const fs = []; for (let i = 0; i < 6; fs.push(() => i), i++) { i++; } console.log(fs.map(f => f()));", ""},
      {"test makes the closure",
       "const fs = []; for (let i = 0; fs.push(() => i), i < 3; i++) {} console.log(fs.map(f => f()));", ""},
      {"initialiser closure keeps the first binding",
       "const fs = []; for (let i = 0, get = () => i; i < 3; i++) { fs.push(() => i + get()); } console.log(fs.map(f => f()));", ""},
      {"const head", "const fs = []; for (const o = { n: 0 }; o.n < 3; o.n++) fs.push(() => o.n); console.log(fs.map(f => f()));", ""},
      {"pattern head",
       "const fs = []; for (let [a, b] = [0, 5]; a < 3; a++, b++) fs.push(() => a + ':' + b); console.log(fs.map(f => f()));", ""},
      {"class member and getter",
       "const fs = []; for (let i = 0; i < 2; i++) { const C = class { m() { return i; } }; const o = { get v() { return i; } };"
       " fs.push(() => new C().m() + o.v); } console.log(fs.map(f => f()));", ""},
      {"names that look like carriers",
       "const fs = []; for (let i = 0, _i = 5; i < 2; i++, _i++) fs.push(() => i + _i); console.log(fs.map(f => f()));", ""},
      {"break leaves the last value", "const fs = []; for (let i = 0; ; i++) { fs.push(() => i); if (i == 2) break; } console.log(fs.map(f => f()));", ""},
      {"nested closures over both loops",
       "const fs = []; for (let i = 0; i < 2; i++) for (let j = 0; j < 2; j++) fs.push(() => () => i + '' + j);"
       " console.log(fs.map(f => f()()));", ""},
  };
  HygieneHolder h;
  // The three lists run in step: the same index in each belongs to one program, so a row must add
  // to all of them.
  std::vector<std::string> labels, before, after;
  for (const auto& p : programs) {
    auto m = parse(p.src);
    // Output for the Kotlin target can run in Node because the pass rewrites the module within the
    // source language: the scope is a labelled block until the Kotlin printer makes a run block of
    // it.
    lower_loops(m.body, TargetLanguage::Kotlin);
    labels.push_back(p.name);
    // This is the source as written, not a print of the parsed module, so a change of meaning made
    // by the parser or the printer shows up here as well as one made by the pass.
    before.emplace_back(p.src);
    after.push_back(number_scope_labels(print(m, false)));
  }
  expect_same_in_node(labels, before, after);
}

}  // namespace
}  // namespace zek::transforms
