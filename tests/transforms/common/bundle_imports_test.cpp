/*
 * Checks the merging of repeated imports in a bundled module, where bindings of one name differ
 * only by hygiene context. Source text cannot express such contexts, so one visitor moves them
 * from name suffixes into the identifiers before the pass, and a second writes them back
 * afterwards so that the result can be compared with source. The three steps must run in that
 * order. A last test checks that the pass gives the same output on repeated and parallel runs.
 */
#include <gtest/gtest.h>

#include <charconv>

#include "pass_test_support.h"
#include "transforms/common/bundle_imports.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

// The tests write an identifier's hygiene context as a "$<n>" suffix of its name: "N$2" is N
// with context 2. Contexts are read off before the pass and written back after it.
class ContextsFromNames : public visit::VisitMut {
 public:
  void visit_mut_ident(Ident& n) override {
    std::string_view s = n.sym.str();
    // The last `$` is the one that counts, so a name may contain others before its suffix.
    size_t at = s.rfind('$');
    // A name with no `$`, or with nothing after it, is an ordinary name and stays whole.
    if (at == s.npos || at + 1 == s.size()) return;
    uint32_t ctxt = 0;
    auto [end, ec] = std::from_chars(s.data() + at + 1, s.data() + s.size(), ctxt);
    // The rest of the name must be a number in full and fit 32 bits: `N$2` becomes `N` with
    // context 2, while a name like `N$2x` is left alone.
    if (ec != std::errc() || end != s.data() + s.size()) return;
    n.span.ctxt = HygieneContext(ctxt);
    // `s` is a view into the old name, so the shorter atom is built from it before the assignment
    // replaces that name, and `s` is not used afterwards.
    n.sym = Atom(s.substr(0, at));
  }
};

class ContextsToNames : public visit::VisitMut {
 public:
  void visit_mut_ident(Ident& n) override {
    // An identifier without a context keeps its bare name, as `use` and `f` do in the rows.
    if (n.span.ctxt.is_empty()) return;
    n.sym = Atom(std::string(n.sym.str()) + "$" + std::to_string(n.span.ctxt.id));
    // Once the number is in the name the context is cleared, leaving the identifier in the form in
    // which the wanted source spells it.
    n.span.ctxt = HygieneContext();
  }
};

// In the first row `N$2` repeats an import already made as `N$1`, so its import goes and
// `use(N$2)` becomes `use(N$1)`. A partly repeated import loses just the known names: `{ a$2, c$2
// }` shrinks to `{ c$2 }`. Named imports from './m', '@s/p' and 'x/y' stay doubled, yet a second
// side-effect import of './x' is dropped.
TEST(MergeBundleImports, KeepsOneImportPerBinding) {
  HygieneHolder h;
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"duplicate named import relinked", "import { N$1 } from 'kit'; use(N$1); import { N$2 } from 'kit'; use(N$2);",
       "import { N$1 } from 'kit'; use(N$1); use(N$1);"},
      {"different sources kept", "import { N$1 } from 'kit'; import { N$2 } from 'other'; use(N$2);",
       "import { N$1 } from 'kit'; import { N$2 } from 'other'; use(N$2);"},
      {"paths and scoped packages never merged",
       "import { a$1 } from './m'; import { a$2 } from './m'; import { b$1 } from '@s/p'; import { b$2 } from '@s/p';"
       " import { c$1 } from 'x/y'; import { c$2 } from 'x/y';",
       "import { a$1 } from './m'; import { a$2 } from './m'; import { b$1 } from '@s/p'; import { b$2 } from '@s/p';"
       " import { c$1 } from 'x/y'; import { c$2 } from 'x/y';"},
      {"side-effect imports once", "import 'polyfill'; import 'polyfill'; import './x'; import './x';",
       "import 'polyfill'; import './x';"},
      {"only new specifiers stay", "import { a$1, b$1 } from 'kit'; import { a$2, c$2 } from 'kit'; f(a$2, c$2);",
       "import { a$1, b$1 } from 'kit'; import { c$2 } from 'kit'; f(a$1, c$2);"},
      {"renamed imports keyed with their imported name",
       "import { x as y$1 } from 'kit'; import { z as y$2 } from 'kit'; import { x as y$3 } from 'kit'; g(y$2, y$3);",
       "import { x as y$1 } from 'kit'; import { z as y$2 } from 'kit'; g(y$2, y$1);"},
      {"default keyed by source ending in its name",
       "import Bar$1 from 'ui.Bar'; import Bar$2 from 'ui.Bar'; import Baz$3 from 'ui.Bar'; h(Bar$2, Baz$3);",
       "import Bar$1 from 'ui.Bar'; import Baz$3 from 'ui.Bar'; h(Bar$1, Baz$3);"},
      {"default otherwise", "import D$1 from 'kit'; import D$2 from 'kit'; import E$3 from 'kit'; D$2;",
       "import D$1 from 'kit'; import E$3 from 'kit'; D$1;"},
      // The same default binding met twice needs no relinking.
      {"default with the same context", "import D$1 from 'kit'; import D$1 from 'kit'; D$1;",
       "import D$1 from 'kit'; D$1;"},
      {"namespace imports kept", "import * as n$1 from 'kit'; import * as n$2 from 'kit';",
       "import * as n$1 from 'kit'; import * as n$2 from 'kit';"},
      // Only the dropped binding's context is relinked; other names stay as they are.
      {"other contexts untouched",
       "import { N$1 } from 'kit'; import { N$2 } from 'kit'; function f(N$5) { return N$5 + N$2; } class C$2 {}",
       "import { N$1 } from 'kit'; function f(N$5) { return N$5 + N$1; } class C$2 {}"},
      {"types relinked too", "import { T$1 } from 'kit'; import { T$2 } from 'kit'; let v: T$2;",
       "import { T$1 } from 'kit'; let v: T$1;"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    ContextsFromNames from;
    // Contexts must be in place before the merge, or `N$1` and `N$2` would reach it as two
    // different names.
    for (auto& item : m.body) visit::visit_mut_with(item, from);
    merge_bundle_imports(m.body);
    ContextsToNames to;
    for (auto& item : m.body) visit::visit_mut_with(item, to);
    expect_module(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms

namespace zek::transforms {
namespace {

// Same input, same output, also on eight threads at once.
TEST(MergeBundleImports, Deterministic) {
  // No `$` suffixes are needed here, since the runs are compared with one another and not with a
  // wanted text.
  pass_test::expect_deterministic(
      "import { a, b } from 'kit'; import 'p'; import { a as c, d } from 'kit'; import 'p'; f(a, b, c, d);",
      [](ast::Module& m) { merge_bundle_imports(m.body); }, "bundle imports");
}

}  // namespace
}  // namespace zek::transforms
