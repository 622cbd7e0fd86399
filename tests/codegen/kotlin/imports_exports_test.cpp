// Imports become Kotlin import lines of package paths; exports lose their keywords.
#include <gtest/gtest.h>

#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"

namespace zek::kotlin_test {
namespace codegen_kotlin_imports_exports_test {

struct Case {
  const char* src;
  const char* want;
};

TEST(KotlinImports, Table) {
  const Case cases[] = {
      {"import Foo from \"com.example.Foo\";", "import com.example.Foo\n"},
      {"import Foo from \"com.example.Bar\";", "import com.example.Bar as Foo\n"},
      {"import Foo from \"Foo\";", "import Foo\n"},
      {"import { a, b } from \"pkg\";", "import pkg.a\nimport pkg.b\n"},
      {"import { a as c } from \"pkg\";", "import pkg.a as c\n"},
      // A namespace import binds its name when that is the path's last name (an object's
      // members); a star import binds none.
      {"import * as R from \"com.app.R\";", "import com.app.R\n"},
      {"import \"pkg.side\";", "import pkg.side\n"},
      {"import \"kotlinx.coroutines.*\";", "import kotlinx.coroutines.*\n"},
      {"import * as ns from \"kotlinx.coroutines.*\";", "import kotlinx.coroutines.*\n"},
      {"import \"a.`in`.`*`\";", "import a.`in`.`*`\n"},
      {"import { a } from \"a.`when`\";", "import a.`when`.a\n"},
      // A default import and named imports of one declaration: every one is written.
      {"import Foo, { a, b as c } from \"pkg.Foo\";", "import pkg.Foo\nimport pkg.Foo.a\nimport pkg.Foo.b as c\n"},
      // A string imported name imports the member it names, spelled for Kotlin.
      {"import { \"a-b\" as c } from \"pkg\";", "import pkg.`a-b` as c\n"},
      {"import { \"in\" as c } from \"pkg\";", "import pkg.`in` as c\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinImports, SourcesThatAreNoPackagePathFailTheModule) {
  // Such a source is never pasted into the output: the print fails with the source named, at
  // its place.
  const Case cases[] = {
      {"import a from \"./a\";", "error: import source \"./a\" is not a package path (at <anon>:1:15)"},
      {"import a from \"a b\";", "error: import source \"a b\" is not a package path (at <anon>:1:15)"},
      {"import a from \"a\\nimport evil\";",
       "error: import source \"a\\nimport evil\" is not a package path (at <anon>:1:15)"},
      {"import a from 'a\"b';", "error: import source 'a\"b' is not a package path (at <anon>:1:15)"},
      {"import \"a..b\";", "error: import source \"a..b\" is not a package path (at <anon>:1:8)"},
      {"import \"\";", "error: import source \"\" is not a package path (at <anon>:1:8)"},
      // A word Kotlin reserves is no name of a path, and only an import that names no member
      // may take the whole of a package.
      {"import \"in.x\";", "error: import source \"in.x\" is not a package path (at <anon>:1:8)"},
      {"import { a } from \"com.when\";", "error: import source \"com.when\" is not a package path (at <anon>:1:19)"},
      {"import \"a.*.b\";", "error: import source \"a.*.b\" is not a package path (at <anon>:1:8)"},
      {"import \"*\";", "error: import source \"*\" is not a package path (at <anon>:1:8)"},
      {"import \"a.b*\";", "error: import source \"a.b*\" is not a package path (at <anon>:1:8)"},
      {"import d from \"pkg.*\";", "error: import source \"pkg.*\" is not a package path (at <anon>:1:15)"},
      {"import { a } from \"pkg.*\";", "error: import source \"pkg.*\" is not a package path (at <anon>:1:19)"},
      // An import for its effects of one name imports a package, which a Kotlin import cannot.
      {"import \"m2\";", "error: the import of 'm2' for its effects cannot be written as Kotlin: a Kotlin import names "
                         "a declaration of a package and runs nothing; import the names the code uses from it by name (at <anon>:1:8)"},
      {"import {} from 'm2';", "error: the import of 'm2' for its effects cannot be written as Kotlin: a Kotlin import names "
                              "a declaration of a package and runs nothing; import the names the code uses from it by name (at <anon>:1:16)"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinImports, NamesNoKotlinImportBindsFailWithTheirPlace) {
  // Kotlin imports no package as a value: a namespace import named otherwise than its path's
  // last name, or a default import of a package (a path of one name) under another name, would
  // leave its name unbound.
  const Case cases[] = {
      {"import * as ns from \"pkg\";",
       "error: the namespace import `* as ns` of 'pkg' cannot be written as Kotlin: a Kotlin import binds no name to a "
       "package; import the names it uses by name (at <anon>:1:8)"},
      {"import { a } from \"m\";\nimport * as ns from \"com.m\";",
       "error: the namespace import `* as ns` of 'com.m' cannot be written as Kotlin: a Kotlin import binds no name to a "
       "package; import the names it uses by name (at <anon>:2:8)"},
      {"import greet from \"extlib\";",
       "error: the default import `greet` of 'extlib' cannot be written as Kotlin: a Kotlin import of a package binds no "
       "value; import a declaration by its path (at <anon>:1:8)"},
      {"import Foo, { a } from \"pkg\";",
       "error: the default import `Foo` of 'pkg' cannot be written as Kotlin: a Kotlin import of a package binds no "
       "value; import a declaration by its path (at <anon>:1:8)"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinExports, Table) {
  const Case cases[] = {
      {"export const a = 1;", "val a = 1\n"},
      {"export function f() {}", "fun f() {}\n"},
      {"export class A {}", "open class A {\n}\n"},
      {"export abstract class A {}", "abstract class A {\n}\n"},
      {"@final @keyword(\"data\") @Ann export class A {}", "@final\n@Ann\nopen class A {\n}\n"},
      {"@JSONObject export class A { b: String; }", "open class A {\n    open lateinit var b: String\n}\n"},
      // The file's own names are exported by being declared at the top level: a list of them
      // under the same names prints nothing.
      {"const d = 1;\nexport { d };", "val d = 1\n"},
      {"const d = 1;\nexport { d, d as d, };", "val d = 1\n"},
      {"export {};", ""},
      // The default export of a binding: the declaration is there already, and a bare name
      // cannot stand at the top level. Any other value keeps the expression.
      {"export default x;", ""},
      {"class Shape {}\nexport default Shape;", "open class Shape {\n}\n"},
      {"export default f(x);", " f(x)\n"},
      {"export default class A {}", "open class A {\n}\n"},
      {"export default function f() {}", "fun f() {}\n"},
      {"export default interface I {}", "interface I {\n}\n"},
      {"export = x;", "export = x\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinExports, FormsWithoutKotlinTextFailWithTheirPlace) {
  // Names of another file, or under another name, would print text no Kotlin compiler reads.
  const Case cases[] = {
      {"const d = 1;\nexport { d as e };",
       "error: an export under another name cannot be written as Kotlin (at <anon>:2:10)"},
      {"const d = 1;\nexport { d as default };",
       "error: an export under another name cannot be written as Kotlin (at <anon>:2:10)"},
      {"export { a } from \"m\";", "error: a re-export from another module cannot be written as Kotlin (at <anon>:1:1)"},
      {"export * as ns from \"m\";",
       "error: a re-export from another module cannot be written as Kotlin (at <anon>:1:1)"},
      {"export * from \"m\";", "error: a re-export from another module cannot be written as Kotlin (at <anon>:1:1)"},
      {"export as namespace N;",
       "error: a global namespace export (`export as namespace`) cannot be written as Kotlin (at <anon>:1:1)"},
      // An imported name is another file's binding: exporting it is a re-export too.
      {"import { a } from \"pkg\";\nexport { a };",
       "error: a re-export of an imported name cannot be written as Kotlin (at <anon>:2:10)"},
      {"import * as pkg from \"pkg\";\nimport d from \"pkg.d\";\nexport { d };",
       "error: a re-export of an imported name cannot be written as Kotlin (at <anon>:3:10)"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
  // `export d from 'm'`, the default of another module under a name: refused the same way,
  // never as a failure of the printer itself.
  const Printed p = print_module("export { a, d } from 'm';", {}, false, [](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
    using namespace ast;
    auto& specs = m.body[0].as<ModuleDecl>().as<NamedExport>().specifiers;
    Ident d = specs[1].as<ExportNamedSpecifier>().orig.as<Ident>();
    specs[1] = ExportSpec(ExportDefaultSpecifier{d});
  });
  EXPECT_EQ(p.text, "error: a re-export from another module cannot be written as Kotlin (at <anon>:1:1)");
}

}  // namespace
}  // namespace zek::kotlin_test
