#pragma once
// A fused walk of two passes that rewrite through their enter_expr hooks alone, for a fused
// group of the two rows (see PassChain::fused_with):
//
//   chain.add("CondExprRewriter", true, JoinedEnterHooks(CondExprRewriter{}, BitwiseNotLowering{}))
//       .fused_with({"BitwiseNotLowering"});
#include <concepts>
#include <cstdint>
#include <utility>

#include "visit/visitors.h"

namespace zek::driver {

// Two passes that rewrite through their enter_expr hook alone (each a SkipTypes<VisitMut>
// overriding nothing else), run in one walk: at each expression the walk enters, the first
// pass's hook, then the second's on what the first left there. The tree is the one the two
// rows would give one after the other where neither pass's rewrite makes or changes syntax
// that the other acts on, nor syntax that the other reads to decide its own rewrite. Its row
// heads a fused group of the two (see PassChain::fused_with); under the census, with the
// reach joined_reach gives (see chain/census/census_chain.h).
template <typename A, typename B>
class JoinedEnterHooks : public visit::SkipTypes<visit::VisitMut> {
 public:
  JoinedEnterHooks(A a, B b) : a_(std::move(a)), b_(std::move(b)) {}
  static constexpr std::uint64_t kEnterExprKinds =
      visit::hook_kinds_of<A>().enter_expr | visit::hook_kinds_of<B>().enter_expr;
  void enter_expr(ast::Expr& n) override {
    if (kA >> static_cast<unsigned>(n.kind()) & 1u) a_.A::enter_expr(n);
    if (kB >> static_cast<unsigned>(n.kind()) & 1u) b_.B::enter_expr(n);
  }

 private:
  // Whether visitor type P differs from SkipTypes<VisitMut> in its enter_expr hook alone.
  template <typename P>
  static constexpr bool enter_hook_only() {
    constexpr visit::KeptMethods kept = visit::kKeptMethods<P>;
    constexpr visit::KeptMethods plain = visit::kKeptMethods<visit::SkipTypes<visit::VisitMut>>;
    for (int bit = 0; bit < visit::method_bits::count; ++bit)
      if (kept.has(bit) != (plain.has(bit) && bit != visit::method_bits::enter_expr_bit)) return false;
    return std::derived_from<P, visit::SkipTypes<visit::VisitMut>>;
  }
  static_assert(enter_hook_only<A>() && enter_hook_only<B>(), "a joined pass rewrites through enter_expr alone");
  static constexpr std::uint64_t kA = visit::hook_kinds_of<A>().enter_expr;
  static constexpr std::uint64_t kB = visit::hook_kinds_of<B>().enter_expr;
  A a_;
  B b_;
};

}  // namespace zek::driver
