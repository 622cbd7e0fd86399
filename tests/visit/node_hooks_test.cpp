// The node hooks of VisitMut and the hook group. A pass made of an enter/leave pair sees the
// calls a pass overriding the node's method ("work; walk the children; work") sees, in the same
// order, and leaves the same tree, walked with its type known or through the interface; an
// enter hook that says Flow::Skip leaves the children unwalked and still gets its leave hook.
// A group of such passes walks once and leaves the tree its members leave one after the other
// where they do not read each other's work; each member's hooks run in the order added, a
// member that skips a node's children or type-level syntax has no hook called below it, and the
// others still do.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ast/debug.h"
#include "common/source_files.h"
#include "parser/entries.h"
#include "visit/hook_group.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;

namespace node_hooks_test {

using Trace = std::vector<std::string>;

std::string at(const char* what, const SourceSpan& s) { return std::string(what) + "@" + std::to_string(s.lo.value); }

constexpr const char* kSource = R"(
function f(a: number, b?: Box<number>): number { const c = g(a, h(b)); return c + k(1); }
class K { m(x: T): void { this.n(x); } n(y: number) { return { p: y, q() { return g(y); } }; } }
const o = { r: f(1, 2), s: [g(3)] };
while (ok()) { if (a) { g(h(a)); } else { k(); } }
)";

// Each parse in a map of its own, so that every parse of a text has the same positions.
Module parse(const char* text) {
  zek::SourceFileMap map;
  auto file = map.new_source_file(zek::SourceName::anon(), text);
  std::vector<zek::parser::Error> errors;
  auto m = zek::parser::parse_module_source(**file, zek::parser::SourceSyntax::typescript(), 9, nullptr, errors);
  EXPECT_TRUE(m.has_value());
  for (const auto& e : errors) ADD_FAILURE() << e.message() << " at " << e.span().lo.value;
  return m ? std::move(*m) : Module{};
}

// Renames the callee `g` of every call to `gg` on the way in, notes each call and each function
// declaration, a block, a type annotation and a statement list around their children, and each
// identifier; as hooks, and as the methods of the same nodes.
struct AsHooks : VisitMut {
  Trace t;
  Flow enter_call_expr(CallExpr& n) override {
    t.push_back(at("call", n.span));
    if (auto* e = n.callee.get_if<Box<Expr>>(); e && (*e)->is<Ident>() && (*e)->as<Ident>().sym == zek::Atom("g"))
      (*e)->as<Ident>().sym = zek::Atom("gg");
    return Flow::Descend;
  }
  void leave_call_expr(CallExpr& n) override { t.push_back(at("/call", n.span)); }
  Flow enter_fn_decl(FnDecl& n) override {
    t.push_back(at("fn", n.ident.span));
    return Flow::Descend;
  }
  void leave_fn_decl(FnDecl& n) override { t.push_back(at("/fn", n.ident.span)); }
  void leave_block_stmt(BlockStmt& n) override { t.push_back(at("/block", n.span)); }
  Flow enter_ts_type_ann(TsTypeAnn& n) override {
    t.push_back(at("type", n.span));
    return Flow::Descend;
  }
  Flow enter_prop(Prop& n) override {
    t.push_back(std::string("prop|") + std::string(n.variant_name()));
    return Flow::Descend;
  }
  Flow enter_stmts(List<Stmt>& n) override {
    t.push_back("stmts " + std::to_string(n.size()));
    return Flow::Descend;
  }
  void leave_ident(Ident& n) override { t.push_back(std::string(n.sym.str())); }
};
struct AsMethods : VisitMut {
  Trace t;
  void visit_mut_call_expr(CallExpr& n) override {
    t.push_back(at("call", n.span));
    if (auto* e = n.callee.get_if<Box<Expr>>(); e && (*e)->is<Ident>() && (*e)->as<Ident>().sym == zek::Atom("g"))
      (*e)->as<Ident>().sym = zek::Atom("gg");
    visit_mut_children_with(n, *this);
    t.push_back(at("/call", n.span));
  }
  void visit_mut_fn_decl(FnDecl& n) override {
    t.push_back(at("fn", n.ident.span));
    visit_mut_children_with(n, *this);
    t.push_back(at("/fn", n.ident.span));
  }
  void visit_mut_block_stmt(BlockStmt& n) override {
    visit_mut_children_with(n, *this);
    t.push_back(at("/block", n.span));
  }
  void visit_mut_ts_type_ann(TsTypeAnn& n) override {
    t.push_back(at("type", n.span));
    visit_mut_children_with(n, *this);
  }
  void visit_mut_prop(Prop& n) override {
    t.push_back(std::string("prop|") + std::string(n.variant_name()));
    visit_mut_children_with(n, *this);
  }
  void visit_mut_stmts(List<Stmt>& n) override {
    t.push_back("stmts " + std::to_string(n.size()));
    visit_mut_children_with(n, *this);
  }
  void visit_mut_ident(Ident& n) override { t.push_back(std::string(n.sym.str())); }
};

