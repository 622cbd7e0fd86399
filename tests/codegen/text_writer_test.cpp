#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codegen/text_writer.h"

namespace zek::codegen {
namespace {

// What a print inside one run gave: its text and its points.
struct RunPrint {
  std::string out;
  std::vector<SourceMapEntry> entries;
};

// Prints `steps` inside one run, into a text that has `room` bytes reserved before the run opens.
RunPrint print_in_run(size_t room, const std::function<void(RunWriter&)>& steps) {
  RunPrint p;
  p.out.reserve(room);
  BasicTextWriter w(p.out, &p.entries);
  {
    BasicTextWriter::Run run(w);
    RunWriter r(w);
    steps(r);
  }
  return p;
}

// A short text held in a word, as a short name's atom holds it.
uint64_t word(std::string_view t) {
  uint64_t w = 0;
  std::memcpy(&w, t.data(), t.size());
  return w;
}

// A writer step, as the basic writer's own operation and as the same operation of a printer
// writing inside a run: both must give the same text and points.
struct Step {
  std::function<void(BasicTextWriter&)> plain;
  std::function<void(RunWriter&)> in_run;
};
#define ZEK_STEP(body) \
  Step { [=](BasicTextWriter& w) { body; }, [=](RunWriter& w) { body; } }

SourceSpan sp(uint32_t lo, uint32_t hi) { return SourceSpan(SourcePos(lo), SourcePos(hi)); }

Step indent() { return ZEK_STEP((void)w.increase_indent()); }
Step dedent() { return ZEK_STEP((void)w.decrease_indent()); }
Step line() { return ZEK_STEP((void)w.write_line()); }
Step pos(uint32_t p) { return ZEK_STEP((void)w.add_source_pos(SourcePos(p))); }
Step punct(std::string t) { return ZEK_STEP((void)w.write_punct(t)); }
Step punct_at(std::string t, SourceSpan s) { return ZEK_STEP((void)w.write_punct(t, s)); }
Step raw(std::string t) { return ZEK_STEP((void)w.write_raw(t)); }
Step literal(std::string t, SourceSpan s) { return ZEK_STEP((void)w.write_literal(t, s)); }
// Room for a module of `n` source bytes, taken at once.
Step reserve(uint32_t n) {
  return Step{[=](BasicTextWriter& w) { w.reserve_for(sp(1, 1 + n), 8); },
              [=](RunWriter& w) { w.basic().reserve_for(sp(1, 1 + n), 8); }};
}

struct WriterCase {
  const char* name;
  std::vector<Step> steps;
  std::string text;
  // The points with their output places, as the map writer resolves them.
  std::vector<SourceMapPlace> places;
  // The place of the end of the text.
  uint32_t line, column;
};

TEST(BasicTextWriter, EdgeCases) {
  const WriterCase cases[] = {
      {"empty write keeps the line start and the pending position",
       {indent(), pos(5), punct(""), punct("x")}, "    x", {{5, 0, 4}}, 0, 5},
      {"a second pending position replaces the first",
       {pos(5), pos(6), punct("x")}, "x", {{6, 0, 0}}, 0, 1},
      {"a pending position is dropped by a line end",
       {punct("a"), line(), pos(7), line(), punct("b")}, "a\nb", {}, 1, 1},
      {"position 0 replaces a pending position and records nothing",
       {pos(5), pos(0), punct("x"), pos(0)}, "x", {}, 0, 1},
      {"two line ends write one", {punct("a"), line(), line(), punct("b")}, "a\nb", {}, 1, 1},
      {"indentation deeper than a short run lands whole before the text and its waiting position",
       {indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), pos(5), punct("x")},
       std::string(36, ' ') + "x", {{5, 0, 36}}, 0, 37},
      {"indentation deeper than a short run before a span's ends",
       {indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(),
        punct_at("x", sp(3, 4))},
       std::string(40, ' ') + "x", {{3, 0, 40}, {4, 0, 41}}, 0, 41},
      {"a span's ends land after the indentation",
       {indent(), indent(), punct_at("x", sp(3, 4))}, "        x", {{3, 0, 8}, {4, 0, 9}}, 0, 9},
      {"a literal that starts a line is recorded after the indentation",
       {indent(), literal("12", sp(10, 12))}, "    12", {{10, 0, 4}, {12, 0, 6}}, 0, 6},
      {"a literal in a line is recorded where it starts",
       {punct("("), literal("'a'", sp(3, 6))}, "('a'", {{3, 0, 1}, {6, 0, 4}}, 0, 4},
      {"an empty literal records nothing", {indent(), literal("", sp(3, 6))}, "", {}, 0, 0},
      {"CR LF counts once, a lone CR counts", {raw("a\r\nb\rc\n")}, "a\r\nb\rc\n", {}, 3, 0},
      {"CR LF split over two writes counts once", {raw("a\r"), raw("\nb"), pos(9)}, "a\r\nb", {{9, 1, 1}}, 1, 1},
      {"a point after a lone CR at the end of a write", {raw("a\r"), pos(9), raw("b")}, "a\rb", {{9, 1, 0}}, 1, 1},
      {"column after the last line break", {raw("ab\ncd"), pos(9)}, "ab\ncd", {{9, 1, 2}}, 1, 2},
      {"U+2028 is no line break", {raw("a\xE2\x80\xA8" "b")}, "a\xE2\x80\xA8" "b", {}, 0, 3},
      {"a character above U+FFFF counts two units",
       {raw("a\xF0\x9F\x98\x80"), pos(9)}, "a\xF0\x9F\x98\x80", {{9, 0, 3}}, 0, 3},
      {"two-byte and three-byte characters count one unit",
       {raw("\xC3\xA9\xE4\xB8\xAD"), pos(9)}, "\xC3\xA9\xE4\xB8\xAD", {{9, 0, 2}}, 0, 2},
      {"the same point twice is recorded once",
       {punct("x"), pos(5), pos(6), pos(5), punct_at("y", sp(5, 7))}, "xy",
       {{5, 0, 1}, {6, 0, 1}, {7, 0, 2}}, 0, 2},
      {"the same position at another column is recorded again",
       {punct("x"), pos(5), punct("y"), pos(5)}, "xy", {{5, 0, 1}, {5, 0, 2}}, 0, 2},
      {"text with a line break leaves the next line unindented",
       {indent(), raw("a\n"), raw("b")}, "    a\nb", {}, 1, 1},
      {"a pending position lands before a span's start",
       {indent(), pos(2), punct_at("x", sp(3, 4))}, "    x", {{2, 0, 4}, {3, 0, 4}, {4, 0, 5}}, 0, 5},
      {"long plain text counts one unit a byte",
       {raw("abcdefghijklmnopqrstuvwxyz"), pos(9)}, "abcdefghijklmnopqrstuvwxyz", {{9, 0, 26}}, 0, 26},
      {"long text breaks lines after a plain run",
       {raw("abcdefgh\r\nabcdefgh\rabcdefghijklmnopq\n0123456789")}, "abcdefgh\r\nabcdefgh\rabcdefghijklmnopq\n0123456789",
       {}, 3, 10},
      {"a point on either side of a CR LF written in two pieces is kept once",
       {raw("a\r"), pos(9), raw("\n"), pos(9), pos(8), raw("b")}, "a\r\nb", {{9, 1, 0}, {8, 1, 0}}, 1, 1},
      {"the same position at one offset through a span and a pending position is kept once",
       {punct("a"), line(), pos(3), punct_at("b", sp(3, 4))}, "a\nb", {{3, 1, 0}, {4, 1, 1}}, 1, 1},
      {"a long text within a line carries its span's ends",
       {punct("("), literal(std::string(40, 'a'), sp(3, 43))}, "(" + std::string(40, 'a'),
       {{3, 0, 1}, {43, 0, 41}}, 0, 41},
      {"a span without a start records its end", {punct("("), punct_at("x", sp(0, 4))}, "(x", {{4, 0, 2}}, 0, 2},
      {"a long first text of a deeply indented line lands after the indentation and its position",
       {indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), pos(5),
        raw(std::string(40, 'b'))},
       std::string(36, ' ') + std::string(40, 'b'), {{5, 0, 36}}, 0, 76},
      {"a long first text of a shallow line", {indent(), raw(std::string(33, 'c')), pos(6)},
       "    " + std::string(33, 'c'), {{6, 0, 37}}, 0, 37},
      {"a waiting position moves with a change of level before the line's text",
       {punct("a"), line(), pos(5), indent(), indent(), dedent(), punct("x")}, "a\n    x", {{5, 1, 4}}, 1, 5},
      {"a waiting position moves into and out of deep indentation",
       {pos(5), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(),
        dedent(), dedent(), dedent(), punct_at("x", sp(6, 7))},
       std::string(28, ' ') + "x", {{5, 0, 28}, {6, 0, 28}, {7, 0, 29}}, 0, 29},
      {"a line end after a change of level drops the waiting position",
       {punct("a"), line(), indent(), pos(5), dedent(), line(), punct("b")}, "a\nb", {}, 1, 1},
      {"position 0 after a change of level drops the waiting position",
       {indent(), pos(5), indent(), pos(0), punct("b"), pos(6)}, "        b", {{6, 0, 9}}, 0, 9},
      {"a deeply indented line after a long one, and a shallow line after it",
       {raw(std::string(40, 'a')), indent(), indent(), indent(), indent(), indent(), indent(), indent(), indent(),
        indent(), indent(), line(), pos(4), punct("b"), line(), dedent(), dedent(), dedent(), dedent(), dedent(),
        dedent(), dedent(), dedent(), dedent(), pos(5), punct("c")},
       std::string(40, 'a') + "\n" + std::string(40, ' ') + "b\n    c", {{4, 1, 40}, {5, 2, 4}}, 2, 5},
      {"a change of level at a line start after the room grew",
       {raw(std::string(50, 'a')), line(), reserve(5000), indent(), indent(), indent(), indent(), indent(), indent(),
        indent(), indent(), dedent(), indent(), punct("b")},
       std::string(50, 'a') + "\n" + std::string(32, ' ') + "b", {}, 1, 33},
      {"long text with a tab and characters of every length after a plain run",
       {raw("abcdefghi\tj\xF0\x9F\x98\x80\xC3\xA9\xE4\xB8\xADklmnopqr")},
       "abcdefghi\tj\xF0\x9F\x98\x80\xC3\xA9\xE4\xB8\xADklmnopqr", {}, 0, 23},
  };
  for (const auto& c : cases) {
    std::string out;
    std::vector<SourceMapEntry> entries;
    BasicTextWriter w(out, &entries);
    for (const auto& step : c.steps) step.plain(w);
    EXPECT_EQ(out, c.text) << c.name;
    EXPECT_EQ(resolve_source_map_places(out, entries), c.places) << c.name;
    const OutputPlaces::Place end = OutputPlaces(out).at(out.size());
    EXPECT_EQ(end.line, c.line) << c.name;
    EXPECT_EQ(end.column, c.column) << c.name;
    EXPECT_TRUE(w.has_source_map()) << c.name;

    // The same steps inside a run, from a text with no room yet and from one with plenty.
    for (const size_t room : {size_t(0), size_t(4096)}) {
      const RunPrint run = print_in_run(room, [&](RunWriter& r) {
        for (const auto& step : c.steps) step.in_run(r);
      });
      EXPECT_EQ(run.out, c.text) << c.name << " (in a run, room " << room << ")";
      EXPECT_EQ(run.entries, entries) << c.name << " (in a run, room " << room << ")";
    }
  }
}

