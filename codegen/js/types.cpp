// TypeScript types.
#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "common/diagnostics.h"

namespace zek::codegen {

using namespace zek::ast;

// Keyword types and references to a type by its name alone are most of the types printed:
// without comments they go straight to their writing step, through a step that keeps no
// frame of its own.
void JsEmitter::emit_ts_type(const TsType& t) {
  // Only the two cases below may skip emit_ts_type_any, because neither goes down into another
  // type and so neither needs the stack test there. With comments on, they take the long way too,
  // since that is where comments_before runs.
  if (!comments_) [[likely]] {
    switch (t.kind()) {
      case TsType::Kind::TsKeywordType: {
        const TsKeywordType& k = t.as<TsKeywordType>();
        wr_.write_keyword(keyword_type_text(k.kind), k.span);
        return;
      }
      case TsType::Kind::TsTypeRef: {
        const TsTypeRef& r = t.as<TsTypeRef>();
        // Both conditions are needed: Foo is finished here, while a.Foo or Foo<T> breaks out to
        // emit_ts_type_any, which knows how to write the dots and the type arguments.
        if (!r.type_params && r.type_name.is<Ident>()) return emit_ident(r.type_name.as<Ident>());
        break;
      }
      default: break;
    }
  }
  return emit_ts_type_any(t);
}

void JsEmitter::emit_ts_type_any(const TsType& t) {
  // Nested types come back here through emit_ts_type, so this one test covers the recursion of
  // arrays, unions, function types and the rest. It stands before the first write of the type.
  if (stack_exhausted()) [[unlikely]] too_deep_at(t);
  // An import type is left out because emit_ts_import_type asks for the comments at its own start.
  // It has to, as emit_ts_query_target calls it directly for typeof import("m") without passing
  // here.
  if (!t.is<TsImportType>()) comments_before(t);
  switch (t.kind()) {
    // The same output as the short way in emit_ts_type. The setting of comments_ alone decides
    // which of the two runs, so a change to one belongs in the other as well.
    case TsType::Kind::TsKeywordType: {
      const TsKeywordType& k = t.as<TsKeywordType>();
      wr_.write_keyword(keyword_type_text(k.kind), k.span);
      return;
    }
    case TsType::Kind::TsThisType: wr_.write_keyword("this", t.as<TsThisType>().span); return;
    case TsType::Kind::TsFnOrConstructorType: {
      const TsFnOrConstructorType& f = t.as<TsFnOrConstructorType>();
      if (const auto* fn = f.get_if<TsFnType>()) return emit_ts_fn_type(*fn);
      return emit_ts_constructor_type(f.as<TsConstructorType>());
    }
    case TsType::Kind::TsTypeRef: {
      const TsTypeRef& r = t.as<TsTypeRef>();
      emit_ts_entity_name(r.type_name);
      // The angle brackets are written by hand around the bare list. The format number is the one
      // emit_ts_type_param_instantiation uses, so Foo<A, B> is laid out alike in both places.
      if (r.type_params) {
        punct("<");
        emit_ts_types((*r.type_params)->span, &(*r.type_params)->params, 26896u);
        punct(">");
      }
      return;
    }
    // The braces belong to this case: emit_ts_interface_members writes only what stands between
    // them.
    case TsType::Kind::TsTypeLit: {
      const TsTypeLit& l = t.as<TsTypeLit>();
      punct("{");
      emit_ts_interface_members(l.span, l.members);
      return punct("}");
    }
    case TsType::Kind::TsArrayType:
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
      // Unions and intersections go through the same list printer, and only the format number
      // tells it which of the two it is joining.
      if (const auto* un = u.get_if<TsUnionType>()) return emit_ts_types(un->span, &un->types, 260u);
      const TsIntersectionType& in = u.as<TsIntersectionType>();
      return emit_ts_types(in.span, &in.types, 264u);
    }
    // Parentheses come from the tree, and no other case adds them for precedence. The array case,
    // given a union element without this node around it, would print A | B[] for (A | B)[], which
    // is a different type.
    case TsType::Kind::TsParenthesizedType:
      punct("(");
      emit_ts_type(*t.as<TsParenthesizedType>().type_ann);
      return punct(")");
    case TsType::Kind::TsLitType: return emit_ts_lit(t.as<TsLitType>().lit);
    case TsType::Kind::TsImportType: return emit_ts_import_type(t.as<TsImportType>());
    default:
      return emit_other_ts_type(t);
  }
}

