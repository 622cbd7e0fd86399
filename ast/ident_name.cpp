#include "ast/ident_name.h"

#include <array>
#include <initializer_list>

#include "ast/list_format.h"
#include "common/diagnostics.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace zek::ast {

namespace {

// Whether `text` is one of `words`, all of its length: their first letters are told apart
// before the rest is compared.
bool one_of(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (w[0] == text[0] && w == text) return true;
  return false;
}

}  // namespace

bool is_reserved_name(std::string_view text) {
  // The reserved words, and the names strict code may not bind, by length: a name is compared
  // with the few of its own length only.
  switch (text.size()) {
    case 2: return one_of(text, {"do", "if", "in"});
    case 3: return one_of(text, {"for", "new", "try", "var", "let"});
    case 4: return one_of(text, {"case", "else", "enum", "null", "this", "true", "void", "with", "eval"});
    case 5: return one_of(text, {"break", "catch", "class", "const", "false", "super", "throw", "while", "await", "yield"});
    case 6: return one_of(text, {"delete", "export", "import", "return", "switch", "typeof", "public", "static"});
    case 7: return one_of(text, {"default", "extends", "finally", "package", "private"});
    case 8: return one_of(text, {"continue", "debugger", "function"});
    case 9: return one_of(text, {"interface", "protected", "arguments"});
    case 10: return one_of(text, {"instanceof", "implements"});
    default: return false;
  }
}

std::optional<std::string> fix_ident_name(std::string_view text) {
  if (is_reserved_name(text)) return "_" + std::string(text);
  auto is_start = [](char32_t c) { return unicode::is_js_id_start(c); };
  auto is_continue = [](char32_t c) { return unicode::is_js_id_continue(c); };
  bool valid = !text.empty();
  for (size_t i = 0; valid && i < text.size();) {
    bool first = i == 0;
    char32_t c = utf8::decode(text, i);
    valid = first ? is_start(c) : is_continue(c);
  }
  if (valid) return std::nullopt;

  std::string out;
  out.reserve(text.size() + 2);
  bool start_seen = false;
  for (size_t i = 0; i < text.size();) {
    char32_t c = utf8::decode(text, i);
    if (!start_seen && is_start(c)) {
      utf8::append(out, c);
      start_seen = true;
    } else if (is_continue(c)) {
      utf8::append(out, c);  // digits and joiners before the first start character are kept
    }
  }
  if (out.empty()) out = "_";
  if (is_reserved_name(out)) out.insert(out.begin(), '_');
  return out;
}

namespace {
int bracket_index(ListFormat f) {
  switch (f.bits & ListFormat::BracketsMask) {
    case ListFormat::InBraces: return 0;
    case ListFormat::InParentheses: return 1;
    case ListFormat::InAngleBrackets: return 2;
    case ListFormat::InSquareBrackets: return 3;
    default: unreachable();
  }
}
}  // namespace

std::string_view ListFormat::opening_bracket(ListFormat f) {
  static constexpr std::string_view kOpen[] = {"{", "(", "<", "["};
  return kOpen[bracket_index(f)];
}
std::string_view ListFormat::closing_bracket(ListFormat f) {
  static constexpr std::string_view kClose[] = {"}", ")", ">", "]"};
  return kClose[bracket_index(f)];
}

}  // namespace zek::ast
