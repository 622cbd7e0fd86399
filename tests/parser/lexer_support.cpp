/*
 * Turns source text into a compact string that tests can compare in one step. lex() runs one lexer
 * to the end of its stream, describes each token through describe(), which adds the line-break
 * mark and span around the text from describe_token(), and then collects the two error lists. The
 * wording produced here is the format that the expected strings in the tests are written in, so a
 * change to it breaks them.
 */
#include "lexer_support.h"

#include "common/numbers.h"

namespace zek::parser::testing {

std::string describe_token(const Token& t) {
  switch (t.kind()) {
    case TokenKind::Word: {
      const Word& w = t.as_word();
      if (w.kind == WordKind::Keyword) return "kw:" + std::string(w.text());
      if (w.kind == WordKind::Ident) return "id:" + std::string(w.text());
      return std::string(w.text());
    }
    case TokenKind::Binary: return "bin:" + std::string(binary_op_text(t.as_binary()));
    case TokenKind::Assign: return "asg:" + std::string(ast::operator_text(t.as_assign()));
    case TokenKind::Str: return "str:" + std::string(t.as_str().value.str()) + "|" + std::string(t.as_str().raw.str());
    case TokenKind::Num: return "num:" + zek::number_display(t.as_num().value) + "|" + std::string(t.as_num().raw.str());
    case TokenKind::BigInt: return "big:" + t.as_bigint().value.to_decimal() + "|" + std::string(t.as_bigint().raw.str());
    case TokenKind::Template: {
      const auto& p = t.as_template();
      // cooked holds either a text or an Error, and std::get throws for the one it does not hold,
      // so cooked_ok() has to choose first.
      std::string cooked = p.cooked_ok() ? std::string(std::get<SharedText>(p.cooked).str())
                                         : "!" + std::string(std::get<Error>(p.cooked).kind().name());
      return "tpl:" + cooked + "|" + std::string(p.raw.str());
    }
    case TokenKind::Regex: return "re:" + std::string(t.as_regex().body.str()) + "|" + std::string(t.as_regex().flags.str());
    case TokenKind::JSXName: return "jsxname:" + std::string(t.as_jsx_name().str());
    case TokenKind::JSXText: return "jsxtext:" + std::string(t.as_text().str());
    case TokenKind::JSXTagStart: return "<tag";
    case TokenKind::JSXTagEnd: return "tag>";
    case TokenKind::Shebang: return "#!" + std::string(t.as_text().str());
    case TokenKind::Error: return "err:" + std::string(t.as_error().kind().name());
    default: return t.display();
  }
}

std::string describe(const TokenAndSpan& t, bool with_span) {
  std::string s = t.had_line_break ? "^" : "";
  s += describe_token(t.token);
  if (with_span) s += "@" + std::to_string(t.span.lo.value) + "-" + std::to_string(t.span.hi.value);
  return s;
}

Lexed lex(std::string_view src, const LexOptions& opts, bool with_spans) {
  Lexer lexer(opts.syntax, opts.target, src, SourcePos(opts.base), opts.comments);
  // The context must be in place before the first token is read, or a strict test would read its
  // first string as sloppy code.
  lexer.set_context(opts.ctx);
  Lexed out;
  // Every token consumes input or ends the stream; the bound only guards against a hang.
  for (size_t i = 0; i <= src.size() * 2 + 8; ++i) {
    auto t = lexer.next_token();
    if (!t) break;
    if (!out.text.empty()) out.text += ' ';
    // Described before the move below, which may leave *t without its payload.
    out.text += describe(*t, with_spans);
    out.tokens.push_back(std::move(*t));
  }
  // Taken only after the loop, because reading the tokens is what files the errors.
  out.errors = lexer.take_errors();
  out.module_errors = lexer.take_module_errors();
  return out;
}

std::vector<std::string> error_kinds(const std::vector<Error>& errors) {
  std::vector<std::string> out;
  for (const auto& e : errors) out.emplace_back(e.kind().name());
  return out;
}

}  // namespace zek::parser::testing
