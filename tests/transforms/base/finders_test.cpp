// The context-identifier collector and the eval finder, over resolved modules: every
// identifier the resolver reaches carries a context, so the collector's skips show.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/transforms/base/support.h"
#include "transforms/base/finders.h"
#include "transforms/base/resolver.h"

using namespace zek;
using namespace zek::base_test;
using namespace zek::transforms;

namespace {

// Callers open a HygieneGlobals::Scope first, since the two fresh marks are made under it.
Module resolved(const char* source) {
  Module m = parse_module(source, true, true);
  Resolver r(HygieneMark::fresh(), HygieneMark::fresh(), true);
  r.visit_mut_module(m);
  return m;
}

// The collected names, sorted, each with a '*' when its context is empty.
std::string collected(const char* source, bool resolve = true) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  // Both branches parse with the same flags, so a source that gives different names in the two
  // modes does so because of the resolver alone.
  Module m = resolve ? resolved(source) : parse_module(source, true, true);
  ContextIdentCollector c;
  for (const ModuleItem& item : m.body) c.visit_module_item(item);
  std::vector<std::string> names;
  for (const IdentKey& k : c.ids) names.push_back(k.sym.to_string() + (k.ctxt.is_empty() ? "*" : ""));
  // Sorting frees the expected strings from the order in which ids yields its keys; capitals sort
  // before small letters, hence "A B k".
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// The module is not resolved, so the finder has to know eval by its name and its place as a
// callee, without contexts.
bool finds_eval(const char* source, bool count_with = true) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = parse_module(source, false, true);
  EvalCallFinder f(count_with);
  for (const ModuleItem& item : m.body) f.visit_module_item(item);
  return f.found;
}

}  // namespace

// The rows pin down the skips. The target of an assignment is left out inside a call or new
// argument, so f(a = b) gives b and f, while [x = 1] as a statement gives x. An optional call
// keeps x until it is itself an argument. Plain member names and labels are left out, computed
// keys are not.
TEST(ContextIdentCollector, Collects) {
  struct Case {
    const char* source;
    const char* names;
  };
  const Case cases[] = {
      {"f(a, b);", "a b f"},
      {"f(a = b);", "b f"},
      {"new C(x += 1);", "C"},
      {"[x = 1];", "x"},
      {"f([x = 1]); f(() => { return [x = 1]; });", "f"},
      {"g?.(x = 1);", "g x"},
      {"f(g?.(x = 1));", "f g"},
      {"o.p; o[k];", "k o"},
      {"class A extends B { m() { super.p; super[k]; } }", "A B k"},
      {"x = { p: v, [k]: w, s };", "k s v w x"},
      {"let a; export { a as b }; export { c } from 'm';", "a"},
      // The imported name is never resolved, so it has no context to be collected by.
      {"import { a as b } from 'm';", "b"},
      {"interface I<T extends U> extends A<B> { m(): C<D> }", "B C U"},
      {"type L<T = X> = Map<K, V>;", "Map X"},
      {"x as Foo<Bar>;", "Foo x"},
      {"x satisfies Foo<Bar>;", "Bar Foo x"},
      {"let cb: (p: Foo<Bar>) => Baz<Qux>;", "Baz Foo Qux cb"},
      {"l: for (;;) { break l; }", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(collected(c.source), c.names) << c.source;
}

// Without the resolver, value names have empty contexts and drop out, so what remains are the type
// names taken regardless of context: x as Foo<Bar> leaves Foo*, satisfies leaves nothing. Baz and
// Qux appear in the resolved table only because they carry contexts there.
TEST(ContextIdentCollector, TypeDeclarationsCollectSimpleTypeNamesWithoutContexts) {
  struct Case {
    const char* source;
    const char* names;
  };
  const Case cases[] = {
      {"interface I<T extends U> extends A<B> { m(): C<D> }", "B* C* U*"},
      {"type L<T = X> = Map<K, V>;", "Map* X*"},
      {"x as Foo<Bar>;", "Foo*"},
      {"x satisfies Foo<Bar>;", ""},
      {"let cb: (p: Foo<Bar>) => Baz<Qux>;", "Foo*"},
  };
  for (const Case& c : cases) EXPECT_EQ(collected(c.source, false), c.names) << c.source;
}

TEST(ContextIdentCollector, EmptyContextsAreNotCollected) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = parse_module("f(a); let b = c;");
  ContextIdentCollector c;
  for (const ModuleItem& item : m.body) c.visit_module_item(item);
  EXPECT_TRUE(c.ids.empty());
}

// Only a plain call on the bare name counts, however deeply nested; a parenthesised, optional,
// member or new callee does not.
TEST(EvalCallFinder, Finds) {
  struct Case {
    const char* source;
    bool found;
  };
  const Case cases[] = {
      {"eval(x);", true},
      {"function f() { class C { m() { eval(x); } } }", true},
      {"(eval)(x);", false},
      {"window.eval(x);", false},
      {"eval?.(x);", false},
      {"new eval(x);", false},
      {"let e = eval;", false},
      {"f(x); o.eval; ({ eval: 1 });", false},
  };
  for (const Case& c : cases) EXPECT_EQ(finds_eval(c.source), c.found) << c.source;
}

TEST(EvalCallFinder, WithStatements) {
  // Module code cannot hold a with statement; build one.
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  // Neither the object o nor the empty body holds an eval call, so only the with statement itself
  // can set found.
  Stmt with(WithStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("o"), false})),
                     Box<Stmt>(Stmt(EmptyStmt{SourceSpan()}))});
  EvalCallFinder counting(true);
  counting.visit_stmt(with);
  EXPECT_TRUE(counting.found);
  EvalCallFinder walking(false);
  walking.visit_stmt(with);
  EXPECT_FALSE(walking.found);
}
