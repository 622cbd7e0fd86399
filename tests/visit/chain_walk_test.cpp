// Operator, access and single-child chains: walked in one activation when the visitor keeps
// the default methods of Expr and of the links, with the calls of the recursive walk in the
// same order, and recursively (reaching every override) where it does not.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/visit/build_helpers.h"
#include "tests/support/run_on_stack.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;
using namespace zek::walk_test;

namespace {

using Trace = std::vector<std::string>;

Box<Expr> named(const char* name, uint32_t lo) { return bx(id(name, lo)); }
// Uses two positions, lo for the expression and lo + 1 for its operator, so neighbouring calls
// must be at least two apart, as bin(10) and bin(12) are.
Box<Expr> bin(uint32_t lo, Box<Expr> l, Box<Expr> r) {
  return bx(BinExpr{sp(lo), BinaryOperator::Add, sp(lo + 1), std::move(l), std::move(r)});
}

// ((a + (b + c)) + d) + (e + (f + (g + h))), a parenthesised chain on the left of another,
// and a chain whose leftmost operand is a call with a chain in its argument.
List<ModuleItem> mixed_chains() {
  List<ModuleItem> out;
  // The operands carry 1 to 8 in source order and the operators start at 10, so a number in the
  // trace tells exactly which node was visited.
  Box<Expr> left = bin(10, bin(12, named("a", 1), bin(14, named("b", 2), named("c", 3))), named("d", 4));
  Box<Expr> right = bin(16, named("e", 5), bin(18, named("f", 6), bin(20, named("g", 7), named("h", 8))));
  out.push_back(expr_item(bin(22, std::move(left), std::move(right))));
  Box<Expr> paren = bx(ParenExpr{sp(24), bin(26, named("x", 30), named("y", 31))});
  out.push_back(expr_item(bin(28, std::move(paren), named("z", 32))));
  // The argument p + q is a chain of its own. It has to be walked completely after the callee f
  // and before r, the right operand of the `+` around the call.
  CallExpr call{sp(34), CallTarget(named("f", 35)), {}, std::nullopt};
  call.args.push_back(ExprOrSpread{std::nullopt, bin(36, named("p", 38), named("q", 39))});
  out.push_back(expr_item(bin(40, bin(42, bx(std::move(call)), named("r", 44)), named("s", 45))));
  return out;
}

// Access chains of every kind of link, mixed: a!.b[c](d)?.f?.(g), then `new` of it, a tag, the
// type operators and parentheses around it, all on the left of a `+` whose right operand is a
// member access; a call of super and one of import on the left of accesses; and an access
// whose computed key holds a chain of its own.
List<ModuleItem> access_chains() {
  List<ModuleItem> out;
  // Built from the inside out: each line wraps what `e` held before. The numbers therefore grow
  // outwards, and the trace, which enters from the outside, shows them falling down to 201 before
  // it reaches `a`.
  Box<Expr> e = named("a", 200);
  e = bx(TsNonNullExpr{sp(201), std::move(e)});
  e = bx(MemberExpr{sp(202), std::move(e), MemberKey(id("b", 203))});
  e = bx(MemberExpr{sp(204), std::move(e), MemberKey(ComputedPropName{sp(205), named("c", 206)})});
  CallExpr call{sp(207), CallTarget(std::move(e)), {}, std::nullopt};
  call.args.push_back(ExprOrSpread{std::nullopt, named("d", 208)});
  e = bx(std::move(call));
  // An optional access has three spans, two on the chain expression and one on the member inside
  // it, and they are expected in the order 209, 210, 211.
  e = bx(OptChainExpr{sp(209), sp(210), Box<OptChainTarget>(OptChainTarget(MemberExpr{sp(211), std::move(e), MemberKey(id("f", 212))}))});
  // The argument is numbered below the spread and the type arguments on purpose of position only:
  // the trace wants 218 for the spread, then g with 216, then 217 for the type arguments.
  OptCall opt{sp(215), std::move(e), {}, targs(types("G"), 217)};
  opt.args.push_back(ExprOrSpread{sp(218), named("g", 216)});
  e = bx(OptChainExpr{sp(213), sp(214), Box<OptChainTarget>(OptChainTarget(std::move(opt)))});
  e = bx(NewExpr{sp(219), std::move(e), List<ExprOrSpread>{}, std::nullopt});
  e = bx(TaggedTpl{sp(220), std::move(e), std::nullopt, Box<Tpl>(Tpl{sp(221), {}, {}})});
  e = bx(TsAsExpr{sp(222), false, std::move(e), tref("U", 223)});
  e = bx(TsSatisfiesExpr{sp(224), std::move(e), tref("V", 225)});
  e = bx(TsInstantiation{sp(226), std::move(e), targs(types("W"), 227)});
  e = bx(TsTypeAssertion{sp(228), std::move(e), tref("X", 229)});
  e = bx(ParenExpr{sp(230), std::move(e)});
  e = bin(231, std::move(e), bx(MemberExpr{sp(233), named("x", 234), MemberKey(id("y", 235))}));
  out.push_back(expr_item(std::move(e)));
  // The callee here is `super`, which is not an expression, so the chain has to end at the call
  // with no further operand to go down to.
  CallExpr sup{sp(240), CallTarget(Super{sp(241)}), {}, std::nullopt};
  out.push_back(expr_item(bx(MemberExpr{sp(242), bx(std::move(sup)), MemberKey(id("s", 243))})));
  CallExpr imp{sp(244), CallTarget(Import{sp(245)}), {}, std::nullopt};
  imp.args.push_back(ExprOrSpread{std::nullopt, named("m", 246)});
  out.push_back(expr_item(bx(MemberExpr{sp(247), bx(std::move(imp)), MemberKey(id("then", 248))})));
  // The key k.l.n is a chain inside a link of another chain. It must be walked when the outer
  // link's key is due, after o and p, without disturbing what is still pending for the outer
  // chain.
  Box<Expr> key = bx(MemberExpr{sp(250), bx(MemberExpr{sp(251), named("k", 252), MemberKey(id("l", 253))}),
                                MemberKey(id("n", 254))});
  out.push_back(expr_item(bx(MemberExpr{sp(255), bx(MemberExpr{sp(256), named("o", 257), MemberKey(id("p", 258))}),
                                        MemberKey(ComputedPropName{sp(259), std::move(key)})})));
  return out;
}

// Calls nested through their first arguments, as a runtime helper applied to its own result
// makes them: o.f(o.f(o.f(g(x), y)<T>, z), w), the innermost with a spread first argument
// and the middle one with type arguments; and h(...k(u)(v), m(n)), whose first argument is a
// spread.
List<ModuleItem> first_arg_calls() {
  List<ModuleItem> out;
  // Takes four positions from lo on: the call, the member access, the object and the property. The
  // `f` of the call at 303 is thus reported with span@306.
  auto call = [](uint32_t lo, const char* obj, List<ExprOrSpread> args, Opt<Box<TsTypeParamInstantiation>> ta) {
    Box<Expr> callee = bx(MemberExpr{sp(lo + 1), named(obj, lo + 2), MemberKey(id("f", lo + 3))});
    return bx(CallExpr{sp(lo), CallTarget(std::move(callee)), std::move(args), std::move(ta)});
  };
  auto args = [](Opt<SourceSpan> spread, Box<Expr> first, Box<Expr> second) {
    List<ExprOrSpread> a;
    a.push_back(ExprOrSpread{spread, std::move(first)});
    a.push_back(ExprOrSpread{std::nullopt, std::move(second)});
    return a;
  };
  CallExpr g{sp(300), CallTarget(named("g", 301)), {}, std::nullopt};
  g.args.push_back(ExprOrSpread{std::nullopt, named("x", 302)});
  // The innermost call has a spread before its first argument, so span@307 must come between the
  // callee and the walk of g(x).
  Box<Expr> e = call(303, "o", args(sp(307), bx(std::move(g)), named("y", 308)), std::nullopt);
  // The type arguments follow the arguments in the walk, so T comes after z and before w, which
  // belongs to the next call out.
  e = call(309, "o", args(std::nullopt, std::move(e), named("z", 313)), targs(types("T"), 314));
  e = call(315, "o", args(std::nullopt, std::move(e), named("w", 319)), std::nullopt);
  out.push_back(expr_item(std::move(e)));
  CallExpr k{sp(320), CallTarget(named("k", 321)), {}, std::nullopt};
  k.args.push_back(ExprOrSpread{std::nullopt, named("u", 322)});
  // k(u)(v) is nested through its callee, while h holds it as a spread first argument, so the two
  // ways of nesting meet in one tree.
  CallExpr kv{sp(323), CallTarget(bx(std::move(k))), {}, std::nullopt};
  kv.args.push_back(ExprOrSpread{std::nullopt, named("v", 324)});
  CallExpr m{sp(325), CallTarget(named("m", 326)), {}, std::nullopt};
  m.args.push_back(ExprOrSpread{std::nullopt, named("n", 327)});
  CallExpr h{sp(328), CallTarget(named("h", 329)), args(sp(330), bx(std::move(kv)), bx(std::move(m))), std::nullopt};
  out.push_back(expr_item(bx(std::move(h))));
  return out;
}

// Spans with a position, as "span@N"; the statements around the chains have none.
void show(Trace& t, const SourceSpan& s) {
  if (!s.lo.is_dummy()) t.push_back("span@" + std::to_string(s.lo.value));
}

// Overrides only spans and identifiers: chains take the single-activation walk.
struct FlatMut : VisitMut {
  Trace t;
  void visit_mut_span(SourceSpan& s) override { show(t, s); }
  void visit_mut_ident(Ident& n) override {
    // The name is recorded before the children are walked, so each identifier shows up as its name
    // followed by its span, as in "a", "span@1".
    t.push_back(n.sym.to_string());
    visit_mut_children_with(n, *this);
  }
};
// Also overrides Expr and Stmt (walking their children): every chain is walked recursively.
struct NestedMut : FlatMut {
  // This override adds nothing to the trace. Its presence alone means the walk can no longer skip
  // the method, so each expression is reached through a nested call.
  void visit_mut_expr(Expr& e) override { visit_mut_children_with(e, *this); }
  void visit_mut_stmt(Stmt& e) override { visit_mut_children_with(e, *this); }
};

struct FlatRead : Visit {
  Trace t;
  void visit_span(const SourceSpan& s) override { show(t, s); }
  void visit_ident(const Ident& n) override {
    t.push_back(n.sym.to_string());
    visit_children_with(n, *this);
  }
};
struct NestedRead : FlatRead {
  void visit_expr(const Expr& e) override { visit_children_with(e, *this); }
  void visit_stmt(const Stmt& e) override { visit_children_with(e, *this); }
};

// A fold takes nodes by value and returns them. These methods return what they were given, so the
// trace can be compared with the other walkers and the resulting tree with its input.
struct FlatFold : Fold {
  Trace t;
  SourceSpan fold_span(SourceSpan s) override {
    show(t, s);
    return s;
  }
  Ident fold_ident(Ident n) override {
    t.push_back(n.sym.to_string());
    return fold_children_with(std::move(n), *this);
  }
};
struct NestedFold : FlatFold {
  Expr fold_expr(Expr e) override { return fold_children_with(std::move(e), *this); }
  Stmt fold_stmt(Stmt e) override { return fold_children_with(std::move(e), *this); }
};

// a = b = c ? d : e ? f : !((await (yield ++g!)))  and  if p q else if r L: while w x else M: @d
// and an if expression, whose branches are statements inside an expression.
List<ModuleItem> tail_chains() {
  List<ModuleItem> out;
  // Built from the innermost `g` outwards. Numbers do not always follow nesting: the non-null node
  // 113 lies inside the yield 114, so the trace wants 114 first.
  Box<Expr> inner = bx(TsConstAssertion{sp(116), named("g", 117)});
  inner = bx(UpdateExpr{sp(115), UpdateOperator::PlusPlus, true, std::move(inner)});
  inner = bx(YieldExpr{sp(114), bx(TsNonNullExpr{sp(113), std::move(inner)}), false});
  inner = bx(AwaitExpr{sp(112), std::move(inner)});
  inner = bx(UnaryExpr{sp(110), UnaryOperator::Bang, bx(ParenExpr{sp(111), std::move(inner)})});
  // The chain goes on through the alternative, the last child, so the test and the consequent of
  // each conditional are finished before the next link is entered.
  inner = bx(CondExpr{sp(104), named("c", 105), named("d", 106),
                      bx(CondExpr{sp(107), named("e", 108), named("f", 109), std::move(inner)})});
  inner = bx(AssignExpr{sp(102), AssignOperator::Assign, AssignLeft(Box<Pat>(Pat(BindingIdent{id("b", 103)}))),
                        std::move(inner)});
  out.push_back(expr_item(bx(AssignExpr{sp(100), AssignOperator::Assign,
                                        AssignLeft(Box<Pat>(Pat(BindingIdent{id("a", 101)}))), std::move(inner)})));
  Stmt loop = WhileStmt{sp(127), named("w", 128), Box<Stmt>(expr_stmt(named("x", 129)))};
  // Its contents are not expected in any trace: after the label M comes span@131 and then directly
  // span@140, with no 132, 133 or `dd`.
  Stmt opaque = DecoratorStmt{sp(132), {Decorator{sp(133), named("dd", 134)}}};
  Stmt else_if = IfStmt{sp(123), named("r", 124), Box<Stmt>(Stmt(LabeledStmt{sp(125), id("L", 126), Box<Stmt>(std::move(loop))})),
                        Box<Stmt>(Stmt(LabeledStmt{sp(130), id("M", 131), Box<Stmt>(std::move(opaque))}))};
  out.push_back(item(Stmt(IfStmt{sp(120), named("p", 121), Box<Stmt>(expr_stmt(named("q", 122))), Box<Stmt>(std::move(else_if))})));
  out.push_back(expr_item(bx(IfStmt{sp(140), named("s", 141), Box<Stmt>(expr_stmt(named("t", 142))),
                                    Box<Stmt>(expr_stmt(named("u", 143)))})));
  // for (; t;) for (x in y) for (z of w) with (o) do e while (dt)
  Stmt body = DoWhileStmt{sp(160), named("dt", 161), Box<Stmt>(expr_stmt(named("e", 162)))};
  body = WithStmt{sp(158), named("o", 159), Box<Stmt>(std::move(body))};
  body = ForOfStmt{sp(155), false, ForHead(Box<Pat>(Pat(BindingIdent{id("z", 156)}))), named("w", 157), Box<Stmt>(std::move(body))};
  body = ForInStmt{sp(152), ForHead(Box<Pat>(Pat(BindingIdent{id("x", 153)}))), named("y", 154), Box<Stmt>(std::move(body))};
  // The initialiser and the update are left out, so between the loop's own span and its body only
  // the test `t` is reported.
  out.push_back(item(Stmt(ForStmt{sp(150), std::nullopt, named("t", 151), std::nullopt, Box<Stmt>(std::move(body))})));
  return out;
}

// Runs six walkers over the same tree: changing, reading and folding, each once flat and once
// nested. All are held to the written list and not just to one another, since a mistake shared by
// the flat and nested walks would otherwise go unseen.
void expect_all_walks(const List<ModuleItem>& items, const Trace& want) {
  Trace flat_mut, nested_mut, flat_read, nested_read, flat_fold, nested_fold;
  {
    // The changing walkers get a copy, so that the later ones start from the original items.
    List<ModuleItem> copy = items;
    FlatMut v;
    visit_mut_with(copy, v);
    flat_mut = v.t;
  }
  {
    List<ModuleItem> copy = items;
    NestedMut v;
    visit_mut_with(copy, v);
    nested_mut = v.t;
  }
  {
    FlatRead v;
    visit_with(items, v);
    flat_read = v.t;
  }
  {
    NestedRead v;
    visit_with(items, v);
    nested_read = v.t;
  }
  {
    FlatFold v;
    // Beyond the trace, the folded tree must equal the input: a fold takes nodes apart and puts
    // them together again, and an operand lost or swapped on the way would show here.
    EXPECT_TRUE(fold_with(items, v) == items);
    flat_fold = v.t;
  }
  {
    NestedFold v;
    EXPECT_TRUE(fold_with(items, v) == items);
    nested_fold = v.t;
  }
  EXPECT_EQ(nested_mut, want);
  EXPECT_EQ(flat_mut, want);
  EXPECT_EQ(flat_read, want);
  EXPECT_EQ(nested_read, want);
  EXPECT_EQ(flat_fold, want);
  EXPECT_EQ(nested_fold, want);
}

TEST(ChainWalk, OperatorChainsKeepTheRecursiveCallOrder) {
  // An operator node reports its own span and its operator's span, then its left side, then its
  // right. The list starts with 22, 23 for the top `+`, 10, 11 and 12, 13 on the way down the
  // left, and only then the first operand `a`.
  expect_all_walks(mixed_chains(), {
      "span@22", "span@23", "span@10", "span@11", "span@12", "span@13", "a", "span@1", "span@14", "span@15", "b",
      "span@2",  "c",       "span@3",  "d",       "span@4",  "span@16", "span@17", "e", "span@5", "span@18",
      "span@19", "f",       "span@6",  "span@20", "span@21", "g",       "span@7",  "h", "span@8",
      "span@28", "span@29", "span@24", "span@26", "span@27", "x",       "span@30", "y", "span@31", "z", "span@32",
      "span@40", "span@41", "span@42", "span@43", "span@34", "f",       "span@35", "span@36", "span@37", "p",
      "span@38", "q",       "span@39", "r",       "span@44", "s",       "span@45"});
}

TEST(ChainWalk, AccessChainsKeepTheRecursiveCallOrder) {
  // The links are entered from the outside in, so their spans all come before `a`. What hangs on
  // each link, such as a key, an argument or a type, follows on the way back out, innermost link
  // first: b, c, d, f, g, G, then the types U to X.
  expect_all_walks(access_chains(), {
      "span@231", "span@232", "span@230", "span@228", "span@226", "span@224", "span@222", "span@220", "span@219",
      "span@213", "span@214", "span@215", "span@209", "span@210", "span@211", "span@207", "span@204", "span@202",
      "span@201", "a",        "span@200", "b",        "span@203", "span@205", "c",        "span@206", "d",
      "span@208", "f",        "span@212", "span@218", "g",        "span@216", "span@217", "G",        "span@221",
      "span@223", "U",        "span@225", "V",        "span@227", "W",        "span@229", "X",        "span@233",
      "x",        "span@234", "y",        "span@235",
      "span@242", "span@240", "span@241", "s",        "span@243",
      "span@247", "span@244", "span@245", "m",        "span@246", "then",     "span@248",
      "span@255", "span@256", "o",        "span@257", "p",        "span@258", "span@259", "span@250", "span@251",
      "k",        "span@252", "l",        "span@253", "n",        "span@254"});
}

TEST(ChainWalk, FirstArgumentCallsKeepTheRecursiveCallOrder) {
  // For each call the callee comes first, then the arguments, then the type arguments. The three
  // nested calls open at 315, 309 and 303, and their second arguments close them in the opposite
  // order: y, z, w.
  expect_all_walks(first_arg_calls(), {
      "span@315", "span@316", "o",        "span@317", "f",        "span@318", "span@309", "span@310", "o",
      "span@311", "f",        "span@312", "span@303", "span@304", "o",        "span@305", "f",        "span@306",
      "span@307", "span@300", "g",        "span@301", "x",        "span@302", "y",        "span@308", "z",
      "span@313", "span@314", "T",        "w",        "span@319",
      "span@328", "h",        "span@329", "span@330", "span@323", "span@320", "k",        "span@321", "u",
      "span@322", "v",        "span@324", "span@325", "m",        "span@326", "n",        "span@327"});
}

TEST(ChainWalk, SingleChildChainsKeepTheRecursiveCallOrder) {
  // These chains continue in their last child, so nothing is left to do on the way back and the
  // trace follows the source from left to right. An if statement used as an expression, at 140,
  // gives the same order as one used as a statement.
  expect_all_walks(tail_chains(), {
      "span@100", "a",        "span@101", "span@102", "b",        "span@103", "span@104", "c",        "span@105",
      "d",        "span@106", "span@107", "e",        "span@108", "f",        "span@109", "span@110", "span@111",
      "span@112", "span@114", "span@113", "span@115", "span@116", "g",        "span@117",
      "span@120", "p",        "span@121", "q",        "span@122", "span@123", "r",        "span@124", "span@125",
      "L",        "span@126", "span@127", "w",        "span@128", "x",        "span@129", "span@130", "M",
      "span@131",
      "span@140", "s",        "span@141", "t",        "span@142", "u",        "span@143",
      "span@150", "t",        "span@151", "span@152", "x",        "span@153", "y",        "span@154", "span@155",
      "z",        "span@156", "w",        "span@157", "span@158", "o",        "span@159", "span@160", "dt",
      "span@161", "e",        "span@162"});
}

// Enter and leave hooks: the single-activation walk runs them at the same points, in the
// same order, as a visitor whose Expr and Stmt methods run them around a recursive walk.
std::string where(const Expr& e) { return std::string(e.variant_name()); }
// Leaves the visit methods for Expr and Stmt alone and overrides only the hooks, so the chains
// still qualify for the walk in one activation.
struct HookedMut : FlatMut {
  void enter_expr(Expr& e) override { t.push_back("enter " + where(e)); }
  void leave_expr(Expr& e) override { t.push_back("leave " + where(e)); }
  void enter_stmt(Stmt&) override { t.push_back("enter stmt"); }
  void leave_stmt(Stmt&) override { t.push_back("leave stmt"); }
};
// The reference for HookedMut: it records the same texts around a recursive walk, so the call
// stack itself fixes where each "leave" belongs.
struct HookedByHand : FlatMut {
  void visit_mut_expr(Expr& e) override {
    t.push_back("enter " + where(e));
    visit_mut_children_with(e, *this);
    t.push_back("leave " + where(e));
  }
  void visit_mut_stmt(Stmt& s) override {
    t.push_back("enter stmt");
    visit_mut_children_with(s, *this);
    t.push_back("leave stmt");
  }
};

// Links whose own method the visitor overrides: each is walked by a nested call of that
// method, so a chain walked in one activation ends (and a new one starts) at such a link.
template <typename Base>
struct OwnLinks : Base {
  // Records the link and then walks its children, so the walk continues below an overridden link.
  // `this->t` is spelled out because the base is a template parameter and its members are not
  // found by plain name.
  template <typename N>
  void own(const char* what, N& n) {
    this->t.push_back(what);
    visit_mut_children_with(n, *this);
  }
  // The chosen kinds cover expressions and statements and are mixed with kinds that keep the
  // default method, so within one tree the walk has to switch between the two ways several times.
  void visit_mut_assign_expr(AssignExpr& n) override { own("assign", n); }
  void visit_mut_cond_expr(CondExpr& n) override { own("cond", n); }
  void visit_mut_paren_expr(ParenExpr& n) override { own("paren", n); }
  void visit_mut_if_stmt(IfStmt& n) override { own("if", n); }
  void visit_mut_while_stmt(WhileStmt& n) override { own("while", n); }
  void visit_mut_for_in_stmt(ForInStmt& n) override { own("for in", n); }
  void visit_mut_call_expr(CallExpr& n) override { own("call", n); }
  void visit_mut_opt_call(OptCall& n) override { own("optional call", n); }
  void visit_mut_ts_as_expr(TsAsExpr& n) override { own("as", n); }
};

template <typename Hooked, typename ByHand>
void expect_hooks_as_by_hand() {
  for (auto make : {mixed_chains, tail_chains, access_chains, first_arg_calls}) {
    // Each visitor gets a tree of its own, because both may change what they walk.
    List<ModuleItem> a = make(), b = make();
    Hooked hooked;
    ByHand by_hand;
    visit_mut_with(a, hooked);
    visit_mut_with(b, by_hand);
    EXPECT_EQ(hooked.t, by_hand.t);
    // Two empty traces would also be equal; this makes sure that the hooks and recorders really
    // ran.
    EXPECT_GT(hooked.t.size(), 40u);
  }
}

TEST(ChainWalk, HooksRunWhereARecursiveWalkRunsThem) {
  expect_hooks_as_by_hand<HookedMut, HookedByHand>();
  // Puts the same link overrides over both bases, so any difference in the traces comes from how
  // the hooks are run and not from the links.
  expect_hooks_as_by_hand<OwnLinks<HookedMut>, OwnLinks<HookedByHand>>();
}

// The same for the hooks of a reader.
struct HookedRead : FlatRead {
  void enter_expr(const Expr& e) override { t.push_back("enter " + where(e)); }
  void leave_expr(const Expr& e) override { t.push_back("leave " + where(e)); }
  void enter_stmt(const Stmt&) override { t.push_back("enter stmt"); }
  void leave_stmt(const Stmt&) override { t.push_back("leave stmt"); }
};
struct HookedReadByHand : FlatRead {
  void visit_expr(const Expr& e) override {
    t.push_back("enter " + where(e));
    visit_children_with(e, *this);
    t.push_back("leave " + where(e));
  }
  void visit_stmt(const Stmt& s) override {
    t.push_back("enter stmt");
    visit_children_with(s, *this);
    t.push_back("leave stmt");
  }
};
// A reader with methods of its own for two kinds of links, over either base.
template <class Base>
struct WithOwnReadLinks : Base {
  // Access chains and conditionals now break at each such link: the method is called, it walks the
  // children, and a new chain may start below it.
  void visit_member_expr(const MemberExpr& n) override {
    this->t.push_back("member");
    visit_children_with(n, *this);
  }
  void visit_cond_expr(const CondExpr& n) override {
    this->t.push_back("cond");
    visit_children_with(n, *this);
  }
};
using OwnReadLinks = WithOwnReadLinks<HookedRead>;
using OwnReadLinksByHand = WithOwnReadLinks<HookedReadByHand>;

TEST(ChainWalk, ReaderHooksRunWhereARecursiveWalkRunsThem) {
  // The visitors passed in serve as blanks: each tree is walked with new copies, so traces do not
  // pile up from one tree to the next.
  auto expect = [](auto hooked, auto by_hand) {
    for (auto make : {mixed_chains, tail_chains, access_chains, first_arg_calls}) {
      // One tree is enough for both walks here, as readers get it const.
      const List<ModuleItem> items = make();
      auto a = hooked;
      auto b = by_hand;
      visit_with(items, a);
      visit_with(items, b);
      EXPECT_EQ(a.t, b.t);
      EXPECT_GT(a.t.size(), 40u);
    }
  };
  expect(HookedRead{}, HookedReadByHand{});
  expect(OwnReadLinks{}, OwnReadLinksByHand{});
}

// A BinExpr override is called at every link of a chain, each call nested in the outer one.
TEST(ChainWalk, OverridingTheLinkMethodSeesEveryLinkNested) {
  struct Links : VisitMut {
    Trace t;
    void visit_mut_bin_expr(BinExpr& n) override {
      t.push_back("enter@" + std::to_string(n.span.lo.value));
      visit_mut_children_with(n, *this);
      t.push_back("leave@" + std::to_string(n.span.lo.value));
    }
    // Does not walk the identifier's children, and spans are not overridden either, so the trace
    // holds only names and the enter and leave marks.
    void visit_mut_ident(Ident& n) override { t.push_back(n.sym.to_string()); }
  } v;
  Box<Expr> chain = bin(1, bin(3, named("a", 0), named("b", 0)), bin(5, named("c", 0), named("d", 0)));
  v.visit_mut_expr(*chain);
  // enter@3 is closed before enter@5 opens, because the left operand is finished before the right
  // one starts, and both lie within the pair for 1. A walk that went past the override would lack
  // the inner pairs.
  EXPECT_EQ(v.t, (Trace{"enter@1", "enter@3", "a", "b", "leave@3", "enter@5", "c", "d", "leave@5", "leave@1"}));
}

// A rewriting override below a chain works on the nodes in place.
TEST(ChainWalk, RewritesInsideAChainLandInTheTree) {
  // Each visitor adds a different mark, so the final text shows that both ran, in which order, and
  // that each reached an identifier exactly once: a becomes a! and then a!?.
  struct Upper : VisitMut {
    void visit_mut_ident(Ident& n) override { n.sym = zek::Atom(n.sym.to_string() + "!"); }
  } mut;
  struct UpperFold : Fold {
    Ident fold_ident(Ident n) override {
      n.sym = zek::Atom(n.sym.to_string() + "?");
      return n;
    }
  } folder;
  Box<Expr> chain = bin(1, bin(3, named("a", 0), named("b", 0)), named("c", 0));
  mut.visit_mut_expr(*chain);
  // The fold takes the expression by value, so the changed tree is moved out of `chain` and has to
  // be looked at through `out` from here on.
  Expr out = folder.fold_expr(std::move(*chain));
  const BinExpr& top = out.as<BinExpr>();
  const BinExpr& inner = top.left->as<BinExpr>();
  EXPECT_EQ(inner.left->as<Ident>().sym, zek::Atom("a!?"));
  EXPECT_EQ(inner.right->as<Ident>().sym, zek::Atom("b!?"));
  EXPECT_EQ(top.right->as<Ident>().sym, zek::Atom("c!?"));
}

// On a stack of 8 MiB, 100000 links leave about 83 bytes for each, far too little for several
// nested calls per link. A walk that recursed along the chain would overflow.
constexpr int kLinks = 100000;
constexpr size_t kWorkerStack = 8u << 20;

// chain_name() uses the numeric value as an index, so its list of names must stay in this order.
enum class Chain {
  LeftOperators, RightOperators, UnaryAndParens, Assignments, ElseIf, Members, Calls, Optional, Access, FirstArguments
};

// One statement holding a chain of kLinks links, and the number of identifiers in it.
std::pair<List<ModuleItem>, long> long_chain(Chain kind) {
  List<ModuleItem> out;
  // Handled apart because the chain is made of statements, while the loop further down wraps one
  // expression again and again.
  if (kind == Chain::ElseIf) {
    Stmt s = expr_stmt(named("a", 1));
    for (int i = 0; i < kLinks; ++i) {
      s = IfStmt{sp(2), named("a", 1), Box<Stmt>(expr_stmt(named("a", 1))), Box<Stmt>(std::move(s))};
    }
    out.push_back(item(std::move(s)));
    // Each link adds two identifiers, its test and its first branch, and the innermost statement
    // adds one more: 200001.
    return {std::move(out), 2L * kLinks + 1};
  }
  Box<Expr> e = named("a", 1);
  for (int i = 0; i < kLinks; ++i) {
    switch (kind) {
      case Chain::LeftOperators:  // a + a + ... + a, nested to the left as the parser builds it
        e = bx(BinExpr{sp(2), BinaryOperator::Add, sp(3), std::move(e), named("a", 1)});
        break;
      case Chain::RightOperators:  // a ** a ** ... ** a
        e = bx(BinExpr{sp(2), BinaryOperator::Exp, sp(3), named("a", 1), std::move(e)});
        break;
      case Chain::UnaryAndParens:
        // The links alternate, with `!` on even turns and parentheses on odd ones, and neither
        // adds an identifier, so only the innermost `a` is counted.
        e = i % 2 ? bx(ParenExpr{sp(2), std::move(e)}) : bx(UnaryExpr{sp(2), UnaryOperator::Bang, std::move(e)});
        break;
      case Chain::Assignments:  // a = a = ... = a
        e = bx(AssignExpr{sp(2), AssignOperator::Assign, AssignLeft(Box<Pat>(bind("a"))), std::move(e)});
        break;
      case Chain::Members:  // a.a.a...
        e = bx(MemberExpr{sp(2), std::move(e), MemberKey(id("a", 1))});
        break;
      case Chain::Calls:  // a(a)(a)...
      {
        CallExpr c{sp(2), CallTarget(std::move(e)), {}, std::nullopt};
        c.args.push_back(ExprOrSpread{std::nullopt, named("a", 1)});
        e = bx(std::move(c));
        break;
      }
      case Chain::Optional:  // a?.a?.(a)?.a...
        // Odd turns add a member access and even turns a call. Both kinds bring exactly one
        // identifier, a property or an argument, so the general count of one per link holds.
        if (i % 2) {
          e = bx(OptChainExpr{sp(2), sp(3), Box<OptChainTarget>(OptChainTarget(MemberExpr{sp(2), std::move(e), MemberKey(id("a", 1))}))});
        } else {
          OptCall c{sp(2), std::move(e), {}, std::nullopt};
          c.args.push_back(ExprOrSpread{std::nullopt, named("a", 1)});
          e = bx(OptChainExpr{sp(2), sp(3), Box<OptChainTarget>(OptChainTarget(std::move(c)))});
        }
        break;
      case Chain::Access:  // (a!.a[a] as T + a)... each kind of link in turn
        // Of every five links, the computed access and the `+` add one identifier each and the
        // `as` link adds its type name, while the non-null and `new` links add none. The count
        // below depends on this mix.
        switch (i % 5) {
          case 0: e = bx(TsNonNullExpr{sp(2), std::move(e)}); break;
          case 1: e = bx(MemberExpr{sp(2), std::move(e), MemberKey(ComputedPropName{sp(3), named("a", 1)})}); break;
          case 2: e = bx(TsAsExpr{sp(2), false, std::move(e), tref("T")}); break;
          case 3: e = bx(BinExpr{sp(2), BinaryOperator::Add, sp(3), std::move(e), named("a", 1)}); break;
          default: e = bx(NewExpr{sp(2), std::move(e), std::nullopt, std::nullopt}); break;
        }
        break;
      case Chain::FirstArguments:  // o.f(o.f(...(a, a)..., a), a)
      {
        // Each link brings three identifiers: o, f and the second argument. The chain itself runs
        // through the first argument, not through the callee.
        Box<Expr> callee = bx(MemberExpr{sp(2), named("o", 1), MemberKey(id("f", 1))});
        CallExpr c{sp(2), CallTarget(std::move(callee)), {}, std::nullopt};
        c.args.push_back(ExprOrSpread{std::nullopt, std::move(e)});
        c.args.push_back(ExprOrSpread{std::nullopt, named("a", 1)});
        e = bx(std::move(c));
        break;
      }
      case Chain::ElseIf:
        break;
    }
  }
  // Most kinds give one identifier per link and the innermost one, 100001. Access gives 1 + 2 *
  // 100000 / 5 = 40001 here and reaches 60001 with its type names; the division is exact only
  // while kLinks is a multiple of five. FirstArguments gives 300001.
  long idents = kind == Chain::UnaryAndParens ? 1 : kind == Chain::Access ? 1 + 2L * kLinks / 5 : kLinks + 1L;
  if (kind == Chain::FirstArguments) idents = 3L * kLinks + 1;
  // The type names of the `as` links are identifiers too.
  if (kind == Chain::Access) idents += kLinks / 5;
  out.push_back(expr_item(std::move(e)));
  return {std::move(out), idents};
}

class LongChain : public ::testing::TestWithParam<Chain> {};

TEST_P(LongChain, DefaultWalksFitAWorkerStack) {
  // The tree is built on the ordinary stack; only the walks run on the limited one.
  auto [items, idents] = long_chain(GetParam());
  struct CountMut : VisitMut {
    long idents = 0;
    // Counting identifiers is the one thing overridden, so Expr, Stmt and all links keep their
    // default methods, which the walk in one activation requires.
    void visit_mut_ident(Ident&) override { ++idents; }
  };
  struct CountRead : Visit {
    long idents = 0;
    void visit_ident(const Ident&) override { ++idents; }
  };
  struct CountFold : Fold {
    long idents = 0;
    Ident fold_ident(Ident n) override {
      ++idents;
      return n;
    }
  };
  CountMut mut;
  CountRead read;
  CountFold fold;
  zek::testing::run_on_stack(kWorkerStack, [&] {
    visit_mut_with(items, mut);
    visit_with(items, read);
    // The fold consumes the items and its result is stored back in their place, so the size check
    // below looks at the folded tree.
    items = fold_with(std::move(items), fold);
  });
  // Finishing within the stack is not enough: the counts show that no part of the chain was
  // dropped or visited twice.
  EXPECT_EQ(mut.idents, idents);
  EXPECT_EQ(read.idents, idents);
  EXPECT_EQ(fold.idents, idents);
  EXPECT_EQ(items.size(), 1u);
}

// GoogleTest needs a distinct name of letters, digits or underscores for each parameter, and these
// appear in the test names in place of bare numbers.
std::string chain_name(const ::testing::TestParamInfo<Chain>& info) {
  static const char* const names[] = {"LeftOperators", "RightOperators", "UnaryAndParens", "Assignments", "ElseIf",
                                      "Members",       "Calls",          "Optional",       "Access", "FirstArguments"};
  return names[static_cast<int>(info.param)];
}

// A new kind of chain runs only if it is listed here as well as in the enum, the names and the
// builder.
INSTANTIATE_TEST_SUITE_P(Kinds, LongChain,
                         ::testing::Values(Chain::LeftOperators, Chain::RightOperators, Chain::UnaryAndParens,
                                           Chain::Assignments, Chain::ElseIf, Chain::Members, Chain::Calls,
                                           Chain::Optional, Chain::Access, Chain::FirstArguments),
                         chain_name);

}  // namespace
