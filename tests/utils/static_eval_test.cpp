// Static evaluation: truth values, numbers, strings, types and side effects of expressions
// parsed from source, one table per question; string_to_number is also compared with Node's
// own Number() over generated texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/numbers.h"
#include "tests/utils/utils_test_support.h"
#include "utils/static_eval.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::utils;

namespace utils_static_eval_test {

// Identifiers come out of the parser with the empty context: the tests treat that as the
// context of unresolved (global) names, unless a case asks for a local binding.
constexpr HygieneContext kLocal{7};

// Asks for an expression, so `{a: 1}` is read as an object literal and not as a block. The
// returned box owns the tree; the tests dereference it within one full expression, which keeps the
// temporary alive until the evaluator has returned.
Box<Expr> parse(std::string_view src) { return utils_test::parse_expr(src); }

PurityContext global_ctx() { return PurityContext{}; }
// Under this context `NaN`, `undefined` and `Infinity` are ordinary names with no known value:
// `NaN` wants "pure ?" here but "pure false" under global_ctx().
PurityContext local_ctx() {
  PurityContext c;
  c.unresolved_context = kLocal;  // every parsed identifier is then a module binding
  return c;
}

std::string purity_text(Purity p) { return p == Purity::Pure ? "pure" : "impure"; }

// Joins purity and value in one text, so a single comparison checks both and a mismatch can be
// read directly. The two are independent: "impure true" means that the value is known although
// evaluating the expression has effects, as for `'a' + f()`.
std::string bool_text(const StaticBool& b) {
  return purity_text(b.purity) + " " + (b.value ? (*b.value ? "true" : "false") : "?");
}

// The JavaScript spelling lets a row expect NaN: the text "NaN" equals itself, while two NaN
// doubles would compare unequal.
std::string number_text(const StaticNumber& n) {
  return purity_text(n.purity) + " " + (n.value ? number_js_string(*n.value) : "?");
}

// A row's `want` uses the spelling of the helper that prints the result. Rows that leave out
// `local` run under global_ctx().
struct Case {
  const char* src;
  const char* want;
  bool local = false;
};

// The rows fix what the evaluator answers, and that can be less than JavaScript would tell: `true
// & false` is answered, but `1 & 2` wants "?" although its value is 0. Teaching the evaluator more
// therefore means changing rows here.
TEST(StaticEval, TruthValues) {
  // For the logical operators one operand can settle the result. `f() && 0` is falsy whatever f
  // returns, but the call still runs, hence "impure false"; `1 || f()` does not reach the call,
  // hence "pure true"; `0 || f()` depends on the call, hence "impure ?".
  const Case cases[] = {
      {"'a' == 'a'", "pure true"},
      {"'a' === 'b'", "pure false"},
      {"'a' != 'a'", "pure ?"},
      {"'a' + f()", "impure true"},
      {"'' + f()", "impure ?"},
      {"1 & 2", "pure ?"},
      {"x | 1", "pure ?", true},
      {"true & false", "pure false"},
      {"true | f()", "impure ?"},
      {"'a' - 1", "pure false"},
      {"5 - 3", "pure true"},
      {"0 / 0", "pure false"},
      {"1 / 0", "pure true"},
      {"-x", "impure ?"},
      {"!0", "pure true"},
      {"void f()", "impure false"},
      {"NaN", "pure false"},
      {"NaN", "pure ?", true},
      {"undefined", "pure false"},
      {"undefined", "pure ?", true},
      {"0n", "pure false"},
      {"10n", "pure true"},
      {"[]", "pure true"},
      {"{a: f()}", "impure true"},
      {"new Foo()", "impure true"},
      {"/a/", "pure true"},
      {"null", "pure false"},
      {"''", "pure false"},
      {"-0", "pure false"},
      {"-Infinity", "pure true"},
      {"(x = 0)", "impure false"},
      {"(x += 1)", "impure ?"},
      {"f(), 1", "impure true"},
      {"0, 1", "pure true"},
      {"(0)", "pure false"},
      {"f() || 1", "impure true"},
      {"1 || f()", "pure true"},
      {"f() && 0", "impure false"},
      {"x && 1", "pure ?", true},
      // An operand whose value is not known is searched for effects only when the other
      // operand decides the result.
      {"x || 1", "pure true", true},
      {"(x += 1) || 1", "impure true", true},
      {"!f() || 1", "impure true"},
      {"void f() || 1", "impure true"},
      {"0 || f()", "impure ?"},
      {"f() && x", "impure ?", true},
      {"x && 0", "pure false", true},
      {"0 || 0 || 1", "pure true"},
      {"x || f() || 1", "impure true", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(bool_text(as_pure_bool(*parse(c.src), c.local ? local_ctx() : global_ctx())), c.want);
    // The same for a known value; an unknown one is not searched for effects.
    const std::string want(c.want);
    // An unknown value is reported as impure by this function, because no search has shown the
    // expression to be pure. So `1 & 2` wants "pure ?" from the call above and "impure ?" from
    // this one, while a known value must give the same text from both.
    EXPECT_EQ(bool_text(as_pure_bool_if_known(*parse(c.src), c.local ? local_ctx() : global_ctx())),
              want.ends_with('?') ? "impure ?" : want);
  }
}

// Rows for conversion to a number. It sees through less than the truth test does: `(0)` has a
// known truth value in the table above, but `(1)` has no known number here.
TEST(StaticEval, Numbers) {
  // Arrays follow the JavaScript route through their string: `[5]` becomes "5" and then 5, `[1,
  // 2]` becomes "1,2" and then NaN, and `[null]` becomes the empty string and then 0. An object
  // literal is NaN even when a property value makes a call, and only the purity changes. For
  // `'-0x1'` and `'infinity'` the evaluator declines to answer, which differs from answering NaN.
  const Case cases[] = {
      {"'0x1F'", "pure 31"},
      {"' 12 '", "pure 12"},
      {"''", "pure 0"},
      {"'1e3'", "pure 1000"},
      {"'12px'", "pure NaN"},
      {"'-0x1'", "pure ?"},
      {"'infinity'", "pure ?"},
      {"'Infinity'", "pure Infinity"},
      {"[5]", "pure 5"},
      {"[1, 2]", "pure NaN"},
      {"[null]", "pure 0"},
      {"[f()]", "impure ?"},
      {"{}", "pure NaN"},
      {"{a: f()}", "impure NaN"},
      {"true", "pure 1"},
      {"null", "pure 0"},
      {"-Infinity", "pure -Infinity"},
      {"-Infinity", "impure ?", true},
      {"-5", "impure ?"},
      {"!1", "pure 0"},
      {"void 0", "pure NaN"},
      {"void f()", "impure NaN"},
      {"f(), 2", "impure 2"},
      {"undefined", "pure NaN"},
      {"Infinity", "pure ?", true},
      {"x", "pure ?"},
      {"1n", "pure ?"},
      {"`1`", "impure ?"},
      {"(1)", "impure ?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(number_text(as_static_number(*parse(c.src), c.local ? local_ctx() : global_ctx())), c.want);
  }
}

// Here "?" stands for no known string. Unlike the two tables above, this one checks no purity,
// because as_pure_string returns only the text or nothing.
TEST(StaticEval, Strings) {
  // In an array null, undefined and holes each join as empty text, so the five elements of the
  // first row give "1,,,,a". An object literal is "[object Object]" only while nothing in it could
  // replace its conversion: a toString or valueOf member, a spread or a computed key makes the
  // answer unknown. The number rows sit around the limits where JavaScript changes its spelling,
  // such as 0.000001 against 1e-7, and around 2^32 and 2^53.
  const Case cases[] = {
      {"[1, null, undefined, , 'a']", "1,,,,a"},
      {"[]", ""},
      {"[...[1, 2]]", "1,2"},
      {"[...[], 1]", "1"},
      {"[...'ab']", "?"},
      {"[...x]", "?"},
      {"[undefined]", "?", true},
      {"{a: 1, b() {}}", "[object Object]"},
      {"{toString() { return 'x' }}", "?"},
      {"{valueOf: f}", "?"},
      {"{...o}", "?"},
      {"{[k]: 1}", "?"},
      {"({})", "?"},
      {"!1", "false"},
      {"!x", "?"},
      {"`a`", "?"},
      {"1e21", "1e+21"},
      {"1e-7", "1e-7"},
      {"0.000001", "0.000001"},
      {"123456789012345680000", "123456789012345680000"},
      {"0", "0"},
      {"7", "7"},
      {"[0, 10, 4294967296]", "0,10,4294967296"},
      {"9007199254740991", "9007199254740991"},
      {"9007199254740992", "9007199254740992"},
      {"100000000000000000000", "100000000000000000000"},
      {"2.5", "2.5"},
      {"-0", "?"},
      {"void f()", "undefined"},
      {"NaN", "NaN"},
      {"NaN", "?", true},
      {"true", "true"},
      {"null", "null"},
      {"[[1, 2], [3]]", "1,2,3"},
      {"[{}]", "[object Object]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    // The optional holds its own std::string, so the text stays valid after the parsed tree is
    // freed at the end of this statement.
    std::optional<std::string> s = as_pure_string(*parse(c.src), c.local ? local_ctx() : global_ctx());
    EXPECT_EQ(s ? *s : "?", c.want);
  }
}

// The answer true means only that effects cannot be ruled out. Reading `x.a` may run a getter, so
// it is true, while `{a: 1}.a` is false because the literal shows a plain property; a getter,
// `__proto__` or a computed key in the literal turns that back to true.
TEST(StaticEval, SideEffects) {
  struct SE {
    const char* src;
    bool effects;
    bool local = false;
  };
  // Reading an unresolved name can throw, so `window` counts as an effect unless the context makes
  // it a local binding, while names such as `Object` and `document` are accepted as they are. In a
  // class, static initialisers and static blocks run when the class itself is evaluated, so a call
  // there counts; the instance field `x = 1` runs only on construction. Spreading `x` may run an
  // iterator, while spreading `[1]` is harmless.
  const SE cases[] = {
      {"'abc'.slice(1)", false},
      {"'abc'.foo(1)", true},
      {"Math.random()", false},
      {"Date()", false},
      {"new Date()", true},
      {"void function (a, b) {}(1)", false},
      {"void function (a) {}(f())", true},
      {"void function ({a}) {}(1)", true},
      {"(function () {})()", true},
      {"(() => {})()", true},
      {"{a: 1}.a", false},
      {"{get a() { return 1 }}.a", true},
      {"{__proto__: p}.a", true},
      {"{[k]: 1}.a", true},
      {"({a: 1}).a", true},
      {"x.a", true},
      {"Object", false},
      {"BigInt", false},
      {"document", false},
      {"window", true},
      {"window", false, true},
      {"(class { static x = f() })", true},
      {"(class { static { f() } })", true},
      {"(class { static {} })", false},
      {"(class { x = 1; static y = 2; m() {} })", false},
      {"(class extends f() {})", true},
      {"(class { static accessor a = f() })", true},
      {"delete x.a", true},
      {"x in o", true},
      {"x instanceof C", true},
      {"'a' + 1", false},
      {"a ? b : f()", true},
      {"1, 2, f()", true},
      {"[...a]", true},
      {"'abc'.slice(...x)", true},
      {"'abc'.slice(...[1])", false},
      {"x?.()", true},
      {"Math.max?.(1)", false},
      {"x = 1", true},
      {"`a`", true},
      {"this", false},
      {"(x as any)", true},
      {"(x as any)", false, true},
  };
  for (const SE& c : cases) {
    SCOPED_TRACE(c.src);
    EXPECT_EQ(may_have_side_effects(*parse(c.src), c.local ? local_ctx() : global_ctx()), c.effects);
  }
}

TEST(StaticEval, ContextSwitches) {
  PurityContext pure_f;
  // A pure name covers the call of f itself but not its arguments, so the nested g() in the second
  // check still counts.
  pure_f.pure_names.push_back(Atom("f"));
  EXPECT_FALSE(may_have_side_effects(*parse("f(1)"), pure_f));
  EXPECT_TRUE(may_have_side_effects(*parse("f(g())"), pure_f));
  PurityContext assume;
  // With this switch even a call of an unknown function is reported as free of effects.
  assume.assume_no_side_effects = true;
  EXPECT_FALSE(may_have_side_effects(*parse("g()"), assume));
  PurityContext refs;
  // This covers only reading an unresolved name; calling it still counts as an effect.
  refs.unresolved_refs_are_pure = true;
  EXPECT_FALSE(may_have_side_effects(*parse("window"), refs));
  EXPECT_TRUE(may_have_side_effects(*parse("window()"), refs));
  // Both parts must match: the second check differs in context only, the third in name only.
  EXPECT_TRUE(is_unresolved_ident_named(*parse("x"), HygieneContext(), "x"));
  EXPECT_FALSE(is_unresolved_ident_named(*parse("x"), kLocal, "x"));
  EXPECT_FALSE(is_unresolved_ident_named(*parse("y"), HygieneContext(), "x"));
}

// The type has to hold for every possible run. `1 || 'a'` could give either of two types and is
// unknown; `x + 'a'` is a string whatever x is; `x + 1` stays unknown because x decides between
// adding and joining.
TEST(StaticEval, Types) {
  const std::pair<const char*, const char*> cases[] = {
      {"1 + null", "number"},     {"1 + {}", "?"},         {"'a'.length", "number"}, {"x.length", "?"},
      {"1 || 2", "number"},       {"1 || 'a'", "?"},       {"`a`", "string"},        {"x + 'a'", "string"},
      {"typeof x", "string"},     {"void 0", "undefined"}, {"!x", "boolean"},        {"x < y", "boolean"},
      {"x++", "number"},          {"a ? 1 : 2", "number"}, {"a ? 1 : ''", "?"},      {"x = 'a'", "string"},
      {"x += 1", "?"},          {"x -= 1", "number"},  {"x ?? 1", "?"},          {"arguments.length", "number"},
      {"[].length", "number"},    {"/a/", "object"},       {"1n", "?"},              {"(1)", "?"},
      {"undefined + 1", "number"}, {"x + 1", "?"},
  };
  // Indexed by the numeric value of StaticType, so the order must follow the enumerators.
  // Reordering the enum, or adding to it, calls for the same change here.
  const char* names[] = {"undefined", "null", "boolean", "string", "symbol", "number", "object"};
  for (const auto& [src, want] : cases) {
    SCOPED_TRACE(src);
    std::optional<StaticType> t = static_type_of(*parse(src));
    // The std::string on the right makes this a comparison of contents; with two `const char*`
    // operands EXPECT_EQ would compare addresses.
    EXPECT_EQ(t ? names[static_cast<int>(*t)] : "?", std::string(want));
  }
}

// False means "not certain", not "not a string": `1 + x` is a string when x is one. A conditional
// needs both branches to be strings, and a sequence is judged by its last expression.
TEST(StaticEval, CertainlyString) {
  const std::pair<const char*, bool> cases[] = {
      {"'a'", true},     {"`a${x}`", true},  {"typeof x", true},    {"x + 'a'", true}, {"1 + x", false},
      {"x = 'a'", true}, {"x += 'a'", true}, {"a ? 'a' : 'b'", true}, {"a ? 'a' : 1", false},
      {"1, 'a'", true}, {"x", false},
  };
  for (const auto& [src, want] : cases) {
    SCOPED_TRACE(src);
    EXPECT_EQ(is_certainly_string(*parse(src)), want);
  }
}

// Chains far longer than the stack could follow by recursion (a million operands nest a
// million deep on their left) are answered, and rightly.
TEST(StaticEval, MillionOperandChains) {
  // Gives 1 + 999998 + 1 operands, a million in all. Appending in place keeps the building linear,
  // where `s + op + rest` would copy the growing text on each turn.
  auto chain = [](const char* first, const char* op, const char* rest, const char* last) {
    std::string s = first;
    for (int i = 0; i < 999998; ++i) (s += op) += rest;
    // The appends yield a reference to the local string, but the lambda's deduced return type is a
    // plain std::string, so the caller gets a copy and not a dangling reference.
    return (s += op) += last;
  };
  EXPECT_EQ(static_type_of(*parse(chain("1", " + ", "1", "1"))), StaticType::Number);
  // The only string is the last operand, the right side of the outermost `+`, and one string
  // operand is enough to make the whole sum a string.
  EXPECT_EQ(static_type_of(*parse(chain("1", " + ", "1", "'a'"))), StaticType::String);
  EXPECT_EQ(static_type_of(*parse(chain("1", " + ", "1", "x"))), std::nullopt);
  EXPECT_EQ(static_type_of(*parse(chain("true", " || ", "false", "true"))), StaticType::Boolean);
  // Here the string is the first operand, which lies at the very bottom of the left nesting, so
  // the answer has to be carried up from there. The next line has no string anywhere and must come
  // out false.
  EXPECT_TRUE(is_certainly_string(*parse(chain("'a'", " + ", "x", "x"))));
  EXPECT_FALSE(is_certainly_string(*parse(chain("x", " + ", "x", "x"))));
}

TEST(StaticEval, Aborts) {
  // Built by hand as a sequence with no expressions: there is no last expression to take a value
  // or type from, and all three questions must throw.
  SeqExpr empty{SourceSpan(), {}};
  Expr e(std::move(empty));
  EXPECT_THROW(static_type_of(e), InternalError);
  EXPECT_THROW(is_certainly_string(e), InternalError);
  EXPECT_THROW(as_pure_bool(e, PurityContext{}), InternalError);
  Expr jsx(Lit(JSXText{SourceSpan(), SharedText("a"), SharedText("a")}));
  // Written out with try and catch, not EXPECT_THROW, because the message is compared too. FAIL()
  // ends the test when nothing is thrown.
  try {
    as_pure_bool(jsx, PurityContext{});
    FAIL();
  } catch (const InternalError& err) {
    EXPECT_EQ(err.message(), "internal error: entered unreachable code: as_bool() for JSXText");
  }
}

// JavaScript's ToInt32: drop the fraction, reduce modulo 2^32, then read the result as signed. For
// example -2147483649 plus 2^32 is 2147483647, and -4294967297.5 is cut to -4294967297, which
// reduces to -1. NaN and the infinities give 0.
TEST(StaticEval, ToInt32) {
  const std::pair<double, int32_t> cases[] = {
      {4294967297.0, 1},  {2147483648.0, -2147483648}, {-1.9, -1},         {NAN, 0},     {INFINITY, 0},
      {-0.0, 0},          {4294967296.0, 0},           {-2147483649.0, 2147483647}, {1e21, -559939584},
      {-4294967297.5, -1}, {123.7, 123},
  };
  for (const auto& [d, want] : cases) EXPECT_EQ(to_int32(d), want) << d;
}

std::string hex_of(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  // The bytes are taken as unsigned so that one above 0x7F gives an index from 0 to 15; a negative
  // char shifted right would index before the digits. Hex also keeps texts that contain line
  // breaks on one line of the input file.
  for (unsigned char c : s) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Texts a numeric string can hold: every known value must be exactly what Node's Number()
// gives (unknown is allowed for the few texts the evaluator declines).
std::vector<std::string> number_texts() {
  // Some literals are split after a byte escape, as in "\xC2\xA0" "5", because a hex escape would
  // otherwise take in the digit after it. 0x20000000000001 and 0x20000000000003 are 2^53 + 1 and
  // 2^53 + 3, halfway between two doubles, so they test rounding to even: 9007199254740992 and
  // 9007199254740996.
  std::vector<std::string> out = {
      "", " ", "0", "-0", "+0", "12", " 12 ", "\t\n12\r\n", "\xC2\xA0" "5\xE2\x80\xA8", "\xEF\xBB\xBF" "7",
      "\xC2\x85" "1", "\xE1\xA0\x8E" "1", "1.", ".5", ".", "1.5e3", "1e", "1e+", "1E-3", "5e-324", "1e-400",
      "1e400", "-1e400", "0.0000000000000000000000000001e-350", "1_000", "0x", "0x1F", "0X1f", "0x+1F",
      "0x-1", "0b101", "0b2", "0o17", "0o8", "0B1", "0O7", "00x1", "0x" + std::string(40, 'f'),
      "0x20000000000001", "0x20000000000003", "0b" + std::string(70, '1'), "0o" + std::string(30, '7'),
      "Infinity", "+Infinity", "-Infinity", "INFINITY", "inf", "-inf", "nan", "NaN", "infinity",
      "1 2", "--1", "+-1", "12px", "1,5", "9007199254740993", "123456789012345678901234567890",
      "0.1", "0.30000000000000004", "2.2250738585072011e-308", "1.7976931348623157e308",
      "1.7976931348623159e308", "00012", "-.5e1", "+.e1", "\v1", "1\v", "0x1\v",
  };
  // Combinations of signs, digits, points and exponents.
  const char* signs[] = {"", "+", "-"};
  const char* ints[] = {"", "0", "7", "10", "0012", "999999999999999999999"};
  const char* fracs[] = {"", ".", ".5", ".000123", ".9999999999999999999"};
  const char* exps[] = {"", "e5", "E-5", "e+0", "e308", "e-320", "e"};
  // Adds 3 * 6 * 5 * 7 = 630 texts. Some are not numbers at all, such as "+", "." or "e5", and
  // these must match Node's NaN as well.
  for (auto s : signs)
    for (auto i : ints)
      for (auto f : fracs)
        for (auto e : exps) out.push_back(std::string(s) + i + f + e);
  return out;
}

// Needs `node` on the path. The texts go out as one hex line each, the script prints one result
// line per text, and results are matched to texts by index.
TEST(StaticEval, StringToNumberMatchesNode) {
  std::vector<std::string> texts = number_texts();
  // A directory of this run's own: test runs of other checkouts may be under way at once.
  std::string dir_template = ::testing::TempDir() + "/zek_str2num_XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so the path can be copied only after
  // this call.
  ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
  const std::string dir = dir_template;
  std::string in_path = dir + "/zek_str2num_in.txt";
  std::string js_path = dir + "/zek_str2num.js";
  {
    // The enclosing block closes both streams, which flushes them before node opens the files.
    std::ofstream in(in_path);
    for (const std::string& t : texts) in << hex_of(t) << "\n";
    std::ofstream js(js_path);
    // The pop drops only the empty piece after the final newline, so the empty text, itself an
    // empty line, is kept. Object.is is needed because String(-0) gives "0" and would lose the
    // sign.
    js << "const fs = require('fs');\n"
          "const lines = fs.readFileSync(process.argv[2], 'utf8').split('\\n');\n"
          "lines.pop();\n"
          "for (const h of lines) {\n"
          "  const n = Number(Buffer.from(h, 'hex').toString('utf8'));\n"
          "  console.log(Object.is(n, -0) ? '-0' : String(n));\n"
          "}\n";
  }
  std::string cmd = "node " + js_path + " " + in_path;
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::vector<std::string> node_out;
  char buf[512];
  std::string line;
  while (fgets(buf, sizeof buf, p)) {
    // fgets returns at most 511 characters, so a long line can arrive in pieces; it is stored only
    // once its newline has been read.
    line += buf;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      node_out.push_back(line);
      line.clear();
    }
  }
  // Reached after the output is read to its end. The status is nonzero when the shell finds no
  // node or the script throws.
  ASSERT_EQ(pclose(p), 0);
  // Has to hold before the loop below indexes node_out by the position of a text.
  ASSERT_EQ(node_out.size(), texts.size());
  size_t known = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    std::optional<double> v = string_to_number(texts[i]);
    if (!v) continue;
    ++known;
    std::string mine = (*v == 0 && std::signbit(*v)) ? "-0" : number_js_string(*v);
    EXPECT_EQ(mine, node_out[i]) << "text: '" << texts[i] << "'";
  }
  // Unknown results are skipped above, so this bound keeps the comparison from passing by
  // declining everything: at most nine texts may be unknown.
  EXPECT_GT(known, texts.size() - 10);
  std::filesystem::remove_all(dir);
}

}  // namespace
