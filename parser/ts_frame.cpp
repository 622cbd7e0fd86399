// TypeScript parsing frame: modifiers, optional annotations and type parameters, type
// parameter and type argument lists, and the speculative readings of `<` in expressions
// (type arguments, instantiation expressions, generic async arrows).
#include <algorithm>

#include "ast/span.h"
#include "common/unicode.h"
#include "parser/lexer/ident_scan.h"
#include "parser/parser.h"

namespace zek::parser {

namespace {

template <typename T>
PResult<std::optional<T>> some(T v) {
  return std::optional<T>(std::move(v));
}

}  // namespace

void SyntaxParser::save(Checkpoint& cp) {
  lexer.save(cp.lexer);
  cp.cur_slot = cur_slot;
  cp.next_slot = next_slot;
  cp.prev_span = prev_span;
  if (!labels.empty()) cp.labels = labels;
  if (!pending_assign_props.empty()) cp.pending_assign_props = pending_assign_props;
  cp.arrow_candidate_start = arrow_candidate_start;
  if (!trailing_comma_spans.empty()) cp.trailing_comma_spans = trailing_comma_spans;
  cp.depth = depth;
  cp.had_generic_arrow_record = failed_generic_arrows != nullptr;
  cp.had_type_args_record = failed_type_args != nullptr;
  cp.had_tag_reading_record = failed_tag_readings != nullptr;
  cp.had_type_arg_calls_record = failed_type_arg_calls != nullptr;
  cp.error_count = lexer.errors().size();
  if (!lexer.module_errors().empty()) cp.module_errors = lexer.module_errors();
}

void SyntaxParser::rewind(Checkpoint& cp) {
  lexer.reset_to(cp.lexer);
  cur_slot = std::move(cp.cur_slot);
  next_slot = std::move(cp.next_slot);
  prev_span = cp.prev_span;
  if (cp.labels.empty()) labels.clear();
  else labels = std::move(cp.labels);
  if (cp.pending_assign_props.empty()) pending_assign_props.clear();
  else pending_assign_props = std::move(cp.pending_assign_props);
  arrow_candidate_start = cp.arrow_candidate_start;
  if (cp.trailing_comma_spans.empty()) {
    if (!trailing_comma_spans.empty()) trailing_comma_spans.clear();
  } else {
    trailing_comma_spans = std::move(cp.trailing_comma_spans);
  }
  depth = cp.depth;
  sync_fill_slow();
  if (!cp.had_generic_arrow_record) failed_generic_arrows.reset();
  if (!cp.had_type_args_record) failed_type_args.reset();
  if (!cp.had_tag_reading_record) failed_tag_readings.reset();
  if (!cp.had_type_arg_calls_record) failed_type_arg_calls.reset();
  auto& errs = lexer.errors();
  if (errs.size() > cp.error_count) errs.erase(errs.begin() + static_cast<std::ptrdiff_t>(cp.error_count), errs.end());
  lexer.module_errors() = std::move(cp.module_errors);
}

PResult<std::optional<std::string_view>> SyntaxParser::parse_ts_modifier_at_word(
    std::initializer_list<std::string_view> allowed, bool stop_on_start_of_class_static_blocks) {
  using Out = std::optional<std::string_view>;
  if (!is_ts()) return Out();
  ZEK_TRY_V(require_cur());
  const Token* t = cur();
  if (!t->is_word()) return Out();
  const Word& w = t->as_word();
  if (!(w.kind == WordKind::Ident || w.is_keyword(Keyword::In) || w.is_keyword(Keyword::Const))) return Out();
  // Most words are no modifier at all; the atoms settle that without reading any text. The
  // set covers every word that any caller's `allowed` list names.
  if (!may_be_modifier(*t)) return Out();
  std::string_view text = w.text();
  const std::string_view* match = nullptr;
  for (const std::string_view& a : allowed) {
    if (a == text) {
      match = &a;
      break;
    }
  }
  if (!match) return Out();
  if (stop_on_start_of_class_static_blocks && text == "static" && next_is(TokenKind::OpenBrace)) return Out();
  std::string_view result = *match;
  if (!eat_modifier_word()) return Out();
  return Out(result);
}

namespace {

// Whether `text` (the source after a word, past spaces and tabs) begins, on the same line,
// with a token that may follow a modifier and that a read there would give without fail: `[`,
// `{`, `#`, a `*` that is not `**` or `*=`, or a word of ASCII letters, digits, `_` and `$`
// ended by another ASCII character than `\`. Anything else (comments, line breaks, other
// blanks, strings, numbers, `...`) is left to the read.
bool modifier_follows_in_text(std::string_view text) {
  if (text.empty()) return false;
  const char c = text[0];
  switch (c) {
    case '[':
    case '{':
    case '#': return true;
    case '*': return text.size() > 1 && text[1] != '*' && text[1] != '=';
    default: break;
  }
  if (!unicode::is_ascii_id_start(static_cast<unsigned char>(c))) return false;
  const char* end = text.data() + text.size();
  const char* after = ident_scan::skip_ascii_ident(text.data() + 1, end);
  return after < end && static_cast<unsigned char>(*after) < 0x80 && *after != '\\';
}

}  // namespace

bool SyntaxParser::eat_modifier_word() {
  auto may_follow = [](const TokenSlot& next) {
    if (!next || next->had_line_break) return false;
    const Token& t = next->token;
    return t.is(TokenKind::OpenBracket) || t.is(TokenKind::OpenBrace) || t.is_binary(BinaryOpToken::Mul) ||
           t.is(TokenKind::Spread) || t.is(TokenKind::Hash) || t.is_word() || t.is(TokenKind::Str) ||
           t.is(TokenKind::Num) || t.is(TokenKind::BigInt);
  };
  if (modifier_follows_in_text(text_after_cur())) {
    // The text shows that the token after the word may follow it: the word is taken, and the
    // token is read after it under the same state as the reading below would.
    bump();
    fill_cur();
    return true;
  }
  if (!next_slot) {
    // The token after the word is read here and kept only when the word is taken; otherwise
    // the lexer goes back, so that the token is read later under the context of that time.
    // Reading one token only appends to the error lists.
    LexerMark mark;
    lexer.save(mark);
    const size_t errors_before = lexer.errors().size();
    const size_t module_errors_before = lexer.module_errors().size();
    if (lexer.next_token(next_slot.storage())) {
      next_slot.mark_full();
      fill_slow = true;
    }
    if (!may_follow(next_slot)) {
      next_slot.reset();
      sync_fill_slow();
      lexer.reset_to(mark);
      auto& errs = lexer.errors();
      errs.erase(errs.begin() + static_cast<std::ptrdiff_t>(errors_before), errs.end());
      auto& module_errs = lexer.module_errors();
      module_errs.erase(module_errs.begin() + static_cast<std::ptrdiff_t>(module_errors_before), module_errs.end());
      return false;
    }
  } else if (!may_follow(next_slot)) {
    return false;
  }
  bump();
  fill_cur();
  return true;
}

PResult<std::optional<Box<TsTypeAnn>>> SyntaxParser::try_parse_ts_type_ann() {
  using Out = std::optional<Box<TsTypeAnn>>;
  if (!is(TokenKind::Colon)) return Out();
  auto ann = parse_ts_type_ann(true, cur_pos());
  if (!ann) return std::unexpected(std::move(ann.error()));
  return Out(std::move(*ann));
}

PResult<std::optional<Box<TsTypeParamDecl>>> SyntaxParser::try_parse_ts_type_params(bool permit_in_out,
                                                                                    bool permit_const) {
  using Out = std::optional<Box<TsTypeParamDecl>>;
  if (!is_binary(BinaryOpToken::Lt)) return Out();
  auto tp = parse_ts_type_params(permit_in_out, permit_const);
  if (!tp) return std::unexpected(std::move(tp.error()));
  return Out(std::move(*tp));
}

PResult<Box<TsType>> SyntaxParser::next_then_parse_ts_type() {
  return with_ctx([](LexerContext& c) { c.set(flag::in_type, true); },
                  [&]() -> PResult<Box<TsType>> {
                    advance();
                    return parse_ts_type();
                  });
}

PResult<Box<TsTypeParamDecl>> SyntaxParser::parse_ts_type_params(bool permit_in_out, bool permit_const) {
  SavedTokenContexts saved_stack = isolate_token_contexts();
  auto r = with_ctx(
      [](LexerContext& c) { c.set(flag::in_type, true); },
      [&]() -> PResult<Box<TsTypeParamDecl>> {
        cur();
        SourcePos start = cur_pos();
        if (!is_binary(BinaryOpToken::Lt) && !is(TokenKind::JSXTagStart)) {
          return std::unexpected(unexpected_error("< (jsx tag start)"));
        }
        advance();
        List<TsTypeParam> params;
        for (;;) {
          if (is_binary(BinaryOpToken::Gt)) break;
          cur();
          SourcePos param_start = cur_pos();
          bool is_in = false, is_out = false, is_const = false;
          for (;;) {
            auto m = parse_ts_modifier(
                {"public", "private", "protected", "readonly", "abstract", "const", "override", "in", "out"}, false);
            if (!m) return std::unexpected(std::move(m.error()));
            if (!*m) break;
            std::string_view word = **m;
            SourceSpan word_span = prev_span;
            if (word == "const") {
              is_const = true;
              if (!permit_const) emit_error(word_span, SyntaxError::with_atom(SyntaxErrorKind::TS1277, Atom("const")));
            } else if (word == "in" || word == "out") {
              bool& flag = word == "in" ? is_in : is_out;
              if (!permit_in_out) {
                emit_error(word_span, SyntaxError::with_atom(SyntaxErrorKind::TS1274, Atom(word)));
              } else if (flag) {
                emit_error(word_span, SyntaxError::with_atom(SyntaxErrorKind::TS1030, Atom(word)));
              }
              flag = true;
            } else {
              emit_error(word_span, SyntaxError::with_atom(SyntaxErrorKind::TS1273, Atom(word)));
            }
          }
          auto name = parse_ident_name();
          if (!name) return std::unexpected(std::move(name.error()));
          auto constraint = eat_then_parse_ts_type(fixed_keyword_token(Keyword::Extends));
          if (!constraint) return std::unexpected(std::move(constraint.error()));
          auto def = eat_then_parse_ts_type(fixed_assign_token(AssignOperator::Assign));
          if (!def) return std::unexpected(std::move(def.error()));
          params.push_back(TsTypeParam{span_since(param_start), std::move(*name), is_in, is_out, is_const,
                                       std::move(*constraint), std::move(*def)});
          if (is(TokenKind::Comma)) {
            advance();
            continue;
          }
          if (is_binary(BinaryOpToken::Gt)) break;
          return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
        }
        advance();  // '>'
        return Box<TsTypeParamDecl>::of_in(*nodes, TsTypeParamDecl{span_since(start), std::move(params)});
      });
  restore_token_contexts(saved_stack);
  return r;
}

SyntaxParser::TypeArgsKey SyntaxParser::type_args_key() {
  // The reading runs on the bottom entry of the token-context stack alone, under the context
  // flags, from the current token; a token after it that was already read counts too.
  const auto& stack = lexer.state().context;
  uint64_t bottom = 0;
  if (!stack.empty()) {
    const TokenContext& b = stack.front();
    bottom = (uint64_t{1} << 63) | (static_cast<uint64_t>(b.kind) << 40) | (static_cast<uint64_t>(b.for_loop) << 32) |
             b.tpl_start.value;
  }
  // The reading runs under the type flag whatever the caller had, so the flag is counted as
  // set: a `<` met first inside a type (`a<b<c` read as nested arguments) and later by an
  // expression reading shares one record.
  uint64_t pos_ctx = (static_cast<uint64_t>(cur_pos().value) << 32) | (static_cast<uint64_t>(next_slot.has_value()) << 31) |
                     lexer.ctx().with(flag::in_type, true).bits;
  return TypeArgsKey{pos_ctx, bottom};
}

PResult<Box<TsTypeParamInstantiation>> SyntaxParser::parse_ts_type_args() {
  cur();
  SourcePos start = cur_pos();
  // Created before the first attempt, so that a rewind of the attempt keeps the record.
  if (!failed_type_args) failed_type_args = std::make_shared<absl::flat_hash_set<TypeArgsKey>>();
  TypeArgsKey key = type_args_key();
  SavedTokenContexts saved_stack = isolate_token_contexts();
  auto params = with_ctx(
      [](LexerContext& c) { c.set(flag::in_type, true); },
      [&]() -> PResult<List<Box<TsType>>> {
        if (!is_binary(BinaryOpToken::Lt)) return std::unexpected(expected_error(fixed_binary_token(BinaryOpToken::Lt)));
        advance();
        List<Box<TsType>> out;
        for (;;) {
          if (is_binary(BinaryOpToken::Gt)) break;
          auto ty = parse_ts_type();
          if (!ty) return std::unexpected(std::move(ty.error()));
          out.push_back(std::move(*ty));
          if (is_binary(BinaryOpToken::Gt)) break;
          if (is(TokenKind::Comma)) {
            advance();
            continue;
          }
          return std::unexpected(expected_error(fixed_token(TokenKind::Comma)));
        }
        return out;
      });
  restore_token_contexts(saved_stack);
  if (!params) {
    // A failure from the nesting limit or a low stack depends on the depth, not on the state.
    if (!stack_exhausted_at && !is_nesting_error(params.error())) failed_type_args->insert(key);
    return std::unexpected(std::move(params.error()));
  }
  // The token after `>` is read as if no expression could start there.
  lexer.state().expr_allowed = false;
  if (!is_binary(BinaryOpToken::Gt)) return std::unexpected(expected_error(fixed_binary_token(BinaryOpToken::Gt)));
  advance();
  return Box<TsTypeParamInstantiation>::of_in(*nodes, TsTypeParamInstantiation{span_since(start), std::move(*params)});
}

bool SyntaxParser::type_args_cannot_follow() {
  // A type argument list ends with a `>`, and no type holds a `;` outside brackets or a
  // closing bracket without its opening one. So when the text after `<` shows one of those
  // before any `>`, the reading fails; strings and comments are stepped over.
  // Anything the scan does not follow exactly (templates, other slashes, the lines the
  // lexer skips after `<!--`, `-->` and conflict markers) leaves the answer to the reading.
  const SpannedToken* lt = cur_spanned();
  if (!lt || !lt->token.is_binary(BinaryOpToken::Lt)) return false;
  if (lt->span.hi != cannot_follow_at) {
    cannot_follow_answer = scan_type_args_cannot_follow(lt->span.hi);
    cannot_follow_at = lt->span.hi;
  }
  return cannot_follow_answer;
}

bool SyntaxParser::scan_type_args_cannot_follow(SourcePos after_lt) {
  // The scan looks a bounded way ahead, so that many `<` in a row cost linear time.
  constexpr size_t kScanLimit = 512;
  const std::string_view text = lexer.text_from(after_lt).substr(0, kScanLimit);
  const size_t n = text.size();
  uint32_t depth = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    const char next = i + 1 < n ? text[i + 1] : '\0';
    switch (c) {
      case '>':
      case '`': return false;
      case ';':
        if (depth == 0) return true;
        break;
      case '(':
      case '[':
      case '{': ++depth; break;
      case ')':
      case ']':
      case '}':
        if (depth == 0) return true;
        --depth;
        break;
      case '<':
        if (next == '<' || next == '!') return false;
        break;
      case '|':
      case '=':
      case '-':
        if (next == c) return false;
        break;
      case '\'':
      case '"':
        for (++i;; ++i) {
          if (i >= n || text[i] == '\n' || text[i] == '\r') return false;
          if (text[i] == c) break;
          if (text[i] == '\\') ++i;
        }
        break;
      case '/':
        if (next == '/') {
          // To the end of the line; other line terminators than \n and \r are not followed.
          for (i += 2; i < n && text[i] != '\n' && text[i] != '\r'; ++i) {
            if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
          }
        } else if (next == '*') {
          size_t close = text.find("*/", i + 2);
          if (close == std::string_view::npos) return false;
          i = close + 1;
        } else {
          return false;
        }
        break;
      default: break;
    }
  }
  // Reaching the end of the source is left to the reading too: reading up to the end hands
  // over the buffered comments, which the answer must not skip.
  return false;
}

