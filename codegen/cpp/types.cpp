// Types. The keyword types map to C++ or runtime names (`string` is "std::string", `null`
// "nullptr"), an annotation of any other type is a pointer (the type and "*"), and the
// annotations ZEKCPP.Value<T> and ZEKCPP.Reference<T> are the value type T and the reference
// type T&. The other forms keep their TypeScript syntax.
#include <string>

#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

namespace {

// The order of the entries is the numbering of TsKeywordKind: the enumerator with value 6 prints
// as "std::string". The table has 13 entries, so values 0 to 12 are covered. A kind inserted in
// the middle shifts the text of those after it unless its entry goes in at the same place.
constexpr std::string_view kKeywordTypeTexts[] = {
    "std::any", "unknown", "number",  "object",  "bool", "bigint",   "std::string",
    "symbol",   "void",    "nullptr", "nullptr", "never", "intrinsic"};

// The index is not checked against the table's length. The view returned points at a string
// literal, so it stays valid for the whole run.
std::string_view keyword_type_text(TsKeywordKind k) { return kKeywordTypeTexts[static_cast<uint8_t>(k)]; }

}  // namespace

// Writes a type as it stands, without the pointer mark: the "*" is added by emit_ts_type_ann,
// around a call to this method. Types reached from here directly, such as array elements, union
// members and type arguments, therefore carry no "*" of their own. The annotation Foo[] comes out
// as "Foo[]*", not "Foo*[]".
void CppEmitter::emit_ts_type(const TsType& t) {
  // Nested types come back through this method, so the guard stands before any output and meets
  // each level of nesting.
  guard_depth(t);
  // An import type is left out because emit_ts_import_type writes those comments itself: it is
  // also reached from emit_ts_type_query_expr, which does not pass here.
  if (!t.is<TsImportType>()) leading_comments(span_of(t).lo, false);
  // There is no default case: a kind added to TsType needs a case here, or it would print nothing.
  switch (t.kind()) {
    case TsType::Kind::TsKeywordType: {
      const TsKeywordType& k = t.as<TsKeywordType>();
      return keyword(keyword_type_text(k.kind), k.span);
    }
    case TsType::Kind::TsThisType: return keyword("this", t.as<TsThisType>().span);
    case TsType::Kind::TsFnOrConstructorType: {
      const TsFnOrConstructorType& f = t.as<TsFnOrConstructorType>();
      if (const auto* fn = f.get_if<TsFnType>()) return emit_ts_fn_type(*fn);
      return emit_ts_constructor_type(f.as<TsConstructorType>());
    }
    case TsType::Kind::TsTypeRef: {
      const TsTypeRef& r = t.as<TsTypeRef>();
      emit_ts_entity_name(r.type_name);
      // The brackets are written here rather than through emit_ts_type_args, which would also ask
      // for the leading comments at the start of the argument list.
      if (r.type_params) {
        punct("<");
        emit_ts_type_list((*r.type_params)->span, (*r.type_params)->params, 26896);
        punct(">");
      }
      return;
    }
    case TsType::Kind::TsTypeQuery: {
      // The query's type arguments are not written.
      keyword_blank("typeof");
      return emit_ts_type_query_expr(t.as<TsTypeQuery>().expr_name);
    }
    case TsType::Kind::TsTypeLit: {
      const TsTypeLit& l = t.as<TsTypeLit>();
      punct("{");
      emit_type_members(l.span, l.members);
      return punct("}");
    }
    case TsType::Kind::TsArrayType:
      // No parentheses are added around the element. The grouping in (A | B)[] depends on the tree
      // holding a TsParenthesizedType there.
      emit_ts_type(*t.as<TsArrayType>().elem_type);
      punct("[");
      return punct("]");
    case TsType::Kind::TsTupleType: {
      const TsTupleType& tt = t.as<TsTupleType>();
      punct("[");
      emit_ts_tuple_elements(tt.span, tt.elem_types);
      return punct("]");
    }
    case TsType::Kind::TsOptionalType:
      emit_ts_type(*t.as<TsOptionalType>().type_ann);
      return punct("?");
    case TsType::Kind::TsRestType:
      punct("...");
      return emit_ts_type(*t.as<TsRestType>().type_ann);
    case TsType::Kind::TsUnionOrIntersectionType: {
      const TsUnionOrIntersectionType& u = t.as<TsUnionOrIntersectionType>();
      // Unions and intersections take the same path, and the format value alone tells emit_list
      // which of the two it is writing.
      if (const auto* un = u.get_if<TsUnionType>()) return emit_ts_type_list(un->span, un->types, 260);
      const TsIntersectionType& in = u.as<TsIntersectionType>();
      return emit_ts_type_list(in.span, in.types, 264);
    }
    case TsType::Kind::TsConditionalType: {
      const TsConditionalType& c = t.as<TsConditionalType>();
      emit_ts_type(*c.check_type);
      space();
      keyword_blank("extends");
      emit_ts_type(*c.extends_type);
      space();
      punct("?");
      space();
      emit_ts_type(*c.true_type);
      space();
      punct(":");
      space();
      // A chain such as A extends B ? C : D extends E ? F : G nests in false_type, so each link
      // goes one call deeper.
      return emit_ts_type(*c.false_type);
    }
    case TsType::Kind::TsInferType:
      keyword_blank("infer");
      // Going through emit_ts_type_param keeps a constraint: infer U extends string is written
      // "infer U extends std::string".
      return emit_ts_type_param(t.as<TsInferType>().type_param);
    case TsType::Kind::TsParenthesizedType: return print_ts_paren_type(t.as<TsParenthesizedType>());
    case TsType::Kind::TsTypeOperator: return print_ts_type_operator(t.as<TsTypeOperator>());
    case TsType::Kind::TsIndexedAccessType: return print_ts_indexed_access(t.as<TsIndexedAccessType>());
    case TsType::Kind::TsMappedType: return emit_ts_mapped_type(t.as<TsMappedType>());
    case TsType::Kind::TsLitType: return emit_ts_lit_type(t.as<TsLitType>().lit);
    case TsType::Kind::TsTypePredicate: {
      const TsTypePredicate& p = t.as<TsTypePredicate>();
      if (p.asserts) keyword_blank("asserts");
      emit_ts_this_type_or_ident(p.param_name);
      // A bare "asserts x" has no type and ends after the name. With a type, the annotation writer
      // is used, so the pointer rule applies: "x is Foo" becomes "x is Foo*" when Foo is not a
      // known enum, while "x is string" becomes "x is std::string".
      if (p.type_ann) {
        space();
        keyword_blank("is");
        emit_ts_type_ann(**p.type_ann);
      }
      return;
    }
    case TsType::Kind::TsImportType: return emit_ts_import_type(t.as<TsImportType>());
  }
}

