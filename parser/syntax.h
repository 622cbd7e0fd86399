#pragma once
// The syntax selector and the context flags that the parser installs in the lexer.
#include <cstdint>

namespace zek::parser {

// Plain JavaScript or TypeScript, with nine switches. Switch 0 enables JSX in both kinds;
// under Plain switch 1 forms the "::" token; under TypeScript switch 2 marks a declaration
// file and switch 3 turns early errors off. The other switches are the parser's.
struct SourceSyntax {
  enum class Kind : uint8_t { Plain, TypeScript };
  Kind kind = Kind::Plain;
  uint16_t switches = 0;

  static constexpr SourceSyntax plain() { return {Kind::Plain, 0}; }
  static constexpr SourceSyntax typescript() { return {Kind::TypeScript, 0}; }
  constexpr SourceSyntax with_switch(unsigned i, bool on) const {
    SourceSyntax s = *this;
    s.switches = on ? (s.switches | (1u << i)) : (s.switches & ~(1u << i));
    return s;
  }
  constexpr bool has_switch(unsigned i) const { return (switches >> i) & 1; }
  constexpr bool is_typescript() const { return kind == Kind::TypeScript; }
  constexpr bool jsx() const { return has_switch(0); }  // tsx / jsx
  constexpr bool function_bind() const { return kind == Kind::Plain && has_switch(1); }
  constexpr bool dts() const { return kind == Kind::TypeScript && has_switch(2); }
  constexpr bool no_early_errors() const { return kind == Kind::TypeScript && has_switch(3); }
  friend constexpr bool operator==(SourceSyntax, SourceSyntax) = default;
};

// 27 flags, all false at the start; the parser installs them as a whole. The lexer reads
// the named ones; the parser gives the others their names and meaning.
struct LexerContext {
  enum Flag : uint8_t {
    ignore_errors = 0,
    module = 1,
    may_be_module = 2,
    strict = 3,
    in_async = 7,
    in_generator = 8,
    in_type = 11,
    in_declare = 12,
    in_property_name = 21,
  };
  static constexpr unsigned kFlagCount = 27;
  uint32_t bits = 0;

  constexpr bool has(unsigned flag) const { return (bits >> flag) & 1; }
  constexpr void set(unsigned flag, bool on) { bits = on ? (bits | (1u << flag)) : (bits & ~(1u << flag)); }
  constexpr LexerContext with(unsigned flag, bool on) const {
    LexerContext c = *this;
    c.set(flag, on);
    return c;
  }
  friend constexpr bool operator==(LexerContext, LexerContext) = default;
};

}  // namespace zek::parser
