#pragma once
// A set of shared texts keyed by content: equal raw texts read by one lexer (and its
// snapshots) share one SharedText.
#include <string>
#include <string_view>

#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include "common/shared_text.h"

namespace zek::parser {

class RawTextInterner {
 public:
  // The existing text with this content (one more reference), or a new remembered one.
  SharedText intern(std::string_view text);
  // The same for an owned text; the buffer is dropped when an equal text exists.
  SharedText intern_owned(std::string&& text);
  size_t size() const { return set_.size(); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return absl::Hash<std::string_view>()(s); }
    size_t operator()(const SharedText& s) const { return absl::Hash<std::string_view>()(s.str()); }
  };
  struct Eq {
    using is_transparent = void;
    static std::string_view v(std::string_view s) { return s; }
    static std::string_view v(const SharedText& s) { return s.str(); }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return v(a) == v(b); }
  };
  absl::flat_hash_set<SharedText, Hash, Eq> set_;
};

}  // namespace zek::parser
