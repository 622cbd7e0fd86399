#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_run_support.h"
#include "pass_test_support.h"
#include "transforms/common/loops.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;
using ast::TargetLanguage;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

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

TEST(LoopsLowering, Kotlin) {
  HygieneHolder h;
  for (const auto& c : kKotlin) {
    auto m = parse(c.src);
    lower_loops(m.body, TargetLanguage::Kotlin);
    expect_module(m, c.want, c.name);
  }
}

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

TEST(LoopsLowering, NestedScopes) {
  HygieneHolder h;
  for (const auto& c : kPrinted) {
    auto m = parse(c.src);
    lower_loops(m.body, TargetLanguage::Kotlin);
    expect_printed(m, c.want, c.name);
  }
}

TEST(LoopsLowering, Swift) {
  HygieneHolder h;
  auto m = parse("for (var i = 0; i < 1; i++) {} for (; a; ) {}");
  lower_loops(m.body, TargetLanguage::Swift);
  expect_module(m, "ZEKiOS_do: { var i = 0; while (i < 1) { i++; } } while (a) {}", "swift");
}

TEST(LoopsLowering, OtherTargetsAbort) {
  HygieneHolder h;
  for (auto [target, name] : {std::pair{TargetLanguage::ArkTS, "ArkTS"}, std::pair{TargetLanguage::TypeScript, "TypeScript"},
                              std::pair{TargetLanguage::Cpp, "Cpp"}}) {
    auto m = parse("for (let i = 0; ; ) {}");
    expect_abort([&] { lower_loops(m.body, target); },
                 std::string("internal error: entered unreachable code: Unsupported target language: ") + name, name);
  }
}

TEST(LoopsLowering, Deterministic) {
  expect_deterministic("a: for (let i = 0; i < 3; i++) { for (;;) { if (x) continue a; } }",
                       [](ast::Module& m) { lower_loops(m.body, TargetLanguage::Kotlin); }, "loops");
}

// Nested scope blocks share one label, which JavaScript refuses: number them for the run.
std::string number_scope_labels(std::string text) {
  const std::string label(kKotlinScopeLabel);
  size_t n = 0;
  for (size_t at = text.find(label + ":"); at != std::string::npos; at = text.find(label + ":", at + 1)) {
    std::string numbered = label + std::to_string(n++);
    text.replace(at, label.size(), numbered);
  }
  return text;
}

TEST(LoopsLowering, SameOutputInNode) {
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
  };
  HygieneHolder h;
  std::vector<std::string> labels, before, after;
  for (const auto& p : programs) {
    auto m = parse(p.src);
    lower_loops(m.body, TargetLanguage::Kotlin);
    labels.push_back(p.name);
    before.push_back(p.src);
    after.push_back(number_scope_labels(print(m, false)));
  }
  expect_same_in_node(labels, before, after);
}

}  // namespace
}  // namespace zek::transforms
