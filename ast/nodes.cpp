// Special members of the tagged enums, generated from the node description: the out-of-line
// halves of the inline ones in ast/nodes.h.
#include "ast/nodes.h"

namespace zek::ast {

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