// The kinds of type that are rare in printed code: out of line, so that the frame of the common
// kinds, which nest, stays small.
void JsEmitter::emit_other_ts_type(const TsType& t) {
  switch (t.kind()) {
    case TsType::Kind::TsTypeQuery: {
      const TsTypeQuery& q = t.as<TsTypeQuery>();
      kw("typeof ");
      emit_ts_query_target(q.expr_name);
      // The query's type arguments (typeof f<T>) are part of its meaning.
      if (q.type_args) emit_ts_type_param_instantiation(**q.type_args);
      return;
    }
    // Prints T extends U ? X : Y. A conditional in the last branch needs no parentheses, as the
    // form groups to the right, so a chain of them is printed by plain recursion.
    case TsType::Kind::TsConditionalType: {
      const TsConditionalType& c = t.as<TsConditionalType>();
      emit_ts_type(*c.check_type);
      kw(" extends ");
      emit_ts_type(*c.extends_type);
      punct(" ? ");
      emit_ts_type(*c.true_type);
      punct(" : ");
      return emit_ts_type(*c.false_type);
    }
    case TsType::Kind::TsInferType:
      kw("infer ");
      // Using the type parameter printer lets the constraint of infer U extends string come out
      // with the name.
      return emit_ts_type_param(t.as<TsInferType>().type_param);
    case TsType::Kind::TsTypeOperator: {
      const TsTypeOperator& o = t.as<TsTypeOperator>();
      kw(operator_text(o.op));
      // The operator's text is followed by a separate blank, without which keyof T would run
      // together as one name.
      space();
      return emit_ts_type(*o.type_ann);
    }
    case TsType::Kind::TsIndexedAccessType: {
      const TsIndexedAccessType& i = t.as<TsIndexedAccessType>();
      emit_ts_type(*i.obj_type);
      punct("[");
      emit_ts_type(*i.index_type);
      return punct("]");
    }
    case TsType::Kind::TsMappedType: {
      // Prints the shape { readonly [K in T as N]?: V; }, with the modifiers, the remapping and
      // the value type each written only when the node has them.
      const TsMappedType& m = t.as<TsMappedType>();
      punct("{");
      line();
      wr_.increase_indent();
      // Two questions in one field: unset writes nothing, and a set value writes the word, with a
      // sign in front only for Plus or Minus. So Minus gives -readonly, and a set value that is
      // neither gives plain readonly.
      if (m.readonly) {
        if (*m.readonly == MappedTypeModifier::Plus) punct("+");
        if (*m.readonly == MappedTypeModifier::Minus) punct("-");
        kw("readonly ");
      }
      punct("[");
      // The name and constraint are taken apart here rather than given to emit_ts_type_param,
      // which would join them with extends where a mapped type needs in.
      emit_ident(m.type_param.name);
      if (m.type_param.constraint) {
        kw(" in ");
        emit_ts_type(**m.type_param.constraint);
      }
      // The key remapping ([K in T as N]) is part of the type's meaning.
      if (m.name_type) {
        kw(" as ");
        emit_ts_type(**m.name_type);
      }
      punct("]");
      // The same scheme as for readonly, with the sign before the question mark: Minus gives -?
      // and Plus gives +?.
      if (m.optional) {
        if (*m.optional == MappedTypeModifier::Plus) punct("+");
        if (*m.optional == MappedTypeModifier::Minus) punct("-");
        punct("?");
      }
      punct(": ");
      if (m.type_ann) emit_ts_type(**m.type_ann);
      semi();
      line();
      // Pairs with the increase after the opening brace. No path between the two leaves the case,
      // and one that did would leave the rest of the output indented a step too far.
      wr_.decrease_indent();
      return punct("}");
    }
    case TsType::Kind::TsTypePredicate: {
      // Covers three forms: x is T, asserts x is T, and asserts x, the last having no type
      // annotation.
      const TsTypePredicate& p = t.as<TsTypePredicate>();
      if (p.asserts) {
        kw("asserts ");
      }
      emit_ts_predicate_subject(p.param_name);
      if (p.type_ann) {
        kw(" is ");
        emit_ts_type_ann(**p.type_ann);
      }
      return;
    }
    // A kind that neither this switch nor the one in emit_ts_type_any names ends here and prints
    // nothing, so a new kind of type needs a case in one of them.
    default:
      return;
  }
}