// Inside a run the text's bytes past what was written are room, not text: the text's length
// is set when the outermost run closes, and its room grows (keeping what was written) as the
// text does, also when taken again for a module's print.
TEST(BasicTextWriter, RunsSetTheTextWhenTheyClose) {
  std::string out = "head;";
  std::vector<SourceMapEntry> entries;
  BasicTextWriter w(out, &entries);
  {
    BasicTextWriter::Run run(w);
    RunWriter r(w);
    (void)r.write_line();  // a new writer stands at a line start: nothing to end
    for (int i = 0; i < 12; ++i) (void)r.increase_indent();
    {
      BasicTextWriter::Run inner(w);
      (void)r.add_source_pos(SourcePos(3));
      (void)r.write_raw(std::string(40, 'a'));
    }
    EXPECT_GE(out.size(), 5u + 48 + 40);  // still the run's room
    w.reserve_for(sp(1, 1001), 8);
    EXPECT_GE(out.capacity(), 5u + 48 + 40 + 1000);
    (void)r.write_symbol("name", sp(7, 11));
    (void)r.write_space();
    (void)r.write_line();
    (void)r.write_line();
    for (int i = 0; i < 12; ++i) (void)r.decrease_indent();
    (void)r.write_punct(std::string(3000, 'b'));
  }
  const std::string want = "head;" + std::string(48, ' ') + std::string(40, 'a') + "name \n" + std::string(3000, 'b');
  EXPECT_EQ(out, want);
  EXPECT_EQ(entries, (std::vector<SourceMapEntry>{{3, 53}, {7, 93}, {11, 97}}));
  // Outside the run the writer's own operations go on at the text's end.
  (void)w.write_raw("c");
  EXPECT_EQ(out, want + "c");
}

