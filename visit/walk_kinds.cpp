// The kind-skip tables of the visitors (visit/visitors.h: KindSkips): for every node enum, the
// variants whose call a walk may leave out for a visitor with a given set of kept methods and
// hook kinds. Made once per visitor type, on its first walk.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

namespace {

bool keeps_every(const KeptMethods& want, const KeptMethods& kept) {
  for (int w = 0; w < KeptMethods::kWords; ++w)
    if ((kept.words[w] & want.words[w]) != want.words[w]) return false;
  return true;
}

template <typename P>
bool leaf_kept(const KeptMethods& kept) {
  if constexpr (kSkippable<P>) return keeps_every(kReach<P>, kept);
  else return false;
}

// The variants of enum E that can be left out: a leaf payload (bounded, no box) whose walk
// reaches only kept methods, of a kind that no overridden hook of the family wants.
template <typename E, typename... P>
std::uint64_t leaf_kinds(const KeptMethods& kept, std::uint64_t hooked_kinds, TypeList<void, P...>) {
  std::uint64_t kinds = 0;
  unsigned i = 0;
  ((kinds |= !(hooked_kinds >> i & 1u) && leaf_kept<P>(kept) ? std::uint64_t(1) << i : 0u, ++i), ...);
  return kinds;
}

// The variants of enum E whose payload has a visitor method that the visitor overrides.
template <typename E, typename... P>
std::uint64_t overridden_kinds(const KeptMethods& kept, TypeList<void, P...>) {
  std::uint64_t kinds = 0;
  unsigned i = 0;
  ((kinds |= kMethodBit<P> >= 0 && !kept.has(kMethodBit<P>) ? std::uint64_t(1) << i : 0u, ++i), ...);
  return kinds;
}

template <typename E>
void fill(KindSkips& out, const KeptMethods& kept, const HookKinds& hooks) {
  if (!kept.has(kMethodBit<E>)) {
    if constexpr (kEnumLeafDepth<E> > 0) out.leaves[kEnumSlot<E>] = leaf_kinds<E>(kept, 0, typename E::Payloads{});
    return;
  }
  std::uint64_t hooked_kinds = 0;
  if constexpr (std::is_same_v<E, Expr>) {
    if (!kept.has(method_bits::enter_expr_bit)) hooked_kinds |= hooks.enter_expr;
    if (!kept.has(method_bits::leave_expr_bit)) hooked_kinds |= hooks.leave_expr;
  } else if constexpr (std::is_same_v<E, Stmt>) {
    if (!kept.has(method_bits::enter_stmt_bit)) hooked_kinds |= hooks.enter_stmt;
    if (!kept.has(method_bits::leave_stmt_bit)) hooked_kinds |= hooks.leave_stmt;
  }
  const std::uint64_t leaf_calls = kLeafPayloadKinds<E> & ~hooked_kinds & overridden_kinds<E>(kept, typename E::Payloads{});
  out.direct[kEnumSlot<E>] = ~hooked_kinds & ~leaf_calls;
  out.leaf_calls[kEnumSlot<E>] = leaf_calls;
  if constexpr (kEnumLeafDepth<E> > 0) {
    out.leaves[kEnumSlot<E>] = leaf_kinds<E>(kept, 0, typename E::Payloads{});
    out.kinds[kEnumSlot<E>] = leaf_kinds<E>(kept, hooked_kinds, typename E::Payloads{});
  }
}

}  // namespace

KindSkips make_kind_skips(const KeptMethods& methods, const HookKinds& hooks, const KeptMethods& empty) {
  KindSkips out;
  out.empty = empty;
  for (std::uint64_t w : empty.words) out.any_empty = out.any_empty || w != 0;
#define ZEK_STRUCT(Name, snake)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, snake) fill<Name>(out, methods, hooks);
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"
  return out;
}

}  // namespace zek::visit
