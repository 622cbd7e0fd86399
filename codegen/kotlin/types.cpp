// Types: keyword, array, optional and function types take Kotlin forms; every other kind
// keeps its TypeScript shape, so a type the passes left alone stays recognisable.
#include <algorithm>
#include <array>
#include <utility>

#include "ast/equality.h"
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "common/diagnostics.h"
#include "utils/prop_names.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

// `unknown` is a star projection where Kotlin has one (a type argument of a named type, an
// array's element type, see emit_ts_type_arg) and anything, null included, elsewhere. The value
// undefined is null: its type is the one whose only value is null.
constexpr std::string_view kKeywordWords[] = {"Any",  "Any?",      "Number", "Any",  "Boolean", "bigint",   "String",
                                              "symbol", "Unit", "Nothing?", "null", "Any?", "intrinsic"};

// The words of at most 8 bytes held in a machine word (first byte lowest), for one store.
struct KeywordWord {
  // Holds character j at bits 8*j, with the unused high bytes zero: "Any" (0x41, 0x6E, 0x79)
  // becomes 0x796E41.
  uint64_t bytes = 0;
  size_t size = 0;  // 0: longer, written as text
};
// Built at compile time with one entry for each entry of kKeywordWords, at the same index. Both
// tables are indexed by the numeric value of a TsKeywordKind, so their order must follow that
// enumeration.
constexpr auto kKeywordWordBytes = [] {
  std::array<KeywordWord, std::size(kKeywordWords)> out{};
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string_view w = kKeywordWords[i];
    // "Nothing?" has exactly 8 bytes and just fits; "intrinsic" has 9 and keeps size 0. Without
    // this test the ninth byte would be shifted by 64 bits, which is undefined for a 64-bit
    // integer.
    if (w.size() > 8) continue;
    // The cast through unsigned char keeps a byte of 0x80 or more from being sign-extended over
    // the bytes above it.
    for (size_t j = 0; j < w.size(); ++j) out[i].bytes |= uint64_t(static_cast<unsigned char>(w[j])) << (8 * j);
    out[i].size = w.size();
  }
  return out;
}();

}  // namespace

// Elements go through emit_ts_type, so `unknown` in such a list is written "Any?" and not "*". A
// list that may hold star projections goes through emit_ts_type_arg_list instead. The caller
// writes any brackets around it.
void KotlinEmitter::emit_ts_type_list(SourceSpan owner, const List<Box<TsType>>& types, uint32_t format) {
  return emit_list(owner, types.data(), types.size(), true, format,
                   [&](const Box<TsType>& t) { return emit_ts_type(*t); },
                   [](const Box<TsType>& t) { return span_of(*t); });
}

// Only an `unknown` that is itself the argument turns into a star. One deeper down is decided by
// the type around it: `unknown[][]` gives ZEKArray<ZEKArray<*>>, because the inner array calls
// this method again for its own element.
void KotlinEmitter::emit_ts_type_arg(const TsType& t) {
  if (const auto* k = t.get_if<TsKeywordType>(); k && k->kind == TsKeywordKind::TsUnknownKeyword) {
    // This branch does not pass through emit_ts_type, which would otherwise see to the comments
    // before the type, so they are written here.
    if (comments_) leading_comments(k->span.lo, false);
    return w_.write_keyword("*", k->span);
  }
  return emit_ts_type(t);
}

void KotlinEmitter::emit_ts_type_arg_list(SourceSpan owner, const List<Box<TsType>>& types) {
  return emit_list(owner, types.data(), types.size(), true, lf::TypeArguments,
                   [&](const Box<TsType>& t) { return emit_ts_type_arg(*t); },
                   [](const Box<TsType>& t) { return span_of(*t); });
}

// The most common kinds go to their printers with nothing to do afterwards, so this step
// keeps no frame of its own.
void KotlinEmitter::emit_ts_type(const TsType& t) {
  // Types nest by recursion and their inner types come back through this method, so one test here
  // covers deep nesting of arrays, conditionals, optionals and the rest.
  if (stack_guard_.exhausted()) [[unlikely]] too_deep_at(t);
  // The short way is open only with comments off: the keyword printer writes no leading comments
  // itself and relies on emit_ts_type_any having done so.
  if (!comments_) [[likely]] {
    switch (t.kind()) {
      case TsTypeKind::TsKeywordType: return emit_ts_keyword_type(t.as<TsKeywordType>());
      case TsTypeKind::TsTypeRef: return emit_ts_type_ref(t.as<TsTypeRef>());
      default: break;
    }
  }
  return emit_ts_type_any(t);
}

