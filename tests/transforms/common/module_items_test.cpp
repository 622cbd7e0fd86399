/*
 * Runs passes that rewrite a module's top-level items, its if branches or its nested enum
 * declarations, then compares the result with expected source text. The passes edit the parsed
 * tree in place, so table-driven tests parse each row anew and hand its label to expect_module.
 * Namespaces are the exception to parsing: they are assembled as tree nodes and spliced into a
 * parsed body. Where a pass also moves nodes out, or the tree holds such built nodes, the test
 * looks at the lists directly.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/configured_imports.h"
#include "transforms/common/enum_decls.h"
#include "transforms/common/if_blocks.h"
#include "transforms/common/module_exports.h"

namespace zek::transforms {
namespace transforms_common_module_items_test {

using namespace zek::ast;
using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// An export survives only as a new declaration, and only when it renames to something other than
// default. In the list row, "a as b" and "e as f" become constants, while "c" and "d as default"
// leave nothing. A name known only as a type gets a type alias instead, with its type parameters
// repeated but not their constraints: I<T extends X> exported as J gives J<T> = I<T>. A name that
// is also a value gets a constant, and an interface nested in a function does not turn a top-level
// constant into a type.
TEST(StripModuleExports, KeepsOnlyRenamingConstants) {
  HygieneHolder h;
  const Case cases[] = {
      {"renaming export", "const a = 1; export { a as b };", "const a = 1; const b = a;"},
      {"other exports go", "export { a }; export { a as default }; export * from 'm'; export class C {} export default f;",
       ""},
      {"each renaming specifier of a list", "export { a as b, c, d as default, e as f };", "const b = a; const f = e;"},
      {"types and enums get aliases",
       "interface I<T extends X> { v: T } type A = number; enum E { K } export { I as J, A as B, E as F };",
       "interface I<T extends X> { v: T; } type A = number; enum E { K } type J<T> = I<T>; type B = A; type F = E;"},
      {"a value of a type's name stays a constant", "const I = 1; export { I as J }; function g() { interface I {} }",
       "const I = 1; const J = I; function g() { interface I {} }"},
      {"a type and a value of one name are a value", "type W = number; const W = 2; interface K {} class K {} export { W as X, K as L };",
       "type W = number; const W = 2; interface K {} class K {} const X = W; const L = K;"},
      {"re-export with a source goes", "export { a as b } from 'm';", ""},
      {"imports and statements stay", "import x from 'x'; f(); export const v = 1;", "import x from 'x'; f();"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    strip_module_exports(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(ConfiguredImports, RemovesAndEnsures) {
  HygieneHolder h;
  auto m = parse("import a from 'a'; f(); import { b } from 'b';");
  remove_import_decls(m.body);
  expect_module(m, "f();", "remove imports");

  // A configured entry is either a bare source such as "P" or a source and an imported name such
  // as "kit.Card". Entries not yet covered are added in front of the module's items, in configured
  // order. A default import covers a bare source only when it stands alone, so "import r, { s }
  // from 'R'" still gets "import 'R'" added, and so does a source with named imports only.
  struct ImportCase {
    const char* name;
    std::vector<std::string> configured;
    const char* src;
    const char* want;
  } cases[] = {
      {"nothing configured", {}, "f();", "f();"},
      {"added in order", {"P", "Q"}, "import { Q1 } from 'P'; f();",
       "import 'P'; import 'Q'; import { Q1 } from 'P'; f();"},
      {"covered by a side-effect import", {"P"}, "import 'P';", "import 'P';"},
      {"covered by a lone default", {"P", "R"}, "import d from 'P'; import r, { s } from 'R';",
       "import 'R'; import d from 'P'; import r, { s } from 'R';"},
      // A renamed import covers the name it imports, not its local name.
      {"covered by a named import", {"kit.Button", "kit.Card"}, "import { Button, x as Card } from 'kit';",
       "import 'kit.Card'; import { Button, x as Card } from 'kit';"},
      {"renamed import covers its imported name", {"kit.x"}, "import { x as Card } from 'kit';",
       "import { x as Card } from 'kit';"},
  };
  for (const auto& c : cases) {
    auto mod = parse(c.src);
    ensure_configured_imports(mod.body, c.configured);
    expect_module(mod, c.want, c.name);
  }
}

// The dialect's parser reads no namespace blocks; the loader meets them in declaration
// modules built elsewhere, so the tests build them: `namespace <name> { <items> }`.
ModuleItem namespace_item(const char* name, List<ModuleItem> items, bool exported) {
  // The block takes over the items by move, so a caller passing a named list has to move it in and
  // not use it afterwards.
  TsModuleBlock block{SourceSpan(), std::move(items)};
  Decl decl(make_box(TsModuleDecl{SourceSpan(), false, false, IdentOrStr(Ident{SourceSpan(), Atom(name), false}),
                                  TsNamespaceContent(std::move(block))}));
  // An exported namespace is wrapped as a module declaration and a plain one as a statement. The
  // scanner test needs both shapes, since one is kept and the other dropped.
  if (exported) return ModuleItem(ModuleDecl(ExportDecl{SourceSpan(), std::move(decl)}));
  return ModuleItem(Stmt(std::move(decl)));
}

// Imports from 'vue' go although only 'lib' is configured here. One renamed binding is enough to
// keep an import whole, including the plain binding next to it.
TEST(ModuleItemScanner, DropsConfiguredSourcesAndNamespaces) {
  HygieneHolder h;
  const Case cases[] = {
      {"configured sources", "import { a } from 'lib'; import b from 'vue'; import 'lib'; import c from 'other';",
       "import c from 'other';"},
      {"a renamed binding keeps the whole import", "import { a, b as c } from 'lib';",
       "import { a, b as c } from 'lib';"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    ModuleItemScanner scanner({"lib"});
    scanner.visit_mut_module_items(m.body);
    expect_module(m, c.want, c.name);
  }
  // A namespace that is not exported goes, at the top and inside an exported one; the
  // exported one's items are scanned like the module's.
  auto m = parse("f();");
  // Three items go into the exported namespace: an import from 'lib', a constant and the plain
  // namespace C. Only the constant should be left after the scan.
  List<ModuleItem> inner = parse("import { a } from 'lib'; const y = 2;").body;
  inner.push_back(namespace_item("C", {}, false));
  m.body.push_back(namespace_item("N", {}, false));
  m.body.push_back(namespace_item("A", std::move(inner), true));
  ModuleItemScanner scanner({"lib"});
  scanner.visit_mut_module_items(m.body);
  // The two items left are the call f() and the exported A, so A moves from index 2 to index 1
  // once N is gone. The fatal assertion stops the test before the indexing below could run past
  // the end.
  ASSERT_EQ(m.body.size(), 2u);
  const auto& kept = m.body[1].as<ModuleDecl>().as<ExportDecl>().decl.as<Box<TsModuleDecl>>();
  const auto& items = kept->body->as<TsModuleBlock>().body;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_TRUE(items[0].is<Stmt>());
}

// An else branch that is itself an if is not wrapped, which keeps the chain flat, but its own
// branches get braces. An if that is the direct branch of another if is wrapped, and then its
// branch is wrapped too.
TEST(DeclarationStmtRewriter, BracesIfBranches) {
  HygieneHolder h;
  const Case cases[] = {
      {"else-if chain", "if (a) b(); else if (c) d(); else e();", "if (a) { b(); } else if (c) { d(); } else { e(); }"},
      {"blocks stay", "if (a) { b(); }", "if (a) { b(); }"},
      {"nested in functions and branches", "function f() { if (a) if (b) return; }",
       "function f() { if (a) { if (b) { return; } } }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    put_if_branches_in_blocks(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(TakeEnumDecls, MovesEnums) {
  HygieneHolder h;
  auto m = parse("function f() { enum A { x } g(); const enum B { y } h(); }");
  // This is a reference into the parsed module, so what take_enum_decls removes from the list is
  // also gone from m when it is compared below.
  auto& body = m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function->body->stmts;
  List<Stmt> out;
  take_enum_decls(out, body);
  expect_module(m, "function f() { g(); h(); }", "statements left");
  // Both the plain and the const enum are moved, in source order, so B is at index 1. The size is
  // asserted first because the next line indexes the list.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1].as<Decl>().as<Box<TsEnumDecl>>()->id.sym.str(), "B");
}

}  // namespace
}  // namespace zek::transforms
