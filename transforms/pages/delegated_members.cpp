/*
 * Builds a class property whose reads and writes are forwarded to an entry of an object held on
 * `this`. The accessor pair is made first, then moved into the property's getter and setter slots,
 * and last the declared type is passed on to the getter.
 */
#include "transforms/pages/delegated_members.h"

#include "transforms/components/shapes.h"
#include "transforms/pages/generated_code.h"
#include "transforms/toolkit/build.h"

namespace zek::pages {

using namespace zek::ast;

DelegatedAccessors make_delegated_accessors(std::string_view target, const Atom& name, TsTypeAnn type, bool via_ref,
                                            SourceSpan span) {
  SourceSpan at = span;
  // A key without a source position borrows that of the type's name when the type is a plain
  // reference such as Foo; for A.B the span stays empty.
  if (at.is_dummy()) {
    const auto* ref = type.type_ann->get_if<TsTypeRef>();
    const auto* id = ref ? ref->type_name.get_if<Ident>() : nullptr;
    at = id ? SourceSpan(id->span.lo, id->span.hi) : SourceSpan();
  }
  auto object = [&] { return tk::member({.span = at, .obj = tk::this_expr(at), .prop = Atom(target)}); };
  // Each call builds a fresh tree, because the read is moved into the getter and a plain write
  // needs its own.
  auto entry = [&] {
    return tk::index({.span = at, .obj = object(), .index = tk::str_expr({.span = at, .value = name})});
  };
  Box<Expr> read = entry();
  if (via_ref) read = tk::call({.span = at, .callee = tk::ident_expr({.span = at, .name = Atom("unref")}), .args = tk::args(std::move(read))});
  Expr getter_expr = TsAsExpr{at, false, std::move(read), type.type_ann};
  Expr write;
  if (via_ref) {
    // For the name "count" the setter body is setRefValue(this[target], "count", value), where
    // `value` is the parameter make_setter_method declares.
    write = *components::call_expr(components::name_expr("setRefValue"),
                                   tk::args(object(), components::str_expr(name.str()), components::name_expr("value")));
  } else {
    write = make_assign_from_value(*entry(), at);
  }
  return {make_getter_method(std::move(getter_expr), false), make_setter_method(std::move(write))};
}

ClassMember make_delegated_member(std::string_view target, const Atom& name, const TsTypeAnn& type, bool via_ref,
                                  SourceSpan key_span) {
  DelegatedAccessors pair = make_delegated_accessors(target, name, TsTypeAnn{type.span, type.type_ann}, via_ref, key_span);
  ClassProp p = components::prop(PropKey(Ident{key_span, name, false}));
  p.type_ann = Box<TsTypeAnn>(type);
  p.getter = std::move(pair.getter);
  p.setter = std::move(pair.setter);
  // Has to come after the type and getter are set, since it does nothing while either is absent.
  give_getter_property_type(p);
  return ClassMember(std::move(p));
}

}  // namespace zek::pages
