#pragma once
// The syntax tree. Every node kind is described once, in ast/nodes.def; this header expands
// that description into the node structs and tagged enums. Copy, equality, debug text, the
// visitors' walks and the syntax-tree JSON are all derived from the same description (see
// ast/reflect.h).
//
// The description uses six macros:
//   ZEK_STRUCT(Name) / ZEK_FIELD(Name, field, Type) / ZEK_STRUCT_END(Name)
//   ZEK_ENUM(Name)   / ZEK_VARIANT(Name, Variant, Type) / ZEK_ENUM_END(Name)
// Fields and variants are listed in declaration order; the file is ordered so that every
// node held inline is described before the node that holds it.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/box.h"
#include "ast/ops.h"
#include "common/atom.h"
#include "common/bigint.h"
#include "common/shared_text.h"
#include "common/span.h"

namespace zek::ast {

using zek::Atom;
using zek::BigIntValue;
using zek::SharedText;
using zek::SourcePos;
using zek::SourceSpan;

template <typename... T>
struct TypeList {};

namespace detail {
template <typename T, typename... Ts>
constexpr int index_in(TypeList<void, Ts...>) {
  int i = 0, found = -1, count = 0;
  ((std::is_same_v<T, Ts> ? (found = i, ++count, ++i) : ++i), ...);
  return count == 1 ? found : -1;
}
// The variant that holds a T: the one whose payload is T, else the one whose payload is a Box<T>
// (a large, rarely used payload is held boxed so that the enum stays small, and still reads as
// a T through is<T>(), as<T>() and get_if<T>()). -1 when no variant holds a T.
template <typename T, typename... Ts>
constexpr int holder_index(TypeList<void, Ts...> l) {
  const int direct = index_in<T>(l);
  if (direct >= 0) return direct;
  int i = 0, found = -1, count = 0;
  ((std::is_same_v<Box<T>, Ts> ? (found = i, ++count, ++i) : ++i), ...);
  return count == 1 ? found : -1;
}
template <typename... Ts>
constexpr size_t max_size(TypeList<void, Ts...>) {
  size_t m = 1;
  ((m = sizeof(Ts) > m ? sizeof(Ts) : m), ...);
  return m;
}
template <typename... Ts>
constexpr size_t max_align(TypeList<void, Ts...>) {
  size_t m = 1;
  ((m = alignof(Ts) > m ? alignof(Ts) : m), ...);
  return m;
}
// A set of a tagged enum's variants as one bit per variant (bit i for variant i), from one
// flag per variant in their order: e.g. variant_bits({trait_v<Ts>...}).
constexpr uint64_t variant_bits(std::initializer_list<bool> flags) {
  uint64_t mask = 0;
  unsigned i = 0;
  for (bool f : flags) {
    if (f) mask |= uint64_t(1) << i;
    ++i;
  }
  return mask;
}
}  // namespace detail

// ---- pass 1: forward declarations, the kind enums of the tagged enums, and the drops of the
// boxed nodes (ast/box.h, defined in ast/nodes.cpp): one walk over a node and all it owns.
#define ZEK_STRUCT(Name, ...) struct Name; void drop_node(Name* p, detail::ThreadState& ts, uint32_t depth) noexcept;
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) \
  struct Name;              \
  void drop_node(Name* p, detail::ThreadState& ts, uint32_t depth) noexcept; \
  enum class Name##Kind : uint8_t {
#define ZEK_VARIANT(Name, Variant, ...) Variant,
#define ZEK_ENUM_END(Name) };
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// Whether T is a node struct or enum of the description. What is defined for every node
// (span_of, fmt_debug, equals_ignoring_spans, ...) is one template constrained on this rather
// than an overload per node: a call weighs every overload it sees against its argument, which
// over hundreds of node overloads was a large share of the compile time of most units.
template <typename T>
inline constexpr bool is_node_v = false;
#define ZEK_EACH_NODE(Name) template <> inline constexpr bool is_node_v<Name> = true;
#include "ast/each_node.inc"

// ---- pass 2: definitions
// A tagged enum stores its payload in raw storage; `kind()` says which variant is live.
// `is<T>()`, `as<T>()` and `get_if<T>()` take the payload type (it must name exactly one
// variant); `visit(f)` calls f with the live payload.
#define ZEK_STRUCT(Name, ...) struct Name {
#define ZEK_FIELD(Name, field, ...) __VA_ARGS__ field{};
#define ZEK_STRUCT_END(Name)                                 \
  friend bool operator==(const Name&, const Name&);          \
  };