template <typename V>
std::pair<Trace, std::string> walked(bool typed) {
  Module m = parse(kSource);
  V v;
  if (typed) visit_mut_with(m, v);
  else visit_mut_with(m, static_cast<VisitMut&>(v));
  return {v.t, debug_text(m)};
}

TEST(NodeHooks, AnEnterLeavePairSeesWhatTheNodesMethodSees) {
  const auto reference = walked<AsMethods>(true);
  ASSERT_GT(reference.first.size(), 40u);
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "typed" : "through the interface");
    const auto hooks = walked<AsHooks>(typed);
    EXPECT_EQ(hooks.first, reference.first);
    EXPECT_EQ(hooks.second, reference.second);
  }
}

// Skips the bodies of functions named `f` and of methods, noting what it meets.
struct Skipping : VisitMut {
  Trace t;
  Flow enter_fn_decl(FnDecl& n) override {
    t.push_back(at("fn", n.ident.span));
    return n.ident.sym == zek::Atom("f") ? Flow::Skip : Flow::Descend;
  }
  void leave_fn_decl(FnDecl& n) override { t.push_back(at("/fn", n.ident.span)); }
  Flow enter_class_method(ClassMethod&) override { return Flow::Skip; }
  void leave_ident(Ident& n) override { t.push_back(std::string(n.sym.str())); }
};

TEST(NodeHooks, SkipLeavesTheChildrenUnwalkedAndStillLeaves) {
  Module m = parse(kSource);
  Skipping v;
  visit_mut_with(m, v);
  const Trace want = {"fn@11", "/fn@11", "K", "o", "r", "f", "s", "g", "ok", "a", "g", "h", "a", "k"};
  EXPECT_EQ(v.t, want);
}

// Group members: each notes its hooks under its name, so that the order of the calls shows.
struct Notes {
  std::string name;
  Trace* t;
  void note(const std::string& what) { t->push_back(name + ":" + what); }
};
// Renames `a` to `aa` on leaving an identifier; notes the calls it enters.
struct Renames : VisitMut, Notes {
  Renames(std::string n, Trace* t) : Notes{std::move(n), t} {}
  Flow enter_call_expr(CallExpr& n) override {
    note(at("call", n.span));
    return Flow::Descend;
  }
  void leave_ident(Ident& n) override {
    if (n.sym == zek::Atom("a")) n.sym = zek::Atom("aa");
  }
};
// Turns every call of `k` into the number 0 on leaving; notes identifiers and the calls it
// enters; skips the children of `while` statements.
struct Folds : SkipTypes<VisitMut>, Notes {
  Folds(std::string n, Trace* t) : Notes{std::move(n), t} {}
  static constexpr std::uint64_t kLeaveExprKinds = kinds_of<Expr, CallExpr>();
  Flow enter_call_expr(CallExpr& n) override {
    note(at("call", n.span));
    return Flow::Descend;
  }
  void leave_expr(Expr& e) override {
    auto& call = e.as<CallExpr>();
    if (auto* c = call.callee.get_if<Box<Expr>>(); c && (*c)->is<Ident>() && (*c)->as<Ident>().sym == zek::Atom("k"))
      e = Expr(Lit(Number{call.span, 0, std::nullopt}));
  }
  void leave_ident(Ident& n) override { note(std::string(n.sym.str())); }
  Flow enter_while_stmt(WhileStmt&) override { return Flow::Skip; }
};
static_assert(kHookOnly<Renames> && kHookOnly<Folds>);
static_assert(!kHookOnly<AsMethods>);