// The room taken up front covers the module's source: the bytes of the sources it was made of
// where its span tells less (a bundle's module carries its entry's span only), so that the
// print does not grow its text by copies at the end.
TEST(BasicTextWriter, RoomForTheSources) {
  struct Case {
    const char* name;
    uint32_t span_bytes;
    size_t source_bytes;
    size_t room_at_least;
  };
  const Case cases[] = {
      {"the span tells", 1000, 0, 1000},
      {"a bundle's sources beyond its entry's span", 1000, 50000, 50000},
      {"a span larger than the sources given", 50000, 1000, 50000},
  };
  for (const Case& c : cases) {
    std::string out;
    std::vector<SourceMapEntry> entries;
    BasicTextWriter w(out, &entries);
    w.size_for_sources(c.source_bytes);
    w.reserve_for(sp(1, 1 + c.span_bytes), 8);
    EXPECT_GE(out.capacity(), c.room_at_least) << c.name;
    EXPECT_GE(entries.capacity(), c.room_at_least / 4) << c.name;
  }
}

// A run that opens or closes at a line start leaves the line as the writer's own operations
// would: the indentation comes with the line's first text and the position waiting for it
// lands there, whichever way that text is written.
TEST(BasicTextWriter, RunsOpenAndCloseAtALineStart) {
  std::string out;
  std::vector<SourceMapEntry> entries;
  BasicTextWriter w(out, &entries);
  (void)w.write_raw("a");
  (void)w.write_line();
  (void)w.increase_indent();
  (void)w.add_source_pos(SourcePos(3));
  {
    BasicTextWriter::Run run(w);
    RunWriter r(w);
    (void)r.increase_indent();
    (void)r.write_raw("b");
    (void)r.write_line();
    (void)r.add_point(SourcePos(4));
    (void)r.decrease_indent();
  }
  EXPECT_EQ(out, "a\n        b\n");
  EXPECT_TRUE(w.at_line_start());
  (void)w.write_raw("c");
  {
    BasicTextWriter::Run run(w);
    RunWriter r(w);
    (void)r.write_line();
    (void)r.add_point(SourcePos(5));
  }
  (void)w.add_source_pos(SourcePos(6));  // replaces the waiting position, as it would in the run
  {
    BasicTextWriter::Run run(w);
    RunWriter r(w);
    (void)r.write_raw("d");
  }
  EXPECT_EQ(out, "a\n        b\n    c\n    d");
  EXPECT_EQ(entries, (std::vector<SourceMapEntry>{{3, 10}, {4, 16}, {6, 22}}));
}

