/*
 * Three independent text helpers: one fills a table of defines from a constant list, one reduces a
 * path-like name to a class name, and one reads a tag's style attribute into an ordered map. Names
 * are filtered byte by byte as ASCII; only the trimming of style names and values decodes UTF-8.
 * The results own their strings, so the input text may go away after the call.
 */
#include "utils/define_names.h"

#include <array>

#include <re2/re2.h>

#include "common/unicode.h"
#include "common/utf8.h"
#include "utils/case_and_path.h"

namespace zek::utils {

namespace {

// The order here is the order of the table. The length must match the list: one name too many does
// not compile, and one too few leaves an empty name that would enter the table as a key.
constexpr std::array<std::string_view, 28> kPlatformNames = {
    "KIV_APP_X",        "APP",
    "APP_KVUE",         "APP_RVUE",
    "APP_PLUS",         "APP_PLUS_RVUE",
    "APP_VUE",          "APP_ANDROID",
    "APP_IOS",          "APP_HARMONY",
    "H5",               "MP",
    "MP_360",           "MP_ALIPAY",
    "MP_BAIDU",         "MP_QQ",
    "MP_LARK",          "MP_TOUTIAO",
    "MP_WEIXIN",        "MP_KUAISHOU",
    "MP_JD",            "QUICKAPP_NATIVE",
    "QUICKAPP_WEBVIEW", "QUICKAPP_WEBVIEW_HUAWEI",
    "QUICKAPP_WEBVIEW_UNION", "VUE2",
    "VUE3",             "WEB",
};

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_char(char c) { return is_ascii_letter(c) || is_ascii_digit(c) || c == '-' || c == '_'; }

// The text without leading and trailing Unicode white space.
std::string_view trim_white_space(std::string_view text) {
  // `first` equal to the size means that nothing but white space was met so far. `last` is the
  // offset just past the latest other character: " a " gives 1 and 2, hence one byte from offset
  // 1.
  size_t first = text.size(), last = 0;
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = utf8::decode(text, i);
    if (!unicode::is_white_space(c)) {
      if (first == text.size()) first = at;
      last = i;
    }
  }
  if (first == text.size()) return {};
  return text.substr(first, last - first);
}

}  // namespace

DefineNames platform_define_names() {
  DefineNames table;
  table.reserve(kPlatformNames.size() + 1);
  table.insert_or_assign("kivVersion", "5.0");
  for (std::string_view name : kPlatformNames) table.insert_or_assign(std::string(name), "false");
  return table;
}

std::string path_to_class_name(std::string_view text) {
  bool plain = !text.empty() && (is_ascii_letter(text[0]) || text[0] == '_' || text[0] == '-');
  for (size_t i = 1; plain && i < text.size(); ++i) plain = is_name_char(text[i]);
  std::string kept;
  if (plain) {
    kept = text;
  } else {
    // Other characters vanish without leaving a separator, so "a/b" is kept as "ab"; a caller that
    // wants two words has to turn "/" into "-" first.
    for (char c : text)
      if (is_name_char(c)) kept.push_back(c);
    if (kept.empty()) kept = "_";
  }
  // Done before the runs are collapsed, so that a mixed run counts as one: "a_-b" becomes "a--b".
  for (char& c : kept)
    if (c == '_') c = '-';
  std::string name = to_pascal_case(collapse_dash_runs(kept));
  // Nothing usable survived (a name of only symbols or non-ASCII letters): the loader still
  // needs a class name.
  if (name.empty()) name = "Module";
  return name;
}

StyleMap parse_style_attribute(std::string_view markup) {
  static const RE2 double_quoted(" style=\"([^\"]*)\">");
  static const RE2 single_quoted(" style='([^']*)'>");
  re2::StringPiece group;
  re2::StringPiece text(markup.data(), markup.size());
  if (!RE2::PartialMatch(text, double_quoted, &group) && !RE2::PartialMatch(text, single_quoted, &group)) return {};
  std::string_view decls(group.data(), group.size());
  StyleMap out;
  size_t i = 0;
  while (i <= decls.size()) {
    size_t semi = decls.find(';', i);
    if (semi == std::string_view::npos) semi = decls.size();
    std::string_view piece = decls.substr(i, semi - i);
    // The last piece has `semi` at the size, so this step goes past it and ends the loop.
    i = semi + 1;
    if (piece.empty()) continue;
    size_t colon = piece.find(':');
    // A value with a colon of its own drops the whole piece, as in `background: url(data:x)`.
    if (colon == std::string_view::npos || piece.find(':', colon + 1) != std::string_view::npos) continue;
    std::string name(trim_white_space(piece.substr(0, colon)));
    std::string value(trim_white_space(piece.substr(colon + 1)));
    // A repeated name moves to the end of the order with its new value.
    out.erase(name);
    out.insert_or_assign(std::move(name), std::move(value));
  }
  return out;
}

}  // namespace zek::utils
