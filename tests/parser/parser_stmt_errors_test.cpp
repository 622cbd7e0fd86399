// Statement, module, class, function and pattern sources with the errors they must give:
// "!" marks the fatal error, the others are recorded, each as Kind@lo-hi (source offsets).
#include <gtest/gtest.h>

#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace parser_parser_stmt_errors_test {

// Parses small sources and compares the whole error summary, so a missing, extra, moved or
// reordered error fails the row. An empty string means the source must parse with no error at all.
// Tables go through check_module, which reads each row as a module; single checks after a table
// repeat a source as a script or under another syntax to show where a rule stops applying. In a
// summary the fatal error comes first and the recorded ones follow, not sorted by offset. Offsets
// are 0-based and the end is exclusive.
struct ErrorCase {
  const char* src;
  const char* errors;
};

// Uses EXPECT and prints the source, so one bad row is named and the remaining rows still run.
void check_module(const ErrorCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    auto m = parse_module(cases[i].src);
    EXPECT_EQ(m.error_summary(), cases[i].errors) << cases[i].src;
  }
}
// A macro because sizeof must see the array itself; as a function argument it would decay to a
// pointer and the row count would be wrong.
#define CHECK_MODULE_CASES(cases) check_module(cases, sizeof(cases) / sizeof(cases[0]))

// Labels do not reach into a nested function, so `break a` inside `f` is an error although `a`
// encloses it. A line break ends `return`, which is why `return\n1;` reports only 0-6 and leaves
// `1` as its own statement. `return a b` shows the summary order: the fatal error at 9 stands
// before the earlier recorded one at 0. `import` in a nested position is refused only as a
// declaration; `import(` starts an expression.
TEST(ParserStmtErrors, SimpleStatements) {
  const ErrorCase cases[] = {
      {"foo: foo: x;", "DuplicateLabel@5-8"},
      {"a: { break a; }", ""},
      {"a: while (x) { continue b; }", "TS1107@15-26"},
      {"continue;", "TS1115@0-9"},
      {"break;", "TS1105@0-6"},
      {"a: { function f() { break a; } }", "TS1116@20-28"},
      {"a: function* g() {}", "LabelledFunctionInStrict@3-19 LabelledGeneratorOrAsync@3-19"},
      {"return 1", "ReturnNotAllowed@0-8"},
      {"return\n1;", "ReturnNotAllowed@0-6"},
      {"return a b", "!Expected@9-10 ReturnNotAllowed@0-8"},
      {"throw\n1", "!LineBreakInThrow@6-7"},
      {"x y", "!ExpectedSemiForExprStmt@2-3"},
      {"x\ny", ""},
      {"x + y z", "!ExpectedSemiForExprStmt@6-7"},
      {"catch (e) {}", "TS1005@0-5"},
      {"finally {}", "TS1005@0-7"},
      {"debugger", ""},
      {"debugger x", "!Expected@9-10"},
      {"if (a) import x from 'b'", "!ImportExportInScript@7-13"},
      {"if (a) import('b')", ""},
      {"if (a) function f() {}", "DeclNotAllowed@7-15"},
      {"if (a) class C {}", "DeclNotAllowed@7-12"},
      {"if (a) var x;", ""},
      {"await x;", ""},
      {"await a, b;", ""},
      {"await x ? y : z;", ""},
  };
  CHECK_MODULE_CASES(cases);
}

TEST(ParserStmtErrors, TopLevelAwaitDependsOnModuleAndTarget) {
  EXPECT_EQ(parse_script("await x;").error_summary(), "TopLevelAwaitInScript@0-5");
  // In a single-statement position `let` is an identifier.
  EXPECT_EQ(parse_script("if (a) let x;").error_summary(), "!ExpectedSemiForExprStmt@11-12");
  // Two separate checks: being a script gives TopLevelAwaitInScript, and the last argument 3 adds
  // TopLevelAwait, which is therefore the only error left in the module reading below.
  EXPECT_EQ(parse_script("await x;", ts_syntax(), 3).error_summary(), "TopLevelAwait@0-5 TopLevelAwaitInScript@0-5");
  EXPECT_EQ(parse_module("await x;", ts_syntax(), 3).error_summary(), "TopLevelAwait@0-5");
}