void JsEmitter::emit_ts_lit(const TsLitKind& l) {
  switch (l.kind()) {
    case TsLitKind::Kind::Number: {
      emit_num_lit(l.as<Number>(), false);
      return;
    }
    case TsLitKind::Kind::Str: return emit_str_lit(l.as<Str>());
    case TsLitKind::Kind::Bool: {
      const Bool& b = l.as<Bool>();
      comments_at(b.span.lo);
      wr_.write_keyword(b.value ? "true" : "false", b.span);
      return;
    }
    case TsLitKind::Kind::BigInt: return emit_bigint_lit(l.as<BigInt>());
    case TsLitKind::Kind::Tpl: return emit_ts_tpl_lit_type(l.as<TsTplLitType>());
  }
}

void JsEmitter::emit_ts_tpl_lit_type(const TsTplLitType& t) {
  comments_at(t.span.lo);
  punct("`");
  // Text pieces and types alternate, starting with a piece, so the two lists are walked as one.
  // For `a${T}b` there are 2 quasis and 1 type, so n is 3: i = 0 takes quasi 0, i = 1 takes type
  // 0, and i = 2 takes quasi 1.
  size_t n = t.types.size() + t.quasis.size();
  for (size_t i = 0; i < n; ++i) {
    if (i % 2 == 0) {
      // Tested before the index is used, since the loop bound is the sum of both sizes and does
      // not protect either list. With 2 types and 1 quasi, n is 3 and i = 2 asks for quasi 1,
      // which does not exist.
      if (i / 2 >= t.quasis.size()) unreachable("template literal type without the quasi between its types");
      emit_tpl_element(t.quasis[i / 2]);
    } else {
      // The same guard for the other list: with 1 type and 3 quasis, n is 4 and i = 3 asks for
      // type 1.
      if (i / 2 >= t.types.size()) unreachable("template literal type with more quasis than its types allow");
      punct("${");
      emit_ts_type(*t.types[i / 2]);
      punct("}");
    }
  }
  return punct("`");
}

// Serves both declared parameters and the one after infer. The parts follow the order of the
// grammar, as in const T extends U = V; in has to come before out.
void JsEmitter::emit_ts_type_param(const TsTypeParam& p) {
  comments_at(p.span.lo);
  if (p.is_const) {
    kw("const ");
  }
  if (p.is_in) {
    kw("in ");
  }
  if (p.is_out) {
    kw("out ");
  }
  emit_ident(p.name);
  if (p.constraint) {
    kw(" extends ");
    emit_ts_type(**p.constraint);
  }
  if (p.default_) {
    opt_spaced(" = ");
    emit_ts_type(**p.default_);
  }
}

void JsEmitter::emit_ts_type_param_decl(const TsTypeParamDecl& d) {
  comments_at(d.span.lo);
  // The brackets are written whatever the list holds, so whether there are parameters at all is
  // for the caller to test. The callers here check the optional declaration first.
  punct("<");
  emit_ts_type_param_list(d.span, d.params);
  return punct(">");
}

// The counterpart of emit_ts_type_param_decl for places where a type is used: the list holds whole
// types, not parameters with constraints and defaults.
void JsEmitter::emit_ts_type_param_instantiation(const TsTypeParamInstantiation& i) {
  comments_at(i.span.lo);
  punct("<");
  emit_ts_types(i.span, &i.params, 26896u);
  return punct(">");
}

void JsEmitter::emit_ts_types(SourceSpan owner, const List<Box<TsType>>* types, ListFormat format) {
  // The list printer gets two callbacks: one prints an item, the other gives the position where
  // the item ends in the source.
  return emit_list(
      owner, types, format, [&](const Box<TsType>& t) { return emit_ts_type(*t); },
      [](const Box<TsType>& t) { return span_of(*t).hi; });
}

void JsEmitter::emit_ts_tuple_elements(SourceSpan owner, const List<TsTupleElement>& elems) {
  return emit_list(
      owner, &elems, 336u,
      [&](const TsTupleElement& e) {
        // Asked for at the start of the element, because a label such as the name in [name:
        // string] stands before the type, and emit_ts_type looks only at the type's own start.
        comments_at(e.span.lo);
        if (e.label) {
          emit_pat(*e.label);
          opt_spaced(": ");
        }
        return emit_ts_type(*e.ty);
      },
      [](const TsTupleElement& e) { return e.span.hi; });
}

// Function and constructor types end alike: the parameters, then the arrow and the result.
void JsEmitter::emit_ts_fn_sig_tail(SourceSpan owner, const List<TsFnTypeParam>& params,
                                    const TsTypeAnn& result) {
  punct("(");
  emit_ts_fn_type_param_list(owner, params);
  // The closing parenthesis is part of the arrow's text, so the parameter list must not write it.
  opt_spaced(") => ");
  return emit_ts_type_ann(result);
}

