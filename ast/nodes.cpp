// Special members of the tagged enums, generated from the node description: the out-of-line
// halves of the inline ones in ast/nodes.h.
#include "ast/nodes.h"

#include <memory>

namespace zek::ast {

// ---- dropping a boxed node: one walk over the node and everything it owns.
// A destructor per node would call out once per box for the depth bookkeeping and once more
// per enum for its variant; the walk carries the depth down as an argument, takes each enum's
// variant in one switch, passes over the parts that need no destroying, and frees each box's
// memory when its node is done. The nodes' memory is then given back without their
// destructors running: the walk has ended everything they own. Parts that are not nodes,
// boxes, lists or optionals (atoms, shared texts) are destroyed as usual.
namespace {

#define ZEK_STRUCT(Name, ...) [[gnu::always_inline]] inline void drop_parts(Name& n, detail::ThreadState& ts, uint32_t depth) noexcept;
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) inline void drop_parts(Name& n, detail::ThreadState& ts, uint32_t depth) noexcept;
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

template <typename T>
[[gnu::always_inline]] inline void drop_value(T& v, detail::ThreadState& ts, uint32_t depth) noexcept {
  if constexpr (std::is_trivially_destructible_v<T>) {
    (void)v;
    (void)ts;
    (void)depth;
  } else if constexpr (is_box<T>::value) {
    using X = typename T::element_type;
    if (X* p = v.get()) {
      if (depth >= detail::kMaxDropDepth) [[unlikely]] detail::defer_drop(ts, p, &detail::run_deferred_drop<X>);
      else drop_node(p, ts, depth + 1);
    }
  } else if constexpr (is_vector<T>::value) {
    for (auto& e : v) drop_value(e, ts, depth);
    if (v.data()) T::allocator_type::deallocate_in(ts, v.data(), v.capacity());
  } else if constexpr (is_optional<T>::value) {
    if (v) drop_value(*v, ts, depth);
  } else if constexpr (requires { drop_parts(v, ts, depth); }) {
    drop_parts(v, ts, depth);
  } else {
    std::destroy_at(&v);
  }
}

// Whether destroying a T can reach another node's memory: it holds a box or a list, directly
// or through the nodes it holds inline. The shallow rest (names, literals, keywords) owns at
// most atoms and texts.
template <typename T>
inline constexpr bool owns_nodes_v = is_box<T>::value || is_vector<T>::value;
template <typename T>
inline constexpr bool owns_nodes_v<std::optional<T>> = owns_nodes_v<T>;
#define ZEK_STRUCT(Name, ...) template <> inline constexpr bool owns_nodes_v<Name> = false
#define ZEK_FIELD(Name, field, ...) || owns_nodes_v<__VA_ARGS__>
#define ZEK_STRUCT_END(Name) ;
#define ZEK_ENUM(Name, ...) template <> inline constexpr bool owns_nodes_v<Name> = false
#define ZEK_VARIANT(Name, Variant, ...) || owns_nodes_v<__VA_ARGS__>
#define ZEK_ENUM_END(Name) ;
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// The variants of an enum whose payload is shallow, and all its variants.
template <typename... Ts>
constexpr uint64_t shallow_kinds(TypeList<void, Ts...>) {
  return detail::variant_bits({!owns_nodes_v<Ts>...});
}
template <typename... Ts>
constexpr uint64_t all_kinds(TypeList<void, Ts...>) {
  static_assert(sizeof...(Ts) < 64, "one bit per variant");
  return (uint64_t(1) << sizeof...(Ts)) - 1;
}

// The variants an enum's drop handles: all of them, only the shallow ones or only the others.
enum class Variants { All, Shallow, Deep };

#define ZEK_STRUCT(Name, ...) \
  inline void drop_parts([[maybe_unused]] Name& n, [[maybe_unused]] detail::ThreadState& ts, [[maybe_unused]] uint32_t depth) noexcept {
#define ZEK_FIELD(Name, field, ...) drop_value(n.field, ts, depth);
#define ZEK_STRUCT_END(Name) }
#define ZEK_ENUM(Name, ...)                                                         \
  template <Variants Which>                                                         \
  [[gnu::always_inline]] inline void drop_variants(Name& n, [[maybe_unused]] detail::ThreadState& ts, [[maybe_unused]] uint32_t depth) noexcept { \
    switch (n.kind()) {
#define ZEK_VARIANT(Name, Variant, ...)                                           \
  case Name::Kind::Variant:                                                       \
    if constexpr (Which == Variants::All ||                                       \
                  owns_nodes_v<__VA_ARGS__> == (Which == Variants::Deep))         \
      drop_value(n.as<__VA_ARGS__>(), ts, depth);                                     \
    else                                                                          \
      __builtin_unreachable();                                                    \
    break;
#define ZEK_ENUM_END(Name)                                                        \
      default: __builtin_unreachable();                                           \
    }                                                                             \
  }                                                                               \
  inline void drop_parts(Name& n, detail::ThreadState& ts, uint32_t depth) noexcept {                      \
    drop_variants<Variants::All>(n, ts, depth);                                       \
  }
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// A boxed enum whose variants mix shallow and deep payloads drops the shallow ones on a short
// path that needs no registers saved; the deep ones go to a second function.
template <typename E>
[[gnu::noinline]] void drop_deep_enum(E* p, detail::ThreadState& ts, uint32_t depth) noexcept {
  drop_variants<Variants::Deep>(*p, ts, depth);
  detail::node_free<sizeof(E), alignof(E)>(ts, p);
}
template <typename E>
[[gnu::always_inline]] inline void drop_enum_node(E* p, detail::ThreadState& ts, uint32_t depth) noexcept {
  constexpr uint64_t shallow = shallow_kinds(typename E::Payloads{});
  constexpr uint64_t all = all_kinds(typename E::Payloads{});
  if constexpr (shallow != 0 && shallow != all) {
    if ((shallow >> static_cast<unsigned>(p->kind())) & 1) {
      drop_variants<Variants::Shallow>(*p, ts, depth);
      detail::node_free<sizeof(E), alignof(E)>(ts, p);
      return;
    }
    drop_deep_enum(p, ts, depth);
  } else {
    drop_variants<Variants::All>(*p, ts, depth);
    detail::node_free<sizeof(E), alignof(E)>(ts, p);
  }
}

}  // namespace

#define ZEK_STRUCT(Name, ...)                                \
  void drop_node(Name* p, detail::ThreadState& ts, uint32_t depth) noexcept {         \
    drop_parts(*p, ts, depth);                                   \
    detail::node_free<sizeof(Name), alignof(Name)>(ts, p);       \
  }
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) \
  void drop_node(Name* p, detail::ThreadState& ts, uint32_t depth) noexcept { drop_enum_node(p, ts, depth); }
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

