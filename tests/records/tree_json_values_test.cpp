// Value forms of the syntax-tree JSON: numbers, big integers, string escapes, spans and the
// texts of operators and keywords.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/json_writer.h"

#include "tree_json_support.h"

namespace zek::tree_json_test {
namespace {

std::string number(double v) {
  std::string out;
  records::append_number_value(out, v);
  return out;
}

TEST(TreeJsonNumbers, Forms) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {42.0, "42.0"},
      {-42.0, "-42.0"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {9007199254740993.0, "9007199254740992.0"},  // rounds to the double below 2^53 + 1
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1e21, "1e21"},
      {1.2345678901234568e20, "1.2345678901234568e20"},
      {-1e21, "-1e21"},
      {0.00001, "0.00001"},
      {0.000015, "0.000015"},
      {0.000001, "1e-6"},
      {0.0000099, "9.9e-6"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = number(c.value);
    EXPECT_EQ(text, c.text);
    if (std::isfinite(c.value)) {
      // The text reads back as the same double, sign of zero included.
      double back = nlohmann::json::parse(text).get<double>();
      EXPECT_EQ(back, c.value);
      EXPECT_EQ(std::signbit(back), std::signbit(c.value));
    }
  }
}

// Many doubles against std::to_chars: a non-integer from 1e-5 up to 2^52 is written exactly as
// the shortest fixed-notation text; any finite value reads back as itself with the shortest
// round-trip digits. The values: decimals of one to seventeen digits with every count of
// fraction digits (the literals of source code), random bit patterns, the neighbours of
// powers of ten and of two, of the plain-notation bounds and of 1e21, and subnormals.
TEST(TreeJsonNumbers, AgreeWithShortestRoundTrip) {
  std::vector<double> values;
  std::mt19937_64 rng(20261214);
  auto neighbours = [&](double v) {
    double lo = v, hi = v;
    values.push_back(v);
    for (int i = 0; i < 3; ++i) {
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, std::numeric_limits<double>::infinity());
      values.push_back(lo);
      values.push_back(hi);
    }
  };
  for (int k = 0; k <= 22; ++k) {
    for (int digits = 1; digits <= 17; ++digits) {
      uint64_t limit = 1;
      for (int i = 0; i < digits; ++i) limit *= 10;
      for (int i = 0; i < 300; ++i) {
        uint64_t m = rng() % limit;
        values.push_back(static_cast<double>(m) / std::pow(10.0, k));
        values.push_back(std::strtod((std::to_string(m) + "e-" + std::to_string(k)).c_str(), nullptr));
      }
    }
  }
  for (int i = 0; i < 400000; ++i) values.push_back(std::bit_cast<double>(rng()));
  for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<double>(rng() >> 12));  // subnormals
  for (int e = -330; e <= 308; ++e) neighbours(std::strtod(("1e" + std::to_string(e)).c_str(), nullptr));
  for (int e = -1074; e <= 1023; ++e) neighbours(std::ldexp(1.0, e));
  for (double v : {1e-5, 0x1p52, 0x1p53, 1e15, 1e16, 1e21, 0.1, 0.3, 273.15, std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min()})
    neighbours(v);
  const size_t n = values.size();
  for (size_t i = 0; i < n; ++i) values.push_back(-values[i]);

  size_t checked = 0;
  for (double v : values) {
    if (!std::isfinite(v)) continue;
    std::string text = number(v);
    char buf[64];
    const double a = std::fabs(v);
    if (a >= 1e-5 && a < 0x1p52 && v != std::trunc(v)) {
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
      ASSERT_EQ(text, std::string(buf, r.ptr)) << std::hexfloat << v;
    }
    // Reads back as the same double, with the digits of the shortest scientific text.
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string sci(buf, r.ptr), want, got;
    for (char c : sci.substr(0, sci.find('e')))
      if (c >= '0' && c <= '9') want += c;
    for (char c : text.substr(0, text.find('e')))
      if (c >= '0' && c <= '9') got += c;
    auto trim = [](std::string d) {
      d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
      while (!d.empty() && d.back() == '0') d.pop_back();
      return d;
    };
    ASSERT_EQ(trim(got), trim(want)) << text << " " << sci;
    ++checked;
  }
  EXPECT_GT(checked, values.size() / 2);
}

TEST(TreeJsonNumbers, NumericLiteralObject) {
  EXPECT_EQ(json(Lit(Number{S, 1.0, SharedText("1")})),
            golden(R"({"type":"NumericLiteral","span":$S,"value":1.0,"raw":"1"})"));
  EXPECT_EQ(json(Lit(Number{S, std::numeric_limits<double>::infinity(), std::nullopt})),
            golden(R"({"type":"NumericLiteral","span":$S,"value":null,"raw":null})"));
}

