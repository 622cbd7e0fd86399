// The printer's questions about names, decorators, platform conditions, capture lists and the
// jumps of switch cases, asked of parsed snippets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "codegen/swift/emitter.h"
#include "common/source_files.h"
#include "parser/entries.h"

namespace zek::codegen::swift {
namespace {

using namespace zek::ast;

// The module parsed from `src` (TypeScript syntax with decorators).
struct Parsed {
  // Declared before `module`, so it is destroyed after the tree that was parsed from its sources.
  SourceFileMap files;
  std::optional<Module> module;
  explicit Parsed(std::string_view src) {
    auto file = files.new_source_file(SourceName::anon(), std::string(src));
    std::vector<parser::Error> errors;
    // The parser can hand back a module and still fill `errors`, so the check below wants a module
    // and an empty list. The null argument stands where a comment store would go: these tests ask
    // nothing about comments.
    auto m = parser::parse_module_source(**file, parser::SourceSyntax::typescript().with_switch(1, true), 9, nullptr,
                                         errors);
    EXPECT_TRUE(m && errors.empty()) << src;
    if (m) module = std::move(*m);
  }
  // Item i has to be a statement. An import is a ModuleDecl instead, which is why the import test
  // reads `module->body` itself.
  const Stmt& stmt(size_t i) const { return module->body[i].as<Stmt>(); }
  // Copies of the statements from item `from` on.
  List<Stmt> stmts(size_t from = 0) const {
    List<Stmt> out;
    // A `from` at or past the end gives an empty list.
    for (size_t i = from; i < module->body.size(); ++i) out.push_back(stmt(i));
    return out;
  }
  const Expr& expr(size_t i) const { return *stmt(i).as<ExprStmt>().expr; }
  // The decorators of the class declared by item i.
  const List<Decorator>& class_decorators(size_t i) const { return stmt(i).as<Decl>().as<ClassDecl>().class_->decorators; }
};

TEST(SwiftNames, ReservedWordsAndAccessLevels) {
  // The match is exact in case: "Type" and "Protocol" are reserved while "type" and "Class" are
  // not. "init" and "subscript" are absent here because their answer depends on the member's type,
  // which the next function takes.
  for (const char* w : {"class", "Type", "Protocol", "Self", "self", "protocol", "fallthrough", "dynamicType", "nil"})
    EXPECT_TRUE(is_swift_reserved_word(w)) << w;
  for (const char* w : {"init", "subscript", "type", "Int", "Class", "", "var_"}) EXPECT_FALSE(is_swift_reserved_word(w)) << w;

  // init and subscript name a member freely only when the member is a function.
  Parsed p("let a: () => void; let b: number; let c: ((x: number) => void) | null;");
  // The declared type of the i-th `let`, as a pointer into the tree that `p` holds.
  auto ann = [&](size_t i) {
    return p.stmt(i).as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().type_ann->get();
  };
  EXPECT_FALSE(is_swift_reserved_member_name("init", ann(0)));
  EXPECT_TRUE(is_swift_reserved_member_name("init", ann(1)));
  // A union of a function type and null still counts as a function, so an optional callback may be
  // named subscript.
  EXPECT_FALSE(is_swift_reserved_member_name("subscript", ann(2)));
  // Without an annotation nothing shows that the member is a function, so the name stays reserved.
  EXPECT_TRUE(is_swift_reserved_member_name("init", nullptr));
  // The exception is for init and subscript alone: "class" is reserved even for a member of
  // function type.
  EXPECT_TRUE(is_swift_reserved_member_name("class", ann(0)));
  EXPECT_FALSE(is_swift_reserved_member_name("value", nullptr));

  // Bindings take backquotes for words a program may bind; the road writes self, nil and the
  // like for Swift's own meaning, and contextual words need none.
  for (const char* w : {"extension", "guard", "init", "subscript", "where", "is", "as", "protocol"})
    EXPECT_TRUE(is_swift_keyword_binding_name(w)) << w;
  // This list differs from is_swift_reserved_word in both directions: "self", "nil" and "class"
  // are reserved there and get no backquotes here, while "init" is the reverse.
  for (const char* w : {"self", "Self", "nil", "super", "open", "Type", "value", "class", ""})
    EXPECT_FALSE(is_swift_keyword_binding_name(w)) << w;

  for (const char* w : {"open", "public", "internal", "fileprivate", "private"}) EXPECT_TRUE(is_swift_access_level(w));
  for (const char* w : {"Public", "protected", "final", ""}) EXPECT_FALSE(is_swift_access_level(w));
}

TEST(SwiftNames, MarkerDecorators) {
  Parsed p(
      "@struct @throws @required @optional @SerializedName('x') @keyword('final') @ZEKiOS.keyword('open') "
      "@Foo @Foo() @structs @SerializedName.x('y') class A {}");
  const auto& d = p.class_decorators(0);
  // An ASSERT, since the loops below index up to 10 and must not run on a shorter list.
  ASSERT_EQ(d.size(), 11u);
  for (size_t i = 0; i < 7; ++i) EXPECT_TRUE(is_swift_marker_decorator(d[i])) << i;
  // Items 7 to 10 are `@Foo`, `@Foo()`, `@structs` and `@SerializedName.x('y')`. The last two show
  // that a marker's name must match whole, and that a member of a marker is no marker, although
  // `ZEKiOS.keyword` at index 6 is one.
  for (size_t i = 7; i < 11; ++i) EXPECT_FALSE(is_swift_marker_decorator(d[i])) << i;
  EXPECT_TRUE(is_required_decorator(d[2]));
  EXPECT_FALSE(is_required_decorator(d[3]));
  EXPECT_TRUE(is_optional_decorator(d[3]));
}

TEST(SwiftNames, PlatformConditions) {
  Parsed p(
      "ZEKiOS.macros('DEBUG'); ZEKiOS.available('iOS 13'); ZEKiOS.unavailable('iOS 14'); ZEKiOS.available('a', 'b');"
      "ZEKiOS.available(`iOS`); ZEKiOS['available']('x'); Other.available('x'); ZEKiOS.other('x'); ZEKiOS.macros(x);");
  const auto t0 = platform_condition_call(p.expr(0));
  EXPECT_EQ(t0.kind, PlatformCondition::Macros);
  EXPECT_EQ(t0.text, "DEBUG");
  EXPECT_EQ(platform_condition_call(p.expr(1)).kind, PlatformCondition::Available);
  EXPECT_EQ(platform_condition_call(p.expr(1)).text, "iOS 13");
  EXPECT_EQ(platform_condition_call(p.expr(2)).kind, PlatformCondition::Unavailable);
  // Each of these misses one condition: two arguments, a template instead of a string literal, a
  // computed member, another object, an unknown method, and an identifier as the argument. The
  // index of a statement in the snippet is the index used here, so a new one belongs at the end.
  for (size_t i = 3; i < 9; ++i) EXPECT_EQ(platform_condition_call(p.expr(i)).kind, PlatformCondition::None) << i;
}

TEST(SwiftNames, ImplementationOnlyImports) {
  Parsed p(
      "import a from 'a' assert { type: 'implementationOnly' };"
      "import b from 'b' assert { type: 'json' };"
      "import c from 'c';"
      "import d from 'd' assert { 'type': 'implementationOnly' };");
  auto import_at = [&](size_t i) -> const ImportDecl& { return p.module->body[i].as<ModuleDecl>().as<ImportDecl>(); };
  EXPECT_TRUE(is_implementation_only_import(import_at(0)));
  EXPECT_FALSE(is_implementation_only_import(import_at(1)));
  EXPECT_FALSE(is_implementation_only_import(import_at(2)));
  // The key is written as a string here, and only the identifier form `type` is recognised, even
  // though the value is the right one.
  EXPECT_FALSE(is_implementation_only_import(import_at(3)));
}

TEST(SwiftNames, CaptureLists) {
  Parsed p("'[weak this]'; '[strong this]'; '[unowned a, weak this]'; f(); '[weak x]';");
  EXPECT_EQ(capture_list_statement(p.stmt(0)), std::optional<std::string_view>("[weak this]"));
  // Brackets alone do not make a capture list: `strong` is not one of the words that open an
  // entry.
  EXPECT_FALSE(capture_list_statement(p.stmt(1)));
  EXPECT_FALSE(capture_list_statement(p.stmt(3)));
  // The first marker's text, with this written as self.
  EXPECT_EQ(capture_list_text(p.stmts(1)), std::optional<std::string>("[unowned a, weak self]"));
  // The marker need not come first: the search passes over `f()` and finds the string after it.
  EXPECT_EQ(capture_list_text(p.stmts(3)), std::optional<std::string>("[weak x]"));
  EXPECT_FALSE(capture_list_text(List<Stmt>{}));

  // An entry gives a name only when weak or unowned is followed by one. In "[weak this, unowned a,
  // b, weak]" the bare `b` and the lone `weak` give nothing, which leaves self and a. Only the
  // first word after the keyword counts, so "weak b c" gives b, and text without the brackets
  // gives no names.
  const struct {
    const char* text;
    std::vector<std::string> names;
  } rows[] = {
      {"[weak this]", {"self"}},
      {"[weak this, unowned a, b, weak]", {"self", "a"}},
      {"[weak  a ]", {"a"}},
      {"[a]", {}},
      {"[weak]", {}},
      {"weak a", {}},
      {"[]", {}},
      {"[unowned self, weak b c]", {"self", "b"}},
  };
  for (const auto& r : rows) EXPECT_EQ(capture_list_names(r.text), r.names) << r.text;
}

// The guard line unwraps the captured names unless the body already reaches them through an
// optional chain (on `this` when self is captured).
TEST(SwiftNames, GuardNames) {
  // One captured name reached by an optional chain is enough to drop the whole guard: with a and b
  // captured, `a?.x` alone gives nullopt. Once self is captured only `this?.` counts, so `foo?.x`
  // still unwraps both self and foo. The search enters nested arrow functions, but a parenthesised
  // `(a)?.x` does not count as reaching a.
  const struct {
    const char* capture;
    const char* body;
    // nullopt means that no guard line is needed, which is also the answer when the list captures
    // nothing by weak or unowned.
    std::optional<std::vector<std::string>> want;
  } rows[] = {
      {"[weak self]", "this?.x;", std::nullopt},
      {"[weak self]", "this.x;", std::vector<std::string>{"self"}},
      {"[weak self]", "a?.x;", std::vector<std::string>{"self"}},
      {"[weak self]", "f(() => { g(this?.x); });", std::nullopt},
      {"[weak self, unowned foo]", "foo?.x;", std::vector<std::string>{"self", "foo"}},
      {"[weak a, weak b]", "c?.x;", std::vector<std::string>{"a", "b"}},
      {"[weak a, weak b]", "a?.x;", std::nullopt},
      {"[weak a, weak b]", "b?.[k];", std::nullopt},
      {"[weak a, weak b]", "(a)?.x;", std::vector<std::string>{"a", "b"}},
      {"[a]", "f();", std::nullopt},
  };
  for (const auto& r : rows) {
    Parsed p(r.body);
    EXPECT_EQ(guard_names_for_body(r.capture, p.stmts()), r.want) << r.capture << " " << r.body;
  }
}

// A case leaves when a return, break or throw stands anywhere in it, or a continue outside a
// loop of its own.
TEST(SwiftNames, CaseJumps) {
  // Break and continue differ on purpose in these rows: the break inside `while (a)` counts
  // although it only ends that inner loop, while the continue inside `for (;;)` does not.
  const struct {
    const char* body;
    bool jumps;
  } rows[] = {
      {"f();", false},
      {"return;", true},
      {"if (a) { f(); } else { throw e; }", true},
      {"for (;;) { continue; }", false},
      {"while (a) { if (b) break; }", true},
      {"continue;", true},
      {"l: { f(); }", false},
      {"try { f(); } finally { return; }", true},
      {"{ { { g(); } } }", false},
  };
  for (const auto& r : rows) {
    // The function makes `return` legal in the body and the outer loop does the same for
    // `continue`; without them those rows would not parse cleanly. The lines below walk down the
    // same nesting to the statements of the single case.
    Parsed p(std::string("function f() { for (;;) { switch (x) { case 1: ") + r.body + " } } }");
    const auto& fn = *p.stmt(0).as<Decl>().as<FnDecl>().function;
    const auto& loop = fn.body->stmts[0].as<ForStmt>();
    const auto& sw = loop.body->as<BlockStmt>().stmts[0].as<SwitchStmt>();
    EXPECT_EQ(stmts_contain_jump(sw.cases[0].cons), r.jumps) << r.body;
  }
}

}  // namespace
}  // namespace zek::codegen::swift