// A short text held in a word (a short name's atom holds its text so) is written as the same
// text would be; with a point at its start, as that point and then the text, also at a line
// start (where the point replaces the line's waiting position).
TEST(BasicTextWriter, WordsInARun) {
  for (const size_t room : {size_t(0), size_t(4096)}) {
    const auto [out, entries] = print_in_run(room, [&](RunWriter& r) {
      (void)r.increase_indent();
      (void)r.add_source_pos(SourcePos(2));
      if (!r.write_word_at(SourcePos(3), word("ab"), 2)) {  // at a line start
        EXPECT_EQ(room, 0u);
        (void)r.add_point(SourcePos(3));
        (void)r.write_word(word("ab"), 2);
      }
      (void)r.write_word(word("c"), 1);
      EXPECT_TRUE(r.write_word_at(SourcePos(5), word("defgh"), 5)) << room;
      (void)r.write_line();
      for (int i = 0; i < 300; ++i) {
        if (!r.write_word_at(SourcePos(7), word("1234567"), 7)) {
          (void)r.add_point(SourcePos(7));
          (void)r.write_word(word("1234567"), 7);
        }
      }
      (void)r.write_word(word(""), 0);
    });
    std::string want = "    abcdefgh\n";
    for (int i = 0; i < 300; ++i) want += i == 0 ? "    1234567" : "1234567";
    EXPECT_EQ(out, want) << room;
    std::vector<SourceMapEntry> points = {{3, 4}, {5, 7}};
    for (uint32_t i = 0; i < 300; ++i) points.push_back({7, 17 + 7 * i});
    EXPECT_EQ(entries, points) << room;
  }
}

// A short text with a point at its start is written up to 32 bytes, also at a line start;
// where it is not written, the caller writes it the general way, with the same result.
TEST(BasicTextWriter, ShortTextsWithAPointInARun) {
  const std::string long_name(33, 'n');
  for (const size_t room : {size_t(0), size_t(4096)}) {
    const auto [out, entries] = print_in_run(room, [&](RunWriter& r) {
      auto text_at = [&](uint32_t lo, std::string_view t) {
        if (r.write_text_at(SourcePos(lo), t)) return true;
        r.add_point(SourcePos(lo));
        (void)r.write_text(t);
        return false;
      };
      (void)r.increase_indent();
      (void)r.add_source_pos(SourcePos(2));
      EXPECT_TRUE(text_at(3, "first")) << room;  // at a line start: replaces the waiting position
      EXPECT_FALSE(text_at(4, long_name)) << room;
      // Within a line with room (from no room the text may have to grow).
      const bool second = text_at(5, "second");
      const bool third = text_at(0, std::string(32, 's'));
      const bool fourth = text_at(6, "");
      if (room != 0) {
        EXPECT_TRUE(second && third && fourth) << room;
      }
    });
    EXPECT_EQ(out, "    first" + long_name + "second" + std::string(32, 's')) << room;
    EXPECT_EQ(entries, (std::vector<SourceMapEntry>{{3, 4}, {4, 9}, {5, 42}, {6, 80}})) << room;
  }
}