// Mostly a word within a line: written with its points in a step that keeps no frame; the rest
// goes out of line.
void KotlinEmitter::emit_ts_keyword_type(const TsKeywordType& k) {
  const KeywordWord& word = kKeywordWordBytes[static_cast<size_t>(k.kind)];
  // A false result leads to the slow printer, which writes the whole word again, so
  // write_word_between must have written nothing when it returns false. Words with size 0 never
  // get that far, as their packed bytes are empty.
  if (word.size != 0 && w_.write_word_between(k.span.lo, word.bytes, word.size, k.span.hi)) [[likely]] return;
  return emit_ts_keyword_type_slow(k);
}

void KotlinEmitter::emit_ts_keyword_type_slow(const TsKeywordType& k) {
  const size_t i = static_cast<size_t>(k.kind);
  const KeywordWord& word = kKeywordWordBytes[i];
  // The packed bytes and the text passed here must be the same word; both come from index i. Only
  // "intrinsic" falls through to the plain text call below.
  if (word.size != 0) return w_.write_word_symbol(word.bytes, word.size, kKeywordWords[i], k.span);
  return w_.write_keyword(kKeywordWords[i], k.span);
}

void KotlinEmitter::emit_ts_type_ref(const TsTypeRef& r) {
  if (const auto* id = r.type_name.get_if<Ident>()) {
    // These two names are markers, not types to print: a reference to KotlinVarianceAnnotationOut
    // with the argument Foo is written `out Foo`. The atoms are built once, on the first call, and
    // then compared with the symbol of each reference.
    static const Atom kOut("KotlinVarianceAnnotationOut");
    static const Atom kIn("KotlinVarianceAnnotationIn");
    const bool out = id->sym == kOut;
    if (out || id->sym == kIn) {
      keyword(out ? "out" : "in");
      space();
      // No angle brackets are written, since the argument stands directly after the variance word.
      // It uses the plain type list, so `unknown` becomes "Any?" here: Kotlin has no `out *`.
      if (r.type_params) emit_ts_type_list((*r.type_params)->span, (*r.type_params)->params, lf::TypeArguments);
      return;
    }
  }
  if (const auto* id = r.type_name.get_if<Ident>()) {
    // A name's comments are asked for twice, as emit_ts_entity_name does.
    leading_comments(id->span.lo, false);
    emit_ident_inline(*id);
  } else {
    emit_ts_entity_name(r.type_name);
  }
  if (r.type_params) {
    punct("<");
    // Arguments of a named type may be star projections: `Map<string, unknown>` is written
    // Map<String, *>.
    emit_ts_type_arg_list((*r.type_params)->span, (*r.type_params)->params);
    punct(">");
  }
}

