// The parse entries over a source file, and the simple-assignment-target test.
#include "parser/entries.h"

#include <functional>

#include "common/deep_work.h"
#include "parser/parser.h"

namespace zek::parser {

namespace {

// Stack for a parse that the caller's stack could not hold: room for the deepest nesting
// the parser accepts, with a wide margin. Only touched pages are ever committed.
constexpr size_t kDeepParseStack = size_t(256) << 20;

// Runs one parse attempt. Most input parses on the caller's stack; input nested so deeply
// that the caller's stack runs low (the parser notices before it overflows) is parsed again
// on a large stack, where the nesting limit decides.
template <typename T>
std::expected<T, Error> run_parse(const std::function<std::expected<T, Error>(SyntaxParser&)>& attempt,
                                  const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                  CommentStore* comments, std::vector<Error>& errors) {
  auto once = [&](std::vector<Error>& errs, bool* stack_ran_out) -> std::expected<T, Error> {
    SyntaxParser p(Lexer(syntax, target, file.text(), file.start_pos(), comments));
    p.set_stack_floor_from_here();
    std::expected<T, Error> r = attempt(p);
    // Whatever the steps made of the input cut short by a low stack, the parse failed.
    if (p.stack_exhausted_at) {
      // At the nesting limit a larger stack would end the same way.
      *stack_ran_out = !p.nesting_limit_error;
      r = std::unexpected(p.nesting_error());
    }
    for (Error& e : p.lexer.take_errors()) errs.push_back(std::move(e));
    return r;
  };
  std::vector<Error> first_errors;
  bool ran_out = false;
  std::expected<T, Error> r = once(first_errors, &ran_out);
  if (ran_out) {
    std::optional<std::expected<T, Error>> deep;
    std::vector<Error> deep_errors;
    bool deep_ran_out = false;
    if (run_on_large_stack(kDeepParseStack, [&] { deep = once(deep_errors, &deep_ran_out); }) && deep) {
      r = std::move(*deep);
      first_errors = std::move(deep_errors);
    }
  }
  for (Error& e : first_errors) errors.push_back(std::move(e));
  return r;
}


// A `#!` line at the very start of a file names the program that runs it; the tree keeps
// nothing of it.
void skip_shebang(SyntaxParser& p) {
  if (p.is(TokenKind::Shebang)) p.bump();
  p.cur();
}

}  // namespace

std::expected<ast::Module, Error> parse_module_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                      CommentStore* comments, std::vector<Error>& errors,
                                                      ModuleItemSink* sink) {
  std::function<std::expected<ast::Module, Error>(SyntaxParser&)> attempt =
      [sink](SyntaxParser& p) -> std::expected<ast::Module, Error> {
    p.set_ctx(p.ctx().with(flag::module, true).with(flag::may_be_module, true).with(flag::strict, true));
    skip_shebang(p);
    SourcePos start = p.cur_pos();
    if (sink) {
      sink->begin(start);
      p.item_sink = sink;
    }
    auto body = p.parse_block_body(true, false);
    if (!body) return std::unexpected(std::move(body.error()));
    return ast::Module{p.span_since(start), std::move(*body), std::nullopt};
  };
  return run_parse(attempt, file, syntax, target, comments, errors);
}

std::expected<ast::Script, Error> parse_script_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                      CommentStore* comments, std::vector<Error>& errors) {
  std::function<std::expected<ast::Script, Error>(SyntaxParser&)> attempt =
      [](SyntaxParser& p) -> std::expected<ast::Script, Error> {
    p.set_ctx(p.ctx().with(flag::module, false));
    skip_shebang(p);
    SourcePos start = p.cur_pos();
    auto body = p.parse_statement_list(true, true, false);
    if (!body) return std::unexpected(std::move(body.error()));
    return ast::Script{p.span_since(start), std::move(*body), std::nullopt};
  };
  return run_parse(attempt, file, syntax, target, comments, errors);
}

std::expected<ast::Box<ast::Expr>, Error> parse_expr_source(const SourceFile& file, SourceSyntax syntax,
                                                            uint8_t target, CommentStore* comments,
                                                            std::vector<Error>& errors) {
  std::function<std::expected<ast::Box<ast::Expr>, Error>(SyntaxParser&)> attempt =
      [](SyntaxParser& p) -> std::expected<ast::Box<ast::Expr>, Error> {
    // Set without a module switch, so deferred module-mode errors stay deferred.
    p.lexer.set_context(p.ctx().with(flag::may_be_module, true));
    auto e = p.parse_expr();
    p.report_assign_props(0);
    return e;
  };
  return run_parse(attempt, file, syntax, target, comments, errors);
}

}  // namespace zek::parser