// A word or a short text with a point at its start gives what the point and then the text give,
// wherever it lands: at a line start with or without a waiting position, after a change of
// level there, with position 0, empty (the line start and its waiting position stay), after a
// line end that dropped a position, and within a line.
TEST(BasicTextWriter, TextsWithAPointAtLineStartsAsThePointAndTheText) {
  using Seq = std::function<void(RunWriter&, const std::function<void(RunWriter&, uint32_t, std::string_view)>&)>;
  const std::vector<std::pair<const char*, Seq>> cases = {
      {"fresh line, nothing waiting",
       [](RunWriter& r, auto put) {
         (void)r.increase_indent();
         put(r, 3, "ab");
         (void)r.write_punct(";");
       }},
      {"replaces the waiting position",
       [](RunWriter& r, auto put) {
         (void)r.write_punct("x");
         (void)r.write_line();
         r.add_point(SourcePos(7));
         put(r, 8, "name");
       }},
      {"position 0 leaves the waiting one",
       [](RunWriter& r, auto put) {
         r.add_point(SourcePos(7));
         put(r, 0, "name");
         r.add_point(SourcePos(9));
       }},
      {"empty: the position waits on",
       [](RunWriter& r, auto put) {
         (void)r.increase_indent();
         put(r, 4, "");
         (void)r.increase_indent();
         (void)r.write_punct("y");
         (void)r.write_line();
         put(r, 5, "");
         (void)r.write_line();
         put(r, 6, "z");
       }},
      {"after a change of level at the line start",
       [](RunWriter& r, auto put) {
         (void)r.write_punct("{");
         (void)r.write_line();
         r.add_point(SourcePos(2));
         (void)r.increase_indent();
         (void)r.increase_indent();
         put(r, 11, "deep");
         (void)r.decrease_indent();
         (void)r.write_line();
         put(r, 12, "x");
         put(r, 13, "y");
       }},
      {"deeper than a run of spaces",
       [](RunWriter& r, auto put) {
         for (int i = 0; i < 10; ++i) (void)r.increase_indent();
         (void)r.write_line();
         r.add_point(SourcePos(2));
         put(r, 3, "a");
         (void)r.write_line();
         put(r, 4, std::string(32, 'b'));
       }},
      {"a point already at the place",
       [](RunWriter& r, auto put) {
         (void)r.write_punct("(");
         r.add_point(SourcePos(5));
         put(r, 5, "same");
         r.add_point(SourcePos(6));
         put(r, 7, "other");
       }},
  };
  const auto by_point_and_text = [](RunWriter& r, uint32_t lo, std::string_view t) {
    r.add_point(SourcePos(lo));
    (void)r.write_text(t);
  };
  const auto as_word = [](RunWriter& r, uint32_t lo, std::string_view t) {
    if (t.size() <= 8 && r.write_word_at(SourcePos(lo), word(t), t.size())) return;
    if (r.write_text_at(SourcePos(lo), t)) return;
    r.add_point(SourcePos(lo));
    (void)r.write_text(t);
  };
  const auto as_text = [](RunWriter& r, uint32_t lo, std::string_view t) {
    if (r.write_text_at(SourcePos(lo), t)) return;
    r.add_point(SourcePos(lo));
    (void)r.write_text(t);
  };
  for (const auto& [name, seq] : cases) {
    for (const size_t room : {size_t(0), size_t(4096)}) {
      const RunPrint want = print_in_run(room, [&](RunWriter& r) { seq(r, by_point_and_text); });
      const RunPrint words = print_in_run(room, [&](RunWriter& r) { seq(r, as_word); });
      const RunPrint texts = print_in_run(room, [&](RunWriter& r) { seq(r, as_text); });
      EXPECT_EQ(words.out, want.out) << name << " " << room;
      EXPECT_EQ(words.entries, want.entries) << name << " " << room;
      EXPECT_EQ(texts.out, want.out) << name << " " << room;
      EXPECT_EQ(texts.entries, want.entries) << name << " " << room;
    }
  }
}