// Takes the kinds emit_ts_type does not handle itself, and every kind when comments are on. That
// is why the keyword and reference cases appear here again. Leading comments come first, before
// any character of the type.
void KotlinEmitter::emit_ts_type_any(const TsType& t) {
  if (comments_) leading_comments(span_of(t).lo, false);
  switch (t.kind()) {
    case TsTypeKind::TsKeywordType: return emit_ts_keyword_type(t.as<TsKeywordType>());
    case TsTypeKind::TsThisType: return emit_this_type(t.as<TsThisType>());
    case TsTypeKind::TsFnOrConstructorType: {
      const auto& f = t.as<TsFnOrConstructorType>();
      if (const auto* fn = f.get_if<TsFnType>()) return emit_ts_fn_type(*fn);
      return emit_ts_constructor_type(f.as<TsConstructorType>());
    }
    case TsTypeKind::TsTypeRef: return emit_ts_type_ref(t.as<TsTypeRef>());
    case TsTypeKind::TsTypeQuery: {
      keyword("typeof ");
      return emit_ts_type_query_target(t.as<TsTypeQuery>().expr_name);
    }
    case TsTypeKind::TsTypeLit: {
      const auto& l = t.as<TsTypeLit>();
      punct("{");
      emit_ts_type_members(l.span, l.members);
      return punct("}");
    }
    case TsTypeKind::TsArrayType: {
      punct("ZEKArray<");
      // The element counts as a type argument, so `unknown[]` becomes ZEKArray<*>, while
      // `string[]` becomes ZEKArray<String>.
      emit_ts_type_arg(*t.as<TsArrayType>().elem_type);
      return punct(">");
    }
    case TsTypeKind::TsTupleType: {
      // Kotlin has no tuple type: the tuple is an array of the one type all its elements
      // share, else of anything.
      const auto& elems = t.as<TsTupleType>().elem_types;
      // Each element is compared with the first, ignoring source positions. A rest or optional
      // element anywhere rules sharing out, and so does an empty tuple, which also keeps elems[0]
      // from being read when there is none. `[string, string]` gives ZEKArray<String>; `[string,
      // number]` and `[]` give ZEKArray<Any?>.
      const bool shared = !elems.empty() && std::ranges::all_of(elems, [&](const TsTupleElement& e) {
        return !e.ty->is<TsRestType>() && !e.ty->is<TsOptionalType>() && equals_ignoring_spans(*e.ty, *elems[0].ty);
      });
      punct("ZEKArray<");
      // Written as a plain type and not as a type argument, so a tuple of `unknown` elements gives
      // ZEKArray<Any?>, the same text as a mixed tuple.
      if (shared) emit_ts_type(*elems[0].ty);
      else punct("Any?");
      return punct(">");
    }
    case TsTypeKind::TsOptionalType: {
      const TsType& inner = *t.as<TsOptionalType>().type_ann;
      // The inner type is written before the mark is decided: an optional `number` becomes
      // "Number?", while an optional `unknown` is complete as "Any?" and returns early.
      emit_ts_type(inner);
      // A keyword already written nullable (unknown, never) takes no second mark.
      if (const auto* k = inner.get_if<TsKeywordType>(); k && kKeywordWords[static_cast<size_t>(k->kind)].ends_with('?'))
        return;
      return punct("?");
    }
    case TsTypeKind::TsRestType: {
      punct("...");
      return emit_ts_type(*t.as<TsRestType>().type_ann);
    }
    case TsTypeKind::TsUnionOrIntersectionType: {
      const auto& u = t.as<TsUnionOrIntersectionType>();
      // The member types of both forms are printed alike; only the list format tells a union from
      // an intersection.
      if (const auto* un = u.get_if<TsUnionType>()) return emit_ts_type_list(un->span, un->types, lf::UnionMembers);
      const auto& in = u.as<TsIntersectionType>();
      return emit_ts_type_list(in.span, in.types, lf::IntersectionMembers);
    }
    case TsTypeKind::TsConditionalType: {
      // Kotlin has no conditional type, so the four parts keep their source order and the
      // TypeScript words and signs between them.
      const auto& c = t.as<TsConditionalType>();
      emit_ts_type(*c.check_type);
      keyword(" extends ");
      emit_ts_type(*c.extends_type);
      punct(" ? ");
      emit_ts_type(*c.true_type);
      punct(" : ");
      return emit_ts_type(*c.false_type);
    }
    case TsTypeKind::TsInferType: {
      keyword("infer ");
      return emit_ts_type_param(t.as<TsInferType>().type_param);
    }
    case TsTypeKind::TsParenthesizedType: return print_ts_paren_type(t.as<TsParenthesizedType>());
    case TsTypeKind::TsTypeOperator: return print_ts_type_operator(t.as<TsTypeOperator>());
    case TsTypeKind::TsIndexedAccessType: return print_ts_indexed_access(t.as<TsIndexedAccessType>());
    case TsTypeKind::TsMappedType: {
      const auto& m = t.as<TsMappedType>();
      punct("{");
      line();
      w_.increase_indent();
      // An absent modifier writes nothing. A present one writes the word, with "+" or "-" before
      // it only for Plus and Minus. The optional mark after the bracket follows the same scheme.
      if (m.readonly) {
        if (*m.readonly == MappedTypeModifier::Plus) punct("+");
        if (*m.readonly == MappedTypeModifier::Minus) punct("-");
        keyword("readonly ");
      }
      punct("[");
      emit_ident(m.type_param.name);
      if (m.type_param.constraint) {
        keyword(" in ");
      }
      if (m.type_param.default_) {
        punct(by_minify("=", " = "));
        emit_ts_type(**m.type_param.default_);
      }
      if (m.type_param.constraint) emit_ts_type(**m.type_param.constraint);
      punct("]");
      if (m.optional) {
        if (*m.optional == MappedTypeModifier::Plus) punct("+");
        if (*m.optional == MappedTypeModifier::Minus) punct("-");
        punct("?");
      }
      punct(": ");
      if (m.type_ann) emit_ts_type(**m.type_ann);
      line();
      w_.decrease_indent();
      return punct("}");
    }
    case TsTypeKind::TsLitType: return emit_ts_lit_type(t.as<TsLitType>());
    case TsTypeKind::TsTypePredicate: {
      const auto& p = t.as<TsTypePredicate>();
      // The name before " is " may be the word `this` or a parameter. The type after it is
      // optional, so `asserts x` alone is a complete predicate.
      if (p.asserts) {
        keyword("asserts ");
      }
      if (const auto* th = p.param_name.get_if<TsThisType>()) w_.write_keyword("this", th->span);
      else emit_ident(p.param_name.as<Ident>());
      if (p.type_ann) {
        keyword(" is ");
        emit_ts_type_ann(**p.type_ann);
      }
      return;
    }
    case TsTypeKind::TsImportType: return emit_ts_import_type(t.as<TsImportType>());
  }
}

