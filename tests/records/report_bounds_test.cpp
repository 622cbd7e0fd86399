// Bounds on the size of reports: long excerpt lines are cut around the reported place, and
// past a number of diagnostics (or of bytes) one closing line counts the rest.
#include <gtest/gtest.h>

#include "records/error_reporters/bounded.h"
#include "records/error_reporters/graphical.h"
#include "records/error_reporters/json.h"

using namespace zek;
using namespace zek::records;

namespace records_report_bounds_test {

struct Fixture {
  std::shared_ptr<SourceFileMap> map = std::make_shared<SourceFileMap>();
  SourceFileRef file;
  explicit Fixture(std::string text) { file = *map->new_source_file(SourceName::anon(), std::move(text)); }
  SourceSpan span(uint32_t lo, uint32_t hi) const {
    return SourceSpan::from(file->start_pos().value + lo, file->start_pos().value + hi);
  }
};

std::string digits(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + i % 10));
  return s;
}

TEST(CutLongLine, Table) {
  struct Case {
    std::string line;
    uint32_t focus, width;
    std::string text;
    int64_t shift;
    uint32_t visible_end;
  };
  const Case cases[] = {
      // Lines that fit are kept whole.
      {"abcdef", 3, 10, "abcdef", 0, 6},
      {"abcdefghij", 9, 10, "abcdefghij", 0, 10},
      // Near the start: the window starts at the line's start.
      {digits(30), 2, 9, "012345678...", 0, 9},
      // In the middle: a third of the window before the focus.
      {digits(30), 15, 9, "...234567890...", -9, 21},
      // Near the end: the window ends at the line's end.
      {digits(30), 29, 9, "...123456789", -18, 30},
      // Wide characters are kept whole or left out whole.
      {"\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00", 8, 5, "...\u4e00\u4e00...", -5, 12},
  };
  for (const auto& c : cases) {
    CutLine got = cut_long_line(c.line, c.focus, c.width);
    EXPECT_EQ(got.text, c.text) << c.line << " @" << c.focus;
    EXPECT_EQ(got.shift, c.shift) << c.line << " @" << c.focus;
    EXPECT_EQ(got.visible_end, c.visible_end) << c.line << " @" << c.focus;
  }
}

// The cut of a line of a file, which counts columns from the file's points along long lines,
// gives what the cut of the line's text gives, wherever the focus is and whatever the line
// holds (wide, zero-width and four-byte characters, tabs, malformed bytes), lines long enough
// for the points (past 4 KB) included.
TEST(CutFileLine, AgreesWithTheCutOfTheText) {
  auto mixed = [](size_t n) {
    const char* pieces[] = {"ab", "\u4e00", "\u0301", "\t", "\xF0\x9F\x98\x80", "\xC3", "xyz", "\xE2\x82"};
    std::string s;
    for (size_t i = 0; s.size() < n; ++i) s += pieces[(i * 7 + i / 3) % 8];
    return s;
  };
  const std::string lines[] = {digits(30), digits(9000), mixed(50), mixed(300), mixed(12000),
                               std::string(5000, '\t').append("x"), "\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00\u4e00"};
  for (const std::string& line : lines) {
    for (uint32_t pad : {0u, 3u}) {
      Fixture fx("first\n" + line + "\nlast");
      const SourcePos from(fx.file->start_pos().value + 6);
      const SourcePos to(from.value + static_cast<uint32_t>(line.size()));
      const std::string padded = std::string(pad, ' ') + line;
      const uint32_t line_w = cut_long_line(padded, 0, UINT32_MAX).visible_end;
      for (uint32_t width : {9u, 200u}) {
        for (uint32_t focus : {0u, 1u, 5u, 150u, line_w / 2, line_w > 4 ? line_w - 4 : 0u, line_w}) {
          CutLine want = cut_long_line(padded, focus, width);
          CutLine got = cut_file_line(*fx.file, 1, from, to, pad, focus, false, width);
          EXPECT_EQ(got.text, want.text) << line.size() << " pad " << pad << " @" << focus << " w" << width;
          EXPECT_EQ(got.shift, want.shift) << line.size() << " pad " << pad << " @" << focus << " w" << width;
          EXPECT_EQ(got.visible_end, want.visible_end) << line.size() << " pad " << pad << " @" << focus;
        }
      }
    }
  }
}