std::optional<Box<TsTypeParamInstantiation>> SyntaxParser::try_parse_ts_type_args_before_call() {
  if (!is_ts() || type_args_failed_here()) return std::nullopt;
  return try_parse_ts<Box<TsTypeParamInstantiation>>(
      [](SyntaxParser& p) -> PResult<std::optional<Box<TsTypeParamInstantiation>>> {
        auto args = p.parse_ts_type_args();
        if (!args) return std::unexpected(std::move(args.error()));
        if (!p.is(TokenKind::OpenParen)) return std::optional<Box<TsTypeParamInstantiation>>();
        return some(std::move(*args));
      });
}

std::optional<Box<TsTypeParamInstantiation>> SyntaxParser::try_parse_ts_type_args() {
  if (!is_ts() || type_args_failed_here()) return std::nullopt;
  const TypeArgsKey key = type_args_key();
  // A list with a `(` after it is not taken here.
  if (type_args_before_paren_at(key)) return std::nullopt;
  return try_parse_ts<Box<TsTypeParamInstantiation>>(
      [&key](SyntaxParser& p) -> PResult<std::optional<Box<TsTypeParamInstantiation>>> {
        using Out = std::optional<Box<TsTypeParamInstantiation>>;
        auto args = p.parse_ts_type_args();
        if (!args) return std::unexpected(std::move(args.error()));
        const Token* t = p.cur();
        if (!t) return some(std::move(*args));
        if (t->is(TokenKind::Error)) return Out();
        if (t->is(TokenKind::OpenParen)) {
          p.note_type_args_before_paren(key);
          return Out();
        }
        if (t->is_binary(BinaryOpToken::Lt) || t->is_binary(BinaryOpToken::Gt) || t->is_binary(BinaryOpToken::RShift) ||
            t->is_binary(BinaryOpToken::Add) || t->is_binary(BinaryOpToken::Sub) || t->is(TokenKind::Backtick)) {
          return Out();
        }
        if (p.had_line_break_before_cur() || t->is(TokenKind::Binary)) return some(std::move(*args));
        auto starts = p.is_start_of_expr();
        if (!starts) return Out();
        if (*starts) return Out();
        return some(std::move(*args));
      });
}

