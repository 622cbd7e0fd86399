/*
 * Builds syntax errors and turns them into messages, diagnostics and debug text. A factory fills
 * the fields its kind uses, and Error boxes the result with a span; from there message(),
 * into_diagnostic() and fmt_debug() each switch on the kind to pick the fields to show. A kind
 * that carries data must therefore be kept in step between its factory and these switches. Names
 * and fixed messages come from one table, expanded from the same .def list as the enum and indexed
 * by the kind's value. WithLabel errors contain another Error, so copying, comparing and printing
 * recurse.
 */
#include "parser/error.h"

#include <unicode/uchar.h>

#include <charconv>

#include "ast/debug.h"
#include "common/diagnostics.h"
#include "common/utf8.h"
#include "parser/token.h"

namespace zek::parser {

// ---- Error

struct Error::Inner {
  SourceSpan span;
  // A SyntaxError can hold an Error in turn. Error therefore owns this struct through a pointer,
  // and the header leaves it incomplete, which breaks the cycle.
  SyntaxError kind;
};

Error::Error(SourceSpan span, SyntaxError kind)
    : inner_(std::make_unique<Inner>(Inner{SourceSpan(span.lo, span.hi, span.ctxt), std::move(kind)})) {}
// Copies the whole chain of nested errors. A moved-from error has no box, and its copy has none
// either.
Error::Error(const Error& o) : inner_(o.inner_ ? std::make_unique<Inner>(*o.inner_) : nullptr) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Inner to destroy it.
Error::Error(Error&& o) noexcept = default;
Error& Error::operator=(const Error& o) {
  // The new box is made before the old one is released, so assigning from an error nested inside
  // this one works.
  if (this != &o) inner_ = o.inner_ ? std::make_unique<Inner>(*o.inner_) : nullptr;
  return *this;
}
Error& Error::operator=(Error&& o) noexcept = default;
Error::~Error() = default;

// Like the accessors below, this needs an error that has not been moved from; inner_ is not
// checked.
const SourceSpan& Error::span() const { return inner_->span; }
const SyntaxError& Error::kind() const { return inner_->kind; }
SyntaxError& Error::kind() { return inner_->kind; }
std::string Error::message() const { return inner_->kind.message(); }

bool operator==(const Error& a, const Error& b) {
  // Two moved-from errors are equal; a moved-from one never equals one with data.
  if (!a.inner_ || !b.inner_) return a.inner_ == b.inner_;
  return a.inner_->span == b.inner_->span && a.inner_->kind == b.inner_->kind;
}

// ---- names and messages

namespace {
struct KindInfo {
  std::string_view name;
  const char* message;
};
constexpr KindInfo kKinds[] = {
#define ZEK_SYNTAX_ERROR(Name, message) {#Name, message},
#include "parser/syntax_errors.def"
#undef ZEK_SYNTAX_ERROR
};
// Adding a kind to the .def file means raising kSyntaxErrorKindCount too. Kinds are stored in a
// byte, so 256 is the ceiling.
static_assert(std::size(kKinds) == kSyntaxErrorKindCount);

// Lower-case digits with no prefix or padding: 0x200B gives "200b". A 32-bit value needs at most 8
// digits, so the conversion cannot run out of buffer.
std::string hex(uint32_t v) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  return std::string(buf, r.ptr);
}
}  // namespace

std::string_view syntax_error_name(SyntaxErrorKind kind) {
  auto i = static_cast<size_t>(kind);
  // A value outside the table gives "?" and no out-of-bounds read.
  return i < std::size(kKinds) ? kKinds[i].name : std::string_view("?");
}

std::string quoted_char(char32_t c) {
  std::string out = "'";
  switch (c) {
    case '\'': out += "\\'"; break;
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\t': out += "\\t"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case 0: out += "\\0"; break;
    default:
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || !u_isprint(static_cast<UChar32>(c))) {
        out += "\\u{" + hex(static_cast<uint32_t>(c)) + "}";
      } else {
        utf8::append(out, c);
      }
  }
  out += '\'';
  return out;
}

