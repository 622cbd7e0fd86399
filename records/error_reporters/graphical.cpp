/*
 * Renders a diagnostic as text with source excerpts and hands the result to a sink. `render` picks
 * the theme, wraps the message, and for each file with labels has `read_span` widen the labelled
 * range by context lines and trim it. Each excerpt line then goes through `cut_file_line`, which
 * keeps a long line to a window of display columns and returns the shift that places the carets
 * under it. Text and carets line up only while both count columns in display widths, not bytes or
 * characters.
 */
#include "records/error_reporters/graphical.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "common/unicode.h"
#include "common/utf8.h"

namespace zek::records {

// With Auto, NO_COLOR=1 selects the plain ASCII theme outright. Another value such as `yes` leads
// to the renderer's default, where it takes the colour out of the terminal theme, while `0` there
// counts as not set.
RendererSettings make_graphical_reporter(ColorMode mode) {
  RendererSettings s;
  if (mode == ColorMode::Auto) {
    const char* nc = std::getenv("NO_COLOR");
    mode = nc != nullptr && std::string_view(nc) == "1" ? ColorMode::NoColor : ColorMode::RendererDefault;
  }
  if (mode == ColorMode::NoColor) {
    s.theme = Theme::AsciiNoColor;
  } else {
    // The renderer's own choice: box drawing only when both standard streams are terminals.
    const char* nc = std::getenv("NO_COLOR");
    bool plain = nc != nullptr && std::string_view(nc) != "0";
    s.theme = Theme::Ascii;
    s.on_terminals = plain ? Theme::UnicodeNoColor : Theme::Unicode;
  }
  s.context_lines = 3;
  return s;
}

// The terminals are asked at each call, not when the settings are made. Settings without
// `on_terminals`, as NoColor leaves them, use `theme` wherever the output goes.
Theme rendered_theme(const RendererSettings& settings) {
  if (settings.on_terminals && ::isatty(1) && ::isatty(2)) return *settings.on_terminals;
  return settings.theme;
}

// An anonymous source has no name to give; render_snippets then prints `<anon>` in its place.
std::optional<std::string> report_file_name(const SourceName& name) {
  switch (name.kind()) {
    case SourceName::Kind::Anon: return std::nullopt;
    case SourceName::Kind::Real: {
      // Invalid UTF-8 in a path is shown with replacement characters.
      std::string out;
      std::string_view t = name.text();
      // `decode` moves `i` past the bytes it read, so the loop header has no step of its own.
      for (size_t i = 0; i < t.size();) utf8::append(out, utf8::decode(t, i));
      return out;
    }
    case SourceName::Kind::Custom: return name.text();
  }
  return name.display();
}

namespace {

// Stores the character's length in bytes through `len`, so that a caller can step over a blank
// that takes several bytes. `i` must lie inside the text, at the start of a character.
bool is_space_at(std::string_view text, size_t i, size_t* len) {
  size_t j = i;
  char32_t c = utf8::decode(text, j);
  *len = j - i;
  return unicode::is_white_space(c);
}

// The position of the line start `lines` lines above pos's line (or the file start).
SourcePos extend_back(const SourceFile& f, SourcePos pos, uint32_t lines) {
  auto idx = f.line_index(pos);
  if (!idx) return pos;
  size_t target = *idx >= lines ? *idx - lines : 0;
  auto b = f.line_bounds(target);
  return b ? b->first : f.start_pos();
}

// Gives the end of the line `lines` lines below, held to the last line of the file: in a file of
// 10 lines, index 8 plus 3 becomes index 9. A position with no line comes back unchanged.
SourcePos extend_forward(const SourceFile& f, SourcePos pos, uint32_t lines) {
  auto idx = f.line_index(pos);
  if (!idx) return pos;
  size_t target = std::min(*idx + lines, f.line_count() ? f.line_count() - 1 : 0);
  auto b = f.line_bounds(target);
  if (!b) return f.end_pos();
  // Stop before the line break that ends the line.
  SourcePos end = b->second;
  auto text = f.text_between(b->first, end);
  if (text) {
    std::string_view t = *text;
    // Takes off both bytes of a CRLF, moving `end` back one position for each byte removed.
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) {
      t.remove_suffix(1);
      end = end - 1;
    }
  }
  return end;
}

}  // namespace

