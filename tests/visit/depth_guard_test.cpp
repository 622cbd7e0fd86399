// The depth guard counts every level a walk enters, whether the walk calls a visitor method
// there or walks a kept default in place (a node enum's level walked at its call site), and
// compares the count with one threshold that stands for both the nesting limit and the next
// stack measure. Around the limit, a walk that knows the visitor's type (and so walks kept
// levels in place) must stop exactly where a walk through the interface (every call made)
// stops: the same trees left unwalked, the innermost visitor call at the same depth, for
// every kind of level the shortcut takes, with and without hooks, and for a walk that starts
// below the top (a visitor run from inside another walk). The same holds for an identifier
// handed to its override at the enum's call site, and for the calls a visitor that skips
// types leaves out.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/run_on_stack.h"
#include "tests/visit/build_helpers.h"
#include "common/error_chain.h"
#include "common/source_files.h"
#include "visit/visitors.h"

using namespace zek::ast;
using namespace zek::visit;
using namespace zek::walk_test;

namespace {

// The deepest identifier a walk reached, and at which depth.
struct Reach {
  long idents = 0;
  std::uint32_t deepest = 0;
  bool too_deep = false;
  long hooks = 0;  // leave hooks called
  bool operator==(const Reach&) const = default;
};

struct IdentMut : VisitMut {
  Reach r;
  void visit_mut_ident(Ident&) override {
    ++r.idents;
    r.deepest = std::max(r.deepest, walk_state.depth);
  }
};
// With a leave hook on calls only: the other kinds' levels are still walked in place.
struct IdentMutHooked : IdentMut {
  static constexpr std::uint64_t kLeaveExprKinds = kinds_of<Expr, CallExpr>();
  static constexpr std::uint64_t kLeaveStmtKinds = kinds_of<Stmt, ReturnStmt>();
  void leave_expr(Expr& e) override { r.hooks += e.is<CallExpr>(); }
  void leave_stmt(Stmt& s) override { r.hooks += s.is<ReturnStmt>(); }
};
struct IdentRead : Visit {
  Reach r;
  void visit_ident(const Ident&) override {
    ++r.idents;
    r.deepest = std::max(r.deepest, walk_state.depth);
  }
};

// [[[ ... [x] ... ]]]: four levels per array (expression, array, element list, element).
// Placed in one line of `file` when given: the array `i` levels in starts at its column i + 1.
List<ModuleItem> placed_arrays(int levels, const zek::SourceFile* file) {
  const uint32_t start = file ? file->start_pos().value : 0;
  auto at = [&](int in) { return file ? sp(start + static_cast<uint32_t>(in)) : SourceSpan(); };
  Box<Expr> e = file ? bx(id("x", start + static_cast<uint32_t>(levels))) : ex("x");
  for (int i = 0; i < levels; ++i) {
    ArrayLit a{at(levels - 1 - i), {}};
    a.elems.push_back(ExprOrSpread{std::nullopt, std::move(e)});
    e = bx(std::move(a));
  }
  List<ModuleItem> items;
  items.push_back(expr_item(std::move(e)));
  return items;
}
List<ModuleItem> arrays(int levels) { return placed_arrays(levels, nullptr); }

// f(y, f(y, ... f(y, x) ... )): four levels per call (expression, call, argument list,
// argument), each a kind the hooked visitor's leave hook wants. (A call in the first argument
// would go on as a chain, in place.)
List<ModuleItem> calls(int levels) {
  Box<Expr> e = ex("x");
  for (int i = 0; i < levels; ++i) {
    CallExpr c{SourceSpan(), CallTarget(ex("f")), {}, std::nullopt};
    c.args.push_back(ExprOrSpread{std::nullopt, ex("y")});
    c.args.push_back(ExprOrSpread{std::nullopt, std::move(e)});
    e = bx(std::move(c));
  }
  List<ModuleItem> items;
  items.push_back(expr_item(std::move(e)));
  return items;
}

// { { ... { x; } ... } }: three levels per block (statement, block, statement list).
List<ModuleItem> blocks(int levels) {
  Stmt s = expr_stmt(ex("x"));
  for (int i = 0; i < levels; ++i) {
    List<Stmt> body;
    body.push_back(std::move(s));
    s = Stmt(block(std::move(body)));
  }
  List<ModuleItem> items;
  items.push_back(item(std::move(s)));
  return items;
}

// let <p> = <init>, a module's one item.
List<ModuleItem> let_item(Pat p, Opt<Box<Expr>> init) {
  VarDecl decl{SourceSpan(), VarDeclKind::Let, false, {}};
  decl.decls.push_back(VarDeclarator{SourceSpan(), std::move(p), std::move(init), false, false});
  List<ModuleItem> items;
  items.push_back(decl_item(Decl(Box<VarDecl>(std::move(decl)))));
  return items;
}

// [[ ... [p] ... ]]: `levels` array patterns around p.
Pat array_pats_around(Pat p, int levels) {
  for (int i = 0; i < levels; ++i) {
    ArrayPat a{SourceSpan(), {}, false, std::nullopt};
    a.elems.push_back(std::move(p));
    p = Pat(std::move(a));
  }
  return p;
}

// let [[ ... [x] ... ]] = 0: three levels per array pattern (pattern, array pattern, element
// list).
List<ModuleItem> patterns(int levels) { return let_item(array_pats_around(bind("x"), levels), ex("zero")); }

// let v: T[][] ... []: two levels per array type (type, array type).
List<ModuleItem> array_types(int levels) {
  Box<TsType> t = tref("T");
  for (int i = 0; i < levels; ++i) t = Box<TsType>(TsType(TsArrayType{SourceSpan(), std::move(t)}));
  return let_item(Pat(BindingIdent{id("v"), Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), std::move(t)})}), std::nullopt);
}

