#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <absl/hash/hash.h>

#include "common/atom.h"
#include "common/shared_text.h"

namespace zek {
namespace {

TEST(Atom, KindsByText) {
  struct Case {
    std::string text;
    Atom::Kind kind;
  };
  const Case cases[] = {
      {"", Atom::Kind::Inline},
      {"x", Atom::Kind::Inline},
      {"abcdefg", Atom::Kind::Inline},                 // 7 bytes: the inline limit
      {"if", Atom::Kind::Static},                      // short static words stay static
      {"constructor", Atom::Kind::Static},
      {"instanceof", Atom::Kind::Static},
      {"abcdefgh", Atom::Kind::Dynamic},               // 8 bytes, not a static word
      {"some_long_user_identifier", Atom::Kind::Dynamic},
      {std::string("a\0b", 3), Atom::Kind::Inline},    // embedded NUL is ordinary text
      {"\xC3\xA9t\xC3\xA9", Atom::Kind::Inline},        // UTF-8, 6 bytes
  };
  for (const auto& c : cases) {
    Atom a(c.text);
    EXPECT_EQ(a.kind(), c.kind) << c.text;
    EXPECT_EQ(a.str(), c.text);
  }
}

TEST(Atom, IdentityByWord) {
  const char* texts[] = {"a", "abcdefg", "constructor", "a_dynamic_identifier_name"};
  for (const char* t : texts) {
    Atom a(t);
    Atom b{std::string(t)};
    EXPECT_EQ(a, b) << t;
    EXPECT_EQ(a.word(), b.word()) << t;
    EXPECT_EQ(absl::HashOf(a), absl::HashOf(b)) << t;
    EXPECT_EQ(std::hash<Atom>()(a), std::hash<Atom>()(b)) << t;
  }
  EXPECT_NE(Atom("abcdefgh1"), Atom("abcdefgh2"));
  EXPECT_NE(Atom("ab"), Atom("abc"));
  // Inline texts that differ only after the first bytes, or in length with NULs.
  EXPECT_NE(Atom(std::string("a\0", 2)), Atom("a"));
  EXPECT_TRUE(Atom().empty());
  EXPECT_EQ(Atom(), Atom(""));
}

// The escape fact against a plain reference, for every byte value at every place of texts
// of each kind (inline up to seven bytes, dynamic beyond), and for every static word.
TEST(Atom, JsonPlainFactForEveryByte) {
  auto plain_ref = [](std::string_view t) {
    for (char c : t) {
      auto b = static_cast<unsigned char>(c);
      if (b < 0x20 || b == '"' || b == '\\') return false;
    }
    return true;
  };
  const std::string bases[] = {"x", "abcdefg", "abcdefgh", "fifteen_bytes_x", "a_longer_dynamic_name_of_some_length"};
  for (const std::string& base : bases) {
    for (size_t at = 0; at < base.size(); ++at) {
      for (int b = 0; b < 256; ++b) {
        std::string t = base;
        t[at] = static_cast<char>(b);
        Atom a(t);
        ASSERT_EQ(a.str(), t);
        EXPECT_EQ(a.json_plain(), plain_ref(t)) << "byte " << b << " at " << at << " of " << base;
        // The fact is part of the one representation of a text.
        EXPECT_EQ(Atom(t).word(), a.word());
      }
    }
  }
  // Texts that differ only in a byte that needs escaping stay distinct atoms.
  EXPECT_NE(Atom("a\"b"), Atom("a#b"));
  EXPECT_NE(Atom("a_long_name\n_here"), Atom("a_long_name\r_here"));
  EXPECT_TRUE(Atom().json_plain());
  const char* statics[] = {"constructor", "instanceof", "if", "prototype", "Uint8ClampedArray"};
  for (const char* w : statics) {
    Atom a(w);
    EXPECT_EQ(a.kind(), Atom::Kind::Static) << w;
    EXPECT_TRUE(a.json_plain()) << w;
  }
}

// Hash tables that take buckets from the hash's low bits spread atoms of every kind: inline
// names of one length (whose words differ only in their higher bytes), static words and
// dynamic entries (whose words are aligned addresses).
TEST(Atom, HashSpreadsOverTheLowBits) {
  struct Case {
    const char* what;
    std::vector<Atom> atoms;
  };
  std::vector<Case> cases(3);
  cases[0].what = "inline";
  cases[1].what = "dynamic";
  cases[2].what = "mixed lengths";
  for (int i = 0; i < 1024; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "n%04d", i);
    cases[0].atoms.emplace_back(name);
    cases[1].atoms.emplace_back("a_dynamic_name_" + std::to_string(i));
    cases[2].atoms.emplace_back(std::string(1 + i % 7, 'a' + i % 26) + std::to_string(i / 7));
  }
  for (const Case& c : cases) {
    // 1,024 distinct atoms over 256 buckets: a fair hash leaves few buckets empty; a word
    // taken as it stands fills a handful.
    std::vector<int> used(256, 0);
    for (const Atom& a : c.atoms) used[std::hash<Atom>()(a) & 255] = 1;
    int filled = 0;
    for (int u : used) filled += u;
    EXPECT_GT(filled, 200) << c.what;
  }
}

TEST(Atom, InlineBytesHoldTheText) {
  const std::string texts[] = {"", "x", "ab", "abcdefg", std::string("a\0b", 3), "\xC3\xA9t\xC3\xA9"};
  for (const std::string& t : texts) {
    Atom a(t);
    ASSERT_EQ(a.kind(), Atom::Kind::Inline) << t;
    uint64_t bytes = a.inline_bytes();
    char copy[8];
    std::memcpy(copy, &bytes, 8);
    EXPECT_EQ(std::string_view(copy, a.inline_size()), t);
    for (size_t i = t.size(); i < 8; ++i) EXPECT_EQ(copy[i], 0) << t;
  }
}

TEST(Atom, DynamicRefCountsAndRelease) {
  const std::string text = "ref_counted_atom_text_for_test";
  const size_t before = dynamic_atom_count();
  {
    Atom a(text);
    EXPECT_EQ(a.dynamic_ref_count(), 1u);
    EXPECT_EQ(dynamic_atom_count(), before + 1);
    Atom b = a;
    EXPECT_EQ(a.dynamic_ref_count(), 2u);
    Atom c(text);  // interning the same text shares the entry
    EXPECT_EQ(a.dynamic_ref_count(), 3u);
    Atom d = std::move(b);
    EXPECT_EQ(a.dynamic_ref_count(), 3u);
    EXPECT_TRUE(b.empty());
    c = Atom("other");  // assignment releases the old entry
    EXPECT_EQ(a.dynamic_ref_count(), 2u);
    d = d;  // self-assignment keeps the count
    EXPECT_EQ(a.dynamic_ref_count(), 2u);
  }
  EXPECT_EQ(dynamic_atom_count(), before);
  // Static and inline atoms are not counted.
  EXPECT_EQ(Atom("x").dynamic_ref_count(), 0u);
  EXPECT_EQ(Atom("constructor").dynamic_ref_count(), 0u);
}

TEST(Atom, ConcurrentInterningAgrees) {
  constexpr int kThreads = 6;
  constexpr int kNames = 200;
  constexpr int kRounds = 20;
  const size_t before = dynamic_atom_count();
  std::vector<std::vector<uint64_t>> words(kThreads, std::vector<uint64_t>(kNames));
  std::vector<Atom> keep(kNames);  // one long-lived reference per name, set by thread 0
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        for (int i = 0; i < kNames; ++i) {
          Atom a("concurrent_name_" + std::to_string(i));
          Atom copy = a;  // retain and release racing with other threads' interning
          if (r == kRounds - 1) {
            words[t][i] = a.word();
            if (t == 0) keep[i] = a;
          }
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int i = 0; i < kNames; ++i) {
    EXPECT_EQ(keep[i].str(), "concurrent_name_" + std::to_string(i));
    EXPECT_EQ(keep[i].dynamic_ref_count(), 1u);
  }
  // Entries may be freed and re-made between rounds, but while thread 0 kept its atoms no
  // two names share an entry.
  EXPECT_EQ(dynamic_atom_count(), before + kNames);
  keep.clear();
  EXPECT_EQ(dynamic_atom_count(), before);
}

TEST(SharedText, SharingAndEquality) {
  SharedText a(std::string_view("raw text"));
  SharedText b = a;
  EXPECT_TRUE(a.same_object(b));
  EXPECT_EQ(a.ref_count(), 2u);
  SharedText c(std::string_view("raw text"));
  EXPECT_FALSE(a.same_object(c));
  EXPECT_EQ(a, c);  // content equality
  EXPECT_NE(a, SharedText(std::string_view("raw tex")));
  EXPECT_EQ(a, std::string_view("raw text"));
  SharedText d = std::move(b);
  EXPECT_EQ(a.ref_count(), 2u);
  EXPECT_TRUE(b.str().empty());
  d = c;
  EXPECT_EQ(a.ref_count(), 1u);
  EXPECT_EQ(c.ref_count(), 2u);
  SharedText e;
  EXPECT_TRUE(e.empty());
  EXPECT_EQ(e, SharedText(std::string_view()));
  std::string with_nul("a\0b", 3);
  EXPECT_EQ(SharedText(with_nul).size(), 3u);
}

}  // namespace
}  // namespace zek
