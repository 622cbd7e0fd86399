#include "transforms/arkts/pass_chain.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>

namespace zek::arkts {

ArkTsPassChain::ArkTsPassChain(const ArkTsPassOptions& options)
    : wrapper_args(options.wrapper_function_args.value_or(std::vector<WrapperArg>{})),
      wrapper_name(options.wrapper_function_name.value_or(Atom())),
      wrap_module(options.wrapper_function_args.has_value() && options.wrapper_function_name.has_value()),
      returned_value(options.returned_value.value_or(Atom())),
      numeric_type_names(numeric_type_renamer()),
      names_in_contexts(options.names_in_contexts),
      numeric_names_spelled(options.numeric_names_spelled),
      spelled(options.spelled),
      auto_imports(options.auto_imports),
      unresolved_mark(options.unresolved_mark) {}

namespace {

constexpr const char* kNumericTypeNames[] = {"Byte", "UByte", "Short", "UShort", "Int",
                                             "UInt", "Long",  "ULong", "Float",  "Double"};

}  // namespace

const transforms::IdentMapRenamer& numeric_type_renamer() {
  static const transforms::IdentMapRenamer renamer = [] {
    transforms::RenameMap table;
    for (const char* name : kNumericTypeNames) table.insert_or_assign(name, "number");
    return transforms::IdentMapRenamer(table);
  }();
  return renamer;
}

bool may_name_numeric_types(std::string_view text) {
  // Each unsigned name holds its signed one.
  for (const char* name : kNumericTypeNames)
    if (name[0] != 'U' && text.find(name) != std::string_view::npos) return true;
  return text.find("\\u") != std::string_view::npos;
}

namespace {

// Whether the first character from `at` on that is no ASCII blank is one of `next`, a comment's
// `/` or a character beyond ASCII (which may be a blank of its own); always, without `next`.
bool followed_by(std::string_view text, size_t at, std::string_view next) {
  if (next.empty()) return true;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  while (at < text.size() && blank(text[at])) ++at;
  if (at == text.size()) return false;
  const unsigned char c = static_cast<unsigned char>(text[at]);
  return c >= 0x80 || c == '/' || next.find(static_cast<char>(c)) != std::string_view::npos;
}

// What the module's text spells of the words the forms are found by, in one pass: how often
// `function`, `class` and `static` before `{` (see followed_by) come, and whether `any`,
// `unknown` or `?` before `:` does. The places are tried sixteen at once by each word's first
// and third letters (most texts hold such a pair seldom where they hold each letter often), or
// by `?` alone; without SSE2, one place after the other.
struct SpelledWords {
  size_t functions = 0;
  size_t classes = 0;
  size_t static_blocks = 0;
  bool any_types = false;
  bool optional_params = false;
};
SpelledWords spelled_words(std::string_view text) {
  SpelledWords n;
  auto word_at = [&](size_t at, std::string_view word) { return text.substr(at, word.size()) == word; };
  auto count_at = [&](size_t at) {
    if (word_at(at, "function")) ++n.functions;
    else if (word_at(at, "class")) ++n.classes;
    else if (word_at(at, "static")) n.static_blocks += followed_by(text, at + 6, "{");
    else if (word_at(at, "any") || word_at(at, "unknown")) n.any_types = true;
    else if (text[at] == '?') n.optional_params = n.optional_params || followed_by(text, at + 1, ":");
  };
  size_t from = 0;
#if defined(__SSE2__)
  const char* const data = text.data();
  auto load = [data](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)); };
  for (; from + 18 <= text.size(); from += 16) {
    const __m128i firsts = load(from), thirds = load(from + 2);
    auto is = [](__m128i letters, char c) { return _mm_cmpeq_epi8(letters, _mm_set1_epi8(c)); };
    const __m128i fun = _mm_and_si128(is(firsts, 'f'), is(thirds, 'n'));
    const __m128i cla_sta = _mm_and_si128(_mm_or_si128(is(firsts, 'c'), is(firsts, 's')), is(thirds, 'a'));
    const __m128i any_unk = _mm_or_si128(_mm_and_si128(is(firsts, 'a'), is(thirds, 'y')),
                                         _mm_and_si128(is(firsts, 'u'), is(thirds, 'k')));
    const __m128i found = _mm_or_si128(_mm_or_si128(fun, cla_sta), _mm_or_si128(any_unk, is(firsts, '?')));
    for (unsigned at = static_cast<unsigned>(_mm_movemask_epi8(found)); at; at &= at - 1)
      count_at(from + std::countr_zero(at));
  }
#endif
  for (; from < text.size(); ++from) count_at(from);
  return n;
}

// The function (class) declarations among the module's items, exported or not.
template <typename D>
size_t declarations_of(const ast::List<ast::ModuleItem>& items) {
  size_t n = 0;
  for (const ast::ModuleItem& item : items) {
    const ast::Decl* decl = nullptr;
    if (const auto* s = item.get_if<ast::Stmt>()) decl = s->get_if<ast::Decl>();
    else if (const auto* e = item.as<ast::ModuleDecl>().get_if<ast::ExportDecl>()) decl = &e->decl;
    n += decl && decl->is<D>();
  }
  return n;
}

}  // namespace

SpelledForms spelled_forms(std::string_view text, const ast::List<ast::ModuleItem>& items) {
  if (text.find("\\u") != std::string_view::npos) return SpelledForms{};
  const SpelledWords words = spelled_words(text);
  SpelledForms s;
  s.inner_functions = words.functions > declarations_of<ast::FnDecl>(items);
  s.class_exprs = words.classes > declarations_of<ast::ClassDecl>(items);
  s.static_blocks = words.static_blocks >= 2;
  s.optional_params = words.optional_params;
  s.any_types = words.any_types;
  return s;
}

}  // namespace zek::arkts