void KotlinEmitter::emit_ts_lit_type(const TsLitType& t) {
  switch (t.lit.kind()) {
    case TsLitKindKind::Number: return emit_num_lit(t.lit.as<Number>());
    case TsLitKindKind::Str: return emit_str_lit(t.lit.as<Str>());
    case TsLitKindKind::BigInt: return emit_bigint_lit(t.lit.as<BigInt>());
    case TsLitKindKind::Bool: {
      const auto& b = t.lit.as<Bool>();
      leading_comments(b.span.lo, false);
      return w_.write_keyword(b.value ? "true" : "false", b.span);
    }
    case TsLitKindKind::Tpl: {
      const auto& tpl = t.lit.as<TsTplLitType>();
      leading_comments(tpl.span.lo, false);
      // The loop below relies on this count: it starts and ends with a text piece and puts one
      // type between each two. Fewer pieces would make it read past the end of quasis.
      if (tpl.quasis.size() != tpl.types.size() + 1) unreachable("template without one more quasi than types");
      punct("\"\"\"");
      // Even turns take a text piece and odd turns a type. With 2 pieces and 1 type there are 3
      // turns: quasis[0], types[0], quasis[1].
      for (size_t i = 0; i < tpl.quasis.size() + tpl.types.size(); ++i) {
        if (i % 2 == 0) {
          emit_tpl_element(tpl.quasis[i / 2]);
        } else {
          punct("${");
          emit_ts_type(*tpl.types[(i - 1) / 2]);
          punct("}");
        }
      }
      return punct("\"\"\"");
    }
  }
}

void KotlinEmitter::emit_ts_fn_param(const TsFnTypeParam& p) { return SharedForms::fn_type_param(*this, p); }

// Function and constructor types, call, construct and method signatures and index signatures share
// this list. It writes no brackets, because the callers differ in which they need: "(" for most,
// "[" for an index signature.
void KotlinEmitter::emit_ts_fn_params(SourceSpan owner, const List<TsFnTypeParam>& params) {
  return emit_list(owner, params.data(), params.size(), true, lf::Parameters,
                   [&](const TsFnTypeParam& p) { return emit_ts_fn_param(p); },
                   [](const TsFnTypeParam& p) { return span_of(p); });
}

// All parameters are checked for a rest pattern before the type's first character is written. The
// arrow is Kotlin's "->", unlike the "=>" that a constructor type keeps. The return type is read
// without a test, so the node must have one.
void KotlinEmitter::emit_ts_fn_type(const TsFnType& t) {
  // Kotlin's function types take no vararg parameter (a value of one takes an array).
  for (const TsFnTypeParam& p : t.params)
    if (const auto* rest = p.get_if<RestPat>()) [[unlikely]]
      stop(EmitError{placed("a rest parameter in a function type cannot be written as Kotlin, whose function types take "
                            "none; give the parameter an array type",
                            rest->span.lo)});
  leading_comments(t.span.lo, false);
  if (t.type_params) {
    emit_ts_type_param_decl(**t.type_params);
  }
  punct("(");
  emit_ts_fn_params(t.span, t.params);
  punct(")");
  punct(by_minify("->", " -> "));
  return emit_ts_type_ann(*t.type_ann);
}

