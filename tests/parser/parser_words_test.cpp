// The parser's table form of the reserved-word test must answer exactly as the text form,
// for keyword tokens, identifier tokens and atoms, under every context that matters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/token.h"
#include "parser/words.h"

namespace zek::parser {
namespace {

// Checks two reserved-word predicates, one taking an atom and one taking a token, against
// is_reserved_word, whose answer serves as the expected value. The helper builds one context for
// each on/off combination of four flags, and the test repeats its comparisons under each of them.
// No expected answers are written out, so the test pins agreement between the predicates, not
// which words are reserved.
std::vector<LexerContext> contexts() {
  const unsigned flags[] = {LexerContext::strict, LexerContext::module, LexerContext::in_async,
                            LexerContext::in_generator};
  std::vector<LexerContext> out;
  // Four flags give 2^4 = 16 masks; a fifth flag would need 32 here and 5 in the inner loop.
  for (unsigned mask = 0; mask < 16; ++mask) {
    LexerContext c;
    // Bit i of the mask decides flags[i]: mask 5 (binary 0101) turns on strict and in_async and
    // turns off module and in_generator.
    for (unsigned i = 0; i < 4; ++i) c.set(flags[i], (mask >> i) & 1);
    out.push_back(c);
  }
  return out;
}

TEST(ParserWords, ReservedTableAgreesWithTheTextTest) {
  // Every reserved word, words that only look close, contextual words and long names
  // (dynamic atoms).
  const char* texts[] = {"break",     "case",       "catch",    "class",     "const",      "continue",
                         "debugger",  "default",    "delete",   "do",        "else",       "enum",
                         "export",    "extends",    "false",    "finally",   "for",        "function",
                         "if",        "import",     "in",       "instanceof", "new",       "null",
                         "return",    "super",      "switch",   "this",      "throw",      "true",
                         "try",       "typeof",     "var",      "void",      "while",      "with",
                         "let",       "implements", "interface", "package",  "private",    "protected",
                         "public",    "await",      "yield",    "async",     "of",         "static",
                         "readonly",  "a",          "x1",       "awaits",    "yielding",   "",
                         "someRatherLongIdentifierName", "constructor"};
  for (LexerContext c : contexts()) {
    for (const char* text : texts) {
      Atom a(text);
      EXPECT_EQ(is_reserved_atom(c, a), is_reserved_word(c, a)) << text << " ctx " << c.bits;
      // The same text as an identifier token: even "break" arrives here as an identifier, so its
      // spelling must decide the answer.
      EXPECT_EQ(is_reserved_word_token(c, Word::make_ident(a)), is_reserved_word(c, a)) << text;
    }
    // The cast relies on the keywords being numbered from 0 without gaps up to kKeywordCount.
    for (size_t k = 0; k < kKeywordCount; ++k) {
      Keyword kw = static_cast<Keyword>(k);
      EXPECT_EQ(is_reserved_word_token(c, Word::make_keyword(kw)), is_reserved_word(c, keyword_atom(kw)))
          << keyword_text(kw) << " ctx " << c.bits;
    }
    for (WordKind k : {WordKind::Null, WordKind::True, WordKind::False}) {
      // These words have kinds of their own. The keyword field holds Await, so a predicate that
      // read it without looking at the kind would answer for the wrong word.
      Word w{k, Keyword::Await, {}};
      EXPECT_EQ(is_reserved_word_token(c, w), is_reserved_word(c, w.to_atom()));
    }
  }
}

}  // namespace
}  // namespace zek::parser
