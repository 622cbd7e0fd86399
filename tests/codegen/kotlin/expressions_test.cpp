// Expressions, calls and operand spacing.
#include <gtest/gtest.h>

#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"

namespace zek::kotlin_test {
namespace {

struct Case {
  const char* src;
  const char* want;
};

TEST(KotlinExpressions, Table) {
  const Case cases[] = {
      {"void 0", "Unit"},
      {"void f()", "void f()"},
      {"typeof x", "ZEKAndroid.`typeof`(x)"},
      {"typeof (x)", "ZEKAndroid.`typeof`(x)"},
      {"a instanceof B", "a is B"},
      {"a ?? b", "a ?: b"},
      {"a & b", "a and b"},
      {"a | b ^ c", "a or b xor c"},
      {"a << 1 >> 2 >>> 3", "a shl 1 shr 2 ushr 3"},
      {"a === b !== c", "a === b !== c"},
      {"a ** 2", "a ** 2"},
      {"a in b", "a in b"},
      {"a &= 1", "a &= 1"},
      {"a += 1", "a += 1"},
      {"f?.(a, b)", "f?.invoke(a, b)"},
      {"f?.<T>(a)", "f?.invoke(a)"},
      {"a?.b", "a?.b"},
      {"a?.[0]", "a?.[0]"},
      {"f(...xs)", "f(*xs.toTypedArray())"},
      {"f(...do_not_transform_spread)", "f(*do_not_transform_spread)"},
      {"f(...x__gen_hugeObject_1)", "f(*x__gen_hugeObject_1)"},
      {"[1, ...xs]", "_zA(1, *xs.toTypedArray())"},
      {"[1, 2]", "_zA(1, 2)"},
      {"[]", "_zA()"},
      {"[1, ,]", "_zA(1, , )"},
      {"[\n  1,\n  2\n]", "_zA(\n    1,\n    2\n)"},
      {"new Foo(1, 2)", "Foo(1, 2)"},
      {"new Foo", "Foo"},
      {"new Foo()", "Foo()"},
      {"new Foo().bar", "Foo().bar"},
      {"new Foo()(1)", "Foo()(1)"},
      {"/a\\x24$/", "\"a\\\\x24\\$\".toRegex()"},
      {"new Foo<T>(1)", "Foo<T>(1)"},
      {"new (class A {})", "(open class A {\n})"},
      {"x!", "x!!"},
      {"x as Foo", "x as Foo"},
      {"<Foo>x", "<Foo>x"},
      {"x as const", "x"},
      {"x satisfies Foo", "x satisfies Foo"},
      {"f<T>", "f<T>"},
      {"a ? b : c", "a ? b : c"},
      {"(a, b)", "(a, b)"},
      {"await x", "await(x)"},
      {"this.x", "this.x"},
      {"a[b]", "a[b]"},
      {"f(a, b)", "f(a, b)"},
      {"f<T>(a)", "f<T>(a)"},
      {"ZEKAndroid.getKotlinFunction(foo)", "::foo"},
      {"ZEKAndroidX.getKotlinFunction(foo)", "::foo"},
      {"ZEKAndroid.getKotlinFunction()", "ZEKAndroid.getKotlinFunction()"},
      {"(1.5).toFloat()", "(1.5).toFloat()"},
      {"-x", "-x"},
      {"- -x", "- -x"},
      {"-(-x)", "-(-x)"},
      {"+ +x", "+ +x"},
      {"- --x", "- --x"},
      {"!x", "!x"},
      {"x++", "x++"},
      {"--x", "--x"},
      {"(x: number): string => x", "fun(x: Number): String = x"},
      {"(a: number) => { return a; }", "fun(a: Number){\n    return a\n}\n"},
      {"async (x: number) => x + 1", "suspend { x: Number -> \n    x + 1\n}"},
      {"() => {}", "fun(){}"},
      {"function f(a: number): string { return a; }", "fun f(a: Number): String {\n    return a\n}\n"},
      {"async function (x: number) { return x; }", "suspend { x: Number -> \n    return x\n}"},
      {"function* g() {}", "fun* g() {}"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin_expr(c.src), c.want) << c.src;
}

TEST(KotlinExpressions, FloatLiterals) {
  codegen::kotlin::EmitterConfig floats;
  floats.float_literals = true;
  const Case cases[] = {
      {"(1.5).toFloat()", "1.5f"},
      {"(-2).toFloat()", "-2.0f"},
      {"(0x10).toFloat()", "16.0f"},
      {"(1e3).toFloat()", "1e3f"},
      {"(1).toFloat(2)", "(1).toFloat(2)"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin_expr(c.src, floats), c.want) << c.src;
}

TEST(KotlinExpressions, MinifiedSpacing) {
  codegen::kotlin::EmitterConfig minify;
  minify.minify = true;
  const Case cases[] = {
      {"a - -1", "a- -1"},
      {"a + b", "a+b"},
      {"a & b", "a and b"},
      {"a += 1", "a+=1"},
      {"a &= 1", "a &= 1"},
      {"a instanceof B", "a is B"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin_expr(c.src, minify), c.want) << c.src;
}

TEST(KotlinExpressions, TrailingLambdaAndIfExpression) {
  // A function marked Scope is written as Kotlin's trailing lambda; an if statement that
  // stands as an expression prints as Kotlin's if-else.
  auto text = print_module("run(function () { f(); });", {}, false, [](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
    auto& call = m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::CallExpr>();
    auto& fn = *call.args[0].expr->as<ast::FnExpr>().function;
    fn.decorators.push_back(ast::Decorator{SourceSpan(), ast::Box<ast::Expr>(ast::Ident{SourceSpan(), Atom("Scope"), false})});
  }).text;
  EXPECT_EQ(text, "run {\n    f()\n}\n");
}

}  // namespace
}  // namespace zek::kotlin_test
