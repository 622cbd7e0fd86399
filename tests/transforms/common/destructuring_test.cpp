/*
 * Checks how destructuring patterns in declarations, parameters and for loops turn into plain
 * bindings, and which shapes abort instead. Most cases parse a source text, run it through lower,
 * and compare the changed module with the parsed expectation or the abort message. Shapes that the
 * parser does not give are built by editing the tree between parse and lower. A separate table
 * checks the finder that only reports whether a pattern is present, and a last case repeats the
 * lowering to see that its result does not vary.
 */
#include <gtest/gtest.h>

#include "ast/debug.h"
#include "pass_test_support.h"
#include "transforms/base/fixer.h"
#include "transforms/base/helpers.h"
#include "transforms/common/destructuring.h"

namespace zek::transforms {
namespace transforms_common_destructuring_test {

using namespace zek::pass_test;

// Changes m in place in two steps. The folder rewrites the module's items first, and the fixer
// then walks the tree it has left, so the expected texts describe the module after both. The
// helpers and their scope are named locals, which keeps them alive until the function returns; a
// temporary scope would end before the folder ran.
void lower(ast::Module& m) {
  Helpers helpers(true);
  HelpersScope scope(helpers);
  DestructuringFolder folder(true, ast::TargetLanguage::Kotlin);
  folder.rewrite_module_items(m.body);
  auto fix = fixer(ast::TargetLanguage::Kotlin);
  visit::visit_mut_with(m, fix);
}

struct Case {
  const char* src;
  const char* want;
};

// The rows fix when a value is stored first. A plain name is read in place, so "const {a} = o"
// gives "o.a", but a call read more than once goes into a temporary: "[a, b] = f()" becomes "_f =
// f(), a = _f[0], b = _f[1]", and f still runs once. A default also needs its value twice, for the
// null test and for the result, hence "_o_a". Array literals are split element by element, with
// holes skipped. Parameters and loop heads take a "ref" that is unpacked at the top of the body,
// which turns an expression body into a block with a return.
TEST(DestructuringFolder, LowersPatterns) {
  HygieneHolder h;
  const Case cases[] = {
      {"const [a, b] = [1, 2];", "const a = 1, b = 2;"},
      {"const [a, ...r] = [1, 2, 3];", "const a = 1, r = [2, 3];"},
      {"const [a, , b] = [1, 2, 3];", "const a = 1, b = 3;"},
      {"const [a, , b] = xs;", "const a = xs[0], b = xs[2];"},
      {"const [a, b] = f();", "const _f = f(), a = _f[0], b = _f[1];"},
      {"const [a, ...r] = f();", "const _f = f(), a = _f[0], r = _f.slice(1);"},
      {"const {a} = o;", "const a = o.a;"},
      {"const {a} = o as T;", "const a = (o as T).a;"},
      {"const {a = 1, b} = o;", "const _o_a = o.a, a = _o_a == null ? 1 : _o_a, b = o.b;"},
      {"const {'k': a, 0: b, c: d, [e]: f} = o;", "const a = o['k'], b = o[0], d = o.c, f = o[e];"},
      // An empty object pattern binds nothing, but null and undefined still throw: the check is
      // a statement of its own, between the declarations around it.
      {"const {} = f(); const [] = g();", "_object_destructuring_empty(f()); const ref = g();"},
      {"let a = f(), {} = g(), b = h();", "let a = f(); _object_destructuring_empty(g()); let b = h();"},
      {"const {a: {}, b} = o;", "_object_destructuring_empty(o.a); const b = o.b;"},
      {"function f({}) { g(); }", "function f(ref) { _object_destructuring_empty(ref); g(); }"},
      {"for (const {} of xs) g();", "for (const ref of xs) { _object_destructuring_empty(ref); g(); }"},
      {"const {a: [b, c]} = o;", "const _o_a = o.a, b = _o_a[0], c = _o_a[1];"},
      {"const {a, b} = f();", "const _f = f(), a = _f.a, b = _f.b;"},
      {"const [a = 1] = xs;", "const tmp = xs[0], a = tmp == null ? 1 : tmp;"},
      {"let x = 1, [y] = z;", "let x = 1, y = z[0];"},
      {"function f({a}, [b], c = 1) { g(); }", "function f(ref, ref, c = 1) { let a = ref.a, b = ref[0]; g(); }"},
      {"function f({a}: T) {}", "function f(ref: T) { let a = ref.a; }"},
      {"const g = ({a}) => a;", "const g = (ref) => { let a = ref.a; return a; };"},
      {"for (const [k, v] of entries) use(k, v);", "for (const ref of entries) { let k = ref[0], v = ref[1]; use(k, v); }"},
      {"for (const {k} in o) { use(k); }", "for (const ref in o) { let k = ref.k; use(k); }"},
      {"const f = function ({a}) { return a; };", "const f = function (ref) { let a = ref.a; return a; };"},
      {"if (x) { const {a, b} = f(); }", "if (x) { const _f = f(), a = _f.a, b = _f.b; }"},
      {"export const {a, b} = f();", "var _f = f(); export const a = _f.a, b = _f.b;"},
      {"class C { constructor({a}) { g(a); } }", "class C { constructor(ref) { let a = ref.a; g(a); } }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower(m);
    expect_module(m, c.want, c.src);
  }
}

TEST(DestructuringFolder, Aborts) {
  HygieneHolder h;
  struct Row {
    const char* src;
    bool drop_init;  // the parser refuses a pattern without initializer; passes can build one
    bool jsx;
    const char* message;
  } rows[] = {
      {"let [a, b] = x;", true, false, "destructuring pattern binding requires initializer"},
      {"let {a, b} = x;", true, false, "destructuring pattern binding requires initializer"},
      {"const {a, ...r} = o;", false, false, "Object rest pattern should be removed by es2018::object_rest_spread pass"},
      {"const {a, b} = <div />;", false, true, "destructuring jsx"},
      {"const {a, b} = (<div />) as any;", false, true, "destructuring jsx"},
      {"const {a, b} = x ? {} : <div />;", false, true, "destructuring jsx"},
      {"const [[a]] = [,];", false, false, "destructuring pattern binding requires initializer"},
  };
  for (const auto& r : rows) {
    auto m = r.jsx ? parse_jsx(r.src) : parse(r.src);
    // This path goes to the first declarator of the first item, so a row with drop_init set has to
    // start with a variable declaration. The initializer is removed after parsing and before
    // lowering.
    if (r.drop_init) m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].init.reset();
    expect_abort([&] { lower(m); }, r.message, r.src);
  }
  // The conditional's alternate is only followed after a value-like consequent.
  auto m = parse_jsx("const {a, b} = x ? y : <div />;");
  // No text is compared here: the case holds if lower returns without aborting. With "x ? {} :
  // <div />" in the table above, the object literal lets the check reach the JSX; here the
  // consequent is the name y, so it does not.
  lower(m);
}

TEST(DestructuringFolder, RestShortcutFaults) {
  HygieneHolder h;
  // Shapes only a pass can build: a second rest element, an element after the rest.
  auto build = [](const char* src, bool second_rest) {
    auto m = parse(src);
    // arr refers into m, so the edits below change the module that is returned. For the source
    // used here they give [a, ...r, ...r] or [a, ...r, z].
    auto& arr = m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].name.as<ast::ArrayPat>();
    if (second_rest) arr.elems.push_back(arr.elems.back());
    else arr.elems.push_back(ast::Pat(ast::BindingIdent{ast::Ident{SourceSpan(), Atom("z"), false}, std::nullopt}));
    return m;
  };
  auto two = build("const [a, ...r] = [1, 2, 3, 4];", true);
  expect_abort([&] { lower(two); }, "two rest element?", "two rests");
  auto after = build("const [a, ...r] = [1, 2, 3, 4];", false);
  expect_abort([&] { lower(after); }, "pattern after rest element?", "element after rest");

