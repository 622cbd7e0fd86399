#include "common/comments.h"

namespace zek {

void CommentStore::add_leading(SourcePos pos, Comment c) {
  std::lock_guard lock(mu_);
  leading_[pos.value].push_back(std::move(c));
}
void CommentStore::add_trailing(SourcePos pos, Comment c) {
  std::lock_guard lock(mu_);
  trailing_[pos.value].push_back(std::move(c));
}
void CommentStore::add_leading_list(SourcePos pos, std::vector<Comment> list) {
  std::lock_guard lock(mu_);
  auto& v = leading_[pos.value];
  for (auto& c : list) v.push_back(std::move(c));
}
void CommentStore::add_trailing_list(SourcePos pos, std::vector<Comment> list) {
  std::lock_guard lock(mu_);
  auto& v = trailing_[pos.value];
  for (auto& c : list) v.push_back(std::move(c));
}
bool CommentStore::has_leading(SourcePos pos) const {
  std::lock_guard lock(mu_);
  auto it = leading_.find(pos.value);
  return it != leading_.end() && !it->second.empty();
}
bool CommentStore::has_trailing(SourcePos pos) const {
  std::lock_guard lock(mu_);
  auto it = trailing_.find(pos.value);
  return it != trailing_.end() && !it->second.empty();
}
std::vector<Comment> CommentStore::get_leading(SourcePos pos) const {
  std::lock_guard lock(mu_);
  auto it = leading_.find(pos.value);
  return it == leading_.end() ? std::vector<Comment>{} : it->second;
}
std::vector<Comment> CommentStore::get_trailing(SourcePos pos) const {
  std::lock_guard lock(mu_);
  auto it = trailing_.find(pos.value);
  return it == trailing_.end() ? std::vector<Comment>{} : it->second;
}
std::optional<std::vector<Comment>> CommentStore::take_leading(SourcePos pos) {
  std::lock_guard lock(mu_);
  auto it = leading_.find(pos.value);
  if (it == leading_.end()) return std::nullopt;
  auto v = std::move(it.value());
  leading_.erase(it);
  return v;
}
std::optional<std::vector<Comment>> CommentStore::take_trailing(SourcePos pos) {
  std::lock_guard lock(mu_);
  auto it = trailing_.find(pos.value);
  if (it == trailing_.end()) return std::nullopt;
  auto v = std::move(it.value());
  trailing_.erase(it);
  return v;
}
void CommentStore::clear() {
  std::lock_guard lock(mu_);
  leading_.clear();
  trailing_.clear();
}

}  // namespace zek
