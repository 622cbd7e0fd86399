/*
 * Checks that the chain's `numeric_type_names` visitor turns ten capitalised type names into
 * `number`, and that a quick test on raw text tells whether a module may name one of them. The
 * first table goes through parse, visitor and printer; the second hands its text straight to
 * `may_name_numeric_types`.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/pass_chain.h"

namespace zek::arkts {
namespace transforms_arkts_numeric_type_names_test {

// Each row is a title, the source and the printed result. The match takes the whole name and its
// case: `Int` changes, while `Integer` and `int` stay.
const pass_test::Row kRows[] = {
    {"the ten numeric type names are number",
     "let a: Byte; let b: UByte; let c: Short; let d: UShort; let e: Int;\n"
     "let f: UInt; let g: Long; let h: ULong; let i: Float; let j: Double;",
     "let a: number;\nlet b: number;\nlet c: number;\nlet d: number;\nlet e: number;\n"
     "let f: number;\nlet g: number;\nlet h: number;\nlet i: number;\nlet j: number;\n"},
    {"in type arguments, unions and signatures",
     "let l: Array<Double> = [];\nfunction f(x: Int | null): Map<string, Long> {}",
     "let l: Array<number> = [];\nfunction f(x: number | null): Map<string, number> {}\n"},
    {"other names stay", "let a: Integer; let b: int; let c: Number; let d: double;",
     "let a: Integer;\nlet b: int;\nlet c: Number;\nlet d: double;\n"},
};

TEST(NumericTypeNames, BecomeNumber) {
  pass_test::Pass rename([](ast::Module& m) {
    ArkTsPassChain chain{ArkTsPassOptions{}};
    auto renamer = chain.numeric_type_names;
    visit::visit_mut_with(m.body, renamer);
  });
  pass_test::expect_rows(kRows, {rename}, kArkTsRoad);
}

// Text in, whether it may name one of the types out: a module told it names none is not renamed.
struct Spelled {
  const char* text;
  // A wrong false would leave a type unrenamed.
  bool may_name;
};
const Spelled kSpelled[] = {
    {"let a: Byte", true},   {"let a: UByte", true},  {"let a: Short", true},
    {"let a: UShort", true}, {"let a: Int", true},    {"let a: UInt", true},
    {"let a: Long", true},   {"let a: ULong", true},  {"let a: Float", true},
    {"let a: Double", true}, {"let a: I\\u006et", true}, {"let a: \\u{44}ouble", true},
    {"let a: number = 1; let b: string = 'x'", false},
};

TEST(NumericTypeNames, TextThatMayNameThem) {
  for (const Spelled& c : kSpelled) EXPECT_EQ(may_name_numeric_types(c.text), c.may_name) << c.text;
}

}  // namespace
}  // namespace zek::arkts
