#include "ast/ident_name.h"

#include <array>

#include "ast/list_format.h"
#include "common/diagnostics.h"
#include "common/unicode.h"
#include "common/utf8.h"

namespace zek::ast {

bool is_reserved_name(std::string_view text) {
  static constexpr std::array<std::string_view, 37> kKeywords = {
      "break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete",
      "do", "else", "enum", "export", "extends", "false", "finally", "for", "function", "if",
      "import", "in", "instanceof", "new", "null", "package", "return", "super", "switch",
      "this", "throw", "true", "try", "typeof", "var", "void", "while", "with"};
  for (std::string_view k : kKeywords)
    if (k == text) return true;
  switch (text.size()) {
    case 3: return text == "let";
    case 4: return text == "eval";
    case 5: return text == "await" || text == "yield";
    case 6: return text == "public" || text == "static";
    case 7: return text == "package" || text == "private";
    case 9: return text == "interface" || text == "protected" || text == "arguments";
    case 10: return text == "implements";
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