// Composes the text for kinds whose message includes their data; the others take their fixed text
// from kKinds. UnaryInExp, ExpectedSemiForExprStmt and MultipleDefault carry data but still use
// the fixed text.
std::string SyntaxError::message() const {
  using K = SyntaxErrorKind;
  switch (kind_) {
    case K::ExpectedDigit: {
      // Radix 8 gives "Expected an octal digit"; values other than 2, 8 and 16 read as decimal.
      std::string_view mid = radix_ == 2 ? "a binary" : radix_ == 8 ? "an octal" : radix_ == 16 ? "a hexadecimal" : "a decimal";
      return "Expected " + std::string(mid) + " digit";
    }
    case K::EscapeInReservedWord:
      return "Unexpected escape sequence in reserved word: " + atom_.to_string();
    case K::UnexpectedChar:
      return "Unexpected character " + quoted_char(c_);
    case K::BadCharacterEscapeSequence:
      return "Bad character escape sequence, expected " + std::string(static_text_);
    case K::InvalidIdentInStrict:
      return "`" + atom_.to_string() + "` cannot be used as an identifier in strict mode";
    case K::Unexpected:
      return "Unexpected token `" + text_ + "`. Expected " + std::string(static_text_);
    case K::UnexpectedTokenWithSuggestions: {
      std::string out = "Unexpected token. Did you mean ";
      for (size_t i = 0; i < candidates_.size(); ++i) {
        if (i) out += " or ";
        out += candidates_[i];
      }
      return out + "?";
    }
    case K::Expected: {
      std::string out = "Expected '";
      // The token's text is made only now, so the token must still be alive when the message is
      // asked for. A null token leaves the quotes empty.
      if (token_) out += token_->display();
      return out + "', got '" + text_ + "'";
    }
    case K::DuplicateLabel:
      return "Label " + atom_.to_string() + " is already declared";
    case K::JSXExpectedClosingTag:
      return "Expected corresponding JSX closing tag for <" + atom_.to_string() + ">";
    case K::PrivateNameModifier:
      return "'" + atom_.to_string() + "' modifier cannot be used with a private identifier";
    case K::ImportBindingIsString:
      return "A string literal cannot be used as an imported binding.\n- Did you mean `import { \"" +
             atom_.to_string() + "\" as foo }`?";
    case K::DuplicatedRegExpFlags: {
      std::string out = "Duplicated regular expression flag '";
      // Appended as it is, without the escaping that quoted_char does.
      utf8::append(out, c_);
      return out + "'.";
    }
    case K::TS1029:
      return "'" + atom_.to_string() + "' modifier must precede '" + atom2_.to_string() + "' modifier.";
    case K::TS1030:
      return "'" + atom_.to_string() + "' modifier already seen.";
    case K::TS1089:
      return "'" + atom_.to_string() + "' modifier cannot appear on a constructor declaration";
    case K::TS1243:
      return "'" + atom_.to_string() + "' modifier cannot be used with '" + atom2_.to_string() + "' modifier.";
    case K::TS1273:
      return "'" + atom_.to_string() + "' modifier cannot appear on a type parameter";
    case K::TS1274:
      return "'" + atom_.to_string() + "' modifier can only appear on a type parameter of a class, interface or type alias";
    case K::TS1277:
      return "'" + atom_.to_string() + "' modifier can only appear on a type parameter of a function, method or class";
    case K::TsNonNullAssertionNotAllowed:
      return "Typescript non-null assertion operator is not allowed with '" + atom_.to_string() + "'";
    case K::WithLabel:
      // Recurses to the innermost error. The label's note is left out here and shows up only in
      // the diagnostic and the debug text.
      return inner_ ? inner_->message() : std::string();
    case K::ZEKCallback:
      return "ZEKCallback 已过时，详情查看 " + std::string(kPluginErrorsDocAddress) + ".";
    case K::ZEKInstanceof:
      return "`instanceof " + atom_.to_string() + "` is not supported; please use `typeof` instead.";
    case K::ZEKModuleDecl:
      return "`" + atom_.to_string() + "` is not supported.";
    default: {
      // Indexed without the bounds check of syntax_error_name, so kind_ must be a real enum value.
      // A row may have a null message, which becomes an empty string.
      const char* m = kKinds[static_cast<size_t>(kind_)].message;
      return m ? std::string(m) : std::string();
    }
  }
}

// ---- constructors

