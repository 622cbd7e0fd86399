// The lexer's word table: every way in (the short and long quick probes and the general
// lookup) finds the one entry of a word, tells apart words that share their first or last
// bytes or differ only in length, and keeps doing so after the table has grown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/lexer/word_atoms.h"

namespace zek::parser {
namespace {

// Each word sits at the start of a buffer with room to read 16 bytes past it, as the quick
// read's probes expect.
std::string padded(const std::string& w) { return w + std::string(16, '#'); }

std::vector<std::string> tricky_words() {
  std::vector<std::string> w = {
      "a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghij", "abcdefghijklmnop", "abcdefghijklmnopq",
      // Same first and last 8 bytes, different middle.
      "abcdefgh_x_12345678", "abcdefgh_y_12345678", "abcdefgh__12345678", "abcdefgh12345678",
      // Texts with NUL bytes (string values) agree with shorter ones in their zero-padded head.
      std::string("a\0", 2), std::string("a\0\0", 3), std::string("abcdefg\0", 8), std::string("abcdefgh\0", 9),
      // Keywords and literals next to identifiers that extend them.
      "in", "instanceof", "instanceofx", "null", "nullx", "true", "function", "functions", "continue", "continued"};
  for (int i = 0; i < 3000; ++i) w.push_back("w" + std::to_string(i * 7919) + std::string(static_cast<size_t>(i % 23), 'q'));
  // Many words of one length with the same first and last 8 bytes: probes meet each other.
  for (int i = 1000; i < 3000; ++i) w.push_back("abcdefgh" + std::to_string(i) + "12345678");
  return w;
}

TEST(LexerWordTableTest, EveryProbeFindsTheOneEntryOfAWord) {
  WordAtoms table(&word_class);
  const auto words = tricky_words();
  for (int round = 0; round < 2; ++round) {
    for (const auto& w : words) {
      std::string b = padded(w);
      const WordAtoms::Entry& e = table.get(b.data(), w.size(), b.data() + b.size());
      EXPECT_EQ(e.atom, Atom(w)) << w;
      EXPECT_EQ(e.code, word_class(w)) << w;
      // The general lookup with the text alone (no bytes readable past it).
      EXPECT_EQ(&table.get(std::string_view(w)), &e) << w;
      const WordAtoms::Entry* quick = w.size() <= 8 ? table.find_short(b.data(), w.size()) : table.find_long(b.data(), w.size());
      EXPECT_EQ(quick, &e) << w;
    }
  }
  EXPECT_EQ(table.size(), words.size());
}

TEST(LexerWordTableTest, UnknownWordsAreNotFound) {
  WordAtoms table(&word_class);
  for (const auto& w : tricky_words()) {
    std::string b = padded(w);
    table.get(b.data(), w.size(), b.data() + b.size());
  }
  // Prefixes, extensions and one-byte changes of known words.
  for (std::string w : {"abc", "abcdefghijk", "abcdefgh_z_12345678", "abcdefgh_x_12345679", "bbcdefgh_x_12345678",
                        "instanceofy", "nul", "w0q", "abcdefghijklmno"}) {
    std::string b = padded(w);
    const WordAtoms::Entry* e = w.size() <= 8 ? table.find_short(b.data(), w.size()) : table.find_long(b.data(), w.size());
    EXPECT_EQ(e, nullptr) << w;
  }
}

// A name's tokens take their references from its entry's stock, which takes them from the
// shared count a batch at a time; what is left goes back when the table goes, so that the
// counts come out as if each token had taken its own, and a name is freed with its last holder.
TEST(LexerWordTableTest, TokensTakeReferencesFromTheEntrysStock) {
  const std::string name = "a_stocked_identifier_name";
  const size_t before = dynamic_atom_count();
  Atom outlives_table;
  {
    WordAtoms table(&word_class);
    std::string b = padded(name);
    const WordAtoms::Entry* e = &table.get(b.data(), name.size(), b.data() + b.size());
    ASSERT_EQ(e->atom.kind(), Atom::Kind::Dynamic);
    EXPECT_EQ(e->atom.dynamic_ref_count(), 1u);
    std::vector<Atom> copies;
    for (uint32_t i = 0; i < AtomStock::kBatch + 36; ++i) copies.push_back(e->stock.copy(e->atom));
    EXPECT_EQ(copies.back(), Atom(name));
    EXPECT_EQ(e->atom.dynamic_ref_count(), 1 + 2 * AtomStock::kBatch);
    copies.resize(10);
    EXPECT_EQ(e->atom.dynamic_ref_count(), 1 + 2 * AtomStock::kBatch - (AtomStock::kBatch + 26));
    // The stock moves with its entry when the table grows.
    for (const auto& w : tricky_words()) {
      std::string t = padded(w);
      table.get(t.data(), w.size(), t.data() + t.size());
    }
    e = table.find_long(b.data(), name.size());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->stock.left(), AtomStock::kBatch - 36);
    outlives_table = e->stock.copy(e->atom);
    copies.clear();
  }
  // The table's own reference and its stock are gone; the copy keeps the name.
  EXPECT_EQ(outlives_table.dynamic_ref_count(), 1u);
  EXPECT_EQ(outlives_table.str(), name);
  outlives_table = Atom();
  EXPECT_EQ(dynamic_atom_count(), before);
  // Inline and static atoms are handed out as they are.
  AtomStock stock;
  EXPECT_EQ(stock.copy(Atom("short")), Atom("short"));
  EXPECT_EQ(stock.left(), 0u);
}

// Past its bound the table starts over: it never holds more than kMaxWords words, and every
// word, met before the new start or after it, keyword or name, short or long, is answered with
// its own atom and class. The references a start-over drops (the table's and its stocks') are
// given back: once the tokens are gone, so are the names.
TEST(LexerWordTableTest, StartsOverAtItsBoundAndStillAnswersRight) {
  const size_t before = dynamic_atom_count();
  {
    WordAtoms table(&word_class);
    std::vector<std::string> words = {"function", "null", "true", "instanceof", "in"};
    for (size_t i = 0; i < 3 * WordAtoms::kMaxWords; ++i) words.push_back("name_of_word_" + std::to_string(i));
    std::vector<Atom> tokens;
    for (int round = 0; round < 2; ++round) {
      for (size_t i = 0; i < words.size(); ++i) {
        // The keywords come back between the names, on both sides of each new start.
        const std::string& w = i % 1000 == 999 ? words[i % 5] : words[i];
        std::string b = padded(w);
        const WordAtoms::Entry& e = table.get(b.data(), w.size(), b.data() + b.size());
        ASSERT_EQ(e.atom, Atom(w)) << w;
        ASSERT_EQ(e.code, word_class(w)) << w;
        ASSERT_EQ(w.size() <= 8 ? table.find_short(b.data(), w.size()) : table.find_long(b.data(), w.size()), &e) << w;
        if (i % 7 == 0) tokens.push_back(e.stock.copy(e.atom));
        ASSERT_LE(table.size(), WordAtoms::kMaxWords);
      }
    }
    for (size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(tokens[i], Atom(tokens[i].str())) << i;
  }
  EXPECT_EQ(dynamic_atom_count(), before);
}

}  // namespace
}  // namespace zek::parser
