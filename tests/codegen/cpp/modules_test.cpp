// The module frame: items, imports and exports, comments, and the prints that stop with an
// error naming where they stopped.
#include <gtest/gtest.h>

#include "cpp_print_support.h"

namespace zek::cpp_test {
namespace {

using namespace zek::ast;

TEST(CppModules, ImportsAndExports) {
  expect_cases({
      {"import \"native.h\";", "#include \"native.h\"\n"},
      {"import { f, g as h } from 'lib/util.h';", "#include \"lib/util.h\"\n"},
      {"export const x = 1;", "const auto x = 1;\n"},
      {"export function f(): void {}", "void f() {}\n"},
      {"export { a as b, c };", "export { a as b, c };\n"},
      {"export { };", "export { };\n"},
      // The source's trailing comma is seen only when the export's own text ends with "}".
      {"export { a, } from './m';", "export { a } from \"./m\";\n"},
      {"export { a, }", "export { a,  };\n"},
      {"export * as ns from 'm';", "export * as ns from \"m\";\n"},
      {"export * from 'm';", "export * from \"m\";\n"},
      {"export default 1;", "export default 1;\n"},
      {"export default class B {}", "export default class B {\n}\n"},
      {"export default function f() {}", "export default function f() {}\n"},
      {"export = foo;", "export = foo\n"},
      {"export as namespace N;", "export = N\n"},
      {"import fs = require('fs');", "import fs = require(\"fs\")\n"},
      {"export import A = B.C;", "export import A = B.C\n"},
  });
}

TEST(CppModules, NamespaceAndNamedSpecifiersTogether) {
  // The parser reads no such export; the printer still writes one that a pass would build.
  Printed p = print_module("export * as ns from 'm'; export { a };", {}, false, [](Module& m) {
    NamedExport& ns = m.body[0].as<ModuleDecl>().as<NamedExport>();
    NamedExport& named = m.body[1].as<ModuleDecl>().as<NamedExport>();
    ns.specifiers.push_back(std::move(named.specifiers[0]));
    m.body.pop_back();
  });
  EXPECT_EQ(p.text, "export * as ns, { a } from \"m\";\n");
}

TEST(CppModules, ItemsAndComments) {
  expect_cases({
      {"{ a; } b;", "{\n    a;\n}b;\n"},
      {"{} a;", "{}a;\n"},
      {"// c\nfoo();", "// c\nfoo();\n"},
      {"/* c */ foo();", "/* c */ foo();\n"},
      {"foo(); // c\nbar();", "foo(); // c\nbar();\n"},
      {"import 'a.h'; // c\n", "#include \"a.h\" // c\n"},
      {"x;\n// end\n", "x; // end\n"},
  });
}

// An empty module's start waits, as a line's first position does, for text that never comes.
TEST(CppModules, EmptyModule) {
  const Printed p = print_module("  ");
  EXPECT_EQ(p.text, "");
  EXPECT_TRUE(p.entries.empty());
}

// Forms the C++ text cannot hold stop the print with an error naming them, and the emitter
// tells where in the source the print stopped.
TEST(CppModules, RefusedFormsStopWithTheirPlace) {
  // A re-export of a module's default binding under a name.
  const char* src = "export { a } from 'm';";
  Printed p = print_module(src, {}, false, [](Module& m) {
    NamedExport& e = m.body[0].as<ModuleDecl>().as<NamedExport>();
    const SourceSpan at = e.specifiers[0].as<ExportNamedSpecifier>().span;
    e.specifiers[0] = ExportSpec(ExportDefaultSpecifier{Ident{at, Atom("a"), false}});
  });
  EXPECT_EQ(p.text, "error: not implemented: codegen of `export default from 'foo';`");
  EXPECT_EQ(p.error_span.lo.value, pos_of(p, src, "a"));

  // A dotted namespace name: a namespace whose body is another namespace.
  Printed q = print_module("", {}, false, [](Module& m) {
    TsNamespaceDecl b{SourceSpan::from(2, 9), false, false, Ident{SourceSpan(), Atom("B"), false},
                      Box<TsNamespaceContent>(TsNamespaceContent(TsModuleBlock{SourceSpan(), {}}))};
    m.body.push_back(namespace_item("A", TsNamespaceContent(std::move(b))));
  });
  EXPECT_EQ(q.text, "error: not implemented: emit_ts_ns_decl (a dotted namespace name)");
  EXPECT_EQ(q.error_span, SourceSpan::from(2, 9));
}

}  // namespace
}  // namespace zek::cpp_test