void JsEmitter::emit_ts_fn_type(const TsFnType& t) {
  comments_at(t.span.lo);
  if (t.type_params) {
    emit_ts_type_param_decl(**t.type_params);
  }
  // The result type is dereferenced without a test, here and for constructor types: such a type
  // must carry one, unlike the signatures in an interface, whose result may be absent.
  return emit_ts_fn_sig_tail(t.span, t.params, *t.type_ann);
}

void JsEmitter::emit_ts_constructor_type(const TsConstructorType& t) {
  comments_at(t.span.lo);
  if (t.is_abstract) {
    kw("abstract ");
  }
  kw("new");
  if (t.type_params) {
    // With type parameters the output is new <T>(...); without them the parenthesis follows new
    // directly.
    space();
    emit_ts_type_param_decl(**t.type_params);
  }
  return emit_ts_fn_sig_tail(t.span, t.params, *t.type_ann);
}

void JsEmitter::emit_ts_entity_name(const TsEntityName& n) {
  if (const auto* id = n.get_if<Ident>()) {
    comments_at(id->span.lo);
    return emit_ident(*id);
  }
  const TsQualifiedName& q = *n.as<Box<TsQualifiedName>>();
  comments_before(q);
  return emit_ts_qualified_name(q);
}

// Qualified names nest to the left; the parts are gathered first, so a long dotted name is
// printed without recursion.
void JsEmitter::emit_ts_qualified_name(const TsQualifiedName& n) {
  // The outermost name comes first and each step adds the one to its left. For a.b.c the list is
  // [a.b.c, a.b], the first identifier is a, and walking it backwards appends .b and then .c. The
  // pointers only borrow from the tree.
  std::vector<const TsQualifiedName*> parts{&n};
  while (const auto* inner = parts.back()->left.get_if<Box<TsQualifiedName>>()) parts.push_back(inner->get());
  const Ident& first = parts.back()->left.as<Ident>();
  comments_at(first.span.lo);
  emit_ident(first);
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    punct(".");
    emit_ident((*it)->right);
  }
}

void JsEmitter::emit_ts_query_target(const TsQueryTarget& t) {
  if (const auto* n = t.get_if<TsEntityName>()) return emit_ts_entity_name(*n);
  return emit_ts_import_type(t.as<TsImportType>());
}

void JsEmitter::emit_ts_import_type(const TsImportType& t) {
  comments_at(t.span.lo);
  kw("import(");
  emit_str_lit(t.arg);
  punct(")");
  if (t.qualifier) {
    // The dot is written here because emit_ts_entity_name writes only the dots between its own
    // parts. The type arguments come after the whole name, as in import("m").A.B<T>.
    punct(".");
    emit_ts_entity_name(*t.qualifier);
  }
  if (t.type_args) emit_ts_type_param_instantiation(**t.type_args);
}

void JsEmitter::emit_ts_predicate_subject(const TsPredicateSubject& s) {
  if (const auto* id = s.get_if<Ident>()) return emit_ident(*id);
  const TsThisType& t = s.as<TsThisType>();
  comments_at(t.span.lo);
  wr_.write_keyword("this", t.span);
}

void JsEmitter::emit_ts_interface_members(SourceSpan owner, const List<TsInterfaceMember>& members) {
  return emit_list(
      owner, &members, 65u,
      [&](const TsInterfaceMember& m) {
        // The semicolon is asked for by the item and not by the list, so the last member gets one
        // as well.
        emit_ts_interface_member(m);
        return semi();
      },
      [](const TsInterfaceMember& m) { return span_of(m).hi; });
}

namespace {
template <typename Sig>
void emit_member_key(JsEmitter& e, const Sig& s) {
  if (s.computed) {
    e.writer().write_punct("[");
    e.emit_expr(*s.key);
    e.writer().write_punct("]");
  }
  return e.emit_expr(*s.key);
}
}  // namespace

