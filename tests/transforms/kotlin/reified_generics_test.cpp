// Reified generics and type tokens, printed as Kotlin (inline fun <reified T>...), and as
// TypeScript where the labels and asserted function types are to be seen.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/reified_generics.h"
#include "transforms/toolkit/syntax_builders.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::kotlin_pass_test {
namespace {

void inline_reified_on(ast::Module& m) { kotlin::mark_reified_generics(m, true); }
void inline_reified_off(ast::Module& m) { kotlin::mark_reified_generics(m, false); }

TEST(ReifiedGenericMarker, InlineReifiedOn) {
  expect_table(
      {
          {"function f(x) { return x as T; }", "fun f(x) {\n    return x as T\n}\n"},
          {"function f<T>(x) { return x as T; }", "inline fun <reified T> f(x) {\n    val genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {\n    }.type\n    return ZEKObject.toGenericType<T>(x, genericTypeT)\n}\n"},
          {"function f<T>(x) { a(x as T); return x as T; }", "inline fun <reified T> f(x) {\n    val genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {\n    }.type\n    a(ZEKObject.toGenericType<T>(x, genericTypeT))\n    return ZEKObject.toGenericType<T>(x, genericTypeT)\n}\n"},
          // Token constants follow the order in which the casts are met.
          {"function f<T, U>(x) { a(x as U); return x as T; }", "inline fun <reified T, reified U> f(x) {\n    val genericTypeU = object : io.tarvex.zek.gson.reflect.TypeToken<U>() {\n    }.type\n    val genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {\n    }.type\n    a(ZEKObject.toGenericType<U>(x, genericTypeU))\n    return ZEKObject.toGenericType<T>(x, genericTypeT)\n}\n"},
          {"function f<T>(x) { return x as T | null; }", "inline fun <reified T> f(x) {\n    val genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {\n    }.type\n    return ZEKObject.toGenericType<T?>(x, genericTypeT)\n}\n"},
          {"function f<T>(x) { return x as Foo; }", "fun <T> f(x) {\n    return x as Foo\n}\n"},
          {"function f<T>(x) { return kiv_request<T>(x); }", "inline fun <reified T> f(x) {\n    return kiv_request<T>(x)\n}\n"},
          {"function f<T>(x) { return JSON.parse<T>(x); }", "inline fun <reified T> f(x) {\n    return JSON.parse<T>(x)\n}\n"},
          {"function f<T>(x) { return JSON.parse<Foo>(x); }", "fun <T> f(x) {\n    return JSON.parse<Foo>(x)\n}\n"},
          {"class C { m<T>(x) { return (x as T) as T; } }", "open class C {\n    inline fun <reified T> m(x) {\n        val genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {\n        }.type\n        return ZEKObject.toGenericType<T>((ZEKObject.toGenericType<T>(x, genericTypeT)), genericTypeT)\n    }\n}\n"},
          {"function f<T>(x) { function g<U>(y) { return y as U; } return g; }", "fun <T> f(x) {\n    fun <U> g(y) {\n        return y as U\n    }\n    return g\n}\n"},
          {"declare function f<T>(x): T;", ""},
      },
      inline_reified_on, kotlin_after);
}

// The parser keeps no decorators on function declarations: the keyword decorators an earlier
// pass would have left are put on the module's first function here.
ast::Function& first_function(ast::Module& m) {
  return *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function;
}
void with_keywords(ast::Module& m, std::initializer_list<const char*> words) {
  for (const char* w : words) first_function(m).decorators.push_back(toolkit::make_keyword_decorator(false, w));
}

TEST(ReifiedGenericMarker, InlineReifiedOff) {
  expect_table({{"function f<T>(x) { return x as T; }", "fun <T> f(x) {\n    return x as T\n}\n"}}, inline_reified_off, kotlin_after);
  expect_table(
      {
          {"function f<T>(x): T { return x as T; }", "inline fun <reified T> f(x): T {\n    val genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {\n    }.type\n    return ZEKObject.toGenericType<T>(x, genericTypeT)\n}\n"},
      },
      [](ast::Module& m) {
        with_keywords(m, {"inline", "reified"});
        inline_reified_off(m);
      },
      kotlin_after);
}

// Inside an inline function, arrows become function expressions; one passed as an argument
// is asserted to its function type when its parameters allow, and one with a return type
// gets a label that its returns leave.
TEST(ReifiedGenericMarker, InlineLambdasAreLabelled) {
  expect_table(
      {
          {"function f<T>(x) { a((p: number, q) => { return p; }); a(function (s: string): number { return 1; });"
           " a((...r) => 1); a(({ k }) => 2); a(([k]: number[]): number => { return k; }); }",
           "function f<T>(x) {\n    a(function(p: number, q) {\n        return p;\n    } as (p: number, q) => void);\n"
           "    a(function(s: string): number {\n        return ZEKAndroid.label(\"lambda\", 1);\n    } as (s: string) => number);\n"
           "    a(function(...r) {\n        return 1;\n    });\n    a(function({ k  }) {\n        return 2;\n    });\n"
           "    a(function([k]: number[]): number {\n        return ZEKAndroid.label(\"lambda1\", k);\n"
           "    } as (_arg0: number[]) => number);\n}\n"},
          // A labelled function's label stops at the functions inside it: an object method
          // with its own return type keeps its own label.
          {"function f<T>(x) { a(function (s: string): number { const o = { m(): number { return 3; } }; return 1; }); }",
           "function f<T>(x) {\n    a(function(s: string): number {\n        const o = {\n            m (): number {\n                return ZEKAndroid.label(\"lambda\", 3);\n            }\n        };\n"
           "        return ZEKAndroid.label(\"lambda1\", 1);\n    } as (s: string) => number);\n}\n"},
          {"function f(x) { a(() => 1); const g = (): number => { return 2; }; }", "function f(x) {\n    a(()=>1);\n    const g = (): number =>{\n        return 2;\n    };\n}\n"},
      },
      [](ast::Module& m) {
        with_keywords(m, {"inline"});
        inline_reified_on(m);
      },
      ts_after);
}

TEST(ReifiedGenericMarker, PrintedAsKotlin) {
  expect_table({{"function f<T>(x): T { return x as T; }", "inline fun <reified T> f(x): T {\n    val genericTypeT = object : io.tarvex.zek.gson.reflect.TypeToken<T>() {\n    }.type\n    return ZEKObject.toGenericType<T>(x, genericTypeT)\n}\n"}}, inline_reified_on, kotlin_after);
}

TEST(InstantiationTypeArgEraser, Table) {
  expect_table(
      {
          {"v = a instanceof Box<string>;", "v = a instanceof Box<unknown>;\n"},
          {"v = Box<string>;", "v = Box<string>;\n"},
          {"v = a + f<number>;", "v = a + f<unknown>;\n"},
      },
      kotlin::erase_instantiation_type_args, ts_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