// Finds the excerpt for a span: the span is widened to whole lines, blanks are trimmed from both
// ends, and the line and column are then looked up for the trimmed start. Callers can therefore
// not assume that the excerpt begins at column 0. A text of a single blank means there is nothing
// to show, as when the two ends lie in different files.
SnippetView read_span(const SourceFileMap& map, bool skip_filename, SourcePos start, uint32_t length,
                      uint32_t lines_before, uint32_t lines_after) {
  SourcePos lo = start;
  SourcePos hi = SourcePos(start.value + length);
  // A sum that wraps leaves `hi` below `lo`. This happens for a range given end first: start 50
  // with the wrapped length of 30 - 50 adds up to 30, and the swap restores 30 to 50.
  if (hi < lo) std::swap(lo, hi);
  // Position 0 stands for no position, so it is not looked up and the excerpt stays empty.
  SourceFileRef lo_file = lo.value ? map.lookup_source_file(lo) : nullptr;
  SourceFileRef hi_file = map.lookup_source_file(hi);
  bool same_file = lo_file && hi_file && lo_file == hi_file;
  if (same_file) {
    lo = extend_back(*lo_file, lo, lines_before);
    hi = extend_forward(*lo_file, hi, lines_after);
    auto text = lo_file->text_between(lo, hi);
    if (text && !text->empty()) {
      std::string_view t = *text;
      size_t len = 0;
      // Trim white space from both ends.
      size_t i = 0;
      while (i < t.size() && is_space_at(t, i, &len)) i += len;
      lo = SourcePos(lo.value + static_cast<uint32_t>(i));
      t.remove_prefix(i);
      while (!t.empty()) {
        size_t k = t.size() - 1;
        while (k > 0 && (static_cast<unsigned char>(t[k]) & 0xC0) == 0x80) --k;
        // `k` was moved back over UTF-8 continuation bytes to the lead byte, so a whole character
        // is tested and removed, never a part of one.
        if (!is_space_at(t, k, &len)) break;
        t.remove_suffix(t.size() - k);
      }
      hi = SourcePos(lo.value + static_cast<uint32_t>(t.size()));
    }
  }
  SnippetView v;
  v.start = lo;
  v.length = hi.value - lo.value;
  SourceFileRef file = lo_file ? lo_file : hi_file;
  // An excerpt of nothing but blanks was trimmed to `lo == hi` above and ends up here as the
  // single blank too.
  if (same_file && lo != hi) {
    auto text = lo_file->text_between(lo, hi);
    v.text = text ? *text : std::string_view(" ");
  } else {
    v.text = " ";
  }
  v.file = file;
  if (auto loc = map.lookup_char_pos(lo)) {
    // The map counts lines from 1 and the view from 0.
    v.line_index = loc->line ? loc->line - 1 : 0;
    v.column = loc->col_display;
    v.line_count = loc->file ? loc->file->line_count() : 0;
    if (!skip_filename && loc->file) v.file_name = report_file_name(loc->file->name());
  }
  return v;
}

namespace {

enum class Severity { Error, Warning, Advice };

// Any level not listed, now or added later, is shown as an error.
Severity severity_of(DiagnosticLevel l) {
  switch (l) {
    case DiagnosticLevel::Warning: return Severity::Warning;
    case DiagnosticLevel::Note:
    case DiagnosticLevel::Help: return Severity::Advice;
    default: return Severity::Error;
  }
}

struct Style {
  bool color;
  bool unicode;
  std::string_view marker(Severity s) const {
    switch (s) {
      case Severity::Error: return unicode ? "\u00d7" : "x";
      case Severity::Warning: return unicode ? "\u26a0" : "!";
      default: return unicode ? "\u261e" : ">";
    }
  }
  // The reset code after the text keeps the colour from running into what follows. The codes take
  // no columns on a terminal, so widths must be measured before painting.
  std::string paint(Severity s, std::string_view text) const {
    if (!color) return std::string(text);
    std::string_view code = s == Severity::Error ? "\x1b[31m" : s == Severity::Warning ? "\x1b[33m" : "\x1b[36m";
    return std::string(code) + std::string(text) + "\x1b[0m";
  }
  std::string_view bar() const { return unicode ? "\u2502" : "|"; }
  std::string_view caret() const { return "^"; }
};

uint32_t display_width(std::string_view text) {
  uint32_t w = 0;
  for (size_t i = 0; i < text.size();) w += char_display_width(utf8::decode(text, i));
  return w;
}

// Expands tabs to four blanks so that carets line up with display columns.
std::string expand_tabs(std::string_view line) {
  std::string out;
  for (char c : line) {
    // The four blanks have to agree with the width `char_display_width` gives a tab, or the carets
    // drift on lines with tabs.
    if (c == '\t') out.append("    ");
    else out.push_back(c);
  }
  return out;
}

}  // namespace

