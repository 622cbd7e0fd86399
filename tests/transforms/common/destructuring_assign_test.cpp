/*
 * Checks how destructuring is taken apart into single reads and writes, first with the assignment
 * lowering alone and then through the chain of lowerings in `finalize`. The table tests compare
 * printed code, and others ask for repeatable output and for an abort on too deep a pattern. The
 * last test runs programs in Node and compares what they do before and after lowering. Lowerings
 * that may call for helpers run while a `HelpersScope` is open, so `finalize` opens one itself and
 * the tests that call the assignment lowering directly mostly do the same.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_run_support.h"
#include "pass_test_support.h"
#include "transforms/base/helpers.h"
#include "transforms/common/destructuring.h"
#include "transforms/common/destructuring_assign.h"
#include "transforms/common/object_rest_spread.h"
#include "transforms/base/helpers.h"

namespace zek::transforms {
namespace transforms_common_destructuring_assign_test {

using namespace zek::pass_test;

// The Node test leaves `want` empty and does not read it, because there the source itself is the
// measure for the output.
struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// The right side goes into a temporary before a target is written, so `[a, b] = [b, a]` builds its
// array from the old values. The sequence ends with that temporary because the value of an
// assignment is its right side. A value with a default gets a second temporary, so that it is read
// once and then tested: `e = 1` gives `_ref1 = _ref.e, e = _ref1 == null ? 1 : _ref1`.
TEST(DestructuringAssignLowering, Assignments) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  // A hole is skipped but still counts as an index, so in `[h, , ...t]` the rest begins at
  // `slice(2)`. A computed key is held in a temporary, since the rest needs it again and `k()`
  // must run once. Temporaries are declared at the top of the nearest function body or of the
  // module; an arrow with an expression body is given a block and a `return` to hold them.
  const Case cases[] = {
      {"swap", "[a, b] = [b, a];", "var _ref; (_ref = [b, a], a = _ref[0], b = _ref[1], _ref);"},
      {"object with targets and defaults", "({a, b: c.d, e = 1} = obj);",
       "var _ref, _ref1; ((_ref = obj, a = _ref.a, c.d = _ref.b, _ref1 = _ref.e, e = _ref1 == null ? 1 : _ref1, _ref));"},
      {"nested", "[a, [b, c]] = x;", "var _ref, _ref1; (_ref = x, a = _ref[0], _ref1 = _ref[1], b = _ref1[0], c = _ref1[1], _ref);"},
      {"array rest and holes", "[h, , ...t] = x;", "var _ref; (_ref = x, h = _ref[0], t = _ref.slice(2), _ref);"},
      {"element default", "[a = f()] = x;", "var _ref, _ref1; (_ref = x, _ref1 = _ref[0], a = _ref1 == null ? f() : _ref1, _ref);"},
      {"literal keys", "({'x-y': a, 1: b} = o);", "var _ref; ((_ref = o, a = _ref['x-y'], b = _ref[1], _ref));"},
      {"computed key once, also for the rest", "({[k()]: v, ...r} = o);",
       "var _ref, _ref1; ((_ref = o, _ref1 = k(), v = _ref[_ref1],"
       " r = _object_without_properties_loose(_ref, [_ref1].map(_to_property_key)), _ref));"},
      {"object rest", "({a, ...r} = o);", "var _ref; ((_ref = o, a = _ref.a, r = _object_without_properties_loose(_ref, ['a']), _ref));"},
      {"big integer key", "({1n: a} = o);", "var _ref; ((_ref = o, a = _ref['1'], _ref));"},
      {"as an argument", "f([a] = x);", "var _ref; f((_ref = x, a = _ref[0], _ref));"},
      {"for-of head", "for ([a, b] of pairs) g();", "var _ref; for (_ref of pairs) { (a = _ref[0], b = _ref[1]); g(); }"},
      {"object literal outside any function", "const o = {x: ([a, b] = arr)};",
       "var _ref; const o = {x: ((_ref = arr, a = _ref[0], b = _ref[1], _ref))};"},
      {"arrow body", "const f = () => [a, b] = g();",
       "const f = () => { var _ref; return (_ref = g(), a = _ref[0], b = _ref[1], _ref); };"},
      {"function body", "function f() { [a, b] = [b, a]; }",
       "function f() { var _ref; (_ref = [b, a], a = _ref[0], b = _ref[1], _ref); }"},
      {"plain and compound stay", "a = b; a.b = c; a += 1;", "a = b; a.b = c; a += 1;"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_destructuring_assigns(m.body);
    expect_module(m, c.want, c.name);
  }
}

// The bundle's lowerings, with the helper record a bundle job installs (for a Kotlin bundle, or
// for an ArkTS one).
void finalize(ast::Module& m, bool arkts = false) {
  // Each call has its own helper record, so the rows of a table do not share one through
  // `finalize`.
  Helpers helpers;
  HelpersScope scope(helpers);
  // Object rest goes first, while the patterns are still whole. It takes out the rest and leaves a
  // smaller pattern for a later step: `({a, ...rest} = obj)` becomes a helper call for `rest` plus
  // an assignment of `{a}` from `_obj`, which is then taken apart through `_ref`.
  ObjectRestLowering::run({}, m);
  lower_object_spread({}, m.body);
  // The flag is true for Kotlin and false for ArkTS. Together with the target it goes with a
  // different place for a loop head's temporary: `for (const _ref of pairs)` on Kotlin, and `var
  // _ref;` before the loop on ArkTS.
  DestructuringFolder folder(!arkts, arkts ? ast::TargetLanguage::ArkTS : ast::TargetLanguage::Kotlin);
  folder.rewrite_module_items(m.body);
}

// The forms that the bundle's lowerings used to leave behind, through all of them.
TEST(DestructuringAssignLowering, ThroughTheBundleLowerings) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  // The first row shows two temporaries because two steps each make their own, `_obj` for the rest
  // and `_ref` for the remaining pattern. Ambient declarations have no value to read from, so
  // their patterns stay as written, also where they contain a rest.
  const Case cases[] = {
      {"object rest assignment", "({a, ...rest} = obj);",
       "var _obj; var _ref; (_obj = obj, rest = _object_without_properties_loose(_obj, ['a']),"
       " (_ref = _obj, a = _ref.a, _ref), _obj);"},
      {"rest binding made once per iteration", "for (x of xs) { const {...r} = x; }",
       "for (x of xs) { const r = ZEKJSONObject.assign({}, _object_destructuring_empty(x)); }"},
      {"object rest on a for-of right side", "for (const x of xs.map(({a, ...r}) => r)) {}",
       "for (const x of xs.map((_param) => { var a = _param.a, r = _object_without_properties_loose(_param, ['a']);"
       " return r; })) {}"},
      {"swap", "[a, b] = [b, a];", "var _ref; (_ref = [b, a], a = _ref[0], b = _ref[1], _ref);"},
      // A bundle for Kotlin or Swift declares a head's temporary in the head (neither takes a
      // declaration without a type or a value); ArkTS's is declared before the loop, below.
      {"pattern head", "for ([a, b] of pairs) {}", "for (const _ref of pairs) { (a = _ref[0], b = _ref[1]); }"},
      // The temporaries of a nested pattern there are declared in the body, before their
      // assignments, where the roads give them their values.
      {"nested pattern head", "for ([[a, b], c] of xs) g();",
       "for (const _ref of xs) { var _ref1; (_ref1 = _ref[0], a = _ref1[0], b = _ref1[1], c = _ref[1]); g(); }"},
      {"ambient declaration stays", "declare const {a, b}: Foo; declare let [c]: Bar; declare var {d, ...e}: Baz;",
       "declare const {a, b}: Foo; declare let [c]: Bar; declare var {d, ...e}: Baz;"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    finalize(m);
    expect_module(m, c.want, c.name);
  }
  // The same source as the "pattern head" row, so the different output is due to the target alone.
  auto m = parse("for ([a, b] of pairs) {}");
  finalize(m, true);
  expect_module(m, "var _ref; for (_ref of pairs) { (a = _ref[0], b = _ref[1]); }", "pattern head on ArkTS");
}

// Setters and catch clauses take their pattern apart at the top of the body and keep one
// parameter.
TEST(DestructuringAssignLowering, SettersAndCatchClauses) {
  HygieneHolder h;
  // Two routes lead to the single parameter. A plain pattern is replaced by `ref` and read with
  // `let`. One with object rest has already become `_param` with `var` declarations in the earlier
  // step, so the folder finds a plain name there. A setter must have exactly one parameter in
  // JavaScript, which is why the pattern moves into the body and is not spread over several.
  const Case cases[] = {
      {"setter", "const o = { set v({a, b}) { use(a, b); } };", "const o = { set v(ref) { let a = ref.a, b = ref.b; use(a, b); } };"},
      {"setter with object rest", "const o = { set v({a, ...r}) { use(a, r); } };",
       "const o = { set v(_param) { var a = _param.a, r = _object_without_properties_loose(_param, ['a']); use(a, r); } };"},
      {"catch clause", "try {} catch ({message}) { log(message); }", "try {} catch (ref) { let message = ref.message; log(message); }"},
      {"catch without parameter", "try {} catch { log(); }", "try {} catch { log(); }"},
      {"plain ones stay", "const o = { set v(x) {} }; try {} catch (e) {}", "const o = { set v(x) {} }; try {} catch (e) {}"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    finalize(m);
    expect_module(m, c.want, c.name);
  }
}

TEST(DestructuringAssignLowering, Deterministic) {
  // The source mixes a swap, a pattern in a loop head and a computed key with a rest, so one run
  // has to name several temporaries, and their numbering must come out the same again.
  expect_deterministic("[a, b] = [b, a]; for ({x} of xs) ({[k()]: v, ...r} = o);",
                       [](ast::Module& m) {
                         // Made inside the callback, so each run starts with an empty record and
                         // cannot depend on an earlier one.
                         Helpers helpers;
                         HelpersScope scope(helpers);
                         lower_destructuring_assigns(m.body);
                       },
                       "destructuring assignments");
}

TEST(DestructuringAssignLowering, TooDeep) {
  HygieneHolder h;
  std::string src;
  // Builds 1100 nested array patterns around one name. Only the lowering is inside `expect_abort`,
  // so the parse must accept this depth and the abort must come from the pass.
  for (int i = 0; i < 1100; ++i) src += "[";
  src += "a";
  for (int i = 0; i < 1100; ++i) src += "]";
  src += " = x;";
  auto m = parse(src);
  expect_abort([&] { lower_destructuring_assigns(m.body); }, "too deeply nested", "deep pattern");
}

TEST(DestructuringAssignLowering, SameOutputInNode) {
  // The programs print what they assign, so a wrong value, order or number of evaluations shows in
  // the output. `n` counts the calls of `k` and `g` and must print 1, and the loops print their
  // targets once more after the end, where the last values must remain. In the last row the
  // setters log p1, q2, q3, p4, the order in which the targets are written. No program uses object
  // rest, whose lowered form calls a helper that the printed module would have to define.
  const Case programs[] = {
      {"swap", "let a = 1, b = 2; [a, b] = [b, a]; console.log(a, b);", ""},
      {"object with defaults", "let a, c; ({a, b: c = 5} = {a: 1}); console.log(a, c);", ""},
      {"nested", "let x, y, z; [x, [y, z]] = [1, [2, 3]]; console.log(x, y, z);", ""},
      {"member targets", "const o = {}; [o.p, o['q']] = [1, 2]; console.log(o);", ""},
      {"value of the assignment", "let a, b; const v = ([a, b] = [3, 4]); console.log(v, a, b);", ""},
      {"computed key once", "let n = 0; function k() { n++; return 'x'; } let v; ({[k()]: v} = {x: 9}); console.log(v, n);", ""},
      {"right side once", "let n = 0; function g() { n++; return [1, 2]; } let a, b; [a, b] = g(); console.log(a, b, n);", ""},
      {"array rest and holes", "let h, t, q; [h, , ...t] = [1, 2, 3, 4]; [, q] = [5, 6]; console.log(h, t, q);", ""},
      {"for-of array head", "let a, b; for ([a, b] of [[1, 2], [3, 4]]) console.log(a + b); console.log(a, b);", ""},
      {"for-of object head", "let k; for ({k} of [{k: 1}, {k: 2}]) console.log(k); console.log(k);", ""},
      {"in an object literal", "let a, b; const o = {x: ([a, b] = [5, 6])}; console.log(o.x, a, b);", ""},
      {"nested default", "let b; ({a: [b] = [7]} = {}); console.log(b);", ""},
      {"declarations", "const {a = 1, b: [c, d]} = {b: [2, 3]}; console.log(a, c, d);", ""},
      {"for-of declaration head", "for (const [k, v] of [['a', 1], ['b', 2]]) console.log(k, v);", ""},
      {"parameters", "const f = ({a, b = 2}) => a + b; console.log(f({a: 1}));", ""},
      {"in an arrow body", "let a, b; const f = (p) => [a, b] = p; f([8, 9]); console.log(a, b);", ""},
      {"big integer key declared", "const {1n: a} = {1: 5}; console.log(a);", ""},
      {"big integer key assigned", "let b; ({2n: b} = {2: 6}); console.log(b);", ""},
      {"setter pattern", "const o = { set v([a, b]) { console.log(a + b); } }; o.v = [1, 2];", ""},
      {"catch pattern", "try { throw { code: 7, text: 't' }; } catch ({code, text}) { console.log(code, text); }", ""},
      {"order of targets", "const log = []; const o = { set p(v) { log.push('p' + v); }, set q(v) { log.push('q' + v); } };"
       " [o.p, o.q] = [1, 2]; ({x: o.q, y: o.p} = {x: 3, y: 4}); console.log(log);", ""},
  };
  HygieneHolder h;
  // Parallel lists: entry i of each belongs to the same program, so the three must grow together.
  std::vector<std::string> labels, before, after;
  for (const auto& p : programs) {
    auto m = parse(p.src);
    finalize(m);
    labels.push_back(p.name);
    before.push_back(p.src);
    // The lowered tree is printed back to text, while `before` takes the source exactly as
    // written.
    after.push_back(print(m, false));
  }
  // Called once after the loop, with all programs together.
  expect_same_in_node(labels, before, after);
}

}  // namespace
}  // namespace zek::transforms
