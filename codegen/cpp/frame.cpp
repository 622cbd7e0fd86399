// The frame of the C++ emitter: the entries, source comments and the list writer.
#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"
#include "codegen/printer_frame.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

CppEmitter::CppEmitter(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments, const SourceFileMap* files,
                       EmitterConfig config)
    : writer_(std::move(writer)),
      w_(*writer_),
      // A store holding no comment at all holds none of this module's: the print then takes
      // the ways meant for no store.
      comments_(comments && !comments->empty() ? comments : nullptr),
      files_(files),
      config_(config) {}

void CppEmitter::stop(SourceSpan span, std::string message) {
  error_span_ = span;
  throw Stopped{EmitError(std::move(message))};
}

void CppEmitter::too_deep() {
  error_span_ = SourceSpan();
  throw Stopped{StackGuard::too_deep().error()};
}

// Every entry prints inside a run of the writer (nested in the module's, when printed from
// emit_module), and returns the error that stopped it; the text written so far stays.
template <typename Print>
EmitResult CppEmitter::caught(Print&& print) {
  const size_t chains = chain_nodes_.size(), else_ifs = else_ifs_.size();
  try {
    BasicTextWriter::Run run(*writer_);
    print();
  } catch (const Stopped& s) {
    chain_nodes_.resize(chains);
    else_ifs_.resize(else_ifs);
    return std::unexpected(s.error);
  }
  return {};
}

EmitResult CppEmitter::emit_module(const Module& m) {
  // C++ text runs a little longer than its source (about a fifth): room for it, and for the points,
  // taken up front (before the run, which then takes its room from there).
  writer_->reserve_for(m.span, 10);
  return caught([&] {
    comments_at(m.span.lo);
    if (m.body.empty()) record(m.span.lo);
    // A plain loop: a module of many thousand statements costs no stack.
    for (const ModuleItem& item : m.body) module_item(item);
    trailing_at(m.span.hi, true);
    if (!config_.omit_last_semi) flush_pending_semi();
  });
}

EmitResult CppEmitter::emit_module_item(const ModuleItem& item) {
  return caught([&] { module_item(item); });
}

EmitResult CppEmitter::emit_stmt(const Stmt& s) {
  return caught([&] { emit_stmt_in(s); });
}

EmitResult CppEmitter::emit_leading_comments(SourcePos pos, bool at_end) {
  return caught([&] {
    if (comments_ && pos.value != 0) leading_comments(pos, at_end);
  });
}

EmitResult CppEmitter::emit_trailing_comments(SourcePos pos, bool blank_before) {
  return caught([&] { trailing_at(pos, blank_before); });
}

void CppEmitter::module_item(const ModuleItem& item) {
  if (const Stmt* s = item.get_if<Stmt>()) {
    if (comments_) comments_at(span_of(*s).lo);
    emit_stmt_in(*s);
    // Every statement but a block ends its own line: a block at the top level is followed by
    // the next item on the same line.
    if (comments_) trailing_at(span_of(*s).hi, true);
    return;
  }
  const ModuleDecl& d = item.as<ModuleDecl>();
  if (comments_) comments_at(span_of(d).lo);
  emit_module_decl(d);
  if (comments_) trailing_at(span_of(d).hi, true);
  opt_line();
}

// ---- comments

void CppEmitter::print_comment(const Comment& c) {
  if (c.kind == CommentKind::Block) {
    record(c.span.lo);
    (void)w_.write_comment("/*");
    (void)w_.write_comment(c.text.str());
    if (c.span.hi.value > 2) record(SourcePos(c.span.hi.value - 2));
    (void)w_.write_comment("*/");
    return opt_space();
  }
  record(c.span.lo);
  (void)w_.write_comment("//");
  (void)w_.write_comment(c.text.str());
  record(c.span.hi);
  line();
}

void CppEmitter::leading_comments(SourcePos p, bool at_end) {
  const SourcePos at = at_end ? SourcePos(p.value - 1) : p;
  auto taken = comments_->take_leading(at);
  if (!taken) return;
  drop_comments_if_empty();
  for (const Comment& c : *taken) print_comment(c);
}

void CppEmitter::trailing_comments(SourcePos p, bool blank_before) {
  auto taken = comments_->take_trailing(p);
  if (!taken) return;
  drop_comments_if_empty();
  for (const Comment& c : *taken) {
    if (blank_before && !config_.minify) (void)w_.write_comment(" ");
    print_comment(c);
  }
}

bool CppEmitter::comment_before_close(SourceSpan span) const { return comment_before_end(comments_, span); }

// ---- lists

bool CppEmitter::list_open(bool present, size_t count, uint32_t format) {
  if (!present) return format & (ListFormat::SkipIfAbsent | ListFormat::SkipIfEmpty);
  return count == 0 && (format & ListFormat::SkipIfEmpty);
}

void CppEmitter::list_separator(SourceSpan range, uint32_t format, bool& comments_after) {
  constexpr uint32_t kSeparators = ListFormat::BarSeparated | ListFormat::AmpersandSeparated |
                                   ListFormat::CommaSeparated | ListFormat::LineSeparated;
  const uint32_t sep = format & kSeparators;
  if (sep == ListFormat::CommaSeparated) {
    punct(",");
  } else if (sep == ListFormat::BarSeparated) {
    opt_space();
    punct("|");
  } else if (sep == ListFormat::AmpersandSeparated) {
    opt_space();
    punct("&");
  } else if (sep != 0) {
    // No list of the printer has such a format.
    stop(range, "internal error: entered unreachable code: a list format with an unsupported separator");
  }
  if (format & (ListFormat::OneItemPerLine | ListFormat::SourceLineBreaks)) {
    opt_line();
    comments_after = false;
  } else if (format & ListFormat::SpaceAfterSeparator) {
    opt_space();
  }
}

void CppEmitter::list_finish(SourceSpan range, uint32_t format) {
  if (format & ListFormat::CommaSeparated) emit_trailing_comma(range, format);
  if ((format & ListFormat::IndentItems) && !config_.minify) indent_less();
  const bool one_per_line = format & ListFormat::OneItemPerLine;
  if ((one_per_line && !(format & ListFormat::NoClosingLineBreak)) ||
      (!one_per_line && (format & ListFormat::SourceLineBreaks))) {
    opt_line();
  } else if (format & ListFormat::PadInsideBrackets) {
    opt_space();
  }
}

void CppEmitter::emit_trailing_comma(SourceSpan range, uint32_t format) {
  bool due = false;
  if (format & ListFormat::AlwaysTrailingComma) {
    due = true;
  } else if (format & ListFormat::SourceTrailingComma) {
    // The source's own trailing comma.
    due = source_has_trailing_comma(files_, range);
  }
  if (!due || ((format & ListFormat::MinifyDropsTrailingComma) && config_.minify)) return;
  punct(",");
  opt_space();
}

}  // namespace zek::codegen::cpp