// Cuts a line to a window of `width` columns with `focus` about a third of the way in. For a line
// of 200 columns, focus 120 and width 90, the window is 90 to 180. The dots are added on top of
// the width, so the result can be up to six columns wider.
CutLine cut_long_line(std::string_view line, uint32_t focus, uint32_t width) {
  const uint32_t line_w = display_width(line);
  if (line_w <= width) return CutLine{std::string(line), 0, line_w};
  uint32_t start = focus > width / 3 ? focus - width / 3 : 0;
  uint32_t end = std::min(line_w, start + width);
  // Near the line's end the window is pulled back to stay full: with focus 190 in the same line,
  // 160 to 200 becomes 110 to 200.
  start = end > width ? end - width : 0;
  CutLine out;
  if (start > 0) out.text = "...";
  uint32_t col = 0, shown_from = start, shown_to = start;
  bool begun = false;
  for (size_t i = 0; i < line.size();) {
    const size_t at = i;
    const uint32_t w = char_display_width(utf8::decode(line, i));
    // A character is shown when it lies wholly inside the window.
    if (col >= start && col + w <= end) {
      // A wide character across either edge is left out whole, so `shown_from` and `shown_to`
      // record the columns really shown, which can lie inside the window.
      if (!begun) {
        shown_from = col;
        begun = true;
      }
      out.text.append(line.substr(at, i - at));
      shown_to = col + w;
    }
    col += w;
    if (col >= end) break;
  }
  if (shown_to < line_w) out.text += "...";
  // Added to a column of the line, this gives its place in the cut text: with the window from 90
  // and three leading dots the shift is -87, so column 120 lands at 33.
  out.shift = (start > 0 ? 3 : 0) - static_cast<int64_t>(shown_from);
  out.visible_end = shown_to;
  return out;
}

// Does the work of cut_long_line on a line that is only partly in the excerpt: `pad` blanks
// followed by the file's text from `from` to `to`. Both positions must lie on line `index`.
// `focus` and the result are in columns of this padded line, and the widths come from the file's
// own column counts.
CutLine cut_file_line(const SourceFile& file, size_t index, SourcePos from, SourcePos to, uint32_t pad, uint32_t focus,
                      bool tabs_as_blanks, uint32_t width) {
  const std::string_view text = file.text();
  const uint32_t base = file.start_pos().value;
  const uint32_t from_off = from.value - base, to_off = to.value - base;
  // The width of the part shown, from the column of `from` (which the blanks stand for) on.
  const SourceFile::ColumnCount at_from = file.count_columns(file.column_start_before(index, from_off), from_off);
  const SourceFile::ColumnCount at_to = file.count_columns(file.column_start_before(index, to_off), to_off);
  // With a pad of 8 and text from column 8 to column 50, the padded line is 8 + 42 = 50 columns
  // wide.
  const uint32_t line_w = pad + (at_to.col_display - at_from.col_display);
  if (line_w <= width) {
    const std::string_view part = text.substr(from_off, to_off - from_off);
    return CutLine{std::string(pad, ' ') + (tabs_as_blanks ? expand_tabs(part) : std::string(part)), 0, line_w};
  }
  uint32_t start = focus > width / 3 ? focus - width / 3 : 0;
  const uint32_t end = std::min(line_w, start + width);
  start = end > width ? end - width : 0;
  CutLine out;
  if (start > 0) out.text = "...";
  uint32_t shown_from = start, shown_to = start;
  bool begun = false;
  // The blanks before `from`.
  for (uint32_t c = start; c < std::min(pad, end); ++c) {
    if (!begun) {
      shown_from = c;
      begun = true;
    }
    out.text.push_back(' ');
    shown_to = c + 1;
  }
  // The characters of the window: from the first one that starts at or past its first
  // column, while they end inside it.
  if (end > pad) {
    // Unsigned, so `pad` must not exceed the column of `from`. For the first excerpt line
    // render_snippets passes that very column, and the shift is 0.
    const uint32_t shift = at_from.col_display - pad;  // the line's columns less the shown ones
    SourceFile::ColumnCount c = file.boundary_at_display_col(index, std::max(start, pad) + shift);
    // The boundary found may lie before the excerpt's own text; starting there would show
    // characters that were trimmed off.
    if (c.offset < from_off) c = at_from;
    while (c.offset < to_off) {
      const uint32_t col = c.col_display - shift;
      if (col >= end) break;
      size_t i = c.offset;
      const char32_t ch = utf8::decode(text, i);
      const uint32_t w = char_display_width(ch);
      // The character at the boundary can begin left of the window and the last one can reach past
      // it; both are skipped, but their width still counts towards the next column.
      if (col + w <= end && col >= start) {
        if (!begun) {
          shown_from = col;
          begun = true;
        }
        if (ch == '\t' && tabs_as_blanks) out.text.append("    ");
        else out.text.append(text.substr(c.offset, i - c.offset));
        shown_to = col + w;
      }
      c.col_display += w;
      c.offset = static_cast<uint32_t>(i);
    }
  }
  if (shown_to < line_w) out.text += "...";
  out.shift = (start > 0 ? 3 : 0) - static_cast<int64_t>(shown_from);
  out.visible_end = shown_to;
  return out;
}

