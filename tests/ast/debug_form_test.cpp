// Debug text: the generic forms (struct, tuple, unit, list, optional, alternate) and leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ast/debug.h"

using namespace zek::ast;

namespace ast_debug_form_test {

SourceSpan sp(uint32_t lo, uint32_t hi, uint32_t ctxt = 0) { return SourceSpan::from(lo, hi, ctxt); }

// A caller-built composite, to reach the builder edge cases no node has.
template <typename F>
std::string built(F&& build, bool alternate) {
  std::string out;
  DebugFormatter f(out, alternate);
  build(f);
  return out;
}


TEST(DebugForm, SpanPlainAndAlternate) {
  EXPECT_EQ(debug_text(sp(0, 5)), "Span { lo: BytePos(0), hi: BytePos(5), ctxt: #0 }");
  EXPECT_EQ(debug_text(SourceSpan::dummy()), "Span { lo: BytePos(0), hi: BytePos(0), ctxt: #0 }");
  EXPECT_EQ(debug_text(sp(0, 5), true),
            "Span {\n"
            "    lo: BytePos(\n"
            "        0,\n"
            "    ),\n"
            "    hi: BytePos(\n"
            "        5,\n"
            "    ),\n"
            "    ctxt: #0,\n"
            "}");
}

TEST(DebugForm, SharedSourceTypesAreTheSameInBothFormsWhereTheyHaveNoBuilder) {
  EXPECT_EQ(debug_text(zek::HygieneContext(3)), "#3");
  EXPECT_EQ(debug_text(zek::HygieneContext(3), true), "#3");
  EXPECT_EQ(debug_text(zek::HygieneMark(4)), "Mark(4)");
  EXPECT_EQ(debug_text(zek::HygieneMark(4), true), "Mark(\n    4,\n)");
  EXPECT_EQ(debug_text(SourcePos(4294967295u)), "BytePos(4294967295)");
}

TEST(DebugForm, Lists) {
  struct Row {
    std::vector<uint32_t> list;
    const char* plain;
    const char* alternate;
  };
  const Row rows[] = {
      {{}, "[]", "[]"},
      {{7}, "[7]", "[\n    7,\n]"},
      {{7, 8, 9}, "[7, 8, 9]", "[\n    7,\n    8,\n    9,\n]"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(debug_text(r.list), r.plain);
    EXPECT_EQ(debug_text(r.list, true), r.alternate);
  }
}

TEST(DebugForm, OneFieldRecordAndThreeLevelsOfIndentation) {
  EmptyStmt s{sp(1, 2)};
  EXPECT_EQ(debug_text(s), "EmptyStmt { span: Span { lo: BytePos(1), hi: BytePos(2), ctxt: #0 } }");
  // The position value sits three levels down: twelve spaces, and every line of every level
  // carries its indentation; each closing bracket lines up with its opening name's line.
  EXPECT_EQ(debug_text(s, true),
            "EmptyStmt {\n"
            "    span: Span {\n"
            "        lo: BytePos(\n"
            "            1,\n"
            "        ),\n"
            "        hi: BytePos(\n"
            "            2,\n"
            "        ),\n"
            "        ctxt: #0,\n"
            "    },\n"
            "}");
}

TEST(DebugForm, OptionalValuesAndOptionalLists) {
  EXPECT_EQ(debug_text(std::optional<uint32_t>()), "None");
  EXPECT_EQ(debug_text(std::optional<uint32_t>(), true), "None");
  EXPECT_EQ(debug_text(std::optional<uint32_t>(3)), "Some(3)");
  EXPECT_EQ(debug_text(std::optional<uint32_t>(3), true), "Some(\n    3,\n)");
  // An absent optional list is None; a present empty one is not.
  EXPECT_EQ(debug_text(OptList<ExprOrSpread>()), "None");
  EXPECT_EQ(debug_text(OptList<ExprOrSpread>(List<ExprOrSpread>{})), "Some([])");
  EXPECT_EQ(debug_text(OptList<ExprOrSpread>(List<ExprOrSpread>{}), true), "Some(\n    [],\n)");
  // A fieldless enum inside an optional.
  EXPECT_EQ(debug_text(Opt<AccessModifier>(AccessModifier::Private)), "Some(Private)");
  EXPECT_EQ(debug_text(Opt<MappedTypeModifier>(MappedTypeModifier::Minus), true), "Some(\n    Minus,\n)");
}

TEST(DebugForm, EmptyAndUnnamedComposites) {
  for (bool alt : {false, true}) {
    EXPECT_EQ(built([](DebugFormatter& f) { f.record("Name").finish(); }, alt), "Name");
    EXPECT_EQ(built([](DebugFormatter& f) { f.tuple("Name").finish(); }, alt), "Name");
  }
  // An unnamed one-value tuple keeps a comma in the plain form only.
  EXPECT_EQ(built([](DebugFormatter& f) { f.tuple("").value(uint32_t{1}).finish(); }, false), "(1,)");
  EXPECT_EQ(built([](DebugFormatter& f) { f.tuple("").value(uint32_t{1}).finish(); }, true), "(\n    1,\n)");
  EXPECT_EQ(built([](DebugFormatter& f) { f.tuple("").value(sp(0, 1)).value("Kind").finish(); }, false),
            "(Span { lo: BytePos(0), hi: BytePos(1), ctxt: #0 }, \"Kind\")");
}

TEST(DebugForm, StringLiteralsPrintAsTextNotAsFlags) {
  EXPECT_EQ(built([](DebugFormatter& f) { f.tuple("T").value("abc").finish(); }, false), "T(\"abc\")");
}

TEST(DebugForm, FieldlessEnumsAndOperatorsAreTheSameInBothForms) {
  struct Row {
    std::string plain;
    std::string alternate;
    const char* want;
  };
  const Row rows[] = {
      {debug_text(MethodKind::Setter), debug_text(MethodKind::Setter, true), "Setter"},
      {debug_text(AccessModifier::Public), debug_text(AccessModifier::Public, true), "Public"},
      {debug_text(MappedTypeModifier::True), debug_text(MappedTypeModifier::True, true), "True"},
      {debug_text(TsKeywordKind::TsNeverKeyword), debug_text(TsKeywordKind::TsNeverKeyword, true), "TsNeverKeyword"},
      {debug_text(VarDeclKind::Const), debug_text(VarDeclKind::Const, true), "\"const\""},
      {debug_text(MetaPropName::ImportMeta), debug_text(MetaPropName::ImportMeta, true), "\"import.meta\""},
      {debug_text(TsTypeOperatorOp::KeyOf), debug_text(TsTypeOperatorOp::KeyOf, true), "\"keyof\""},
      {debug_text(AssignOperator::NullishAssign), debug_text(AssignOperator::NullishAssign, true), "\"?\?=\""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.plain, r.want);
    EXPECT_EQ(r.alternate, r.want);
  }
}

TEST(DebugForm, OperatorTextsFollowTheDiscriminants) {
  auto all = [](auto first, int n) {
    using E = decltype(first);
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + debug_text(static_cast<E>(i));
    return s;
  };
  EXPECT_EQ(all(BinaryOperator{}, 25),
            R"("==" "!=" "===" "!==" "<" "<=" ">" ">=" "<<" ">>" ">>>" "+" "-" "*" "/" "%" "|" "^" "&" )"
            R"("||" "&&" "in" "instanceof" "**" "??")");
  EXPECT_EQ(all(AssignOperator{}, 17),
            R"("=" "+=" "-=" "*=" "/=" "%=" "<<=" ">>=" ">>>=" "|=" "^=" "&=" "**=" "&&=" "||=" "??=" "to")");
  EXPECT_EQ(all(UnaryOperator{}, 7), R"("-" "+" "!" "~" "typeof" "void" "delete")");
  EXPECT_EQ(all(UpdateOperator{}, 2), R"("++" "--")");
  EXPECT_EQ(all(MetaPropName{}, 2), R"("new.target" "import.meta")");
  EXPECT_EQ(all(VarDeclKind{}, 3), R"("var" "let" "const")");
  EXPECT_EQ(all(TsTypeOperatorOp{}, 3), R"("keyof" "unique" "readonly")");
  EXPECT_EQ(all(MethodKind{}, 3), "Method Getter Setter");
  EXPECT_EQ(all(AccessModifier{}, 3), "Public Protected Private");
  EXPECT_EQ(all(MappedTypeModifier{}, 3), "True Plus Minus");
  EXPECT_EQ(all(TsKeywordKind{}, 13),
            "TsAnyKeyword TsUnknownKeyword TsNumberKeyword TsObjectKeyword TsBooleanKeyword "
            "TsBigIntKeyword TsStringKeyword TsSymbolKeyword TsVoidKeyword TsUndefinedKeyword "
            "TsNullKeyword TsNeverKeyword TsIntrinsicKeyword");
}

TEST(DebugForm, NumberText) {
  struct Row {
    double value;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Row rows[] = {
      {1.0, "1.0"},          {0.5, "0.5"},           {123.25, "123.25"},
      {12345.5, "12345.5"},  {0.0001, "0.0001"},     {0.00001, "1e-5"},
      {2.5e-7, "2.5e-7"},    {1.5e-7, "1.5e-7"},     {1e16, "1e16"},
      {1e21, "1e21"},        {1.25e300, "1.25e300"}, {9999999999999998.0, "9999999999999998.0"},
      {0.0, "0.0"},          {-0.0, "-0.0"},         {-1.0, "-1.0"},
      {-1e16, "-1e16"},      {5e-324, "5e-324"},     {0.1 + 0.2, "0.30000000000000004"},
      {std::nan(""), "NaN"}, {inf, "inf"},           {-inf, "-inf"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(debug_text(r.value), r.text) << r.text;
    EXPECT_EQ(debug_text(r.value, true), r.text) << r.text;
  }
}

TEST(DebugForm, BigIntegerText) {
  zek::BigIntValue v = zek::BigIntValue::from_u64(42);
  EXPECT_EQ(debug_text(v), "42");
  v.sign = zek::BigIntSign::Minus;
  EXPECT_EQ(debug_text(v), "-42");
  EXPECT_EQ(debug_text(zek::BigIntValue{}), "0");
  auto big = zek::BigIntValue::from_digits("123456789012345678901234567890", 10);
  ASSERT_TRUE(big);
  EXPECT_EQ(debug_text(*big), "123456789012345678901234567890");
}

TEST(DebugForm, TextEscapes) {
  struct Row {
    std::string text;
    const char* quoted;
  };
  const Row rows[] = {
      {"plain text", R"("plain text")"},
      {"a\nb\tc\"d\"", R"("a\nb\tc\"d\"")"},
      {"back\\slash\r", R"("back\\slash\r")"},
      {std::string("nul\0!", 5), R"("nul\0!")"},
      {"it's", R"("it's")"},
      {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {"caf\xC3\xA9", "\"caf\xC3\xA9\""},                 // printable, kept
      {"e\xCC\x81", R"("e\u{301}")"},                     // combining acute accent
      {"\xC2\xA0|\xE2\x80\xA8", R"("\u{a0}|\u{2028}")"},  // no-break space, line separator
      {"\xE2\x80\x8B", R"("\u{200b}")"},                  // zero-width space (format)
      {"\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},       // emoji, kept
      {"\xED\xA0\x80", R"("\u{d800}")"},                  // lone surrogate kept by a template text
  };
  for (const Row& r : rows) {
    EXPECT_EQ(debug_text(r.text), r.quoted);
    EXPECT_EQ(debug_text(zek::SharedText(r.text), true), r.quoted);
  }
}

TEST(DebugForm, CharacterForm) {
  struct Row {
    char32_t c;
    const char* text;
  };
  const Row rows[] = {
      {U'a', "'a'"},      {U'\'', R"('\'')"},       {U'"', R"('"')"},       {U'\n', R"('\n')"},
      {U'\\', R"('\\')"}, {0x0301, R"('\u{301}')"}, {0x00E9, "'\xC3\xA9'"},
  };
  for (const Row& r : rows) {
    std::string out;
    DebugFormatter f(out);
    fmt_debug_char(r.c, f);
    EXPECT_EQ(out, r.text);
  }
}

TEST(DebugForm, AtomKindsAndRawText) {
  struct Row {
    const char* text;
    zek::Atom::Kind kind;
    const char* debug;
  };
  const Row rows[] = {
      {"constructor", zek::Atom::Kind::Static, "Atom('constructor' type=static)"},
      {"this", zek::Atom::Kind::Static, "Atom('this' type=static)"},
      {"foo", zek::Atom::Kind::Inline, "Atom('foo' type=inline)"},
      {"", zek::Atom::Kind::Inline, "Atom('' type=inline)"},
      {"aLongerName", zek::Atom::Kind::Dynamic, "Atom('aLongerName' type=dynamic)"},
      {"it's \"x\"", zek::Atom::Kind::Dynamic, "Atom('it's \"x\"' type=dynamic)"},
  };
  for (const Row& r : rows) {
    zek::Atom a(r.text);
    EXPECT_EQ(a.kind(), r.kind) << r.text;
    EXPECT_EQ(debug_text(a), r.debug);
    EXPECT_EQ(debug_text(a, true), r.debug);
  }
  // A line feed in an atom is written raw; in the alternate form the line after it is still
  // indented, while a quoted text keeps its line feed escaped on one line.
  Str s{sp(0, 1), zek::Atom("a\nb"), zek::SharedText("'a\\nb'")};
  EXPECT_EQ(debug_text(s),
            "Str { span: Span { lo: BytePos(0), hi: BytePos(1), ctxt: #0 }, value: Atom('a\nb' type=inline), "
            "raw: Some(\"'a\\\\nb'\") }");
  const std::string alt = debug_text(s, true);
  EXPECT_NE(alt.find("    value: Atom('a\n    b' type=inline),\n"), std::string::npos) << alt;
  EXPECT_NE(alt.find("    raw: Some(\n        \"'a\\\\nb'\",\n    ),\n"), std::string::npos) << alt;
}


// Accepts pieces until they would pass `limit` bytes, then refuses this and every later one.
class LimitedSink : public DebugSink {
 public:
  explicit LimitedSink(size_t limit) : limit_(limit) {}
  bool write(std::string_view text) override {
    if (refused_ > 0 || text_.size() + text.size() > limit_) {
      ++refused_;
      return false;
    }
    text_.append(text);
    return true;
  }
  const std::string& text() const { return text_; }
  int refused() const { return refused_; }

 private:
  size_t limit_;
  std::string text_;
  int refused_ = 0;
};


TEST(DebugForm, AWriteFailureStopsTheWholeTextAndIsReturned) {
  List<Opt<Pat>> elems;
  elems.push_back(Pat(BindingIdent{Ident{sp(1, 2), zek::Atom("a\nb"), false}, std::nullopt}));
  elems.push_back(std::nullopt);
  ArrayPat pat{sp(0, 9), std::move(elems), false, std::nullopt};
  for (bool alternate : {false, true}) {
    const std::string full = debug_text(pat, alternate);
    for (size_t limit = 0; limit <= full.size(); ++limit) {
      LimitedSink sink(limit);
      DebugFormatter f(sink, alternate);
      bool ok = fmt_debug(pat, f);
      EXPECT_EQ(ok, limit == full.size()) << limit;
      // What was written before the failure stays, and nothing is tried after it.
      EXPECT_EQ(sink.text(), full.substr(0, sink.text().size())) << limit;
      EXPECT_EQ(sink.refused(), ok ? 0 : 1) << limit;
    }
  }
}

}  // namespace ast_debug_form_test