// Kotlin has no type for a constructor, so the TypeScript form stays, in the order `abstract`,
// `new`, type parameters, parameters, "=>" and result. The rest parameter check of emit_ts_fn_type
// is not made here.
void KotlinEmitter::emit_ts_constructor_type(const TsConstructorType& t) {
  leading_comments(t.span.lo, false);
  if (t.is_abstract) {
    keyword("abstract ");
  }
  keyword("new");
  if (t.type_params) {
    space();
    emit_ts_type_param_decl(**t.type_params);
  }
  punct("(");
  emit_ts_fn_params(t.span, t.params);
  punct(")");
  punct(by_minify("=>", " => "));
  return emit_ts_type_ann(*t.type_ann);
}

void KotlinEmitter::emit_ts_entity_name(const TsEntityName& n) {
  if (const auto* id = n.get_if<Ident>()) {
    leading_comments(id->span.lo, false);
    return emit_ident(*id);
  }
  // Qualified names nest to the left: collect the parts, then write them from the root.
  std::vector<const Ident*> parts;
  // For a.b.c the outermost node has c on its right and a.b on its left, so the walk collects c, b
  // and then a.
  const TsEntityName* cur = &n;
  while (const auto* q = cur->get_if<Box<TsQualifiedName>>()) {
    parts.push_back(&(*q)->right);
    cur = &(*q)->left;
  }
  // The walk ends at the first name that is not qualified, which is the root and has to be an
  // Ident.
  parts.push_back(&cur->as<Ident>());
  // The test reads i before it is lowered, so the body sees 2, 1, 0 for three parts and the
  // unsigned index never wraps inside it. A dot follows each part but the last one written, which
  // is parts[0].
  for (size_t i = parts.size(); i-- > 0;) {
    leading_comments(parts[i]->span.lo, false);
    emit_ident(*parts[i]);
    if (i > 0) punct(".");
  }
}

namespace {
// Such an annotation prints its own "?", so the member printers ask this before they add one for
// an optional member.
bool is_optional_type(const TsTypeAnn& a) { return a.type_ann->is<TsOptionalType>(); }
}  // namespace

