// Expressions, calls and operand spacing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"

namespace zek::kotlin_test {
namespace codegen_kotlin_expressions_test {

// Checks how single expressions print as Kotlin by comparing the printer's whole output with
// expected text. Most tests walk a table of source and expected pairs through kotlin_expr, with
// the default settings or with one EmitterConfig flag turned on. The operator test instead prints
// small modules through print_module, which also gives the source-map entries, and checks where
// each operator's two ends landed. The last test changes the parsed tree before it is printed. The
// tests share only this pair type, so a new spelling usually needs just a new row.
struct Case {
  // An expression to print in most tables, but a bare operator in the operator test, which builds
  // its own program around it.
  const char* src;
  // Compared exactly, blanks and line breaks included. Where the print fails, this is the whole
  // error message, since the helper returns that in place of Kotlin text.
  const char* want;
};

TEST(KotlinExpressions, Table) {
  // In the two rows for holes in arrays, the reported column is the bracket's zero-based index
  // plus two: index 0 gives 1:2 and index 2 gives 1:4. It is therefore not a plain offset into the
  // row's source.
  const Case cases[] = {
      {"void 0", "Unit"},
      {"void f()", "f().let { Unit }"},
      {"typeof x", "ZEKAndroid.`typeof`(x)"},
      {"typeof (x)", "ZEKAndroid.`typeof`(x)"},
      // Unit's typeof is not the source's: the answer is written, after the operand's effects.
      {"typeof void 0", "\"undefined\""},
      {"typeof (void (0))", "\"undefined\""},
      {"typeof void f()", "f().let { \"undefined\" }"},
      {"typeof void (a + 1)", "(a + 1).let { \"undefined\" }"},
      {"a instanceof B", "a is B"},
      {"a ?? b", "a ?: b"},
      {"a & b", "a and b"},
      {"a | b ^ c", "a or (b xor c)"},
      {"a << 1 >> 2 >>> 3", "a shl 1 shr 2 ushr 3"},
      {"a === b !== c", "a === b !== c"},
      {"a ** 2", "Math.pow(a, 2)"},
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
      // An element of _zA cannot be left out.
      {"[1, ,]", "error: an array literal with a hole cannot be written as Kotlin (at <anon>:1:2)"},
      {"f([, 2])", "error: an array literal with a hole cannot be written as Kotlin (at <anon>:1:4)"},
      {"[\n  1,\n  2\n]", "_zA(\n    1,\n    2\n)"},
      {"new Foo(1, 2)", "Foo(1, 2)"},
      // An instance, as with an empty argument list.
      {"new Foo", "Foo()"},
      {"new Foo()", "Foo()"},
      {"new Foo().bar", "Foo().bar"},
      {"new Foo()(1)", "Foo()(1)"},
      {"/a\\x24$/", "\"a\\\\x24\\$\".toRegex()"},
      {"new Foo<T>(1)", "Foo<T>(1)"},
      {"new (class A {})", "(open class A {\n})"},
      {"x!", "x!!"},
      {"x as Foo", "x as Foo"},
      {"<Foo>x", "(x as Foo)"},
      {"-<Foo>x", "-(x as Foo)"},
      {"x as const", "x"},
      {"x satisfies Foo", "x"},
      {"x satisfies Foo as Bar", "x as Bar"},
      {"f<T>", "f<T>"},
      {"a ? b : c", "a ? b : c"},
      // A sequence read as a value: a run block whose value is the last step.
      {"(a, b)", "(run { a; b })"},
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

// Every binary operator in its Kotlin spelling, blanks around it, with the points of its
// source text's ends at the ends of what it became.
TEST(KotlinExpressions, EveryBinaryOperatorWithItsPoints) {
  const Case cases[] = {
      {"==", "=="}, {"!=", "!="},  {"===", "==="}, {"!==", "!=="}, {"<", "<"},           {"<=", "<="},
      {">", ">"},   {">=", ">="},  {"<<", "shl"},  {">>", "shr"},  {">>>", "ushr"},      {"+", "+"},
      {"-", "-"},   {"*", "*"},    {"/", "/"},     {"%", "%"},     {"|", "or"},          {"^", "xor"},
      {"&", "and"}, {"||", "||"},  {"&&", "&&"},   {"in", "in"},   {"instanceof", "is"},
      {"??", "?:"},
  };
  for (const auto& c : cases) {
    const std::string op = c.src, kt = c.want;
    // Alone, and in a chain whose operators follow one another.
    const Printed p = print_module("a " + op + " b;\nc " + op + " d " + op + " e;");
    // Stops the test on a mismatch, because the offsets searched for below mean nothing unless the
    // text has exactly this shape.
    ASSERT_EQ(p.text, "a " + kt + " b\nc " + kt + " d " + kt + " e\n") << op;
    std::vector<std::pair<size_t, size_t>> places;  // (source, text) offsets of each operator
    // Finds the three uses in step in both texts. Each search matches the blank before the
    // operator, and the +1 moves onto the operator itself, so the next search starts past that
    // blank and cannot find the same use again. For "<<" the source offsets are 2, 10 and 15, and
    // those of "shl" are 2, 10 and 16.
    for (size_t src_at = 0, text_at = 0; places.size() < 3;) {
      src_at = p.source.find(" " + op + " ", src_at) + 1;
      text_at = p.text.find(" " + kt + " ", text_at) + 1;
      places.emplace_back(src_at, text_at);
    }
    for (const auto& [src_at, text_at] : places) {
      // Entries hold positions counted from p.start, not from zero, so the offset within the
      // source has to be shifted.
      const uint32_t lo = p.start + static_cast<uint32_t>(src_at);
      // The end uses the length of the source spelling, while the output end below uses the Kotlin
      // one. For the first "instanceof" the source offsets are 2 and 12, but "is" spans 2 to 4.
      const uint32_t hi = lo + static_cast<uint32_t>(op.size());
      const auto has = [&](uint32_t pos, size_t offset) {
        // Both halves must match in one entry. Other entries may share the position or the offset,
        // so the order and number of entries are not checked.
        return std::ranges::any_of(p.entries, [&](const SourceMapEntry& e) { return e.pos == pos && e.offset == offset; });
      };
      EXPECT_TRUE(has(lo, text_at)) << op << " at " << text_at;
      EXPECT_TRUE(has(hi, text_at + kt.size())) << op << " at " << text_at;
    }
  }
}

TEST(KotlinExpressions, FloatLiterals) {
  codegen::kotlin::EmitterConfig floats;
  // Without this flag the call stays as written, as the same "(1.5).toFloat()" row in the first
  // table shows.
  floats.float_literals = true;
  // A whole number gains ".0", hex turns decimal (0x10 becomes 16.0f), and an exponent stays as it
  // is. A call with an argument is not folded.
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
  // Blanks go only where the tokens stay apart without them: "a- -1" keeps one so that no "--"
  // forms, and word operators keep both, since "aandb" would be one name. "&=" keeps its blanks
  // too, although "+=" loses them.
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
    // These casts rely on the exact shape of the source above: one expression statement that is a
    // call with a function as its first argument. Changing that source means changing this path.
    auto& call = m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::CallExpr>();
    // Taken by reference so that the decorator lands in the module being printed, not in a copy.
    auto& fn = *call.args[0].expr->as<ast::FnExpr>().function;
    // The mark is added to the tree because the source language has no syntax for a decorator on a
    // function expression. Its spans are default ones, as it comes from no source text.
    fn.decorators.push_back(ast::Decorator{SourceSpan(), ast::Box<ast::Expr>(ast::Ident{SourceSpan(), Atom("Scope"), false})});
  }).text;
  EXPECT_EQ(text, "run {\n    f()\n}\n");
}

}  // namespace
}  // namespace zek::kotlin_test
