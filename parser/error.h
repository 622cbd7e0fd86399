#pragma once
// Syntax errors: the kinds the lexer and the parser report, their data and message texts.
// An Error is an owned box of a span and a kind; it is moved, and copied only on purpose
// (token copies of parser snapshots deep-copy it).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/atom.h"
#include "common/span.h"

namespace zek {
struct Diagnostic;
}
namespace zek::ast {
class DebugFormatter;
}

namespace zek::parser {

class Token;

enum class SyntaxErrorKind : uint8_t {
#define ZEK_SYNTAX_ERROR(Name, message) Name,
#include "parser/syntax_errors.def"
#undef ZEK_SYNTAX_ERROR
};

inline constexpr size_t kSyntaxErrorKindCount = 218;

// Address of the page that explains the dialect's plug-in errors; the ZEKCallback message
// ends with it. Kept in one place so that it can be pointed elsewhere later.
inline constexpr std::string_view kPluginErrorsDocAddress = "docs/plugin-errors.md";

std::string_view syntax_error_name(SyntaxErrorKind kind);

class SyntaxError;

// The boxed pair of a span and a kind.
class Error {
 public:
  Error(SourceSpan span, SyntaxError kind);  // Error::new
  Error(const Error& o);                     // deep copy
  Error(Error&& o) noexcept;
  Error& operator=(const Error& o);
  Error& operator=(Error&& o) noexcept;
  ~Error();

  const SourceSpan& span() const;
  const SyntaxError& kind() const;
  SyntaxError& kind();
  // The message of the kind (for WithLabel: of the innermost error).
  std::string message() const;
  // The error-level diagnostic of this error, for the caller to emit through the task's
  // diagnostic handler (include common/diagnostics.h to use it).
  Diagnostic into_diagnostic() &&;

  friend bool operator==(const Error& a, const Error& b);

 private:
  struct Inner;
  std::unique_ptr<Inner> inner_;
};

// One syntax-error kind with its data. Fields not used by a kind keep their defaults, so
// comparing every field compares exactly the kind's data.
class SyntaxError {
 public:
  SyntaxError(SyntaxErrorKind kind) : kind_(kind) {}  // kinds without data

  static SyntaxError expected_digit(uint8_t radix);
  static SyntaxError escape_in_reserved_word(Atom word);
  static SyntaxError unexpected_char(char32_t c);
  static SyntaxError bad_character_escape_sequence(std::string_view expected_static);
  static SyntaxError invalid_ident_in_strict(Atom word);
  static SyntaxError unary_in_exp(std::string left, SourceSpan left_span);
  static SyntaxError unexpected(std::string got, std::string_view expected_static);
  static SyntaxError unexpected_token_with_suggestions(std::vector<std::string_view> candidates);
  // `token` must outlive the error: one of the parser's token constants.
  static SyntaxError expected(const Token* token, std::string got);
  static SyntaxError expected_semi_for_expr_stmt(SourceSpan expr);
  static SyntaxError multiple_default(SourceSpan previous);
  static SyntaxError duplicated_regexp_flags(char32_t flag);
  static SyntaxError with_label(Error inner, SourceSpan span, std::string_view note_static);
  // Kinds whose data is one atom (EscapeInReservedWord, InvalidIdentInStrict, DuplicateLabel,
  // JSXExpectedClosingTag, PrivateNameModifier, ImportBindingIsString, TS1030, TS1089, TS1273,
  // TS1274, TS1277, TsNonNullAssertionNotAllowed, ZEKInstanceof, ZEKModuleDecl) or two (TS1029, TS1243).
  static SyntaxError with_atom(SyntaxErrorKind kind, Atom a);
  static SyntaxError with_atoms(SyntaxErrorKind kind, Atom a, Atom b);

  SyntaxErrorKind kind() const { return kind_; }
  uint8_t number() const { return static_cast<uint8_t>(kind_); }
  std::string_view name() const { return syntax_error_name(kind_); }
  std::string message() const;

  // Data, by kind.
  uint8_t radix() const { return radix_; }
  char32_t character() const { return c_; }
  const Atom& atom() const { return atom_; }
  const Atom& atom2() const { return atom2_; }
  std::string_view static_text() const { return static_text_; }  // expected / note
  const std::string& owned_text() const { return text_; }         // left / got
  const SourceSpan& span() const { return span_; }                 // left_span/expr/previous/label span
  const std::vector<std::string_view>& candidates() const { return candidates_; }
  const Token* token() const { return token_; }
  const Error* inner() const { return inner_ ? &*inner_ : nullptr; }

  friend bool operator==(const SyntaxError& a, const SyntaxError& b);

 private:
  SyntaxErrorKind kind_;
  uint8_t radix_ = 0;
  char32_t c_ = 0;
  Atom atom_;
  Atom atom2_;
  std::string_view static_text_;
  std::string text_;
  SourceSpan span_;
  std::vector<std::string_view> candidates_;
  const Token* token_ = nullptr;
  std::optional<Error> inner_;
};

// The quoted form of a character in messages: between single quotes, escaped with a
// backslash where it is a quote, a backslash, a control or an unprintable character.
std::string quoted_char(char32_t c);

void fmt_debug(const SyntaxError& e, ast::DebugFormatter& f);
void fmt_debug(const Error& e, ast::DebugFormatter& f);
std::string debug_text(const Error& e, bool alternate = false);

}  // namespace zek::parser