void KotlinEmitter::emit_ts_type_members(SourceSpan owner, const List<TsInterfaceMember>& members) {
  // Kotlin declares an accessor pair as one property: a getter signature is a val, or a var
  // when a setter of the same name sits in the same body; that setter then writes nothing.
  auto accessor_name = [](bool computed, const Box<Expr>& key) -> const Ident* {
    // Only a plain identifier key that is not computed yields a name. Accessors with string,
    // number or computed keys give null, never count as a pair, and are each printed on their own.
    return computed ? nullptr : key->get_if<Ident>();
  };
  // Scans the whole body, so a getter and its setter are paired whichever comes first and whatever
  // stands between them. The symbols are compared, not the nodes.
  auto has_accessor = [&](TsInterfaceMemberKind kind, const Ident* name) {
    if (!name) return false;
    for (const auto& other : members) {
      if (other.kind() != kind) continue;
      const Ident* id = kind == TsInterfaceMemberKind::TsGetterSignature
                            ? accessor_name(other.as<TsGetterSignature>().computed, other.as<TsGetterSignature>().key)
                            : accessor_name(other.as<TsSetterSignature>().computed, other.as<TsSetterSignature>().key);
      if (id && id->sym == name->sym) return true;
    }
    return false;
  };
  // A string or number key names the member (Kotlin has no quoted member names).
  auto member_key = [&](bool computed, const Expr& key) -> void {
    if (!computed) {
      // The literal's text is printed as a member name at the key's own position. Keys that are no
      // literal go on to the expression printer, apart from `undefined`, handled next.
      if (auto name = utils::literal_key_name(key)) return emit_member_name_text(*name, span_of(key));
      // A member's name, not a value: `undefined` stays as it stands here.
      if (const auto* id = key.get_if<Ident>(); id && id->sym == undefined_atom_) return emit_ident(*id);
      return emit_expr(key);
    }
    punct("[");
    emit_expr(key);
    return punct("]");
  };
  auto print = [&](const TsInterfaceMember& m) -> void {
    switch (m.kind()) {
      case TsInterfaceMemberKind::TsCallSignatureDecl: {
        const auto& s = m.as<TsCallSignatureDecl>();
        leading_comments(s.span.lo, false);
        if (s.type_params) {
          emit_ts_type_param_decl(**s.type_params);
        }
        punct("(");
        emit_ts_fn_params(s.span, s.params);
        punct(")");
        if (s.type_ann) {
          punct(" : ");
          emit_ts_type_ann(**s.type_ann);
        }
        return;
      }
      case TsInterfaceMemberKind::TsConstructSignatureDecl: {
        const auto& s = m.as<TsConstructSignatureDecl>();
        leading_comments(s.span.lo, false);
        keyword("fun ");
        keyword("new");
        if (s.type_params) {
          space();
          emit_ts_type_param_decl(**s.type_params);
        }
        punct("(");
        emit_ts_fn_params(s.span, s.params);
        punct(")");
        if (s.type_ann) {
          punct(": ");
          emit_ts_type_ann(**s.type_ann);
        }
        return;
      }
      case TsInterfaceMemberKind::TsPropertySignature: {
        const auto& s = m.as<TsPropertySignature>();
        leading_comments(s.span.lo, false);
        if (s.is_override) {
          keyword("override ");
        }
        // The word carries the span of the whole signature. A readonly property is a `val`, any
        // other a `var`.
        w_.write_keyword(s.readonly ? "val" : "var", s.span);
        space();
        member_key(s.computed, *s.key);
        if (s.type_params) {
          emit_ts_type_param_decl(**s.type_params);
        }
        if (s.type_ann) {
          punct(by_minify(":", ": "));
          emit_ts_type_ann(**s.type_ann);
          // Optional members become nullable: `a?: number` is written `var a: Number?`. Without an
          // annotation there is no type to mark, so nothing is added.
          if (s.optional && !is_optional_type(**s.type_ann)) punct("?");
        }
        if (s.init) {
          punct(by_minify("=", " = "));
          emit_expr(**s.init);
        }
        return;
      }
      case TsInterfaceMemberKind::TsGetterSignature: {
        const auto& s = m.as<TsGetterSignature>();
        // `get a(): number` alone gives `val a: Number`. With `set a(v)` in the same body it gives
        // `var a: Number`, and the setter's own turn writes nothing.
        bool with_setter = has_accessor(TsInterfaceMemberKind::TsSetterSignature, accessor_name(s.computed, s.key));
        w_.write_keyword(with_setter ? "var" : "val", s.span);
        space();
        member_key(s.computed, *s.key);
        if (s.type_ann) {
          punct(by_minify(":", ": "));
          emit_ts_type_ann(**s.type_ann);
          if (s.optional && !is_optional_type(**s.type_ann)) punct("?");
        }
        return;
      }
      case TsInterfaceMemberKind::TsSetterSignature: {
        const auto& s = m.as<TsSetterSignature>();
        // This must mirror the getter's test: the getter has become a `var` for both, and a second
        // property of the same name would clash with it.
        if (has_accessor(TsInterfaceMemberKind::TsGetterSignature, accessor_name(s.computed, s.key))) return;
        w_.write_keyword("var", s.span);
        space();
        member_key(s.computed, *s.key);
        // The property's type is the one the setter takes.
        if (const auto* b = s.param.get_if<BindingIdent>(); b && b->type_ann) {
          punct(by_minify(":", ": "));
          emit_ts_type_ann(**b->type_ann);
          if (s.optional && !is_optional_type(**b->type_ann)) punct("?");
        }
        return;
      }
      case TsInterfaceMemberKind::TsMethodSignature: {
        const auto& s = m.as<TsMethodSignature>();
        leading_comments(s.span.lo, false);
        if (s.is_override) {
          keyword("override ");
        }
        keyword("fun");
        if (s.type_params) {
          space();
          emit_ts_type_param_decl(**s.type_params);
        }
        space();
        member_key(s.computed, *s.key);
        punct("(");
        emit_ts_fn_params(s.span, s.params);
        punct(")");
        // Null both when there is no annotation and when the annotation is not a keyword, so later
        // tests of kw need gives_value or s.type_ann beside them.
        const TsKeywordType* kw = s.type_ann ? (*s.type_ann)->type_ann->get_if<TsKeywordType>() : nullptr;
        // False for `void` and for a missing annotation; then no result type is printed, which
        // Kotlin reads as Unit for a function declared without one.
        const bool gives_value = s.type_ann && (!kw || kw->kind != TsKeywordKind::TsVoidKeyword);
        if (gives_value) {
          punct(":");
          opt_space();
          emit_ts_type_ann(**s.type_ann);
        }
        // Kotlin has no optional member function: an optional method has a default body, so
        // an implementation may leave it out. That body gives no value, so its result type
        // admits null.
        if (s.optional) {
          // `f?(): void` becomes `fun f() {}`, and `f?(): string` becomes `fun f(): String? =
          // null`. Returning here also guards the next line, which reads the annotation and may do
          // so only when gives_value holds.
          if (!gives_value) return punct(" {}");
          // `never` is already written "Any?" by the keyword table, and an optional type has
          // printed its own mark, so neither takes another.
          const bool nullable = is_optional_type(**s.type_ann) || (kw && kw->kind == TsKeywordKind::TsNeverKeyword);
          if (!nullable) punct("?");
          punct(" = null");
        }
        return;
      }
      case TsInterfaceMemberKind::TsIndexSignature: return emit_ts_index_signature(m.as<TsIndexSignature>());
    }
    return;
  };
  // The braces around the members belong to the callers, a type literal and an interface body,
  // which share this printer and so its pairing of accessors.
  return emit_list(owner, members.data(), members.size(), true, lf::MultiLineIndented, print,
                   [](const TsInterfaceMember& m) { return span_of(m); });
}

