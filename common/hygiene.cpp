/*
 * Keeps marks and contexts as two append-only tables in which an id is an index and each entry
 * points to its parent. Applying a mark to a context is memoised, so the same pair gives the same
 * context id again. Public operations take the lock, shared for lookups and exclusive for
 * additions, and the private helpers rely on it being held. The handle types' operations at the
 * end forward to the store installed on the calling thread.
 */
#include "common/hygiene.h"

#include <limits>
#include <string>

#include "common/diagnostics.h"

namespace zek {

namespace {
constexpr size_t kMaxEntries = std::numeric_limits<uint32_t>::max();
}

HygieneGlobals::HygieneGlobals() {
  // Both tables start with an entry that is its own parent. As context id 0 is taken here, no
  // context made later gets it, which lets on_empty use 0 for "not made yet".
  marks_.push_back(MarkData{HygieneMark::root()});
  contexts_.push_back(ContextData{HygieneMark::root(), HygieneContext::empty()});
}

void HygieneGlobals::check_mark(HygieneMark mark) const {
  if (mark.id >= marks_.size())
    internal_error("internal error: unknown hygiene mark " + std::to_string(mark.id));
}

void HygieneGlobals::check_context(HygieneContext c) const {
  if (c.id >= contexts_.size())
    internal_error("internal error: unknown hygiene context " + std::to_string(c.id));
}

HygieneMark HygieneGlobals::fresh_mark(HygieneMark parent) {
  std::unique_lock lock(mu_);
  check_mark(parent);
  // Ids are 32 bits wide; this keeps the largest one at 4294967294, so the cast below loses
  // nothing.
  if (marks_.size() >= kMaxEntries) internal_error("internal error: too many hygiene marks");
  marks_.push_back(MarkData{parent});
  return HygieneMark(static_cast<uint32_t>(marks_.size() - 1));
}

HygieneMark HygieneGlobals::mark_parent(HygieneMark mark) const {
  std::shared_lock lock(mu_);
  check_mark(mark);
  return marks_[mark.id].parent;
}

// A mark counts as its own descendant, since the comparison comes before the step to the parent.
bool HygieneGlobals::is_descendant_of(HygieneMark mark, HygieneMark ancestor) const {
  std::shared_lock lock(mu_);
  check_mark(mark);
  check_mark(ancestor);
  // Parents are always older than their children, so the walk ends.
  while (mark != ancestor) {
    if (mark.is_root()) return false;
    mark = marks_[mark.id].parent;
  }
  return true;
}

HygieneContext HygieneGlobals::apply_mark(HygieneContext ctxt, HygieneMark mark) {
  if (mark.is_root()) internal_error("internal error: cannot apply the root hygiene mark");
  // Exclusive from the start, even if the context turns out to exist: lookup and insertion must be
  // one step, or two threads could make different contexts for the same pair.
  std::unique_lock lock(mu_);
  check_context(ctxt);
  check_mark(mark);
  if (ctxt.is_empty()) {
    // Also finds the contexts that fresh_mark_and_context made, as it fills on_empty itself.
    if (uint32_t made = marks_[mark.id].on_empty) return HygieneContext(made);
    HygieneContext c = add_context(ctxt, mark);
    marks_[mark.id].on_empty = c.id;
    return c;
  }
  // Context 2 with mark 5 gives 2 * 2^32 + 5 = 8589934597; the halves cannot overlap, so distinct
  // pairs have distinct keys.
  uint64_t key = (static_cast<uint64_t>(ctxt.id) << 32) | mark.id;
  auto it = applied_.find(key);
  if (it != applied_.end()) return HygieneContext(it->second);
  HygieneContext c = add_context(ctxt, mark);
  applied_.emplace(key, c.id);
  return c;
}

void HygieneGlobals::too_many_or_unknown(HygieneMark parent) const {
  // Returns when the parent is known, leaving a full table as the cause; marks are tested before
  // contexts.
  check_mark(parent);  // reports the unknown mark
  if (marks_.size() >= kMaxEntries) internal_error("internal error: too many hygiene marks");
  internal_error("internal error: too many hygiene contexts");
}

HygieneContext HygieneGlobals::add_context(HygieneContext parent, HygieneMark mark) {
  if (contexts_.size() >= kMaxEntries) internal_error("internal error: too many hygiene contexts");
  contexts_.push_back(ContextData{mark, parent});
  return HygieneContext(static_cast<uint32_t>(contexts_.size() - 1));
}

HygieneMark HygieneGlobals::outer_mark(HygieneContext ctxt) const {
  std::shared_lock lock(mu_);
  check_context(ctxt);
  return contexts_[ctxt.id].outer;
}

HygieneContext HygieneGlobals::parent_context(HygieneContext ctxt) const {
  std::shared_lock lock(mu_);
  check_context(ctxt);
  return contexts_[ctxt.id].parent;
}

std::vector<HygieneMark> HygieneGlobals::marks(HygieneContext ctxt) const {
  std::shared_lock lock(mu_);
  check_context(ctxt);
  std::vector<HygieneMark> out;
  while (!ctxt.is_empty()) {
    out.push_back(contexts_[ctxt.id].outer);
    ctxt = contexts_[ctxt.id].parent;
  }
  // The walk meets the last applied mark first. For A applied and then B it collects B, A, and the
  // reversed copy gives A, B.
  return {out.rbegin(), out.rend()};
}

size_t HygieneGlobals::mark_count() const {
  std::shared_lock lock(mu_);
  return marks_.size();
}

size_t HygieneGlobals::context_count() const {
  std::shared_lock lock(mu_);
  return contexts_.size();
}

void HygieneGlobals::no_current() {
  internal_error("internal error: hygiene data used without installed hygiene globals");
}

// The operations of the handle types in span.h.

HygieneMark HygieneMark::fresh(HygieneMark parent) { return HygieneGlobals::expect_current().fresh_mark(parent); }

HygieneMark HygieneMark::parent() const { return HygieneGlobals::expect_current().mark_parent(*this); }

bool HygieneMark::is_descendant_of(HygieneMark ancestor) const {
  return HygieneGlobals::expect_current().is_descendant_of(*this, ancestor);
}

HygieneContext HygieneContext::apply_mark(HygieneMark mark) const {
  return HygieneGlobals::expect_current().apply_mark(*this, mark);
}

HygieneMark HygieneContext::outer() const { return HygieneGlobals::expect_current().outer_mark(*this); }

HygieneContext HygieneContext::parent() const { return HygieneGlobals::expect_current().parent_context(*this); }

HygieneMark HygieneContext::remove_mark() {
  auto& g = HygieneGlobals::expect_current();
  // Read before the handle is overwritten with its parent. The two lookups lock separately, which
  // is harmless because a context's entry does not change once added.
  HygieneMark outer = g.outer_mark(*this);
  *this = g.parent_context(*this);
  return outer;
}

}  // namespace zek