// A block left open at the end of input is a recorded error placed on the last token, here `;` at
// 3-4, so the tree is still built. A missing `catch` or `finally` gets the empty span after the
// last token.
TEST(ParserStmtErrors, CompoundStatements) {
  const ErrorCase cases[] = {
      {"{ a;", "Expected@3-4"},
      {"try {}", "TS1005@6-6"},
      {"try {} catch {}", ""},
      {"try {} catch (e: unknown) {} finally {}", ""},
      {"switch (x) { case 1: case 2: f(); default: }", ""},
      {"switch (x) { default: default: }", "!MultipleDefault@29-30"},
      {"switch (x) { f(); }", "!Expected@13-14"},
      {"if (a +) b;", "!WithLabel@7-8"},
      {"if (a b) c;", "!Expected@6-7"},
  };
  CHECK_MODULE_CASES(cases);
  // The summary shows only where the labelled error struck, the `)` at 7-8. The label carries its
  // own span, positions 4-5, which is the opening parenthesis at offset 3.
  auto m = parse_module("if (a +) b;");
  ASSERT_TRUE(m.fatal);
  EXPECT_EQ(m.fatal->kind().static_text(), "Tried to parse the condition for an if statement");
  EXPECT_EQ(m.fatal->kind().span(), SourceSpan(SourcePos(4), SourcePos(5)));
}

// An empty list is reported at the empty spot after the keyword, a trailing comma on the comma
// itself. A pattern without an initializer is fatal after `let` but only recorded after `const`,
// and `declare` lifts both demands.
TEST(ParserStmtErrors, VariableDeclarations) {
  const ErrorCase cases[] = {
      {"var;", "TS1009@3-3"},
      {"var a = 1, ;", "TS1009@9-10"},
      {"var a = 1 b;", "TS1005@10-11"},
      {"var a\nb", ""},
      {"const a;", "ConstDeclarationsRequireInitialization@6-7"},
      {"let [a];", "!PatVarWithoutInit@4-7"},
      {"const [a];", "ConstDeclarationsRequireInitialization@6-9"},
      {"declare let [a]; declare const b;", ""},
      {"let x!: number = 1", "ZEKDefinite@5-6"},
      {"let [a]! = b", "!PatVarWithoutInit@4-7"},
  };
  CHECK_MODULE_CASES(cases);
  EXPECT_EQ(parse_script("const a;").error_summary(), "");
}

