#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/common/enum_values.h"

namespace zek::transforms {
namespace {

const pass_test::Row kRows[] = {
    {"from zero", "enum E { A, B, C }", "enum E { A = 0, B = 1, C = 2 }"},
    {"from the first member's number", "enum E { A = 5, B, C }", "enum E { A = 5, B = 6, C = 7 }"},
    {"a later number restarts the count", "enum E { A, B = 10, C, D = 3, F }",
     "enum E { A = 0, B = 10, C = 11, D = 3, F = 4 }"},
    {"a signed number restarts the count", "enum E { A, B = -3, C, D = +(7), F }",
     "enum E { A = 0, B = -3, C = -2, D = +(7), F = 8 }"},
    {"a computed value leaves the count to the printer", "enum E { A, B = f(), C, D = 1 << 3, F, G = 4, H }",
     "enum E { A = 0, B = f(), C, D = 1 << 3, F, G = 4, H = 5 }"},
    // The count goes on from the value itself, as the source's does; whether Kotlin can
    // hold it is the printer's question.
    {"a fraction counts on", "enum E { A = 1.75, B }", "enum E { A = 1.75, B = 2.75 }"},
    {"a value beyond 32 bits counts on", "enum E { A = 1e12, B }\nenum F { A = -1e12 }",
     "enum E { A = 1e12, B = 1000000000001 }\nenum F { A = -1e12 }"},
    {"a string enum stays", "enum S { A = \"a\", B = \"b\" }", "enum S { A = \"a\", B = \"b\" }"},
    {"a first initialiser that is no number literal leaves the rest", "enum S { A = \"a\", B }",
     "enum S { A = \"a\", B }"},
    {"a signed first value counts on", "enum S { A = -1, B }\nenum T { A = +(2), B }",
     "enum S { A = -1, B = 0 }\nenum T { A = +(2), B = 3 }"},
    {"exported, const and nested enums", "export enum E { A, B }\nconst enum F { X }\nfunction f() { enum G { Y = 2, Z } }",
     "export enum E { A = 0, B = 1 }\nconst enum F { X = 0 }\nfunction f() { enum G { Y = 2, Z = 3 } }"},
    {"an empty enum", "enum E {}", "enum E {}"},
};

TEST(IntRangeLiteralRewriter, NumbersMembers) {
  pass_test::expect_rows(kRows, {pass_test::Pass([](ast::Module& m) { number_enum_members(m.body); })});
}

// Declarations of one name at the top of a module are one enum, each counting from its own start.
const pass_test::Row kMerged[] = {
    {"members in order", "enum E { a = 1 }\nlet x = 1;\nexport enum E { b, c }\nenum F { a }\nenum E { d = 'd' }",
     "enum E { a = 1, b = 0, c = 1, d = 'd' }\nlet x = 1;\nenum F { a = 0 }"},
    {"ambient or const apart", "enum E { a }\ndeclare enum E { b }\nconst enum E { c }",
     "enum E { a = 0 }\ndeclare enum E { b = 0 }\nconst enum E { c = 0 }"},
    {"nested enums are not merged", "function f() { enum G { a } enum G { b } }", "function f() { enum G { a = 0 } enum G { b = 0 } }"},
};

TEST(IntRangeLiteralRewriter, MergesDeclarationsOfOneName) {
  pass_test::expect_rows(kMerged, {pass_test::Pass([](ast::Module& m) {
                           number_enum_members(m.body);
                           merge_enum_declarations(m.body);
                         })});
}

// Where the target counts a member without a value itself, only the declarations of a repeated
// name get their values written out before they merge.
const pass_test::Row kRepeated[] = {
    {"a repeated name merges, counted per declaration", "enum E { a, b }\nenum F { x }\nenum E { c = 5, d }",
     "enum E { a = 0, b = 1, c = 5, d = 6 }\nenum F { x }"},
    {"an enum declared once keeps its form", "enum E { a, b = 3, c }\nexport enum S { s = 's' }",
     "enum E { a, b = 3, c }\nexport enum S { s = 's' }"},
    {"string enums merge as they are", "enum S { a = 'a' }\nenum S { b = 'b' }", "enum S { a = 'a', b = 'b' }"},
};

TEST(IntRangeLiteralRewriter, MergesRepeatedDeclarationsAlone) {
  pass_test::expect_rows(kRepeated, {pass_test::Pass([](ast::Module& m) { merge_repeated_enum_declarations(m.body); })});
}

// A member of a numeric enum read as a number reads the entry's number under the name given;
// a member without a value counts as a number member.
const pass_test::Row kReads[] = {
    {"members without values", "enum E { a, b }\nconst n: number = E.a + 1;\nfunction g(): number { return E.b; }",
     "enum E { a, b }\nconst n: number = E.a.rawValue + 1;\nfunction g(): number { return E.b.rawValue; }"},
    {"an enum of a value computed stays", "enum E { a, b = f() }\nconst n: number = E.a + 1;",
     "enum E { a, b = f() }\nconst n: number = E.a + 1;"},
    {"values computed from numbers and earlier members",
     "enum B { a = 1 << 0, b = 1 << 1, ab = a | B.b, c, d = ~a }\nfunction g(): number { return B.ab; }\n"
     "const n: number = B.c * 2 + B.d;",
     "enum B { a = 1 << 0, b = 1 << 1, ab = a | B.b, c, d = ~a }\nfunction g(): number { return B.ab.rawValue; }\n"
     "const n: number = B.c.rawValue * 2 + B.d.rawValue;"},
    {"a member read before it has a value stays", "enum E { a = b, b = 1 }\nconst n: number = E.b;",
     "enum E { a = b, b = 1 }\nconst n: number = E.b;"},
    {"a repeated enum stays", "enum E { a }\nenum E { b = 1 }\nconst n: number = E.a;",
     "enum E { a }\nenum E { b = 1 }\nconst n: number = E.a;"},
};

TEST(EnumValueReads, UnderTheTargetsName) {
  pass_test::expect_rows(kReads, {pass_test::Pass([](ast::Module& m) { read_enum_values(m, ast::Atom("rawValue")); })});
}

}  // namespace
}  // namespace zek::transforms
