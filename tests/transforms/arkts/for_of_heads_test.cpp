// A `for ... of` whose head binds an array of plain names loops over one name and binds each of
// them from it first; the loop's name is one the loop reads nowhere; any other head stays.
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/unwritable_forms.h"

namespace zek::arkts {
namespace transforms_arkts_for_of_heads_test {

// Through the walk that lowers them on the road; the refusals of the heads it leaves are read
// in unwritable_forms_test.cpp.
const pass_test::Pass kLower([](ast::Module& m) { (void)refuse_forms_without_arkts_text(m.body); });

const pass_test::Row kRows[] = {
    {"pairs of a map, in a block", "for (const [k, v] of m) { f(k, v); }",
     "for (const _k_v of m){\n    const k = _k_v[0], v = _k_v[1];\n    f(k, v);\n}\n"},
    {"a statement body, a hole, and let", "for (let [a, , b] of xs) g(a, b);",
     "for (let _a_b of xs){\n    let a = _a_b[0], b = _a_b[2];\n    g(a, b);\n}\n"},
    {"a name the loop reads takes a number", "for (const [x, y] of ps) h(_x_y, _x_y1);",
     "for (const _x_y2 of ps){\n    const x = _x_y2[0], y = _x_y2[1];\n    h(_x_y, _x_y1);\n}\n"},
    {"nested loops", "for (const [a, b] of xs) for (const [c, d] of a) k(b, c, d);",
     "for (const _a_b of xs){\n    const a = _a_b[0], b = _a_b[1];\n    for (const _c_d of a){\n        const c = _c_d[0], d = _c_d[1];\n"
     "        k(b, c, d);\n    }\n}\n"},
    {"heads it leaves", "for (const [a = 1] of xs) {}\nfor (const [a, ...r] of xs) {}\nfor (const [[a]] of xs) {}\n"
     "for (const { a } of xs) {}\nfor (var [a] of xs) {}\nfor ([a, b] of xs) {}\nfor (const a of xs) {}",
     "for (const [a = 1] of xs){}\nfor (const [a, ...r] of xs){}\nfor (const [[a]] of xs){}\nfor (const { a  } of xs){}\n"
     "for (let [a] of xs){}\nfor ([a, b] of xs){}\nfor (const a of xs){}\n"},
};

TEST(PairLoopHeads, Rows) { pass_test::expect_rows(kRows, {kLower}, kArkTsRoad); }

}  // namespace transforms_arkts_for_of_heads_test
}  // namespace zek::arkts
