/*
 * Parses small programs, runs one of two passes over the module body and compares the outcome with
 * a wanted program. The first pass filters decorators by the target's namespace and strips that
 * namespace from the ones it keeps; the second writes in missing generic arguments. Both tables
 * share one row type, whose flag picks the target. Each test sets up its HygieneHolder before the
 * first parse and keeps it until the end.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/availability_attrs.h"
#include "transforms/common/generic_args.h"

namespace zek::transforms {
namespace transforms_common_availability_attrs_test {

using namespace zek::ast;
using namespace zek::pass_test;

// A row that leaves out the fourth value runs for the other target: ZEKAndroid in the first test,
// Kotlin in the second.
struct Case {
  const char* name;
  const char* src;
  const char* want;
  bool swift = false;
};

// Removal is not limited to the namespaces of the two targets: in the plain decorators row
// `@ZEKOther.y` goes as well, while `@ZE.x` and `@a.b()` stay as written.
TEST(AvailabilityAttrRewriter, KeepsTheTargetsDecorators) {
  HygieneHolder h;
  const Case cases[] = {
      {"other target's decorator goes", "@ZEKiOS.available('13', '*') @ZEKAndroid.Suppress('x') class C {}",
       "@Suppress('x') class C {}"},
      {"bare member", "class C { @ZEKAndroid.JvmStatic @ZEKiOS.objc m() {} }", "class C { @JvmStatic m() {} }"},
      {"plain decorators stay", "@foo() @bar @ZE.x @a.b() @ZEKOther.y class C {}", "@foo() @bar @ZE.x @a.b() class C {}"},
      {"parameters and members",
       "class C { m(@ZEKAndroid.Nullable @ZEKiOS.escaping a) {} @ZEKAndroid.Volatile p = 1; }",
       "class C { m(@Nullable a) {} @Volatile p = 1; }"},
      {"nested classes", "function f() { @ZEKiOS.objc class D {} return D; }", "function f() { class D {} return D; }"},
      // A parameter property and an auto accessor keep every decorator, rewriting only the
      // target's own; a plain constructor parameter is filtered like any other.
      {"parameter properties and auto accessors",
       "class C { constructor(@ZEKiOS.escaping @ZEKAndroid.Nullable public a, @ZEKiOS.escaping b) {} "
       "@ZEKiOS.objc @ZEKAndroid.Volatile accessor c = 1; }",
       "class C { constructor(@ZEKiOS.escaping @Nullable public a, b) {} @ZEKiOS.objc @Volatile accessor c = 1; }"},
      {"class and function expressions",
       "x = @ZEKiOS.objc class {}; y = function (@ZEKiOS.escaping p) {};", "x = class {}; y = function (p) {};"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rewrite_availability_attrs(m.body, c.swift ? "ZEKiOS" : "ZEKAndroid");
    expect_module(m, c.want, c.name);
  }
  // On Swift the arguments of available become bare names, printed as they are.
  auto m = parse("@ZEKiOS.available('13', '*', v) @ZEKAndroid.JvmStatic class C {}");
  // With ZEKiOS as the target, `'13'` and `'*'` lose their quotes, `v` stays a name and the
  // ZEKAndroid decorator is dropped. The result is compared as printed text because a bare `*`
  // argument could not be parsed back from source.
  rewrite_availability_attrs(m.body, "ZEKiOS");
  expect_printed(m, "@available(13, *, v)\nclass C {\n}\n", "swift available");
}

// Each type name is completed by itself: `Map<string, Set>` keeps its two arguments and only the
// inner `Set` gains `<unknown>`. A qualified `a.Map` and an unlisted name such as `User` get
// nothing, and `getAndroidView` is completed only when called on a receiver.
TEST(AndroidViewRewriter, CompletesGenericArguments) {
  HygieneHolder h;
  const Case cases[] = {
      {"bare types", "let m: Map; let s: Set; let a: Array; let f: Function; let u: User;",
       "let m: Map<unknown, unknown>; let s: Set<unknown>; let a: Array<unknown>; let f: Function<unknown>; let u: User;"},
      {"swift keyword", "let m: Map; let f: Function;", "let m: Map<any, any>; let f: Function<any>;", true},
      {"written arguments kept, nested completed", "let m: Map<string, Set>; let q: a.Map;",
       "let m: Map<string, Set<unknown>>; let q: a.Map;"},
      {"instanceof", "x instanceof Map; y instanceof Array; z instanceof a.B; w instanceof Foo;",
       "x instanceof Map<unknown, unknown>; y instanceof Array<unknown>; z instanceof a.B; w instanceof Foo;"},
      {"instanceof on swift", "x instanceof Set;", "x instanceof Set<any>;", true},
      {"getAndroidView", "el.getAndroidView(); el?.getAndroidView(); el.getAndroidView<V>(); getAndroidView();",
       "el.getAndroidView<android.view.View>(); el?.getAndroidView<android.view.View>(); el.getAndroidView<V>(); getAndroidView();"},
      {"no view argument on swift", "el.getAndroidView();", "el.getAndroidView();", true},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    complete_generic_args(m.body, c.swift ? TargetLanguage::Swift : TargetLanguage::Kotlin);
    expect_module(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