SyntaxError SyntaxError::expected_digit(uint8_t radix) {
  SyntaxError e(SyntaxErrorKind::ExpectedDigit);
  e.radix_ = radix;
  return e;
}
SyntaxError SyntaxError::escape_in_reserved_word(Atom word) {
  return with_atom(SyntaxErrorKind::EscapeInReservedWord, std::move(word));
}
SyntaxError SyntaxError::unexpected_char(char32_t c) {
  SyntaxError e(SyntaxErrorKind::UnexpectedChar);
  e.c_ = c;
  return e;
}
// Only a view of the text is stored, so pass a string that outlives the error, such as a literal.
SyntaxError SyntaxError::bad_character_escape_sequence(std::string_view expected_static) {
  SyntaxError e(SyntaxErrorKind::BadCharacterEscapeSequence);
  e.static_text_ = expected_static;
  return e;
}
SyntaxError SyntaxError::invalid_ident_in_strict(Atom word) {
  return with_atom(SyntaxErrorKind::InvalidIdentInStrict, std::move(word));
}
SyntaxError SyntaxError::unary_in_exp(std::string left, SourceSpan left_span) {
  SyntaxError e(SyntaxErrorKind::UnaryInExp);
  // The operand's text and span don't reach the message; they are kept for comparison and debug
  // text.
  e.text_ = std::move(left);
  e.span_ = left_span;
  return e;
}
// `got` is owned because callers build it at run time; `expected_static` is only viewed and must
// outlive the error.
SyntaxError SyntaxError::unexpected(std::string got, std::string_view expected_static) {
  SyntaxError e(SyntaxErrorKind::Unexpected);
  e.text_ = std::move(got);
  e.static_text_ = expected_static;
  return e;
}
// The vector is owned, but its elements are views whose text must outlive the error.
SyntaxError SyntaxError::unexpected_token_with_suggestions(std::vector<std::string_view> candidates) {
  SyntaxError e(SyntaxErrorKind::UnexpectedTokenWithSuggestions);
  e.candidates_ = std::move(candidates);
  return e;
}
SyntaxError SyntaxError::expected(const Token* token, std::string got) {
  SyntaxError e(SyntaxErrorKind::Expected);
  e.token_ = token;
  e.text_ = std::move(got);
  return e;
}
SyntaxError SyntaxError::expected_semi_for_expr_stmt(SourceSpan expr) {
  SyntaxError e(SyntaxErrorKind::ExpectedSemiForExprStmt);
  e.span_ = expr;
  return e;
}
SyntaxError SyntaxError::multiple_default(SourceSpan previous) {
  SyntaxError e(SyntaxErrorKind::MultipleDefault);
  // Becomes a second label in into_diagnostic, next to the error's own span.
  e.span_ = previous;
  return e;
}
SyntaxError SyntaxError::duplicated_regexp_flags(char32_t flag) {
  SyntaxError e(SyntaxErrorKind::DuplicatedRegExpFlags);
  e.c_ = flag;
  return e;
}
// Wraps an error to add a note at another place. Wrapping can be repeated; each layer adds one
// label to the diagnostic, while message and main span stay those of the innermost error.
SyntaxError SyntaxError::with_label(Error inner, SourceSpan span, std::string_view note_static) {
  SyntaxError e(SyntaxErrorKind::WithLabel);
  e.inner_.emplace(std::move(inner));
  e.span_ = span;
  e.static_text_ = note_static;
  return e;
}
// The kind is not checked. One whose case in message() doesn't read atom_ would silently leave the
// word out of the text.
SyntaxError SyntaxError::with_atom(SyntaxErrorKind kind, Atom a) {
  SyntaxError e(kind);
  e.atom_ = std::move(a);
  return e;
}
// Order matters: TS1029 with `public` and `static` reads "'public' modifier must precede 'static'
// modifier."
SyntaxError SyntaxError::with_atoms(SyntaxErrorKind kind, Atom a, Atom b) {
  SyntaxError e(kind);
  e.atom_ = std::move(a);
  e.atom2_ = std::move(b);
  return e;
}

// Compares every field whatever the kind, which works because factories leave unused fields at
// their defaults.
bool operator==(const SyntaxError& a, const SyntaxError& b) {
  if (a.kind_ != b.kind_ || a.radix_ != b.radix_ || a.c_ != b.c_ || !(a.atom_ == b.atom_) ||
      !(a.atom2_ == b.atom2_) || a.static_text_ != b.static_text_ || a.text_ != b.text_ ||
      !(a.span_ == b.span_) || a.candidates_ != b.candidates_)
    return false;
  // Settles the null cases first, so the next line can dereference both tokens.
  if ((a.token_ == nullptr) != (b.token_ == nullptr)) return false;
  // The same address is enough; otherwise tokens are compared by value, so equal tokens from
  // different places still match.
  if (a.token_ && a.token_ != b.token_ && !(*a.token_ == *b.token_)) return false;
  return a.inner_ == b.inner_;
}

// ---- diagnostics

Diagnostic Error::into_diagnostic() && {
  // Moved into a local, which leaves the caller's error empty.
  Error e = std::move(*this);
  SyntaxError& k = e.kind();
  if (k.kind() == SyntaxErrorKind::WithLabel && k.inner()) {
    // inner() gives only const access, so the nested error is copied before it is consumed.
    Error inner = *k.inner();
    Diagnostic d = std::move(inner).into_diagnostic();
    // Added after the recursion, so labels run from the innermost wrapper outwards. The wrapper's
    // own e.span() is not used.
    d.span_label(k.span(), std::string(k.static_text()));
    return d;
  }
  Diagnostic d = Diagnostic::error(k.message()).with_span(e.span());
  // Two kinds point at a second place in the source; their stored span becomes an extra label with
  // a fixed text.
  if (k.kind() == SyntaxErrorKind::ExpectedSemiForExprStmt)
    d.span_label(k.span(), "This is the expression part of an expression statement");
  else if (k.kind() == SyntaxErrorKind::MultipleDefault)
    d.span_label(k.span(), "previous default case is declared at here");
  return d;
}

