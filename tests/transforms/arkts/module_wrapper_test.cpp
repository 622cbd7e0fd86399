/*
 * Exercises the rewrite that turns a whole ArkTS module into one exported function, and the chain
 * constructor that decides whether that rewrite is on. Successful rows go from source text through
 * wrapped(), which carries the options into a pass, to pass_test::expect_pass, which holds the
 * result against the full expected text. Refused modules call wrap_module_in_function directly,
 * because there the returned diagnostics are the result and the module must come through
 * unchanged. The options have to be complete before the chain is built, since the chain takes them
 * in its constructor.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "arkts_road.h"
#include "transforms/arkts/module_wrapper.h"

namespace zek::arkts {
namespace {

using pass_test::Pass;

// Each inner list becomes one entry, in order: args({{"ctx", "Context"}}) gives one entry of two
// strings and args({}) gives no entries. Lengths are not checked here, so the error rows can hand
// over entries that are too short or empty.
std::vector<WrapperArg> args(std::initializer_list<std::initializer_list<const char*>> entries) {
  std::vector<WrapperArg> out;
  for (const auto& e : entries) {
    WrapperArg arg;
    for (const char* name : e) arg.emplace_back(name);
    out.push_back(std::move(arg));
  }
  return out;
}

// Sets both options that wrapping depends on. An empty wrapper_args still counts as given, so a
// wrapper without parameters is requested through here as well.
ArkTsPassOptions wrapper_options(const char* name, std::vector<WrapperArg> wrapper_args) {
  ArkTsPassOptions o;
  o.wrapper_function_name = Atom(name);
  o.wrapper_function_args = std::move(wrapper_args);
  return o;
}

// The wrapper as the chain runs it; an error fails the row.
Pass wrapped(ArkTsPassOptions options) {
  // The options are moved into the lambda because the pass runs after this function has returned;
  // a reference to the parameter would dangle by then.
  return Pass([options = std::move(options)](ast::Module& m) {
    ArkTsPassChain chain(options);
    // ADD_FAILURE does not end the test, so each diagnostic is reported, not just the first.
    for (const Diagnostic& d : wrap_module_in_function(chain, m)) ADD_FAILURE() << d.first_message();
  });
}

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// In the first row `C as C` promotes the class to `export class C`, the list itself disappears,
// and `const b` and `foo(b)` keep their order inside main. The function comes after whatever stays
// at module level, so in the ambient row `let a` lands behind `declare enum E` although it was
// written before it.
const Case kMain[] = {
    {"statements move into the function, imports and exported declarations stay",
     "import a from 'x';\nconst b = 1;\nexport { C as C };\nclass C {}\nfoo(b);",
     "import a from 'x';\nexport class C {\n}\nexport function main(ctx: Context) {\n    const b = 1;\n    foo(b);\n}\n"},
    {"an export list without renaming goes and its names move in",
     "const a = 1;\nfunction f() {}\nexport { a };\nexport { f as f };",
     "export function main(ctx: Context) {\n    const a = 1;\n    function f() {}\n}\n"},
    {"export declarations, interfaces and type aliases stay in their order",
     "interface I { a: number }\nexport const x = 1;\nlet y = 2;\ntype T = string;\nexport class K {}",
     "interface I {\n    a: number;\n}\nexport const x = 1;\ntype T = string;\nexport class K {\n}\n"
     "export function main(ctx: Context) {\n    let y = 2;\n}\n"},
    {"interfaces and type aliases named in an export list are exported; Kiv and default are not",
     "interface I {}\ntype T = number;\nclass Kiv {}\nclass D {}\nexport { I as I, T as T, Kiv as Kiv, D as default };",
     "export interface I {\n}\nexport type T = number;\n"
     "export function main(ctx: Context) {\n    class Kiv {\n    }\n    class D {\n    }\n}\n"},
    {"functions, variables and enums are never promoted",
     "function f() {}\nlet v = 1;\nenum E { A }\nexport { f as f, v as v, E as E };",
     "export function main(ctx: Context) {\n    function f() {}\n    let v = 1;\n    enum E {\n        A\n    }\n}\n"},
    {"a class named twice is exported once", "class C {}\nexport { C as C };\nexport { C as C };",
     "export class C {\n}\nexport function main(ctx: Context) {}\n"},
    {"a module of imports and types gets an empty function", "import { a } from 'm';\ntype T = number;",
     "import { a } from 'm';\ntype T = number;\nexport function main(ctx: Context) {}\n"},
    {"an empty module", "", "export function main(ctx: Context) {}\n"},
    // Inside the function a declared function would be an empty one hiding the real one.
    {"ambient declarations stay in their order",
     "declare function log(s: string): void;\nlet a = 1;\ndeclare const K: number;\ndeclare class D {}\n"
     "declare enum E { A }\nlog(a + K);",
     "declare function log(s: string): void;\ndeclare const K: number;\ndeclare class D {\n}\ndeclare enum E {\n"
     "    A\n}\nexport function main(ctx: Context) {\n    let a = 1;\n    log(a + K);\n}\n"},
};

TEST(WrapperWithFunction, WrapsTheModule) {
  for (const Case& c : kMain)
    pass_test::expect_pass(c.src, c.want, wrapped(wrapper_options("main", args({{"ctx", "Context"}}))), kArkTsRoad);
}

// The second row also shows that a type name need not be an identifier: `Array<string>` goes
// through, while the error rows refuse `a-b` as a parameter name.
TEST(WrapperWithFunction, Parameters) {
  const struct {
    std::vector<WrapperArg> args;
    const char* want;
  } cases[] = {
      {args({}), "export function run() {\n    f();\n}\n"},
      // The type name is written as given; names after the second are not read.
      {args({{"a", "Array<string>", "x"}, {"b", "number"}}),
       "export function run(a: Array<string>, b: number) {\n    f();\n}\n"},
  };
  for (const auto& c : cases) pass_test::expect_pass("f();", c.want, wrapped(wrapper_options("run", c.args)), kArkTsRoad);
}

TEST(WrapperWithFunction, BundleDefaultValueIsReturned) {
  // A bundle names the constant of its entry's default-exported value; only that constant,
  // with a plain name and a value, becomes the function's return.
  struct Row {
    const char* name;
    const char* source;
    // Empty when no constant is named; `const _default` is then an ordinary statement and moves in
    // as it is.
    std::optional<Atom> returned;
    const char* want;
  };
  // In the first row `const _default = make();` turns into `return make();` on the spot. The
  // return is not moved to the end, so `after();` is printed behind it and no longer runs.
  const Row rows[] = {
      {"the named constant is returned where it stands", "const _default = make();\nafter();", Atom("_default"),
       "export function main() {\n    return make();\n    after();\n}\n"},
      {"the compile road names none", "const _default = make();", std::nullopt,
       "export function main() {\n    const _default = make();\n}\n"},
      {"another constant stays", "const other = make();", Atom("_default"),
       "export function main() {\n    const other = make();\n}\n"},
      {"a typed constant stays", "const _default: number = make();", Atom("_default"),
       "export function main() {\n    const _default: number = make();\n}\n"},
  };
  for (const Row& r : rows) {
    // Built anew for each row, so a name set for one row cannot reach the next.
    ArkTsPassOptions options = wrapper_options("main", args({}));
    options.returned_value = r.returned;
    SCOPED_TRACE(r.name);
    pass_test::expect_pass(r.source, r.want, wrapped(options), kArkTsRoad);
  }
}

struct ErrorCase {
  const char* src;
  const char* name;
  std::vector<WrapperArg> args;
  // The complete list in the order reported: the vectors are compared whole, so an extra, missing
  // or swapped message fails the row.
  std::vector<std::string> messages;
  // Whether the first error points into the source.
  bool placed;
};

TEST(WrapperWithFunction, Errors) {
  // Errors about statements carry a source position, errors about options do not. Checking goes on
  // after the first problem: the third row has four refused statements and expects four messages
  // in source order. In the last row entries 0 and 1 hold fewer than two names, entry 2 has a bad
  // parameter name, and entry 3 is valid and adds no message.
  const ErrorCase cases[] = {
      {"const a = 1;\nexport { a as b };", "main", args({}),
       {"Exported name must be the same as the original name, orig(a) : exported(b) "}, true},
      {"export default function f() {}", "main", args({}),
       {"`export default function` cannot be kept in a module wrapped in the function main"}, true},
      {"export default class K {}\nexport * from 'm';\nexport { x } from 'n';\nexport default 1;", "main", args({}),
       {"`export default class` cannot be kept in a module wrapped in the function main",
        "`export * from` cannot be kept in a module wrapped in the function main",
        "`export { ... } from` cannot be kept in a module wrapped in the function main",
        "`export default` cannot be kept in a module wrapped in the function main"},
       true},
      {"import fs = require('fs');\nexport = fs;", "main", args({}),
       {"`import ... =` cannot be kept in a module wrapped in the function main",
        "`export =` cannot be kept in a module wrapped in the function main"},
       true},
      {"f();", "not a name", args({}), {"the option wrapperFunctionName must be an identifier, not \"not a name\""}, false},
      {"f();", "class", args({}), {"the option wrapperFunctionName must be an identifier, not \"class\""}, false},
      {"f();", "", args({}), {"the option wrapperFunctionName must be an identifier, not \"\""}, false},
      {"f();", "main", args({{"ctx"}, {}, {"a-b", "T"}, {"ok", "T"}}),
       {"the entry 0 of the option wrapperFunctionArgs must hold a parameter name and a type name",
        "the entry 1 of the option wrapperFunctionArgs must hold a parameter name and a type name",
        "the parameter name of the entry 2 of the option wrapperFunctionArgs must be an identifier, not \"a-b\""},
       false},
  };
  for (const ErrorCase& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      ast::Module m = pass_test::parse_module(c.src, kArkTsRoad);
      // Printed before the wrap because the wrap works on m itself; this text is the reference for
      // the final comparison.
      std::string before = pass_test::print_module(m, kArkTsRoad);
      ArkTsPassChain chain(wrapper_options(c.name, c.args));
      std::vector<Diagnostic> errors = wrap_module_in_function(chain, m);
      std::vector<std::string> got;
      for (const Diagnostic& d : errors) got.emplace_back(d.first_message());
      EXPECT_EQ(got, c.messages) << c.src;
      // The message comparison above does not stop the test, so errors can still be empty here and
      // errors[0] has to be guarded.
      if (!errors.empty()) {
        EXPECT_EQ(errors[0].span.primary_span().has_value(), c.placed) << c.src;
        if (c.placed) {
          // The offending statement of the second row opens its source and must still have a
          // nonzero position, so 0 cannot mean the first character.
          EXPECT_NE(errors[0].span.primary_span()->lo.value, 0u) << c.src;
        }
      }
      // A refused module is left as it was.
      EXPECT_EQ(pass_test::print_module(m, kArkTsRoad), before) << c.src;
    });
  }
}

// Either option alone leaves wrapping off. An argument list that is present but empty turns it on
// together with a name, so the test is whether the option was given, not whether it has entries.
TEST(ArkTsPassChain, WrapsOnlyWithBothOptions) {
  ArkTsPassOptions none;
  ArkTsPassOptions name_only;
  name_only.wrapper_function_name = Atom("main");
  ArkTsPassOptions args_only;
  args_only.wrapper_function_args = args({{"a", "A"}});
  ArkTsPassOptions empty_args = wrapper_options("main", args({}));
  EXPECT_FALSE(ArkTsPassChain(none).wrap_module);
  EXPECT_FALSE(ArkTsPassChain(name_only).wrap_module);
  EXPECT_FALSE(ArkTsPassChain(args_only).wrap_module);
  EXPECT_TRUE(ArkTsPassChain(empty_args).wrap_module);
  EXPECT_EQ(ArkTsPassChain(none).wrapper_name, Atom());
  // The arguments are taken over even when the missing name keeps wrapping off, so wrapper_args
  // says nothing about whether the module will be wrapped; wrap_module does.
  EXPECT_EQ(ArkTsPassChain(args_only).wrapper_args.size(), 1u);
  EXPECT_EQ(ArkTsPassChain(none).target, ast::TargetLanguage::ArkTS);
}

}  // namespace
}  // namespace zek::arkts
