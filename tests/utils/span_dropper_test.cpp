// SpanDropper: every span of a subtree ends at no position, with the empty context unless
// contexts are kept; names, values and structure stay.
#include <gtest/gtest.h>

#include <string>

#include "ast/equality.h"
#include "utils/span_dropper.h"
#include "utils_test_support.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::utils;
using namespace zek::utils_test;

namespace {

// Counts the spans of a tree that are not lo 0, hi 0 with the wanted context.
struct SpanCheck : visit::Visit {
  HygieneContext want;
  int spans = 0;
  int wrong = 0;
  void visit_span(const SourceSpan& s) override {
    ++spans;
    if (s.lo.value != 0 || s.hi.value != 0 || s.ctxt != want) ++wrong;
  }
};

// Gives every span of a tree the context `ctxt`, keeping positions.
struct Mark : visit::VisitMut {
  HygieneContext ctxt;
  void visit_mut_span(SourceSpan& s) override { s.ctxt = ctxt; }
};

const char* kSource =
    "import d, { a as b } from 'm';\n"
    "export const [x, , ...y] = [1, 2, 3];\n"
    "function f<T>(p: T, { q = 1, ...r }: any): T { for (const k of p) { label: break label; } return p; }\n"
    "class C<U> extends D implements I { #p = 1; static s?: string; constructor(public z: number) { super(); }"
    " get g(): number { return this.#p; } static { f(1, {}); } }\n"
    "const e = <div a={1} {...o}><C.Sub/>text{`t${x}`}</div>;\n"
    "try { a?.b?.(c) } catch ({ message }) { throw new Error(message as string); }\n"
    "enum E { A = 1 }\n";

TEST(SpanDropper, DropsEverySpan) {
  Module m = parse_module(kSource, true);
  Module original = m;
  Mark mark;
  mark.ctxt = HygieneContext(7);
  mark.visit_mut_module(m);

  SpanDropper dropper;
  dropper.visit_mut_module(m);

  SpanCheck check;
  check.want = HygieneContext::empty();
  check.visit_module(m);
  EXPECT_GT(check.spans, 100);
  EXPECT_EQ(check.wrong, 0);
  EXPECT_TRUE(equals_ignoring_spans(m, original));
}

TEST(SpanDropper, KeepsContextsWhenAsked) {
  Module m = parse_module(kSource, true);
  Mark mark;
  mark.ctxt = HygieneContext(3);
  mark.visit_mut_module(m);

  SpanDropper dropper(true);
  dropper.visit_mut_module(m);

  SpanCheck check;
  check.want = HygieneContext(3);
  check.visit_module(m);
  EXPECT_GT(check.spans, 100);
  EXPECT_EQ(check.wrong, 0);
}

}  // namespace