// ---- debug text

namespace {
// A type of its own, so that overload resolution picks character formatting for the field.
struct CharLeaf {
  char32_t c;
};
void fmt_debug(CharLeaf c, ast::DebugFormatter& f) { ast::fmt_debug_char(c.c, f); }
// Prints the token as messages show it, and nothing for a null pointer.
struct TokenLeaf {
  const Token* t;
};
void fmt_debug(TokenLeaf t, ast::DebugFormatter& f) {
  if (t.t) f.write(t.t->display());
}
}  // namespace

// Kinds print as a record with named fields, as a tuple, or as the bare name. Field names depend
// on the kind, not on the member: text_ is "left" for UnaryInExp but "got" for Unexpected. A new
// kind with data needs a case here, or its data is dropped from the output.
void fmt_debug(const SyntaxError& e, ast::DebugFormatter& f) {
  using K = SyntaxErrorKind;
  std::string_view n = e.name();
  switch (e.kind()) {
    case K::ExpectedDigit:
      f.record(n).field("radix", static_cast<uint32_t>(e.radix())).finish();
      return;
    case K::EscapeInReservedWord:
      f.record(n).field("word", e.atom()).finish();
      return;
    case K::UnexpectedChar:
      f.record(n).field("c", CharLeaf{e.character()}).finish();
      return;
    case K::BadCharacterEscapeSequence:
      f.record(n).field("expected", e.static_text()).finish();
      return;
    case K::UnaryInExp:
      f.record(n).field("left", e.owned_text()).field("left_span", e.span()).finish();
      return;
    case K::Unexpected:
      f.record(n).field("got", e.owned_text()).field("expected", e.static_text()).finish();
      return;
    case K::UnexpectedTokenWithSuggestions:
      f.record(n).field("candidate_list", e.candidates()).finish();
      return;
    case K::Expected:
      f.tuple(n).value(TokenLeaf{e.token()}).value(e.owned_text()).finish();
      return;
    case K::ExpectedSemiForExprStmt:
      f.record(n).field("expr", e.span()).finish();
      return;
    case K::MultipleDefault:
      f.record(n).field("previous", e.span()).finish();
      return;
    case K::JSXExpectedClosingTag:
      f.record(n).field("tag", e.atom()).finish();
      return;
    case K::InvalidIdentInStrict:
    case K::DuplicateLabel:
    case K::PrivateNameModifier:
    case K::ImportBindingIsString:
    case K::TS1030:
    case K::TS1089:
    case K::TS1273:
    case K::TS1274:
    case K::TS1277:
    case K::TsNonNullAssertionNotAllowed:
    case K::ZEKInstanceof:
    case K::ZEKModuleDecl:
      f.tuple(n).value(e.atom()).finish();
      return;
    case K::TS1029:
    case K::TS1243:
      f.tuple(n).value(e.atom()).value(e.atom2()).finish();
      return;
    case K::DuplicatedRegExpFlags:
      f.tuple(n).value(CharLeaf{e.character()}).finish();
      return;
    case K::WithLabel: {
      auto b = f.record(n);
      // The field is left out when there is no nested error; otherwise this recurses through the
      // Error overload.
      if (e.inner()) b.field("inner", *e.inner());
      b.field("span", e.span()).field("note", e.static_text()).finish();
      return;
    }
    default:
      f.write(n);
  }
}

namespace {
// Stands for the error's contents. Passing the Error itself as the field would call its own
// fmt_debug again without end.
struct ErrorPair {
  const Error* e;
};
void fmt_debug(ErrorPair p, ast::DebugFormatter& f) {
  auto b = f.tuple("");
  b.value(p.e->span());
  // Written through a callback, so the kind's own fmt_debug runs on the nested formatter.
  b.part({}, [&](ast::DebugFormatter& sub) { fmt_debug(p.e->kind(), sub); });
  b.finish();
}
}  // namespace

void fmt_debug(const Error& e, ast::DebugFormatter& f) { f.record("Error").field("error", ErrorPair{&e}).finish(); }

std::string debug_text(const Error& e, bool alternate) {
  std::string out;
  ast::DebugFormatter f(out, alternate);
  fmt_debug(e, f);
  return out;
}

}  // namespace zek::parser
