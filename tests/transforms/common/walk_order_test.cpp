// The passes whose walk departs from the generic one: the dollar renamer and the two ArkTS
// helper passes never enter type-level syntax. Each row lists the identifiers the renamer
// reaches, in order.
#include <gtest/gtest.h>

#include <string>

#include "pass_test_support.h"
#include "transforms/common/dollar_idents.h"
#include "transforms/common/ets_imports.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

class RecordingRenamer : public DollarIdentRenamer {
 public:
  RecordingRenamer() : DollarIdentRenamer("__$") {}
  void visit_mut_ident(ast::Ident& n) override {
    if (!seen.empty()) seen += ' ';
    seen += n.sym.str();
    DollarIdentRenamer::visit_mut_ident(n);
  }
  std::string seen;
};

TEST(WalkOrder, DollarIdentRenamer) {
  HygieneHolder h;
  struct Case {
    const char* src;
    const char* want;
  } cases[] = {
      // The declared name comes before the first parameter; annotations are not entered.
      {"function f(a: T, b = 1): R { return a; }", "f a b a"},
      // Name, decorators, members, then the heritage expressions (type arguments skipped).
      {"@d class C<T extends U> extends B<V> implements I { m(p: P) {} q: Q = r; }", "C d m p q r B I"},
      {"enum E { A = x, B }", "E A x B"},
      {"let v: { k: K } = w as Y;", "v w"},
      {"import { a as b } from 'm'; export { b as c };", "b a b c"},
      {"o.p.q; l: for (;;) break l;", "o p q l l"},
      {"type T = { a: A }; interface I { b: B }", ""},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    RecordingRenamer r;
    for (auto& item : m.body) visit::visit_mut_with(item, r);
    EXPECT_EQ(r.seen, c.want) << c.src;
  }
}

class RecordingLiteralTyper : public EtsImportRewriter {
 public:
  void visit_mut_assign_pat(ast::AssignPat& n) override {
    seen += seen.empty() ? "" : " ";
    seen += n.left->is<ast::BindingIdent>() ? n.left->as<ast::BindingIdent>().id.sym.str() : "?";
    EtsImportRewriter::visit_mut_assign_pat(n);
  }
  std::string seen;
};

TEST(WalkOrder, EtsImportRewriter) {
  HygieneHolder h;
  struct Case {
    const char* src;
    const char* want;
  } cases[] = {
      // The left side, then the default value: a default holding an arrow with its own
      // defaulted parameter is reached after its owner.
      {"const g = (a = 1, b = (c = 2) => c) => b;", "a b c"},
      {"const [x = 1, [y = 2]] = z;", "x y"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    RecordingLiteralTyper r;
    for (auto& item : m.body) visit::visit_mut_with(item, r);
    EXPECT_EQ(r.seen, c.want) << c.src;
  }
}

}  // namespace
}  // namespace zek::transforms