// A one-byte mark and a short word in one store give what the mark and then the word with its
// point give, also at a line start (where the line's waiting position lands on the mark).
TEST(BasicTextWriter, MarkedWordsInARun) {
  for (const bool marked : {false, true}) {
    const auto [out, entries] = print_in_run(0, [&](RunWriter& r) {
      auto dotted = [&](uint32_t lo, std::string_view t) {
        if (marked && r.write_marked_word_at('.', SourcePos(lo), word(t), t.size())) return;
        (void)r.write_punct(".");
        r.add_point(SourcePos(lo));
        (void)r.write_word(word(t), t.size());
      };
      (void)r.increase_indent();
      (void)r.add_source_pos(SourcePos(2));
      dotted(3, "a");
      dotted(4, "bcdefgh");
      (void)r.write_line();
      for (uint32_t i = 0; i < 200; ++i) dotted(i % 3, "xyz");
    });
    std::string want = "    .a.bcdefgh\n    ";
    std::vector<SourceMapEntry> points = {{2, 4}, {3, 5}, {4, 7}};
    for (uint32_t i = 0; i < 200; ++i) {
      if (i % 3 != 0) points.push_back({i % 3, uint32_t(want.size() + 1)});
      want += ".xyz";
    }
    EXPECT_EQ(out, want) << marked;
    EXPECT_EQ(entries, points) << marked;
  }
}

TEST(BasicTextWriter, WithoutSourceMapKeepsNoPositions) {
  std::string out;
  BasicTextWriter w(out);
  (void)w.increase_indent();
  (void)w.add_source_pos(SourcePos(4));
  (void)w.write_symbol("abc", sp(1, 4));
  (void)w.write_line();
  (void)w.write_raw("x\ny");
  EXPECT_EQ(out, "    abc\n    x\ny");
  EXPECT_FALSE(w.has_source_map());
}

// A point is the source position and the byte offset in the text; the writer counts no lines
// or columns, and repeats no point at one offset.
TEST(BasicTextWriter, PointsAreByteOffsets) {
  std::string out;
  std::vector<SourceMapEntry> entries;
  BasicTextWriter w(out, &entries);
  (void)w.increase_indent();
  (void)w.write_raw("\xC3\xA9");
  (void)w.write_symbol("x", sp(7, 8));
  (void)w.add_source_pos(SourcePos(8));
  (void)w.write_line();
  (void)w.add_source_pos(SourcePos(9));
  (void)w.write_punct(";");
  EXPECT_EQ(out, "    \xC3\xA9x\n    ;");
  EXPECT_EQ(entries, (std::vector<SourceMapEntry>{{7, 6}, {8, 7}, {9, 12}}));
  EXPECT_EQ(resolve_source_map_places(out, entries), (std::vector<SourceMapPlace>{{7, 0, 5}, {8, 0, 6}, {9, 1, 4}}));
}

TEST(BasicTextWriter, WritersSharingATextAndAList) {
  // A driver may print several pieces into one text and one list: each writer's points are
  // offsets in the whole text.
  std::string out;
  std::vector<SourceMapEntry> entries;
  {
    BasicTextWriter w(out, &entries);
    (void)w.write_punct("x", sp(5, 6));
    (void)w.write_line();
  }
  BasicTextWriter w(out, &entries);
  (void)w.add_source_pos(SourcePos(1));  // at a line start of its own: pending
  (void)w.write_punct("y");
  (void)w.add_source_pos(SourcePos(5));
  EXPECT_EQ(out, "x\ny");
  EXPECT_EQ(entries, (std::vector<SourceMapEntry>{{5, 0}, {6, 1}, {1, 2}, {5, 3}}));
  EXPECT_EQ(resolve_source_map_places(out, entries),
            (std::vector<SourceMapPlace>{{5, 0, 0}, {6, 0, 1}, {1, 1, 0}, {5, 1, 1}}));
}

// Points at one output offset: each (position, offset) pair is kept once, in the order first
// recorded, whatever the list's room when they come (it may fill up at any of them), with or
// without a run.
TEST(BasicTextWriter, PointsAtOneOffset) {
  struct Row {
    const char* name;
    std::vector<uint32_t> positions;  // recorded one after another after the text "x"
    std::vector<SourceMapEntry> want;
  };
  const Row rows[] = {
      {"one", {5}, {{5, 1}}},
      {"two", {5, 6}, {{5, 1}, {6, 1}}},
      {"the last again", {5, 6, 6}, {{5, 1}, {6, 1}}},
      {"the one before the last again", {5, 6, 5}, {{5, 1}, {6, 1}}},
      {"many, with repeats of each", {5, 6, 7, 6, 5, 8, 7, 5, 9}, {{5, 1}, {6, 1}, {7, 1}, {8, 1}, {9, 1}}},
      {"alternating two", {5, 6, 5, 6, 5, 6}, {{5, 1}, {6, 1}}},
  };
  for (const Row& r : rows) {
    for (size_t room = 0; room <= r.positions.size() + 1; ++room) {
      for (const bool in_run : {false, true}) {
        std::string out;
        std::vector<SourceMapEntry> entries;
        entries.reserve(room);
        BasicTextWriter w(out, &entries);
        auto steps = [&](auto& writer) {
          (void)writer.write_punct("x");
          for (const uint32_t p : r.positions) (void)writer.add_source_pos(SourcePos(p));
        };
        if (in_run) {
          BasicTextWriter::Run run(w);
          RunWriter rw(w);
          steps(rw);
        } else {
          steps(w);
        }
        EXPECT_EQ(out, "x") << r.name;
        EXPECT_EQ(entries, r.want) << r.name << " (room " << room << (in_run ? ", in a run)" : ")");
      }
    }
  }
}