TEST(TreeJsonBigInt, Forms) {
  auto from = [](BigIntSign sign, std::vector<uint64_t> limbs) { return BigIntValue{sign, std::move(limbs)}; };
  struct Case {
    BigIntValue value;
    const char* text;
  };
  const Case cases[] = {
      {from(BigIntSign::NoSign, {}), "[0,[]]"},
      {from(BigIntSign::Plus, {5}), "[1,[5]]"},
      {from(BigIntSign::Minus, {5}), "[-1,[5]]"},
      {from(BigIntSign::Plus, {0xFFFFFFFFull}), "[1,[4294967295]]"},
      {from(BigIntSign::Plus, {0x100000000ull}), "[1,[0,1]]"},
      {from(BigIntSign::Plus, {0, 1}), "[1,[0,0,1]]"},  // 2^64
      {from(BigIntSign::Plus, {0xFFFFFFFFFFFFFFFFull}), "[1,[4294967295,4294967295]]"},
      {from(BigIntSign::Minus, {0x0000000200000003ull, 0x4}), "[-1,[3,2,4]]"},
      // A zero magnitude is zero whatever its sign says; a zero sign hides stale digits.
      {from(BigIntSign::Plus, {0}), "[0,[]]"},
      {from(BigIntSign::NoSign, {7}), "[0,[]]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out;
    records::append_bigint_value(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(TreeJsonBigInt, LiteralObjectFromParsedDigits) {
  auto v = BigIntValue::from_digits("4294967296", 10);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(json(Lit(BigInt{S, Box<BigIntValue>(*v), SharedText("4294967296n")})),
            golden(R"({"type":"BigIntLiteral","span":$S,"value":[1,[0,1]],"raw":"4294967296n"})"));
}

TEST(TreeJsonStrings, Escapes) {
  struct Case {
    std::string value;
    std::string json;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"q\"b\\s/", R"("q\"b\\s/")"},
      {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x0b\x1b", R"("\u000b\u001b")"},
      {"\x7f", "\"\x7f\""},
      {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
      // A lone surrogate held in its three-byte form is written as it is.
      {"\xed\xa0\x80", "\"\xed\xa0\x80\""},
      {"tab\there", R"("tab\there")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    Str s{S, Atom(c.value), SharedText(c.value)};
    EXPECT_EQ(json(s), golden(R"({"type":"StringLiteral","span":$S,"value":)") + c.json + ",\"raw\":" + c.json + "}");
  }
}

// Names are written from their atoms (a short one from the atom's word, a plain one without a
// look at its bytes): every byte value at the start, middle and end of names of every atom
// kind gives the text the general string writer gives.
TEST(TreeJsonStrings, AtomValuesOfEveryKindAndByte) {
  const std::string bases[] = {"a", "abc", "abcdefg", "abcdefgh", "constructor", "a_much_longer_name_here"};
  for (const std::string& base : bases) {
    for (size_t at : {size_t{0}, base.size() / 2, base.size() - 1}) {
      for (int b = 0; b < 256; ++b) {
        std::string t = base;
        t[at] = static_cast<char>(b);
        std::string quoted;
        append_json_string(quoted, t);
        Str s{S, Atom(t), std::nullopt};
        ASSERT_EQ(json(s), golden(R"({"type":"StringLiteral","span":$S,"value":)") + quoted + ",\"raw\":null}")
            << "byte " << b << " at " << at << " of " << base;
      }
    }
  }
  for (const char* name : {"", "x", "if", "constructor", "Uint8ClampedArray", "abcdefgh"})
    EXPECT_EQ(json(Str{S, Atom(name), std::nullopt}),
              golden(R"({"type":"StringLiteral","span":$S,"value":")") + name + "\",\"raw\":null}");
}

TEST(TreeJsonSpans, FullRangeAndContext) {
  Invalid n{SourceSpan(SourcePos(4294967295u), SourcePos(7), HygieneContext(12))};
  EXPECT_EQ(json(n), R"({"type":"Invalid","span":{"start":7,"end":4294967295,"ctxt":12}})");
}

// Starts and ends on both sides of every digit-count and four-digit-group boundary, the same
// group or not, against the standard conversion.
TEST(TreeJsonSpans, PositionsAcrossDigitGroups) {
  const std::pair<uint32_t, uint32_t> spans[] = {
      {0, 0},           {1, 9999},         {9999, 10000},        {10000, 10000},       {10000, 19999},
      {19999, 20000},   {12345, 12346},    {10001, 99999},       {99999, 100000},      {123456, 129999},
      {123456, 130000}, {9999999, 10000000}, {10000000, 10009999}, {99990000, 99999999}, {99999999, 100000000},
      {100000000, 100000001}, {12345678, 4294967295u}, {4294967295u, 4294967295u}, {50000, 49990000},
      {100009999, 100010000}, {123456789, 123459999}, {123456789, 123460000}, {999999999, 1000000000},
      {1000000000, 1000009999}, {1234567890, 1234567891}, {4294960000u, 4294967295u}, {4294967290u, 4294967295u},
  };
  for (auto [lo, hi] : spans) {
    Invalid n{SourceSpan(SourcePos(lo), SourcePos(hi), HygieneContext(0))};
    EXPECT_EQ(json(n), "{\"type\":\"Invalid\",\"span\":{\"start\":" + std::to_string(lo) + ",\"end\":" +
                           std::to_string(hi) + ",\"ctxt\":0}}")
        << lo << ".." << hi;
  }
}

// Spans written in a row by one writer, which keeps the leading digits of the last position
// for the spans after it: runs inside one group of 10,000 positions, steps to the next group
// and back, ends past the group, ends given before starts, and each digit count, against the
// standard conversion.
TEST(TreeJsonSpans, PositionsInARowAcrossDigitGroups) {
  std::vector<std::pair<uint32_t, uint32_t>> spans = {
      {5, 9},           {10000, 10004},     {10005, 19999},       {20000, 20001},       {19999, 19999},
      {10000, 10000},   {9999, 10000},      {10001, 10002},       {12345, 20000},       {12345, 12345},
      {12346, 12340},   {12346, 12350},     {99999, 99999},       {100000, 100003},     {100004, 109999},
      {109999, 110000}, {110001, 110005},   {12345678, 12345679}, {12340000, 12349999}, {12350000, 12350001},
      {99999999, 99999999}, {100000000, 100000005}, {100009999, 100010000}, {100010001, 100010002},
      {1234567890, 1234567899}, {1234560000, 1234569999}, {4294960000u, 4294967295u}, {4294967295u, 7},
      {10000, 10001},   {0, 0},             {30007, 30009},       {30000, 30010},       {39990, 40009},
  };
  // A source's spans in order: starts climbing through several groups, short and long spans.
  for (uint32_t lo = 16777000; lo < 16812000; lo += 997) spans.push_back({lo, lo + (lo % 13 == 0 ? 20011 : lo % 29)});
  List<Opt<ExprOrSpread>> elems;
  for (auto [lo, hi] : spans)
    elems.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Invalid{SourceSpan(SourcePos(lo), SourcePos(hi), HygieneContext(0))}))});
  const std::string text = json(Expr(ArrayLit{S, std::move(elems)}));
  // Each span's own text, in order; a leading zero or a wrong group shows here.
  size_t at = 0;
  for (auto [lo, hi] : spans) {
    // A span is kept with its ends in order.
    const std::string want = "{\"type\":\"Invalid\",\"span\":{\"start\":" + std::to_string(std::min(lo, hi)) +
                             ",\"end\":" + std::to_string(std::max(lo, hi)) + ",\"ctxt\":0}}";
    const size_t found = text.find("{\"type\":\"Invalid\"", at);
    ASSERT_NE(found, std::string::npos) << lo << ".." << hi;
    EXPECT_EQ(text.substr(found, want.size()), want) << lo << ".." << hi;
    at = found + 1;
  }
  EXPECT_NO_THROW({
    auto parsed = nlohmann::json::parse(text);
    EXPECT_FALSE(parsed.is_discarded());
  });
}

TEST(TreeJsonTexts, Operators) {
  const char* binary[] = {"==", "!=", "===", "!==", "<", "<=", ">", ">=", "<<", ">>", ">>>", "+", "-",
                          "*", "/", "%", "|", "^", "&", "||", "&&", "in", "instanceof", "**", "??"};
  for (unsigned i = 0; i < std::size(binary); ++i) {
    BinExpr b{S, static_cast<BinaryOperator>(i), S, E("a"), E("b")};
    EXPECT_EQ(nlohmann::json::parse(json(b))["operator"], binary[i]);
  }
  const char* assign[] = {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=",
                          "|=", "^=", "&=", "**=", "&&=", "||=", "?\?=", "to"};
  for (unsigned i = 0; i < std::size(assign); ++i) {
    AssignExpr a{S, static_cast<AssignOperator>(i), AssignLeft(Box<Expr>(E("a"))), E("b")};
    EXPECT_EQ(nlohmann::json::parse(json(a))["operator"], assign[i]);
  }
  const char* unary[] = {"-", "+", "!", "~", "typeof", "void", "delete"};
  for (unsigned i = 0; i < std::size(unary); ++i) {
    UnaryExpr u{S, static_cast<UnaryOperator>(i), E("a")};
    EXPECT_EQ(nlohmann::json::parse(json(u))["operator"], unary[i]);
  }
  EXPECT_EQ(nlohmann::json::parse(json(UpdateExpr{S, UpdateOperator::MinusMinus, true, E("a")}))["operator"], "--");
  EXPECT_EQ(nlohmann::json::parse(json(UpdateExpr{S, UpdateOperator::PlusPlus, true, E("a")}))["operator"], "++");
  // A discriminant outside the enum writes an empty text rather than reading past the table.
  EXPECT_EQ(nlohmann::json::parse(json(BinExpr{S, static_cast<BinaryOperator>(200), S, E("a"), E("b")}))["operator"], "");
  EXPECT_EQ(nlohmann::json::parse(json(TsKeywordType{S, static_cast<TsKeywordKind>(13)}))["kind"], "");
}

TEST(TreeJsonTexts, KeywordsAndModifiers) {
  const char* keywords[] = {"any",    "unknown", "number", "object", "boolean", "bigint",   "string",
                            "symbol", "void",    "undefined", "null", "never", "intrinsic"};
  for (unsigned i = 0; i < std::size(keywords); ++i)
    EXPECT_EQ(json(TsKeywordType{S, static_cast<TsKeywordKind>(i)}),
              golden(R"({"type":"TsKeywordType","span":$S,"kind":")") + keywords[i] + "\"}");
  const char* vars[] = {"var", "let", "const"};
  for (unsigned i = 0; i < std::size(vars); ++i)
    EXPECT_EQ(nlohmann::json::parse(json(VarDecl{S, static_cast<VarDeclKind>(i), false, {}}))["kind"], vars[i]);
  const char* ops[] = {"keyof", "unique", "readonly"};
  for (unsigned i = 0; i < std::size(ops); ++i)
    EXPECT_EQ(nlohmann::json::parse(json(TsTypeOperator{S, static_cast<TsTypeOperatorOp>(i), Kw(TsKeywordKind::TsAnyKeyword)}))["op"],
              ops[i]);
  EXPECT_EQ(nlohmann::json::parse(json(MetaPropExpr{S, MetaPropName::NewTarget}))["kind"], "new.target");
  EXPECT_EQ(nlohmann::json::parse(json(MetaPropExpr{S, MetaPropName::ImportMeta}))["kind"], "import.meta");
}

TEST(TreeJsonTexts, AccessibilityAndMethodKind) {
  const char* access[] = {"public", "protected", "private"};
  const char* kinds[] = {"method", "getter", "setter"};
  for (unsigned i = 0; i < 3; ++i) {
    ClassMethod m{S, PropKey(I("m")), Fn(), static_cast<MethodKind>(i), false, static_cast<AccessModifier>(i)};
    auto j = nlohmann::json::parse(json(m));
    EXPECT_EQ(j["kind"], kinds[i]);
    EXPECT_EQ(j["accessibility"], access[i]);
  }
  ClassMethod none{S, PropKey(I("m")), Fn(), MethodKind::Method, false, std::nullopt};
  EXPECT_TRUE(nlohmann::json::parse(json(none))["accessibility"].is_null());
}

TEST(TreeJsonTexts, MappedTypeModifiers) {
  auto mapped = [](Opt<MappedTypeModifier> readonly, Opt<MappedTypeModifier> optional) {
    return json(TsMappedType{S, readonly, TsTypeParam{S, I("K")}, std::nullopt, optional, std::nullopt});
  };
  std::string tp = R"({"type":"TsTypeParameter","span":$S,"name":@K,"in":false,"out":false,"const":false,"constraint":null,"default":null})";
  EXPECT_EQ(mapped(MappedTypeModifier::Minus, MappedTypeModifier::True),
            golden(R"({"type":"TsMappedType","span":$S,"readonly":"-","typeParam":)" + tp +
                   R"(,"nameType":null,"optional":true,"typeAnnotation":null})"));
  EXPECT_EQ(mapped(MappedTypeModifier::Plus, std::nullopt),
            golden(R"({"type":"TsMappedType","span":$S,"readonly":"+","typeParam":)" + tp +
                   R"(,"nameType":null,"optional":null,"typeAnnotation":null})"));
}

}  // namespace
}  // namespace zek::tree_json_test
