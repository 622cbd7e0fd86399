/*
 * Checks the pass that wraps function-typed parameters in `Escaping<...>`, the mark the Swift
 * printer turns into `@escaping`. The names of the module's function-type aliases are gathered
 * first and handed to the marking function, which has no other way in these tests to learn that a
 * name such as Handler stands for a function type. The row table covers the marked tree, a second
 * test its Swift text, and a third sets a decorator by hand to show that it prevents the mark.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/common/module_name_tables.h"
#include "transforms/swift/escaping_closures.h"

namespace zek::swift {
namespace {

// The module's own function-type aliases, as the chain gives them.
const pass_test::Pass kPass([](ast::Module& m) {
  transforms::ModuleNameTables tables;
  // Has to run before the marking, on the same module: with an empty table the parameter `a:
  // Handler` would keep its plain type.
  transforms::collect_module_names(tables, m);
  // Only the alias set is moved out; the rest of the local table is dropped when the lambda
  // returns.
  mark_escaping_closures(m, std::move(tables.fn_type_aliases));
});

// A constructor type is marked when written in place, but not through an alias: `k: new () => C`
// gets the mark and `d: Factory` does not. An alias counts only by its bare name, so `ns.Handler`
// stays. Marks nest, because a function type's own parameters are visited even where the type
// itself gets no mark, as in a return type, a rest parameter or a type alias.
const pass_test::Row kRows[] = {
    {"function and constructor types", "function f(cb: (x: number) => void, k: new () => C) {}",
     "function f(cb: Escaping<(x: number) => void>, k: Escaping<new () => C>) {}"},
    {"an alias of a function type; interfaces, classes, qualified names and constructor aliases are not",
     "type Handler = () => void;\ntype Factory = new () => C;\ninterface I {}\n"
     "function f(a: Handler, b: I, c: ns.Handler, d: Factory) {}",
     "type Handler = () => void;\ntype Factory = new () => C;\ninterface I {}\n"
     "function f(a: Escaping<Handler>, b: I, c: ns.Handler, d: Factory) {}"},
    {"parentheses are kept inside", "function f(cb: (() => void)) {}", "function f(cb: Escaping<(() => void)>) {}"},
    {"optional parameters and unions are not marked",
     "function f(a?: () => void, c: (() => void) | string) {}", "function f(a?: () => void, c: (() => void) | string) {}"},
    {"rest, destructured and defaulted parameters and parameter properties are not",
     "function f(...fns: Array<() => void>) {}\nfunction g({ a }: { a: () => void }, cb = () => {}) {}\n"
     "class C { constructor(private cb: () => void) {} }",
     "function f(...fns: Array<() => void>) {}\nfunction g({ a }: { a: () => void }, cb = () => {}) {}\n"
     "class C { constructor(private cb: () => void) {} }"},
    {"a function type's own parameters are marked inside the mark",
     "function f(cb: (done: () => void) => void) {}", "function f(cb: Escaping<(done: Escaping<() => void>) => void>) {}"},
    {"arrows, methods and interface signatures",
     "const g = (cb: () => void) => cb;\nclass C { m(cb: () => void) {} }\ninterface I { on(cb: () => void): void }",
     "const g = (cb: Escaping<() => void>) => cb;\nclass C { m(cb: Escaping<() => void>) {} }\n"
     "interface I { on(cb: Escaping<() => void>): void }"},
    {"function types outside parameter lists mark only their own parameters",
     "type H = (cb: () => void) => void;\nlet v: () => void;\nfunction r(): (cb: () => void) => void {}\n"
     "function s(...fns: Array<(cb: () => void) => void>) {}",
     "type H = (cb: Escaping<() => void>) => void;\nlet v: () => void;\nfunction r(): (cb: Escaping<() => void>) => void {}\n"
     "function s(...fns: Array<(cb: Escaping<() => void>) => void>) {}"},
    {"a setter signature's parameter and a type literal's method signature go through the parameter method",
     "interface I { set p(cb: () => void) }\nlet v: { m(cb: () => void): void };",
     "interface I { set p(cb: Escaping<() => void>) }\nlet v: { m(cb: Escaping<() => void>): void };"},
    {"variables and class properties are not parameters", "let cb: () => void;\nclass C { cb: () => void; }",
     "let cb: () => void;\nclass C { cb: () => void; }"},
};

TEST(SwiftEscapingClosures, PlainFunctionParametersEscape) {
  pass_test::expect_rows(kRows, {kPass}, {.loose = true});
}

// What the Swift printer makes of the mark: @escaping before the function type, inner
// parameters of a function type included.
TEST(SwiftEscapingClosures, PrintedAsSwift) {
  // One parameter yields two attributes: `cb` is marked, and so is the `done` parameter inside its
  // type.
  const pass_test::Row rows[] = {
      {"a parameter and a parameter of its type", "function f(cb: (done: () => void) => void) {}",
       "func f(_ cb: @escaping (_ done: @escaping () -> Void) -> Void) {}\n"},
  };
  // Want::Text compares the printed Swift, so spacing and the final newline of the expected string
  // matter here.
  pass_test::expect_rows(rows, {kPass},
                         {.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text});
}

// The decorator `escaping` keeps a parameter as written (the dialect writes no parameter
// decorators, so it is set on the parsed tree).
TEST(SwiftEscapingClosures, EscapingDecoratorKeepsTheParameter) {
  // The tree has to be edited between parsing and the pass, which the row tables cannot do, so the
  // steps are written out inside a hygiene scope.
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("function f(cb: () => void, d: () => void) {}", {.loose = true});
    // A reference into the module, so the decorator pushed below lands in the tree that the pass
    // then reads.
    auto& fn = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function;
    fn.params[0].decorators.push_back(
        ast::Decorator{SourceSpan(), ast::Box<ast::Expr>(ast::Expr(ast::Ident{SourceSpan(), Atom("escaping"), false}))});
    // The alias set may be empty, since both parameters spell out their function types. Only `cb`
    // is decorated; `d` has the same type and must still be marked, which shows that the decorator
    // acts on its own parameter alone.
    mark_escaping_closures(m, {});
    pass_test::expect_module(m, "function f(@escaping cb: () => void, d: Escaping<() => void>) {}", {.loose = true},
                             "the decorated parameter");
  });
}

}  // namespace
}  // namespace zek::swift
