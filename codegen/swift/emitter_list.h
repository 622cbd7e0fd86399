#pragma once
// The one list printer of the Swift emitter: every printed list (arguments, parameters,
// members, statements...) is laid out here by its format, with a per-kind element printer.
// Included by codegen/swift/emitter.h.

namespace zek::codegen::swift {

// Inlined into the list printer: a list's format, known where the list is printed, decides its
// separators and its end there.
[[gnu::always_inline]] inline void SwiftEmitter::emit_list_separator(uint32_t format) {
  if (format & lf::BarDelimited) return punct(by_minify("|", " |"));
  if (format & lf::AmpersandDelimited) return punct(by_minify("&", " &"));
  if (format & lf::CommaDelimited) return punct(",");
}

[[gnu::always_inline]] inline void SwiftEmitter::emit_list_finish(SourceSpan parent, uint32_t format) {
  bool comma = false;
  if (format & lf::CommaDelimited) {
    if (format & lf::ForceTrailingComma) comma = true;
    else if (format & lf::AllowTrailingComma) comma = source_has_trailing_comma(parent);
  }
  if (comma && !((format & lf::CanSkipTrailingComma) && config_.minify)) {
    punct(",");
    opt_space();
  }
  if ((format & lf::Indented) && !config_.minify) w_.decrease_indent();
  if (format & lf::MultiLine) {
    if (!config_.minify && !(format & lf::NoTrailingNewline)) line();
  } else if (format & lf::PreserveLines) {
    if (!config_.minify) line();
  } else if (format & lf::SpaceBetweenBraces) {
    opt_space();
  }
}

template <typename T, typename Print, typename SpanOf>
void SwiftEmitter::emit_list(SourceSpan parent, const T* items, size_t count, bool present, uint32_t format,
                             Print&& print, SpanOf&& span_of) {
  // Without comments, a list of lines (statements, members) is its elements on indented lines.
  if (format == lf::MultiLineIndented && !comments_) {
    const bool minify = config_.minify;
    if (!minify) line();
    if (!present || count == 0) return;
    if (!minify) w_.increase_indent();
    for (size_t i = 0; i < count; ++i) {
      if (i > 0 && !minify) line();
      print(items[i]);
    }
    if (minify) return;
    w_.decrease_indent();
    return line();
  }
  if ((!present && (format & (lf::OptionalIfAbsent | lf::OptionalIfEmpty))) ||
      (present && count == 0 && (format & lf::OptionalIfEmpty)))
    return;
  const bool minify = config_.minify;
  const bool lines = format & (lf::MultiLine | lf::PreserveLines);
  if (!present || count == 0) {
    if (format & lf::MultiLine) {
      if (!minify) line();
    } else if (format & lf::SpaceBetweenBraces) {
      if (!minify) space();
    }
    return;
  }
  // Comments after an element are printed unless a line break followed it (they were taken
  // as leading comments of the next line) or the format keeps comments out of the list.
  const bool comments_allowed = !(format & lf::NoInterveningComments);
  bool emit_comments = comments_allowed;
  if (lines) {
    if (!minify) line();
    emit_comments = false;
  } else if (format & lf::SpaceBetweenBraces) {
    if (!minify) space();
  }
  if ((format & lf::Indented) && !minify) w_.increase_indent();
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) {
      emit_list_separator(format);
      if (lines) {
        if (!minify) line();
        emit_comments = false;
      } else if (format & lf::SpaceBetweenSiblings) {
        if (!minify) space();
      }
    }
    print(items[i]);
    if (emit_comments) {
      if (comments_) trailing_comments(span_of(items[i]).hi, false);
    } else {
      emit_comments = comments_allowed;
    }
  }
  return emit_list_finish(parent, format);
}

}  // namespace zek::codegen::swift