TEST(HookGroup, OneWalkLeavesTheTreeOfItsMembersOneAfterTheOther) {
  Trace apart, grouped;
  std::string apart_tree, grouped_tree;
  {
    Module m = parse(kSource);
    Renames r("r", &apart);
    Folds f("f", &apart);
    visit_mut_with(m.body, r);
    visit_mut_with(m.body, f);
    apart_tree = debug_text(m);
  }
  {
    Module m = parse(kSource);
    Renames r("r", &grouped);
    Folds f("f", &grouped);
    HookGroup group;
    group.add(r, kHookMemberTables<Renames>);
    group.add(f, kHookMemberTables<Folds>);
    group.walk(m.body);
    EXPECT_FALSE(group.walk_too_deep());
    grouped_tree = debug_text(m);
  }
  EXPECT_EQ(grouped_tree, apart_tree);
  // The same notes, each member's in its own order; at each call the first member's first.
  Trace r_apart, f_apart, r_grouped, f_grouped;
  for (const auto& n : apart) (n[0] == 'r' ? r_apart : f_apart).push_back(n);
  for (const auto& n : grouped) (n[0] == 'r' ? r_grouped : f_grouped).push_back(n);
  EXPECT_EQ(r_grouped, r_apart);
  // Folds sees the renamed identifiers in the group (Renames left them before), as it does
  // after Renames' walk; it skips type annotations (no `number`, `Box`, `T`) and the loop.
  EXPECT_EQ(f_grouped, f_apart);
  const Trace f_start = {"f:f", "f:aa", "f:b", "f:c", "f:call@61", "f:g", "f:aa", "f:call@66", "f:h", "f:b"};
  EXPECT_EQ(Trace(f_grouped.begin(), f_grouped.begin() + f_start.size()), f_start);
  const auto first_call = std::find(grouped.begin(), grouped.end(), "r:call@61");
  ASSERT_NE(first_call, grouped.end());
  EXPECT_EQ(*(first_call + 1), "f:call@61");
  // The four calls of the loop are Renames' alone.
  auto calls = [](const Trace& t) { return std::count_if(t.begin(), t.end(), [](const auto& n) { return n.find(":call@") != std::string::npos; }); };
  EXPECT_EQ(calls(r_grouped), 11);
  EXPECT_EQ(calls(f_grouped), 7);
}

// A group's tables depend on its members' types and their order alone and are made once for
// each such list: groups of the same members, of the same members in another order and of
// fewer members, walked one after another, each leave the tree of their members walking one
// after the other, and the notes too where Folds does not come first (it folds a call on the
// way out that Renames, after it, has entered in the group's walk).
TEST(HookGroup, GroupsOfOtherMembersWalkByTablesOfTheirOwn) {
  struct Run {
    std::string tree;
    Trace trace;
  };
  auto run = [](std::string_view order, bool grouped) {
    Run out;
    Module m = parse(kSource);
    Renames r("r", &out.trace);
    Folds f("f", &out.trace);
    HookGroup group;
    for (char c : order) {
      if (grouped) {
        if (c == 'r') group.add(r, kHookMemberTables<Renames>);
        else group.add(f, kHookMemberTables<Folds>);
      } else if (c == 'r') {
        visit_mut_with(m.body, r);
      } else {
        visit_mut_with(m.body, f);
      }
    }
    if (grouped) group.walk(m.body);
    out.tree = debug_text(m);
    return out;
  };
  for (std::string_view order : {"rf", "fr", "f", "rf", "fr", "r"}) {
    const Run apart = run(order, false), grouped = run(order, true);
    EXPECT_EQ(grouped.tree, apart.tree) << order;
    if (order.starts_with('f') && order.size() > 1) continue;
    Trace r_apart, f_apart, r_grouped, f_grouped;
    for (const auto& n : apart.trace) (n[0] == 'r' ? r_apart : f_apart).push_back(n);
    for (const auto& n : grouped.trace) (n[0] == 'r' ? r_grouped : f_grouped).push_back(n);
    EXPECT_EQ(r_grouped, r_apart) << order;
    EXPECT_EQ(f_grouped, f_apart) << order;
  }
}

