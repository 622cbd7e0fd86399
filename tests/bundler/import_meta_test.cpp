// import.meta of a module becomes one declared object filled by the bundle's hook.
#include <gtest/gtest.h>

#include "bundler/import_meta.h"
#include "tests/support/pass_harness.h"
#include "transforms/toolkit/build.h"

namespace zek::bundler {
// File-local names in a namespace of the file's own: the tests compile in unity batches.
namespace bundler_import_meta_test {

using namespace zek::ast;
namespace tk = zek::toolkit;

// A hook with a chosen outcome that counts its calls, so a case can check both the printed object
// and how often the hook was asked.
class CountingHook final : public BundleHook {
 public:
  // Nothing and Error differ: an empty list is a success and still yields a declaration, an error
  // yields none.
  enum class Gives { Url, Nothing, Error };
  explicit CountingHook(Gives gives) : gives_(gives) {}
  mutable int calls = 0;
  std::expected<List<KeyValueProp>, ErrorChain> import_meta_props(SourceSpan span,
                                                                   const HookModuleInfo& info) const override {
    // Counted before the error return, so a failing call counts as one too.
    ++calls;
    if (gives_ == Gives::Error) return std::unexpected(ErrorChain::message("no meta"));
    List<KeyValueProp> props;
    // Nothing passes over this branch and returns the empty list, which prints as const importMeta
    // = {}.
    if (gives_ == Gives::Url)
      props.push_back(KeyValueProp{PropKey(tk::ident({.span = span, .name = Atom("url")})),
                                   tk::str_expr({.span = span, .value = Atom(info.file_name.display())})});
    return props;
  }

 private:
  Gives gives_;
};

// The use is replaced whether or not the hook succeeds; the declaration depends on its success.
// The hook is asked once per module that has a use: three uses give one call, and none gives zero.
TEST(ImportMeta, Inlining) {
  struct Case {
    const char* name;
    const char* src;
    CountingHook::Gives gives;
    // The declaration goes after leading directives and before the first other statement, so "use
    // strict" keeps its place and f() runs after importMeta is set.
    const char* want;
    int calls;
  };
  const Case cases[] = {
      {"a module without import.meta stays as it is", "const a = 1;\n", CountingHook::Gives::Url, "const a = 1;\n", 0},
      {"new.target is not touched", "function f() {\n    return new.target;\n}\n", CountingHook::Gives::Url,
       "function f() {\n    return new.target;\n}\n", 0},
      {"three uses, one declaration, one call of the hook",
       "const a = import.meta.url;\nconst b = import.meta.url;\nexport const c = () => import.meta.url;\n",
       CountingHook::Gives::Url,
       "const importMeta = {\n    url: \"m.zek\"\n};\nconst a = importMeta.url;\nconst b = importMeta.url;\n"
       "export const c = ()=>importMeta.url;\n",
       1},
      {"after the leading directives; a leading call is not skipped",
       "\"use strict\";\nf();\nconsole.log(import.meta);\n", CountingHook::Gives::Url,
       "\"use strict\";\nconst importMeta = {\n    url: \"m.zek\"\n};\nf();\nconsole.log(importMeta);\n", 1},
      {"no properties from the hook: an empty object", "console.log(import.meta);\n", CountingHook::Gives::Nothing,
       "const importMeta = {};\nconsole.log(importMeta);\n", 1},
      {"a failing hook leaves the uses without a declaration", "console.log(import.meta);\n",
       CountingHook::Gives::Error, "console.log(importMeta);\n", 1},
  };
  for (const Case& c : cases) {
    // Parsing, inlining and printing share one hygiene scope per case, so no context carries over
    // from case to case.
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(c.src, {.loose = true});
      // A new hook per case starts the count at zero.
      CountingHook hook(c.gives);
      // The hook reads the name given here through display(), which is where "m.zek" in the
      // expected url comes from.
      inline_import_meta(m, hook, HookModuleInfo{SourceName::custom("m.zek"), false});
      EXPECT_EQ(pass_test::print_module(m), c.want) << c.name;
      EXPECT_EQ(hook.calls, c.calls) << c.name;
    });
  }
}

}  // namespace bundler_import_meta_test
}  // namespace zek::bundler
