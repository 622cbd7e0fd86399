/*
 * Runs the object property expansion for Swift over small sources and checks that shorthands and
 * methods of object literals become key and value pairs, while accessors, spreads and
 * destructuring patterns keep their form.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/common/object_props.h"

namespace zek::swift {
namespace {

const pass_test::Pass kPass([](ast::Module& m) { transforms::expand_object_props(m.body, ast::TargetLanguage::Swift); });

// A method's async flag, parameters and return type move to the function expression that becomes
// its value. An accessor has no key and value form, so it stays. In the nested row the inner { b }
// and the method m around it are both expanded in one run.
const pass_test::Row kRows[] = {
    {"shorthand", "const o = { a, b: 1 };", "const o = { a: a, b: 1 };"},
    {"a method keeps its flags, parameters and types",
     "const o = { async load(x: number): Promise<string> { return s; } };",
     "const o = { load: async function (x: number): Promise<string> { return s; } };"},
    {"every key: computed, string and number", "const o = { [name]() {}, 'k'() {}, 1() {} };",
     "const o = { [name]: function () {}, 'k': function () {}, 1: function () {} };"},
    {"accessors stay", "const o = { get v() { return 1; }, set v(x) {} };",
     "const o = { get v() { return 1; }, set v(x) {} };"},
    {"spreads stay", "const o = { ...base, a };", "const o = { ...base, a: a };"},
    {"nested literals first", "const o = { m() { return { b }; } };", "const o = { m: function () { return { b: b }; } };"},
    {"patterns are no literals", "const { a } = o;\nfunction f({ b }) {}", "const { a } = o;\nfunction f({ b }) {}"},
    {"literals in class members, defaults and arrows",
     "class C { p = { a }; m(x = { b }) { return () => ({ c }); } }",
     "class C { p = { a: a }; m(x = { b: b }) { return () => ({ c: c }); } }"},
};

TEST(SwiftObjectPropExpander, KeyValueForms) { pass_test::expect_rows(kRows, {kPass}, {.loose = true}); }

}  // namespace
}  // namespace zek::swift
