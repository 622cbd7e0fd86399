/*
 * Exercises the two lowerings for object spread in literals and object rest in patterns, mostly by
 * comparing the rewritten module with expected text. The local wrappers spread and rest choose the
 * options and start each lowering. Both record the helpers their output calls in the Helpers
 * record that a HelpersScope makes current, so the scope has to exist before a lowering runs.
 * Later tests inspect those marks directly and then inject the helper functions that they select.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "pass_test_support.h"
#include "transforms/base/helpers.h"
#include "transforms/common/object_rest_spread.h"

namespace zek::transforms {
namespace transforms_common_object_rest_spread_test {

using namespace zek::pass_test;

// `src` also serves as the failure label. `want` is usually a whole module, but the injection test
// searches for it as a fragment of the printed text.
struct Case {
  const char* src;
  const char* want;
};

// Default options give ZEKJSONObject.assign calls; the tests that expect helper calls pass their
// own options.
void spread(ast::Module& m, ObjectRestSpreadOptions o = {}) { lower_object_spread(o, m.body); }

// Neighbouring plain properties share one object argument, and arguments keep source order so that
// later values still win. A literal that begins with a spread gets a fresh {} as its first
// argument; without it, assign would write into the spread object itself. Literals without a
// spread are untouched.
TEST(ObjectSpreadLowering, AssignCalls) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  const Case cases[] = {
      {"x = {...a};", "x = ZEKJSONObject.assign({}, a);"},
      {"x = {x: 1, ...a, y: 2};", "x = ZEKJSONObject.assign({x: 1}, a, {y: 2});"},
      {"x = {...a, ...b};", "x = ZEKJSONObject.assign({}, a, b);"},
      {"x = {...a, x, ...b};", "x = ZEKJSONObject.assign({}, a, {x}, b);"},
      {"x = {a: 1};", "x = {a: 1};"},
      {"x = {...f(), ...null};", "x = ZEKJSONObject.assign({}, f(), null);"},
      {"x = {a: {...b}, ...c};", "x = ZEKJSONObject.assign({a: ZEKJSONObject.assign({}, b)}, c);"},
      {"export default {...a}; class C { p = {...b}; }",
       "export default ZEKJSONObject.assign({}, a); class C { p = ZEKJSONObject.assign({}, b); }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    spread(m);
    expect_module(m, c.want, c.src);
  }
}

// Properties before the first spread become the target of _object_spread, and those after a spread
// are added by _object_spread_props around the result so far. For {...a, b, ...c, d} that gives
// four nested calls, innermost first: spread a, add b, spread c, add d. Adjacent spreads share one
// call.
TEST(ObjectSpreadLowering, NestedHelperCalls) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  const Case cases[] = {
      {"x = {a, ...x, b};", "x = _object_spread_props(_object_spread({a}, x), {b});"},
      {"x = {...a};", "x = _object_spread({}, a);"},
      {"x = {...a, ...b};", "x = _object_spread({}, a, b);"},
      {"x = {...a, b, ...c, d};", "x = _object_spread_props(_object_spread(_object_spread_props(_object_spread({}, a), {b}), c), {d});"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    spread(m, ObjectRestSpreadOptions{true, false, false});
    expect_module(m, c.want, c.src);
  }
}

// `loose` chooses between _object_without_properties_loose and _object_without_properties; the
// other two options stay on.
void rest(ast::Module& m, bool loose = true) { ObjectRestLowering::run(ObjectRestSpreadOptions{loose, true, true}, m); }

// The value being destructured is read several times in the output, so anything with effects is
// stored first: f() goes into _f and a computed key k() into _k, each evaluated once. A plain name
// such as o is read directly. Excluded keys are listed as strings, so the numeric key 1 becomes
// '1', and a nested rest reads its own path, such as o.a.
TEST(ObjectRestLowering, Lowers) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  // Patterns in parameters, loop heads and catch clauses cannot hold the extra declarations, so a
  // temporary takes their place and the body starts by destructuring it. An arrow with an
  // expression body gains a block and a return for this. A rest assignment becomes a sequence
  // ending in _o, which keeps the value of the assignment expression. Patterns inside function
  // types are left alone.
  const Case cases[] = {
      {"const {a, ...rest} = obj;", "const {a} = obj, rest = _object_without_properties_loose(obj, ['a']);"},
      {"const {...r} = o;", "const r = ZEKJSONObject.assign({}, _object_destructuring_empty(o));"},
      {"const {a, ...r} = f();", "const _f = f(), {a} = _f, r = _object_without_properties_loose(_f, ['a']);"},
      {"const {1: one, 'b-c': bc, d = 2, ...r} = o;",
       "const {1: one, 'b-c': bc, d = 2} = o, r = _object_without_properties_loose(o, ['1', 'b-c', 'd']);"},
      // A string key that is no identifier name is read computed.
      {"const {'b-c': {x, ...y}, 'd': {z, ...w}} = o;",
       "const {'b-c': {x}, 'd': {z}} = o, y = _object_without_properties_loose(o['b-c'], ['x']), "
       "w = _object_without_properties_loose(o.d, ['z']);"},
      {"const {[k()]: v, ...r} = o;",
       "const _k = k(), {[_k]: v} = o, r = _object_without_properties_loose(o, [_k].map(_to_property_key));"},
      {"const {a: {b, ...inner}, ...outer} = o;",
       "const {a: {b}} = o, inner = _object_without_properties_loose(o.a, ['b']), "
       "outer = _object_without_properties_loose(o, ['a']);"},
      {"const {a: {...inner}, ...outer} = o;",
       "const inner = ZEKJSONObject.assign({}, _object_destructuring_empty(o.a)), "
       "outer = _object_without_properties_loose(o, ['a']);"},
      {"const [{a, ...r}] = arr;", "const [{a}] = arr, r = _object_without_properties_loose(arr[0], ['a']);"},
      {"let x; ({a, ...r} = o);",
       "let x; var _o; (_o = o, r = _object_without_properties_loose(_o, ['a']), {a} = _o, _o);"},
      {"function f({a, ...rest}) { body(); }",
       "function f(_param) { var {a} = _param, rest = _object_without_properties_loose(_param, ['a']); body(); }"},
      {"function f(x, {a}) { const {b, ...c} = x; }",
       "function f(x, {a}) { const {b} = x, c = _object_without_properties_loose(x, ['b']); }"},
      {"const g = ({a, ...r}) => r;",
       "const g = (_param) => { var {a} = _param, r = _object_without_properties_loose(_param, ['a']); return r; };"},
      {"for (const {a, ...r} of xs) use(r);",
       "for (const _ref of xs) { const {a} = _ref, r = _object_without_properties_loose(_ref, ['a']); use(r); }"},
      {"try {} catch ({a, ...r}) { use(r); }",
       "try {} catch (_ref) { let {a} = _ref, r = _object_without_properties_loose(_ref, ['a']); use(r); }"},
      {"class C { constructor(x, {a, ...r}) { use(r); } }",
       "class C { constructor(x, _param) { var {a} = _param, r = _object_without_properties_loose(_param, ['a']); use(r); } }"},
      {"for (let {k, ...v} in o) g(v);",
       "for (let _ref in o) { let {k} = _ref, v = _object_without_properties_loose(_ref, ['k']); g(v); }"},
      {"if (x) { let {a, ...r} = o; }", "if (x) { let {a} = o, r = _object_without_properties_loose(o, ['a']); }"},
      {"type F = ({a, ...r}: T) => void; let g: F;", "type F = ({a, ...r}: T) => void; let g: F;"},
      {"const {a, ...r} = o; const {b} = p;",
       "const {a} = o, r = _object_without_properties_loose(o, ['a']); const {b} = p;"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rest(m);
    expect_module(m, c.want, c.src);
  }
  // Same input as the first row, with the strict helper in place of the loose one.
  auto m = parse("const {a, ...rest} = obj;");
  rest(m, false);
  expect_module(m, "const {a} = obj, rest = _object_without_properties(obj, ['a']);", "strict helper");
}

// A destructured parameter with a default keeps the default on its temporary (the dialect
// does not read back an untyped parameter with an object default, so the text is compared).
TEST(ObjectRestLowering, DefaultedParameter) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  auto m = parse("function f({a, ...r} = {}) {}");
  rest(m);
  expect_printed(m,
                 "function f(_param = {}) {\n"
                 "    var { a  } = _param, r = _object_without_properties_loose(_param, [\n"
                 "        \"a\"\n"
                 "    ]);\n"
                 "}\n",
                 "defaulted parameter");
}

// Each object element of an array parameter reads its own temporary: two temporaries named
// _param print alike here, but they are distinct bindings.
TEST(ObjectRestLowering, ArrayParameterElementsGetTheirOwnTemporaries) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  auto m = parse("function f([{a, ...r}, {b, ...s}]) {}");
  rest(m);
  expect_module(m,
                "function f([_param, _param]) { var {a} = _param, r = _object_without_properties_loose(_param, ['a']), "
                "{b} = _param, s = _object_without_properties_loose(_param, ['b']); }",
                "array parameter");
  const auto& fn = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function;
  const auto& arr = fn.params[0].pat.as<ast::ArrayPat>();
  const auto& t0 = arr.elems[0]->as<ast::BindingIdent>().id;
  const auto& t1 = arr.elems[1]->as<ast::BindingIdent>().id;
  // Both names are _param, so only the syntax context on the span can tell the bindings apart.
  EXPECT_NE(t0.span.ctxt, t1.span.ctxt);
  const auto& decls = fn.body->stmts[0].as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls;
  // The declarators run {a}, r, {b}, s, so indexes 1 and 3 are the two rest bindings. The
  // assertion stops the test before they are indexed if the count differs.
  ASSERT_EQ(decls.size(), 4u);
  // The first argument of each helper call must carry the context of its own element's temporary,
  // or r would be computed from the wrong element.
  EXPECT_EQ(decls[1].init->get()->as<ast::CallExpr>().args[0].expr->as<ast::Ident>().span.ctxt, t0.span.ctxt);
  EXPECT_EQ(decls[3].init->get()->as<ast::CallExpr>().args[0].expr->as<ast::Ident>().span.ctxt, t1.span.ctxt);
}

TEST(ObjectRestLowering, TwoRestElementsAbort) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  ast::List<ast::ObjectPatItem> props;
  auto m = parse("const {a, ...b} = o;");
  auto& pat = m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].name.as<ast::ObjectPat>();
  // The invalid pattern is made in the tree rather than in source text: copying the last property
  // to the front turns {a, ...b} into {...b, a, ...b}.
  pat.props.insert(pat.props.begin(), pat.props.back());
  expect_abort([&] { rest(m); }, "internal error: entered unreachable code: invalid syntax (multiple rest element)",
               "two rests");
}

// The helpers the output calls are marked used in the current record, and no others, so that
// injection supplies exactly them.
TEST(ObjectRestSpread, MarksTheHelpersItCalls) {
  // `rest` selects which lowering runs, and `used` lists the helpers that must end up marked.
  struct MarkCase {
    const char* src;
    bool rest;
    ObjectRestSpreadOptions options;
    std::vector<std::string_view> used;
  };
  // Every name here is checked for every row, so a helper marked without need fails as surely as
  // one left unmarked.
  const std::string_view all[] = {"_object_spread",
                                  "_object_spread_props",
                                  "_object_destructuring_empty",
                                  "_object_without_properties",
                                  "_object_without_properties_loose",
                                  "_to_property_key"};
  // The first row expects no marks because the assign form calls no helper. In {a, ...b} the
  // property precedes the spread and goes into the target, so _object_spread_props is not needed,
  // unlike in {...a, b}.
  const MarkCase cases[] = {
      {"x = {...a};", false, {}, {}},
      {"x = {...a};", false, {true, false, false}, {"_object_spread"}},
      {"x = {...a, b};", false, {true, false, false}, {"_object_spread", "_object_spread_props"}},
      {"x = {a, ...b};", false, {true, false, false}, {"_object_spread"}},
      {"x = {a: 1};", false, {true, false, false}, {}},
      {"const {a, ...r} = o;", true, {true, true, true}, {"_object_without_properties_loose"}},
      // The strict helper calls the loose one, so injection needs both.
      {"const {a, ...r} = o;", true, {false, true, true}, {"_object_without_properties", "_object_without_properties_loose"}},
      {"const {...r} = o;", true, {true, true, true}, {"_object_destructuring_empty"}},
      {"const {[k()]: v, ...r} = o;", true, {true, true, true}, {"_object_without_properties_loose", "_to_property_key"}},
  };
  for (const auto& c : cases) {
    HygieneHolder h;
    // A fresh record for each row keeps marks from an earlier row out of the check.
    Helpers helpers;
    HelpersScope scope(helpers);
    auto m = parse(c.src);
    if (c.rest) ObjectRestLowering::run(c.options, m);
    else spread(m, c.options);
    for (std::string_view name : all) {
      bool want = std::find(c.used.begin(), c.used.end(), name) != c.used.end();
      EXPECT_EQ(helpers.is_used(*helper_index(name)), want) << c.src << ": " << name;
    }
  }
}

// Printed after injection, the module carries the helpers it calls.
TEST(ObjectRestSpread, InjectedHelpersArePresent) {
  // The opening parenthesis completes each name; without it, a search for _object_spread would
  // also match _object_spread_props.
  const Case cases[] = {
      {"x = {...a, b};", "function _object_spread_props("},
      {"x = {...a};", "function _object_spread("},
      {"const {a, ...r} = o;", "function _object_without_properties_loose("},
      {"const {...r} = o;", "function _object_destructuring_empty("},
      {"const {[k()]: v, ...r} = o;", "function _to_property_key("},
  };
  for (const auto& c : cases) {
    HygieneHolder h;
    Helpers helpers;
    HelpersScope scope(helpers);
    auto m = parse(c.src);
    // Injection comes last because it works from the marks that both lowerings leave in the
    // record.
    rest(m);
    spread(m, ObjectRestSpreadOptions{true, false, false});
    inject_helpers(m);
    EXPECT_NE(print(m, false).find(c.want), std::string::npos) << c.src << "\n" << print(m, false);
  }
}

TEST(ObjectRestSpread, Deterministic) {
  // The source combines a computed key, a call initializer, a rest parameter and a returned
  // spread, so several kinds of temporaries and both lowerings take part.
  expect_deterministic("const {a, [k()]: v, ...r} = f(); function g({x, ...y}) { return {...y, x}; }",
                       [](ast::Module& m) {
                         // The record is created inside the callback, so no run begins with marks
                         // left by another.
                         Helpers helpers;
                         HelpersScope scope(helpers);
                         rest(m);
                         spread(m);
                       },
                       "rest and spread");
}

}  // namespace
}  // namespace zek::transforms
