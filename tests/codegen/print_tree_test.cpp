// Printing trees that passes build (forms the parser never makes) and the points recorded.
#include <gtest/gtest.h>

#include "ast/span.h"
#include "common/diagnostics.h"
#include "print_support.h"
#include "visit/visitors.h"

namespace zek::codegen::testing {
namespace {

using namespace zek::ast;

// An object literal whose getter and setter of one key are joined in one item, as passes
// join them: both accessors are printed, separated like any two items.
TEST(PrintTree, GetterAndSetterItemPrintsBothAccessors) {
  for (bool minify : {false, true}) {
    PrintOptions opts;
    opts.minify = minify;
    ParsedSource parsed = parse_source("({ a: 1, get x() { return 1; }, set x(v) {}, b });", opts);
    ASSERT_TRUE(parsed.module) << parsed.errors;
    Expr& paren = *parsed.module->body[0].as<Stmt>().as<ExprStmt>().expr;
    ObjectLit& obj = paren.as<ParenExpr>().expr->as<ObjectLit>();
    ASSERT_EQ(obj.props.size(), 4u);
    GetterAndSetterProp both;
    both.key = obj.props[1].as<Box<Prop>>()->as<GetterProp>().key;
    both.getter = std::move(obj.props[1].as<Box<Prop>>()->as<GetterProp>());
    both.setter = std::move(obj.props[2].as<Box<Prop>>()->as<SetterProp>());
    *obj.props[1].as<Box<Prop>>() = Prop(std::move(both));
    obj.props.erase(obj.props.begin() + 2);
    Printed p = print_parsed(parsed, opts);
    EXPECT_EQ(p.text, minify ? "({a:1,get x(){return 1;},set x(v){},b});"
                             : "({\n    a: 1,\n    get x () {\n        return 1;\n    },\n    set x (v){},\n    b\n});\n");
  }
}

// Points land on the first character of the token they name, also for a literal that
// starts an indented line.
TEST(PrintTree, LiteralStartingALineIsRecordedAfterTheIndent) {
  PrintOptions opts;
  opts.source_map = true;
  ParsedSource parsed = parse_source("[\n1,\n'a'\n];", opts);
  ASSERT_TRUE(parsed.module) << parsed.errors;
  Printed p = print_parsed(parsed, opts);
  ASSERT_EQ(p.text, "[\n    1,\n    'a'\n];\n");
  // Source offsets 2 ("1") and 5 ("'a'") are positions 3 and 6 (the file starts at 1).
  bool saw_num = false, saw_str = false;
  for (const SourceMapPlace& e : resolve_source_map_places(p.text, p.entries)) {
    if (e.pos == 3) {
      EXPECT_EQ(e.line, 1u);
      EXPECT_EQ(e.column, 4u);
      saw_num = true;
    }
    if (e.pos == 6) {
      EXPECT_EQ(e.line, 2u);
      EXPECT_EQ(e.column, 4u);
      saw_str = true;
    }
  }
  EXPECT_TRUE(saw_num);
  EXPECT_TRUE(saw_str);
}

TEST(PrintTree, UnsupportedFormsAbortWithTheirMessage) {
  ParsedSource parsed = parse_source("import a, * as b from 'm';");
  ASSERT_TRUE(parsed.module) << parsed.errors;
  ImportDecl& imp = parsed.module->body[0].as<ModuleDecl>().as<ImportDecl>();
  ImportNamedSpecifier extra;
  extra.local = imp.specifiers[0].as<ImportDefaultSpecifier>().local;
  imp.specifiers.push_back(ImportSpec(std::move(extra)));
  try {
    print_parsed(parsed);
    FAIL() << "expected the print to abort";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), "assertion failed: n.specifiers.len() <= 2");
  }
}

// The module declarations of passes: a namespace with a dotted name nests its namespaces.
TEST(PrintTree, DottedNamespacePrintsItsNames) {
  ParsedSource parsed = parse_source("declare global { let x: number; }");
  ASSERT_TRUE(parsed.module) << parsed.errors;
  TsModuleDecl& global = *parsed.module->body[0].as<Stmt>().as<Decl>().as<Box<TsModuleDecl>>();
  TsModuleBlock block = std::move(global.body->as<TsModuleBlock>());
  TsNamespaceDecl inner;
  inner.id.sym = Atom("B");
  inner.body = Box<TsNamespaceContent>(TsNamespaceContent(std::move(block)));
  global.global = false;
  global.id = IdentOrStr(Ident{SourceSpan(), Atom("A"), false});
  global.body = TsNamespaceContent(std::move(inner));
  EXPECT_EQ(print_parsed(parsed).text, "declare module A.B {\n    let x: number;\n}\n");
}

}  // namespace
}  // namespace zek::codegen::testing

