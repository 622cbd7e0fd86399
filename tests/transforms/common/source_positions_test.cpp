#include <gtest/gtest.h>

#include "common/source_files.h"
#include "parser/entries.h"
#include "pass_test_support.h"
#include "transforms/common/source_positions.h"

namespace zek::transforms {
namespace transforms_common_source_positions_test {

using namespace zek::pass_test;
using ast::TargetLanguage;

struct Case {
  const char* name;
  TargetLanguage target;
  const char* src;
  const char* want;
};

// Parsed from a registered file, so that positions resolve to lines and columns.
std::string run(const char* src, TargetLanguage target, int times = 1, bool* first_override = nullptr) {
  SourceFileMap files;
  auto file = files.new_source_file(SourceName::anon(), src);
  EXPECT_TRUE(file.has_value());
  std::vector<parser::Error> errors;
  auto m = parser::parse_module_source(**file, parser::SourceSyntax::typescript().with_switch(1, true), 9, nullptr, errors);
  EXPECT_TRUE(m && errors.empty()) << src;
  if (!m) return "";
  for (int i = 0; i < times; ++i) inject_source_positions(m->body, "src/a.zek", files, target);
  if (first_override) {
    const auto& cls = *m->body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_;
    *first_override = cls.body[0].as<ast::ClassMethod>().is_override;
  }
  return print(*m, false);
}

TEST(SourcePositionInjector, Declarations) {
  HygieneHolder h;
  const Case cases[] = {
      {"class on Kotlin", TargetLanguage::Kotlin, "class A {}",
       "class A implements IZEKSourceMap {\n    __$getOriginalPosition(): ZEKSourceMapPosition? {\n"
       "        return new ZEKSourceMapPosition(\"A\", \"src/a.zek\", 1, 7);\n    }\n}\n"},
      {"class on Swift", TargetLanguage::Swift, "\n  class A {}",
       "class A implements IZEKSourceMap {\n    __$getOriginalPosition(): ZEKSourceMapPosition? {\n"
       "        return new ZEKSourceMapPosition(\"A\", \"src/a.zek\", 2, 9);\n    }\n}\n"},
      {"subclass on Swift", TargetLanguage::Swift, "class B extends A {}", "class B extends A {\n}\n"},
      {"app config", TargetLanguage::Kotlin, "class KivAppConfig {}", "class KivAppConfig {\n}\n"},
      {"object type alias", TargetLanguage::Kotlin, "type P = { x: number }; type Q = string; interface I { y: string }",
       "type P = {\n    readonly __$originalPosition: ZEKSourceMapPosition<\"P\", \"src/a.zek\", 1, 6>;\n    x: number;\n};\n"
       "type Q = string;\ninterface I {\n    y: string;\n}\n"},
      {"JSON objects", TargetLanguage::Kotlin,
       "const o = { a: 1 } as ZEKJSONObject;\nconst p: ZEKJSONObject = { a: 1 };\nconst q = new ZEKJSONObject();\nconst r = { a: 1 };",
       "const o = {\n    __$originalPosition: new ZEKSourceMapPosition(\"o\", \"src/a.zek\", 1, 7),\n    a: 1\n} as ZEKJSONObject;\n"
       "const p: ZEKJSONObject = {\n    __$originalPosition: new ZEKSourceMapPosition(\"p\", \"src/a.zek\", 2, 7),\n    a: 1\n};\n"
       "const q = new ZEKJSONObject(new ZEKSourceMapPosition(\"q\", \"src/a.zek\", 3, 7));\nconst r = {\n    a: 1\n};\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.src, c.target), c.want) << c.name;
}

// The printer above writes no override mark: the method carries it on Kotlin only.
TEST(SourcePositionInjector, OverrideOnKotlin) {
  HygieneHolder h;
  bool kotlin = false, swift = true;
  run("class A {}", TargetLanguage::Kotlin, 1, &kotlin);
  run("class A {}", TargetLanguage::Swift, 1, &swift);
  EXPECT_TRUE(kotlin);
  EXPECT_FALSE(swift);
}

TEST(SourcePositionInjector, SecondRunAddsNothing) {
  HygieneHolder h;
  const char* src = "class A {} type P = { x: number }; const q = new ZEKJSONObject(); const o = { a: 1 } as ZEKJSONObject;";
  EXPECT_EQ(run(src, TargetLanguage::Kotlin, 2), run(src, TargetLanguage::Kotlin, 1));
}

}  // namespace
}  // namespace zek::transforms
