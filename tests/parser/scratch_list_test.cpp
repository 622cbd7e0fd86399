// The per-thread scratch lists behind statement, member, parameter and argument lists:
// elements come out in order whatever the length, nested lists keep apart, and every
// element is destroyed exactly once whether the list is taken or dropped half-built.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ast/nodes.h"
#include "parser/scratch_list.h"

namespace zek::parser {
namespace {

using ast::Stmt;

// A statement that owns a node, so that a lost or doubled element shows as a leak or a
// double free under the sanitizers, and whose span carries its index.
Stmt numbered(uint32_t i) {
  SourceSpan s = SourceSpan::from(i, i + 1);
  return Stmt(ast::ExprStmt{s, ast::Box<ast::Expr>(ast::Expr(ast::Ident{s, Atom("x"), false}))});
}

uint32_t number_of(const Stmt& s) { return s.as<ast::ExprStmt>().span.lo.value; }

// Counts live instances; not relocatable, so the list moves and destroys it element-wise.
struct Counted {
  static inline int live = 0;
  std::string text;
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
  Counted(const Counted&) = delete;
  ~Counted() { --live; }
};

// Lengths around the first buffer size, its doublings and the largest buffer kept.
constexpr size_t kLengths[] = {0, 1, 15, 16, 17, 33, 200, 1025, 3000};

TEST(ScratchList, TakesEveryLengthInOrder) {
  for (size_t n : kLengths) {
    for (int round = 0; round < 2; ++round) {  // the second round reuses a pooled buffer
      ScratchList<Stmt> list;
      for (size_t i = 0; i < n; ++i) list.push_back(numbered(static_cast<uint32_t>(i)));
      EXPECT_EQ(list.size(), n);
      ast::List<Stmt> out = list.take();
      ASSERT_EQ(out.size(), n) << n;
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(number_of(out[i]), i) << n;
      EXPECT_TRUE(list.empty());
      EXPECT_TRUE(list.take().empty());
      // The list can be used again after a take.
      list.push_back(numbered(7));
      ast::List<Stmt> again = list.take();
      ASSERT_EQ(again.size(), 1u);
      EXPECT_EQ(number_of(again[0]), 7u);
    }
  }
}

TEST(ScratchList, ElementWiseTypesAreMovedAndDestroyedOnce) {
  for (size_t n : kLengths) {
    ASSERT_EQ(Counted::live, 0);
    {
      ScratchList<Counted> list;
      // Long texts live on the heap: a copied-instead-of-moved one would leak or double free.
      for (size_t i = 0; i < n; ++i) list.emplace_back(std::string(40, 'a') + std::to_string(i));
      ast::List<Counted> out = list.take();
      EXPECT_EQ(Counted::live, static_cast<int>(n));
      ASSERT_EQ(out.size(), n);
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i].text, std::string(40, 'a') + std::to_string(i));
    }
    EXPECT_EQ(Counted::live, 0) << n;
  }
}

TEST(ScratchList, DroppedWithoutTakeDestroysItsElements) {
  for (size_t n : kLengths) {
    {
      ScratchList<Counted> list;
      for (size_t i = 0; i < n; ++i) list.emplace_back(std::string(40, 'b'));
    }
    EXPECT_EQ(Counted::live, 0) << n;
    // Relocated elements own boxes; the sanitizers report a leak if the drop misses them.
    ScratchList<Stmt> list;
    for (size_t i = 0; i < n; ++i) list.push_back(numbered(static_cast<uint32_t>(i)));
  }
}

// Nested lists of one element type, deeper than the pool keeps buffers for: each level's
// elements stay its own while the levels inside it fill and empty their lists.
void fill_nested(int level, int depth) {
  ScratchList<Stmt> list;
  for (int i = 0; i < level % 5 + 1; ++i) list.push_back(numbered(static_cast<uint32_t>(level * 100 + i)));
  if (level + 1 < depth) fill_nested(level + 1, depth);
  for (int i = level % 5 + 1; i < 20; ++i) list.push_back(numbered(static_cast<uint32_t>(level * 100 + i)));
  ast::List<Stmt> out = list.take();
  ASSERT_EQ(out.size(), 20u);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(number_of(out[i]), static_cast<uint32_t>(level * 100 + i));
}

TEST(ScratchList, NestedListsKeepTheirOwnElements) {
  for (int depth : {1, 2, 31, 32, 33, 80}) fill_nested(0, depth);
}

TEST(ScratchList, AThreadFreesItsPooledBuffersWhenItEnds) {
  // Run under the leak checker: the buffers pooled by the thread are released at its end.
  std::thread t([] {
    fill_nested(0, 40);
    ScratchList<Counted> list;
    list.emplace_back("x");
  });
  t.join();
  EXPECT_EQ(Counted::live, 0);
}

}  // namespace
}  // namespace zek::parser