// let [[ ... [x: T] ... ]] = 0: the array patterns above, with a type annotation on the name
// (which a visitor skipping types leaves out, with its optional, where the guard allows).
List<ModuleItem> annotated_patterns(int levels) {
  return let_item(array_pats_around(Pat(BindingIdent{id("x"), ann("T")}), levels), ex("zero"));
}

// [[ ... [g<T>(o.p, x as U)] ... ]]: arrays around a call with type arguments, a member read
// (an identifier as object and as key) and a type assertion.
List<ModuleItem> arrays_of_typed_calls(int levels) {
  MemberExpr read{SourceSpan(), ex("o"), MemberKey(id("p"))};
  CallExpr c{SourceSpan(), CallTarget(ex("g")), {}, targs(types("T"))};
  c.args.push_back(ExprOrSpread{std::nullopt, bx(std::move(read))});
  c.args.push_back(ExprOrSpread{std::nullopt, bx(TsAsExpr{SourceSpan(), false, ex("x"), tref("U")})});
  Box<Expr> e = bx(std::move(c));
  for (int i = 0; i < levels; ++i) {
    ArrayLit a{SourceSpan(), {}};
    a.elems.push_back(ExprOrSpread{std::nullopt, std::move(e)});
    e = bx(std::move(a));
  }
  List<ModuleItem> items;
  items.push_back(expr_item(std::move(e)));
  return items;
}

template <typename V>
Reach walk(List<ModuleItem>& items, std::uint32_t start_depth, bool typed) {
  V v;
  v.walk_state.depth = start_depth;
  if constexpr (std::derived_from<V, VisitMut>) {
    if (typed) visit_mut_with(items, v);
    else visit_mut_with(items, static_cast<VisitMut&>(v));
  } else {
    if (typed) visit_with(items, v);
    else visit_with(items, static_cast<Visit&>(v));
  }
  EXPECT_EQ(v.walk_state.depth, start_depth);
  v.r.too_deep = v.walk_too_deep();
  return v.r;
}

TEST(DepthGuard, EveryShortcutStopsAtTheNestingOfAWalkThatMakesEveryCall) {
  struct Shape {
    const char* name;
    std::function<List<ModuleItem>(int)> build;
    int levels_per_step;
  };
  const Shape shapes[] = {
      {"arrays", arrays, 4},
      {"calls", calls, 4},
      {"blocks", blocks, 3},
      {"array patterns", patterns, 3},
      {"array types", array_types, 2},
      {"annotated array patterns", annotated_patterns, 3},
      {"arrays of typed calls", arrays_of_typed_calls, 4},
  };
  constexpr size_t kBigStack = size_t(256) << 20;
  for (const Shape& shape : shapes) {
    // From the top, from just below it, and from inside another walk, off the stack-check
    // multiples and on one.
    for (std::uint32_t start : {0u, 1u, 100u, 2 * kStackCheckEvery}) {
      int stops = 0, runs = 0;
      const int around = static_cast<int>(kMaxWalkDepth - start) / shape.levels_per_step;
      for (int levels = around - 8; levels <= around + 1; ++levels) {
        SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(levels) + " levels from depth " + std::to_string(start));
        List<ModuleItem> items = shape.build(levels);
        Reach every_call, typed, hooked, hooked_every_call, read, read_every_call;
        Reach skipping, skipping_every_call, skipping_read, skipping_read_every_call;
        zek::testing::run_on_stack(kBigStack, [&] {
          every_call = walk<IdentMut>(items, start, false);
          typed = walk<IdentMut>(items, start, true);
          hooked = walk<IdentMutHooked>(items, start, true);
          hooked_every_call = walk<IdentMutHooked>(items, start, false);
          read = walk<IdentRead>(items, start, true);
          read_every_call = walk<IdentRead>(items, start, false);
          skipping = walk<SkipTypes<IdentMut>>(items, start, true);
          skipping_every_call = walk<SkipTypes<IdentMut>>(items, start, false);
          skipping_read = walk<SkipTypes<IdentRead>>(items, start, true);
          skipping_read_every_call = walk<SkipTypes<IdentRead>>(items, start, false);
          take_walk_too_deep();
        });
        EXPECT_EQ(typed, every_call);
        EXPECT_EQ(read, every_call);
        EXPECT_EQ(read_every_call, every_call);
        EXPECT_EQ(hooked, hooked_every_call);
        EXPECT_EQ(hooked.idents, every_call.idents);
        EXPECT_EQ(hooked.deepest, every_call.deepest);
        EXPECT_EQ(hooked.too_deep, every_call.too_deep);
        // Skipping types: the empty methods' calls (and their optionals') are left out only
        // where the guard would not have stopped in them.
        EXPECT_EQ(skipping, skipping_every_call);
        EXPECT_EQ(skipping_read, skipping_every_call);
        EXPECT_EQ(skipping_read_every_call, skipping_every_call);
        stops += every_call.too_deep;
        ++runs;
      }
      // The window holds nestings on both sides of the limit.
      EXPECT_GT(stops, 0) << shape.name << " from " << start;
      EXPECT_LT(stops, runs) << shape.name << " from " << start;
    }
  }
}

