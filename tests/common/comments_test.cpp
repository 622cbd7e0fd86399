#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "common/comments.h"

namespace zek {
namespace {

Comment line_comment(std::string_view text) {
  Comment c;
  c.kind = CommentKind::Line;
  c.text = SharedText(text);
  return c;
}

std::vector<std::string> texts(const std::vector<Comment>& list) {
  std::vector<std::string> out;
  for (const auto& c : list) out.emplace_back(c.text.str());
  return out;
}

// Positions with and without comments, in a store holding many (so that the lookup's quick
// "nothing here" answer meets positions whose hashes collide with stored ones).
TEST(CommentStore, AnswersEveryPositionAsStored) {
  CommentStore store;
  for (uint32_t p = 1; p <= 40000; p += 7) store.add_leading(SourcePos(p), line_comment(std::to_string(p)));
  for (uint32_t p = 3; p <= 40000; p += 11) store.add_trailing(SourcePos(p), line_comment("t" + std::to_string(p)));
  for (uint32_t p = 0; p <= 40010; ++p) {
    const bool lead = p >= 1 && p <= 40000 && (p - 1) % 7 == 0;
    const bool trail = p >= 3 && p <= 40000 && (p - 3) % 11 == 0;
    ASSERT_EQ(store.has_leading(SourcePos(p)), lead) << p;
    ASSERT_EQ(store.has_trailing(SourcePos(p)), trail) << p;
    ASSERT_EQ(store.get_leading(SourcePos(p)).size(), lead ? 1u : 0u) << p;
  }
  for (uint32_t p = 0; p <= 40010; ++p) {
    const bool lead = p >= 1 && p <= 40000 && (p - 1) % 7 == 0;
    auto taken = store.take_leading(SourcePos(p));
    ASSERT_EQ(taken.has_value(), lead) << p;
    if (lead) {
      EXPECT_EQ(texts(*taken), std::vector<std::string>{std::to_string(p)});
    }
    // Taken once: the second take finds nothing.
    ASSERT_FALSE(store.take_leading(SourcePos(p)).has_value()) << p;
    ASSERT_FALSE(store.has_leading(SourcePos(p))) << p;
  }
  EXPECT_TRUE(store.has_trailing(SourcePos(3)));
}

TEST(CommentStore, ListsEmptyListsAndClear) {
  struct Case {
    const char* name;
    std::vector<std::string> added;  // one add_leading_list at position 5
    bool taken;                      // take_leading(5) has a value
  };
  const std::vector<Case> cases = {
      {"two comments keep their order", {"a", "b"}, true},
      {"an empty list is still an entry", {}, true},
  };
  for (const auto& c : cases) {
    CommentStore store;
    EXPECT_TRUE(store.empty()) << c.name;
    std::vector<Comment> list;
    for (const auto& t : c.added) list.push_back(line_comment(t));
    store.add_leading_list(SourcePos(5), std::move(list));
    // A position given a list holds comments as far as emptiness goes, even an empty list.
    EXPECT_FALSE(store.empty()) << c.name;
    EXPECT_EQ(texts(store.get_leading(SourcePos(5))), c.added) << c.name;
    auto taken = store.take_leading(SourcePos(5));
    ASSERT_EQ(taken.has_value(), c.taken) << c.name;
    EXPECT_EQ(texts(*taken), c.added) << c.name;
    EXPECT_TRUE(store.empty()) << c.name;
    EXPECT_FALSE(store.take_trailing(SourcePos(5)).has_value()) << c.name;
  }
  CommentStore store;
  store.add_trailing(SourcePos(9), line_comment("x"));
  store.add_leading(SourcePos(9), line_comment("l"));
  (void)store.take_trailing(SourcePos(9));
  EXPECT_FALSE(store.empty());
  store.clear();
  EXPECT_TRUE(store.empty());
  EXPECT_FALSE(store.has_trailing(SourcePos(9)));
  EXPECT_FALSE(store.take_trailing(SourcePos(9)).has_value());
  store.add_trailing(SourcePos(9), line_comment("y"));
  EXPECT_FALSE(store.empty());
  EXPECT_EQ(texts(*store.take_trailing(SourcePos(9))), std::vector<std::string>{"y"});
  EXPECT_TRUE(store.empty());
}

// Shared between threads: while one thread adds, others take; every comment is taken by
// exactly one of them.
TEST(CommentStore, EachCommentIsTakenOnceAcrossThreads) {
  constexpr uint32_t kPositions = 20000;
  CommentStore store;
  std::atomic<bool> added{false};
  std::atomic<uint32_t> taken{0};
  std::thread adder([&] {
    for (uint32_t p = 1; p <= kPositions; ++p) store.add_leading(SourcePos(p), line_comment("c"));
    added.store(true);
  });
  std::vector<std::thread> takers;
  for (int t = 0; t < 3; ++t) {
    takers.emplace_back([&] {
      for (;;) {
        const bool done = added.load();
        for (uint32_t p = 1; p <= kPositions; ++p) {
          if (auto v = store.take_leading(SourcePos(p))) taken.fetch_add(uint32_t(v->size()));
        }
        if (done) break;
      }
    });
  }
  adder.join();
  for (auto& t : takers) t.join();
  EXPECT_EQ(taken.load(), kPositions);
}

// The next position holding comments is exactly the next one that holds them now: both sides,
// positions added out of order, taken positions, empty lists and a cleared store; and every
// add is counted.
TEST(CommentStore, NextHeldFromSeesThePositionsHeldNow) {
  CommentStore store;
  constexpr uint32_t kNone = UINT32_MAX;
  EXPECT_EQ(store.next_held_from(SourcePos(1)), kNone);
  const uint64_t before = store.additions();
  store.add_leading(SourcePos(10), line_comment("a"));
  store.add_trailing(SourcePos(20), line_comment("b"));
  store.add_leading(SourcePos(50), line_comment("c"));
  store.add_leading(SourcePos(30), line_comment("d"));  // before a position already added
  store.add_trailing(SourcePos(30), line_comment("e"));  // a position already added, other side
  store.add_leading_list(SourcePos(40), {});             // an empty list holds nothing
  EXPECT_EQ(store.additions(), before + 6);
  struct Case {
    uint32_t from, want;
  };
  const Case held[] = {{0, 10}, {9, 10}, {10, 10}, {11, 20}, {20, 20}, {21, 30}, {30, 30}, {31, 50}, {40, 50}, {50, 50}, {51, kNone}};
  for (const auto& c : held) EXPECT_EQ(store.next_held_from(SourcePos(c.from)), c.want) << c.from;
  // A taken position holds nothing; a position taken on one side still holds the other.
  ASSERT_TRUE(store.take_leading(SourcePos(10)).has_value());
  ASSERT_TRUE(store.take_leading(SourcePos(30)).has_value());
  const Case after[] = {{0, 20}, {21, 30}};
  for (const auto& c : after) EXPECT_EQ(store.next_held_from(SourcePos(c.from)), c.want) << c.from;
  ASSERT_TRUE(store.take_trailing(SourcePos(30)).has_value());
  EXPECT_EQ(store.next_held_from(SourcePos(21)), 50u);
  // Added again after it was taken.
  store.add_leading(SourcePos(10), line_comment("f"));
  EXPECT_EQ(store.next_held_from(SourcePos(5)), 10u);
  store.clear();
  EXPECT_EQ(store.next_held_from(SourcePos(0)), kNone);
  store.add_leading(SourcePos(7), line_comment("g"));
  EXPECT_EQ(store.next_held_from(SourcePos(7)), 7u);
  EXPECT_EQ(store.next_held_from(SourcePos(8)), kNone);
  EXPECT_EQ(store.additions(), before + 8);
}

}  // namespace
}  // namespace zek
