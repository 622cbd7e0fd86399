// A pass that names the kinds its hooks act on (kEnterExprKinds and its siblings) sees its
// hooks called for those kinds only, and the walk leaves out the leaves no hook or overridden
// method wants. Each row's visitor declares kinds; its reference declares none and returns
// early in the hook for the other kinds. Both must see the same calls and leave the same
// tree (the declared kinds honoured by a walk that knows the visitor's type, the reference
// entered with its type and through its interface); a hook that replaces its node is
// called by the kind the node has when the hook is due.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/source_files.h"
#include "parser/entries.h"
#include "tests/support/run_on_stack.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;

namespace {

using Trace = std::vector<std::string>;

std::string at(const SourceSpan& s) { return "@" + std::to_string(s.lo.value); }

template <typename N>
std::string note(const char* hook, const N& n) {
  return std::string(hook) + "|" + std::string(n.variant_name());
}

// A visitor whose hooks note every call; with Declared the kinds are given as members,
// without it each hook returns early for the kinds outside them. Identifiers are noted too,
// so that a leaf the walk leaves out is seen to have been left out rightly.
template <std::uint64_t EnterE, std::uint64_t LeaveE, std::uint64_t EnterS, std::uint64_t LeaveS>
struct Declared : VisitMut {
  static constexpr std::uint64_t kEnterExprKinds = EnterE;
  static constexpr std::uint64_t kLeaveExprKinds = LeaveE;
  static constexpr std::uint64_t kEnterStmtKinds = EnterS;
  static constexpr std::uint64_t kLeaveStmtKinds = LeaveS;
  Trace t;
  void enter_expr(Expr& e) override { t.push_back(note("enter_expr", e)); }
  void leave_expr(Expr& e) override { t.push_back(note("leave_expr", e)); }
  void enter_stmt(Stmt& s) override { t.push_back(note("enter_stmt", s)); }
  void leave_stmt(Stmt& s) override { t.push_back(note("leave_stmt", s)); }
};
template <std::uint64_t EnterE, std::uint64_t LeaveE, std::uint64_t EnterS, std::uint64_t LeaveS>
struct Filtered : VisitMut {
  Trace t;
  static bool in(std::uint64_t kinds, auto& n) { return kinds >> static_cast<unsigned>(n.kind()) & 1u; }
  void enter_expr(Expr& e) override {
    if (in(EnterE, e)) t.push_back(note("enter_expr", e));
  }
  void leave_expr(Expr& e) override {
    if (in(LeaveE, e)) t.push_back(note("leave_expr", e));
  }
  void enter_stmt(Stmt& s) override {
    if (in(EnterS, s)) t.push_back(note("enter_stmt", s));
  }
  void leave_stmt(Stmt& s) override {
    if (in(LeaveS, s)) t.push_back(note("leave_stmt", s));
  }
};

// Only enter_expr overridden (the other hooks kept), with a method of a leaf overridden too.
template <std::uint64_t EnterE>
struct EnterOnly : VisitMut {
  static constexpr std::uint64_t kEnterExprKinds = EnterE;
  Trace t;
  void enter_expr(Expr& e) override { t.push_back(note("enter_expr", e)); }
  void visit_mut_this_expr(ThisExpr& n) override { t.push_back("this" + at(n.span)); }
};
template <std::uint64_t EnterE>
struct EnterOnlyFiltered : VisitMut {
  Trace t;
  void enter_expr(Expr& e) override {
    if (EnterE >> static_cast<unsigned>(e.kind()) & 1u) t.push_back(note("enter_expr", e));
  }
  void visit_mut_this_expr(ThisExpr& n) override { t.push_back("this" + at(n.span)); }
};

// Unwraps parentheses on entry (the node then holds the inner expression, which is walked)
// and turns identifiers named `x` into `this` on leaving.
struct Rewrites : VisitMut {
  static constexpr std::uint64_t kEnterExprKinds = kinds_of<Expr, ParenExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = kinds_of<Expr, Ident, ThisExpr>();
  Trace t;
  void enter_expr(Expr& e) override {
    t.push_back(note("enter_expr", e));
    if (auto* p = e.get_if<ParenExpr>()) e = p->expr.take();
  }
  void leave_expr(Expr& e) override {
    t.push_back(note("leave_expr", e));
    if (auto* i = e.get_if<Ident>(); i && i->sym == zek::Atom("x")) e = Expr(ThisExpr{i->span});
  }
};
struct RewritesFiltered : VisitMut {
  Trace t;
  void enter_expr(Expr& e) override {
    if (!e.is<ParenExpr>()) return;
    t.push_back(note("enter_expr", e));
    e = e.as<ParenExpr>().expr.take();
  }
  void leave_expr(Expr& e) override {
    if (!e.is<Ident>() && !e.is<ThisExpr>()) return;
    t.push_back(note("leave_expr", e));
    if (auto* i = e.get_if<Ident>(); i && i->sym == zek::Atom("x")) e = Expr(ThisExpr{i->span});
  }
};

// Wraps each call of `f` on entry in a negation, calling `g` instead (so the call met again
// inside is left alone): the node the walk goes on with is then of a kind that continues in
// place, decided after the hook. Notes the negations on leaving.
bool wrap_call_of_f(Expr& e) {
  auto* call = e.get_if<CallExpr>();
  if (!call || !call->callee.is<Box<Expr>>()) return false;
  auto* name = call->callee.as<Box<Expr>>()->get_if<Ident>();
  if (!name || name->sym != zek::Atom("f")) return false;
  name->sym = zek::Atom("g");
  const SourceSpan span = call->span;
  e = Expr(UnaryExpr{span, UnaryOperator::Bang, Box<Expr>(std::move(e))});
  return true;
}
struct Wraps : VisitMut {
  static constexpr std::uint64_t kEnterExprKinds = kinds_of<Expr, CallExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = kinds_of<Expr, UnaryExpr>();
  Trace t;
  void enter_expr(Expr& e) override {
    t.push_back(note("enter_expr", e));
    if (wrap_call_of_f(e)) t.push_back("wrapped");
  }
  void leave_expr(Expr& e) override { t.push_back(note("leave_expr", e)); }
};
struct WrapsFiltered : VisitMut {
  Trace t;
  void enter_expr(Expr& e) override {
    if (!e.is<CallExpr>()) return;
    t.push_back(note("enter_expr", e));
    if (wrap_call_of_f(e)) t.push_back("wrapped");
  }
  void leave_expr(Expr& e) override {
    if (e.is<UnaryExpr>()) t.push_back(note("leave_expr", e));
  }
};

constexpr const char* kSource = R"(
import def, { a as b } from "./m";
label: for (const x of [1, 2n, /re/g, `t${a}u${(x)}v`, null, true]) { if (((x))) break label; else continue; }
class K<T> extends def { #p = 1; m(y?: bigint) { return this.#p + super.m(y) + x + (x + (x)); } }
function f(q: any = new.target, ...rest: unknown[]): void { debugger; ; while (x) do x--; while (!x); }
const o = { k: 1, [x]: (3), get g() { return this; }, m() { return x ? (x) : x = y = (z); } };
let v = o as any, w = a + b + c + (d + e + (x)), n = new K<string>(x);
try { f(x); } catch { throw x; } finally { }
switch (v) { case x: break; default: x; }
x = !(y = -(z = ~(w = a = b = (c = void (d = e = await f)))));
if (a) x; else if (b) y; else while (c) if (d) z; else if (e) w; else for (;;) do if (f) v; else u; while (g);
)";

Module parse(const char* text) {
  static zek::SourceFileMap map;
  auto file = map.new_source_file(zek::SourceName::anon(), text);
  std::vector<zek::parser::Error> errors;
  auto m = zek::parser::parse_module_source(**file, zek::parser::SourceSyntax::typescript(), 9, nullptr, errors);
  EXPECT_TRUE(m.has_value());
  for (const auto& e : errors) ADD_FAILURE() << e.message() << " at " << e.span().lo.value;
  return m ? std::move(*m) : Module{};
}

struct Outcome {
  Trace trace;
  Module tree;
};

template <typename V>
Outcome walk(const Module& original, bool typed) {
  V v;
  Module m = original;
  if (typed) visit_mut_with(m, v);
  else visit_mut_with(m, static_cast<VisitMut&>(v));
  EXPECT_FALSE(v.walk_too_deep());
  return {v.t, std::move(m)};
}

struct Row {
  const char* name;
  std::function<Outcome(const Module&, bool)> declared, filtered;
};
template <typename D, typename F>
Row row(const char* name) {
  return Row{name, [](const Module& m, bool typed) { return walk<D>(m, typed); },
             [](const Module& m, bool typed) { return walk<F>(m, typed); }};
}

// The declared visitor's typed walk against the reference: the filtered visitor through its
// interface, where every hook is called and every leaf walked. Returns the reference.
Outcome expect_as_reference(const Row& r, const Module& m) {
  SCOPED_TRACE(r.name);
  Outcome want = r.filtered(m, false);
  const Outcome got = r.declared(m, true);
  EXPECT_EQ(got.trace, want.trace);
  EXPECT_TRUE(got.tree == want.tree);
  EXPECT_EQ(r.filtered(m, true).trace, want.trace);
  return want;
}

constexpr std::uint64_t kAll = ~std::uint64_t(0);
constexpr std::uint64_t kNone = 0;
constexpr std::uint64_t kCalls = kinds_of<Expr, CallExpr, NewExpr>();
constexpr std::uint64_t kBins = kinds_of<Expr, BinExpr, ParenExpr>();
constexpr std::uint64_t kLeaves = kinds_of<Expr, Ident, Lit, ThisExpr>();
constexpr std::uint64_t kLoops = kinds_of<Stmt, ForOfStmt, WhileStmt, DoWhileStmt, IfStmt>();
constexpr std::uint64_t kJumps = kinds_of<Stmt, BreakStmt, ContinueStmt, EmptyStmt, DebuggerStmt>();
// Some links of the single-child chains (x = !(y = ...), else-if) and not others.
constexpr std::uint64_t kAssigns = kinds_of<Expr, AssignExpr, ParenExpr>();
constexpr std::uint64_t kIfs = kinds_of<Stmt, IfStmt, ForStmt>();

TEST(HookKinds, AHookIsCalledForTheKindsItNames) {
  const Row rows[] = {
      row<Declared<kCalls, kNone, kNone, kNone>, Filtered<kCalls, kNone, kNone, kNone>>("enter calls"),
      row<Declared<kNone, kBins, kNone, kNone>, Filtered<kNone, kBins, kNone, kNone>>("leave operators"),
      row<Declared<kCalls, kBins, kNone, kNone>, Filtered<kCalls, kBins, kNone, kNone>>("enter and leave differ"),
      row<Declared<kLeaves, kLeaves, kNone, kNone>, Filtered<kLeaves, kLeaves, kNone, kNone>>("leaves wanted"),
      row<Declared<kNone, kNone, kLoops, kJumps>, Filtered<kNone, kNone, kLoops, kJumps>>("statements"),
      row<Declared<kNone, kNone, kJumps, kNone>, Filtered<kNone, kNone, kJumps, kNone>>("leaf statements"),
      row<Declared<kNone, kAssigns, kNone, kIfs>, Filtered<kNone, kAssigns, kNone, kIfs>>("leave some links of a chain"),
      row<Declared<kAssigns, kAssigns, kIfs, kIfs>, Filtered<kAssigns, kAssigns, kIfs, kIfs>>("enter and leave some links"),
      row<Declared<kAll, kAll, kAll, kAll>, Filtered<kAll, kAll, kAll, kAll>>("every kind"),
      row<Declared<kNone, kNone, kNone, kNone>, Filtered<kNone, kNone, kNone, kNone>>("no kind"),
      row<EnterOnly<kBins>, EnterOnlyFiltered<kBins>>("one hook and a leaf method"),
      row<Rewrites, RewritesFiltered>("hooks that replace their node"),
      row<Wraps, WrapsFiltered>("an enter hook that puts its node inside one that continues in place"),
  };
  const Module m = parse(kSource);
  for (const Row& r : rows) expect_as_reference(r, m);
}

// Links that go on in place (conditions, negations, parentheses) among kinds that do not
// (calls, assignments), as a simplifier's leave hook wants them; loops without their ifs. A
// link no hook wants is walked where it is met, and a wanted link below it starts a chain.
constexpr std::uint64_t kFolded = kinds_of<Expr, CondExpr, UnaryExpr, ParenExpr, BinExpr, MemberExpr, SeqExpr>();
constexpr std::uint64_t kLoopsOnly = kinds_of<Stmt, WhileStmt, DoWhileStmt, ForOfStmt>();
constexpr const char* kChainSource = R"(
q = a ? b : c ? (d ? e : !f) : g = h(i ? j : (k, !l)), m = n ? !o : p.q, r = await (s ? t : u);
x = y = !(z = -(w = (v ? !(u = t) : s)));
while (a) if (b) while (c) do if (d) e; else while (f) g; while (h); else for (;;) while (i) j;
)";

