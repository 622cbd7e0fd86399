/*
 * Checks that calls of kiv_request and kiv.request without a type argument receive Any, while
 * calls that have one keep it. The first test runs the rewriter over a table and compares Kotlin
 * text; the second covers a very long expression and repeated runs.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/ext_api_requests.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

// Printed as Kotlin, the target that reads the added type argument.
const Row kRequestRows[] = {
    {"bare function", "kiv_request(o);", "kiv_request<Any>(o)\n"},
    {"member of kiv", "kiv.request(o);", "kiv.request<Any>(o)\n"},
    {"typed calls keep their type", "kiv_request<Res>(o); kiv.request<string>(o);",
     "kiv_request<Res>(o)\nkiv.request<String>(o)\n"},
    {"in initialisers and operands", "let a = 0 + kiv_request(o) + kiv.request(p);",
     "var a = 0 + kiv_request<Any>(o) + kiv.request<Any>(p)\n"},
    {"nested in arguments", "kiv.request(f(kiv_request(o)));", "kiv.request<Any>(f(kiv_request<Any>(o)))\n"},
    {"inside functions and methods", "function f() { return kiv_request(o); }",
     "fun f() {\n    return kiv_request<Any>(o)\n}\n"},
    {"other callees stay", "request(o); kiv.other(o); other.request(o); a.kiv.request(o);",
     "request(o)\nkiv.other(o)\nother.request(o)\na.kiv.request(o)\n"},
    {"optional calls are not request calls", "kiv?.request(o);", "kiv?.request(o)\n"},
    {"a call chain", "kiv.request(a).then(kiv.request(b));", "kiv.request<Any>(a).then(kiv.request<Any>(b))\n"},
};

// The callee must match exactly: "a.kiv.request" and the optional "kiv?.request" stay as they are.
// Matching calls are also found inside the arguments and callees of other calls.
TEST(ExtApiRequestRewriter, RequestCallsGetAny) {
  expect_rows(kRequestRows, {walk<ExtApiRequestRewriter>()}, Road{.printer = Printer::Kotlin, .want = Want::Text});
}

TEST(ExtApiRequestRewriter, LongChainsAndDeterminism) {
  HygieneHolder h;
  std::string src = "let a = 0";
  // Addition groups to the left, so these terms form a tree about 20000 levels deep, and a walk
  // that recursed once per level could exhaust the stack.
  for (int i = 0; i < 20000; ++i) src += " + kiv_request(o)";
  src += ";";
  auto m = parse(src);
  rewrite_ext_api_requests(m.body);
  std::string printed = print_kotlin(m);
  // A rewritten call prints as "kiv_request<Any>(o)", which does not contain the searched text, so
  // one missed call is enough to fail. The message shows only the first 200 characters of the long
  // output.
  EXPECT_EQ(printed.find("kiv_request(o)"), std::string::npos) << printed.substr(0, 200);
  expect_deterministic("kiv.request(a); function f() { kiv_request(b) }",
                       [](ast::Module& mod) { rewrite_ext_api_requests(mod.body); }, "determinism");
}

}  // namespace
}  // namespace zek::transforms