// The value and reference forms are written without their own leading comments; further type
// arguments are not written.
void CppEmitter::emit_ts_type_ann(const TsTypeAnn& a) {
  leading_comments(a.span.lo, false);
  const TsType& t = *a.type_ann;
  // The check for an empty argument list must come before params.front() below. ZEKCPP.Value
  // without arguments is not a special form and falls through to the ordinary path, which ends in
  // "*".
  if (const auto* r = t.get_if<TsTypeRef>(); r && r->type_params && !(*r->type_params)->params.empty()) {
    if (const auto* q = r->type_name.get_if<Box<TsQualifiedName>>()) {
      static const Atom kZekcpp("ZEKCPP"), kValue("Value"), kReference("Reference");
      // The left side must be the plain name ZEKCPP: in a longer name such as a.ZEKCPP.Value<T> it
      // is itself a qualified name, and the type is printed as written.
      const auto* left = (*q)->left.get_if<Ident>();
      if (left && left->sym == kZekcpp) {
        const TsType& first = *(*r->type_params)->params.front();
        // The argument goes to emit_ts_type, not back to this method, which is what keeps the "*"
        // off: ZEKCPP.Value<Foo> gives "Foo" and ZEKCPP.Reference<Foo> gives "Foo&". For the same
        // reason a special form nested in another is not rewritten.
        if ((*q)->right.sym == kValue) return emit_ts_type(first);
        if ((*q)->right.sym == kReference) {
          emit_ts_type(first);
          return punct("&");
        }
      }
    }
  }
  emit_ts_type(t);
  // Enums are values like the keyword types, so they get no "*". Whatever else arrives here does,
  // including literal, union and function types.
  if (!t.is<TsKeywordType>() && !names_enum(t)) punct("*");
}

// Recognizes an enum by its bare name alone: a qualified name or one with type arguments is
// answered with false and so becomes a pointer. The two fixed names count in any module; others
// must be in module_enums_ before the annotations that use them are printed.
bool CppEmitter::names_enum(const TsType& t) const {
  static const Atom kFlexDirection("KivCSSFlexDirectionType"), kUnit("KivCSSUnitType");
  const auto* r = t.get_if<TsTypeRef>();
  const auto* name = r && !r->type_params ? r->type_name.get_if<Ident>() : nullptr;
  if (!name) return false;
  if (name->sym == kFlexDirection || name->sym == kUnit) return true;
  return module_enums_.contains(name->sym);
}