namespace {

// Breaks text into lines of at most `width` display columns at blanks.
std::vector<std::string> wrap(std::string_view text, uint32_t width) {
  // Newlines in the text are kept as breaks, and words are then packed greedily: at width 10,
  // `hello` and `world` need 11 columns and go on two lines. A word wider than `width` is not
  // split but gets a line of its own.
  std::vector<std::string> lines;
  size_t start = 0;
  // The test includes `text.size()`, so empty text still gives one empty line and a trailing
  // newline gives an empty last line. render_body relies on the first to print its marker even
  // without a message.
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    std::string cur;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string_view word = para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
      if (!cur.empty() && display_width(cur) + 1 + display_width(word) > width) {
        lines.push_back(std::move(cur));
        cur.clear();
      } else if (!cur.empty() || i > 0) {
        if (!cur.empty()) cur.push_back(' ');
      }
      cur.append(word);
      if (sp == std::string_view::npos) break;
      i = sp + 1;
    }
    lines.push_back(std::move(cur));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

// `hi` is one past the end: a label from column 4 to column 7 gets three carets.
struct LabelPlace {
  SourcePos lo, hi;
  std::optional<std::string> text;
};

// Writes one location line and one excerpt per file. An excerpt runs from the lowest to the
// highest label of its group, so the lines between two distant labels are shown as well.
void render_snippets(std::string& out, const SourceFileMap& map, bool skip_filename, const Style& st,
                     Severity sev, const MultiSpan& spans, uint32_t context) {
  // Group labels by the file they fall in, keeping the order of first appearance.
  struct Group {
    SourceFileRef file;
    std::vector<LabelPlace> labels;
  };
  std::vector<Group> groups;
  for (const SpanLabel& l : spans.span_labels()) {
    SourceFileRef f = map.lookup_source_file(l.span.lo);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& g) { return g.file == f; });
    if (it == groups.end()) {
      groups.push_back({f, {}});
      it = groups.end() - 1;
    }
    it->labels.push_back({l.span.lo, l.span.hi, l.label});
  }
  for (const Group& g : groups) {
    // A group is created together with its first label, so `front()` exists.
    SourcePos lo = g.labels.front().lo, hi = g.labels.front().hi;
    for (const auto& l : g.labels) {
      lo = std::min(lo, l.lo);
      hi = std::max(hi, l.hi);
    }
    SnippetView v = read_span(map, skip_filename, lo, hi.value - lo.value, context, context);
    // The location names the label that came first, which need not be the lowest in the file.
    auto first = map.lookup_char_pos(g.labels.front().lo);
    out += "  --> ";
    out += v.file_name ? *v.file_name : "<anon>";
    if (first) out += ":" + std::to_string(first->line) + ":" + std::to_string(first->col_display + 1);
    out += "\n";
    // Without a file or text the location line stands alone.
    if (!g.file || v.text == " ") continue;
    // Lines of the excerpt, each with its number, then carets under the labelled parts.
    uint32_t first_line = v.line_index + 1;
    std::vector<std::string_view> lines;
    std::string_view t = v.text;
    for (size_t s = 0;;) {
      size_t nl = t.find('\n', s);
      std::string_view line = t.substr(s, nl == std::string_view::npos ? std::string_view::npos : nl - s);
      // A carriage return left in the line would be written to the terminal with it.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      if (nl == std::string_view::npos) break;
      s = nl + 1;
    }
    uint32_t last_line = first_line + static_cast<uint32_t>(lines.size()) - 1;
    size_t num_w = std::to_string(last_line).size();
    std::string gutter(num_w + 2, ' ');
    auto group_first = map.lookup_char_pos(g.labels.front().lo);
    for (size_t k = 0; k < lines.size(); ++k) {
      uint32_t line_no = first_line + static_cast<uint32_t>(k);
      std::string num = std::to_string(line_no);
      // The excerpt starts at its first non-blank character; the first line is padded back to
      // its column.
      const SourcePos seg_lo(v.start.value + static_cast<uint32_t>(lines[k].data() - v.text.data()));
      const SourcePos seg_hi(seg_lo.value + static_cast<uint32_t>(lines[k].size()));
      // A long line is cut around the first label on it, or around the group's first label.
      uint32_t focus = group_first ? group_first->col_display : 0;
      for (const auto& l : g.labels) {
        auto a = map.lookup_char_pos(l.lo);
        if (a && a->line == line_no) {
          focus = a->col_display;
          break;
        }
      }
      CutLine shown = cut_file_line(*g.file, line_no - 1, seg_lo, seg_hi, k == 0 ? v.column : 0, focus, true);
      out += std::string(num_w - num.size() + 1, ' ') + num + " " + std::string(st.bar()) + " " + shown.text + "\n";
      for (const auto& l : g.labels) {
        auto a = map.lookup_char_pos(l.lo);
        // A label is marked only on the line where it starts, even when it runs over several
        // lines.
        if (!a || a->line != line_no) continue;
        uint32_t col = a->col_display;
        // At least one caret is drawn, so an empty span can still be seen.
        uint32_t width = 1;
        auto b = map.lookup_char_pos(l.hi);
        if (b && b->line == line_no && b->col_display > a->col_display) width = b->col_display - a->col_display;
        else if (b && b->line != line_no) {
          // To the end of the line, which the marks below stop at what is shown anyway.
          width = shown.visible_end > col ? shown.visible_end - col : 1;
        }
        // Marks under a cut line: from the first shown column to the last.
        if (col + width > shown.visible_end) width = shown.visible_end > col ? shown.visible_end - col : 1;
        // Moves the column into the cut text. A label left of the window would come out negative
        // and is held at 0, under the leading dots.
        const int64_t at = std::max<int64_t>(0, static_cast<int64_t>(col) + shown.shift);
        col = static_cast<uint32_t>(at);
        std::string marks(width, '^');
        out += gutter + std::string(st.bar()) + " " + std::string(col, ' ') + st.paint(sev, marks);
        if (l.text && !l.text->empty()) out += " " + st.paint(sev, *l.text);
        out += "\n";
      }
    }
  }
}

