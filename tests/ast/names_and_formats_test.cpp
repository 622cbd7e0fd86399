// Reserved names, identifier repair, list-format brackets and operator texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ast/ident_name.h"
#include "ast/list_format.h"
#include "ast/ops.h"
#include "common/diagnostics.h"
#include "common/numbers.h"

using namespace zek::ast;

// The reserved-word check has to see the name after bad characters are dropped: "cl-ass" loses its
// hyphen, becomes "class", and only then gains the underscore. When nothing survives, as with "-"
// or an empty input, the result is a lone underscore, so it is never empty.
TEST(IdentName, FixIdentNameTable) {
  struct Case {
    std::string_view in;
    // Empty when the input can be used as it stands, so the caller keeps its own text.
    std::optional<std::string> out;
  };
  const Case cases[] = {
      {"foo", std::nullopt},
      {"$x1", std::nullopt},
      {"Class", std::nullopt},
      {"a\u200Cb", std::nullopt},
      {"caf\u00e9", std::nullopt},
      {"class", "_class"},
      {"let", "_let"},
      {"arguments", "_arguments"},
      {"", "_"},
      {"-", "_"},
      {"a-b", "ab"},
      {"cl-ass", "_class"},
      {"1abc", "1abc"},
      {"my prop!", "myprop"},
  };
  // An empty optional equals only another empty one, so returning a copy of "foo" instead of
  // nullopt would fail here.
  for (const auto& c : cases) EXPECT_EQ(fix_ident_name(c.in), c.out) << c.in;
}

TEST(IdentName, ReservedNames) {
  // Goes beyond the plain keywords: strict mode also forbids binding eval and arguments, and
  // reserves words such as let, static and public.
  for (auto w : {"break", "case", "catch", "class", "const", "continue", "debugger", "default", "delete", "do",
                 "else", "enum", "export", "extends", "false", "finally", "for", "function", "if", "import", "in",
                 "instanceof", "new", "null", "package", "return", "super", "switch", "this", "throw", "true", "try",
                 "typeof", "var", "void", "while", "with", "let", "eval", "await", "yield", "public", "static",
                 "private", "interface", "protected", "arguments", "implements"})
    EXPECT_TRUE(is_reserved_name(w)) << w;
  // Names beside them: of their lengths with another first letter or another last one, longer
  // or shorter, or of another case.
  for (auto w : {"undefined", "NaN", "of", "async", "Infinity", "Class", "NULL", "", "i", "id", "iff", "lets", "evals",
                 "Break", "breaks", "whilx", "xhile", "functio", "functions", "instanceOf", "implement", "argumentz",
                 "protecteD", "defaulT", "zz", "x"})
    EXPECT_FALSE(is_reserved_name(w)) << w;
}

TEST(ListFormatBrackets, SingleFlagSelectsTextOthersAbort) {
  EXPECT_EQ(ListFormat::opening_bracket(0x400), "(");
  // Bits that pick no bracket are ignored: 0x1010 is 0x1000, the square bracket, plus 0x10, which
  // selects nothing by itself and so is among the bad values below.
  EXPECT_EQ(ListFormat::closing_bracket(0x1010), "]");
  EXPECT_EQ(ListFormat::opening_bracket(ListFormat::InBraces | ListFormat::CommaSeparated), "{");
  EXPECT_EQ(ListFormat::closing_bracket(ListFormat::InAngleBrackets), ">");
  // Either several bracket bits or none: 0x600 joins 0x200 to the 0x400 that alone gives a
  // parenthesis, while 0x0 and 0x10 hold no bracket bit.
  for (uint32_t bad : {0x600u, 0x0u, 0x10u, 0x1E00u}) {
    try {
      ListFormat::opening_bracket(bad);
      // Reached only if the call returned without throwing; the loop still tries the remaining
      // values.
      ADD_FAILURE() << bad;
    } catch (const zek::InternalError& e) {
      EXPECT_EQ(e.message(), "internal error: entered unreachable code");
    }
  }
}

TEST(OperatorTexts, Table) {
  EXPECT_EQ(operator_text(AssignOperator::To), "to");
  EXPECT_EQ(operator_text(AssignOperator::NullishAssign), "?\?=");
  EXPECT_EQ(operator_text(BinaryOperator::In), "in");
  EXPECT_EQ(operator_text(BinaryOperator::InstanceOf), "instanceof");
  EXPECT_EQ(operator_text(BinaryOperator::NullishCoalescing), "??");
  EXPECT_EQ(operator_text(UnaryOperator::TypeOf), "typeof");
  EXPECT_EQ(operator_text(UnaryOperator::Void), "void");
  EXPECT_EQ(operator_text(UnaryOperator::Delete), "delete");
  EXPECT_EQ(operator_text(UpdateOperator::MinusMinus), "--");
  EXPECT_EQ(operator_text(MetaPropName::ImportMeta), "import.meta");
  EXPECT_EQ(operator_text(VarDeclKind::Const), "const");
  EXPECT_EQ(operator_text(TsTypeOperatorOp::ReadOnly), "readonly");
}

TEST(NumberDisplay, Table) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(zek::number_display(inf), "Infinity");
  EXPECT_EQ(zek::number_display(-inf), "-Infinity");
  EXPECT_EQ(zek::number_display(std::nan("")), "NaN");
  EXPECT_EQ(zek::number_display(0.5), "0.5");
  EXPECT_EQ(zek::number_display(100), "100");
  // The sign of negative zero is kept, unlike in JavaScript's own string conversion, which gives
  // "0".
  EXPECT_EQ(zek::number_display(-0.0), "-0");
  // Digits are written out in full with no exponent, where JavaScript would print 1e+21 and, for
  // the next value, 1e-7.
  EXPECT_EQ(zek::number_display(1e21), "1000000000000000000000");
  EXPECT_EQ(zek::number_display(1e-7), "0.0000001");
}
