#pragma once
// The one list writer of the C++ emitter: every printed list (arguments, parameters, members,
// statements...) is laid out here by its format, with a per-list item writer. Included by the
// emitter's sources that print lists.
#include "codegen/cpp/emitter.h"

namespace zek::codegen::cpp {

template <typename Range, typename Print, typename End>
void CppEmitter::emit_list(SourceSpan range, const Range* items, uint32_t format, Print&& print, End&& end) {
  const size_t count = items ? items->size() : 0;
  if (list_open(items != nullptr, count, format)) return;
  if (count == 0) {
    if (format & list_format::MultiLine) {
      opt_line();
    } else if ((format & list_format::SpaceBetweenBraces) && !(format & list_format::NoSpaceIfEmpty)) {
      opt_space();
    }
    return;
  }
  // An item takes the comments after it from the list unless a line break came before it
  // (the comments then belong to the next line) or the format keeps comments out.
  const bool item_comments = !(format & list_format::NoInterveningComments);
  bool comments_after = item_comments;
  if (format & (list_format::MultiLine | list_format::PreserveLines)) {
    opt_line();
    comments_after = false;
  } else if (format & list_format::SpaceBetweenBraces) {
    opt_space();
  }
  if ((format & list_format::Indented) && !config_.minify) indent_more();
  bool first = true;
  for (const auto& item : *items) {
    if (!first) list_separator(range, format, comments_after);
    first = false;
    print(item);
    if (comments_after) {
      if (comments_) trailing_comments(end(item), false);
    } else {
      comments_after = item_comments;
    }
  }
  list_finish(range, format);
}

}  // namespace zek::codegen::cpp
