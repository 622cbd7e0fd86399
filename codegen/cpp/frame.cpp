// The frame of the C++ emitter: the entries and the list writer.
#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"
#include "utils/decl_ids.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

CppEmitter::CppEmitter(std::unique_ptr<BasicTextWriter> writer, CommentStore* comments, const SourceFileMap* files,
                       EmitterConfig config)
    : PrinterFrame(std::move(writer), comments, files, {.minify = config.minify}),
      out_(*w_.basic()),
      config_(config) {}

// Every entry prints inside a run of the writer (nested in the module's, when printed from
// emit_module), and returns the error that stopped it; the text written so far stays.
template <typename Print>
EmitResult CppEmitter::caught(Print&& print) {
  const size_t chains = chain_nodes_.size(), else_ifs = else_ifs_.size();
  EmitResult result = PrinterFrame::caught(
      [&] {
        BasicTextWriter::Run run(*w_.basic());
        print();
      },
      &error_span_);
  if (!result) {
    chain_nodes_.resize(chains);
    else_ifs_.resize(else_ifs);
  }
  return result;
}

EmitResult CppEmitter::emit_module(const Module& m) {
  // C++ text runs a little longer than its source (about a fifth): room for it, and for the points,
  // taken up front (before the run, which then takes its room from there).
  w_.basic()->reserve_for(m.span, 10);
  module_enums_.clear();
  for (const ModuleItem& item : m.body) {
    const Decl* d = utils::item_decl(item);
    if (const auto* en = d ? d->get_if<Box<TsEnumDecl>>() : nullptr) module_enums_.insert((*en)->id.sym);
  }
  return caught([&] {
    leading_comments(m.span.lo, false);
    if (m.body.empty()) mark(m.span.lo);
    // A plain loop: a module of many thousand statements costs no stack.
    for (const ModuleItem& item : m.body) module_item(item);
    trailing_comments(m.span.hi, true);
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
  return caught([&] { leading_comments(pos, at_end); });
}

EmitResult CppEmitter::emit_trailing_comments(SourcePos pos, bool blank_before) {
  return caught([&] { trailing_comments(pos, blank_before); });
}

void CppEmitter::module_item(const ModuleItem& item) {
  if (const Stmt* s = item.get_if<Stmt>()) {
    if (comments_) leading_comments(span_of(*s).lo, false);
    emit_stmt_in(*s);
    // Every statement but a block ends its own line: a block at the top level is followed by
    // the next item on the same line.
    if (comments_) trailing_comments(span_of(*s).hi, true);
    return;
  }
  const ModuleDecl& d = item.as<ModuleDecl>();
  if (comments_) leading_comments(span_of(d).lo, false);
  emit_module_decl(d);
  if (comments_) trailing_comments(span_of(d).hi, true);
  opt_line();
}

// ---- lists

bool CppEmitter::list_open(bool present, size_t count, uint32_t format) {
  if (!present) return format & (list_format::OptionalIfAbsent | list_format::OptionalIfEmpty);
  return count == 0 && (format & list_format::OptionalIfEmpty);
}

void CppEmitter::list_separator(SourceSpan range, uint32_t format, bool& comments_after) {
  constexpr uint32_t kSeparators = list_format::BarDelimited | list_format::AmpersandDelimited |
                                   list_format::CommaDelimited | list_format::NewlineDelimited;
  const uint32_t sep = format & kSeparators;
  if (sep == list_format::CommaDelimited) {
    punct(",");
  } else if (sep == list_format::BarDelimited) {
    opt_space();
    punct("|");
  } else if (sep == list_format::AmpersandDelimited) {
    opt_space();
    punct("&");
  } else if (sep != 0) {
    // No list of the printer has such a format.
    stop(range, "internal error: entered unreachable code: a list format with an unsupported separator");
  }
  if (format & (list_format::MultiLine | list_format::PreserveLines)) {
    opt_line();
    comments_after = false;
  } else if (format & list_format::SpaceBetweenSiblings) {
    opt_space();
  }
}

void CppEmitter::list_finish(SourceSpan range, uint32_t format) {
  if (format & list_format::CommaDelimited) emit_trailing_comma(range, format);
  if ((format & list_format::Indented) && !config_.minify) indent_less();
  const bool one_per_line = format & list_format::MultiLine;
  if ((one_per_line && !(format & list_format::NoTrailingNewline)) ||
      (!one_per_line && (format & list_format::PreserveLines))) {
    opt_line();
  } else if (format & list_format::SpaceBetweenBraces) {
    opt_space();
  }
}

void CppEmitter::emit_trailing_comma(SourceSpan range, uint32_t format) {
  bool due = false;
  if (format & list_format::ForceTrailingComma) {
    due = true;
  } else if (format & list_format::AllowTrailingComma) {
    // The source's own trailing comma.
    due = source_has_trailing_comma(range);
  }
  if (!due || ((format & list_format::CanSkipTrailingComma) && config_.minify)) return;
  punct(",");
  opt_space();
}

}  // namespace zek::codegen::cpp
