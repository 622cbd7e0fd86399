// Operands and the steps after them, in the shapes the expression parser reads without its
// general tests: identifier, literal and `this` operands, `.name` steps of chains, and the ends of
// operator loops, chains and assignments after an operand. Each source is checked against
// the shape and span of its expression statement and every error it records, fatal or
// recoverable, so that a shortcut which read a shape differently from the general steps
// (another tree, span, error or error position) shows here.
#include <gtest/gtest.h>

#include "ast/span.h"
#include "parser_expr_support.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

enum SyntaxKind { kTs, kTsx, kJs };

// The switch handles each enumerator; the return after it is reached only by a value outside the
// enum. A new enumerator without its own case would silently be parsed as TypeScript.
SourceSyntax syntax_of(SyntaxKind k) {
  switch (k) {
    case kTs: return ts_syntax();
    case kTsx: return tsx_syntax();
    case kJs: return SourceSyntax::plain();
  }
  return ts_syntax();
}

// One row type serves both the module and the script tables, so the same source can be given
// different expectations under each goal.
struct OperandCase {
  const char* src;
  SyntaxKind syntax;
  // The shape of the expression of the only statement, or nullptr where the source is not
  // one expression statement (or does not parse).
  const char* shape;
  // The end is exclusive and the closing semicolon is not counted: `x.y.z;` gives 0-5. Rows
  // without a shape leave this empty, because check() returns before it compares spans.
  const char* span;    // source offsets "lo-hi" of that expression
  // Entries are separated by spaces, each a name and its offsets. A leading `!` marks the error
  // that ended the parse, so such rows have no shape; errors without it can stand beside a
  // complete tree, as in `1 = a;` with TS2406@0-1.
  const char* errors;  // ParsedModule::error_summary()
};

// Failure messages then show the source text instead of the raw bytes of the struct.
void PrintTo(const OperandCase& c, std::ostream* os) { *os << c.src; }

// The expression of a body of one expression statement, or nullptr.
template <typename Item>
const ast::Expr* only_expr(const ast::List<Item>& body) {
  // An empty body and a body of several statements both give nullptr. That is how `a\n++b;` is
  // pinned: the line break keeps `++` from being read as a postfix operator, so there are two
  // statements and the row has no shape.
  if (body.size() != 1) return nullptr;
  const ast::Stmt* s = nullptr;
  // Script bodies hold statements directly, while module bodies hold items that may or may not be
  // statements. The test has to be `if constexpr`, so that the branch which asks an item for its
  // statement is not instantiated for a plain Stmt.
  if constexpr (std::is_same_v<Item, ast::Stmt>) {
    s = &body[0];
  } else {
    // An item that is not a statement, such as an import or export declaration, has no expression
    // to return.
    if (!body[0].template is<ast::Stmt>()) return nullptr;
    s = &body[0].template as<ast::Stmt>();
  }
  if (!s->is<ast::ExprStmt>()) return nullptr;
  return s->as<ast::ExprStmt>().expr.get();
}

// Errors are compared first and without stopping, so a row with a wrong tree still reports a
// difference in its errors as well.
void check(const OperandCase& c, const ast::Expr* e, const std::string& errors) {
  EXPECT_EQ(errors, c.errors);
  if (!c.shape) {
    // A row without a shape fails here only if the source gave a single expression and no error at
    // all. With errors present the tree is not looked at, since the comparison above has already
    // pinned them: `class A { x = arguments; }` is checked by its error alone.
    EXPECT_TRUE(!e || errors != "") << "expected no single expression statement";
    return;
  }
  // The assertion leaves check() at once, which keeps the dereferences below from running on a
  // null expression. The error text is printed because it usually says why there is no tree.
  ASSERT_NE(e, nullptr) << errors;
  EXPECT_EQ(shape(*e), c.shape);
  // The shape carries no positions, so a shortcut that built the right tree with a wrong start or
  // end would pass without this comparison.
  EXPECT_EQ(offsets(ast::span_of(*e)), c.span);
}

class OperandModules : public ::testing::TestWithParam<OperandCase> {};

