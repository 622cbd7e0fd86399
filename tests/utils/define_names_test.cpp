// The base define table, class names of module paths and the style-attribute parser.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "utils/define_names.h"

using namespace zek::utils;

namespace {

TEST(DefineNames, BaseTable) {
  DefineNames t = platform_define_names();
  // The 29 entries are the version plus the 28 names listed below, so a name added to the table
  // needs a change both here and in the list.
  ASSERT_EQ(t.size(), 29u);
  EXPECT_EQ(t.begin()->first, "kivVersion");
  EXPECT_EQ(t.at("kivVersion"), "5.0");
  const char* names[] = {"KIV_APP_X", "APP", "APP_KVUE", "APP_RVUE", "APP_PLUS", "APP_PLUS_RVUE", "APP_VUE",
                         "APP_ANDROID", "APP_IOS", "APP_HARMONY", "H5", "MP", "MP_360", "MP_ALIPAY", "MP_BAIDU",
                         "MP_QQ", "MP_LARK", "MP_TOUTIAO", "MP_WEIXIN", "MP_KUAISHOU", "MP_JD", "QUICKAPP_NATIVE",
                         "QUICKAPP_WEBVIEW", "QUICKAPP_WEBVIEW_HUAWEI", "QUICKAPP_WEBVIEW_UNION", "VUE2", "VUE3", "WEB"};
  // Index 0 holds the version, so the names start at 1. Comparing by position checks the table's
  // order as well as its content.
  size_t i = 1;
  for (const char* n : names) {
    ASSERT_TRUE(t.contains(n)) << n;
    EXPECT_EQ(t.at(n), "false") << n;
    EXPECT_EQ((t.begin() + static_cast<std::ptrdiff_t>(i++))->first, n);
  }
  // Each call gives a fresh table.
  t["APP"] = "true";
  t.erase("WEB");
  DefineNames again = platform_define_names();
  EXPECT_EQ(again.at("APP"), "false");
  EXPECT_EQ(again.size(), 29u);
}

TEST(DefineNames, PathToClassName) {
  // Hyphens and underscores start a new capitalized word. Other unfit characters, such as a dot,
  // slash or space, are dropped without raising what follows, so "a.b" gives "Ab" and "pages/a b"
  // gives "Pagesab". If nothing is left, the result is "Module". A leading digit is kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pages-index-index", "PagesIndexIndex"},
      {"my_page", "MyPage"},
      {"a--b", "AB"},
      {"-a", "A"},
      {"a.b", "Ab"},
      {"1abc", "1abc"},
      {"PagesIndex", "PagesIndex"},
      {"index", "Index"},
      {"pages/a b", "Pagesab"},
      {"page-", "Page"},
      {"__x__", "X"},
      {"中文", "Module"},
      {"", "Module"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(path_to_class_name(in), out) << in;
}

TEST(DefineNames, StyleAttribute) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    std::string markup;
    Entries entries;
  };
  auto tag = [](std::string decls) { return "<view style=\"" + decls + "\">"; };
  // An entry with two colons, such as "x: url(a:b)", is dropped, as is one with none. A repeated
  // name moves to the end, so "a:1; b:2; a:3" lists b before a. Trimming covers the ideographic
  // and no-break spaces too. A double-quoted attribute is preferred to an earlier single-quoted
  // one, and otherwise the first counts.
  const std::vector<Case> cases = {
      {tag("color: red; width:10px"), {{"color", "red"}, {"width", "10px"}}},
      {tag("a:1;;b:2;"), {{"a", "1"}, {"b", "2"}}},
      {tag("x: url(a:b)"), {}},
      {tag("a:1; a:2"), {{"a", "2"}}},
      {tag("a:1; b:2; a:3"), {{"b", "2"}, {"a", "3"}}},
      {tag(" :v; n: ; nocolon"), {{"", "v"}, {"n", ""}}},
      {tag("\xE3\x80\x80w\xE3\x80\x80: 1\xC2\xA0"), {{"w", "1"}}},
      {"<view style=\"a:1\" class=\"c\">", {}},
      {"<view class=\"c\">", {}},
      {"<view style='a:1'>", {{"a", "1"}}},
      {"<a style='s:1'><b style=\"d:2\">", {{"d", "2"}}},
      {"<a style=\"one:1\"><b style=\"two:2\">", {{"one", "1"}}},
      {"", {}},
  };
  for (const auto& c : cases) {
    StyleMap m = parse_style_attribute(c.markup);
    // Copying the map into a vector makes the comparison depend on entry order.
    Entries got(m.begin(), m.end());
    EXPECT_EQ(got, c.entries) << c.markup;
  }
}

}  // namespace
