#pragma once
// Names of all 27 context flags, in their bit order. The lexer names the flags it reads
// (LexerContext::Flag); the parser uses the rest. Code refers to every flag through this
// namespace, so each flag has exactly one name.
#include "parser/syntax.h"

namespace zek::parser::flag {

// Recoverable errors are dropped (look-ahead copies that are never adopted).
inline constexpr unsigned ignore_errors = LexerContext::ignore_errors;
// The code is a module: `await` is reserved; installing it releases deferred module errors.
inline constexpr unsigned module = LexerContext::module;
// Module-only features (top-level `await`, `import.meta`) may appear.
inline constexpr unsigned may_be_module = LexerContext::may_be_module;
inline constexpr unsigned strict = LexerContext::strict;
inline constexpr unsigned in_for_head = 4;
inline constexpr unsigned in_for_await_head = 5;
// The `in` operator may be parsed as a binary operator (cleared in for heads).
inline constexpr unsigned in_operator_allowed = 6;
inline constexpr unsigned in_async = LexerContext::in_async;
inline constexpr unsigned in_generator = LexerContext::in_generator;
inline constexpr unsigned continue_allowed = 9;
inline constexpr unsigned break_allowed = 10;
inline constexpr unsigned in_type = LexerContext::in_type;
// Inside an ambient (`declare`) declaration.
inline constexpr unsigned in_declare = LexerContext::in_declare;
inline constexpr unsigned in_conditional = 13;
// The `:` of an enclosing conditional expression is still to come.
inline constexpr unsigned conditional_colon_pending = 14;
inline constexpr unsigned in_class_body = 15;
inline constexpr unsigned in_class_field = 16;
// Inside a function body: `return` is allowed.
inline constexpr unsigned in_function_body = 17;
inline constexpr unsigned in_non_arrow_function = 18;
inline constexpr unsigned in_parameters = 19;
inline constexpr unsigned super_call_allowed = 20;
inline constexpr unsigned in_property_name = LexerContext::in_property_name;
// The JSX element being parsed was opened by a `<` operator token, not a tag-start token.
inline constexpr unsigned jsx_tag_from_operator = 22;
inline constexpr unsigned super_property_allowed = 23;
// The if statement being parsed leaves its `else` to an enclosing else-if chain.
inline constexpr unsigned else_left_to_caller = 24;
inline constexpr unsigned conditional_types_disallowed = 25;
inline constexpr unsigned literal_types_allowed = 26;

static_assert(literal_types_allowed + 1 == LexerContext::kFlagCount);

}  // namespace zek::parser::flag

namespace zek::parser::syntax_switch {

// The nine switches of SourceSyntax, in their bit order; under the plain kind the parser
// treats every switch as clear.
inline constexpr unsigned jsx = 0;
inline constexpr unsigned decorators = 1;
inline constexpr unsigned declaration_file = 2;
inline constexpr unsigned no_early_errors = 3;
inline constexpr unsigned allow_import_without_specifiers = 5;
inline constexpr unsigned no_getter_or_setter_prop = 6;
inline constexpr unsigned allow_complex_union_type = 7;
inline constexpr unsigned allow_ts_lit_type = 8;

}  // namespace zek::parser::syntax_switch
