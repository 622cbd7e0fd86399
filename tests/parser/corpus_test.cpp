// The parser over whole files: a corpus of valid modern TypeScript parses without a single
// error, a file of invalid snippets gives the listed errors, and mutations of the valid
// corpus never crash, hang or throw.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

std::string read_fixture(const char* name) {
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/parser/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ParserCorpus, ValidCorpusParsesWithoutErrors) {
  for (const char* name : {"valid_corpus.ts", "typical_module.ts"}) {
    SCOPED_TRACE(name);
    std::string src = read_fixture(name);
    ASSERT_GT(src.size(), 1000u);
    auto m = parse_module(src);
    EXPECT_TRUE(m.ok());
    EXPECT_EQ(m.error_summary(), "");
    if (m.module) {
      EXPECT_GT(m.module->body.size(), 20u);
    }
  }
}

TEST(ParserCorpus, ValidJsxCorpusParsesWithoutErrors) {
  std::string src = read_fixture("valid_corpus.tsx");
  ASSERT_FALSE(src.empty());
  auto m = parse_module(src, tsx_syntax());
  EXPECT_TRUE(m.ok());
  EXPECT_EQ(m.error_summary(), "");
}

TEST(ParserCorpus, InvalidSnippetsGiveTheirErrors) {
  std::string text = read_fixture("invalid_snippets.txt");
  std::istringstream in(text);
  std::string line, expected, src;
  bool in_case = false;
  size_t cases = 0;
  auto flush = [&] {
    if (!in_case) return;
    if (!src.empty() && src.back() == '\n') src.pop_back();
    EXPECT_EQ(parse_module(src).error_summary(), expected) << src;
    ++cases;
  };
  while (std::getline(in, line)) {
    if (line.rfind("#", 0) == 0 && !in_case) continue;
    if (line.rfind(">>> ", 0) == 0) {
      flush();
      in_case = true;
      expected = line.substr(4);
      src.clear();
      continue;
    }
    src += line;
    src += '\n';
  }
  flush();
  EXPECT_GT(cases, 20u);
}

// Cuts, duplicates, swaps and inserts byte ranges of the valid corpus. Each mutant is parsed
// as a module and as a script; nothing may throw (an internal error would), crash or hang.
TEST(ParserCorpus, MutationFuzz) {
  const std::string base = read_fixture("valid_corpus.ts");
  ASSERT_FALSE(base.empty());
  std::mt19937 rng(20261213);
  const char* inserts[] = {"(", ")", "{", "}", "[", "]", "<", ">", "=>", "`", "${", "'", "\"", "/", "@", "#",
                           "?.", "...", ",", ";", ":", "?", "!", "async ", "class ", "function ", "export ",
                           "import ", "let ", "yield ", "await ", "<T>", "as ", "\n", "/*", "//", "\\u{"};
  const int iterations = 2000;
  for (int i = 0; i < iterations; ++i) {
    std::string s = base;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits && !s.empty(); ++e) {
      size_t a = rng() % s.size();
      size_t len = 1 + rng() % 40;
      switch (rng() % 4) {
        case 0: s.erase(a, len); break;
        case 1: s.insert(a, s.substr(a, len)); break;
        case 2: s.insert(a, inserts[rng() % (sizeof(inserts) / sizeof(inserts[0]))]); break;
        default: {
          size_t b = rng() % s.size();
          std::string x = s.substr(a, len), y = s.substr(b, len);
          if (a + len <= b) {
            s.replace(b, y.size(), x);
            s.replace(a, x.size(), y);
          }
        }
      }
    }
    EXPECT_NO_THROW({
      auto m = parse_module(s);
      if (!m.ok()) {
        EXPECT_TRUE(m.fatal);
      }
      (void)parse_script(s, i % 2 ? SourceSyntax::plain() : tsx_syntax());
    }) << "iteration " << i;
  }
}

}  // namespace
}  // namespace zek::parser::testing