// The right side of `of` is a single assignment expression, so the comma in `a, b` is fatal at
// 11-12, while `in` takes the whole sequence. With several declarators the error falls on the
// second one, `b` at 12-13. After `do ... while (y)` the next statement may follow on the same
// line without `;`.
TEST(ParserStmtErrors, Loops) {
  const ErrorCase cases[] = {
      {"for (;;) x;", ""},
      {"for (let of x) ;", "TS1123@8-8"},
      {"for (var a, b of c);", "TooManyVarInForInHead@12-13"},
      {"for (var a = 1 of o);", "VarInitializerInForInHead@9-10"},
      {"for (var a = 1 in o);", "VarInitializerInForInHead@9-10"},
      {"for (let x: number of xs);", "TS2483@9-10"},
      {"for ([a, b] in o);", "TS2491@5-11"},
      {"for (let [a, b] in o);", ""},
      {"for await (x of y);", ""},
      {"for await (x in y);", "!AwaitForStmt@4-9"},
      {"for await (;;);", "!AwaitForStmt@4-9"},
      {"for (x of a, b);", "!Expected@11-12"},
      {"for (x in a, b);", ""},
      {"for (let", "!Eof@5-5"},
      {"for (a b", "!Expected@7-8"},
      {"with (o) return;", "TS2410@0-4 WithInStrict@0-4"},
      {"do x(); while (y) z();", ""},
      {"do ; while (y)", ""},
      {"do x; y", "!Expected@6-7"},
      {"while (a) { continue; break; }", ""},
  };
  CHECK_MODULE_CASES(cases);
  // Outside strict code `with` is held back until the code turns out to be a module.
  EXPECT_EQ(parse_script("with (a) b;").error_summary(), "TS2410@0-4");
  // The directive makes the script strict, so WithInStrict joins the error that `with` gives in
  // any TypeScript script; the directive and a blank take 14 characters, hence 14-18.
  EXPECT_EQ(parse_script("\"use strict\"; with (a) b;").error_summary(), "TS2410@14-18 WithInStrict@14-18");
  EXPECT_EQ(parse_script("\"a\"; \"use strict\"; with (a) b;").error_summary(), "TS2410@19-23");
  // A script accepts the `var` initializer in a `for`-`in` head that the module reading above
  // reports at 9-10.
  EXPECT_EQ(parse_script("for (var a = 1 in o);").error_summary(), "");
}

// A reserved word or a string can name what is imported but not the local binding, so both need
// `as`. A second `type` inside `import type { ... }` is reported on the inner word. `import x =
// require('m')` is recorded over its full 23 characters and not fatal, so reading goes on after
// it.
TEST(ParserStmtErrors, Imports) {
  const ErrorCase cases[] = {
      {"import 'm';", ""},
      {"import d, from 'm'", ""},
      {"import * as ns, { a } from 'm'", "!Expected@14-15"},
      {"import { default } from 'm'", "!ReservedWordInImport@9-16"},
      {"import { default as d } from 'm'", ""},
      {"import { 'a-b' } from 'm'", "!ImportBindingIsString@9-14"},
      {"import { 'a-b' as ab } from 'm'", ""},
      {"import {} from 'm'; import { a, } from 'm'", ""},
      {"import x from 'm' assert { type: 'json' }", ""},
      {"import x from 'm' with { type: 'json' }", "!Expected@18-22"},
      {"import x from 3", "!Unexpected@14-15"},
      {"import x from", "!Eof@13-13"},
      {"import", "!Expected@0-6"},
      {"import { a b } from 'm'", "!Expected@11-12"},
      {"import * from 'm'", "!Expected@9-13"},
      {"import type { type T } from 'm'", "TS2206@14-18"},
      {"import x = require('m')", "ZEKImportEqualDecl@0-23"},
      {"import.meta.url; import('m').then(f)", ""},
      {"import(a) b", ""},
  };
  CHECK_MODULE_CASES(cases);
}

// A string on the left of `as` is accepted only when `from` follows, since without it the name
// must be a local binding; the error still points at the string, 9-12. On the exported side a
// string is fine. An inner `type` is an error only when the whole list is already marked `type`.
TEST(ParserStmtErrors, Exports) {
  const ErrorCase cases[] = {
      {"export default async function () {}", ""},
      {"export default function () {}", ""},
      {"export { a as 'b' } from 'm'", ""},
      {"export { 'a' as b }", "!ExportBindingIsString@9-12"},
      {"export { 'a' as b } from 'm'", ""},
      {"export { a, }", ""},
      {"export { a b }", "!Expected@11-12"},
      {"export { a", "!Expected@9-10"},
      {"export", "!Eof@6-6"},
      {"export * as ns;", "!Expected@14-15"},
      {"export type { A, type B }", "TS2207@17-21"},
      {"export { type A }", ""},
      {"export let in", "!Expected@7-10"},
      {"export from 'm'", "!Expected@7-11"},
      {"export * from 'm' assert { type: 'json' }", ""},
      {"export * from 'm' with { type: 'json' }", "!Expected@18-22"},
      {"export as space N;", "!Expected@10-15"},
      {"export @dec class A {}", "!Expected@7-8"},
      {"export default abstract interface I {}", "TS1242@15-23"},
      {"export default 1 + 2 3", "!Expected@21-22"},
  };
  CHECK_MODULE_CASES(cases);
  // Plain syntax does not read the `assert` clause, so the word itself ends the parse.
  EXPECT_EQ(parse_module("export * from 'm' assert { type: 'json' }", SourceSyntax::plain()).error_summary(),
            "!Expected@18-24");
}

