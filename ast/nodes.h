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
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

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
}  // namespace detail

// ---- pass 1: forward declarations and the kind enums of the tagged enums
#define ZEK_STRUCT(Name, ...) struct Name;
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) struct Name; enum class Name##Kind : uint8_t {
#define ZEK_VARIANT(Name, Variant, ...) Variant,
#define ZEK_ENUM_END(Name) };
#include "ast/nodes.def"
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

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
    Name();                                                                                 \
    template <typename T, typename = std::enable_if_t<                                      \
                              (detail::index_in<std::remove_cvref_t<T>>(Payloads{}) >= 0)>> \
    Name(T&& payload) : kind_(static_cast<Kind>(detail::index_in<std::remove_cvref_t<T>>(Payloads{}))) { \
      new (storage_) std::remove_cvref_t<T>(std::forward<T>(payload));                      \
    }                                                                                       \
    Name(const Name& o);                                                                    \
    Name(Name&& o) noexcept;                                                                \
    Name& operator=(const Name& o);                                                         \
    Name& operator=(Name&& o) noexcept;                                                     \
    ~Name();                                                                                \
    Kind kind() const { return kind_; }                                                     \
    std::string_view variant_name() const;                                                  \
    template <typename T>                                                                   \
    static constexpr int index_of() {                                                       \
      constexpr int i = detail::index_in<T>(Payloads{});                                    \
      static_assert(i >= 0, "type is not the payload of exactly one variant");             \
      return i;                                                                             \
    }                                                                                       \
    template <typename T> bool is() const { return static_cast<int>(kind_) == index_of<T>(); } \
    template <typename T> T& as() { return *std::launder(reinterpret_cast<T*>(storage_)); }    \
    template <typename T> const T& as() const { return *std::launder(reinterpret_cast<const T*>(storage_)); } \
    template <typename T> T* get_if() { return is<T>() ? &as<T>() : nullptr; }              \
    template <typename T> const T* get_if() const { return is<T>() ? &as<T>() : nullptr; }  \
    template <typename F> decltype(auto) visit(F&& f);                                      \
    template <typename F> decltype(auto) visit(F&& f) const;                                \
    friend bool operator==(const Name&, const Name&);                                       \
   private:                                                                                 \
    void destroy() noexcept;                                                                \
    Kind kind_;                                                                             \
    alignas(detail::max_align(Payloads{})) unsigned char storage_[detail::max_size(Payloads{})]; \
  };
#include "ast/nodes.def"
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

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
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

}  // namespace zek::ast
