// Forms Swift has no text for are refused at their place, once each; the forms around them and
// the Swift forms of their neighbours (async functions, for-of, arrays without holes) are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/pass_harness.h"
#include "transforms/swift/unwritable_forms.h"

namespace zek::swift {
namespace transforms_swift_unwritable_forms_test {

using namespace zek::ast;

struct Case {
  const char* name;
  const char* src;
  // Each refusal: what is refused and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

TEST(SwiftUnwritableForms, Table) {
  const Case cases[] = {
      {"a generator function and its yield", "function* g() { yield 1; }",
       {{"a generator function", "function* g() { yield 1; }"}, {"`yield`", "yield 1"}}},
      {"a generator method", "class K { *m() {} }", {{"a generator function", "*m() {}"}}},
      {"a generator expression", "const g = function* () {};", {{"a generator function", "function* () {}"}}},
      {"for await", "async function f() { for await (const x of xs) {} }",
       {{"`for await`", "for await (const x of xs) {}"}}},
      {"delete", "delete o.a;", {{"`delete`", "delete o.a"}}},
      {"a hole, once for its literal", "const a = [1, , 2, , 3];", {{"an array literal with a hole", "[1, , 2, , 3]"}}},
      {"forms Swift writes", "async function f() { for (const x of xs) { await g(x); } return [1, 2, ...xs]; }", {}},
      {"in a nested function", "const k = () => { function* h() {} };", {{"a generator function", "function* h() {}"}}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_forms_without_swift_text(m);
      ASSERT_EQ(errors.size(), c.refused.size()) << c.name;
      for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first_message(), c.refused[i].first + " cannot be written as Swift") << c.name;
        auto span = errors[i].span.primary_span();
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i].second) << c.name;
      }
    });
  }
}

}  // namespace transforms_swift_unwritable_forms_test
}  // namespace zek::swift
