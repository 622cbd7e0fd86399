/*
 * Checks the renaming of identifiers that start with a dollar sign, wherever they stand outside
 * types: bindings, uses, member names, keys, labels, import and export specifiers and private
 * names. Each row parses a source, renames in place and compares the module with the expected
 * text.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/dollar_idents.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// The new name is the old one with "__$" put in front, so "$" becomes "__$$" and "$$x" becomes
// "__$$$x". Only a leading dollar counts: "a$b" and "foo$" stay. Declarations and uses must change
// alike, or a reference would lose its binding.
const Case kCases[] = {
    {"lone dollar", "let $ = 1; $;", "let __$$ = 1; __$$;"},
    {"dollar names", "$emit(); $$x;", "__$$emit(); __$$$x;"},
    {"dollar elsewhere unchanged", "a$b; foo$;", "a$b; foo$;"},
    {"member and key", "obj.$value; ({ $value: 1 });", "obj.__$$value; ({ __$$value: 1 });"},
    {"bindings, params, labels", "function $f($a) { $l: for (;;) break $l; }",
     "function __$$f(__$$a) { __$$l: for (;;) break __$$l; }"},
    {"specifiers", "import { $on as $o } from 'x'; export { $o as $p };",
     "import { __$$on as __$$o } from 'x'; export { __$$o as __$$p };"},
    {"class members", "class $C { $m() {} $p = 1; #$q = 2; }", "class __$$C { __$$m() {} __$$p = 1; #__$$q = 2; }"},
    // Types are never entered: a "$" type name stays.
    {"types skipped", "let $x: $T<$U> = 1;", "let __$$x: $T<$U> = 1;"},
};

TEST(DollarIdentRenamer, RenamesEveryDollarIdentifier) {
  HygieneHolder h;
  for (const auto& c : kCases) {
    auto m = parse(c.src);
    rename_dollar_idents(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(DollarIdentRenamer, Deterministic) {
  expect_deterministic("import { $a } from 'm'; function $f($b) { return $a.$c + $b; }",
                       [](ast::Module& m) { rename_dollar_idents(m.body); }, "dollar");
}

}  // namespace
}  // namespace zek::transforms