TEST(HookKinds, AHookIsCalledForLinksBelowLinksItDoesNotWant) {
  const Row rows[] = {
      row<Declared<kNone, kFolded, kNone, kLoopsOnly>, Filtered<kNone, kFolded, kNone, kLoopsOnly>>("leave"),
      row<Declared<kFolded, kNone, kLoopsOnly, kNone>, Filtered<kFolded, kNone, kLoopsOnly, kNone>>("enter"),
      row<Declared<kFolded, kFolded, kLoopsOnly, kLoopsOnly>, Filtered<kFolded, kFolded, kLoopsOnly, kLoopsOnly>>("both"),
      row<Declared<kNone, kAssigns, kNone, kIfs>, Filtered<kNone, kAssigns, kNone, kIfs>>("assignments and ifs"),
  };
  for (const char* source : {kSource, kChainSource}) {
    const Module m = parse(source);
    for (const Row& r : rows) {
      SCOPED_TRACE(r.name);
      EXPECT_FALSE(expect_as_reference(r, m).trace.empty());
    }
  }
}

// The rows above see their kinds: the comparisons are of calls, not of nothing.
TEST(HookKinds, TheNamedKindsAreMet) {
  const Module m = parse(kSource);
  const Trace plain = walk<Filtered<kCalls, kBins, kLoops, kJumps>>(m, true).trace;
  const Trace rewrites = walk<Rewrites>(m, true).trace;
  auto has = [](const Trace& t, const char* call) {
    for (const std::string& c : t)
      if (c == call) return true;
    return false;
  };
  for (const char* call : {"enter_expr|Call", "enter_expr|New", "leave_expr|Bin", "leave_expr|Paren", "enter_stmt|ForOf",
                           "enter_stmt|While", "enter_stmt|DoWhile", "leave_stmt|Break", "leave_stmt|Continue",
                           "leave_stmt|Debugger"})
    EXPECT_TRUE(has(plain, call)) << call;
  for (const char* call : {"enter_expr|Paren", "leave_expr|This", "leave_expr|Ident"}) EXPECT_TRUE(has(rewrites, call)) << call;
  EXPECT_TRUE(has(walk<Wraps>(m, true).trace, "wrapped"));
  // The long assignment chain holds more wanted links than a chain walk keeps inline.
  const Trace links = walk<Declared<kNone, kAssigns, kNone, kIfs>>(m, true).trace;
  EXPECT_GE(std::count(links.begin(), links.end(), "leave_expr|Assign"), 10);
  EXPECT_GE(std::count(links.begin(), links.end(), "leave_stmt|If"), 5);
}