// A walk stopped by the guard names the first node it left unwalked that has a place: the
// array where the depth ran out, deep inside the nesting (four levels an array, so about
// kMaxWalkDepth / 4 arrays in). The place outlives the flag's take, so that the caller that
// turns the stop into an error can name it, and a later stop names its own. The chain's bare
// error becomes "too deeply nested (at file:line:column)"; other errors stay as they are.
TEST(DepthGuard, AStopNamesWhereTheDepthRanOut) {
  zek::SourceFileMap files;
  const int levels = 6000;
  auto first = files.new_source_file(zek::SourceName::custom("deep.ts"), std::string(levels + 1, ' '));
  auto second = files.new_source_file(zek::SourceName::custom("deeper.ts"), std::string(levels + 1, ' '));
  ASSERT_TRUE(first && second);
  zek::testing::run_on_stack(size_t(256) << 20, [&] {
    take_walk_too_deep();
    List<ModuleItem> items = placed_arrays(levels, &**first);
    IdentMut v;
    visit_mut_with(items, v);
    ASSERT_TRUE(v.walk_too_deep());
    const uint32_t in = walk_stop_place().value - (*first)->start_pos().value;
    EXPECT_GT(in, kMaxWalkDepth / 4 - 10);
    EXPECT_LT(in, kMaxWalkDepth / 4 + 10);
    EXPECT_TRUE(take_walk_too_deep());
    const SourcePos at = walk_stop_place();
    zek::ErrorChain e = zek::ErrorChain::message("too deeply nested");
    e.context("failed to analyze module");
    name_walk_stop(e, &files);
    EXPECT_EQ(e.chain, (std::vector<std::string>{"failed to analyze module",
                                                 "too deeply nested (at deep.ts:1:" + std::to_string(in + 1) + ")"}));
    List<ModuleItem> more = placed_arrays(levels, &**second);
    IdentMut w;
    visit_mut_with(more, w);
    EXPECT_TRUE(take_walk_too_deep());
    EXPECT_NE(walk_stop_place(), at);
    EXPECT_EQ(too_deeply_nested_at(walk_stop_place(), &files).substr(0, 30), "too deeply nested (at deeper.t");
    EXPECT_EQ(too_deeply_nested_at(SourcePos(), &files), "too deeply nested");
  });
}

// A walk that went deep comes back with its threshold where it started, so that a later
// descent measures the stack at the same depths as the first, also where the walk started
// below the top and its caller then sets the depth back lower (a part walked at the depth
// the way down would have met it); a walk stopped by the guard refuses every later call.
TEST(DepthGuard, TheThresholdComesBackWithTheWalk) {
  struct Case {
    int levels;
    std::uint32_t start;
    bool stops;
  };
  for (const Case c : {Case{10, 0, false}, Case{300, 0, false}, Case{1000, 0, false}, Case{300, 70, false},
                       Case{300, 2 * kStackCheckEvery, false}, Case{6000, 0, true}}) {
    SCOPED_TRACE(std::to_string(c.levels) + " levels from depth " + std::to_string(c.start));
    List<ModuleItem> items = arrays(c.levels);
    zek::testing::run_on_stack(size_t(256) << 20, [&] {
      IdentMut typed, every_call;
      const std::uint32_t threshold = typed.walk_state.check_at;
      for (IdentMut* v : {&typed, &every_call}) {
        v->walk_state.depth = c.start;
        if (v == &typed) visit_mut_with(items, *v);
        else visit_mut_with(items, static_cast<VisitMut&>(*v));
        EXPECT_EQ(v->walk_state.depth, c.start);
        v->walk_state.depth = 0;
      }
      take_walk_too_deep();
      for (const IdentMut* v : {&typed, &every_call}) {
        EXPECT_EQ(v->walk_too_deep(), c.stops);
        EXPECT_EQ(v->walk_state.check_at, c.stops ? 0u : threshold);
        EXPECT_EQ(v->r.idents, c.stops ? 0 : 1);
      }
    });
  }
}

}  // namespace
