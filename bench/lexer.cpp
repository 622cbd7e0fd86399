// Lexer throughput on plain ASCII TypeScript: a realistic module repeated to several MB,
// read token by token the way the parser reads it (slashes in expression position are
// re-read as regular expressions).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/comments.h"
#include "parser/lexer/lexer.h"

namespace {

using namespace zek;
using namespace zek::parser;

// Both benchmarks lex one shared text, built on first use by appending the fixture until it
// reaches 4 MiB. Each lex_all call starts a new lexer and drains it, re-reading slashes where an
// expression may start. The runs differ in the comment store, so the gap between them shows what
// collecting comments costs.
const std::string& source() {
  static const std::string text = [] {
    std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/parser/typical_module.ts", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string one = ss.str();
    std::string all;
    while (all.size() < (4u << 20)) {
      all += one;
      // Makes the text grow even when the fixture reads as empty, so the loop ends.
      all += '\n';
    }
    return all;
  }();
  return text;
}

size_t lex_all(const std::string& src, CommentStore* store) {
  Lexer lexer(SourceSyntax::typescript(), 9, src, SourcePos(1), store);
  size_t count = 0;
  TokenAndSpan t;
  for (;;) {
    // Sampled before the call, since reading a token may change this state.
    bool expr_allowed = lexer.state().expr_allowed;
    if (!lexer.next_token(t)) break;
    if (expr_allowed && (t.token.is_binary(BinaryOpToken::Div) ||
                         (t.token.is(TokenKind::Assign) && t.token.as_assign() == ast::AssignOperator::DivAssign))) {
      // For `/=+/g` the first read gives `/=`; pointing back at its start lets the next call
      // overwrite t with the whole literal, counted once.
      lexer.state().pending_regexp = t.span.lo;
      bool more = lexer.next_token(t);
      lexer.state().pending_regexp.reset();
      if (!more) break;
    }
    ++count;
    benchmark::DoNotOptimize(t);
  }
  return count;
}

void BM_LexTypeScript(benchmark::State& state) {
  const std::string& src = source();
  size_t tokens = 0;
  for (auto _ : state) tokens = lex_all(src, nullptr);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(BM_LexTypeScript)->Unit(benchmark::kMillisecond);

void BM_LexTypeScriptWithComments(benchmark::State& state) {
  const std::string& src = source();
  for (auto _ : state) {
    // A new store per iteration keeps comments from piling up; its construction and destruction
    // are timed.
    CommentStore store;
    benchmark::DoNotOptimize(lex_all(src, &store));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(src.size()));
}
BENCHMARK(BM_LexTypeScriptWithComments)->Unit(benchmark::kMillisecond);

}  // namespace
