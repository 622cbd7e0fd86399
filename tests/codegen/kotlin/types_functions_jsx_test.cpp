// Types, functions and lambdas, decorators, JSX.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"

namespace zek::kotlin_test {
namespace {

struct Case {
  const char* src;
  const char* want;
};

// The type `type` as a variable's annotation.
std::string type_text(const char* type) {
  std::string text = kotlin(std::string("let x: ") + type + ";");
  const std::string head = "var x: ";
  if (!text.starts_with(head) || !text.ends_with("\n")) return text;
  return text.substr(head.size(), text.size() - head.size() - 1);
}

TEST(KotlinTypes, Table) {
  const Case cases[] = {
      {"number[]", "ZEKArray<Number>"},
      {"Array<number>", "Array<Number>"},
      {"string | null", "String | null"},
      {"never", "Any?"},
      // Anything where it stands alone; the star projection as an argument of a named type or
      // an array, where Kotlin has one.
      {"unknown", "Any?"},
      {"Map<string, unknown>", "Map<String, *>"},
      {"unknown[]", "ZEKArray<*>"},
      {"(x: unknown) => unknown", "(x: Any?) -> Any?"},
      {"void", "Unit"},
      {"object", "Any"},
      {"any", "Any"},
      {"boolean", "Boolean"},
      {"bigint", "bigint"},
      {"KotlinVarianceAnnotationOut<T>", "out T"},
      {"KotlinVarianceAnnotationIn<T, U>", "in T, U"},
      {"a.KotlinVarianceAnnotationOut<T>", "a.KotlinVarianceAnnotationOut<T>"},
      {"`a${T}b`", R"("""a${T}b""")"},
      {"``", R"("""""")"},
      // Kotlin's function types take no vararg parameter.
      {"(x: number, ...rest: string[]) => void",
       "error: a rest parameter in a function type cannot be written as Kotlin, whose function types take none; give the "
       "parameter an array type (at <anon>:1:20)"},
      {"(a: number) => string", "(a: Number) -> String"},
      {"new (x: number) => Foo", "new(x: Number) => Foo"},
      {"[a: string, number]", "ZEKArray<Any?>"},
      // Accessor signatures declare properties: a getter a val, a setter a var of its
      // parameter's type, and a pair one var.
      {"{ get g(): void; set s(v: number) }", "{\n    val g: Unit\n    var s: Number\n}"},
      {"{ set x(v: string); get x(): number; m(): void }", "{\n    var x: Number\n    fun m()\n}"},
      {"{ get x?(): number }", "{\n    val x: Number?\n}"},
      {"{}", "{\n}"},
      {"T[K]", "T[K]"},
      {"(A)", "(A)"},
      {"\"s\"", "String"},
      {"1", "Number"},
      {"true", "Boolean"},
      {"import(\"m\").T<U>", "import(\"m\").T<U>"},
      {"this", "this"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_text(c.src), c.want) << c.src;
}

// A keyword type is its Kotlin word with the points of its span's ends around it, whatever
// the word's length.
TEST(KotlinTypes, KeywordTypesCarryTheirSpansPoints) {
  const Case cases[] = {
      {"any", "Any"},         {"unknown", "Any?"},  {"number", "Number"}, {"object", "Any"},
      {"boolean", "Boolean"}, {"bigint", "bigint"}, {"string", "String"}, {"symbol", "symbol"},
      {"void", "Unit"},       {"undefined", "Nothing?"}, {"null", "null"},  {"never", "Any?"},
      {"intrinsic", "intrinsic"},
  };
  for (const auto& c : cases) {
    const std::string src = std::string("let x: ") + c.src + ";";
    const Printed p = print_module(src);
    const std::string want = std::string("var x: ") + c.want + "\n";
    ASSERT_EQ(p.text, want) << c.src;
    const uint32_t lo = p.start + 7;
    const uint32_t hi = lo + static_cast<uint32_t>(std::string_view(c.src).size());
    const uint32_t at = 7;
    const uint32_t end = at + static_cast<uint32_t>(std::string_view(c.want).size());
    bool lo_seen = false, hi_seen = false;
    for (const auto& e : p.entries) {
      lo_seen = lo_seen || (e.pos == lo && e.offset == at);
      hi_seen = hi_seen || (e.pos == hi && e.offset == end);
    }
    EXPECT_TRUE(lo_seen && hi_seen) << c.src;
  }
}

// Keyword types where other points stand close by (list members, type arguments, parameters,
// results, function types): each word still has its span's points at its ends, and no point
// repeats the one before it.
TEST(KotlinTypes, KeywordTypesAmongOtherPoints) {
  struct KCase {
    const char* src;
    const char* want;
    // The keyword types in the order written, as (source word, Kotlin word).
    std::vector<std::pair<std::string_view, std::string_view>> words;
  };
  const KCase cases[] = {
      {"let x: number | string = f<boolean>(a.b.c);", "var x: Number | String = f<Boolean>(a.b.c)\n",
       {{"number", "Number"}, {"string", "String"}, {"boolean", "Boolean"}}},
      {"let t: [number, number] = u;", "var t: ZEKArray<Number> = u\n", {{"number", "Number"}}},
      {"function f(a: number, b: any): boolean | void {}", "fun f(a: Number, b: Any): Boolean | Unit {}\n",
       {{"number", "Number"}, {"any", "Any"}, {"boolean", "Boolean"}, {"void", "Unit"}}},
      {"let g: (a: string) => number = h;", "var g: (a: String) -> Number = h\n", {{"string", "String"}, {"number", "Number"}}},
      {"let m: Map<string, Map<number, object>> = n;", "var m: Map<String, Map<Number, Any>> = n\n",
       {{"string", "String"}, {"number", "Number"}, {"object", "Any"}}},
  };
  for (const auto& c : cases) {
    const Printed p = print_module(c.src);
    ASSERT_EQ(p.text, c.want) << c.src;
    auto has = [&](uint32_t pos, size_t offset) {
      return std::ranges::any_of(p.entries, [&](const SourceMapEntry& e) { return e.pos == pos && e.offset == offset; });
    };
    size_t in_src = 0, in_out = 0;
    for (const auto& [ts, kt] : c.words) {
      in_src = p.source.find(ts, in_src);
      in_out = p.text.find(kt, in_out);
      ASSERT_NE(in_src, std::string::npos) << c.src;
      ASSERT_NE(in_out, std::string::npos) << c.src;
      const uint32_t lo = p.start + static_cast<uint32_t>(in_src);
      EXPECT_TRUE(has(lo, in_out)) << c.src << ": " << ts;
      EXPECT_TRUE(has(lo + static_cast<uint32_t>(ts.size()), in_out + kt.size())) << c.src << ": " << ts;
      in_src += ts.size();
      in_out += kt.size();
    }
    for (size_t i = 1; i < p.entries.size(); ++i) EXPECT_FALSE(p.entries[i] == p.entries[i - 1]) << c.src;
  }
}

TEST(KotlinTypes, TypeParameters) {
  const Case cases[] = {
      {"function f<T = string>() {}", "fun <T> f() {}\n"},
      {"function f<T extends Foo>() {}", "fun <T : Foo> f() {}\n"},
      {"class A<T> extends B<T> {}", "open class A<T> : B<T> {\n}\n"},
      {"function f(x: asserts) {}", "fun f(x: asserts) {}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinFunctions, LambdasAndDecorators) {
  const Case cases[] = {
      // An async arrow is a lambda; an arrow without parameters opens with a lone brace.
      {"x = async () => { f(); };", "x = suspend {\n    f()\n}\n"},
      {"x = async (a: number, b) => a;", "x = suspend { a: Number, b -> \n    a\n}\n"},
      {"x = async () => {};", "x = suspend {\n}\n"},
      {"x = function (a) { return a; };", "x = fun(a) {\n    return a\n}\n"},
      {"x = async function named() {};", "x = suspend {\n}\n"},
      {"class A { m(@by(x) @Ann a: number) {} }", "open class A {\n    open fun m(@Ann\n    a: Number) {}\n}\n"},
      {"class A { m(@Ann({ a: 1 }) a: number) {} }", "open class A {\n    open fun m(@Ann( a = 1 )\n    a: Number) {}\n}\n"},
      {"@Overload class A {}", "@Overload\nopen class A {\n}\n"},
      {"@Rename(1) @throws @ZEKUnionTypeObject class A {}", "open class A {\n}\n"},
      {"@withType class A {}", "@withType\nopen class A {\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinFunctions, LambdasInsideInlineFunctions) {
  // In the body of an inline function every function expression and arrow is a lambda.
  auto text = print_module("@keyword(\"inline\") class D {}\nfunction f() { g(function (a) { return a; }, (b) => b); }", {}, false,
                           [](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
                             auto decs = std::move(m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_->decorators);
                             m.body.erase(m.body.begin());
                             m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function->decorators = std::move(decs);
                           }).text;
  EXPECT_EQ(text, "inline fun f() {\n    g({ a -> \n        return a\n    }, { b -> \n        b\n    })\n}\n");
}

TEST(KotlinJsx, Table) {
  const Case cases[] = {
      {"<A/>", "<A/>"},
      {"<A a=\"s\" b={x}></A>", "<A a=\"s\" b={x}></A>"},
      {"<svg xlink:href=\"u\"/>", "<svg xlink:href=\"u\"/>"},
      {"<a.b.c/>", "<a.b.c/>"},
      {"<A>{}</A>", "<A>{}</A>"},
      {"<A>text\n more</A>", "<A>text\n more</A>"},
      {"<A {...p}/>", "<A {...p}/>"},
      {"<><B/>t</>", "<><B/>t</>"},
      {"<A b=<C/>/>", "<A b=<C/>/>"},
      {"<A>{...xs}</A>", "<A>{...xs}</A>"},
      {"<A>a &amp; b</A>", "<A>a & b</A>"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin_expr(c.src, {}, true), c.want) << c.src;
}

}  // namespace
}  // namespace zek::kotlin_test
