// The resolver's per-scope name tables: the same answers kept in place (a few names) as moved
// into a hash map (many), across the move or with room made in advance, with values replaced
// and dynamic atoms held, and absent names told apart whether their filter bit is set or not.
#include <gtest/gtest.h>

#include <string>

#include "transforms/base/scope_names.h"

using zek::Atom;
using zek::transforms::ScopeNames;

namespace {

TEST(ScopeNames, FindsWhatWasRecordedAtEverySize) {
  for (bool reserved : {false, true})
  for (int count : {0, 1, 7, 8, 9, 40}) {
    SCOPED_TRACE(::testing::Message() << count << (reserved ? " names, room made first" : " names"));
    ScopeNames<int> t;
    if (reserved) t.reserve(count);
    EXPECT_TRUE(t.empty());
    // Long names are dynamic atoms; short ones inline.
    auto name = [](int i) { return Atom((i % 2 ? "a_rather_long_name_" : "n") + std::to_string(i)); };
    for (int i = 0; i < count; ++i) t.insert_or_assign(name(i), i);
    for (int i = 0; i < count; ++i) t.insert_or_assign(name(i), i * 10);  // replaced, not added
    for (int i = 0; i < count; ++i) t.insert(name(i), -1);                 // kept, not replaced
    EXPECT_EQ(t.empty(), count == 0);
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(t.find(name(i))) << i;
      EXPECT_EQ(*t.find(name(i)), i * 10);
    }
    // Absent names, many of which share a filter bit with a recorded one.
    for (int i = count; i < count + 200; ++i) EXPECT_FALSE(t.contains(name(i))) << i;
    EXPECT_FALSE(t.contains(Atom("")));
    t.insert(name(count), 5);
    EXPECT_EQ(*t.find(name(count)), 5);
  }
}

}  // namespace