TEST_P(OperandModules, ParseLikeTheGeneralSteps) {
  const OperandCase& c = GetParam();
  ParsedModule m = parse_module(c.src, syntax_of(c.syntax));
  // When there is no module to read, the expression is passed as nullptr and the row is decided by
  // its error text.
  check(c, m.module ? only_expr(m.module->body) : nullptr, m.error_summary());
}

INSTANTIATE_TEST_SUITE_P(Shapes, OperandModules, ::testing::ValuesIn(std::vector<OperandCase>{
    {"x;", kTs, "x", "0-1", ""},
    {"x.y.z;", kTs, "(. (. x y) z)", "0-5", ""},
    {"x?.y;", kTs, "(?(. x y))", "0-4", ""},
    {"x?.[0];", kTs, "(?([] x 0))", "0-6", ""},
    {"x?.(1);", kTs, "(?call x 1)", "0-6", ""},
    {"x[0];", kTs, "([] x 0)", "0-4", ""},
    {"x(1);", kTs, "(call x 1)", "0-4", ""},
    {"x.y(1).z;", kTs, "(. (call (. x y) 1) z)", "0-8", ""},
    {"x`t`;", kTs, "(tag x)", "0-4", "ZEKTaggedTpl@1-2"},
    {"x!;", kTs, "(! x)", "0-2", ""},
    {"x!.y;", kTs, "(. (! x) y)", "0-4", ""},
    {"x<T>(y);", kTs, "(call x<T> y)", "0-7", ""},
    {"x<T>;", kTs, "(inst x<T>)", "0-4", ""},
    {"x<T>.y;", kTs, "(. (inst x<T>) y)", "0-6", ""},
    {"x.y<T>;", kTs, "(inst (. x y)<T>)", "0-6", ""},
    {"x.y<T>(z);", kTs, "(call (. x y)<T> z)", "0-9", ""},
    {"x.#y;", kTs, "(. x #y)", "0-4", ""},
    {"class A { #y = 1; m() { return this.#y; } }", kTs, nullptr, "", ""},
    {"x => x;", kTs, "(=> [x] x)", "0-6", ""},
    {"x\n=> 1;", kTs, nullptr, "", "!TS1109@2-4"},
    {"(x);", kTs, "(paren x)", "0-3", ""},
    {"(x) => x;", kTs, "(=> [x] x)", "0-8", ""},
    {"'s'.length;", kTs, "(. 's' length)", "0-10", ""},
    {"1 .toFixed(2);", kTs, "(call (. 1 toFixed) 2)", "0-13", ""},
    {"'a'[0];", kTs, "([] 'a' 0)", "0-6", ""},
    {"1 + 2 * x;", kTs, "(+ 1 (* 2 x))", "0-9", ""},
    {"1(2);", kTs, "(call 1 2)", "0-4", ""},
    {"'a'`b`;", kTs, "(tag 'a')", "0-6", "ZEKTaggedTpl@3-4"},
    {"enum;", kTs, nullptr, "", "!TS1109@0-4"},
    {"(enum);", kTs, "(paren enum)", "0-6", "InvalidIdentInStrict@1-5"},
    {"implements + 1;", kTs, nullptr, "", "!TS1109@0-10"},
    {"let x = package;", kTs, nullptr, "", "!TS1109@8-15"},
    {"class A { x = arguments; }", kTs, nullptr, "", "ArgumentsInClassField@14-23"},
    {"super;", kTs, nullptr, "", "!InvalidSuper@5-6"},
    {"import;", kTs, nullptr, "", "!Expected@6-7"},
    {"super", kTs, nullptr, "", "!InvalidSuper@0-5"},
    {"import", kTs, nullptr, "", "!Expected@0-6"},
    {"x.", kTs, nullptr, "", "!Eof@2-2"},
    {"x?.", kTs, nullptr, "", "!Eof@3-3"},
    {"import.meta;", kTs, "import.meta", "0-11", ""},
    {"import(x);", kTs, "(call import x)", "0-9", ""},
    {"super.x;", kTs, "(. super x)", "0-7", ""},
    {"class A extends B { m() { return super.x; } }", kTs, nullptr, "", ""},
    {"<T>x;", kTs, "(<T> x)", "0-4", ""},
    {"<const>x;", kTs, "(as-const x)", "0-8", ""},
    {"a = 1;", kTs, "(= a 1)", "0-5", ""},
    {"a += 1;", kTs, "(+= a 1)", "0-6", ""},
    {"a.b = 1;", kTs, "(= (expr (. a b)) 1)", "0-7", ""},
    {"1 = a;", kTs, "(= (expr 1) a)", "0-5", "TS2406@0-1"},
    {"eval = 1;", kTs, "(= eval 1)", "0-8", "TS2406@0-4 TS1100@0-4"},
    // A name as the target of `=` takes a way of its own; what comes before and after it is
    // read and reported as with any other target.
    {"a = b = 1;", kTs, "(= a (= b 1))", "0-9", ""},
    {"a = {b = 1};", kTs, "(= a {b = 1})", "0-11", "AssignProperty@5-10"},
    {"({b = 1}, a = 2);", kTs, "(paren (, {b = 1} (= a 2)))", "0-16", "AssignProperty@2-7"},
    {"({b = 1} = a = 2);", kTs, "(paren (= {b = 1} (= a 2)))", "0-17", ""},
    {"a ?? b || c;", kTs, "(|| (?? a b) c)", "0-11", "NullishCoalescingWithLogicalOp@0-11"},
    {"a || b ?? c;", kTs, "(?? (|| a b) c)", "0-11", "NullishCoalescingWithLogicalOp@0-6"},
    {"a 'unterminated", kTs, nullptr, "", "!ExpectedSemiForExprStmt@2-15 UnterminatedStrLit@2-15"},
    {"a.b 'unterminated", kTs, nullptr, "", "!ExpectedSemiForExprStmt@4-17 UnterminatedStrLit@4-17"},
    {"'s' 'unterminated", kTs, nullptr, "", "!ExpectedSemiForExprStmt@4-17 UnterminatedStrLit@4-17"},
    {"a = 'unterminated", kTs, "(= a 'unterminated')", "0-17", "UnterminatedStrLit@4-17"},
    {"await;", kTs, "await", "0-5", "InvalidIdentInAsync@0-5"},
    {"async;", kTs, "async", "0-5", ""},
    {"async x => x;", kTs, "(async=> [x] x)", "0-12", ""},
    {"async (x) => x;", kTs, "(async=> [x] x)", "0-14", ""},
    {"a\n++b;", kTs, nullptr, "", ""},
    {"a++;", kTs, "(post++ a)", "0-3", ""},
    {"a.b--;", kTs, "(post-- (. a b))", "0-5", ""},
    {"a + ;", kTs, nullptr, "", "!TS1109@4-5"},
    {"+;", kTs, "(+ <invalid>)", "0-0", "TS1109@1-2"},
    {"a as T;", kTs, "(as a T)", "0-6", ""},
    {"a satisfies T;", kTs, "(satisfies a T)", "0-13", ""},
    {"a as const;", kTs, "(as-const a)", "0-10", ""},
    {"a\nas\nT;", kTs, nullptr, "", ""},
    {"a in b;", kTs, "(in a b)", "0-6", ""},
    {"a instanceof String;", kTs, "(instanceof a String)", "0-19", "ZEKInstanceof@0-19"},
    {"for (a in b);", kTs, nullptr, "", ""},
    {"for (x of y);", kTs, nullptr, "", ""},
    {"new a.b();", kTs, "(new (. a b))", "0-9", ""},
    {"new a.b;", kTs, "(new (. a b) noargs)", "0-7", ""},
    {"new.target;", kTs, "new.target", "0-10", "InvalidNewTarget@0-10"},
    {"function f() { return new.target; }", kTs, nullptr, "", ""},
    {"a ? b : c;", kTs, "(? a b c)", "0-9", ""},
    {"a ? b.c : d.e;", kTs, "(? a (. b c) (. d e))", "0-13", ""},
    {"a, b.c, 1;", kTs, "(, a (. b c) 1)", "0-9", ""},
    {"typeof a.b;", kTs, "(typeof (. a b))", "0-10", ""},
    {"delete a.b;", kTs, "(delete (. a b))", "0-10", ""},
    {"delete a;", kTs, "(delete a)", "0-8", "TS1102@7-8 TS2703@7-8"},
    {"void 0;", kTs, "(void 0)", "0-6", ""},
    {"!a.b;", kTs, "(! (. a b))", "0-4", ""},
    {"-1 .x;", kTs, "(- (. 1 x))", "0-5", ""},
    {"a ** b;", kTs, "(** a b)", "0-6", ""},
    {"-a ** b;", kTs, nullptr, "", "!UnaryInExp@3-5"},
    {"x.y.z = 1;", kTs, "(= (expr (. (. x y) z)) 1)", "0-9", ""},
    {"x.if.else;", kTs, "(. (. x if) else)", "0-9", ""},
    {"x.null;", kTs, "(. x null)", "0-6", ""},
    {"x.#y.z;", kTs, "(. (. x #y) z)", "0-6", ""},
    {"null.x;", kTs, "(. null x)", "0-6", ""},
    {"true;", kTs, "true", "0-4", ""},
    {"this.x;", kTs, "(. this x)", "0-6", ""},
    {"arguments;", kTs, "arguments", "0-9", ""},
    {"function* g() { yield x.y; }", kTs, nullptr, "", ""},
    {"async function f() { await x.y; }", kTs, nullptr, "", ""},
    {"f(a, b.c, 'd', 1);", kTs, "(call f a (. b c) 'd' 1)", "0-17", ""},
    {"x\n.y;", kTs, "(. x y)", "0-4", ""},
    {"x\n(y);", kTs, "(call x y)", "0-5", ""},
    {"x\n[0];", kTs, "([] x 0)", "0-5", ""},
    {"x /y/ z;", kTs, "(/ (/ x y) z)", "0-7", ""},
    {"x = /re/g.source;", kTs, "(= x (. /re/g source))", "0-16", ""},
    {"\"use strict\"; x.y;", kTs, nullptr, "", ""},
    {"let.x;", kTs, "(. let x)", "0-5", "InvalidIdentInStrict@0-3"},
    {"yield.x;", kTs, nullptr, "", "!TS1109@0-5"},
    {"static.x;", kTs, "(. static x)", "0-8", "InvalidIdentInStrict@0-6"},
    {"interface.x;", kTs, nullptr, "", "!TS1109@0-9"},
    {"public;", kTs, nullptr, "", "!TS1109@0-6"},
    // `this` read straight into its chain, like identifiers.
    {"this;", kTs, "this", "0-4", ""},
    {"this.x();", kTs, "(call (. this x))", "0-8", ""},
    {"this[0].y;", kTs, "(. ([] this 0) y)", "0-9", ""},
    {"this!.x;", kTs, "(. (! this) x)", "0-7", ""},
    {"this<T>();", kTs, "(call this<T>)", "0-9", ""},
    {"this++;", kTs, "(post++ this)", "0-6", "TS2406@0-4"},
    {"this = 1;", kTs, "(= (expr this) 1)", "0-8", "TS2406@0-4"},
    {"this += 1;", kTs, "(+= this 1)", "0-9", "TS2406@0-4"},
    {"this as T;", kTs, "(as this T)", "0-9", ""},
    {"this ? 1 : 2;", kTs, "(? this 1 2)", "0-12", ""},
    {"this => 1;", kTs, nullptr, "", "!ExpectedSemiForExprStmt@5-7"},
    {"this`t`;", kTs, "(tag this)", "0-7", "ZEKTaggedTpl@4-5"},
    // Operands ended by each token that no operator level continues with, and by the end of
    // the input; an arrow before such a token.
    {"x", kTs, "x", "0-1", ""},
    {"'s'", kTs, "'s'", "0-3", ""},
    {"this", kTs, "this", "0-4", ""},
    {"f(x, 1, 's', this);", kTs, "(call f x 1 's' this)", "0-18", ""},
    {"[x, 1, 's', this];", kTs, "[x,1,'s',this]", "0-17", ""},
    {"({a: x, b: 1, c: 's', d: this});", kTs, "(paren {a: x, b: 1, c: 's', d: this})", "0-31", ""},
    {"a ? x : 1;", kTs, "(? a x 1)", "0-9", ""},
    {"a ? 's' : this;", kTs, "(? a 's' this)", "0-14", ""},
    {"(x, 1);", kTs, "(paren (, x 1))", "0-6", ""},
    {"f(x => x, y => 1);", kTs, "(call f (=> [x] x) (=> [y] 1))", "0-17", ""},
    {"[() => {}, 1];", kTs, "[(=> [] {}),1]", "0-13", ""},
    {"a ? () => 1 : x => 2;", kTs, "(? a (=> [] 1) (=> [x] 2))", "0-20", ""},
    {"x => {}\n(1);", kTs, nullptr, "", ""},
    {"x => {}\n/re/;", kTs, nullptr, "", ""},
    {"f(x\n++y);", kTs, nullptr, "", "!Expected@4-6"},
    {"x.y;", kTsx, "(. x y)", "0-3", ""},
    {"<a>x</a>;", kTsx, "(jsx a attrs=0 children=1)", "0-8", ""},
    {"x < y;", kTsx, "(< x y)", "0-5", ""},
    {"<T,>(x) => x;", kTsx, "(=> <T> [x] x)", "0-12", ""},
    {"x.y;", kJs, "(. x y)", "0-3", ""},
    {"x < y;", kJs, "(< x y)", "0-5", ""},
    {"implements;", kJs, nullptr, "", "!TS1109@0-10"},
    {"enum.x;", kJs, nullptr, "", "!TS1109@0-4"},
    {"1..x;", kJs, "(. 1. x)", "0-4", ""},
    {"'a'.b.c;", kJs, "(. (. 'a' b) c)", "0-7", ""},
    {"a.b?.c(d);", kJs, "(call (?(. (. a b) c)) d)", "0-9", ""},
    {"x => x;", kJs, "(=> [x] x)", "0-6", ""},
    {"yield;", kJs, nullptr, "", "!TS1109@0-5"},
    {"await;", kJs, "await", "0-5", "InvalidIdentInAsync@0-5"},
    {"a\n=> b;", kJs, nullptr, "", "!TS1109@2-4"},
    {"x @;", kJs, nullptr, "", "!ExpectedSemiForExprStmt@2-3"},
    {"x #;", kJs, nullptr, "", "!ExpectedSemiForExprStmt@2-3"},
    {"x.#;", kJs, nullptr, "", "!ExpectedIdent@3-4"},
}));

