// SelfReferenceFinder: optional chains on `this` or on a captured name, wherever they stand in
// a closure body, and nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/visit/build_helpers.h"
#include "utils/self_reference.h"

using namespace zek::ast;
using namespace zek::utils;
using namespace zek::walk_test;

namespace utils_self_reference_test {

// Builds `obj?.prop`. The object sits inside the member expression that the chain wraps, so nested
// calls give chains such as `x?.y?.z`.
Box<Expr> opt_member(Box<Expr> obj, const char* prop) {
  return bx(OptChainExpr{SourceSpan(), SourceSpan(),
                         Box<OptChainTarget>(OptChainTarget(MemberExpr{SourceSpan(), std::move(obj), MemberKey(id(prop))}))});
}
// Builds `callee?.()`, the other kind of chain target, which has a callee and no object.
Box<Expr> opt_call(Box<Expr> callee) {
  return bx(OptChainExpr{SourceSpan(), SourceSpan(),
                         Box<OptChainTarget>(OptChainTarget(OptCall{SourceSpan(), std::move(callee), {}, std::nullopt}))});
}
Box<Expr> this_expr() { return bx(ThisExpr{SourceSpan()}); }
Box<Expr> call(Box<Expr> callee, Box<Expr> arg) {
  CallExpr c{SourceSpan(), CallTarget(std::move(callee)), {}, std::nullopt};
  c.args.push_back(ExprOrSpread{std::nullopt, std::move(arg)});
  return bx(std::move(c));
}

// A single finder takes all the statements in turn, so a find in any of them decides the result.
// The names passed in also choose between looking for `this` and looking for identifiers.
bool finds(std::vector<std::string> names, List<Stmt> body) {
  SelfReferenceFinder finder(std::move(names));
  for (const Stmt& s : body) finder.visit_stmt(s);
  return finder.found();
}

List<Stmt> one(Box<Expr> e) {
  List<Stmt> out;
  out.push_back(expr_stmt(std::move(e)));
  return out;
}

struct Case {
  const char* name;
  std::vector<std::string> names;
  // A plain function pointer, which the lambdas convert to because they capture nothing; each call
  // builds a fresh tree.
  List<Stmt> (*body)();
  bool found;
};

// The table is a local static, built on first use, so it is ready both when the suite asks for its
// size and when a test looks up its case.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"ThisChainWithThis", {"this"}, [] { return one(opt_member(this_expr(), "x")); }, true},
      {"ThisChainWithSelf", {"a", "self"}, [] { return one(call(opt_member(this_expr(), "load"), ex("v"))); }, true},
      {"NamedChainInThisMode", {"this"}, [] { return one(opt_member(ex("a"), "x")); }, false},
      {"SelfIdentifierIsNotThis", {"self"}, [] { return one(opt_member(ex("self"), "x")); }, false},
      {"PlainMemberOnThis", {"this"},
       [] { return one(bx(MemberExpr{SourceSpan(), this_expr(), MemberKey(id("x"))})); }, false},
      {"CapturedName", {"a", "b"}, [] { return one(opt_member(ex("b"), "x")); }, true},
      {"ThisInNameMode", {"a", "b"}, [] { return one(opt_member(this_expr(), "x")); }, false},
      {"PlainMemberOnName", {"a"}, [] { return one(bx(MemberExpr{SourceSpan(), ex("a"), MemberKey(id("x"))})); },
       false},
      {"OptionalCallNeverCounts", {"a"}, [] { return one(opt_call(ex("a"))); }, false},
      {"ChainInsideOptionalCallArguments", {"a"},
       [] {
         // This is `f?.(a?.x)`. The outer optional call does not count itself, but its arguments
         // are still walked and the inner chain on a is found.
         OptCall c{SourceSpan(), ex("f"), {}, std::nullopt};
         c.args.push_back(ExprOrSpread{std::nullopt, opt_member(ex("a"), "x")});
         return one(bx(OptChainExpr{SourceSpan(), SourceSpan(), Box<OptChainTarget>(OptChainTarget(std::move(c)))}));
       },
       true},
      {"ComputedIndexIsNotTheObject", {"a"},
       [] {
         // In `c?.[a]` the captured name is the index while the object is c, so there is no match.
         return one(bx(OptChainExpr{SourceSpan(), SourceSpan(),
                                    Box<OptChainTarget>(OptChainTarget(MemberExpr{
                                        SourceSpan(), ex("c"), MemberKey(ComputedPropName{SourceSpan(), ex("a")})}))}));
       },
       false},
      {"ChainAsCallArgument", {"a"}, [] { return one(call(ex("f"), opt_member(ex("a"), "x"))); }, true},
      {"InnerChainOfTwo", {"x"}, [] { return one(opt_member(opt_member(ex("x"), "y"), "z")); }, true},
      {"EmptyNameList", {}, [] { return one(opt_member(ex("a"), "x")); }, false},
      {"EmptyBody", {"this"}, [] { return List<Stmt>{}; }, false},
      {"InsideArrowBody", {"a"},
       [] {
         ArrowExpr arrow;
         arrow.body = Box<ArrowBody>(ArrowBody(BlockStmt{SourceSpan(), one(opt_member(ex("a"), "x"))}));
         return one(bx(std::move(arrow)));
       },
       true},
      {"InsideClassMethodAndDefaultValue", {"this"},
       [] {
         // The chain is the default value in `m(v = this?.d)`. The walk does not stop at the
         // class, so a chain on the method's own `this` counts too.
         Param p{SourceSpan(), {}, Pat(AssignPat{SourceSpan(), Box<Pat>(bind("v")), opt_member(this_expr(), "d"), std::nullopt})};
         Class k;
         k.body.push_back(ClassMember(ClassMethod{.key = PropKey(id("m")), .function = fn({std::move(p)})}));
         List<Stmt> out;
         out.push_back(Stmt(Decl(ClassDecl{id("K"), false, Box<Class>(std::move(k))})));
         return out;
       },
       true},
      {"InsideJsxAttribute", {"a"},
       [] {
         // Builds `<div k={a?.x}>`, where the chain is reached through the attribute's expression
         // container.
         JSXOpeningElement open;
         open.name = JSXTagName(id("div"));
         open.attrs.push_back(JSXAttrItem(JSXAttr{SourceSpan(), JSXAttrKey(id("k")),
                                                  JSXAttrVal(JSXExprContainer{SourceSpan(), JSXExprBody(opt_member(ex("a"), "x"))})}));
         return one(bx(Box<JSXElement>(JSXElement{SourceSpan(), std::move(open), {}, std::nullopt})));
       },
       true},
      {"InsideDecoratorStatementIsNotSeen", {"a"},
       [] {
         // The same chain that counts elsewhere is not found here, because the walk does not enter
         // the decorators of this statement kind.
         List<Stmt> out;
         out.push_back(Stmt(DecoratorStmt{SourceSpan(), {Decorator{SourceSpan(), opt_member(ex("a"), "x")}}}));
         return out;
       },
       false},
  };
  return table;
}