// The dialect has no namespaces: a namespace or module declaration is refused by name, from
// its first word to its name, rather than read as an expression statement cut short or an
// export missing its `{`. The words stay names elsewhere.
TEST(ParserStmtErrors, NamespacesAreRefusedByName) {
  // For a dotted name the span stops at the first part, so `namespace A.B` ends at 11 just like
  // `namespace N`. A leading `declare` is included in the span, and `export` has error kinds of
  // its own. A line break after the word makes it an ordinary name, giving two statements.
  const ErrorCase cases[] = {
      {"namespace N { const a = 1 }", "!ZEKModuleDecl@0-11"},
      {"namespace A.B {}", "!ZEKModuleDecl@0-11"},
      {"module M {}", "!ZEKModuleDecl@0-8"},
      {"module 'm' {}", "!ZEKModuleDecl@0-10"},
      {"declare namespace N {}", "!ZEKModuleDecl@0-19"},
      {"declare module 'm' {}", "!ZEKModuleDecl@0-18"},
      {"export namespace N {}", "!ZEKExportNamespace@0-16"},
      {"export module M {}", "!ZEKExportModule@0-13"},
      {"namespace\nN", ""},
      {"module.exports = namespace", ""},
      {"let namespace = 1; namespace += 1", ""},
  };
  CHECK_MODULE_CASES(cases);
}

// An async function expression cannot be named `await`, nor a generator expression `yield`. A
// strict directive is refused when the parameters include a default or a rest element, and its
// span takes in the `;` when there is one: 23-36 with it, 13-25 without. An unclosed parameter
// list is fatal; an unclosed body is only recorded.
TEST(ParserStmtErrors, Functions) {
  const ErrorCase cases[] = {
      {"(async function await() {})", "!Expected@16-21"},
      {"(function* yield() {})", "!Expected@11-16"},
      {"function () {}", "!ExpectedIdent@9-10"},
      {"function this() {}", "!Unexpected@9-13"},
      {"function f(a = 1): void;", "TS2371@11-16"},
      {"const x = function(): void\n1", "!Unexpected@27-28"},
      {"declare function f() {}", "TS1183@21-22"},
      {"function f(a, b = 1) { 'use strict'; }", "IllegalLanguageModeDirective@23-36"},
      {"function f(a) { 'use strict'; }", ""},
      {"function f(...a) { x(); 'use strict'; }", "IllegalLanguageModeDirective@24-37"},
      {"(a = 1) => { 'use strict' }", "IllegalLanguageModeDirective@13-25"},
      {"function f(", "!Expected@10-11"},
      {"function f() {", "Expected@13-14"},
  };
  CHECK_MODULE_CASES(cases);
}

