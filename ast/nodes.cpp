// Special members of the tagged enums, generated from the node description.
#include "ast/nodes.h"

namespace zek::ast {
namespace {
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
constexpr typename E::Kind default_kind() { return static_cast<typename E::Kind>(0); }
template <>
constexpr ExprKind default_kind<Expr>() { return ExprKind::Invalid; }
template <>
constexpr PatKind default_kind<Pat>() { return PatKind::Invalid; }
template <>
constexpr DeclKind default_kind<Decl>() { return DeclKind::Var; }
template <>
constexpr StmtKind default_kind<Stmt>() { return StmtKind::Empty; }
template <>
constexpr ModuleItemKind default_kind<ModuleItem>() { return ModuleItemKind::Stmt; }
template <>
constexpr ClassMemberKind default_kind<ClassMember>() { return ClassMemberKind::Empty; }
template <>
constexpr CtorParamKind default_kind<CtorParam>() { return CtorParamKind::Param; }
template <>
constexpr TsEntityNameKind default_kind<TsEntityName>() { return TsEntityNameKind::Ident; }
template <>
constexpr JSXObjectKind default_kind<JSXObject>() { return JSXObjectKind::Ident; }
}  // namespace

#define ZEK_STRUCT(Name, ...)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...)                                                      \
  Name::Name() : kind_(default_kind<Name>()) {                              \
    switch (kind_) {
#define ZEK_VARIANT(Name, Variant, ...) \
  case Kind::Variant: new (storage_) __VA_ARGS__(); break;
#define ZEK_ENUM_END(Name)                                                                \
    }                                                                                     \
  }                                                                                       \
  Name::Name(const Name& o) : kind_(o.kind_) {                                            \
    o.visit([this](const auto& p) { new (storage_) std::remove_cvref_t<decltype(p)>(p); }); \
  }                                                                                       \
  Name::Name(Name&& o) noexcept : kind_(o.kind_) {                                        \
    o.visit([this](auto& p) { new (storage_) std::remove_cvref_t<decltype(p)>(std::move(p)); }); \
  }                                                                                       \
  Name& Name::operator=(const Name& o) {                                                  \
    if (this != &o) {                                                                     \
      Name tmp(o);                                                                        \
      *this = std::move(tmp);                                                             \
    }                                                                                     \
    return *this;                                                                         \
  }                                                                                       \
  Name& Name::operator=(Name&& o) noexcept {                                              \
    if (this != &o) {                                                                     \
      /* The source may live inside this value's payload: move it out first. */           \
      Name tmp(std::move(o));                                                             \
      destroy();                                                                          \
      kind_ = tmp.kind_;                                                                  \
      tmp.visit([this](auto& p) { new (storage_) std::remove_cvref_t<decltype(p)>(std::move(p)); }); \
    }                                                                                     \
    return *this;                                                                         \
  }                                                                                       \
  Name::~Name() { destroy(); }                                                            \
  void Name::destroy() noexcept {                                                         \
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
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

}  // namespace zek::ast