// The tree a walk left and each member's notes, in the order of `notes`.
std::vector<Trace> tree_and_notes(const Module& m, const std::vector<const Trace*>& notes) {
  std::vector<Trace> out{{debug_text(m)}};
  for (const Trace* t : notes) out.push_back(*t);
  return out;
}
// The members' walks one after the other (`apart`) and in a group leave the same tree and, with
// `notes`, each member the same notes, none of them empty.
void expect_same_walks(const std::vector<Trace>& apart, const std::vector<Trace>& grouped, std::string_view order,
                       bool notes = true) {
  ASSERT_EQ(grouped.size(), apart.size()) << order;
  EXPECT_EQ(grouped[0], apart[0]) << order;
  if (!notes) return;
  for (size_t i = 1; i < apart.size(); ++i) {
    EXPECT_EQ(grouped[i], apart[i]) << order << " member " << i;
    EXPECT_FALSE(apart[i].empty()) << order << " member " << i;
  }
}

// Skips the children of calls of `g`, noting the calls it leaves and the identifiers.
struct SkipsCalls : VisitMut {
  Trace t;
  Flow enter_call_expr(CallExpr& n) override {
    auto* c = n.callee.get_if<Box<Expr>>();
    return c && (*c)->is<Ident>() && (*c)->as<Ident>().sym == zek::Atom("g") ? Flow::Skip : Flow::Descend;
  }
  void leave_call_expr(CallExpr& n) override { t.push_back(at("/call", n.span)); }
  void leave_ident(Ident& n) override { t.push_back(std::string(n.sym.str())); }
};
static_assert(kHookOnly<Skipping> && kHookOnly<SkipsCalls>);

// Members that skip, each with a leave hook on what it skips (s: functions named `f` and
// methods, c: calls of `g`), alone, together (skipping the same nodes, or one inside what the
// other skips, where no member is left to walk the children) and beside one that skips nothing
// (r): each sees in the group what it sees walking alone, its leave hook of a node it skipped
// included, and the tree is the one they leave one after the other.
TEST(HookGroup, MembersThatSkipSeeWhatTheySeeAlone) {
  for (std::string_view order : {"s", "c", "sc", "cs", "ss", "cc", "rsc", "scr", "csr"}) {
    auto run = [&](bool grouped) {
      Module m = parse(kSource);
      Skipping s[2];
      SkipsCalls c[2];
      Trace renamed;
      Renames r("r", &renamed);
      HookGroup group;
      std::vector<const Trace*> traces;
      auto add = [&](auto& member, const HookMemberTables& tables) {
        if (grouped) group.add(member, tables);
        else visit_mut_with(m.body, member);
      };
      int ns = 0, nc = 0;
      for (char k : order) {
        if (k == 's') {
          add(s[ns], kHookMemberTables<Skipping>);
          traces.push_back(&s[ns++].t);
        } else if (k == 'c') {
          add(c[nc], kHookMemberTables<SkipsCalls>);
          traces.push_back(&c[nc++].t);
        } else {
          add(r, kHookMemberTables<Renames>);
          traces.push_back(&renamed);
        }
      }
      if (grouped) group.walk(m.body);
      return tree_and_notes(m, traces);
    };
    // Renames notes calls it enters and changes names that the skipping members read: where it
    // comes first, they see its renames in both walks.
    expect_same_walks(run(false), run(true), order);
  }
}

