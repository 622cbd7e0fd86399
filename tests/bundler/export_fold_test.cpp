// The export fold of a module the bundle wraps into a function: source in, each item folded,
// the items printed, then the collected entries as the object the function returns.
#include "bundler/export_fold.h"

#include <string>

#include <gtest/gtest.h>

#include "bundler/bundler.h"
#include "common/hygiene.h"
#include "tests/support/pass_harness.h"
#include "transforms/toolkit/build.h"

namespace zek::bundler {
// File-local names in a namespace of the file's own: the tests compile in unity batches.
namespace bundler_export_fold_test {

using namespace zek::ast;

const pass_test::Road kRoad{.loose = true};

// The folded items, then `const entries = { ... };` holding the entries. A run that stops
// gives its message.
std::string fold(const char* src, bool keeps_export_lists = false, bool generated_lists = false) {
  // The scope must stand before the parse and before the fresh mark below, since marks and
  // contexts belong to the current globals.
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = pass_test::parse_module(src, kRoad);
  // One fresh mark on the empty context gives a context that no plain source list has. The folder
  // tells the bundler's lists from the module's by it: the same export { x } goes without it and
  // stays with it.
  const HygieneContext generated = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  // The bundler's own export lists carry the folder's context.
  if (generated_lists)
    for (auto& item : m.body)
      if (auto* d = item.get_if<ModuleDecl>())
        if (auto* named = d->get_if<NamedExport>()) named->span.ctxt = generated;
  ExportObjectFolder folder(generated, keeps_export_lists);
  folder.note_types(m.body);
  try {
    // Each item is moved out and its slot filled with the fold's result, so the item count stays
    // the same. An export list that goes leaves an empty statement, which prints as the lone
    // semicolon in the expected texts.
    for (auto& item : m.body) item = folder.fold_module_item(std::move(item));
  } catch (const BundleStop& s) {
    // The slot being folded is already moved from at this point, so the module is not printed and
    // the message alone is the result.
    return s.message;
  }
  ObjectLit obj;
  // The entries are complete only after the last item is folded; the folder is not used again
  // after this move.
  obj.props = std::move(folder.entries);
  // Appended after the loop, so the folder never sees this declaration and it cannot add an entry
  // of its own.
  m.body.push_back(toolkit::item(toolkit::var_decl({.span = SourceSpan(),
                                                    .kind = VarDeclKind::Const,
                                                    .name = toolkit::binding(ident_with_ctxt(Atom("entries"), HygieneContext::empty())),
                                                    .init = Box<Expr>(Expr(std::move(obj)))})));
  return pass_test::print_module(m, kRoad);
}

TEST(ExportObjectFolder, Rows) {
  const struct {
    const char* name;
    const char* src;
    // An entry whose key and value share a name prints as shorthand. For export { a as c } the key
    // is c and the value a, hence "c: a", while the exported const a prints as plain "a".
    const char* want;
    // The two flags are separate grounds for a list to stay in the text; in both cases its names
    // are still collected. Rows that leave them out get the behaviour of an ordinary wrapped
    // module.
    bool keeps_export_lists = false;
    bool generated_lists = false;
  } rows[] = {
      {"declarations lose their export, in order; a local list goes, a renaming list gives key and value",
       "export const a = 1, b = 2;\nexport function f() {}\nexport { a as c };\nexport default class {}",
       "const a = 1, b = 2;\nfunction f() {}\n;\nclass _default_decl {\n}\nconst entries = {\n    a,\n    b,\n    f,\n"
       "    c: a,\n    default: _default_decl\n};\n"},
      {"a local list without alias", "const x = 1;\nexport { x };", "const x = 1;\n;\nconst entries = {\n    x\n};\n"},
      {"the bundler's own lists stay and still give their names", "const x = 1;\nexport { x };",
       "const x = 1;\nexport { x };\nconst entries = {\n    x\n};\n", false, true},
      {"the entry keeps its lists", "const x = 1;\nexport { x as y };",
       "const x = 1;\nexport { x as y };\nconst entries = {\n    y: x\n};\n", true},
      {"a re-export list stays and gives its names", "export { x } from './m';",
       "export { x } from './m';\nconst entries = {\n    x\n};\n"},
      {"an export of all stays and gives nothing", "export * from './m';", "export * from './m';\nconst entries = {};\n"},
      {"a default-exported value and interface give nothing", "export default 42;\nexport default interface I {}",
       ";\n;\nconst entries = {};\n"},
      {"a named default function keeps its name", "export default function g() {}",
       "function g() {}\nconst entries = {\n    default: g\n};\n"},
      {"patterns give their names left to right", "export const { a, b: [c, d], ...e } = obj;",
       "const { a , b: [c, d] , ...e } = obj;\nconst entries = {\n    a,\n    c,\n    d,\n    e\n};\n"},
      {"imports and statements stay", "import { q } from './q';\nq();",
       "import { q } from './q';\nq();\nconst entries = {};\n"},
      // A type holds no value: the object gets no entry of it (unless a value shares its name).
      {"names declared only as types, and entries marked as types, give nothing",
       "interface I {}\ntype T = number;\ninterface C {}\nclass C {}\nconst k = 1;\n"
       "export { I, T as U, C, k };\nexport type { k as K };\nexport { type k as L };",
       "interface I {\n}\ntype T = number;\ninterface C {\n}\nclass C {\n}\nconst k = 1;\n;\n;\n;\n"
       "const entries = {\n    C,\n    k\n};\n"},
      {"an enum export is refused", "export enum E { A }", "internal error: entered unreachable code"},
      {"a string name is refused", "const x = 1;\nexport { x as 'y z' };", "not implemented: module string names unimplemented"},
  };
  for (const auto& r : rows) EXPECT_EQ(fold(r.src, r.keeps_export_lists, r.generated_lists), r.want) << r.name;
}

// Both anonymous declarations receive the same symbol, so their contexts are all that keeps the
// function and the class two bindings.
TEST(ExportObjectFolder, AnonymousDefaultsGetContextsOfTheirOwn) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = pass_test::parse_module("export default function () {}\nexport default class {}", kRoad);
  ExportObjectFolder folder(HygieneContext::empty());
  std::vector<Ident> names;
  for (auto& item : m.body) {
    // The folded item lives until the end of the iteration because d refers into it; the
    // identifier is copied out before that.
    ModuleItem folded = folder.fold_module_item(std::move(item));
    // This chain of casts holds only if the default export has become a plain declaration
    // statement.
    const Decl& d = folded.as<Stmt>().as<Decl>();
    names.push_back(d.is<FnDecl>() ? d.as<FnDecl>().ident : d.as<ClassDecl>().ident);
  }
  // Stops the test before the indexing below if a name is missing.
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].sym.str(), "_default_decl");
  EXPECT_EQ(names[1].sym.str(), "_default_decl");
  EXPECT_NE(names[0].span.ctxt, names[1].span.ctxt);
}

}  // namespace bundler_export_fold_test
}  // namespace zek::bundler
