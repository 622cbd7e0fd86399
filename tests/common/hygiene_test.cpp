/*
 * Tests hygiene marks and contexts, which are numbers that refer to entries in the tables of a
 * HygieneGlobals. Marks form a tree of parents under a root, and contexts are interned chains of
 * marks that start from an empty one. Making or applying them goes through the globals that a
 * Scope has installed on the current thread, so a test opens a scope before it touches them,
 * except where it checks the error for having none. The later tests cover bad numbers, nested
 * scopes and several threads sharing one set of tables.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "common/diagnostics.h"
#include "common/hygiene.h"

namespace zek {
namespace {

TEST(Hygiene, MarksFormATree) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  HygieneMark top = HygieneMark::fresh();
  HygieneMark child = HygieneMark::fresh(top);
  HygieneMark grandchild = HygieneMark::fresh(child);
  HygieneMark other = HygieneMark::fresh();
  EXPECT_NE(top, child);
  EXPECT_EQ(top.parent(), HygieneMark::root());
  EXPECT_EQ(grandchild.parent(), child);
  // The root is its own parent, so a walk up the tree has to stop on reaching the root.
  EXPECT_EQ(HygieneMark::root().parent(), HygieneMark::root());

  struct Case {
    HygieneMark mark, ancestor;
    bool expected;
  };
  // A mark counts as its own descendant and the root is above every mark here, but the relation
  // runs neither downwards nor between siblings such as top and other.
  const Case cases[] = {
      {grandchild, top, true},  {grandchild, child, true}, {grandchild, grandchild, true},
      {top, grandchild, false}, {other, top, false},       {grandchild, other, false},
      {other, HygieneMark::root(), true}, {HygieneMark::root(), HygieneMark::root(), true},
      {HygieneMark::root(), top, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.mark.is_descendant_of(c.ancestor), c.expected) << c.mark.id << " of " << c.ancestor.id;
}

TEST(Hygiene, ApplyMarkIsInterned) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  HygieneMark m1 = HygieneMark::fresh();
  HygieneMark m2 = HygieneMark::fresh();
  HygieneContext a = HygieneContext::empty().apply_mark(m1);
  HygieneContext b = HygieneContext::empty().apply_mark(m1);
  EXPECT_EQ(a, b);  // the same mark on the same context: the same context
  EXPECT_FALSE(a.is_empty());
  EXPECT_NE(a, HygieneContext::empty().apply_mark(m2));
  // The mark applied last is the outer one: ab is m1 then m2, so outer() gives m2, parent() gives
  // a, and marks() lists m1 first.
  HygieneContext ab = a.apply_mark(m2);
  HygieneContext ba = HygieneContext::empty().apply_mark(m2).apply_mark(m1);
  EXPECT_NE(ab, ba);  // order matters
  EXPECT_EQ(ab.outer(), m2);
  EXPECT_EQ(ab.parent(), a);
  EXPECT_EQ(globals.marks(ab), (std::vector<HygieneMark>{m1, m2}));
  EXPECT_EQ(HygieneContext::empty().outer(), HygieneMark::root());
  EXPECT_EQ(HygieneContext::empty().parent(), HygieneContext::empty());

  HygieneContext c = ab;
  // Changes c in place and returns the mark taken off: m2, then m1. On the empty context it
  // returns the root and leaves the context empty.
  EXPECT_EQ(c.remove_mark(), m2);
  EXPECT_EQ(c, a);
  EXPECT_EQ(c.remove_mark(), m1);
  EXPECT_TRUE(c.is_empty());
  EXPECT_EQ(c.remove_mark(), HygieneMark::root());
  EXPECT_TRUE(c.is_empty());
}

// A mark made together with its context on the empty context is the mark and the context
// that making the mark and then applying it give: same numbers, same tables, and a later
// application finds that context.
TEST(Hygiene, FreshMarkAndContextIsFreshThenApply) {
  // Two separate sets of tables go through matching steps, so equal numbers mean that both ways
  // fill the tables alike.
  HygieneGlobals together, apart;
  HygieneMark parent_t, parent_a;
  for (int round = 0; round < 3; ++round) {
    HygieneMark mt, ma;
    HygieneContext ct, ca;
    {
      HygieneGlobals::Scope scope(together);
      if (round == 0) parent_t = HygieneMark::fresh();
      std::tie(mt, ct) = together.fresh_mark_and_context(parent_t);
      // Must find the entry made together with the mark; adding a second one would put the context
      // counts out of step.
      EXPECT_EQ(HygieneContext::empty().apply_mark(mt), ct);
      EXPECT_EQ(mt.parent(), parent_t);
      EXPECT_EQ(ct.outer(), mt);
      EXPECT_EQ(ct.parent(), HygieneContext::empty());
      EXPECT_EQ(ct.apply_mark(mt), ct.apply_mark(mt));
    }
    {
      HygieneGlobals::Scope scope(apart);
      if (round == 0) parent_a = HygieneMark::fresh();
      ma = HygieneMark::fresh(parent_a);
      ca = HygieneContext::empty().apply_mark(ma);
      // Mirrors the extra application on the other side, so that both tables enter the next round
      // with the same entries.
      EXPECT_EQ(ca.apply_mark(ma), ca.apply_mark(ma));
    }
    EXPECT_EQ(mt, ma);
    EXPECT_EQ(ct, ca);
  }
  EXPECT_EQ(together.mark_count(), apart.mark_count());
  EXPECT_EQ(together.context_count(), apart.context_count());
}

TEST(Hygiene, MisuseIsAnInternalError) {
  // No globals installed on this thread.
  ASSERT_EQ(HygieneGlobals::current(), nullptr);
  EXPECT_THROW(HygieneMark::fresh(), InternalError);
  EXPECT_THROW(HygieneContext::empty().apply_mark(HygieneMark(1)), InternalError);
  EXPECT_THROW(HygieneContext(3).outer(), InternalError);

  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  // The root stands for "no mark" in outer() and remove_mark(), and is refused as a mark to apply.
  EXPECT_THROW(HygieneContext::empty().apply_mark(HygieneMark::root()), InternalError);
  EXPECT_THROW(HygieneContext::empty().apply_mark(HygieneMark(99)), InternalError);  // unknown mark
  EXPECT_THROW(HygieneContext(99).outer(), InternalError);                          // unknown context
  EXPECT_THROW(HygieneMark::fresh(HygieneMark(99)), InternalError);
  // The failed calls must add nothing: only the root mark and the empty context are there.
  EXPECT_EQ(globals.mark_count(), 1u);
  EXPECT_EQ(globals.context_count(), 1u);
}

TEST(Hygiene, ScopeRestoresPreviousGlobalsAlsoOnException) {
  HygieneGlobals outer, inner;
  HygieneGlobals::Scope s1(outer);
  try {
    HygieneGlobals::Scope s2(inner);
    EXPECT_EQ(HygieneGlobals::current(), &inner);
    // Ends s2 by unwinding, after which outer must be current again.
    throw InternalError("boom");
  } catch (const InternalError&) {
  }
  EXPECT_EQ(HygieneGlobals::current(), &outer);
  // Per thread: another thread sees no globals.
  HygieneGlobals* seen = &outer;
  std::thread([&] { seen = HygieneGlobals::current(); }).join();
  EXPECT_EQ(seen, nullptr);
}

TEST(Hygiene, SharedGlobalsAcrossThreads) {
  HygieneGlobals globals;
  constexpr int kThreads = 4;
  constexpr int kMarks = 500;
  HygieneMark shared_parent;
  {
    HygieneGlobals::Scope scope(globals);
    // Made before the threads start, so they all share one parent. This scope covers only the main
    // thread, and each worker opens its own.
    shared_parent = HygieneMark::fresh();
  }
  // Sized up front: each thread writes only the element at its own index, so these vectors need no
  // lock.
  std::vector<std::vector<HygieneMark>> made(kThreads);
  std::vector<HygieneContext> common_ctxt(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the threads run.
    threads.emplace_back([&, t] {
      HygieneGlobals::Scope scope(globals);
      for (int i = 0; i < kMarks; ++i) {
        HygieneMark m = HygieneMark::fresh(shared_parent);
        made[t].push_back(m);
        EXPECT_TRUE(m.is_descendant_of(shared_parent));
        EXPECT_EQ(HygieneContext::empty().apply_mark(m).outer(), m);
      }
      // Every thread asks for this same context, possibly at the same moment, and all must be
      // given the same one.
      common_ctxt[t] = HygieneContext::empty().apply_mark(shared_parent);
    });
  }
  for (auto& th : threads) th.join();
  std::set<uint32_t> ids;
  for (const auto& v : made)
    for (auto m : v) ids.insert(m.id);
  EXPECT_EQ(ids.size(), size_t{kThreads * kMarks});  // every fresh mark is distinct
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(common_ctxt[t], common_ctxt[0]);
  // The root, the shared parent and 4 * 500 fresh marks: 2002.
  EXPECT_EQ(globals.mark_count(), size_t{2 + kThreads * kMarks});
  // The empty context, the one for shared_parent and one for each fresh mark: 2002 again. A
  // context interned twice by racing threads would raise it.
  EXPECT_EQ(globals.context_count(), size_t{2 + kThreads * kMarks});
}

}  // namespace
}  // namespace zek
