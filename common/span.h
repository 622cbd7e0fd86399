#pragma once
// Source positions and spans. Positions are byte offsets in the source-file map's
// concatenated space; 0 means "no position".
#include <algorithm>
#include <cstdint>
#include <utility>

namespace zek {

struct SourcePos {
  uint32_t value = 0;
  constexpr SourcePos() = default;
  constexpr explicit SourcePos(uint32_t v) : value(v) {}
  // Positions from here up (2^32 - 65537 and above) are never given to source text; they
  // mark synthetic nodes for printers and source maps.
  static constexpr uint32_t kReservedStart = 0xFFFEFFFFu;
  constexpr bool is_dummy() const { return value == 0; }
  constexpr bool is_reserved() const { return value >= kReservedStart; }
  friend constexpr bool operator==(SourcePos, SourcePos) = default;
  friend constexpr auto operator<=>(SourcePos, SourcePos) = default;
  constexpr SourcePos operator+(uint32_t n) const { return SourcePos(value + n); }
  constexpr SourcePos operator-(uint32_t n) const { return SourcePos(value - n); }
};

// A hygiene mark; mark 0 is the root mark. Marks form a tree through their parents.
// The operations below work on the hygiene globals installed on the calling thread
// (common/hygiene.h); without installed globals they throw InternalError.
struct HygieneMark {
  uint32_t id = 0;
  constexpr HygieneMark() = default;
  constexpr explicit HygieneMark(uint32_t v) : id(v) {}
  static constexpr HygieneMark root() { return HygieneMark(); }
  constexpr bool is_root() const { return id == 0; }
  friend constexpr bool operator==(HygieneMark, HygieneMark) = default;
  template <typename H>
  friend H AbslHashValue(H h, HygieneMark m) { return H::combine(std::move(h), m.id); }

  // A new mark whose parent is `parent`.
  static HygieneMark fresh(HygieneMark parent = root());
  // The parent mark (the root mark's parent is the root mark).
  HygieneMark parent() const;
  // True when `ancestor` lies on this mark's chain of parents, this mark included; every
  // mark descends from the root mark.
  bool is_descendant_of(HygieneMark ancestor) const;
};

// A hygiene context: an index into the hygiene tables. Context 0 is the empty context; every
// other context is a parent context with one mark applied on top (its outer mark).
struct HygieneContext {
  uint32_t id = 0;
  constexpr HygieneContext() = default;
  constexpr explicit HygieneContext(uint32_t v) : id(v) {}
  static constexpr HygieneContext empty() { return HygieneContext(); }
  constexpr bool is_empty() const { return id == 0; }
  friend constexpr bool operator==(HygieneContext, HygieneContext) = default;
  template <typename H>
  friend H AbslHashValue(H h, HygieneContext c) { return H::combine(std::move(h), c.id); }

  // This context with `mark` applied. Applying the same mark to the same context always
  // gives the same context. Applying the root mark is an internal error.
  HygieneContext apply_mark(HygieneMark mark) const;
  // The mark applied last; the root mark for the empty context.
  HygieneMark outer() const;
  // The context before the outer mark was applied; the empty context stays empty.
  HygieneContext parent() const;
  // Removes the outer mark from this context and returns it (the root mark when empty).
  HygieneMark remove_mark();
};

struct SourceSpan {
  SourcePos lo;
  SourcePos hi;
  HygieneContext ctxt;

  constexpr SourceSpan() = default;
  // Orders the two positions, so lo never exceeds hi.
  constexpr SourceSpan(SourcePos a, SourcePos b, HygieneContext c = {})
      : lo(std::min(a, b)), hi(std::max(a, b)), ctxt(c) {}
  static constexpr SourceSpan dummy() { return SourceSpan(); }
  // Not given by the parser: made by a pass (in the range kept for generated nodes) or left
  // empty (both positions 0).
  constexpr bool is_generated() const { return (lo.value == 0 && hi.value == 0) || lo.is_reserved(); }
  static constexpr SourceSpan from(uint32_t a, uint32_t b, uint32_t ctxt = 0) {
    return SourceSpan(SourcePos(a), SourcePos(b), HygieneContext(ctxt));
  }
  constexpr bool is_dummy() const { return lo.value == 0 && hi.value == 0; }
  // From the lo of this span to the hi of `other`, with this span's context.
  constexpr SourceSpan join(const SourceSpan& other) const { return SourceSpan(lo, other.hi, ctxt); }
  constexpr SourceSpan with_lo(SourcePos p) const { return SourceSpan(p, hi, ctxt); }
  constexpr SourceSpan with_hi(SourcePos p) const { return SourceSpan(lo, p, ctxt); }
  constexpr SourceSpan with_ctxt(HygieneContext c) const { SourceSpan s = *this; s.ctxt = c; return s; }
  friend constexpr bool operator==(const SourceSpan&, const SourceSpan&) = default;
};

}  // namespace zek
