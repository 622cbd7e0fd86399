#pragma once
// The graphical emitter: renders each diagnostic as text (severity and message, the source
// excerpt with three lines of context around each label, help text and related notes) and
// appends it to a byte sink (a task's error buffer).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/diagnostics.h"
#include "common/source_files.h"

namespace zek::records {

enum class ColorMode : uint8_t { Auto, RendererDefault, NoColor };

enum class Theme : uint8_t { Unicode, UnicodeNoColor, Ascii, AsciiNoColor };

struct RendererSettings {
  Theme theme = Theme::AsciiNoColor;
  // When set, the theme used instead of `theme` if both standard streams are terminals, which
  // is looked at only when a report is rendered: the look costs a system call, which a call
  // that reports nothing (nearly all) would otherwise make on the thread that makes it.
  std::optional<Theme> on_terminals;
  uint32_t width = 200;
  uint32_t context_lines = 3;
};

// Settings for a colour mode. Auto is no colour when NO_COLOR is "1", else the renderer's
// default: it reads the process environment as it is now, so a call decides its colour on the
// thread that makes it (the environment may change there) and hands the settings to the
// thread that renders. The renderer's default also depends on whether the standard streams
// are terminals, which the renderer finds out itself (RendererSettings::on_terminals).
RendererSettings make_graphical_reporter(ColorMode mode);
// The theme a report is rendered in.
Theme rendered_theme(const RendererSettings& settings);

// Where rendered text goes: appends to a buffer it shares with the task.
using TextSink = std::function<void(std::string_view)>;

// One excerpt of source text as the renderer receives it.
struct SnippetView {
  std::optional<std::string> file_name;
  SourceFileRef file;
  std::string_view text;
  SourcePos start;
  uint32_t length = 0;
  uint32_t line_index = 0;  // 0-based line of the excerpt's first line
  uint32_t column = 0;      // display column of the excerpt's start
  size_t line_count = 0;    // lines of the whole file
};

// Reads the excerpt around a span, widened by whole lines of context and trimmed of white
// space at both ends.
SnippetView read_span(const SourceFileMap& map, bool skip_filename, SourcePos start, uint32_t length,
                      uint32_t lines_before, uint32_t lines_after);

// Excerpt lines wider than this many display columns are cut around the reported place, so
// that the text of a report grows with the number of diagnostics, not with the length of the
// lines they fall on.
inline constexpr uint32_t kExcerptWidth = 200;

// A line cut to at most `width` display columns (plus the marks) around display column
// `focus`, with "..." where text was left out at either end; a line that fits is kept whole.
// A column of the line is shown at `column + shift`, and only columns below `visible_end`
// are shown.
struct CutLine {
  std::string text;
  int64_t shift = 0;
  uint32_t visible_end = 0;
};
CutLine cut_long_line(std::string_view line, uint32_t focus, uint32_t width = kExcerptWidth);
// cut_long_line for the part [from, to) of line `index` of `file`, shown after `pad` blanks
// (the display columns before `from`), with tabs shown as four blanks when `tabs_as_blanks`.
// Columns are counted through the file's column points, so the cost follows the window, not
// the line's length.
CutLine cut_file_line(const SourceFile& file, size_t index, SourcePos from, SourcePos to, uint32_t pad, uint32_t focus,
                      bool tabs_as_blanks, uint32_t width = kExcerptWidth);

// The name a report shows for a file: the path or custom name; none for anonymous files.
std::optional<std::string> report_file_name(const SourceName& name);

class GraphicalEmitter final : public DiagnosticEmitter {
 public:
  GraphicalEmitter(RendererSettings settings, std::shared_ptr<const SourceFileMap> map, TextSink sink,
                   bool skip_filename = false)
      : settings_(settings), map_(std::move(map)), sink_(std::move(sink)), skip_filename_(skip_filename) {}
  void emit(const Diagnostic& diagnostic) override;

  // The report of one diagnostic, as emit writes it.
  std::string render(const Diagnostic& diagnostic) const;

 private:
  RendererSettings settings_;
  std::shared_ptr<const SourceFileMap> map_;
  TextSink sink_;
  bool skip_filename_;
};

}  // namespace zek::records
