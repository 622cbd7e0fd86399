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

// The table behind reserved_class, by the index of a static atom (built at start-up): the
// words it classes are all static atoms where the built-in word set holds them, so the
// common test is one bounds check and one load, made in line.
namespace reserved_detail {
extern const ReservedClass* by_static_index;
extern size_t static_count;
// Whether some reserved word is not a static atom (never, with the built-in word set as it
// is); without one, every atom that is not static is a word of no class.
extern bool has_others;
// The lookup for an atom that is not static.
ReservedClass other_class(const Atom& word);
}  // namespace reserved_detail

inline ReservedClass reserved_class(const Atom& word) {
  uint64_t w = word.word();
  if ((w & 3) == 2) [[likely]] {
    size_t i = w >> 32;
    return i < reserved_detail::static_count ? reserved_detail::by_static_index[i] : ReservedClass::Never;
  }
  return reserved_detail::has_others ? reserved_detail::other_class(word) : ReservedClass::Never;
}
ReservedClass reserved_class(Keyword k);

// A quick test that passes every identifier word the parser reports on as a word of its
// own (`arguments`, `enum` and the words reserved in strict code): those words are static
// atoms, so only static atoms whose index falls on a bit of `mask` (the indices modulo 64)
// can be one of them. Without static atoms for all of them, every word passes.
struct IdentReportFilter {
  uint64_t mask = ~uint64_t{0};
  bool all_static = false;
  bool may_report(const Atom& s) const {
    uint64_t w = s.word();
    if (!all_static) return true;
    return (w & 3) == 2 && ((mask >> ((w >> 32) & 63)) & 1);
  }
};
// Built at start-up from the atoms above.
extern const IdentReportFilter kIdentReportFilter;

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
// A word reserved in all code (`if`, `new`, `this`, `null`, `enum`...): no declaration takes it
// as its name.
inline bool is_always_reserved(const Word& w) {
  switch (w.kind) {
    case WordKind::Null:
    case WordKind::True:
    case WordKind::False: return true;
    case WordKind::Keyword: return reserved_class(w.keyword) == ReservedClass::Always;
    case WordKind::Ident: break;
  }
  return reserved_class(w.ident) == ReservedClass::Always;
}

// What the parser makes of an identifier word at the head of a type or a class member, found
// with one table probe instead of a run of atom comparisons. The bits of a word's traits:
namespace word_trait {
// The low bits: the keyword type the word names (`any`, `number`, ...), as its TsKeywordKind
// plus one; zero for any other word.
inline constexpr uint8_t kKeywordTypeMask = 0x0f;
// A word that some modifier list names (`readonly`, `public`, ..., `in`, `out`, `const`).
inline constexpr uint8_t kModifier = 0x10;
// Another word with a meaning of its own at the head of a type: `keyof`, `unique`, `infer`,
// `asserts`, `void` and the source-map position marker.
inline constexpr uint8_t kTypeHead = 0x20;
}  // namespace word_trait

class WordTraitTable {
 public:
  uint8_t find(uint64_t word) const {
    // Open addressing; no atom has the word 0, which marks a free slot.
    for (size_t i = slot(word);; i = (i + 1) & (kSize - 1)) {
      if (words_[i] == word) return traits_[i];
      if (words_[i] == 0) return 0;
    }
  }
  void add(const Atom& a, uint8_t traits);

 private:
  static constexpr size_t kSize = 256;
  static size_t slot(uint64_t word) { return static_cast<size_t>((word * 0x9E3779B97F4A7C15ull) >> 56); }
  uint64_t words_[kSize] = {};
  uint8_t traits_[kSize] = {};
};
// Built at start-up from the atoms above, which live for the process.
extern const WordTraitTable kWordTraits;
inline uint8_t word_traits(const Atom& a) { return kWordTraits.find(a.word()); }

}  // namespace zek::parser