// The indent of later lines equals the two blanks, one-column marker and blank before the first
// line. Without a marker the first line begins bare, because the caller has already written an
// intro word on it.
void render_body(std::string& out, const SourceFileMap& map, bool skip_filename, const Style& st,
                 const RendererSettings& settings, Severity sev, std::string_view message, const MultiSpan& spans,
                 bool with_source, bool marker = true) {
  auto lines = wrap(message, settings.width);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) out += marker ? "  " + st.paint(sev, std::string(st.marker(sev))) + " " : std::string();
    else out += "    ";
    out += lines[i];
    out += "\n";
  }
  if (with_source) render_snippets(out, map, skip_filename, st, sev, spans, settings.context_lines);
}

}  // namespace

std::string GraphicalEmitter::render(const Diagnostic& d) const {
  const Theme theme = rendered_theme(settings_);
  Style st{theme == Theme::Unicode || theme == Theme::Ascii, theme == Theme::Unicode || theme == Theme::UnicodeNoColor};
  Severity sev = severity_of(d.level);
  std::string out;
  if (d.code) out += d.code->text + "\n\n";
  auto primary = d.span.primary_span();
  // A span with an end at position 0 points at no source, so the message is printed without an
  // excerpt.
  bool with_source = primary && primary->lo.value != 0 && primary->hi.value != 0;
  render_body(out, *map_, skip_filename_, st, settings_, sev, d.first_message(), d.span, with_source);
  for (const auto& c : d.children) {
    // Only the first help child is printed, as a single unwrapped message; the loop below skips
    // them all.
    if (c.level != DiagnosticLevel::Help) continue;
    out += "  help: " + std::string(c.first_message()) + "\n";
    break;
  }
  // Indexed by the value of Severity, so the order must stay that of the enum.
  static constexpr std::string_view kIntro[] = {"Error: ", "Warning: ", "Advice: "};
  for (const auto& c : d.children) {
    if (c.level == DiagnosticLevel::Help) continue;
    out += kIntro[static_cast<int>(sev)];
    render_body(out, *map_, skip_filename_, st, settings_, severity_of(c.level), c.first_message(), c.span,
                !c.span.empty(), /*marker=*/false);
  }
  return out;
}

// The sink gets the whole report of a diagnostic in one call.
void GraphicalEmitter::emit(const Diagnostic& diagnostic) { sink_(render(diagnostic)); }

}  // namespace zek::records