// A writer sharing a text and a list with one before it records its own points at the offset
// where the other's last ones are, even of the same positions: it looks only at its own.
TEST(BasicTextWriter, PointsAtTheOffsetOfAnotherWritersPoints) {
  for (size_t room = 0; room <= 4; ++room) {
    for (const bool in_run : {false, true}) {
      std::string out;
      std::vector<SourceMapEntry> entries;
      {
        BasicTextWriter other(out, &entries);
        (void)other.write_punct("x");
        (void)other.add_source_pos(SourcePos(5));
        (void)other.add_source_pos(SourcePos(6));
      }
      entries.reserve(entries.size() + room);
      BasicTextWriter w(out, &entries);
      // At its line start: the waiting position and the span's start land where "y" does.
      auto steps = [&](auto& writer) {
        (void)writer.add_source_pos(SourcePos(6));
        (void)writer.write_punct("y", sp(5, 7));
        (void)writer.add_source_pos(SourcePos(6));
      };
      if (in_run) {
        BasicTextWriter::Run run(w);
        RunWriter rw(w);
        steps(rw);
      } else {
        steps(w);
      }
      EXPECT_EQ(out, "xy");
      EXPECT_EQ(entries, (std::vector<SourceMapEntry>{{5, 1}, {6, 1}, {6, 1}, {5, 1}, {7, 2}, {6, 2}}))
          << "room " << room << (in_run ? ", in a run" : "");
    }
  }
}

// A run records the points of many steps as the same steps do outside a run, whatever room
// the list has when the run opens and whoever recorded its first points: the run's point room
// is taken a part at a time, grows past the list's capacity, and is cut to the points at the
// run's close (lines start with their waiting positions among them).
TEST(BasicTextWriter, ManyPointsInARun) {
  auto steps = [](auto& w) {
    for (uint32_t i = 1; i <= 1500; ++i) {
      (void)w.write_punct("ab", sp(4 * i, 4 * i + 2));
      (void)w.add_source_pos(SourcePos(4 * i + 2));
      (void)w.add_source_pos(SourcePos(4 * i + 3));
      if (i % 7 == 0) (void)w.write_line();
      if (i % 21 == 0) (void)w.add_source_pos(SourcePos(i));
      if (i % 11 == 0) (void)w.increase_indent();
      if (i % 13 == 0) (void)w.decrease_indent();
    }
  };
  for (const size_t others : {0, 3}) {
    auto start = [&](std::string& out, std::vector<SourceMapEntry>& entries) {
      BasicTextWriter other(out, &entries);
      for (uint32_t i = 0; i < others; ++i) (void)other.write_punct("x", sp(1, 2));
    };
    std::string want_out;
    std::vector<SourceMapEntry> want;
    start(want_out, want);
    BasicTextWriter plain(want_out, &want);
    steps(plain);
    for (const size_t room : {0, 1, 255, 256, 257, 4000, 10000}) {
      std::string out;
      std::vector<SourceMapEntry> entries;
      start(out, entries);
      entries.reserve(room);
      BasicTextWriter w(out, &entries);
      {
        BasicTextWriter::Run run(w);
        RunWriter r(w);
        steps(r);
      }
      EXPECT_EQ(out, want_out) << others << " " << room;
      EXPECT_EQ(entries, want) << others << " " << room;
    }
  }
}

// Places of offsets asked out of order, or past the text: the count starts again, and the end
// of the text stands for anything past it.
TEST(OutputPlaces, OffsetsOutOfOrderAndPastTheEnd) {
  OutputPlaces places("ab\ncd");
  const struct {
    size_t offset;
    uint32_t line, column;
  } cases[] = {{4, 1, 1}, {1, 0, 1}, {3, 1, 0}, {99, 1, 2}, {0, 0, 0}};
  for (const auto& c : cases) {
    const OutputPlaces::Place p = places.at(c.offset);
    EXPECT_EQ(p.line, c.line) << c.offset;
    EXPECT_EQ(p.column, c.column) << c.offset;
  }
}