void JsEmitter::emit_ts_interface_member(const TsInterfaceMember& m) {
  // Writes nothing when there are no type parameters, so the cases below can call it without a
  // test of their own.
  auto type_params = [&](const Opt<Box<TsTypeParamDecl>>& tp) {
    if (!tp) return;
    return emit_ts_type_param_decl(**tp);
  };
  // Shared by properties and methods. It takes the comments at the annotation's start and then
  // prints the type inside it; an absent annotation leaves out the colon too.
  auto annotation = [&](const Opt<Box<TsTypeAnn>>& ann) {
    if (!ann) return;
    opt_spaced(": ");
    comments_at((*ann)->span.lo);
    return emit_ts_type(*(*ann)->type_ann);
  };
  switch (m.kind()) {
    case TsInterfaceMember::Kind::TsCallSignatureDecl: {
      const TsCallSignatureDecl& s = m.as<TsCallSignatureDecl>();
      comments_at(s.span.lo);
      type_params(s.type_params);
      punct("(");
      emit_ts_fn_type_param_list(s.span, s.params);
      punct(")");
      if (s.type_ann) {
        punct(" : ");
        comments_at(s.type_ann->get()->span.lo);
        emit_ts_type(*(*s.type_ann)->type_ann);
      }
      return;
    }
    // Reads like a constructor type, but as a member its result follows a colon instead of an
    // arrow and may be absent, so emit_ts_fn_sig_tail does not fit.
    case TsInterfaceMember::Kind::TsConstructSignatureDecl: {
      const TsConstructSignatureDecl& s = m.as<TsConstructSignatureDecl>();
      comments_at(s.span.lo);
      kw("new");
      if (s.type_params) {
        space();
        type_params(s.type_params);
      }
      punct("(");
      emit_ts_fn_type_param_list(s.span, s.params);
      punct(")");
      if (s.type_ann) {
        punct(": ");
        comments_at((*s.type_ann)->span.lo);
        emit_ts_type(*(*s.type_ann)->type_ann);
      }
      return;
    }
    case TsInterfaceMember::Kind::TsPropertySignature: {
      const TsPropertySignature& s = m.as<TsPropertySignature>();
      comments_at(s.span.lo);
      if (s.readonly) {
        kw("readonly ");
      }
      emit_member_key(*this, s);
      // The question mark belongs to the key and has to come before any type parameters or
      // annotation.
      if (s.optional) punct("?");
      type_params(s.type_params);
      annotation(s.type_ann);
      if (s.init) {
        emit_initializer(**s.init);
      }
      return;
    }
    case TsInterfaceMember::Kind::TsGetterSignature: {
      const TsGetterSignature& s = m.as<TsGetterSignature>();
      kw("get ");
      emit_member_key(*this, s);
      punct("()");
      if (s.type_ann) {
        opt_spaced(": ");
        emit_ts_type(*(*s.type_ann)->type_ann);
      }
      return;
    }
    case TsInterfaceMember::Kind::TsSetterSignature: {
      const TsSetterSignature& s = m.as<TsSetterSignature>();
      kw("set ");
      emit_member_key(*this, s);
      punct("(");
      // A setter holds exactly one parameter and not a list, so it is printed here by its kind. No
      // result type is written after it.
      switch (s.param.kind()) {
        case TsFnTypeParam::Kind::Ident: {
          const BindingIdent& b = s.param.as<BindingIdent>();
          // Only the bare name is printed by this call; the type attached to the binding is added
          // by the lines below, giving set x(v: number).
          emit_ident(b.id);
          if (b.type_ann) {
            opt_spaced(": ");
            emit_ts_type_ann(**b.type_ann);
          }
          break;
        }
        case TsFnTypeParam::Kind::Array: emit_array_pat(s.param.as<ArrayPat>()); break;
        case TsFnTypeParam::Kind::Rest: emit_rest_pat(s.param.as<RestPat>()); break;
        case TsFnTypeParam::Kind::Object: emit_object_pat(s.param.as<ObjectPat>()); break;
      }
      return punct(")");
    }
    case TsInterfaceMember::Kind::TsMethodSignature: {
      const TsMethodSignature& s = m.as<TsMethodSignature>();
      comments_at(s.span.lo);
      if (s.readonly) {
        kw("readonly ");
      }
      emit_member_key(*this, s);
      if (s.optional) punct("?");
      type_params(s.type_params);
      punct("(");
      emit_ts_fn_type_param_list(s.span, s.params);
      punct(")");
      return annotation(s.type_ann);
    }
    case TsInterfaceMember::Kind::TsIndexSignature: return emit_ts_index_signature(m.as<TsIndexSignature>());
  }
}

void JsEmitter::emit_ts_index_signature(const TsIndexSignature& s) {
  comments_at(s.span.lo);
  if (s.readonly) {
    opt_spaced("readonly ");
  }
  punct("[");
  // The key is stored as a parameter list, so [k: string] uses the printer of function parameters
  // with square brackets around it.
  emit_ts_fn_type_param_list(s.span, s.params);
  punct("]");
  if (s.type_ann) {
    opt_spaced(": ");
    emit_ts_type_ann(**s.type_ann);
  }
}

}  // namespace zek::codegen
