// CSS enum access: a member of a CSS enum type becomes the runtime's scoped-name call, which
// the printer writes Type::Member.
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/cpp/css_enum_access.h"
#include "transforms/cpp/shared_block_vectors.h"

namespace zek::cpp {
namespace {

constexpr pass_test::Road kCpp{.loose = true, .printer = pass_test::Printer::Cpp, .want = pass_test::Want::Text};
constexpr pass_test::Road kTs{.loose = true, .want = pass_test::Want::Text};

const pass_test::Row kRows[] = {
    {"flex direction", "x = KivCSSFlexDirectionType.Row;", "x = KivCSSFlexDirectionType::Row;\n"},
    {"unit", "f(KivCSSUnitType.PX);", "f(KivCSSUnitType::PX);\n"},
    {"a local of that name too", "const KivCSSUnitType = o; x = KivCSSUnitType.PX;",
     "const auto KivCSSUnitType = o;\nx = KivCSSUnitType::PX;\n"},
    {"computed key", "x = KivCSSUnitType['PX'];", "x = KivCSSUnitType[\"PX\"];\n"},
    {"object not an identifier", "x = obj.KivCSSUnitType.PX;", "x = obj->KivCSSUnitType->PX;\n"},
    {"optional chain", "x = KivCSSUnitType?.PX;", "x = KivCSSUnitType?.PX;\n"},
    {"other type", "x = KivCSSColor.Red;", "x = KivCSSColor->Red;\n"},
    {"deeper member", "x = KivCSSUnitType.PX.y;", "x = KivCSSUnitType::PX->y;\n"},
    {"an enum of the module's own", "enum E { A } x = E.A;", "enum class E {\n    A\n};\nx = E::A;\n"},
    {"an exported one", "export enum E { A } x = E.A;", "enum class E {\n    A\n};\nx = E::A;\n"},
    {"an enum declared in a block is not the module's", "{ enum E { A } } x = E.A;",
     "{\n    enum class E {\n        A\n    };\n}x = E->A;\n"},
};

TEST(CssEnumAccessRewriter, Rows) {
  pass_test::expect_rows(kRows, {[](ast::Module& m) { rewrite_css_enum_access(m.body); }}, kCpp);
}

// The call the pass builds, as the tree holds it.
TEST(CssEnumAccessRewriter, BuildsThePropertyAccessCall) {
  const pass_test::Row rows[] = {{"call", "x = KivCSSUnitType.PX;", "x = ZEKCPP.propertyAccess(KivCSSUnitType, \"::\", \"PX\");\n"}};
  pass_test::expect_rows(rows, {[](ast::Module& m) { rewrite_css_enum_access(m.body); }}, kTs);
}

// The block vectors' arguments are rewritten like any other expressions.
TEST(CssEnumAccessRewriter, AfterSharedBlockVectors) {
  const pass_test::Row rows[] = {{"both", "x = [KivCSSUnitType.PX] as KivElementBlock[];",
                                  "x = createElementSharedBlockVector(KivCSSUnitType::PX);\n"}};
  pass_test::expect_rows(rows,
                         {[](ast::Module& m) { rewrite_shared_block_vectors(m.body); },
                          [](ast::Module& m) { rewrite_css_enum_access(m.body); }},
                         kCpp);
}

}  // namespace
}  // namespace zek::cpp