// A misplaced rest element is reported once for each item after it, holes included, so `[...a,,b]`
// gives two errors on the same span; a lone trailing comma is reported on the comma instead. An
// unannotated parameter may default to a literal such as `1`, `'s'` or `true`, but `null`, `-1`,
// `[]` and a call give ZEKParameterType. A pattern is exempt. An annotation written after the
// default does not count, so `x = g(): number` gives both errors.
TEST(ParserStmtErrors, PatternsAndParameters) {
  const ErrorCase cases[] = {
      {"let [...a, b] = c;", "NonLastRestParam@5-9"},
      {"let [...a,,b] = c;", "NonLastRestParam@5-9 NonLastRestParam@5-9"},
      {"let [...a,] = c;", "CommaAfterRestElement@9-10"},
      {"let [...a] = c, [a,] = d;", ""},
      {"let {...a,} = c;", "CommaAfterRestElement@9-10"},
      {"let {...[a]} = c;", "!DotsWithoutIdentifier@5-11"},
      {"let {...[a], b} = c;", "NonLastRestParam@5-11"},
      {"let { if } = c;", "ReservedWordInObjShorthandOrPat@6-8"},
      {"let { if = 1 } = c;", ""},
      {"let { 'a' } = c;", "!Unexpected@10-11"},
      {"let [a b] = c;", "!Expected@7-8"},
      {"var 1 = c;", "!Unexpected@4-5"},
      {"function* f() { let [yield] = a; }", "InvalidIdentInStrict@21-26 ExpectedIdent@21-26"},
      {"function f(...a, b) {}", "TS1014@11-15"},
      {"function f(...a, b, c) {}", "TS1014@11-15 TS1014@11-15"},
      {"function f(...a,) {}", "CommaAfterRestElement@15-16"},
      {"function f(...a = 1) {}", "TS1048@14-15"},
      {"function f(...a?) {}", "TS1047@15-16"},
      {"function f(x?: number = 1) {}", "TS1015@11-21"},
      {"function f([a]?) {}", ""},
      {"function f(x = 1, y = 's', z = true) {}", ""},
      {"function f(x = null) {}", "ZEKParameterType@11-19"},
      {"function f(x = -1) {}", "ZEKParameterType@11-17"},
      {"function f(x = []) {}", "ZEKParameterType@11-17"},
      {"function f(x: number = g()) {}", ""},
      {"function f([a] = []) {}", ""},
      {"function f(x = 1: number) {}", "TSTypeAnnotationAfterAssign@11-24"},
      {"function f(x = g(): number) {}", "TSTypeAnnotationAfterAssign@11-26 ZEKParameterType@11-26"},
      {"function f(public x) {}", "TS2369@11-19"},
      {"function f(a b) {}", "!Expected@13-14"},
      {"declare function f(a = 1): void;", "TS2371@19-24 TS2371@19-24"},
  };
  CHECK_MODULE_CASES(cases);
  // The parameter type rule belongs to the TypeScript syntax; plain source may use such a default.
  EXPECT_EQ(parse_module("function f(x = null) {}", SourceSyntax::plain()).error_summary(), "");
}

