// The lowerings whose walk departs from the generic one: the name-map renamer skips member
// properties, later parts of dotted type names and imported names; the loop body rewriter
// stays out of nested functions and classes; the compound-assignment and destructuring
// assignment lowerings never enter type-level syntax. Each row lists what the walk reaches,
// in order.
#include <gtest/gtest.h>

#include <string>

#include "pass_test_support.h"
#include "tests/support/walk_recording.h"
#include "transforms/common/destructuring_assign.h"
#include "transforms/common/for_in_of.h"
#include "transforms/common/ident_map.h"
#include "transforms/common/loops.h"
#include "transforms/common/object_rest_spread.h"
#include "transforms/common/operators.h"
#include "transforms/common/template_literals.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

struct Row {
  const char* src;
  const char* want;
};

void append(std::string& seen, std::string_view s) {
  if (!seen.empty()) seen += ' ';
  seen += s;
}

class RecordingRenamer : public IdentMapRenamer {
 public:
  explicit RecordingRenamer(const RenameMap& t) : IdentMapRenamer(t) {}
  visit::Flow enter_ident(ast::Ident& n) override {
    append(seen, n.sym.str());
    return IdentMapRenamer::enter_ident(n);
  }
  std::string seen;
};

TEST(LoweringWalks, IdentMapRenamer) {
  HygieneHolder h;
  const RenameMap table{{"x", "y"}};
  const Row rows[] = {
      {"o.p.q; o[k].r;", "o o"},
      {"let v: A.B.C<D> = w;", "v A D w"},
      {"import { a as b, c } from 'm';", "b c"},
      {"({ k: v, [c]: d });", "v c d"},
      {"class K extends L { m(p) { super.s; } }", "K p s L"},
  };
  for (const auto& r : rows) {
    auto m = parse(r.src);
    RecordingRenamer pass(table);
    for (auto& item : m.body) visit::visit_mut_with(item, pass);
    EXPECT_EQ(pass.seen, r.want) << r.src;
  }
}

// Statements the rewriter of one loop body reaches.
class RecordingBodyRewriter : public LoopBodyRewriter {
 public:
  using LoopBodyRewriter::LoopBodyRewriter;
  void enter_stmt(ast::Stmt& s) override {
    append(seen, s.variant_name());
    LoopBodyRewriter::enter_stmt(s);
  }
  std::string seen;
};

TEST(LoweringWalks, LoopBodyRewriter) {
  HygieneHolder h;
  const Row rows[] = {
      {"{ if (a) b(); }", "Block If Expr"},
      {"f(function () { g(); }); h(() => { i(); }); class C { m() { j(); } }", "Expr Expr Decl"},
      {"while (a) { continue; }", "While Block Continue"},
      {"switch (x) { case 1: y(); }", "Switch Expr"},
  };
  for (const auto& r : rows) {
    auto m = parse(r.src);
    ast::List<ast::Stmt> body;
    for (auto& item : m.body) body.push_back(std::move(item.as<ast::Stmt>()));
    ast::Stmt update = ast::Stmt(ast::EmptyStmt{SourceSpan()});
    RecordingBodyRewriter pass(update, {});
    pass.rewrite_stmts(body);
    EXPECT_EQ(pass.seen, r.want) << r.src;
  }
}

// Names reached, and where a type is met ("ann", "type"): it is never entered, so the type
// arguments inside it are not met.
template <typename Pass>
class RecordingExprs : public pass_test::RecordingTypes<Pass> {
 public:
  void enter_expr(ast::Expr& e) override {
    if (const auto* id = e.template get_if<ast::Ident>()) append(this->seen, id->sym.str());
    Pass::enter_expr(e);
  }
};

TEST(LoweringWalks, AssignmentLowerings) {
  HygieneHolder h;
  const Row rows[] = {
      {"let v: T<U> = w; function f(p: P<Q> = r): R<S> {}", "ann w ann r ann"},
      {"x = y as T<U>; type A = B<C>;", "y type"},
  };
  for (const auto& r : rows) {
    for (int which = 0; which < 2; ++which) {
      auto m = parse(r.src);
      std::string seen;
      if (which == 0) {
        RecordingExprs<OperatorAssignRewriter> pass;
        visit::prime_walk(pass);
        pass.visit_mut_module_items(m.body);
        seen = pass.seen;
      } else {
        RecordingExprs<DestructuringAssignLowering> pass;
        visit::prime_walk(pass);
        pass.visit_mut_module_items(m.body);
        seen = pass.seen;
      }
      EXPECT_EQ(seen, r.want) << r.src << (which == 0 ? " (compound)" : " (destructuring)");
    }
  }
}

// Which passes enter type-level syntax (the rows' words: see walk_recording.h).
template <typename Pass, typename... Args>
std::string types_reached(const char* src, Args... args) {
  auto m = parse(src);
  return pass_test::types_reached<Pass>(m, args...);
}

TEST(LoweringWalks, TypeLevelSyntax) {
  HygieneHolder h;
  const char* src = "let v: A<B> = w; f<C>(x);";
  // The loop lowering walks types (nothing there is a loop); the object rest and spread and
  // the template lowerings never enter them.
  EXPECT_EQ(types_reached<ForInOfLowering>(src), "ann type args type args type") << "for-in/of";
  EXPECT_EQ(types_reached<ObjectRestLowering>(src, ObjectRestSpreadOptions{}), "ann args") << "object rest";
  EXPECT_EQ(types_reached<ObjectSpreadLowering>(src, ObjectRestSpreadOptions{}), "ann args") << "object spread";
  EXPECT_EQ(types_reached<TemplateLiteralLowering>(src, true, true), "ann args") << "templates";
}

}  // namespace
}  // namespace zek::transforms
