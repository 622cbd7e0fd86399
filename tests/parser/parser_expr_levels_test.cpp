// The nesting limit at the expression steps, pinned level by level: for each nested shape,
// the deepest input that parses without an error and the error of the next level (its
// position included). Past the limit the parse ends with the nesting error itself, not with
// whatever a caller makes of the refused step.
// The expression steps count their levels in several places (the assignment level, every
// operand, brackets, `new`, object literals, parentheses); a change to where a level is
// taken or tested moves one of these figures.
// Also the operands whose token payloads are moved out rather than copied (identifier
// references, property names), read again after a dropped speculative reading.
#include <gtest/gtest.h>

#include <string>

#include "ast/span.h"
#include "parser_expr_support.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

std::string nested(const std::string& open, int n, const std::string& inner, const std::string& close) {
  std::string s = "x = ";
  for (int i = 0; i < n; ++i) s += open;
  s += inner;
  for (int i = 0; i < n; ++i) s += close;
  s += ";";
  return s;
}

struct LevelCase {
  const char* name;
  const char* open;
  const char* inner;
  const char* close;
  int deepest;             // the most levels of `open` that parse without an error
  const char* next_error;  // the error summary one level deeper
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class NestingLevels : public ::testing::TestWithParam<LevelCase> {};

TEST_P(NestingLevels, LimitStaysWhereItIs) {
  const LevelCase& c = GetParam();
  ParsedModule ok = parse_module(nested(c.open, c.deepest, c.inner, c.close));
  EXPECT_EQ(ok.error_summary().substr(0, 200), "");
  ParsedModule deeper = parse_module(nested(c.open, c.deepest + 1, c.inner, c.close));
  EXPECT_EQ(deeper.error_summary(), c.next_error);
}

INSTANTIATE_TEST_SUITE_P(Shapes, NestingLevels, ::testing::ValuesIn(std::vector<LevelCase>{
    {"parens", "(", "1", ")", 1332, "!Unexpected@1336-1337"},
    {"brackets", "[", "1", "]", 1332, "!Unexpected@1336-1337"},
    {"objects", "{a:", "1", "}", 1332, "!Unexpected@4000-4001"},
    {"spread", "[...", "a", "]", 1332, "!Unexpected@5332-5333"},
    {"members", "a[", "0", "]", 1998, "!Unexpected@4002-4003"},
    {"calls", "f(", "1", ")", 1998, "!Unexpected@4002-4003"},
    {"binary", "1 + (", "1", ")", 1332, "!Unexpected@6668-6669"},
    {"bang", "!", "1", "", 3996, "!Unexpected@4001-4002 Unexpected@4001-4002"},
    {"minus", "- ", "a", "", 3996, "!Unexpected@7998-7999 Unexpected@7998-7999"},
    {"typeof", "typeof ", "a", "", 3996, "!Unexpected@27983-27984 Unexpected@27983-27984"},
    {"await", "await ", "a", "", 3996, "!Unexpected@23986-23987"},
    {"type assertions", "<T>", "a", "", 3995, "!Unexpected@11990-11991"},
    {"new", "new ", "C", "", 3996, "!Unexpected@15988-15991"},
    {"conditional", "a ? b : ", "1", "", 3996, "!Unexpected@31976-31977"},
    {"assignments", "a = ", "1", "", 3996, "!Unexpected@15992-15993"},
    {"arrows", "a => ", "1", "", 1998, "!Unexpected@9999-10000"},
    {"templates", "`${", "1", "}`", 1998, "!Unexpected@6001-6002"},
}), [](const ::testing::TestParamInfo<LevelCase>& i) {
  std::string n = i.param.name;
  for (char& ch : n) if (ch == ' ') ch = '_';
  return n;
});

// ---- operands whose token payloads are moved out

struct ReadCase {
  const char* src;
  const char* shape;   // the expression of the only statement, with its offsets
  const char* errors;  // ParsedModule::error_summary()
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.src; }

class PayloadReads : public ::testing::TestWithParam<ReadCase> {};

// Property names and identifiers take their atoms and literal texts out of the token they
// consume. A reading that is dropped (a generic arrow or type argument attempt, an arrow
// head read as a parenthesized list) must leave the tokens it read to be read again whole.
TEST_P(PayloadReads, KeysAndNamesSurviveDroppedReadings) {
  const ReadCase& c = GetParam();
  ParsedModule m = parse_module(c.src);
  std::string got = "-";
  if (m.module && m.module->body.size() == 1 && m.module->body[0].is<ast::Stmt>()) {
    const ast::Stmt& st = m.module->body[0].as<ast::Stmt>();
    if (st.is<ast::ExprStmt>()) {
      const ast::Expr& e = *st.as<ast::ExprStmt>().expr;
      got = shape(e) + " " + offsets(ast::span_of(e));
    }
  }
  EXPECT_EQ(got, c.shape);
  EXPECT_EQ(m.error_summary(), c.errors);
}

INSTANTIATE_TEST_SUITE_P(Shapes, PayloadReads, ::testing::ValuesIn(std::vector<ReadCase>{
    // Every kind of key once, keywords and computed keys among them.
    {"({a: 1, 'b': 2, 3: 4, if: 5, [k]: 6, get: 7, 0x10: 8});",
     "(paren {a: 1, 'b': 2, 3: 4, if: 5, [k]: 6, get: 7, 0x10: 8}) 0-54", ""},
    // `<T>` first tried as the type parameters of a generic arrow, then read as an assertion.
    {"<T>({a: 's', 1: 2, 'k': v});", "(<T> (paren {a: 's', 1: 2, 'k': v})) 0-27", ""},
    {"(<T>({a: 's', 1: 2, 'k': v}));", "(paren (<T> (paren {a: 's', 1: 2, 'k': v}))) 0-29", ""},
    // Arrow heads read as expressions first; the string key's value is no pattern.
    {"async ({a: 's', 2: b}) => a;", "(async=> [{a: <invalid>, 2: b}] a) 0-27", "InvalidPat@11-14"},
    {"({a: 's', 2: b}) => a;", "(=> [{a: <invalid>, 2: b}] a) 0-21", "InvalidPat@5-8"},
    // Type arguments before a call, and a comparison whose `<` is tried as them first.
    {"f<{a: string}>({b: 'c', 1: d});", "(call f<{a: string}> {b: 'c', 1: d}) 0-30", ""},
    {"a < ({b: 'c', 1: d});", "(< a (paren {b: 'c', 1: d})) 0-20", ""},
    // Member chains: names moved out at every step, type arguments between them.
    {"x.y.z<T>.w;", "(. (inst (. (. x y) z)<T>) w) 0-10", ""},
    {"this.a.b(c).d;", "(. (call (. (. this a) b) c) d) 0-13", ""},
    {"new A.b.C<T>().d;", "(. (new (. (. A b) C)<T>) d) 0-16", ""},
}));

}  // namespace
}  // namespace zek::parser::testing