namespace zek::codegen::testing {
namespace {

TEST(PrintFrame, EmptyModulesAndCommentsPrintedOnce) {
  PrintOptions opts;
  opts.source_map = true;
  Printed empty = print_source("", opts);
  EXPECT_EQ(empty.text, "");
  EXPECT_TRUE(empty.entries.empty());

  ParsedSource parsed = parse_source("// c\nx();", opts);
  ASSERT_TRUE(parsed.module) << parsed.errors;
  EXPECT_EQ(print_parsed(parsed, opts).text, "// c\nx();\n");
  // The comments were taken from the store by the first print.
  EXPECT_EQ(print_parsed(parsed, opts).text, "x();\n");
}

TEST(PrintFrame, TrailingCommaKeptFromTheSource) {
  const struct {
    const char* src;
    const char* printed;
  } cases[] = {
      // The list's owner ends with "}" here, so the comma before it is seen.
      {"export { a, b, }", "export { a, b,  };\n"},
      {"export { a, b }", "export { a, b };\n"},
      // With a semicolon the owner ends with ";": the comma is not seen.
      {"export { a, b, };", "export { a, b };\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(print_text(c.src), c.printed) << c.src;
}

TEST(PrintFrame, AsciiOnlyEscapesNamesAndStrings) {
  PrintOptions opts;
  opts.ascii_only = true;
  EXPECT_EQ(print_text("let caf\xC3\xA9 = '\xE4\xB8\xAD';", opts), "let caf\\u00E9 = \"\\u4E2D\";\n");
  opts.ascii_only = false;
  EXPECT_EQ(print_text("let caf\xC3\xA9 = '\xE4\xB8\xAD';", opts), "let caf\xC3\xA9 = '\xE4\xB8\xAD';\n");
}

}  // namespace
}  // namespace zek::codegen::testing

namespace zek::codegen::testing {
namespace {

// A module that passes built may span far more than its text; the room reserved for its print
// stays bounded.
TEST(PrintFrame, ReservedRoomIsBoundedForAnySpan) {
  ParsedSource parsed = parse_source("x();");
  ASSERT_TRUE(parsed.module) << parsed.errors;
  parsed.module->span = SourceSpan(SourcePos(1), SourcePos(0xFFF00000u));
  std::string out;
  std::vector<SourceMapEntry> entries;
  ASSERT_TRUE(print_js_module(*parsed.module, out, &entries, parsed.files, nullptr).has_value());
  EXPECT_EQ(out, "x();\n");
  EXPECT_LT(out.capacity(), size_t(64) << 20);
  EXPECT_LT(entries.capacity() * sizeof(SourceMapEntry), size_t(128) << 20);
}

// Passes build their nodes without source positions: the tree prints as the parsed one
// does, also where an assignment's target is a pattern.
TEST(PrintTree, NodesWithoutPositionsPrintWhole) {
  struct DropSpans : visit::VisitMut {
    SourceSpan to;
    void visit_mut_span(SourceSpan& s) override { s = to; }
  };
  static const PrintCase cases[] = {
      {"[a, b] = [b, a];", "[a, b] = [\n    b,\n    a\n];\n", "[a,b]=[b,a];"},
      {"([a, b] = [b, a]);", "([a, b] = [\n    b,\n    a\n]);\n", "([a,b]=[b,a]);"},
      {"x = [a, b] = c;", "x = [a, b] = c;\n", "x=[a,b]=c;"},
      {"if (x) [a, b] = [b, a];", "if (x) [a, b] = [\n    b,\n    a\n];\n", "if(x)[a,b]=[b,a];"},
      {"f(); [a, b] = c;", "f();\n[a, b] = c;\n", "f();[a,b]=c;"},
      {"[a, ...b] = c;", "[a, ...b] = c;\n", "[a,...b]=c;"},
  };
  for (const PrintCase& c : cases) {
    for (SourceSpan to : {SourceSpan(), SourceSpan(SourcePos(SourcePos::kReservedStart), SourcePos(SourcePos::kReservedStart))})
    for (bool source_map : {false, true})
    for (bool minify : {false, true}) {
      PrintOptions opts;
      opts.minify = minify;
      opts.source_map = source_map;
      ParsedSource parsed = parse_source(c.src, opts);
      ASSERT_TRUE(parsed.module) << parsed.errors;
      DropSpans drop;
      drop.to = to;
      drop.visit_mut_module(*parsed.module);
      Printed p = print_parsed(parsed, opts);
      EXPECT_EQ(p.text, minify ? c.minified : c.normal) << c.src << " " << to.lo.value << (p.print_error ? *p.print_error : "");
    }
  }
}

}  // namespace
}  // namespace zek::codegen::testing