void CppEmitter::emit_ts_type_args(const TsTypeParamInstantiation& args) {
  leading_comments(args.span.lo, false);
  punct("<");
  emit_ts_type_list(args.span, args.params, 26896);
  punct(">");
}

void CppEmitter::emit_ts_type_param_decl(const TsTypeParamDecl& d) {
  leading_comments(d.span.lo, false);
  punct("<");
  emit_ts_type_param_list(d.span, d.params);
  punct(">");
}

void CppEmitter::emit_ts_type_param_list(SourceSpan range, const List<TsTypeParam>& params) {
  return emit_list(
      range, &params, 26896, [&](const TsTypeParam& p) { emit_ts_type_param(p); },
      [](const TsTypeParam& p) { return p.span.hi; });
}

// The modifiers are separate flags, so they come out in the order const, in, out whatever the
// source order was. Constraint and default are written without "*": T extends Foo = Bar keeps both
// names bare.
void CppEmitter::emit_ts_type_param(const TsTypeParam& p) {
  leading_comments(p.span.lo, false);
  if (p.is_const) keyword_blank("const");
  if (p.is_in) keyword_blank("in");
  if (p.is_out) keyword_blank("out");
  emit_ident(p.name);
  if (p.constraint) {
    space();
    keyword_blank("extends");
    emit_ts_type(**p.constraint);
  }
  if (p.default_) {
    space();
    punct("=");
    space();
    emit_ts_type(**p.default_);
  }
}

// Items go through emit_ts_type, so the annotation Box<Foo> gives "Box<Foo>*", with the mark on
// the outside only.
void CppEmitter::emit_ts_type_list(SourceSpan range, const List<Box<TsType>>& types, uint32_t format) {
  return emit_list(
      range, &types, format, [&](const Box<TsType>& t) { emit_ts_type(*t); },
      [](const Box<TsType>& t) { return span_of(*t).hi; });
}

// Qualified names nest to the left: the parts are gathered first, so a long dotted name is
// written without recursion. Each part keeps its "." (no "::").
void CppEmitter::emit_ts_entity_name(const TsEntityName& n) {
  if (const auto* id = n.get_if<Ident>()) return emit_ident(*id);
  // For a.b.c the first part is the whole name (right side c) and the second is a.b (right side
  // b), whose left side is the plain name a.
  std::vector<const TsQualifiedName*> parts{n.as<Box<TsQualifiedName>>().get()};
  while (const auto* inner = parts.back()->left.get_if<Box<TsQualifiedName>>()) parts.push_back(inner->get());
  // Every part starts where its leftmost name starts: that name's writer writes the comments.
  emit_ident(parts.back()->left.as<Ident>());
  // Walking backwards goes from the innermost part outwards, giving ".b" and then ".c" after the
  // "a" already written.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    punct(".");
    emit_ident((*it)->right);
  }
}

void CppEmitter::emit_ts_type_query_expr(const TsQueryTarget& t) {
  if (const auto* i = t.get_if<TsImportType>()) return emit_ts_import_type(*i);
  return emit_ts_entity_name(t.as<TsEntityName>());
}

void CppEmitter::emit_ts_import_type(const TsImportType& t) {
  leading_comments(t.span.lo, false);
  keyword("import");
  punct("(");
  emit_str_lit(t.arg);
  punct(")");
  if (t.qualifier) {
    // emit_ts_entity_name writes only the dots inside the qualifier, so the one that joins it to
    // the import is written here.
    punct(".");
    emit_ts_entity_name(*t.qualifier);
  }
  if (t.type_args) emit_ts_type_args(**t.type_args);
}

void CppEmitter::emit_ts_this_type_or_ident(const TsPredicateSubject& s) {
  if (const auto* id = s.get_if<Ident>()) return emit_ident(*id);
  const TsThisType& t = s.as<TsThisType>();
  // This `this` does not come through emit_ts_type, so its leading comments have to be written
  // here.
  leading_comments(t.span.lo, false);
  keyword("this", t.span);
}