PResult<bool> SyntaxParser::is_start_of_expr() {
  const Token* t = cur();
  if (!t) return false;
  if (t->is(TokenKind::Error)) return std::unexpected(t->as_error());
  switch (t->kind()) {
    case TokenKind::Num:
    case TokenKind::BigInt:
    case TokenKind::Str:
    case TokenKind::Backtick:
    case TokenKind::OpenParen:
    case TokenKind::OpenBracket:
    case TokenKind::OpenBrace:
    case TokenKind::Regex:
    case TokenKind::Tilde:
    case TokenKind::Bang:
    case TokenKind::Increment:
    case TokenKind::Decrement: return true;
    case TokenKind::Binary: {
      BinaryOpToken op = t->as_binary();
      return op == BinaryOpToken::Add || op == BinaryOpToken::Sub || op == BinaryOpToken::Lt;
    }
    case TokenKind::Hash: {
      const Token* next = peek();
      if (next && next->is(TokenKind::Error)) return std::unexpected(next->as_error());
      return next && next->is_word();
    }
    case TokenKind::Word: {
      const Word& w = t->as_word();
      if (w.kind != WordKind::Keyword) {
        if (w.kind != WordKind::Ident) return true;  // null, true, false
        return !is_reserved_atom(ctx(), w.ident);
      }
      switch (w.keyword) {
        case Keyword::This:
        case Keyword::Super:
        case Keyword::Function:
        case Keyword::Class:
        case Keyword::New:
        case Keyword::Delete:
        case Keyword::TypeOf:
        case Keyword::Void:
        case Keyword::Await:
        case Keyword::Yield: return true;
        case Keyword::Import: {
          const Token* next = peek();
          if (next && next->is(TokenKind::Error)) return std::unexpected(next->as_error());
          return next && (next->is(TokenKind::OpenParen) || next->is_binary(BinaryOpToken::Lt) || next->is(TokenKind::Dot));
        }
        default: return false;
      }
    }
    default: return false;
  }
}

