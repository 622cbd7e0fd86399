// JSON error records and the graphical report.
#include <gtest/gtest.h>

#include "records/error_reporters/graphical.h"
#include "records/error_reporters/json.h"

using namespace zek;
using namespace zek::records;

namespace {
// Turns diagnostics and source text into code frames, JSON records, graphical reports and trimmed
// snippets, and compares the results with expected text. Each test that needs positions builds a
// source map holding one file. Offsets are written relative to that file, and the helper adds the
// file's start position, since spans are positions in the whole map.
struct Fixture {
  std::shared_ptr<SourceFileMap> map = std::make_shared<SourceFileMap>();
  SourceFileRef file;
  explicit Fixture(std::string text, SourceName name = SourceName::real("src/a.ts")) {
    file = *map->new_source_file(std::move(name), std::move(text));
  }
  SourceSpan span(uint32_t lo, uint32_t hi) const {
    return SourceSpan::from(file->start_pos().value + lo, file->start_pos().value + hi);
  }
};
}  // namespace

TEST(JsonErrorFrame, Table) {
  struct Case {
    std::string_view text;
    uint64_t line, column;
    std::optional<std::string> frame;
  };
  // The caret column counts from 1 and 0 means no caret: column 4 puts it after the
  // eight-character gutter and three more spaces. Empty text gives no frame.
  const Case cases[] = {
      {"aaa\nbbbbbb\nccc", 2, 4, "    1 | aaa\n>   2 | bbbbbb\n           ^\n    3 | ccc"},
      {"aaa\nbbb\nccc", 2, 0, "    1 | aaa\n>   2 | bbb\n    3 | ccc"},
      {"one\r\ntwo\n", 1, 0, ">   1 | one\n    2 | two"},
      {"x\ny", 2, 1, "    1 | x\n>   2 | y\n        ^"},
      {"", 1, 0, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(json_error_frame(c.text, c.line, c.column), c.frame) << c.text;

  std::string many;
  for (int i = 1; i <= 12345; ++i) many += "l\n";
  // Numbers are padded to four places in the table above, so a five-digit one shows that a wider
  // number is written whole.
  auto f = json_error_frame(many, 12345, 0);
  ASSERT_TRUE(f);
  EXPECT_NE(f->find(">12345 | l"), std::string::npos);
}

TEST(JsonEmitter, OneRecordPerLineWithNullsForAbsentFields) {
  Fixture fx("let a = 1;\nlet b = ;\n", SourceName::anon());
  std::string buf;
  JsonEmitter em(fx.map, [&](std::string_view t) { buf += t; });
  em.emit(Diagnostic::error("Unexpected token").with_span(fx.span(19, 20)));
  em.emit(Diagnostic::warning("second").with_span(fx.span(0, 3)).with_code({DiagnosticCode::Kind::Error, "E1"}));
  EXPECT_EQ(buf,
            "{\"message\":\"Unexpected token\",\"code\":null,\"level\":\"error\",\"filename\":null,\"line\":2,"
            "\"column\":8,\"frame\":\"    1 | let a = 1;\\n>   2 | let b = ;\\n               ^\"}\n"
            "{\"message\":\"second\",\"code\":\"E1\",\"level\":\"warning\",\"filename\":null,\"line\":1,"
            "\"column\":0,\"frame\":\">   1 | let a = 1;\\n    2 | let b = ;\"}\n");
  // The newline ends the record and is not part of it, so it is cut off before parsing. Writing
  // the parsed record again must give the same bytes.
  auto first = buf.substr(0, buf.find('\n'));
  auto back = parse_json_error(first);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->line, 2u);
  EXPECT_EQ(*serialize_json_error(*back), first);
  // Absent values are written as null, but a record whose other keys are missing is refused.
  EXPECT_FALSE(parse_json_error("{\"message\":\"x\"}"));
}

TEST(GraphicalEmitter, RendersMessageExcerptLabelHelpAndNotes) {
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "line" + std::to_string(i) + "\n";
  Fixture fx(text);
  RendererSettings s;
  s.theme = Theme::AsciiNoColor;
  // The sink discards its text because the test reads what render returns.
  GraphicalEmitter em(s, fx.map, [](std::string_view) {});
  // A label on line 10 shows lines 7 to 12 (three of context each side, clipped at the end).
  uint32_t at = static_cast<uint32_t>(text.find("line10"));
  Diagnostic d = Diagnostic::error("Expected ';', got 'x'").with_span(fx.span(at, at + 6));
  d.help("add a semicolon");
  d.note("see the statement above");
  std::string out = em.render(d);
  EXPECT_EQ(out,
            "  x Expected ';', got 'x'\n"
            "  --> src/a.ts:10:1\n"
            "  7 | line7\n"
            "  8 | line8\n"
            "  9 | line9\n"
            " 10 | line10\n"
            "    | ^^^^^^\n"
            " 11 | line11\n"
            " 12 | line12\n"
            "  help: add a semicolon\n"
            "Error: see the statement above\n");
}

TEST(GraphicalEmitter, NoExcerptForPositionZeroAndNoEscapesWithoutColour) {
  Fixture fx("abc\n");
  RendererSettings s = make_graphical_reporter(ColorMode::NoColor);
  GraphicalEmitter em(s, fx.map, [](std::string_view) {});
  // A default span points at no file, so neither the location line nor the excerpt appears.
  std::string out = em.render(Diagnostic::error("Syntax Error").with_span(SourceSpan()));
  EXPECT_EQ(out, "  x Syntax Error\n");
  EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST(ReadSpan, TrimsWhiteSpaceAndReportsLineAndColumn) {
  Fixture fx("  \n  first\nsecond  \n\n");
  uint32_t at = 5;  // "first"
  SnippetView v = read_span(*fx.map, false, SourcePos(fx.file->start_pos().value + at), 5, 3, 3);
  EXPECT_EQ(v.text, "first\nsecond");
  EXPECT_EQ(v.line_index, 1u);
  EXPECT_EQ(v.column, 2u);
  EXPECT_EQ(v.file_name, std::optional<std::string>("src/a.ts"));
}
