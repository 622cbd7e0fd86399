#pragma once
// The one list printer of the Kotlin emitter: every printed list (arguments, parameters,
// members, statements...) is laid out here by its format, with a per-kind element printer.
// Included by codegen/kotlin/emitter.h.

#include "common/diagnostics.h"

namespace zek::codegen::kotlin {

void KotlinEmitter::emit_list_separator(SourceSpan prev, SourceSpan cur, uint32_t format) {
  uint32_t delim = format & (lf::BarDelimited | lf::AmpersandDelimited | lf::CommaDelimited | lf::NewlineDelimited);
  if (delim != 0 && (delim & (delim - 1)) != 0) unreachable();
  if (delim == lf::BarDelimited) return punct(by_minify("|", " |"));
  if (delim == lf::AmpersandDelimited) return punct(by_minify("&", " &"));
  if (delim == lf::CommaDelimited) return w_.write_punct(",", prev.is_dummy() ? cur : prev);
  if (delim == lf::NewlineDelimited) return line();
}

void KotlinEmitter::emit_list_end(SourceSpan parent, uint32_t format, bool end_break) {
  bool comma = false;
  if (format & lf::ForceTrailingComma) {
    comma = format & lf::CommaDelimited;
  } else if ((format & lf::AllowTrailingComma) && (format & lf::CommaDelimited)) {
    comma = source_has_trailing_comma(parent);
  }
  if (comma && !((format & lf::CanSkipTrailingComma) && config_.minify)) punct(by_minify(",", ", "));
  if ((format & lf::Indented) && !config_.minify) w_.decrease_indent();
  if (((format & lf::MultiLine) && !(format & lf::NoTrailingNewline)) ||
      ((format & lf::PreserveLines) && !(format & lf::MultiLine) && end_break)) {
    if (!config_.minify) line();
  } else if (format & lf::SpaceBetweenBraces) {
    if (!config_.minify) space();
  }
}

template <typename T, typename Print, typename SpanOf>
void KotlinEmitter::emit_list(SourceSpan parent, const T* items, size_t count, bool present,
                              uint32_t format, Print&& print, SpanOf&& span_of) {
  const bool minify = config_.minify;
  if (!comments_) {
    // Without comments the common layouts are short: a list on one line is its elements with
    // their separators and blanks; a list of lines is its elements on indented lines.
    constexpr uint32_t kNotOneLine = lf::MultiLine | lf::PreserveLines | lf::Indented | lf::SpaceBetweenBraces |
                                     lf::ForceTrailingComma | lf::AllowTrailingComma | lf::NewlineDelimited;
    if (!(format & kNotOneLine)) {
      if (!present || count == 0) return;
      for (size_t i = 0; i < count; ++i) {
        if (i > 0) {
          if ((format & lf::CommaDelimited) && (format & lf::SpaceBetweenSiblings)) {
            const SourceSpan prev = span_of(items[i - 1]);
            comma_blank(prev.is_dummy() ? span_of(items[i]) : prev);
          } else {
            if (format & lf::CommaDelimited) {
              const SourceSpan prev = span_of(items[i - 1]);
              w_.write_punct(",", prev.is_dummy() ? span_of(items[i]) : prev);
            } else {
              emit_list_separator(SourceSpan(), SourceSpan(), format);
            }
            if ((format & lf::SpaceBetweenSiblings) && !minify) w_.write_space();
          }
        }
        print(items[i]);
      }
      return;
    }
    if (format == lf::MultiLineIndented) {
      if (!minify) w_.write_line();
      if (!present || count == 0) return;
      if (!minify) w_.increase_indent();
      for (size_t i = 0; i < count; ++i) {
        if (i > 0 && !minify) w_.write_line();
        print(items[i]);
      }
      if (minify) return;
      w_.decrease_indent();
      return w_.write_line();
    }
  }
  if ((!present && (format & (lf::OptionalIfAbsent | lf::OptionalIfEmpty))) ||
      (present && count == 0 && (format & lf::OptionalIfEmpty)))
    return;
  if (!present || count == 0) {
    if (format & lf::MultiLine) {
      if (!minify) w_.write_line();
    } else if ((format & lf::SpaceBetweenBraces) && !(format & lf::NoSpaceIfEmpty)) {
      if (!minify) w_.write_space();
    }
    return;
  }
  // Comments after an element are printed unless a line break followed it (they were taken
  // as leading comments of the next line) or the format keeps comments out of the list.
  const bool comments_allowed = !(format & lf::NoInterveningComments);
  bool emit_comments = comments_allowed;
  // Preserved lines break where the source text broke: before the first element, between
  // two elements, before the end.
  const bool multi = format & lf::MultiLine;
  const bool preserve = (format & lf::PreserveLines) && !multi;
  const bool lines = multi || (preserve && source_breaks(parent.lo, span_of(items[0]).lo));
  if (lines) {
    if (!minify) w_.write_line();
    emit_comments = false;
  } else if (format & lf::SpaceBetweenBraces) {
    if (!minify) w_.write_space();
  }
  if ((format & lf::Indented) && !minify) w_.increase_indent();
  // An element's span is read only where something uses it: a comma's point, preserved
  // lines, or trailing comments.
  const bool spans = (format & lf::CommaDelimited) || preserve || (comments_allowed && comments_);
  SourceSpan prev;
  for (size_t i = 0; i < count; ++i) {
    SourceSpan cur = spans ? span_of(items[i]) : SourceSpan();
    if (i > 0) {
      emit_list_separator(prev, cur, format);
      if (multi || (preserve && source_breaks(prev.hi, cur.lo))) {
        if (!minify) w_.write_line();
        emit_comments = false;
      } else if (format & lf::SpaceBetweenSiblings) {
        if (!minify) w_.write_space();
      }
    }
    print(items[i]);
    if (emit_comments) {
      if (comments_) trailing_comments(cur.hi, false);
    } else {
      emit_comments = comments_allowed;
    }
    prev = cur;
  }
  return emit_list_end(parent, format, !preserve || source_breaks(prev.hi, parent.hi));
}

}  // namespace zek::codegen::kotlin