// [[[ ... x ... ]]]: the identifier's expression, left out when no hook wants it, is left out
// only where the guard would not have stopped the walk before it.
TEST(HookKinds, TheDepthGuardStopsAtTheSameNesting) {
  constexpr size_t kBigStack = size_t(256) << 20;
  const int around = static_cast<int>(kMaxWalkDepth / 4);
  int stops = 0, runs = 0;
  for (int levels = around - 3; levels <= around + 1; ++levels) {
    Box<Expr> e = Box<Expr>(Expr(Ident{SourceSpan(), zek::Atom("x"), false}));
    for (int i = 0; i < levels; ++i) {
      ArrayLit a{SourceSpan(), {}};
      a.elems.push_back(ExprOrSpread{std::nullopt, std::move(e)});
      e = Box<Expr>(Expr(std::move(a)));
    }
    List<ModuleItem> items;
    items.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(e)})));
    bool typed = false, through_interface = false;
    zek::testing::run_on_stack(kBigStack, [&] {
      Declared<kCalls, kNone, kNone, kNone> a, b;
      visit_mut_with(items, a);
      visit_mut_with(items, static_cast<VisitMut&>(b));
      typed = a.walk_too_deep();
      through_interface = b.walk_too_deep();
      take_walk_too_deep();
    });
    EXPECT_EQ(typed, through_interface) << levels;
    stops += through_interface;
    ++runs;
  }
  EXPECT_GT(stops, 0);
  EXPECT_LT(stops, runs);
}

}  // namespace