void CppEmitter::emit_ts_lit_type(const TsLitKind& l) {
  switch (l.kind()) {
    case TsLitKind::Kind::Number: emit_num_lit(l.as<Number>(), false); return;
    case TsLitKind::Kind::Str: return emit_str_lit(l.as<Str>());
    case TsLitKind::Kind::Bool: {
      const Bool& b = l.as<Bool>();
      leading_comments(b.span.lo, false);
      return keyword(b.value ? "true" : "false", b.span);
    }
    case TsLitKind::Kind::BigInt: return emit_big_int_lit(l.as<BigInt>());
    case TsLitKind::Kind::Tpl: {
      const TsTplLitType& t = l.as<TsTplLitType>();
      leading_comments(t.span.lo, false);
      // The texts surround the types: `a${T}b${U}c` has three texts and two types. The loop pairs
      // each type with the text before it and the last text follows the loop, so any other count
      // would lose a text or read past the list.
      if (t.quasis.size() != t.types.size() + 1) {
        stop(t.span, "a template literal type needs one more text part than types");
      }
      punct("`");
      for (size_t i = 0; i < t.types.size(); ++i) {
        emit_quasi(t.quasis[i]);
        punct("${");
        emit_ts_type(*t.types[i]);
        punct("}");
      }
      emit_quasi(t.quasis.back());
      return punct("`");
    }
  }
}

void CppEmitter::emit_ts_tuple_elements(SourceSpan range, const List<TsTupleElement>& elems) {
  return emit_list(
      range, &elems, 336,
      [&](const TsTupleElement& e) {
        leading_comments(e.span.lo, false);
        if (e.label) {
          emit_pat(*e.label);
          punct(":");
          space();
        }
        emit_ts_type(*e.ty);
      },
      [](const TsTupleElement& e) { return e.span.hi; });
}

// The result is an annotation and gets its own pointer mark. When the function type is itself
// annotated, the caller adds another: a function type returning Foo ends in "=> Foo**".
void CppEmitter::emit_ts_fn_sig_tail(SourceSpan range, const List<TsFnTypeParam>& params, const TsTypeAnn& result) {
  punct("(");
  emit_sig_params(range, params);
  punct(")");
  space();
  punct("=>");
  space();
  emit_ts_type_ann(result);
}

void CppEmitter::emit_ts_fn_type(const TsFnType& t) {
  leading_comments(t.span.lo, false);
  if (t.type_params) emit_ts_type_param_decl(**t.type_params);
  emit_ts_fn_sig_tail(t.span, t.params, *t.type_ann);
}

void CppEmitter::emit_ts_constructor_type(const TsConstructorType& t) {
  leading_comments(t.span.lo, false);
  if (t.is_abstract) keyword_blank("abstract");
  // The space after "new" is written only before type parameters: "new <T>(" but "new(".
  keyword("new");
  if (t.type_params) {
    space();
    emit_ts_type_param_decl(**t.type_params);
  }
  emit_ts_fn_sig_tail(t.span, t.params, *t.type_ann);
}

void CppEmitter::emit_ts_module_ref(const TsModuleReference& r) {
  if (const auto* e = r.get_if<TsExternalModuleRef>()) {
    leading_comments(e->span.lo, false);
    keyword("require");
    punct("(");
    emit_str_lit(e->expr);
    return punct(")");
  }
  emit_ts_entity_name(r.as<TsEntityName>());
}

namespace {

// The sign in front of a mapped type's modifier ("" for the plain modifier).
std::string_view modifier_sign(MappedTypeModifier m) {
  return m == MappedTypeModifier::Plus ? "+" : m == MappedTypeModifier::Minus ? "-" : "";
}

}  // namespace

// The key remapping of a mapped type ([K in T as N]) is not written. A mapped type without a
// value type has no C++ text: it is refused rather than printed with the value missing.
void CppEmitter::emit_ts_mapped_type(const TsMappedType& m) {
  // Refused before the opening brace, so no partial text is written. The later dereference of
  // type_ann relies on stop not returning.
  if (!m.type_ann) {
    stop(m.span, "the mapped type [" + std::string(m.type_param.name.sym.str()) +
                     " in ...] has no value type, which C++ output cannot leave out");
  }
  punct("{");
  line();
  indent_more();
  // Presence writes the keyword and the value only picks the sign: Minus gives "-readonly", the
  // plain modifier "readonly". The "?" below works the same way.
  if (m.readonly) {
    punct(modifier_sign(*m.readonly));
    keyword_blank("readonly");
  }
  punct("[");
  // The name and constraint are written by hand because emit_ts_type_param would put "extends"
  // between them where a mapped type needs "in".
  emit_ident(m.type_param.name);
  if (m.type_param.constraint) {
    space();
    keyword_blank("in");
    emit_ts_type(**m.type_param.constraint);
  }
  punct("]");
  if (m.optional) {
    punct(modifier_sign(*m.optional));
    punct("?");
  }
  punct(":");
  space();
  // The value type is not written as an annotation, so a value of type Foo stays "Foo" with no
  // "*".
  emit_ts_type(**m.type_ann);
  semi();
  line();
  indent_less();
  punct("}");
}

}  // namespace zek::codegen::cpp