void KotlinEmitter::emit_ts_interface_body(const TsInterfaceBody& body) {
  leading_comments(body.span.lo, false);
  punct("{");
  emit_ts_type_members(body.span, body.body);
  return punct("}");
}

void KotlinEmitter::emit_ts_index_signature(const TsIndexSignature& s) {
  leading_comments(s.span.lo, false);
  punct("[");
  emit_ts_fn_params(s.span, s.params);
  punct("]");
  if (s.type_ann) {
    punct(by_minify(":", ": "));
    emit_ts_type_ann(**s.type_ann);
  }
}

void KotlinEmitter::emit_ts_type_param(const TsTypeParam& p) {
  leading_comments(p.span.lo, false);
  // This is state of the emitter, set outside this method: every type parameter printed while it
  // is on gets the word, so whoever sets it has to reset it before other declarations are printed.
  if (reified_type_params) {
    punct("reified ");
  }
  if (p.is_const) {
    keyword("const ");
  }
  if (p.is_in) {
    keyword("in ");
  }
  if (p.is_out) {
    keyword("out ");
  }
  emit_ident(p.name);
  // The constraint becomes a Kotlin upper bound: `T extends Foo` is written `T : Foo`. A default
  // type is not printed, as Kotlin type parameters cannot have one.
  if (p.constraint) {
    keyword(" : ");
    emit_ts_type(**p.constraint);
  }
}

void KotlinEmitter::emit_ts_type_param_list(SourceSpan owner, const List<TsTypeParam>& params) {
  return emit_list(owner, params.data(), params.size(), true, lf::TypeArguments,
                   [&](const TsTypeParam& p) { return emit_ts_type_param(p); },
                   [](const TsTypeParam& p) { return p.span; });
}

void KotlinEmitter::emit_ts_type_param_decl(const TsTypeParamDecl& d) {
  leading_comments(d.span.lo, false);
  punct("<");
  emit_ts_type_param_list(d.span, d.params);
  return punct(">");
}

void KotlinEmitter::emit_ts_type_args(const TsTypeParamInstantiation& a) {
  leading_comments(a.span.lo, false);
  punct("<");
  // Uses the plain type list, so an `unknown` argument is "Any?" here, whereas the arguments of a
  // type reference may become "*".
  emit_ts_type_list(a.span, a.params, lf::TypeArguments);
  return punct(">");
}

void KotlinEmitter::emit_heritage_list(SourceSpan owner, const List<TsExprWithTypeArgs>& list) {
  return emit_list(owner, list.data(), list.size(), true, lf::HeritageClauses,
                   [&](const TsExprWithTypeArgs& h) -> void {
                     leading_comments(h.span.lo, false);
                     emit_expr(*h.expr);
                     if (h.type_args) {
                       leading_comments((*h.type_args)->span.lo, false);
                       punct("<");
                       // Kotlin allows no projection as a direct argument of a supertype, so
                       // `unknown` has to come out as "Any?" and not as a star.
                       emit_ts_type_list((*h.type_args)->span, (*h.type_args)->params, lf::TypeArguments);
                       punct(">");
                     }
                     return;
                   },
                   [](const TsExprWithTypeArgs& h) { return h.span; });
}

