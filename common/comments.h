#pragma once
// The comment store: leading and trailing comments keyed by source position. The lexer
// fills it; passes and printers read it. One store is shared by the tasks of a platform
// environment, so every operation takes the store's lock.
#include <mutex>
#include <optional>
#include <vector>

#include <tsl/ordered_map.h>

#include "common/shared_text.h"
#include "common/span.h"

namespace zek {

enum class CommentKind : uint8_t { Line, Block };

struct Comment {
  CommentKind kind = CommentKind::Line;
  SourceSpan span;
  SharedText text;  // without the comment markers
};

class CommentStore {
 public:
  void add_leading(SourcePos pos, Comment c);
  void add_trailing(SourcePos pos, Comment c);
  void add_leading_list(SourcePos pos, std::vector<Comment> list);
  void add_trailing_list(SourcePos pos, std::vector<Comment> list);
  bool has_leading(SourcePos pos) const;
  bool has_trailing(SourcePos pos) const;
  std::vector<Comment> get_leading(SourcePos pos) const;
  std::vector<Comment> get_trailing(SourcePos pos) const;
  std::optional<std::vector<Comment>> take_leading(SourcePos pos);
  std::optional<std::vector<Comment>> take_trailing(SourcePos pos);
  void clear();

 private:
  using Map = tsl::ordered_map<uint32_t, std::vector<Comment>>;
  mutable std::mutex mu_;
  Map leading_;
  Map trailing_;
};

}  // namespace zek