// Notes the type annotations it enters and leaves and the identifiers it leaves (those inside
// types included); with `skips`, it skips the annotations' children.
struct NotesTypes : VisitMut {
  explicit NotesTypes(bool skips = false) : skips(skips) {}
  bool skips;
  Trace t;
  Flow enter_ts_type_ann(TsTypeAnn& n) override {
    t.push_back(at("ann", n.span));
    return skips ? Flow::Skip : Flow::Descend;
  }
  void leave_ts_type_ann(TsTypeAnn& n) override { t.push_back(at("/ann", n.span)); }
  void leave_ident(Ident& n) override { t.push_back(std::string(n.sym.str())); }
};
static_assert(kHookOnly<NotesTypes>);

// Members that hook type-level nodes (t, and u that skips their children) beside one that skips
// type-level syntax (f, with SkipTypes) and one that hooks none (r): where some member skips a
// type annotation the others still have its hooks and those of what lies inside it called,
// before or after the one that skips, and the tree is the one they leave one after the other;
// each sees in the group what it sees walking alone where f, which folds calls on the way out,
// comes last (a member after it meets a call's names before f folds the call).
TEST(HookGroup, TypeLevelHooksBesideMembersThatSkipTypes) {
  for (std::string_view order : {"tf", "ft", "uf", "fu", "tuf", "ftu", "utrf", "rtf", "fr", "tu"}) {
    auto run = [&](bool grouped) {
      Module m = parse(kSource);
      NotesTypes t, u(true);
      Trace folded, renamed;
      Folds f("f", &folded);
      Renames r("r", &renamed);
      HookGroup group;
      std::vector<const Trace*> traces;
      for (char k : order) {
        VisitMut* member = k == 't' ? static_cast<VisitMut*>(&t) : k == 'u' ? &u : k == 'f' ? static_cast<VisitMut*>(&f) : &r;
        const HookMemberTables& tables = k == 't' || k == 'u' ? kHookMemberTables<NotesTypes>
                                         : k == 'f'           ? kHookMemberTables<Folds>
                                                              : kHookMemberTables<Renames>;
        if (grouped) group.add(*member, tables);
        else visit_mut_with(m.body, *member);
        traces.push_back(k == 't' ? &t.t : k == 'u' ? &u.t : k == 'f' ? &folded : &renamed);
      }
      if (grouped) group.walk(m.body);
      return tree_and_notes(m, traces);
    };
    expect_same_walks(run(false), run(true), order, order.find('f') == std::string_view::npos || order.back() == 'f');
  }
  // What the members see: t the names inside annotations, u and f none of them.
  Module m = parse(kSource);
  NotesTypes t, u(true);
  Trace folded;
  Folds f("f", &folded);
  HookGroup group;
  group.add(t, kHookMemberTables<NotesTypes>);
  group.add(u, kHookMemberTables<NotesTypes>);
  group.add(f, kHookMemberTables<Folds>);
  group.walk(m.body);
  auto has = [](const Trace& tr, const char* what) { return std::find(tr.begin(), tr.end(), what) != tr.end(); };
  EXPECT_TRUE(has(t.t, "Box") && has(t.t, "T"));
  EXPECT_FALSE(has(u.t, "Box") || has(u.t, "T"));
  EXPECT_FALSE(has(folded, "f:Box") || has(folded, "f:T"));
  EXPECT_EQ(std::count_if(u.t.begin(), u.t.end(), [](const std::string& n) { return n.starts_with("/ann"); }),
            std::count_if(t.t.begin(), t.t.end(), [](const std::string& n) { return n.starts_with("/ann"); }));
}

}  // namespace node_hooks_test