// A separate fixture class is needed because the two suites call different entry points, although
// they share the row type and check().
class OperandScripts : public ::testing::TestWithParam<OperandCase> {};

// In scripts the words reserved in strict code are identifiers, and their reports wait for
// module code.
TEST_P(OperandScripts, ParseLikeTheGeneralSteps) {
  // The body of a script is a list of statements, so only_expr takes its other branch here; the
  // comparison is the same as for modules.
  const OperandCase& c = GetParam();
  ParsedScript s = parse_script(c.src, syntax_of(c.syntax));
  check(c, s.script ? only_expr(s.script->body) : nullptr, s.error_summary());
}

// These rows are best read against the module table. `implements + 1;` is fatal there with
// TS1109@0-10 and a plain addition here; `yield.x;` changes in the same way, and `let.x;` loses
// its InvalidIdentInStrict. `await` depends on its place as well as the goal: as a bare statement
// it is still an identifier but records TopLevelAwaitInScript@0-5, while inside parentheses it
// records nothing.
INSTANTIATE_TEST_SUITE_P(Shapes, OperandScripts, ::testing::ValuesIn(std::vector<OperandCase>{
    {"implements + 1;", kTs, "(+ implements 1)", "0-14", ""},
    {"package.x;", kTs, "(. package x)", "0-9", ""},
    {"x.y;", kTs, "(. x y)", "0-3", ""},
    {"await;", kTs, "await", "0-5", "TopLevelAwaitInScript@0-5"},
    {"(await);", kTs, "(paren await)", "0-7", ""},
    {"static;", kJs, "static", "0-6", ""},
    {"arguments = 1;", kJs, "(= arguments 1)", "0-13", ""},
    {"eval => 1;", kJs, "(=> [eval] 1)", "0-9", ""},
    {"yield.x;", kJs, "(. yield x)", "0-7", ""},
    {"let.x;", kJs, "(. let x)", "0-5", ""},
}));

}  // namespace
}  // namespace zek::parser::testing
