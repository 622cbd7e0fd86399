// Rename application, by printing: source in, resolved, a rename table over top-level names
// applied to the module's items, the text out.
#include <gtest/gtest.h>

#include <utility>

#include "tests/transforms/base/support.h"
#include "transforms/base/rename.h"
#include "transforms/base/resolver.h"

using namespace zek;
using namespace zek::base_test;
using namespace zek::transforms;

namespace transforms_base_rename_test {

// Each case sends source text through parsing, scope resolution and renaming, then compares the
// outcome with expected text. The resolver has to run before the table is applied, because an
// entry matches a name together with the context the resolver gave it. The table-driven cases
// compare printed JavaScript, while others swap in a printer that shows each identifier's context.
// The last test leaves this path and checks how candidate names are generated.
struct Case {
  const char* source;
  std::vector<std::pair<const char*, const char*>> renames;  // top-level name -> new name
  const char* expected;
};

// Renames apply to top-level bindings (the top-level mark's context, 2 in a fresh store).
std::string apply(const Case& c, std::string (*print)(const Module&) = nullptr) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  HygieneMark unresolved = HygieneMark::fresh();
  HygieneMark top = HygieneMark::fresh();
  Module m = parse_module(c.source);
  Resolver r(unresolved, top, true);
  r.visit_mut_module(m);
  HygieneContext top_ctxt = HygieneContext::empty().apply_mark(top);
  RenameTable table;
  // The key pairs the name with the top-level context, so a nested binding or unresolved reference
  // spelled the same does not match.
  for (auto [from, to] : c.renames) table.emplace(IdentKey{Atom(from), top_ctxt}, Atom(to));
  RenameApplier applier(table);
  // Renaming can turn one item into two, as when `export function f() {}` becomes a function and a
  // separate export, so the applier works on the item list.
  applier.visit_mut_module_items(m.body);
  return print ? print(m) : print_js(m);
}

void run(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(apply(c), c.expected) << c.source;
}


// For exported values the old name survives as an alias: `b` renamed to `b1` loses its inline
// `export` and comes back as `export { b1 as b }`. The interface is renamed in place, with no
// alias.
TEST(RenameApplier, Exports) {
  run({
      {"export function f() {}", {{"f", "f1"}}, "function f1() {} export { f1 as f };"},
      {"export class C {}", {{"C", "C1"}}, "class C1 { } export { C1 as C };"},
      {"export const a = 1, b = 2;", {{"b", "b1"}}, "const a = 1, b1 = 2; export { b1 as b };"},
      {"export const a = 1, b = 2;", {}, "export const a = 1, b = 2;"},
      {"export interface I {}", {{"I", "I1"}}, "export interface I1 { }"},
      {"export enum E { A = 1 }", {{"E", "E1"}}, "enum E1 { A = 1 } export { E1 as E };"},
      {"export { a } from 'm';", {{"a", "a1"}}, "export { a } from 'm';"},
      {"let a; export { a };", {{"a", "a1"}}, "let a1; export { a1 as a };"},
      {"let a; export { a as b };", {{"a", "a1"}}, "let a1; export { a1 as b };"},
      {"import { a } from 'm'; a;", {{"a", "a1"}}, "import { a as a1 } from 'm'; a1;"},
      {"import { x as a } from 'm';", {{"a", "a1"}}, "import { x as a1 } from 'm';"},
      {"export const { a, b: c = a } = o;", {{"a", "a1"}, {"c", "c1"}},
       "const { a: a1 , b: c1 = a1 } = o; export { a1 as a, c1 as c };"},
      {"let o; export const { a = o } = o;", {{"a", "a1"}, {"o", "o1"}},
       "let o1; const { a: a1 = o1 } = o1; export { a1 as a };"},
      {"export const [x, ...y] = o;", {{"y", "y1"}}, "const [x, ...y1] = o; export { y1 as y };"},
  });
}

// A shorthand is both key and reference, and only the reference may change, so `{ a }` opens into
// `{ a: a1 }`. An entry mapping `a` to itself leaves it closed.
TEST(RenameApplier, PropertiesAndPatterns) {
  run({
      {"let a; x = { a };", {{"a", "a1"}}, "let a1; x = { a: a1 };"},
      {"let a; x = { a: a };", {{"a", "a1"}}, "let a1; x = { a: a1 };"},
      {"const { a = 1 } = o;", {{"a", "a1"}}, "const { a: a1 = 1 } = o;"},
      {"const { a } = o;", {{"a", "a"}}, "const { a } = o;"},
      {"let a; o.a; o[a];", {{"a", "a1"}}, "let a1; o.a; o[a1];"},
      {"let a; a;", {}, "let a; a;"},
  });
}

TEST(RenameApplier, NamesKeepOrDropTheirContext) {
  // A renamed identifier ends with the empty context; a same-name entry changes nothing.
  EXPECT_EQ(apply({"let a, b; a; b;", {{"a", "a1"}, {"b", "b"}}}, [](const Module& m) { return idents_of(m); }),
            "a1#0 b#2 a1#0 b#2");
  // In a member tag only the head is renamed.
  EXPECT_EQ(apply({"let a; <a.a />;", {{"a", "a1"}}}, [](const Module& m) { return idents_of(m); }), "a1#0 a1#0 a#0");
  EXPECT_EQ(apply({"l: for (;;) { break l; }", {}}, [](const Module& m) { return idents_of(m); }), "l#0 l#0");
}

TEST(RenameApplier, Candidates) {
  uint32_t counter = 0;
  std::vector<std::string> got;
  // Each call advances the counter through its reference: 0 gives plain `x`, 1 gives `x__1`, 2
  // gives `x__2`, leaving 3.
  for (int i = 0; i < 3; ++i) got.push_back(rename_candidate(Atom("x"), counter).to_string());
  EXPECT_EQ(got, (std::vector<std::string>{"x", "x__1", "x__2"}));
  EXPECT_EQ(counter, 3u);
}

}  // namespace transforms_base_rename_test
