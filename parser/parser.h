#pragma once
// The recursive-descent parser. One SyntaxParser serves one parse on one thread; it owns
// its lexer and pulls tokens lazily through two slots (the current token and one token of
// look-ahead). Speculative TypeScript parses run on the parser itself from a checkpoint of
// the state a parse step can change; a failed attempt rewinds to the checkpoint.
//
// The member functions are grouped by area; each area declares its members in its own
// .inc file included into the class body below and defines them in its own .cpp files:
//   parser/parser_core.inc   token input, spans, context switching, error reporting
//   parser/parser_stmt.inc   statements, declarations, modules, functions, classes, patterns
//   parser/parser_expr.inc   expressions, literals, templates, JSX, object literals
//   parser/parser_ts.inc     TypeScript syntax
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "ast/span.h"
#include "common/atom.h"
#include "common/diagnostics.h"
#include "common/span.h"
#include "parser/context_flags.h"
#include "parser/error.h"
#include "parser/lexer/lexer.h"
#include "parser/syntax.h"
#include "parser/thread_state.h"
#include "parser/token.h"
#include "parser/words.h"

namespace zek::parser {

using namespace zek::ast;

class ModuleItemSink;

template <typename T>
class ScratchList;

template <typename T>
using PResult = std::expected<T, Error>;

// The failed result of any parse step.
template <typename T>
PResult<T> fail(Error e) {
  return std::unexpected(std::move(e));
}

// Unwraps a PResult inside a function that returns a PResult: the value of a success, or a
// return of the error. ZEK_TRY_V is the form for PResult<void>.
#define ZEK_TRY(...)                                              \
  ({                                                              \
    auto zek_try_r_ = (__VA_ARGS__);                              \
    if (!zek_try_r_) return std::unexpected(std::move(zek_try_r_.error())); \
    std::move(*zek_try_r_);                                       \
  })
// Binds NAME to the value of a success in place (a reference into the result, which lives to
// the end of the enclosing scope), or returns the error: no move of the value out of the result,
// which matters for the larger nodes.
#define ZEK_LET(name, ...)                                        \
  auto zek_let_##name##_ = (__VA_ARGS__);                         \
  if (!zek_let_##name##_) [[unlikely]]                            \
    return std::unexpected(std::move(zek_let_##name##_.error())); \
  auto& name = *zek_let_##name##_
#define ZEK_TRY_V(...)                                            \
  do {                                                            \
    auto zek_try_r_ = (__VA_ARGS__);                              \
    if (!zek_try_r_) return std::unexpected(std::move(zek_try_r_.error())); \
  } while (0)

// Deepest nesting of recursive parse steps that a parse accepts; deeper input is a syntax
// error. Statements and the expression steps that recur count one unit each, so a construct
// nested 1,000 levels deep (parentheses, arrays, blocks, functions, classes) takes at most
// about 3,000 units. Real code stays far below.
inline constexpr uint32_t kMaxNestingDepth = 4000;

// A token as the parser buffers it: the token, its span and whether a line break preceded it.
using SpannedToken = TokenAndSpan;

struct PendingCoverError {
  SourceSpan span;
  bool proto = false;  // a repeated `__proto__`; otherwise a shorthand property with a default
};

class SyntaxParser {
 public:
  SyntaxParser(Lexer lexer);

  // Whole-state copy; shares the lexer's error lists, raw-text interner and comment lists
  // with this parser.
  SyntaxParser snapshot() const { return *this; }

  // The state a parse step can change, saved so that an attempt can be undone in place.
  // The constant fields (source start, target, stack floor) are not part of it, nor the
  // contents of the failure records, which stay valid across a rewind. A field added to
  // the parser's state below must be added here too.
  struct Checkpoint {
    LexerMark lexer;
    TokenSlot cur_slot;
    TokenSlot next_slot;
    SourceSpan prev_span;
    std::vector<Atom> labels;  // saved only when not empty
    std::vector<PendingCoverError> pending_assign_props;  // saved only when not empty
    std::optional<SourcePos> arrow_candidate_start;
    absl::flat_hash_map<uint32_t, SourceSpan> trailing_comma_spans;  // saved only when not empty
    uint32_t depth = 0;
    // Not kept: `stack_exhausted_at`. A parse that reached the nesting limit or ran low on
    // stack stays ended, also when that happened in an attempt: another reading on the same
    // short stack would run low again, at every level (the entry parses the input again on a
    // large stack, where the limit decides).
    // The failure records are created on first use; one created during a dropped attempt
    // is dropped with it.
    bool had_generic_arrow_record = false;
    bool had_type_args_record = false;
    bool had_tag_reading_record = false;
    bool had_type_arg_calls_record = false;
    size_t error_count = 0;
    std::vector<Error> module_errors;
  };
  void save(Checkpoint& cp);
  // Puts back the state saved in `cp` (which is emptied), with the recorded errors trimmed
  // to their number then and the deferred module-mode errors as they were.
  void rewind(Checkpoint& cp);

#include "parser/parser_core.inc"
#include "parser/parser_stmt.inc"
#include "parser/parser_expr.inc"
#include "parser/parser_ts.inc"

  // ---- state, in declaration order
  // The calling thread's node-pool state and scratch-list pools, taken once for the whole
  // parse: the parser makes its nodes and collects its lists through them without looking up
  // the thread's blocks for each. A parser runs on the thread that made it.
  ast::detail::ThreadState* nodes = &ast::detail::thread_state();
  ThreadState* lists = &thread_state();
  Lexer lexer;
  SourcePos start_pos;
  uint8_t target = 9;
  TokenSlot cur_slot;
  TokenSlot next_slot;
  // Set while `next_slot` is full or `stack_exhausted_at` is set: the two cases in which
  // fill_cur takes its slow way, tested as one byte for every token. Derived from those two
  // fields (see sync_fill_slow), so a checkpoint does not keep it.
  bool fill_slow = false;
  SourceSpan prev_span;
  std::vector<Atom> labels;
  // What object literals of the statement being read hold that is valid only where the literal
  // becomes a pattern, by position: shorthand properties with a default (`{a = 1}`) and a
  // repeated `__proto__` property. A literal that becomes a pattern takes its entries out (see
  // expr_to_pat); the entries left when a statement ends are reported.
  std::vector<PendingCoverError> pending_assign_props;
  std::optional<SourcePos> arrow_candidate_start;
  absl::flat_hash_map<uint32_t, SourceSpan> trailing_comma_spans;
  // Nesting depth of recursive parse steps; bounded so deep input reports an error instead
  // of exhausting the worker thread's stack.
  uint32_t depth = 0;
  // Lowest stack address the parse may reach; a last line of defence under the nesting
  // count (0: not checked). Crossing it ends the parse with the nesting error at
  // `stack_exhausted_at`.
  uintptr_t stack_floor = 0;
  std::optional<SourceSpan> stack_exhausted_at;
  // The error of the first step refused at the nesting limit. Not part of a checkpoint: once
  // the limit is reached the parse ends with this error, also when the step was part of an
  // attempt that would otherwise be rewound and tried another way. A reading retried at every
  // level past the limit would cost time growing with the square of the input, and the input
  // is too deep either way. While set, `stack_exhausted_at` stays set too, which ends the
  // token stream.
  std::optional<Error> nesting_limit_error;
  // Where the items of an unbraced statement list (the module's body) go instead of the
  // list, when set (see parse_module_source).
  ModuleItemSink* item_sink = nullptr;
};

}  // namespace zek::parser