  // A rest element or an expression as the whole declarator pattern.
  auto rest = parse("const x = o;");
  auto& d = rest.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0];
  ast::RestPat r;
  // The box takes the old pattern x before the next line replaces d.name with the rest pattern. In
  // the other order the rest would wrap itself instead of x.
  r.arg = ast::Box<ast::Pat>(d.name);
  d.name = ast::Pat(std::move(r));
  // The message is built before lower runs, while the tree still has the shape that the abort is
  // expected to print. Here it holds the pattern alone; the expression case below prints the whole
  // declarator.
  std::string want = "rest pattern should handled by array pattern handler: " + ast::debug_text(d.name);
  expect_abort([&] { lower(rest); }, want, "rest declarator");

  auto expr = parse("const x = o;");
  auto& e = expr.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0];
  e.name = ast::Pat(ast::Box<ast::Expr>(ast::Expr(ast::Ident{SourceSpan(), Atom("y"), false})));
  want = "not implemented: Pattern " + ast::debug_text(e);
  expect_abort([&] { lower(expr); }, want, "expression declarator");
}

// Patterns count in declarations and in the parameters of nested functions and arrows, but not in
// function types, where "{a}: T" binds nothing at run time. An object literal is no pattern
// either.
TEST(DestructuringPatFinder, FindsPatterns) {
  HygieneHolder h;
  struct Row {
    const char* src;
    bool found;
  } rows[] = {
      {"let a = 1;", false},          {"let [a] = x;", true},
      {"function f(a) {}", false},    {"function f() { return ({a}) => a; }", true},
      {"f(function ([x]) {});", true}, {"let a = { b: 1 };", false},
      {"type F = ({a}: T) => void;", false}, {"let f: ([a]: T) => void = g;", false},
  };
  for (const auto& r : rows) {
    auto m = parse(r.src);
    // A new finder for each row keeps a hit in one source from showing up in the next. Within a
    // row, one finder visits all the items, so found answers for the whole module.
    DestructuringPatFinder f;
    for (const auto& i : m.body) visit::visit_with(i, f);
    EXPECT_EQ(f.found, r.found) << r.src;
  }
}

TEST(DestructuringFolder, Deterministic) {
  expect_deterministic("const [a, b] = f(); export const {c, d = 2} = g(); function h({e}, [k]) { for (const [x] of y) {} }",
                       [](ast::Module& m) { lower(m); }, "destructuring");
}

}  // namespace
}  // namespace zek::transforms