class SelfReference : public ::testing::TestWithParam<size_t> {};

TEST_P(SelfReference, Finds) {
  const Case& c = cases()[GetParam()];
  EXPECT_EQ(finds(c.names, c.body()), c.found);
}

// Case names become part of the test names, so each must be unique and made of characters that
// googletest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, SelfReference, ::testing::Range<size_t>(0, cases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) { return std::string(cases()[info.param].name); });

// One matching entry is enough, as `self` beside x shows. Whole names are compared: thisx and
// selfish begin with the words but do not select the mode.
TEST(SelfReferenceMode, ThisOrSelfInTheNamesSelectsThisMode) {
  EXPECT_TRUE(SelfReferenceFinder({"x", "self"}).this_mode());
  EXPECT_TRUE(SelfReferenceFinder({"this"}).this_mode());
  EXPECT_FALSE(SelfReferenceFinder({"thisx", "selfish"}).this_mode());
}

// Once found, later statements are still walked, but no later optional chain is looked into.
TEST(SelfReferenceMode, LaterChainsReturnAtOnceAfterAFind) {
  // Both overrides count and then walk the children themselves; without that call the walk would
  // end at the node and the counts would say nothing about what lies below.
  struct Counting : SelfReferenceFinder {
    using SelfReferenceFinder::SelfReferenceFinder;
    int calls = 0, members = 0;
    void visit_call_expr(const CallExpr& n) override {
      ++calls;
      zek::visit::visit_children_with(n, *this);
    }
    void visit_member_expr(const MemberExpr& n) override {
      ++members;
      zek::visit::visit_children_with(n, *this);
    }
  } finder({"a"});
  List<Stmt> body = one(opt_member(ex("a"), "x"));
  // The second statement is `f(b?.y)`. Its call brings calls to 1, and entering its chain would
  // have raised members to 2.
  body.push_back(expr_stmt(call(ex("f"), opt_member(ex("b"), "y"))));
  for (const Stmt& s : body) finder.visit_stmt(s);
  EXPECT_TRUE(finder.found());
  EXPECT_EQ(finder.calls, 1);    // the second statement was walked
  EXPECT_EQ(finder.members, 1);  // but its optional chain was not looked into
}

}  // namespace
