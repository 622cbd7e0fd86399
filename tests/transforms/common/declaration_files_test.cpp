/*
 * Covers four steps on whole modules: wrapping calls such as `JSON.parse` in `consoleDebugError`,
 * dropping ambient variables typed by an object literal, taking null out of the value type of a
 * Map, and gathering exported object type aliases into a module of their own. The first three
 * change the parsed module in place and its printed form is compared. The last one writes to an
 * optional instead, which stays unset when no alias qualifies.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/declaration_files.h"
#include "transforms/common/exported_type_literals.h"
#include "transforms/common/global_functions.h"

namespace zek::transforms {
namespace transforms_common_declaration_files_test {

using namespace zek::ast;
using namespace zek::pass_test;
using TL = TargetLanguage;

struct Case {
  const char* name;
  const char* src;
  const char* want;
  TL target = TL::Kotlin;
};

TEST(GlobalFunctionRewriter, WrapsThrowingGlobals) {
  HygieneHolder h;
  // Only a direct call counts: JSON reached through `window`, the computed `JSON['parse']` and a
  // bare `decodeURI` passed as a value are left alone. Kotlin gets the receiver `ZEKAndroid` and
  // Swift `ZEKiOS`, while ArkTS gets no wrapper. A `consoleDebugError` call on a receiver such as
  // `x` also counts as already wrapped.
  const Case cases[] = {
      {"json parse", "JSON.parse(s);", "ZEKAndroid.consoleDebugError(JSON.parse(s));"},
      {"swift receiver", "let o = JSON.parseObject(s), a = JSON.parseArray(t);",
       "let o = ZEKiOS.consoleDebugError(JSON.parseObject(s)), a = ZEKiOS.consoleDebugError(JSON.parseArray(t));",
       TL::Swift},
      {"arkts unchanged", "JSON.parse(s); encodeURI(u);", "JSON.parse(s); encodeURI(u);", TL::ArkTS},
      {"not targets", "JSON.stringify(x); window.JSON.parse(s); JSON['parse'](s); f(decodeURI);",
       "JSON.stringify(x); window.JSON.parse(s); JSON['parse'](s); f(decodeURI);"},
      {"children of non-targets walked", "JSON.stringify(JSON.parse(s));",
       "JSON.stringify(ZEKAndroid.consoleDebugError(JSON.parse(s)));"},
      // The inner call is wrapped first, then the outer one.
      {"nested", "encodeURI(decodeURI(x));",
       "ZEKAndroid.consoleDebugError(encodeURI(ZEKAndroid.consoleDebugError(decodeURI(x))));"},
      // An already wrapped call is neither wrapped again nor entered.
      {"already wrapped", "ZEKAndroid.consoleDebugError(JSON.parse(s)); x.consoleDebugError(decodeURIComponent(u));",
       "ZEKAndroid.consoleDebugError(JSON.parse(s)); x.consoleDebugError(decodeURIComponent(u));"},
      {"in functions", "const f = (s: string) => encodeURIComponent(s);",
       "const f = (s: string) => ZEKAndroid.consoleDebugError(encodeURIComponent(s));"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    wrap_global_functions(m.body, c.target);
    expect_module(m, c.want, c.name);
  }
  // The wrapper takes the span of JSON; its property name has none.
  auto m = parse("JSON.parse(s);");
  // Copied before the pass runs, because the wrapper then takes this node's place in the
  // statement. The call begins with JSON, so its `lo` is also the start of that name.
  SourceSpan json = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<CallExpr>().span;
  wrap_global_functions(m.body, TL::Kotlin);
  const auto& call = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<CallExpr>();
  const auto& callee = call.callee.as<Box<Expr>>()->as<MemberExpr>();
  // Only the starts are compared: the saved span runs to the closing parenthesis of the parsed
  // call, while the wrapper has the shorter span of the name.
  EXPECT_EQ(call.span.lo, json.lo);
  EXPECT_EQ(callee.obj->as<Ident>().span.lo, json.lo);
  EXPECT_EQ(callee.prop.as<Ident>().span, SourceSpan());
}

TEST(ExportDeclCollector, DropsShapeDeclarations) {
  HygieneHolder h;
  // The first declarator decides for the whole statement: `a: { x: number }, b: number` goes
  // together with b, while `c: number, d: { y: 1 }` stays together with d. A value keeps the
  // statement even when the type is a literal.
  const Case cases[] = {
      {"object type literal without value", "declare const a: { x: number }; export declare let b: { y: string };",
       ""},
      {"kept: value, named type", "declare const a: { x: number } = v; declare const b: Shape; declare function f(): void;",
       "declare const a: { x: number } = v; declare const b: Shape; declare function f(): void;"},
      {"first declarator decides", "declare var a: { x: number }, b: number; declare var c: number, d: { y: 1 };",
       "declare var c: number, d: { y: 1 };"},
      {"the block of a global declaration too", "declare global { const a: { x: number }; const c: C; }",
       "declare global { const c: C; }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    collect_export_decls(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(DeclarationRewriter, DropsNullFromMapValues) {
  HygieneHolder h;
  // The value type becomes the first union member that is not null, so `null | A | B` turns into A
  // alone. Only an unqualified Map with two type arguments is changed. In an interface the members
  // are rewritten but the type arguments of its `extends` clause are not.
  const Case cases[] = {
      {"nullable value", "declare let m: Map<string, string | null>;", "declare let m: Map<string, string>;"},
      {"first non-null member", "declare let m: Map<K, null | A | B>;", "declare let m: Map<K, A>;"},
      {"null only stays", "declare let m: Map<string, null>; declare let n: Map<string, null | null>;",
       "declare let m: Map<string, null>; declare let n: Map<string, null | null>;"},
      {"other references stay", "declare let m: a.Map<K, V | null>; declare let s: Set<V | null>; declare let k: Map<V | null>;",
       "declare let m: a.Map<K, V | null>; declare let s: Set<V | null>; declare let k: Map<V | null>;"},
      {"nested and in interfaces", "interface I extends Base<Map<K, V | null>> { m: Map<K, Map<K, V | null> | null>; }",
       "interface I extends Base<Map<K, V | null>> { m: Map<K, Map<K, V>>; }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rewrite_declaration_maps(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(CollectExportedTypeLiterals, BuildsTheDeclarationModule) {
  HygieneHolder h;
  // An alias qualifies when an export list names it in the form `A as A`; `export type`, a bare
  // `export { B }` and a renaming do not count. Aliases that it refers to come along, so Outer
  // brings Inner but not Other. The `__$originalPosition` member is left out of the result.
  const Case cases[] = {
      {"exported alias and the alias it references",
       "type Inner = { v: number; __$originalPosition: string }; type Outer = { i: Inner }; type Other = { o: 1 };"
       " export { Outer as Outer };",
       "type Inner = { v: number }; type Outer = { i: Inner };"},
      {"export type declarations do not count", "export type A = { a: 1 }; type B = { b: 1 }; export { B };", ""},
      {"renamed exports do not count", "type B = { b: 1 }; export { B as C };", ""},
      {"later alias replaces the earlier", "type A = { a: 1 }; type A = { b: X }; type X = { x: 1 }; export { A as A };",
       "type A = { a: 1 }; type A = { b: X }; type X = { x: 1 };"},
      {"not a literal", "type A = B; export { A as A };", ""},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    std::optional<Module> out;
    collect_exported_type_literals(m, out);
    // An empty `want` asks for an unset optional, which is not the same as a module without items.
    if (std::string_view(c.want).empty()) {
      EXPECT_FALSE(out) << c.name;
      continue;
    }
    // Fatal because `out` is dereferenced next.
    ASSERT_TRUE(out) << c.name;
    expect_module(*out, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