void KotlinEmitter::emit_ts_interface_decl(const TsInterfaceDecl& d) {
  leading_comments(d.span.lo, false);
  w_.write_keyword("interface", d.span);
  space();
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  if (!d.extends.empty()) {
    keyword(" : ");
    emit_heritage_list(d.span, d.extends);
  }
  opt_space();
  // Set only after the header is printed, so a `this` type in the body names this interface, while
  // one in the extends list still sees the outer state. The pointers lead into d itself, and the
  // old values are put back after the body so that an enclosing declaration finds its own again.
  const auto* saved_name = std::exchange(this_type_name, &d.id);
  const auto* saved_params = std::exchange(this_type_params, d.type_params ? &**d.type_params : nullptr);
  emit_ts_interface_body(d.body);
  this_type_name = saved_name;
  this_type_params = saved_params;
}

// A `this` type is written as the type of the class or interface it is in, with its type
// parameters as arguments (Box<T>'s `this` is Box<T>): a subclass's instance is one too, so what
// the source returns as `this` still fits. Outside a named class or interface there is no such
// type and the word is left as it is.
void KotlinEmitter::emit_this_type(const TsThisType& t) {
  if (!this_type_name) return w_.write_keyword("this", t.span);
  // The declared name is copied so that its span can be replaced: the printed name then points at
  // the `this` in the source and not at the declaration. The parameter names below are copied for
  // the same reason.
  Ident name = *this_type_name;
  name.span = t.span;
  emit_ident(name);
  // The pointer is null for a declaration without type parameters; the bare name is then the whole
  // type.
  if (!this_type_params || this_type_params->params.empty()) return;
  punct("<");
  for (size_t i = 0; i < this_type_params->params.size(); ++i) {
    if (i) punct(", ");
    Ident param = this_type_params->params[i].name;
    param.span = t.span;
    emit_ident(param);
  }
  punct(">");
}

void KotlinEmitter::emit_ts_ns_body(const TsNamespaceContent& body) {
  if (comments_) leading_comments(span_of(body).lo, false);
  punct("{");
  w_.increase_indent();
  // Only a block body can be printed. The dotted form, whose body is another namespace
  // declaration, stops here, so the cast on the next line finds a TsModuleBlock.
  if (body.is<TsNamespaceDecl>()) internal_error("not implemented: emit_ts_ns_decl");
  const auto& block = body.as<TsModuleBlock>();
  emit_list(block.span, block.body.data(), block.body.size(), true, lf::SourceFileItems,
            [&](const ModuleItem& item) { return module_item(item); },
            [](const ModuleItem& item) { return span_of(item); });
  leading_comments(block.span.lo, false);
  w_.decrease_indent();
  return punct("}");
}

void KotlinEmitter::emit_ts_module_ref(const TsModuleReference& r) {
  // An external module is written as require("name"), with its string going through the normal
  // literal printer; any other reference is a possibly dotted name.
  if (const auto* ext = r.get_if<TsExternalModuleRef>()) {
    leading_comments(ext->span.lo, false);
    keyword("require");
    punct("(");
    emit_str_lit(ext->expr);
    return punct(")");
  }
  const auto& n = r.as<TsEntityName>();
  if (comments_) leading_comments(span_of(n).lo, false);
  return emit_ts_entity_name(n);
}

void KotlinEmitter::emit_ts_import_type(const TsImportType& t) {
  leading_comments(t.span.lo, false);
  keyword("import");
  return SharedForms::import_type_rest(*this, t);
}

void KotlinEmitter::emit_ts_type_query_target(const TsQueryTarget& t) {
  // The target of `typeof` is either an import type, which writes its own leading comments, or an
  // entity name, whose comments are written here first.
  if (const auto* imp = t.get_if<TsImportType>()) return emit_ts_import_type(*imp);
  const auto& n = t.as<TsEntityName>();
  if (comments_) leading_comments(span_of(n).lo, false);
  return emit_ts_entity_name(n);
}

// Keeps the TypeScript form `export = expr`, since Kotlin has no statement that matches it.
void KotlinEmitter::emit_ts_export_assignment(const TsExportAssignment& a) {
  leading_comments(a.span.lo, false);
  keyword("export");
  punct(by_minify("=", " = "));
  return emit_expr(*a.expr);
}

}  // namespace zek::codegen::kotlin
