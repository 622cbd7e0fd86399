#pragma once
// Fresh names for a pass: one hygiene mark made for the pass, applied to the context of every
// name it hands out, so no name the pass makes can capture or be captured by a name of the
// source (the hygiene renamer tells them apart and renames where they would clash). Names of
// one pass are kept distinct by their text: the first name asked for `base` is `base`, the
// next ones `base1`, `base2` and so on, skipping any text already handed out, and any text
// the pass was told to avoid (names its module uses, on a road with no hygiene renamer after it).
// Needs the thread's hygiene store (HygieneGlobals::Scope), as every pass does.
#include <string>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"

namespace zek::toolkit {

class FreshNames {
 public:
  // A mark of its own, made under `parent`.
  explicit FreshNames(HygieneMark parent = HygieneMark::root());

  HygieneMark mark() const { return mark_; }
  // A new name at `span`, with the pass's mark applied to the span's context.
  ast::Ident make(std::string_view base, SourceSpan span);
  // Texts that no later name made here takes.
  void avoid(absl::flat_hash_set<Atom> texts) { avoided_ = std::move(texts); }

 private:
  HygieneMark mark_;
  absl::flat_hash_set<std::string> issued_;
  absl::flat_hash_set<Atom> avoided_;
};

}  // namespace zek::toolkit
