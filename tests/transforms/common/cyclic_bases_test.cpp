// A class or interface whose bases lead back to it is refused at its first base reference, once
// per cycle; bases that merely meet again (a diamond), names bound elsewhere and bases that are
// no plain name are left alone.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/pass_harness.h"
#include "transforms/common/cyclic_bases.h"

namespace zek::transforms {
namespace transforms_common_cyclic_bases_test {

using namespace zek::ast;

// An empty `refused` list means that the source must pass without a diagnostic. Otherwise the
// entries are compared one by one, so they stand in the order in which the pass reports them.
struct Case {
  const char* name;
  const char* src;
  // Each refusal: its message and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

// Message for a cycle of two or more declarations. `name` is the declaration at which the cycle is
// reported and `base` the reference it is reported on. The numbered placeholders let `what` and
// `name` each appear twice: for A and B the text begins "class `A` extends `B`, whose bases lead
// back to `A`".
std::string through(const char* what, const char* name, const char* base) {
  return fmt::format("{0} `{1}` extends `{2}`, whose bases lead back to `{1}`: a {0} cannot be its own base", what,
                     name, base);
}
// A cycle of one step has its own wording, because the base and the declaration are the same name.
std::string itself(const char* what, const char* name) {
  return fmt::format("{0} `{1}` extends itself: a {0} cannot be its own base", what, name);
}

TEST(CyclicBases, Table) {
  // The place of a report follows source order, not the order of the chain: with C, A and B
  // declared in that order, the cycle is refused at C's base A. A declaration that only leads into
  // a cycle is not reported itself, so A to B to C and back to B gives one refusal, at B's base C.
  const Case cases[] = {
      {"a class extending itself", "class A extends A {}", {{itself("class", "A"), "A"}}},
      {"two classes", "class A extends B {}\nclass B extends A {}", {{through("class", "A", "B"), "B"}}},
      {"three classes, declared out of order", "class C extends A {}\nclass A extends B {}\nclass B extends C {}",
       {{through("class", "C", "A"), "A"}}},
      {"exported and default-exported", "export class A extends B {}\nexport default class B extends A {}",
       {{through("class", "A", "B"), "B"}}},
      {"a parenthesized base", "class A extends (A) {}", {{itself("class", "A"), "A"}}},
      {"an interface extending itself", "interface I extends I {}", {{itself("interface", "I"), "I"}}},
      {"interfaces through several, beside other bases",
       "interface I extends X, J {}\ninterface J extends K {}\ninterface K extends Y, I {}",
       {{through("interface", "I", "J"), "J"}}},
      {"an interface merged into a class", "class A extends B {}\ninterface B extends A {}\nclass B {}",
       {{through("class", "A", "B"), "B"}}},
      {"in a function body", "function f() {\n  class A extends B {}\n  class B extends A {}\n}",
       {{through("class", "A", "B"), "B"}}},
      {"in a block of a method", "class S {\n  m() {\n    { interface I extends I {} }\n  }\n}",
       {{itself("interface", "I"), "I"}}},
      {"two cycles, each once", "class A extends A {}\ninterface I extends J {}\ninterface J extends I {}",
       {{itself("class", "A"), "A"}, {through("interface", "I", "J"), "J"}}},
      {"a chain into a cycle is refused at the cycle", "class A extends B {}\nclass B extends C {}\nclass C extends B {}",
       {{through("class", "B", "C"), "C"}}},
      {"a chain", "class A extends B {}\nclass B extends C {}\nclass C {}", {}},
      {"a diamond of interfaces", "interface A {}\ninterface B extends A {}\ninterface C extends A {}\n"
       "interface D extends B, C {}", {}},
      {"an imported class of the same name", "import { A as Base } from './a';\nclass A extends Base {}", {}},
      {"a base named elsewhere", "class A extends Base {}\nclass B extends A {}", {}},
      {"a member base", "class A extends ns.A {}", {}},
      {"a called base", "class A extends mix(A) {}", {}},
      {"an inner class of an outer name", "class A {}\nfunction f() {\n  class B extends A {}\n  class A extends B {}\n}",
       {{through("class", "B", "A"), "A"}}},
      {"an inner class extending the outer one", "class A {}\nfunction f() {\n  class B extends A {}\n}", {}},
      {"implements is no base", "interface I extends C {}\nclass C implements I {}", {}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_cyclic_bases(m.body);
      // Guards the indexing below, which reads both lists up to the same length. A fatal check
      // returns from the lambda only, so the later rows still run.
      ASSERT_EQ(errors.size(), c.refused.size()) << c.name;
      for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(std::string(errors[i].first_message()), c.refused[i].first) << c.name;
        auto span = errors[i].span.primary_span();
        // The primary span is optional and is dereferenced on the next line.
        ASSERT_TRUE(span) << c.name;
        // Positions count from 1 and string offsets from 0, hence the minus one. In `class A
        // extends A {}` the base is at offset 16, so `lo` is 17, `hi` is 18 and the cut is one
        // character, `A`. The parenthesized row also expects a bare `A`, so the span must be that
        // of the name inside the parentheses.
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i].second) << c.name;
      }
    });
  }
}

// A chain of many classes closed into one ring is walked without recursion and refused once.
TEST(CyclicBases, LongRing) {
  pass_test::run_in_hygiene_scope([&] {
    std::string src;
    const int n = 20000;
    // The modulo closes the ring: C19999 extends C0. As C0 is declared first, the one refusal is
    // expected there, on its base C1.
    for (int i = 0; i < n; ++i) src += fmt::format("class C{} extends C{} {{}}\n", i, (i + 1) % n);
    Module m = pass_test::parse_module(src, {.loose = true});
    std::vector<Diagnostic> errors = refuse_cyclic_bases(m.body);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(std::string(errors[0].first_message()), through("class", "C0", "C1"));
  });
}

// Declarations after an expression of a hundred thousand links are still read.
TEST(CyclicBases, AfterLongChain) {
  pass_test::run_in_hygiene_scope([&] {
    std::string src = "let x = a";
    // Addition groups to the left, so each further ` + a` wraps the whole expression so far in one
    // more binary node, and the tree ends up 100000 levels deep on its left side. The faulty class
    // comes after it and inside a function, so the pass has to get past the deep tree and still
    // enter the body.
    for (int i = 0; i < 100000; ++i) src += " + a";
    src += ";\nfunction f() {\n  class A extends A {}\n}\n";
    Module m = pass_test::parse_module(src, {.loose = true});
    std::vector<Diagnostic> errors = refuse_cyclic_bases(m.body);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(std::string(errors[0].first_message()), itself("class", "A"));
  });
}

}  // namespace transforms_common_cyclic_bases_test
}  // namespace zek::transforms
