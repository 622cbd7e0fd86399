#pragma once
// Compile-time reflection over the node description: the generic algorithms (copy,
// equality, debug text, walks, JSON) are written once against these traits.
//
//   NodeTraits<T>::is_struct / is_enum
//   NodeTraits<T>::name                         the node's debug name
//   NodeTraits<Struct>::for_each_field(node, f)   f(Field<&T::x>{"x"}, node.x) in order
//   NodeTraits<Struct>::for_each_field2(a, b, f)  the same over two nodes at once
//   NodeTraits<Enum>::variant_names[k]            the debug name of variant k
//   MembersOf<Struct>::list                       MemberList<nullptr, &T::x, ...>, in order
//   kFieldName<&T::x>, MemberValue<&T::x>         a field's name and type at compile time
//
// Include this only from the source files that instantiate an algorithm: it is heavy.
#include <array>
#include <string_view>

#include "ast/nodes.h"

namespace zek::ast {

// Identifies one field of one node at compile time; per-field overrides specialise on it.
template <auto Member>
struct Field {
  std::string_view name;
};

namespace detail {
// Field names that are C++ keywords carry a trailing underscore in C++ only.
constexpr std::string_view field_name(std::string_view n) {
  return !n.empty() && n.back() == '_' ? n.substr(0, n.size() - 1) : n;
}
}  // namespace detail

template <typename T>
struct NodeTraits {
  static constexpr bool is_struct = false;
  static constexpr bool is_enum = false;
};

#define ZEK_STRUCT(Name, ...)                                        \
  template <>                                                   \
  struct NodeTraits<Name> {                                     \
    static constexpr bool is_struct = true;                     \
    static constexpr bool is_enum = false;                      \
    static constexpr std::string_view name = #Name;             \
    template <typename N, typename F>                           \
    static void for_each_field(N& n, F&& f) {
#define ZEK_FIELD(Name, field, ...) f(Field<&Name::field>{detail::field_name(#field)}, n.field);
#define ZEK_STRUCT_END(Name) } };
#define ZEK_ENUM(Name, ...)                                          \
  template <>                                                   \
  struct NodeTraits<Name> {                                     \
    static constexpr bool is_struct = false;                    \
    static constexpr bool is_enum = true;                       \
    static constexpr std::string_view name = #Name;             \
    static constexpr std::string_view variant_names[] = {
#define ZEK_VARIANT(Name, Variant, ...) #Variant,
#define ZEK_ENUM_END(Name) }; };
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// Two nodes of one struct type, field by field.
#define ZEK_STRUCT(Name, ...)                                        \
  template <typename F>                                         \
  void for_each_field2(const Name& a, const Name& b, F&& f) {
#define ZEK_FIELD(Name, field, ...) \
  if (!f(Field<&Name::field>{detail::field_name(#field)}, a.field, b.field)) return;
#define ZEK_STRUCT_END(Name) }
#define ZEK_ENUM(Name, ...)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// Calls f(<type tag>) for every struct and enum of the description, in description order.
template <typename T>
struct TypeTag {
  using type = T;
};
template <typename F>
void for_each_node_type(F&& f) {
#define ZEK_EACH_NODE(Name) f(TypeTag<Name>{});
#include "ast/each_node.inc"
}

// The fields of each struct as a compile-time list, in description order (after a leading
// placeholder), for algorithms that walk the fields by template recursion.
template <auto... M>
struct MemberList {};
template <typename T>
struct MembersOf;
#define ZEK_STRUCT(Name, ...) \
  template <>                 \
  struct MembersOf<Name> {    \
    using list = MemberList < nullptr
#define ZEK_FIELD(Name, field, ...) , &Name::field
#define ZEK_STRUCT_END(Name) > ; };
#define ZEK_ENUM(Name, ...)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// A field's name as a compile-time constant (the one Field carries at run time).
template <auto Member>
constexpr std::string_view kFieldName{};
#define ZEK_STRUCT(Name, ...)
#define ZEK_FIELD(Name, field, ...) \
  template <>                       \
  constexpr std::string_view kFieldName<&Name::field> = detail::field_name(#field);
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// The type of a field.
template <auto M>
struct MemberInfo;
template <typename C, typename V, V C::*M>
struct MemberInfo<M> {
  using Value = V;
};
template <auto M>
using MemberValue = typename MemberInfo<M>::Value;

}  // namespace zek::ast
