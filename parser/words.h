#pragma once
// The contextual words the parser tests for, interned once at start-up. Atoms are compared
// by identity, so a test against one of these is a single word comparison instead of a
// text comparison. Names that are C++ keywords carry a trailing underscore.
#include <cstdint>

#include "common/atom.h"
#include "parser/syntax.h"
#include "parser/token.h"

namespace zek::parser::words {

extern const Atom abstract;
extern const Atom accessor;
extern const Atom arguments;
extern const Atom as;
extern const Atom assert;
extern const Atom asserts;
extern const Atom async;
extern const Atom await;
extern const Atom constructor;
extern const Atom const_;
extern const Atom declare;
extern const Atom enum_;
extern const Atom eval;
extern const Atom from;
extern const Atom get;
extern const Atom global;
extern const Atom implements;
extern const Atom import_;
extern const Atom in;
extern const Atom infer;
extern const Atom interface;
extern const Atom is;
extern const Atom keyof;
extern const Atom meta;
extern const Atom module_;
extern const Atom namespace_;
extern const Atom of;
extern const Atom out;
extern const Atom override;
extern const Atom package;
extern const Atom private_;
extern const Atom protected_;
extern const Atom public_;
extern const Atom readonly;
extern const Atom require;
extern const Atom satisfies;
extern const Atom set;
extern const Atom static_;
extern const Atom target;
extern const Atom this_;
extern const Atom type;
extern const Atom unique;
extern const Atom void_;
extern const Atom yield;
extern const Atom String;
extern const Atom Any;
extern const Atom Boolean;
extern const Atom Number;
extern const Atom ZEKSourceMapPosition;

}  // namespace zek::parser::words

namespace zek::parser {

// How a word is reserved, the rule of is_reserved_word in table form: never, always, in
// strict code, the `await` rule (async functions and modules) or the `yield` rule
// (generators and strict code).
enum class ReservedClass : uint8_t { Never, Always, Strict, Await, Yield };

ReservedClass reserved_class(const Atom& word);
ReservedClass reserved_class(Keyword k);

inline bool is_reserved_under(LexerContext ctx, ReservedClass c) {
  switch (c) {
    case ReservedClass::Never: return false;
    case ReservedClass::Always: return true;
    case ReservedClass::Strict: return ctx.has(LexerContext::strict);
    case ReservedClass::Await: return ctx.has(LexerContext::in_async) || ctx.has(LexerContext::module);
    case ReservedClass::Yield: return ctx.has(LexerContext::in_generator) || ctx.has(LexerContext::strict);
  }
  return false;
}

// is_reserved_word for a word token, without building its atom or comparing texts.
inline bool is_reserved_word_token(LexerContext ctx, const Word& w) {
  switch (w.kind) {
    case WordKind::Null:
    case WordKind::True:
    case WordKind::False: return true;
    case WordKind::Keyword: return is_reserved_under(ctx, reserved_class(w.keyword));
    case WordKind::Ident: break;
  }
  return is_reserved_under(ctx, reserved_class(w.ident));
}
inline bool is_reserved_atom(LexerContext ctx, const Atom& a) { return is_reserved_under(ctx, reserved_class(a)); }

}  // namespace zek::parser