// Places asked in order at every step size, so that each offset is reached from each distance
// within and across eight-byte words: line breaks of each kind and characters of two, three
// and four bytes, at any place in a word, count as a plain count of the bytes does.
TEST(OutputPlaces, OffsetsInOrderAtEveryStep) {
  const std::string text =
      "let a = 1\r\nb\u00e9c = \"\u20ac\"\rd(\U0001F600)\n\n  e\u00e9\u00e9\u00e9 + f; // \U0001F600\u20ac\ttail";
  // The place read off the text before the offset: its line breaks ("\r\n" once, a "\r" just
  // before the offset already one), then the UTF-16 units after the last of them.
  auto counted = [&](size_t offset) {
    const std::string_view before = std::string_view(text).substr(0, offset);
    uint32_t line = 0;
    size_t line_start = 0;
    for (size_t k = 0; k < before.size(); ++k) {
      const bool pair_start = before[k] == '\r' && k + 1 < before.size() && before[k + 1] == '\n';
      if ((before[k] == '\n' || before[k] == '\r') && !pair_start) ++line, line_start = k + 1;
    }
    const std::string_view last = before.substr(line_start);
    const auto units = std::count_if(last.begin(), last.end(), [](char c) { return (c & 0xC0) != 0x80; }) +
                       std::count_if(last.begin(), last.end(), [](char c) { return (c & 0xF8) == 0xF0; });
    return std::pair{line, static_cast<uint32_t>(units)};
  };
  for (size_t step = 1; step <= 17; ++step) {
    OutputPlaces places(text);
    for (size_t offset = 0; offset <= text.size(); offset += step) {
      const OutputPlaces::Place p = places.at(offset);
      EXPECT_EQ(std::pair(p.line, p.column), counted(offset)) << "offset " << offset << ", step " << step;
    }
  }
}

TEST(BasicTextWriter, OperatorsPerDialect) {
  const struct {
    const char* op;
    const char* plain;
    const char* kotlin;
  } cases[] = {
      {"&", "&", "and"},   {"|", "|", "or"},     {"^", "^", "xor"}, {"<<", "<<", "shl"},
      {">>", ">>", "shr"}, {">>>", ">>>", "ushr"}, {"+", "+", "+"}, {"&&", "&&", "&&"},
      {">=", ">=", ">="},
  };
  for (const auto& c : cases) {
    std::string plain, kotlin;
    BasicTextWriter wp(plain);
    BasicTextWriter wk(kotlin, nullptr, WriterDialect::Kotlin);
    (void)wp.write_operator(c.op);
    (void)wk.write_operator(c.op);
    EXPECT_EQ(plain, c.plain) << c.op;
    EXPECT_EQ(kotlin, c.kotlin) << c.op;
  }
}

TEST(BasicTextWriter, IndentCanBeSavedAndRestored) {
  std::string out;
  BasicTextWriter w(out);
  (void)w.increase_indent();
  (void)w.increase_indent();
  uint32_t saved = w.get_indent();
  (void)w.set_indent(0);
  (void)w.write_raw("\"\"\"");
  (void)w.write_line();
  (void)w.set_indent(saved);
  (void)w.write_raw("x");
  (void)w.decrease_indent();
  (void)w.decrease_indent();
  (void)w.decrease_indent();  // kept at 0
  (void)w.write_line();
  (void)w.write_raw("y");
  EXPECT_EQ(saved, 2u);
  EXPECT_EQ(out, "\"\"\"\n        x\ny");
}

}  // namespace
}  // namespace zek::codegen

namespace zek::codegen {
namespace {

// A printing step's error carries its message as a literal or as text made at run time; the
// latter stays readable while fewer than kEmitErrorSlots further such errors are made.
TEST(EmitError, MessagesOfEveryKind) {
  const EmitError fixed{"too deeply nested to print"};
  EXPECT_STREQ(fixed.message, "too deeply nested to print");
  std::string made = "the member name \"x\" cannot be a Kotlin name";
  const EmitError dynamic{made};
  made.clear();
  EXPECT_STREQ(dynamic.message, "the member name \"x\" cannot be a Kotlin name");
  std::vector<EmitError> later;
  for (size_t i = 0; i + 1 < kEmitErrorSlots; ++i) later.emplace_back(std::string("error ") + std::to_string(i));
  EXPECT_STREQ(dynamic.message, "the member name \"x\" cannot be a Kotlin name");
  for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(later[i].message, "error " + std::to_string(i));
  const EmitResult failed = std::unexpected(EmitError{std::string("a") + "b"});
  ASSERT_FALSE(failed);
  EXPECT_STREQ(failed.error().message, "ab");
}

}  // namespace
}  // namespace zek::codegen