// Only constructors with a body count as duplicates, so an overload signature before the real one
// is fine. Modifiers have a fixed order, `static` before `override` before `readonly`, and the
// word that comes too late is the one reported. A quoted 'constructor' is treated like the bare
// name. A `this` parameter is not counted for accessors. The getter without a return type gives
// ZEKGetterType, which is why the other getter rows declare one. Fields on one line need `;`, but
// a line break will do.
TEST(ParserStmtErrors, Classes) {
  const ErrorCase cases[] = {
      {"class A extends B, C {}", "TS1174@19-20"},
      {"class A extends B extends C {}", "TS1172@18-25"},
      {"class A implements I extends B {}", "TS1173@21-28"},
      {"class A implements I implements J {}", "TS1175@21-31"},
      {"class number {}", "TS2414@6-12"},
      {"class A { m() {}", "Expected@15-16"},
      {"class A { abstract m(); }", "TS1244@10-23"},
      {"abstract class A { abstract m(); }", ""},
      {"class A { public in x; }", "TS1274@17-19"},
      {"class A { override readonly x; readonly override y; }", "TS1029@40-48"},
      {"class A { override static x = 1; override static m() {} }", "TS1029@19-25 TS1029@42-48"},
      {"class A { abstract abstract m() {} }", "TS1030@19-27 TS1245@10-34 TS1244@10-34"},
      {"class A { static public x; }", "!Unexpected@24-25"},
      {"class A { constructor() {} constructor() {} }", "DuplicateConstructor@27-43"},
      {"class A { constructor(); constructor() {} }", ""},
      {"declare class A { constructor() {} constructor() {} }", "TS1183@32-33 TS1183@49-50"},
      {"class A { *constructor() {} }", "GeneratorConstructor@10-22"},
      {"class A { async constructor() {} }", "!AsyncConstructor@10-27"},
      {"class A { get constructor(): T {} }", "ConstructorAccessor@14-25"},
      {"class A { readonly m() {} }", "!ReadOnlyMethod@10-20"},
      {"class A { readonly *m() {} }", "ReadOnlyMethod@10-21"},
      {"class A { constructor = 1 }", "!PropertyNamedConstructor@10-21"},
      {"class A { static 'constructor' = 1 }", "!PropertyNamedConstructor@17-30"},
      {"class A { x = 1 y = 2 }", "TS1005@16-17"},
      {"class A { x = 1\n y = 2 }", ""},
      {"class A { public static {} }", "TS1184@24-25"},
      {"class A { set x(...v) {} }", "RestPatInSetter@16-20"},
      {"class A { get y(a): T {} set z() {} }", "GetterParam@14-15 SetterParam@29-30"},
      {"class A { get x(this: T): T {} set x(this: T, v) {} }", ""},
      {"class A { get x() { return 1 } }", "ZEKGetterType@10-30"},
      {"class A { #constructor() {} }", "PrivateConstructor@10-22"},
      {"class A { abstract #m() {} }", ""},
      {"class A { constructor(private [a]) {} }", "!TsInvalidParamPropPat@30-33"},
      {"class A { constructor(readonly private x) {} }", "TS2369@31-40"},
      {"class A { constructor(readonly override x) {} }", "!Expected@40-41"},
      {"class A { #x = 1; declare #y; }", "PrivateNameModifier@26-28"},
      {"class A { override constructor() {} }", "TS1089@10-30"},
      {"class A { static constructor() {} }", "TS1089@10-16"},
      {"class A { constructor<T>() {} }", "TS1092@22-23"},
      {"class A { constructor(): void {} }", "TS1093@25-29"},
      {"class A { declare m() {} }", "TS1031@10-17"},
      {"abstract class A { abstract x = 1; }", "TS1267@19-34"},
      {"class A { @dec export m() {} }", "!ExportNotAllowed@15-21"},
  };
  CHECK_MODULE_CASES(cases);
  EXPECT_EQ(parse_module("class number {}", SourceSyntax::plain()).error_summary(), "");
}

// Errors recorded inside a speculative reading that is adopted stay recorded: dialect rules
// inside generic arrows, typed tagged templates and JSX still apply.
TEST(ParserStmtErrors, AdoptedSpeculationKeepsItsErrors) {
  // Each definite mark `!` must be reported exactly once: an adopted attempt may neither lose its
  // errors nor record them again. In the template row the tag's own error at the backtick, 9-10,
  // comes before the one from inside the substitution.
  const ErrorCase cases[] = {
      {"const g = <T,>(x: T): T => { let y!: number = 1; return x; };", "ZEKDefinite@34-35"},
      {"async <T,>(x: T): Promise<T> => { let y!: number = 1; return x; };", "ZEKDefinite@39-40"},
      {"f<number>`a${ (() => { let y!: number = 1; })() }`", "ZEKTaggedTpl@9-10 ZEKDefinite@28-29"},
  };
  CHECK_MODULE_CASES(cases);
  EXPECT_EQ(parse_module("const a = <div>{(() => { let y!: number = 1; })()}</div>;", tsx_syntax()).error_summary(),
            "ZEKDefinite@30-31");
}

}  // namespace
}  // namespace zek::parser::testing
