#pragma once
// Helpers of the lexer tests: lex a whole source and describe tokens compactly.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "parser/lexer/lexer.h"

namespace zek::parser::testing {

struct Lexed {
  std::vector<TokenAndSpan> tokens;
  std::vector<Error> errors;
  std::vector<Error> module_errors;
  std::string text;  // the tokens described, separated by blanks
};

struct LexOptions {
  SourceSyntax syntax = SourceSyntax::typescript();
  LexerContext ctx{};
  uint8_t target = 9;
  CommentStore* comments = nullptr;
  uint32_t base = 0;
};

// A compact description: "id:x@0-1"; a leading "^" marks had_line_break.
std::string describe(const TokenAndSpan& t, bool with_span = true);
std::string describe_token(const Token& t);

Lexed lex(std::string_view src, const LexOptions& opts = {}, bool with_spans = true);

inline LexOptions tsx() {
  LexOptions o;
  o.syntax = SourceSyntax::typescript().with_switch(0, true);
  return o;
}

std::vector<std::string> error_kinds(const std::vector<Error>& errors);

// A source and the token stream it must lex to, in the form of Lexed::text.
struct StreamCase {
  const char* src;
  const char* tokens;
};

inline void check_streams(const std::vector<StreamCase>& cases, const LexOptions& opts = {}) {
  for (const auto& c : cases) EXPECT_EQ(lex(c.src, opts).text, c.tokens) << "source: " << c.src;
}

}  // namespace zek::parser::testing
