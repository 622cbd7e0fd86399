/*
 * Checks the pass that dissolves the top-level interface Kiv into the interfaces extending it.
 * Each case parses a source, rewrites the module body in place and compares the readable print
 * with that of the expected source, since the changes lie in interface members and bases. A second
 * test repeats the pass on one source to show that the tree does not vary between runs.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/provider_interfaces.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

TEST(ProviderInterfaceRewriter, KivMembersMoveToTheInterfacesThatExtendIt) {
  // The base list is settled in two steps: Kiv is dropped, then KivProvider is added at the end
  // unless the list already names it. So "Kiv, Base" becomes "Base, KivProvider", while "Base,
  // Kiv, KivProvider, Other<T>" keeps KivProvider where it stood. Members from Kiv follow the
  // interface's own, and a Kiv declared after its user still counts.
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"Kiv is removed and its members copied after the extending interface's own",
       "interface Kiv { request(n: number): string; id: string; }\n"
       "interface Camera extends Kiv { open(): void; }",
       "interface Camera extends KivProvider { open(): void; request(n: number): string; id: string; }"},
      {"every extending interface gets its own copy; others are left alone",
       "interface A extends Kiv {} interface Kiv { x: number; } interface B extends Kiv {} interface C { y: number; }",
       "interface A extends KivProvider { x: number; } interface B extends KivProvider { x: number; }"
       " interface C { y: number; }"},
      {"the other bases stay in place and KivProvider is not named twice",
       "interface Kiv { x: number; } interface A extends Base, Kiv, KivProvider, Other<T> {}",
       "interface A extends Base, KivProvider, Other<T> { x: number; }"},
      {"KivProvider goes after the bases that stay",
       "interface Kiv { x: number; } interface A extends Kiv, Base {}",
       "interface A extends Base, KivProvider { x: number; }"},
      {"exported interfaces take part like the others",
       "export interface Kiv { x: number; } export interface A extends Kiv {}",
       "export interface A extends KivProvider { x: number; }"},
      {"the members of merged Kiv declarations are kept in order",
       "interface Kiv { x: number; } interface A extends Kiv {} interface Kiv { y: string; }",
       "interface A extends KivProvider { x: number; y: string; }"},
      {"without Kiv, an extending interface still names KivProvider and gains nothing",
       "interface A extends Kiv { a: number; }", "interface A extends KivProvider { a: number; }"},
      {"an interface Kiv nested in a function is not the top-level one",
       "function f() { interface Kiv { x: number; } } interface A extends Kiv {}",
       "function f() { interface Kiv { x: number; } } interface A extends KivProvider {}"},
      {"a qualified base named Kiv is another interface", "interface Kiv { x: number; } interface A extends ns.Kiv {}",
       "interface A extends ns.Kiv {}"},
      {"a class extending Kiv is not an interface", "interface Kiv { x: number; } class A implements Kiv {}",
       "class A implements Kiv {}"},
      {"a module without interfaces is unchanged", "let a = 1; f(a);", "let a = 1; f(a);"},
  };
  for (const auto& c : cases) {
    // Made anew for each case, so no hygiene state carries over from one source to the next.
    HygieneHolder h;
    auto m = parse(c.src);
    rewrite_provider_interfaces(m.body);
    expect_module_with_types(m, c.want, c.name);
  }
}

TEST(ProviderInterfaceRewriter, SameTreeOnEveryRun) {
  // Two interfaces extend Kiv here, so its members are copied twice, and the dumps compared
  // include positions and contexts as well as the members.
  expect_deterministic("interface Kiv { x: number; f(): void; } interface A extends Kiv, B {} interface C extends Kiv {}",
                       [](ast::Module& m) { rewrite_provider_interfaces(m.body); }, "provider interfaces");
}

}  // namespace
}  // namespace zek::transforms
