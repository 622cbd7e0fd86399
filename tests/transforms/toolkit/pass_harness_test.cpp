// The pass harness itself: each step of the road (resolver, passes in order, fixer, printer)
// and the two readings of an expected text, and what a failing row reports.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/toolkit/build.h"

using namespace zek;
using namespace zek::ast;

namespace {

using pass_test::Marks;
using pass_test::Road;
using pass_test::Row;

// `a` becomes `b` (first pass), `b` becomes `c` (second pass): run in order, `a` ends as `c`.
void rename(Module& m, std::string_view from, std::string_view to) {
  struct Renamer : visit::VisitMut {
    Atom from, to;
    void visit_mut_ident(Ident& n) override {
      if (n.sym == from) n.sym = to;
    }
  } r;
  r.from = Atom(from);
  r.to = Atom(to);
  visit::visit_mut_with(m.body, r);
}

const Row kInOrder[] = {
    {"both passes", "a(b);", "c(c);"},
    {"untouched", "d;", "d;"},
};

TEST(PassHarness, PassesRunInOrder) {
  pass_test::expect_rows(kInOrder, {[](Module& m) { rename(m, "a", "b"); }, [](Module& m) { rename(m, "b", "c"); }});
}

// The expected source is compared as printed, so its spelling of literals and spacing do
// not count; an exact text is compared as it stands.
TEST(PassHarness, SourceAndTextReadings) {
  auto to_generated_string = [](Module& m) {
    m.body.clear();
    m.body.push_back(tk::item(tk::expr_stmt(SourceSpan(), tk::str_expr({.span = SourceSpan(), .value = "y"}))));
  };
  const Row source[] = {{"quotes and spacing", "0;", "  'y'  ;"}};
  pass_test::expect_rows(source, {to_generated_string});
  const Row text[] = {{"printed text", "0;", "\"y\";\n"}};
  pass_test::expect_rows(text, {to_generated_string}, Road{.want = pass_test::Want::Text});
}

// Names no scope declares carry the unresolved mark the pass is given.
TEST(PassHarness, ResolverRunsFirstWithTheMarksThePassesGet) {
  const Row rows[] = {{"free and declared names", "let x = 1; x + y;", "let x = 1; x + free_y;"}};
  pass_test::expect_rows(rows,
                         {[](Module& m, const Marks& marks) {
                           struct Marker : visit::VisitMut {
                             HygieneMark unresolved;
                             void visit_mut_ident(Ident& n) override {
                               if (n.span.ctxt.outer() == unresolved) n.sym = Atom("free_" + std::string(n.sym.str()));
                             }
                           } marker;
                           marker.unresolved = marks.unresolved;
                           visit::visit_mut_with(m.body, marker);
                         }},
                         Road{.resolve = true});
}

// A tree built without parentheses prints with them once the fixer has run.
TEST(PassHarness, FixerRunsAfterThePasses) {
  auto product_of_sum = [](Module& m) {
    SourceSpan s;
    auto sum = tk::bin({.span = s,
                        .op = BinaryOperator::Add,
                        .left = tk::ident_expr({.span = s, .name = "a"}),
                        .right = tk::ident_expr({.span = s, .name = "b"})});
    m.body.clear();
    m.body.push_back(tk::item(tk::expr_stmt(
        s, tk::bin({.span = s, .op = BinaryOperator::Mul, .left = std::move(sum), .right = tk::ident_expr({.span = s, .name = "c"})}))));
  };
  const Row fixed[] = {{"fixed", "0;", "(a + b) * c;\n"}};
  pass_test::expect_rows(fixed, {product_of_sum}, Road{.fixer = true, .want = pass_test::Want::Text});
  const Row unfixed[] = {{"as built", "0;", "a + b * c;\n"}};
  pass_test::expect_rows(unfixed, {product_of_sum}, Road{.want = pass_test::Want::Text});
}

TEST(PassHarness, KotlinPrinter) {
  const Row rows[] = {{"declaration", "let a = 1;", "var a = 1\n"}};
  pass_test::expect_rows(rows, {}, Road{.printer = pass_test::Printer::Kotlin, .want = pass_test::Want::Text});
}

// A failing row names itself and its source and shows both texts with a line diff.
TEST(PassHarness, AFailingRowShowsBothTexts) {
  const Row rows[] = {{"the row's name", "if (a) { b; }", "if (a) { c; }"}};
  EXPECT_NONFATAL_FAILURE(pass_test::expect_rows(rows, {}), "the row's name");
  EXPECT_NONFATAL_FAILURE(pass_test::expect_rows(rows, {}), "source: if (a) { b; }");
  EXPECT_NONFATAL_FAILURE(pass_test::expect_rows(rows, {}), "-    b;");
  EXPECT_NONFATAL_FAILURE(pass_test::expect_rows(rows, {}), "+    c;");
}

}  // namespace
