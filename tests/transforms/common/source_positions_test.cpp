#include <gtest/gtest.h>

#include "common/source_files.h"
#include "parser/entries.h"
#include "pass_test_support.h"
#include "transforms/common/class_members.h"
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

// Parsed from a file registered in `files`, so that positions resolve to lines and columns.
auto parse_registered(SourceFileMap& files, const char* src) {
  auto file = files.new_source_file(SourceName::anon(), src);
  EXPECT_TRUE(file.has_value());
  std::vector<parser::Error> errors;
  auto m = parser::parse_module_source(**file, parser::SourceSyntax::typescript().with_switch(1, true), 9, nullptr, errors);
  EXPECT_TRUE(m && errors.empty()) << src;
  return m;
}

std::string run(const char* src, TargetLanguage target, int times = 1, bool* first_override = nullptr) {
  SourceFileMap files;
  auto m = parse_registered(files, src);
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

// What the passes between the load and the print do to the classes, as far as the place of the
// position method goes: members they put first, accessors they fold into properties.
enum class Passes { None, ParamProps, MadeConstructor, Accessors };

// A constructor put first into each class without one, as a pass does for a subclass.
struct ConstructorMaker : visit::VisitMut {
  void visit_mut_class(ast::Class& n) override {
    visit::visit_mut_children_with(n, *this);
    for (const auto& m : n.body)
      if (m.is<ast::Box<ast::Constructor>>()) return;
    ast::Constructor made;
    made.key = ast::PropKey(ast::Ident{SourceSpan(), Atom("constructor"), false});
    made.body = ast::BlockStmt{};
    n.body.insert(n.body.begin(), ast::ClassMember(ast::Box<ast::Constructor>(std::move(made))));
  }
};

void run_passes(ast::List<ast::ModuleItem>& items, Passes passes) {
  switch (passes) {
    case Passes::None: return;
    case Passes::ParamProps: return lower_param_props(items);
    case Passes::MadeConstructor: {
      ConstructorMaker maker;
      for (auto& item : items) visit::visit_mut_with(item, maker);
      return;
    }
    case Passes::Accessors: return merge_accessor_props(items, false);
  }
}

// Puts each method late_position_method makes where it says, as a printer prints it.
struct LateMethodAdder : visit::VisitMut {
  const ClassPositions& positions;
  explicit LateMethodAdder(const ClassPositions& p) : positions(p) {}
  void visit_mut_decl(ast::Decl& n) override {
    if (auto* c = n.get_if<ast::ClassDecl>())
      if (auto made = late_position_method(positions, c->ident, *c->class_, TargetLanguage::Kotlin))
        c->class_->body.insert(c->class_->body.begin() + ptrdiff_t(made->first), std::move(made->second));
    visit::visit_mut_children_with(n, *this);
  }
};

// The module printed after the passes, its classes given their methods by the load (`late`
// false) or once the passes are done (`late`: twice, the second adding nothing).
std::string run_with_passes(const char* src, Passes passes, bool late) {
  SourceFileMap files;
  auto m = parse_registered(files, src);
  if (!m) return "";
  ClassPositions positions;
  inject_source_positions(m->body, "src/a.zek", files, TargetLanguage::Kotlin, late ? &positions : nullptr);
  run_passes(m->body, passes);
  if (late) {
    for (int i = 0; i < 2; ++i) {
      LateMethodAdder adder(positions);
      for (auto& item : m->body) visit::visit_mut_with(item, adder);
    }
  }
  return print(*m, false);
}

// Methods added once the passes are done stand where the load would have put them, and only
// in the classes the load would have given one.
TEST(SourcePositionInjector, MethodsAddedAfterThePasses) {
  HygieneHolder h;
  const struct {
    const char* name;
    Passes passes;
    const char* src;
  } cases[] = {
      {"members in order", Passes::None, "class A { x = 1; f() {} static s = 2; }"},
      {"empty class", Passes::None, "class A {}"},
      {"own method kept alone", Passes::None, "class A { __$getOriginalPosition() { return null; } x = 1; }"},
      {"app config", Passes::None, "class KivAppConfig { x = 1; }"},
      {"nested in a function", Passes::None, "function f() { class Inner { y = 2; } return 1; }"},
      {"nested in a method", Passes::None, "class A { m() { class B {} } }"},
      {"class expression", Passes::None, "const C = class { z = 3; };"},
      {"parameter properties first", Passes::ParamProps,
       "class A { x = 1; constructor(readonly a: number, private b: string) {} }"},
      {"parameter properties of a nested class", Passes::ParamProps,
       "function f() { class B { constructor(public c: number) {} } }"},
      {"constructor made first", Passes::MadeConstructor, "class B extends A { size(): number { return 1; } }"},
      {"constructor made in an empty class", Passes::MadeConstructor, "class B extends A {}"},
      {"own constructor kept in its place", Passes::MadeConstructor, "class A { x = 1; constructor() {} }"},
      {"accessor folded first", Passes::Accessors,
       "class A { get n(): number { return 1; } set n(v: number) {} m() {} }"},
      {"accessor folded after a property", Passes::Accessors, "class A { x = 1; get n(): number { return 1; } }"},
  };
  for (const auto& c : cases) {
    const std::string at_load = run_with_passes(c.src, c.passes, false);
    EXPECT_EQ(run_with_passes(c.src, c.passes, true), at_load) << c.name;
  }
}

}  // namespace
}  // namespace zek::transforms