#define ZEK_STRUCT(Name, ...)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...)                                                                \
  void Name::construct_default() {                                                         \
    kind_ = static_cast<Kind>(detail::default_kind<Name>);                                 \
    switch (kind_) {
#define ZEK_VARIANT(Name, Variant, ...) \
  case Kind::Variant: new (storage_) __VA_ARGS__(); break;
#define ZEK_ENUM_END(Name)                                                                \
    }                                                                                     \
  }                                                                                       \
  Name::Name(const Name& o) : kind_(o.kind_) {                                            \
    o.visit([this](const auto& p) { new (storage_) std::remove_cvref_t<decltype(p)>(p); }); \
  }                                                                                       \
  void Name::move_construct_slow(Name& o) noexcept {                                      \
    kind_ = o.kind_;                                                                      \
    o.visit([this](auto& p) { new (storage_) std::remove_cvref_t<decltype(p)>(std::move(p)); }); \
  }                                                                                       \
  Name& Name::operator=(const Name& o) {                                                  \
    if (this != &o) {                                                                     \
      Name tmp(o);                                                                        \
      *this = std::move(tmp);                                                             \
    }                                                                                     \
    return *this;                                                                         \
  }                                                                                       \
  void Name::move_assign_slow(Name& o) noexcept {                                         \
    if (this != &o) {                                                                     \
      /* The source may live inside this value's payload: move it out first. */           \
      Name tmp(std::move(o));                                                             \
      destroy();                                                                          \
      move_construct_slow(tmp);                                                           \
    }                                                                                     \
  }                                                                                       \
  void Name::destroy_slow() noexcept {                                                    \
    visit([](auto& p) { using T = std::remove_cvref_t<decltype(p)>; p.~T(); });           \
  }
#include "ast/nodes.def"
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

#define ZEK_ENUM(Name, ...) std::string_view Name::variant_name() const { switch (kind_) {
#define ZEK_VARIANT(Name, Variant, ...) case Kind::Variant: return #Variant;
#define ZEK_ENUM_END(Name) } return {}; }
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

}  // namespace zek::ast
