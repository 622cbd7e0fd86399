/*
 * Checks that import declarations lose one trailing .ets, .js or .ts from their source string, and
 * that other endings, re-exports and dynamic imports keep theirs.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/import_extensions.h"

namespace zek::arkts {
namespace transforms_arkts_import_extensions_test {

// The quotes show whether a source was touched: a cut string is printed in double quotes, an
// untouched one keeps its written single quotes. The cut is made once, so './a.ets.ts' ends as
// "./a.ets" and not as "./a". Case counts, as './a.ETS' stays.
const pass_test::Row kRows[] = {
    {"the last .ets, .js or .ts goes",
     "import { a } from './pages/index.ets';\nimport b from '../lib/a.js';\nimport * as c from 'b.ts';",
     "import { a } from \"./pages/index\";\nimport b from \"../lib/a\";\nimport * as c from \"b\";\n"},
    {"only the last extension", "import d from './a.d.ts';\nimport e from './a.ets.ts';",
     "import d from \"./a.d\";\nimport e from \"./a.ets\";\n"},
    {"other endings keep their written text",
     "import a from './a.mts';\nimport b from './a.json';\nimport c from './a.ETS';\nimport d from 'some-package';",
     "import a from './a.mts';\nimport b from './a.json';\nimport c from './a.ETS';\nimport d from 'some-package';\n"},
    {"a source that is only the extension becomes empty; side-effect imports too",
     "import a from '.ts';\nimport './side-effect.ets';", "import a from \"\";\nimport \"./side-effect\";\n"},
    {"re-exports and dynamic imports keep theirs",
     "export { x } from './a.ets';\nexport * from './b.ets';\nconst m = import('./c.ets');",
     "export { x } from './a.ets';\nexport * from './b.ets';\nconst m = import('./c.ets');\n"},
};

TEST(EtsImportExtRewriter, CutsImportExtensions) {
  pass_test::expect_rows(kRows, {pass_test::Pass([](ast::Module& m) { strip_import_extensions(m.body); })},
                         kArkTsRoad);
}

// The body of `declare global` is a list nested inside a module item, so a pass that looked at the
// top-level items alone would miss the import in it.
TEST(EtsImportExtRewriter, CutsImportsInsideBlocks) {
  const pass_test::Row rows[] = {
      {"the block of a global declaration", "declare global {\n  import a from './a.ets';\n}",
       "declare global {\n    import a from \"./a\";\n}\n"},
  };
  pass_test::expect_rows(rows, {pass_test::Pass([](ast::Module& m) { strip_import_extensions(m.body); })},
                         kArkTsRoad);
}

}  // namespace
}  // namespace zek::arkts