TEST(GraphicalEmitter, CutsALongLineAroundTheLabel) {
  std::string text = std::string(1000, 'a').append("BAD").append(1000, 'b').append("\nshort\n");
  Fixture fx(text);
  GraphicalEmitter em(RendererSettings{}, fx.map, [](std::string_view) {});
  std::string out = em.render(Diagnostic::error("bad").with_span(fx.span(1000, 1003)));
  EXPECT_EQ(out,
            "  x bad\n"
            "  --> <anon>:1:1001\n"
            " 1 | ..." + std::string(66, 'a') + "BAD" + std::string(131, 'b') + "...\n" +
            "   | " + std::string(69, ' ') + "^^^\n" +
            " 2 | short\n");
}

TEST(GraphicalEmitter, MarksOfASpanRunningPastTheCutEndAtTheCut) {
  std::string text = std::string(500, 'x').append("\n");
  Fixture fx(text);
  GraphicalEmitter em(RendererSettings{}, fx.map, [](std::string_view) {});
  std::string out = em.render(Diagnostic::error("long").with_span(fx.span(10, 490)));
  EXPECT_NE(out.find(" 1 | " + std::string(200, 'x') + "...\n"), std::string::npos) << out;
  EXPECT_NE(out.find("   | " + std::string(10, ' ') + std::string(190, '^') + "\n"), std::string::npos) << out;
}

TEST(JsonErrorFrame, CutsLongLinesAroundTheColumn) {
  std::string text = "short\n" + std::string(1000, 'a') + "X" + std::string(1000, 'a') + "\n" + std::string(3000, 'c');
  auto frame = json_error_frame(text, 2, 1000);
  ASSERT_TRUE(frame);
  EXPECT_EQ(*frame, "    1 | short\n"
                    ">   2 | ..." + std::string(66, 'a') + "X" + std::string(133, 'a') + "...\n" +
                    std::string(7 + 69, ' ') + "^\n" +
                    // Context lines are cut at the same columns.
                    "    3 | ..." + std::string(200, 'c') + "...");
}

// Renders n diagnostics through the bound, with `line` as the source of each.
std::string bounded_report(size_t n, const std::string& line) {
  Fixture fx(line);
  std::string out;
  auto graphical = std::make_unique<GraphicalEmitter>(RendererSettings{}, fx.map, [&](std::string_view t) { out += t; });
  BoundedEmitter em(std::move(graphical), [&] { return out.size(); });
  for (size_t i = 0; i < n; ++i) {
    em.emit(Diagnostic::error("error " + std::to_string(i)).with_span(fx.span(0, 1)));
  }
  em.finish([&](std::string_view t) { out += t; });
  return out;
}

TEST(BoundedEmitter, Table) {
  struct Case {
    size_t diagnostics;
    size_t line_width;
    size_t rendered;            // "  x error " lines in the report
    const char* closing;        // the closing line, or "" for none
  };
  const Case cases[] = {
      {1, 10, 1, ""},
      {kMaxRenderedDiagnostics, 10, kMaxRenderedDiagnostics, ""},
      // The one past the bound is the last: it is rendered all the same, with nothing left out.
      {kMaxRenderedDiagnostics + 1, 10, kMaxRenderedDiagnostics + 1, ""},
      {kMaxRenderedDiagnostics + 2, 10, kMaxRenderedDiagnostics + 1, "  ... and 1 more diagnostic, not shown\n"},
      {5000, 10, kMaxRenderedDiagnostics + 1, "  ... and 4899 more diagnostics, not shown\n"},
  };
  for (const auto& c : cases) {
    std::string out = bounded_report(c.diagnostics, std::string(c.line_width, 'z'));
    size_t rendered = 0;
    for (size_t at = out.find("  x error "); at != std::string::npos; at = out.find("  x error ", at + 1)) ++rendered;
    EXPECT_EQ(rendered, c.rendered) << c.diagnostics;
    EXPECT_EQ(out.find("more diagnostic") == std::string::npos, std::string(c.closing).empty()) << c.diagnostics;
    if (*c.closing) { EXPECT_NE(out.find(c.closing), std::string::npos) << out.substr(out.size() - 300); }
    // The last diagnostic comes last.
    EXPECT_NE(out.find("  x error " + std::to_string(c.diagnostics - 1) + "\n"), std::string::npos) << c.diagnostics;
  }
}

TEST(BoundedEmitter, ReportSizeStaysBoundedWhateverTheInput) {
  // Many diagnostics on one very long line: the report stays under the byte bound plus one
  // diagnostic and the closing line.
  std::string out = bounded_report(20000, std::string(200000, 'q'));
  EXPECT_LT(out.size(), kMaxReportBytes / 10);
  EXPECT_NE(out.find("  ... and 19899 more diagnostics, not shown\n"), std::string::npos);
}

}  // namespace
