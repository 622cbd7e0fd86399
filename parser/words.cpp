/*
 * Interns the words the parser compares against, then builds three lookup tables from them at
 * start-up: the reserved class of a word, the trait bits of words that head a type or member, and
 * a bit mask for identifier words to report. These are namespace-scope objects, initialised from
 * top to bottom: the atoms first, then the tables that read them, with the plain pointers in
 * `reserved_detail` after the table they point into. Moving a definition above something it reads
 * would make it read an object not yet built.
 */
#include "parser/words.h"

#include "ast/ops.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace zek::parser::words {

const Atom abstract("abstract");
const Atom accessor("accessor");
const Atom arguments("arguments");
const Atom as("as");
const Atom assert("assert");
const Atom asserts("asserts");
const Atom async("async");
const Atom await("await");
const Atom constructor("constructor");
const Atom const_("const");
const Atom declare("declare");
const Atom enum_("enum");
const Atom eval("eval");
const Atom from("from");
const Atom get("get");
const Atom global("global");
const Atom implements("implements");
const Atom import_("import");
const Atom in("in");
const Atom infer("infer");
const Atom interface("interface");
const Atom is("is");
const Atom keyof("keyof");
const Atom meta("meta");
const Atom module_("module");
const Atom namespace_("namespace");
const Atom of("of");
const Atom out("out");
const Atom override("override");
const Atom package("package");
const Atom private_("private");
const Atom protected_("protected");
const Atom public_("public");
const Atom readonly("readonly");
const Atom require("require");
const Atom satisfies("satisfies");
const Atom set("set");
const Atom static_("static");
const Atom target("target");
const Atom this_("this");
const Atom type("type");
const Atom unique("unique");
const Atom void_("void");
const Atom yield("yield");
const Atom String("String");
const Atom Any("Any");
const Atom Boolean("Boolean");
const Atom Number("Number");
const Atom ZEKSourceMapPosition("ZEKSourceMapPosition");

}  // namespace zek::parser::words

namespace zek::parser {

namespace {

struct ReservedTable {
  // Static atoms by their index in the built-in word set; any other atom in `others`.
  std::vector<ReservedClass> by_static_index;
  std::vector<std::pair<uint64_t, ReservedClass>> others;
  std::array<ReservedClass, kKeywordCount> by_keyword{};