PResult<std::optional<ArrowExpr>> SyntaxParser::try_parse_ts_generic_async_arrow_fn(SourcePos start) {
  using Out = std::optional<ArrowExpr>;
  if (!is_binary(BinaryOpToken::Lt) && !is(TokenKind::JSXTagStart)) return Out();
  struct Head {
    Box<TsTypeParamDecl> type_params;
    List<Pat> params;
    std::optional<Box<TsTypeAnn>> return_type;
  };
  auto head = try_parse_ts<Head>([](SyntaxParser& p) -> PResult<std::optional<Head>> {
    auto tp = p.parse_ts_type_params(false, false);
    if (!tp) return std::unexpected(std::move(tp.error()));
    if (!p.is(TokenKind::OpenParen)) return std::unexpected(p.expected_error(fixed_token(TokenKind::OpenParen)));
    p.advance();
    auto params = p.parse_formal_params();
    if (!params) return std::unexpected(std::move(params.error()));
    if (!p.is(TokenKind::CloseParen)) return std::unexpected(p.expected_error(fixed_token(TokenKind::CloseParen)));
    p.advance();
    std::optional<Box<TsTypeAnn>> rt;
    if (p.is(TokenKind::Colon)) {
      auto r = p.parse_ts_return_type(TokenKind::Colon);
      if (!r) return std::unexpected(std::move(r.error()));
      rt = std::move(*r);
    }
    if (!p.is(TokenKind::Arrow)) return std::unexpected(p.expected_error(fixed_token(TokenKind::Arrow)));
    p.advance();
    List<Pat> pats;
    pats.reserve(params->size());
    for (Param& param : *params) pats.push_back(std::move(param.pat));
    return std::optional<Head>(Head{std::move(*tp), std::move(pats), std::move(rt)});
  });
  if (!head) return Out();
  bool simple = true;
  for (const Pat& p : head->params) simple &= p.is<BindingIdent>();
  auto body = with_ctx(
      [](LexerContext& c) {
        c.set(flag::in_async, true);
        c.set(flag::in_generator, false);
      },
      [&] { return parse_arrow_body(true, simple); });
  if (!body) return std::unexpected(std::move(body.error()));
  return Out(ArrowExpr{span_since(start), std::move(head->params), std::move(*body), true, false, false,
                       std::move(head->type_params), std::move(head->return_type)});
}

