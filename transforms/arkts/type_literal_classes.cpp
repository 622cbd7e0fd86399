/*
 * Replaces each type alias whose type is directly an object type literal with a class declaration,
 * in place, as the walk leaves the declaration. The class body is built by handing the literal's
 * members one at a time to the converter, which chooses the property or the method path and gives
 * none for other kinds; those vanish without a diagnostic. Annotations, initial values and
 * parameters are moved out of the signature, so a member can be converted only once.
 */
#include "transforms/arkts/type_literal_classes.h"

#include "transforms/common/type_queries.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

// `definite` starts false here; callers set it afterwards, once they know whether the property has
// a value.
ClassProp property(SourceSpan span, const Ident& key, Box<TsTypeAnn> type, Opt<Box<Expr>> value, bool readonly) {
  return ClassProp{.span = span,
                   .key = PropKey(Ident{key.span, key.sym, false}),
                   .value = std::move(value),
                   .type_ann = std::move(type),
                   .is_static = false,
                   .decorators = {},
                   .accessibility = std::nullopt,
                   .is_abstract = false,
                   .is_optional = false,
                   .is_override = false,
                   .readonly = readonly,
                   .declare = false,
                   .definite = false,
                   .getter = std::nullopt,
                   .setter = std::nullopt};
}

const Ident* plain_key(const Box<Expr>& key, bool computed) { return computed ? nullptr : key->get_if<Ident>(); }

std::optional<ClassMember> from_property(TsPropertySignature& p) {
  const Ident* key = plain_key(p.key, p.computed);
  // Tested before anything is moved, so a property signature that gives no member is left whole.
  if (!key || !p.type_ann) return std::nullopt;
  Box<TsTypeAnn> type = std::move(*p.type_ann);
  Opt<Box<Expr>> value = std::move(p.init);
  bool definite = false;
  // Nullability is tested before `?`, so `a?: string | null` is not widened a second time, while
  // `a?: string` reaches the next branch. In both, a written initial value wins over null.
  if (transforms::is_nullable_type(*type->type_ann)) {
    if (!value) value = Box<Expr>(Expr(Lit(Null{SourceSpan()})));
  } else if (p.optional) {
    type = Box<TsTypeAnn>(toolkit::make_nullable_type_ann(*type->type_ann));
    if (!value) value = Box<Expr>(Expr(Lit(Null{SourceSpan()})));
  } else {
    // A property with a value needs no definite mark, and TypeScript refuses the two together.
    definite = !value;
  }
  ClassProp prop = property(p.span, *key, std::move(type), std::move(value), p.readonly);
  prop.definite = definite;
  return ClassMember(std::move(prop));
}

std::optional<ClassMember> from_method(TsMethodSignature& s) {
  // A computed key names the property its value names, not the identifier written.
  const Ident* key = plain_key(s.key, s.computed);
  if (!key) return std::nullopt;
  // A result type left out becomes `void`: `stop()` gives `stop!: () => void`.
  Box<TsTypeAnn> result =
      s.type_ann ? std::move(*s.type_ann)
                 : Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsVoidKeyword}))});
  TsType fn(TsFnOrConstructorType(TsFnType{s.span, std::move(s.params), std::nullopt, std::move(result)}));
  ClassProp prop = property(s.span, *key, Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(fn))}),
                            std::nullopt, s.readonly);
  prop.definite = true;
  return ClassMember(std::move(prop));
}

}  // namespace

std::optional<ClassMember> convert_type_lit_member(TsInterfaceMember& member) {
  if (auto* p = member.get_if<TsPropertySignature>()) return from_property(*p);
  if (auto* s = member.get_if<TsMethodSignature>()) return from_method(*s);
  return std::nullopt;
}

void TypeLitAliasClassRewriter::leave_decl(Decl& n) {
  auto* alias = n.get_if<Box<TsTypeAliasDecl>>();
  auto* lit = alias ? (*alias)->type_ann->get_if<TsTypeLit>() : nullptr;
  if (!lit) return;
  Class c{};
  c.span = lit->span;
  c.body.reserve(lit->members.size());
  for (TsInterfaceMember& m : lit->members)
    if (auto member = convert_type_lit_member(m)) c.body.push_back(std::move(*member));
  c.super_class = Box<Expr>(Expr(Ident{SourceSpan(), Atom("ZEKObject"), false}));
  c.type_params = std::move((*alias)->type_params);
  Ident id = std::move((*alias)->id);
  // Assigning to `n` destroys the alias that `alias` and `lit` point into, so everything kept is
  // moved into `c` and `id` first.
  n = Decl(ClassDecl{std::move(id), false, Box<Class>(std::move(c))});
}

void type_literal_aliases_to_classes(List<ModuleItem>& items) {
  TypeLitAliasClassRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