  // Grows the index table on demand and fills the gap with Never: adding index 5 to an empty table
  // makes six entries, of which only the last has a class. Adding a static word again replaces its
  // class.
  void add(std::string_view text, ReservedClass c) {
    Atom a(text);
    if (a.kind() == Atom::Kind::Static) {
      size_t i = a.word() >> 32;
      if (by_static_index.size() <= i) by_static_index.resize(i + 1, ReservedClass::Never);
      by_static_index[i] = c;
    } else {
      // A dynamic atom stays alive (and keeps its address) while `a` is kept here.
      others.emplace_back(a.word(), c);
      // The move comes after the word was read, since the pair must hold the word of the atom kept
      // here.
      kept.push_back(std::move(a));
    }
  }
  ReservedClass lookup(const Atom& a) const {
    uint64_t w = a.word();
    // Low bits of 2 mark a static atom, whose index sits in the upper 32 bits; an index past the
    // table's end belongs to a word that was not added.
    if ((w & 3) == 2) {
      size_t i = w >> 32;
      return i < by_static_index.size() ? by_static_index[i] : ReservedClass::Never;
    }
    for (const auto& [word, c] : others)
      if (word == w) return c;
    return ReservedClass::Never;
  }
  std::vector<Atom> kept;
};

ReservedTable build_reserved_table() {
  ReservedTable t;
  static constexpr std::string_view kAlways[] = {
      "break", "case",   "catch", "class",  "const",      "continue", "debugger", "default", "delete",
      "do",    "else",   "enum",  "export", "extends",    "false",    "finally",  "for",     "function",
      "if",    "import", "in",    "instanceof", "new",    "null",     "return",   "super",   "switch",
      "this",  "throw",  "true",  "try",    "typeof",     "var",      "void",     "while",   "with",
  };
  static constexpr std::string_view kStrict[] = {"let",     "implements", "interface", "package",
                                                 "private", "protected",  "public"};
  for (auto w : kAlways) t.add(w, ReservedClass::Always);
  for (auto w : kStrict) t.add(w, ReservedClass::Strict);
  t.add("await", ReservedClass::Await);
  t.add("yield", ReservedClass::Yield);
  // Filled last, because each entry is copied from what the calls above stored.
  for (size_t i = 0; i < kKeywordCount; ++i) t.by_keyword[i] = t.lookup(keyword_atom(static_cast<Keyword>(i)));
  return t;
}

const ReservedTable kReserved = build_reserved_table();

}  // namespace

// Walks the same wrapping probe path as `find`. Traits are or-ed in, so a word may be added twice:
// `void` gets 9 as a keyword type and 0x20 as a type head, together 0x29. The search ends only at
// the word or a free slot, so the table must not fill up; build_word_traits puts 28 distinct words
// in 256 slots.
void WordTraitTable::add(const Atom& a, uint8_t traits) {
  size_t i = slot(a.word());
  while (words_[i] != 0 && words_[i] != a.word()) i = (i + 1) & (kSize - 1);
  words_[i] = a.word();
  traits_[i] |= traits;
}

namespace {
// After the atoms it reads: they are defined earlier in this file, so they are built first.
WordTraitTable build_word_traits() {
  // The table stores bare words, not atoms, so the atoms behind them have to outlive it; the list
  // below is static for that reason.
  WordTraitTable t;
  // The keyword types, in TsKeywordKind order.
  static const Atom kKeywordTypes[] = {"any",    "unknown", "number",    "object", "boolean",
                                       "bigint", "string",  "symbol",    "void",   "undefined",
                                       "null",   "never",   "intrinsic"};
  static_assert(std::size(kKeywordTypes) == static_cast<size_t>(ast::TsKeywordKind::TsIntrinsicKeyword) + 1);
  // One is added so that zero can mean no keyword type; the highest code, 13 for `intrinsic`,
  // still fits kKeywordTypeMask.
  for (size_t i = 0; i < std::size(kKeywordTypes); ++i) t.add(kKeywordTypes[i], static_cast<uint8_t>(i + 1));
  for (const Atom* a : {&words::readonly, &words::public_, &words::private_, &words::protected_, &words::abstract,
                        &words::override, &words::static_, &words::in, &words::out, &words::const_}) {
    t.add(*a, word_trait::kModifier);
  }
  for (const Atom* a : {&words::keyof, &words::unique, &words::infer, &words::asserts, &words::void_,
                        &words::ZEKSourceMapPosition}) {
    t.add(*a, word_trait::kTypeHead);
  }
  return t;
}
}  // namespace

const WordTraitTable kWordTraits = build_word_traits();

namespace reserved_detail {
// The pointer stays valid because kReserved is const, so its vector does not grow again. Until
// these lines run the count is zero and the inline lookup answers Never, so no earlier initialiser
// may depend on it.
const ReservedClass* by_static_index = kReserved.by_static_index.data();
size_t static_count = kReserved.by_static_index.size();
bool has_others = !kReserved.others.empty();
ReservedClass other_class(const Atom& word) { return kReserved.lookup(word); }
}  // namespace reserved_detail

namespace {
// Two indices can share a bit of the mask: a word at index 70 sets bit 6 and lets index 6 through
// as well, so a hit means only that the word may be one of these.
IdentReportFilter build_ident_report_filter() {
  const Atom* reported[] = {&words::implements, &words::interface, &words::package, &words::private_,
                            &words::protected_, &words::public_,    &words::static_,  &words::enum_,
                            &words::arguments};
  IdentReportFilter f;
  f.mask = 0;
  f.all_static = true;
  for (const Atom* a : reported) {
    // A dynamic atom has no index to test, so clearing the flag makes `may_report` pass every word
    // and ignore the mask.
    if (a->kind() != Atom::Kind::Static) f.all_static = false;
    f.mask |= uint64_t{1} << ((a->word() >> 32) & 63);
  }
  return f;
}
}  // namespace

const IdentReportFilter kIdentReportFilter = build_ident_report_filter();
ReservedClass reserved_class(Keyword k) { return kReserved.by_keyword[static_cast<size_t>(k)]; }

}  // namespace zek::parser
