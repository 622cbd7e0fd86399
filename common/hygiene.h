#pragma once
// Hygiene data: the tables behind HygieneMark and HygieneContext (common/span.h).
//
// One HygieneGlobals store belongs to a platform environment (or a bundler) and may be
// shared by several threads; it serialises its own updates. A thread makes a store current
// with HygieneGlobals::Scope around every parse, pass pipeline, print and bundler job; the
// mark and context operations of span.h use the current store.
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <oneapi/tbb/spin_rw_mutex.h>

#include "common/scoped.h"
#include "common/span.h"

namespace zek {

class HygieneGlobals {
 public:
  HygieneGlobals();
  HygieneGlobals(const HygieneGlobals&) = delete;
  HygieneGlobals& operator=(const HygieneGlobals&) = delete;

  HygieneMark fresh_mark(HygieneMark parent);
  HygieneMark mark_parent(HygieneMark mark) const;
  bool is_descendant_of(HygieneMark mark, HygieneMark ancestor) const;

  HygieneContext apply_mark(HygieneContext ctxt, HygieneMark mark);
  // A fresh mark whose parent is `parent`, and the empty context with it applied (what
  // HygieneContext::empty().apply_mark(HygieneMark::fresh(parent)) gives), made in one update.
  // Inline: a resolver makes one for most scopes it opens.
  std::pair<HygieneMark, HygieneContext> fresh_mark_and_context(HygieneMark parent) {
    std::unique_lock lock(mu_);
    const size_t mark = marks_.size();
    const size_t ctxt = contexts_.size();
    if (parent.id >= mark || mark >= kMaxIds || ctxt >= kMaxIds) [[unlikely]] too_many_or_unknown(parent);
    marks_.push_back(MarkData{parent, static_cast<uint32_t>(ctxt)});
    contexts_.push_back(ContextData{HygieneMark(static_cast<uint32_t>(mark)), HygieneContext::empty()});
    return {HygieneMark(static_cast<uint32_t>(mark)), HygieneContext(static_cast<uint32_t>(ctxt))};
  }
  HygieneMark outer_mark(HygieneContext ctxt) const;
  HygieneContext parent_context(HygieneContext ctxt) const;
  // The marks of a context, the first applied first.
  std::vector<HygieneMark> marks(HygieneContext ctxt) const;

  // Counts, root mark and empty context included; for tests and diagnostics of the tables.
  size_t mark_count() const;
  size_t context_count() const;

  // The store installed on this thread, or null.
  static HygieneGlobals* current() { return Slot::current(); }
  // The store installed on this thread; an internal error when there is none.
  static HygieneGlobals& expect_current() {
    if (HygieneGlobals* g = current()) [[likely]] return *g;
    no_current();
  }

  // Installs a store on this thread for the guard's lifetime, restoring the previous one
  // (also when an exception leaves the scope).
  class Scope {
   public:
    explicit Scope(HygieneGlobals& globals) : guard_(&globals) {}
   private:
    typename ScopedThreadValue<HygieneGlobals>::Guard guard_;
  };

 private:
  using Slot = ScopedThreadValue<HygieneGlobals>;
  struct MarkData {
    HygieneMark parent;
    // The context of this mark applied to the empty context, once made (0 until then): the
    // most common application, looked up here instead of in `applied_`.
    uint32_t on_empty = 0;
  };
  struct ContextData {
    HygieneMark outer;
    HygieneContext parent;
  };
  static constexpr size_t kMaxIds = 0xFFFFFFFFu;
  // The internal errors of fresh_mark_and_context (the caller holds the lock).
  [[noreturn, gnu::cold]] void too_many_or_unknown(HygieneMark parent) const;
  [[noreturn, gnu::cold]] static void no_current();
  void check_mark(HygieneMark mark) const;    // caller holds the lock
  void check_context(HygieneContext c) const;  // caller holds the lock
  // Appends the context of `mark` applied to `parent`; the caller holds the lock and records
  // where it is found.
  HygieneContext add_context(HygieneContext parent, HygieneMark mark);

  // A reader-writer lock whose uncontended paths are one atomic operation each, inline: a
  // resolver takes it for every scope that needs a context, and it is held only briefly.
  mutable tbb::spin_rw_mutex mu_;
  std::vector<MarkData> marks_;
  std::vector<ContextData> contexts_;
  // (context id << 32 | mark id) -> the context with that mark applied, for contexts other
  // than the empty one
  absl::flat_hash_map<uint64_t, uint32_t> applied_;
};

}  // namespace zek
