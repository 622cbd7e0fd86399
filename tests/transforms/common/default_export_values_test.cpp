// A default-exported value becomes a named constant; the default export of a name stays.
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/common/default_export_values.h"

namespace zek::transforms {
namespace transforms_common_default_export_values_test {

TEST(BindDefaultExportValues, Table) {
  const pass_test::Row rows[] = {
      {"a number", "export default 42;", "const _default = 42;"},
      {"a call, in its place", "f(); export default make(1); g();", "f(); const _default = make(1); g();"},
      {"an object literal", "export default { a: 1, b: [2] };", "const _default = { a: 1, b: [2] };"},
      {"an arrow", "export default (x: number) => x + 1;", "const _default = (x: number) => x + 1;"},
      {"a member of a name", "export default a.b;", "const _default = a.b;"},
      {"a plain name stays", "const a = 1; export default a;", "const a = 1; export default a;"},
      {"declarations stay", "export default class C {}", "export default class C {}"},
      // A declaration without a name takes the constant's name.
      {"an unnamed function", "export default function (a: number) { return a; }",
       "export default function _default(a: number) { return a; }"},
      {"an unnamed class", "const _default = 1; export default class { x = 1; }",
       "const _default = 1; export default class _default1 { x = 1; }"},
      // The constant never takes a name the module already uses, as a binding or a reference.
      {"a binding named _default", "const _default = 1; export default 2;",
       "const _default = 1; const _default1 = 2;"},
      {"used names are skipped in order", "let _default1 = _default; export default 3;",
       "let _default1 = _default; const _default2 = 3;"},
      {"a nested use counts", "function f() { return _default; } export default f();",
       "function f() { return _default; } const _default1 = f();"},
      {"no default export", "const _default = 1;", "const _default = 1;"},
  };
  pass_test::expect_rows(rows, {pass_test::Pass([](ast::Module& m) { bind_default_export_values(m.body); })},
                         pass_test::Road{.loose = true});
}

}  // namespace transforms_common_default_export_values_test
}  // namespace zek::transforms
