// Swift imports a module whole: a namespace or default import whose name the module reads is
// refused at its specifier, once; one that nothing reads, one named like its module and one
// whose name something else binds too are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/pass_harness.h"
#include "transforms/common/unbound_imports.h"

namespace zek::transforms {
namespace transforms_common_unbound_imports_test {

using namespace zek::ast;

struct Case {
  const char* name;
  const char* src;
  // Each refusal: the first words of its message and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

TEST(UnboundSwiftImports, Table) {
  const Case cases[] = {
      {"a namespace read through a member", "import * as ns from 'm2';\nconsole.log(ns.a);",
       {{"the namespace import `* as ns` of 'm2'", "* as ns"}}},
      {"a default import read as a value", "import greet from 'extlib';\nconsole.log(greet);",
       {{"the default import `greet` of 'extlib'", "greet"}}},
      {"read in a shorthand property, a type and a call",
       "import a from 'A';\nimport b from 'B';\nimport c from 'C';\nconst o = { a };\nlet t: b.T;\nc();",
       {{"the default import `a` of 'A'", "a"}, {"the default import `b` of 'B'", "b"},
        {"the default import `c` of 'C'", "c"}}},
      {"both of one declaration, beside a named import",
       "import d, * as ns from 'm';\nimport { e } from 'm';\nf(d, ns, e);",
       {{"the default import `d` of 'm'", "d"}, {"the namespace import `* as ns` of 'm'", "* as ns"}}},
      {"unread: the import of the module", "import x from 'm';\nimport * as ns from 'n';\nf();", {}},
      {"a member named like it is no read of it", "import greet from 'extlib';\nconsole.log(o.greet, { greet: 1 });",
       {}},
      {"named like its module, the module itself", "import * as UIKit from 'UIKit';\nimport Foundation from "
       "'Foundation';\nUIKit.f(Foundation.g);", {}},
      // A name something else binds may be read as that binding: it is left alone.
      {"bound again by a parameter", "import greet from 'extlib';\nfunction f(greet) { return greet; }", {}},
      {"bound again by a declaration", "import ns from 'm';\n{ const ns = 1; console.log(ns); }", {}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_unbound_swift_imports(m.body);
      ASSERT_EQ(errors.size(), c.refused.size()) << c.name;
      for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(std::string(errors[i].first_message()),
                  c.refused[i].first + " cannot be written as Swift: a Swift import brings in the module's declarations "
                                       "and binds no name to it; import the names it uses by name")
            << c.name;
        auto span = errors[i].span.primary_span();
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i].second) << c.name;
      }
    });
  }
}

}  // namespace transforms_common_unbound_imports_test
}  // namespace zek::transforms