std::optional<ArrowExpr> SyntaxParser::try_parse_ts_async_generic_arrow_expr(SourcePos start) {
  if (!is_ts()) return std::nullopt;
  return try_parse_ts<ArrowExpr>([start](SyntaxParser& p) -> PResult<std::optional<ArrowExpr>> {
    p.cur();
    p.advance();  // async
    return p.try_parse_ts_generic_async_arrow_fn(start);
  });
}

PResult<std::optional<Box<TsType>>> SyntaxParser::eat_then_parse_ts_type(const Token& token) {
  using Out = std::optional<Box<TsType>>;
  return with_ctx([](LexerContext& c) { c.set(flag::in_type, true); },
                  [&]() -> PResult<Out> {
                    const Token* t = cur();
                    if (!t || t->kind() != token.kind() || !(*t == token)) return Out();
                    advance();
                    auto ty = parse_ts_type();
                    if (!ty) return std::unexpected(std::move(ty.error()));
                    return Out(std::move(*ty));
                  });
}

PResult<Box<TsType>> SyntaxParser::expect_then_parse_ts_type(const Token& token, std::string_view text) {
  return with_ctx([](LexerContext& c) { c.set(flag::in_type, true); },
                  [&]() -> PResult<Box<TsType>> {
                    const Token* t = cur();
                    if (t && t->kind() == token.kind() && *t == token) {
                      advance();
                      return parse_ts_type();
                    }
                    if (t && t->is(TokenKind::Error)) {
                      Error e = t->as_error();
                      advance();
                      return std::unexpected(std::move(e));
                    }
                    return std::unexpected(Error(cur_span(), SyntaxError::unexpected(cur_token_debug(), text)));
                  });
}

}  // namespace zek::parser