#define ZEK_ENUM(Name, ...)                     \
  struct Name {                            \
    using Kind = Name##Kind;               \
    using Payloads = TypeList<void
#define ZEK_VARIANT(Name, Variant, ...) , __VA_ARGS__
#define ZEK_ENUM_END(Name)                                                                  \
    >;                                                                                      \
    inline Name();                                                                          \
    template <typename T, typename = std::enable_if_t<                                      \
                              (detail::holder_index<std::remove_cvref_t<T>>(Payloads{}) >= 0)>> \
    Name(T&& payload) : kind_(static_cast<Kind>(detail::holder_index<std::remove_cvref_t<T>>(Payloads{}))) { \
      using P = std::remove_cvref_t<T>;                                                     \
      if constexpr (boxed<P>()) new (storage_) Box<P>(std::forward<T>(payload));            \
      else new (storage_) P(std::forward<T>(payload));                                      \
    }                                                                                       \
    /* Builds payload P in place from its fields (as P{fields...}), with P's variant. */   \
    template <typename P, typename... A>                                                    \
    explicit Name(std::in_place_type_t<P>, A&&... fields) : kind_(static_cast<Kind>(index_of<P>())) { \
      if constexpr (boxed<P>()) ::new (storage_) Box<P>(Box<P>::template make<P>(std::forward<A>(fields)...)); \
      else ::new (storage_) P{std::forward<A>(fields)...};                                  \
    }                                                                                       \
    Name(const Name& o);                                                                    \
    inline Name(Name&& o) noexcept;                                                         \
    Name& operator=(const Name& o);                                                         \
    inline Name& operator=(Name&& o) noexcept;                                              \
    ~Name() { destroy(); }                                                                  \
    Kind kind() const { return kind_; }                                                     \
    std::string_view variant_name() const;                                                  \
    template <typename T>                                                                   \
    static constexpr int index_of() {                                                       \
      constexpr int i = detail::holder_index<T>(Payloads{});                                \
      static_assert(i >= 0, "type is not the payload of exactly one variant");             \
      return i;                                                                             \
    }                                                                                       \
    /* Whether T is held through a Box (its variant's payload is Box<T>). */                \
    template <typename T>                                                                   \
    static constexpr bool boxed() { return detail::index_in<T>(Payloads{}) < 0; }           \
    template <typename T> bool is() const { return static_cast<int>(kind_) == index_of<T>(); } \
    template <typename T> T& as() {                                                         \
      if constexpr (boxed<T>()) {                                                           \
        static_assert(index_of<T>() >= 0);                                                  \
        return **std::launder(reinterpret_cast<Box<T>*>(storage_));                         \
      }                                                                                     \
      else return *std::launder(reinterpret_cast<T*>(storage_));                            \
    }                                                                                       \
    template <typename T> const T& as() const {                                             \
      if constexpr (boxed<T>()) return **std::launder(reinterpret_cast<const Box<T>*>(storage_)); \
      else return *std::launder(reinterpret_cast<const T*>(storage_));                      \
    }                                                                                       \
    template <typename T> T* get_if() { return is<T>() ? &as<T>() : nullptr; }              \
    template <typename T> const T* get_if() const { return is<T>() ? &as<T>() : nullptr; }  \
    /* The live payload's address, for code that reads a part every payload of a set of  \
       variants keeps in the same place (see ast/span.h). */                                \
    const void* payload_address() const { return storage_; }                               \
    template <typename F> decltype(auto) visit(F&& f);                                      \
    template <typename F> decltype(auto) visit(F&& f) const;                                \
    friend bool operator==(const Name&, const Name&);                                       \
   private:                                                                                 \
    inline void destroy() noexcept;                                                         \
    inline void make_vacant() noexcept;                                                     \
    /* Out of line: the per-variant work behind the inline fast paths (see pass 4). */      \
    void construct_default();                                                               \
    void destroy_slow() noexcept;                                                           \
    void move_construct_slow(Name& o) noexcept;                                             \
    void move_assign_slow(Name& o) noexcept;                                                \
    Kind kind_;                                                                             \
    alignas(detail::max_align(Payloads{})) unsigned char storage_[detail::max_size(Payloads{})]; \
  };
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// ---- pass 3: visit of the tagged enums
#define ZEK_STRUCT(Name, ...)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM_VISIT(Name, CONST)                     \
  template <typename F>                                 \
  decltype(auto) Name::visit(F&& f) CONST {             \
    switch (kind_) {
#define ZEK_ENUM(Name, ...) ZEK_ENUM_VISIT(Name, )
#define ZEK_VARIANT(Name, Variant, ...) \
  case Kind::Variant: return f(as<__VA_ARGS__>());
#define ZEK_ENUM_END(Name) } __builtin_unreachable(); }
#include "ast/nodes.def"
#undef ZEK_ENUM
#define ZEK_ENUM(Name, ...) ZEK_ENUM_VISIT(Name, const)
#include "ast/nodes.def"
#undef ZEK_ENUM_VISIT
#include "ast/nodes_undef.inc"

// ---- pass 4: moving and destroying the tagged enums
// A tree is built bottom-up by moving values into their holders, so an enum is moved several
// times on its way into the tree, and every move leaves a moved-from value to destroy. Both
// are inline and cost a handful of instructions when the enum can be relocated:
//   - every payload type owns its resources through plain pointers or words (boxes, atoms,
//     shared texts, vectors, optionals of those, spans, scalars), so its bytes can be copied
//     to a new address and the copy owns what the original owned;
//   - one variant's payload can be default-constructed without allocating and destroyed
//     without freeing (its "vacant" state: the enum's default where that is cheap), or,
//     failing that, one variant's payload has a hollow state (a null box).
// A move then copies the bytes and leaves the source in the vacant state: an ordinary,
// valid value that can be read, compared, assigned and destroyed; or, for an enum whose
// every variant holds a box (Decl, ForHead, ...), a hollow value that, like a moved-from
// box, may only be destroyed or assigned. Destroying a variant whose
// payload has a trivial destructor is a table lookup. An enum that misses either condition
// (a payload type not known to be relocatable, or no cheap or hollow variant) keeps the per-variant
// move, out of line; relocatable_v below decides, so a new payload type that is not listed
// there falls back safely.
namespace detail {

// Types whose bytes may be moved to another address, the original then being forgotten
// without its destructor. Only the holders used by the tree are listed; anything else that
// is not trivially copyable (a string with its small buffer, say) is not relocatable.
template <typename T>
inline constexpr bool relocatable_v = std::is_trivially_copyable_v<T>;
template <typename T>
inline constexpr bool relocatable_v<Box<T>> = true;
template <typename T, typename A>
inline constexpr bool relocatable_v<std::vector<T, A>> = std::is_empty_v<A>;
template <typename T>
inline constexpr bool relocatable_v<std::optional<T>> = relocatable_v<T>;
template <>
inline constexpr bool relocatable_v<Atom> = true;
template <>
inline constexpr bool relocatable_v<SharedText> = true;

// Types with a hollow state: the state a moved-from value is in, which owns nothing and may
// only be destroyed or assigned. A Box holds just its pointer, and its hollow state (what a
// moved-from Box holds) is the null pointer, all zero bytes.
template <typename T>
inline constexpr bool hollow_v = false;
template <typename T>
inline constexpr bool hollow_v<Box<T>> = true;
template <typename T>
void make_hollow(void* where) noexcept {
  static_assert(hollow_v<T> && sizeof(T) == sizeof(void*));
  std::memset(where, 0, sizeof(T));
}

// Types whose default construction neither allocates nor can throw, and whose default value
// needs no freeing. A default SharedText allocates its empty text; a default Box its node.
template <typename T>
inline constexpr bool cheap_default_v =
    std::is_trivially_destructible_v<T> && std::is_nothrow_default_constructible_v<T>;
template <typename T>
inline constexpr bool cheap_default_v<Box<T>> = false;
template <typename T, typename A>
inline constexpr bool cheap_default_v<std::vector<T, A>> = true;
template <typename T>
inline constexpr bool cheap_default_v<std::optional<T>> = true;
template <>
inline constexpr bool cheap_default_v<Atom> = true;
template <>
inline constexpr bool cheap_default_v<SharedText> = false;

template <size_t I, typename L>
struct payload_at;
template <size_t I, typename T, typename... Ts>
struct payload_at<I, TypeList<void, T, Ts...>> : payload_at<I - 1, TypeList<void, Ts...>> {};
template <typename T, typename... Ts>
struct payload_at<0, TypeList<void, T, Ts...>> {
  using type = T;
};
template <typename E, int I>
using payload_t = typename payload_at<static_cast<size_t>(I), typename E::Payloads>::type;

// The variant a default-constructed enum holds: the first one, except
//   Expr, Pat          Invalid with the empty span: the placeholder a taken node leaves;
//   Decl               Var with an empty declaration: the placeholder declaration;
//   Stmt               Empty: a taken statement leaves a lone semicolon, not a block;
//   ModuleItem         Stmt (so an empty statement);
//   ClassMember        Empty: the member that means nothing;
//   CtorParam          Param: an ordinary parameter (its pattern is Invalid);
//   TsEntityName,      Ident: the first variant is a boxed dotted name whose default would
//   JSXObject          again hold a default dotted name, without end.
// Every default is cheap: no default allocates more than a few boxes.
template <typename E>
inline constexpr int default_kind = 0;
template <>
inline constexpr int default_kind<Expr> = static_cast<int>(ExprKind::Invalid);
template <>
inline constexpr int default_kind<Pat> = static_cast<int>(PatKind::Invalid);
template <>
inline constexpr int default_kind<Decl> = static_cast<int>(DeclKind::Var);
template <>
inline constexpr int default_kind<Stmt> = static_cast<int>(StmtKind::Empty);
template <>
inline constexpr int default_kind<ModuleItem> = static_cast<int>(ModuleItemKind::Stmt);
template <>
inline constexpr int default_kind<ClassMember> = static_cast<int>(ClassMemberKind::Empty);
template <>
inline constexpr int default_kind<CtorParam> = static_cast<int>(CtorParamKind::Param);
template <>
inline constexpr int default_kind<TsEntityName> = static_cast<int>(TsEntityNameKind::Ident);
template <>
inline constexpr int default_kind<JSXObject> = static_cast<int>(JSXObjectKind::Ident);

template <typename... Ts>
constexpr int first_cheap(TypeList<void, Ts...>) {
  const bool cheap[] = {cheap_default_v<Ts>...};
  for (size_t i = 0; i < sizeof...(Ts); ++i)
    if (cheap[i]) return static_cast<int>(i);
  return -1;
}
template <typename... Ts>
constexpr int first_hollow(TypeList<void, Ts...>) {
  const bool hollow[] = {hollow_v<Ts>...};
  for (size_t i = 0; i < sizeof...(Ts); ++i)
    if (hollow[i]) return static_cast<int>(i);
  return -1;
}
// The variant a moved-from enum is left holding: the default if it is cheap, otherwise the
// first cheap variant. An enum without one (every variant holds a box, say) is left holding
// a hollow variant instead (the default if it can be hollow, otherwise the first that can):
// like a moved-from Box, such a value may only be destroyed or assigned. -1 when there is
// neither.
template <typename E>
constexpr int pick_vacant_kind() {
  if (cheap_default_v<payload_t<E, default_kind<E>>>) return default_kind<E>;
  if (int i = first_cheap(typename E::Payloads{}); i >= 0) return i;
  if (hollow_v<payload_t<E, default_kind<E>>>) return default_kind<E>;
  return first_hollow(typename E::Payloads{});
}
template <typename E>
inline constexpr int vacant_kind = -1;

// One bit per variant whose payload has a trivial destructor. A constant mask rather than a
// table, so that the test folds away where the kind is known (a value just moved from).
template <typename... Ts>
constexpr uint64_t trivial_kinds(TypeList<void, Ts...>) {
  static_assert(sizeof...(Ts) <= 64, "one bit per variant");
  const bool trivial[] = {std::is_trivially_destructible_v<Ts>...};
  uint64_t mask = 0;
  for (size_t i = 0; i < sizeof...(Ts); ++i)
    if (trivial[i]) mask |= uint64_t(1) << i;
  return mask;
}

// vacant_kind clamped to a valid index, for code that is discarded when there is none.
template <typename E>
inline constexpr int vacant_index = vacant_kind<E> < 0 ? 0 : vacant_kind<E>;

// Whether enum E moves by copying its bytes.
template <typename E>
inline constexpr bool relocates_v = relocatable_v<E> && vacant_kind<E> >= 0;
// Whether a moved-from E is a whole value (readable and comparable), not a hollow one.
template <typename E>
inline constexpr bool vacant_whole_v =
    vacant_kind<E> >= 0 && cheap_default_v<payload_t<E, vacant_index<E>>>;

}  // namespace detail

// The traits of the node structs and enums, in description order (a node held inline is
// described, and so has its traits, before its holder).
namespace detail {
#define ZEK_STRUCT(Name, ...) template <> inline constexpr bool relocatable_v<Name> = true
#define ZEK_FIELD(Name, field, ...) && relocatable_v<__VA_ARGS__>
#define ZEK_STRUCT_END(Name) ;
#define ZEK_ENUM(Name, ...) template <> inline constexpr bool relocatable_v<Name> = true
#define ZEK_VARIANT(Name, Variant, ...) && relocatable_v<__VA_ARGS__>
#define ZEK_ENUM_END(Name) ;
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

#define ZEK_STRUCT(Name, ...) template <> inline constexpr bool cheap_default_v<Name> = true
#define ZEK_FIELD(Name, field, ...) && cheap_default_v<__VA_ARGS__>
#define ZEK_STRUCT_END(Name) ;
#define ZEK_ENUM(Name, ...)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)                                                                       \
  template <> inline constexpr int vacant_kind<Name> = pick_vacant_kind<Name>();               \
  template <>                                                                                    \
  inline constexpr bool cheap_default_v<Name> = cheap_default_v<payload_t<Name, default_kind<Name>>>;
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"
}  // namespace detail

#define ZEK_STRUCT(Name, ...)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)                                                                  \
  inline Name::Name() {                                                                     \
    using P = detail::payload_t<Name, detail::default_kind<Name>>;                          \
    if constexpr (detail::cheap_default_v<P>) {                                             \
      kind_ = static_cast<Kind>(detail::default_kind<Name>);                                \
      ::new (storage_) P();                                                                 \
    } else {                                                                                \
      construct_default();                                                                  \
    }                                                                                       \
  }                                                                                         \
  inline void Name::make_vacant() noexcept {                                                \
    if constexpr (detail::relocates_v<Name>) {                                              \
      using P = detail::payload_t<Name, detail::vacant_index<Name>>;                         \
      kind_ = static_cast<Kind>(detail::vacant_index<Name>);                                 \
      if constexpr (detail::vacant_whole_v<Name>) ::new (storage_) P();                     \
      else detail::make_hollow<P>(storage_);                                                \
    }                                                                                       \
  }                                                                                         \
  inline Name::Name(Name&& o) noexcept {                                                    \
    if constexpr (detail::relocates_v<Name>) {                                              \
      std::memcpy(static_cast<void*>(this), static_cast<const void*>(&o), sizeof(Name));    \
      o.make_vacant();                                                                      \
    } else {                                                                                \
      move_construct_slow(o);                                                               \
    }                                                                                       \
  }                                                                                         \
  inline Name& Name::operator=(Name&& o) noexcept {                                         \
    if constexpr (detail::relocates_v<Name>) {                                              \
      if (this != &o) [[likely]] {                                                          \
        /* The source may live inside this value's payload: take its bytes and leave it     \
           vacant before the old payload goes. */                                           \
        alignas(Name) unsigned char bytes[sizeof(Name)];                                    \
        std::memcpy(bytes, static_cast<const void*>(&o), sizeof(Name));                     \
        o.make_vacant();                                                                    \
        destroy();                                                                          \
        std::memcpy(static_cast<void*>(this), bytes, sizeof(Name));                         \
      }                                                                                     \
    } else {                                                                                \
      move_assign_slow(o);                                                                  \
    }                                                                                       \
    return *this;                                                                           \
  }                                                                                         \
  inline void Name::destroy() noexcept {                                                    \
    constexpr uint64_t trivial = detail::trivial_kinds(Payloads{});                         \
    if ((trivial >> static_cast<unsigned>(kind_)) & 1) return;                              \
    if constexpr (detail::vacant_kind<Name> >= 0) {                                         \
      /* The vacant variant is what moved-from values hold: destroyed inline. */            \
      using P = detail::payload_t<Name, detail::vacant_index<Name>>;                         \
      if constexpr (!std::is_trivially_destructible_v<P>) {                                 \
        if (kind_ == static_cast<Kind>(detail::vacant_kind<Name>)) {                        \
          std::launder(reinterpret_cast<P*>(storage_))->~P();                               \
          return;                                                                           \
        }                                                                                   \
      }                                                                                     \
    }                                                                                       \
    destroy_slow();                                                                         \
  }
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

}  // namespace zek::ast
