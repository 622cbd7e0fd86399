#pragma once
// Source positions and spans. Positions are byte offsets in the source-file map's
// concatenated space; 0 means "no position".
#include <algorithm>
#include <cstdint>

namespace zek {

struct SourcePos {
  uint32_t value = 0;
  constexpr SourcePos() = default;
  constexpr explicit SourcePos(uint32_t v) : value(v) {}
  constexpr bool is_dummy() const { return value == 0; }
  friend constexpr bool operator==(SourcePos, SourcePos) = default;
  friend constexpr auto operator<=>(SourcePos, SourcePos) = default;
  constexpr SourcePos operator+(uint32_t n) const { return SourcePos(value + n); }
  constexpr SourcePos operator-(uint32_t n) const { return SourcePos(value - n); }
};

// A hygiene context: an index into the per-thread hygiene tables (common/hygiene.h).
// Context 0 is the empty (root) context.
struct HygieneContext {
  uint32_t id = 0;
  constexpr HygieneContext() = default;
  constexpr explicit HygieneContext(uint32_t v) : id(v) {}
  static constexpr HygieneContext empty() { return HygieneContext(); }
  friend constexpr bool operator==(HygieneContext, HygieneContext) = default;
  template <typename H>
  friend H AbslHashValue(H h, HygieneContext c) { return H::combine(std::move(h), c.id); }
};

// A hygiene mark; mark 0 is the root mark.
struct HygieneMark {
  uint32_t id = 0;
  constexpr HygieneMark() = default;
  constexpr explicit HygieneMark(uint32_t v) : id(v) {}
  static constexpr HygieneMark root() { return HygieneMark(); }
  friend constexpr bool operator==(HygieneMark, HygieneMark) = default;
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
