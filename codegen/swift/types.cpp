// Types, type parameters and arguments, and interfaces printed as protocols.
#include <fmt/format.h>

#include <array>
#include <unordered_map>
#include <vector>

#include "ast/span.h"
#include "ast/equality.h"
#include "codegen/swift/emitter.h"
#include "codegen/text_word.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

// True only when the type itself is that keyword: an alias, a parenthesized keyword or a union
// holding it does not count, since nothing is unwrapped or resolved here.
bool is_keyword(const TsType& t, TsKeywordKind kind) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == kind;
}

// Several source keywords share one Swift type, so the text cannot be mapped back to its kind:
// any, unknown and object are all "Any", while undefined, null and never are all "Any?". Being
// constexpr lets the word table below be filled from this function at compile time, so both ways
// of printing a keyword draw on the same text.
constexpr std::string_view keyword_type_text(TsKeywordKind kind) {
  switch (kind) {
    case TsKeywordKind::TsAnyKeyword:
    case TsKeywordKind::TsUnknownKeyword:
    case TsKeywordKind::TsObjectKeyword: return "Any";
    case TsKeywordKind::TsNumberKeyword: return "NSNumber";
    case TsKeywordKind::TsBooleanKeyword: return "Bool";
    case TsKeywordKind::TsBigIntKeyword: return "bigint";
    case TsKeywordKind::TsStringKeyword: return "String";
    // A symbol is an instance of the runtime's ZEKSymbol, as `Symbol(...)` makes one.
    case TsKeywordKind::TsSymbolKeyword: return "ZEKSymbol";
    case TsKeywordKind::TsVoidKeyword: return "Void";
    // Swift names no type of the absent value alone: the optional of anything holds it.
    case TsKeywordKind::TsUndefinedKeyword:
    case TsKeywordKind::TsNullKeyword: return "Any?";
    case TsKeywordKind::TsNeverKeyword: return "Any?";
    case TsKeywordKind::TsIntrinsicKeyword: return "intrinsic";
  }
  // Reached only by a value outside the cases above. The table below casts every index up to the
  // last one into a kind, so a gap in the enumerator values would get this text.
  return "Any";
}

// Each keyword type's text in a word, by discriminant, for a write in one store.
constexpr auto kKeywordWords = [] {
  // The size rests on TsIntrinsicKeyword having the highest value in the enum. A kind placed after
  // it would be indexed past the end of the array in emit_ts_keyword_type.
  std::array<TextWord, size_t(TsKeywordKind::TsIntrinsicKeyword) + 1> out{};
  for (size_t i = 0; i < out.size(); ++i) out[i] = text_word(keyword_type_text(static_cast<TsKeywordKind>(i)));
  return out;
}();

// The sign in front of a mapped type's `readonly` or `?`. Plus gives "+readonly" and Minus
// "-readonly", while True is the bare modifier and adds no sign, so the caller still writes the
// word itself. A modifier that is absent altogether never gets here, because callers test the
// optional first.
std::string_view mapped_modifier_prefix(MappedTypeModifier m) {
  switch (m) {
    case MappedTypeModifier::Plus: return "+";
    case MappedTypeModifier::Minus: return "-";
    case MappedTypeModifier::True: break;
  }
  return "";
}

}  // namespace

// Without a comment store the commonest kinds go to their printers with nothing to do
// afterwards, so this step keeps no frame of its own.
void SwiftEmitter::emit_ts_type(const TsType& t) {
  // Element types, type arguments and the branches of a conditional come back through this
  // function, so checking the depth here covers each of those levels of nesting, on the short path
  // as well as the long one.
  guard_depth(t);
  if (!comments_) [[likely]] {
    switch (t.kind()) {
      case TsTypeKind::TsKeywordType: return emit_ts_keyword_type(t.as<TsKeywordType>());
      case TsTypeKind::TsTypeRef: return emit_ts_type_ref(t.as<TsTypeRef>());
      default: break;
    }
  }
  return emit_ts_type_any(t);
}

// Handles every kind, including the two that emit_ts_type sends off early, because with a comment
// store those two arrive here as well. Each case prints its text and returns, and nested types go
// back through emit_ts_type rather than straight to this function, which keeps the depth check in
// force.
void SwiftEmitter::emit_ts_type_any(const TsType& t) {
  // Comments come before any text of the type. This is the step the short path in emit_ts_type
  // leaves out, which it may do only because it runs without a comment store.
  leading_comments(span_of(t).lo, false);
  switch (t.kind()) {
    case TsTypeKind::TsKeywordType: return emit_ts_keyword_type(t.as<TsKeywordType>());
    // The type of `this`: Swift's dynamic `Self` (`self` is the value).
    case TsTypeKind::TsThisType: return w_.write_keyword("Self", t.as<TsThisType>().span);
    case TsTypeKind::TsFnOrConstructorType: {
      const auto& f = t.as<TsFnOrConstructorType>();
      // The type is either a function or a constructor type, so once the first test fails the `as`
      // on the second alternative holds.
      if (const auto* fn = f.get_if<TsFnType>()) return emit_ts_fn_type(*fn);
      return emit_ts_constructor_type(f.as<TsConstructorType>());
    }
    case TsTypeKind::TsTypeRef: return emit_ts_type_ref(t.as<TsTypeRef>());
    case TsTypeKind::TsTypeQuery: {
      const auto& q = t.as<TsTypeQuery>();
      keyword("typeof");
      space();
      if (const auto* imp = q.expr_name.get_if<TsImportType>()) return emit_ts_import_type(*imp);
      return emit_ts_entity_name(q.expr_name.as<TsEntityName>());
    }
    case TsTypeKind::TsTypeLit: {
      const auto& l = t.as<TsTypeLit>();
      punct("{");
      emit_ts_type_elements(l.span, l.members);
      return punct("}");
    }
    case TsTypeKind::TsArrayType: {
      const auto& a = t.as<TsArrayType>();
      // Picks the spelling of an array: an element type of String gives "ZEKArray<String>" when
      // zek_array() holds and "[String]" otherwise. The tuple case below makes the same choice,
      // and the two have to agree because a source tuple is printed as an array.
      if (zek_array()) {
        punct("ZEKArray<");
        emit_ts_type(*a.elem_type);
        return punct(">");
      }
      punct("[");
      emit_ts_type(*a.elem_type);
      return punct("]");
    }
    case TsTypeKind::TsTupleType: {
      // A tuple of the source is an array: Swift's tuples are no arrays. Its elements' one type,
      // or Any where they differ.
      const auto& tu = t.as<TsTupleType>();
      // Stays set only while every element type equals the first; a null means "Any". So [string,
      // string] prints as "[String]", [string, number] as "[Any]", and an empty tuple also as
      // "[Any]", as it has no first element. Spans are ignored in the comparison because two
      // mentions of the same type stand at different places in the source.
      const TsType* one = tu.elem_types.empty() ? nullptr : tu.elem_types[0].ty.get();
      for (const auto& e : tu.elem_types)
        if (one && !ast::equals_ignoring_spans(*one, *e.ty)) one = nullptr;
      punct(zek_array() ? "ZEKArray<" : "[");
      if (one) emit_ts_type(*one);
      else w_.write_keyword("Any", tu.span);
      // The closing text must follow the same test as the opening one above, or the brackets would
      // not match.
      return punct(zek_array() ? ">" : "]");
    }
    case TsTypeKind::TsOptionalType: {
      const auto& o = t.as<TsOptionalType>();
      emit_ts_type(*o.type_ann);
      // Outside pure Swift an optional boolean is printed as plain "Bool", with no question mark.
      // Any other wrapped type gets its mark: an optional string is "String?" in either mode. The
      // test looks at the directly wrapped type alone.
      if (!config_.is_pure_swift && is_keyword(*o.type_ann, TsKeywordKind::TsBooleanKeyword)) return;
      return punct("?");
    }
    case TsTypeKind::TsRestType: {
      punct("...");
      return emit_ts_type(*t.as<TsRestType>().type_ann);
    }
    case TsTypeKind::TsUnionOrIntersectionType: {
      const auto& ui = t.as<TsUnionOrIntersectionType>();
      // Unions and intersections differ only in the list format, which supplies the bar or the
      // ampersand between the members.
      if (const auto* u = ui.get_if<TsUnionType>())
        return emit_ts_type_list(u->span, u->types, lf::BarDelimited | lf::SpaceBetweenSiblings);
      const auto& i = ui.as<TsIntersectionType>();
      return emit_ts_type_list(i.span, i.types, lf::AmpersandDelimited | lf::SpaceBetweenSiblings);
    }
    case TsTypeKind::TsConditionalType: {
      const auto& c = t.as<TsConditionalType>();
      emit_ts_type(*c.check_type);
      space();
      keyword("extends");
      space();
      emit_ts_type(*c.extends_type);
      space();
      punct("?");
      space();
      emit_ts_type(*c.true_type);
      space();
      punct(":");
      space();
      return emit_ts_type(*c.false_type);
    }
    case TsTypeKind::TsInferType: {
      keyword("infer");
      space();
      return emit_ts_type_param(t.as<TsInferType>().type_param);
    }
    case TsTypeKind::TsParenthesizedType: return print_ts_paren_type(t.as<TsParenthesizedType>());
    case TsTypeKind::TsTypeOperator: return print_ts_type_operator(t.as<TsTypeOperator>());
    case TsTypeKind::TsIndexedAccessType: return print_ts_indexed_access(t.as<TsIndexedAccessType>());
    case TsTypeKind::TsMappedType: return emit_ts_mapped_type(t.as<TsMappedType>());
    case TsTypeKind::TsLitType: return emit_ts_lit_type(t.as<TsLitType>());
    case TsTypeKind::TsTypePredicate: {
      const auto& p = t.as<TsTypePredicate>();
      // The pieces are independent: `asserts x is T` prints both words, `x is T` only the second
      // and `asserts x` only the first, with no type after it.
      if (p.asserts) {
        keyword("asserts");
        space();
      }
      // The parameter is a name or `this`. Here `this` stands for the value, so it becomes "self",
      // unlike the type `this`, which prints as "Self".
      if (const auto* id = p.param_name.get_if<Ident>()) emit_ident(*id);
      else w_.write_keyword("self", p.param_name.as<TsThisType>().span);
      if (p.type_ann) {
        space();
        keyword("is");
        space();
        emit_ts_type_ann(**p.type_ann);
      }
      return;
    }
    case TsTypeKind::TsImportType: return emit_ts_import_type(t.as<TsImportType>());
  }
}

// Mostly a word within a line: one store with its points, in a step that keeps no frame; the
// rest goes out of line.
void SwiftEmitter::emit_ts_keyword_type(const TsKeywordType& k) {
  // The index is in range because the table has an entry for each value up to the last kind.
  const TextWord& word = kKeywordWords[static_cast<size_t>(k.kind)];
  // The span's two ends go along with the word so that the source positions are recorded in the
  // same call. An empty word or a refused write falls through to the step below, which prints the
  // same text from keyword_type_text; nothing may be written before that point, or the text would
  // come out twice.
  if (word.size != 0 && w_.write_word_between(k.span.lo, word.bytes, word.size, k.span.hi)) [[likely]] return;
  return emit_ts_keyword_type_text(k);
}

void SwiftEmitter::emit_ts_keyword_type_text(const TsKeywordType& k) {
  return w_.write_keyword(keyword_type_text(k.kind), k.span);
}

void SwiftEmitter::emit_ts_type_ref(const TsTypeRef& r) {
  if (const auto* id = r.type_name.get_if<Ident>()) {
    // Swift's existential and opaque types: SwiftExistentialType<K, T> prints "any T" for a
    // keyword type K, else K and T.
    if (id->sym.str() == "SwiftExistentialType") {
      // Without arguments the marker prints nothing at all. One argument prints as that type
      // alone, and with two or more only the first two are used: SwiftExistentialType<any, P>
      // gives "any P", since the keyword only signals the form, and SwiftExistentialType<some, P>
      // gives "some P".
      if (!r.type_params) return;
      const auto& args = (*r.type_params)->params;
      if (args.empty()) return;
      if (args.size() == 1) return emit_ts_type(*args[0]);
      if (args[0]->is<TsKeywordType>()) keyword("any");
      else emit_ts_type(*args[0]);
      space();
      return emit_ts_type(*args[1]);
    }
    emit_name(*id);
  } else {
    emit_ts_entity_name(r.type_name);
  }
  // The arguments follow either form of name, simple or dotted. The existential form above has
  // already returned by now, so its arguments are not printed a second time.
  if (r.type_params) {
    punct("<");
    emit_ts_type_list(r.span, (*r.type_params)->params, lf::TypeArguments);
    punct(">");
  }
}

// The shared loop for type arguments, unions and intersections: the caller writes any brackets and
// `format` decides the separators. `parent` is the span of the construct that holds the list, and
// the second lambda gives the list printer each item's own span.
void SwiftEmitter::emit_ts_type_list(SourceSpan parent, const List<Box<TsType>>& types, uint32_t format) {
  return emit_list(parent, types.data(), types.size(), true, format,
                   [&](const Box<TsType>& t) { return emit_ts_type(*t); },
                   [](const Box<TsType>& t) { return span_of(*t); });
}

void SwiftEmitter::emit_ts_type_args(const TsTypeParamInstantiation& args) {
  leading_comments(args.span.lo, false);
  punct("<");
  emit_ts_type_list(args.span, args.params, lf::TypeArguments);
  return punct(">");
}

// The angle brackets are written here and not by the list format, so a caller must test for a
// declaration first.
void SwiftEmitter::emit_ts_type_param_decl(const TsTypeParamDecl& d) {
  leading_comments(d.span.lo, false);
  punct("<");
  emit_list(d.span, d.params.data(), d.params.size(), true, lf::TypeArguments,
            [&](const TsTypeParam& p) { return emit_ts_type_param(p); },
            [](const TsTypeParam& p) { return p.span; });
  return punct(">");
}

// Swift's generic parameters take no default type and no `const`, `in` or `out` mark: those
// steer the source's type checking alone, and go.
void SwiftEmitter::emit_ts_type_param(const TsTypeParam& p) {
  leading_comments(p.span.lo, false);
  emit_name(p.name);
  // A constraint follows the name after a colon, as in "T : Base", where the source says `T
  // extends Base`. The same text serves generic parameter lists, the associated types of a
  // protocol and `infer`.
  if (p.constraint) {
    space();
    punct(":");
    space();
    emit_ts_type(**p.constraint);
  }
}

void SwiftEmitter::emit_ts_entity_name(const TsEntityName& n) {
  if (const auto* id = n.get_if<Ident>()) return emit_name(*id);
  // A dotted name nests to the left: the parts from the root, in a loop.
  std::vector<const TsQualifiedName*> parts;
  // For A.B.C the outer node holds C on its right and A.B on its left. The walk collects the nodes
  // of C and then B and stops at the identifier A, so the loop below runs backwards to print A,
  // then .B, then .C. Working in a loop keeps a long dotted name from using up the call stack.
  const TsEntityName* cur = &n;
  while (const auto* q = cur->get_if<Box<TsQualifiedName>>()) {
    parts.push_back(q->get());
    cur = &(*q)->left;
  }
  leading_comments(span_of(*cur).lo, false);
  emit_name(cur->as<Ident>());
  for (size_t i = parts.size(); i-- > 0;) {
    punct(".");
    // Only the root is written with emit_name; a part after a dot names a member and goes through
    // emit_ident, as member keys do.
    emit_ident(parts[i]->right);
  }
}

void SwiftEmitter::emit_ts_fn_type(const TsFnType& t) {
  if (t.type_params) emit_ts_type_param_decl(**t.type_params);
  punct("(");
  emit_fn_type_params(t.span, t.params);
  punct(")");
  opt_space();
  punct("->");
  opt_space();
  // The return type is dereferenced without a test, so a function type must carry one; the
  // constructor type below relies on the same.
  return emit_ts_type_ann(*t.type_ann);
}

void SwiftEmitter::emit_ts_constructor_type(const TsConstructorType& t) {
  keyword("new");
  if (t.type_params) {
    space();
    emit_ts_type_param_decl(**t.type_params);
  }
  punct("(");
  emit_fn_type_params(t.span, t.params);
  punct(")");
  opt_space();
  punct("=>");
  opt_space();
  return emit_ts_type_ann(*t.type_ann);
}

void SwiftEmitter::emit_ts_lit_type(const TsLitType& t) {
  switch (t.lit.kind()) {
    case TsLitKindKind::Number: return emit_num_lit(t.lit.as<Number>());
    case TsLitKindKind::Str: return emit_str_lit(t.lit.as<Str>());
    case TsLitKindKind::Bool: {
      const auto& b = t.lit.as<Bool>();
      return w_.write_keyword(b.value ? "true" : "false", b.span);
    }
    case TsLitKindKind::BigInt: return emit_big_int_lit(t.lit.as<BigInt>());
    case TsLitKindKind::Tpl: return emit_ts_tpl_lit_type(t.lit.as<TsTplLitType>());
  }
}

void SwiftEmitter::emit_ts_tpl_lit_type(const TsTplLitType& t) {
  punct("\"\"\"");
  line();
  // The parts in source order: a text part, then the type after it.
  for (size_t i = 0; i < t.quasis.size(); ++i) {
    emit_tpl_element(t.quasis[i]);
    // Text parts and types alternate, starting and ending with text, so there is one type fewer
    // than there are text parts. For two texts around one type, index 0 prints the text and the
    // type, and index 1 the last text alone.
    if (i < t.types.size()) {
      punct("${");
      emit_ts_type(*t.types[i]);
      punct("}");
    }
  }
  line();
  // Swift strips the indentation of the closing quotes from every line of a multi-line literal and
  // rejects a line indented less than they are. Putting the quotes at column zero means nothing is
  // stripped from the text. The level is saved first and restored afterwards, so that what follows
  // keeps its indentation.
  const uint32_t level = writer_->get_indent();
  (void)writer_->set_indent(0);
  punct("\"\"\"");
  (void)writer_->set_indent(level);
}

void SwiftEmitter::emit_ts_mapped_type(const TsMappedType& t) {
  punct("{");
  line();
  w_.increase_indent();
  if (t.readonly) {
    punct(mapped_modifier_prefix(*t.readonly));
    keyword("readonly");
    space();
  }
  punct("[");
  emit_ident(t.type_param.name);
  if (t.type_param.constraint) {
    space();
    keyword("in");
    space();
  }
  if (t.type_param.default_) {
    opt_space();
    punct("=");
    opt_space();
    emit_ts_type(**t.type_param.default_);
  }
  if (t.type_param.constraint) emit_ts_type(**t.type_param.constraint);
  punct("]");
  if (t.optional) {
    punct(mapped_modifier_prefix(*t.optional));
    punct("?");
  }
  punct(":");
  space();
  if (t.type_ann) emit_ts_type(**t.type_ann);
  line();
  w_.decrease_indent();
  return punct("}");
}

// Only the keyword is written here, with the span of the whole import type; the shared form prints
// the remainder through this same emitter.
void SwiftEmitter::emit_ts_import_type(const TsImportType& t) {
  w_.write_keyword("import", t.span);
  return SharedForms::import_type_rest(*this, t);
}

// ---- protocols and type members

void SwiftEmitter::emit_ts_protocol(const TsInterfaceDecl& d) {
  leading_comments(d.span.lo, false);
  // The flag stays on for the whole protocol and changes how members are printed: accessors are
  // paired, properties get their access clause and literal keys must be identifiers. A type
  // literal nested in a member is printed while it is on, so it follows those rules too.
  FlagScope protocol(in_protocol, true);
  // Extending JSExport puts "@objc" on a line of its own, which must come before the access
  // modifier and the keyword. Only a plain identifier counts, not a dotted name ending in it, and
  // the loop stops at the first match so the attribute is written once.
  for (const auto& h : d.extends) {
    if (const auto* id = h.expr->get_if<Ident>(); id && id->sym.str() == "JSExport") {
      punct("@objc");
      line();
      break;
    }
  }
  emit_plugin_public();
  keyword("protocol");
  space();
  emit_name(d.id);
  if (!d.extends.empty()) {
    space();
    punct(":");
    space();
    emit_ts_heritage_list(d.span, d.extends);
  }
  opt_space();
  leading_comments(d.body.span.lo, false);
  punct("{");
  // Type parameters become associated types at the top of the body, ahead of the members that use
  // them: `interface Box<T extends Base>` gives "associatedtype T : Base" inside the braces and no
  // angle brackets after the name.
  if (d.type_params) {
    leading_comments((*d.type_params)->span.lo, false);
    for (const auto& p : (*d.type_params)->params) {
      line();
      w_.increase_indent();
      keyword("associatedtype");
      space();
      emit_ts_type_param(p);
      w_.decrease_indent();
    }
  }
  emit_ts_type_elements(d.body.span, d.body.body);
  return punct("}");
}

void SwiftEmitter::emit_ts_heritage_list(SourceSpan parent, const List<TsExprWithTypeArgs>& list) {
  return emit_list(parent, list.data(), list.size(), true, lf::CommaList,
                   [&](const TsExprWithTypeArgs& h) {
                     leading_comments(h.span.lo, false);
                     emit_expr(*h.expr);
                     if (h.type_args) {
                       leading_comments((*h.type_args)->span.lo, false);
                       punct("<");
                       emit_ts_type_list((*h.type_args)->span, (*h.type_args)->params, lf::TypeArguments);
                       punct(">");
                     }
                   },
                   [](const TsExprWithTypeArgs& h) { return h.span; });
}

namespace {

// A missing annotation counts as not optional. Callers use this to avoid a doubled mark: an
// optional member whose type is already optional gets no second question mark.
bool is_optional_type(const TsTypeAnn* ann) { return ann && ann->type_ann->is<TsOptionalType>(); }

// The name a getter or setter signature declares, for finding its partner: an identifier or a
// string key; a computed key is known only when the program runs, so it pairs with nothing.
std::optional<std::string_view> accessor_name(const Expr& key, bool computed) {
  if (computed) return std::nullopt;
  // Identifier and string keys yield the same plain text, so `get a()` pairs with `set "a"(v)`.
  if (const auto* id = key.get_if<Ident>()) return id->sym.str();
  // A literal that is not a string, such as a number, gives no name, so an accessor with such a
  // key is never paired.
  const auto* lit = key.get_if<Lit>();
  if (const auto* str = lit ? lit->get_if<Str>() : nullptr) return str->value.str();
  return std::nullopt;
}

// A member that is neither a getter nor a setter gives no name, which is how the pairing loop
// tells it to pass straight through.
std::optional<std::string_view> accessor_name(const TsInterfaceMember& m) {
  if (const auto* g = m.get_if<TsGetterSignature>()) return accessor_name(*g->key, g->computed);
  if (const auto* s = m.get_if<TsSetterSignature>()) return accessor_name(*s->key, s->computed);
  return std::nullopt;
}

// A protocol member as printed: a getter and a setter signature of one name print as one
// property, at the place of whichever comes first, so that one carries its partner.
struct ProtocolMember {
  // The member that came first in the source. It fixes the place of the printed property and is
  // the one whose span the list printer sees.
  const TsInterfaceMember* member;
  // The other half of a getter and setter pair, or null while none has been found and for every
  // member that is not an accessor.
  const TsInterfaceMember* partner;
};

}  // namespace

void SwiftEmitter::emit_ts_type_elements(SourceSpan parent, const List<TsInterfaceMember>& members) {
  if (!in_protocol)
    return emit_list(parent, members.data(), members.size(), true, lf::MultiLineIndented,
                     [&](const TsInterfaceMember& m) { return emit_ts_type_element(m); },
                     [](const TsInterfaceMember& m) { return span_of(m); });
  // Both this list and the maps refer to the caller's members without copying them, so `members`
  // must stay unchanged until the list has been printed.
  std::vector<ProtocolMember> printed;
  printed.reserve(members.size());
  // The getters and the setters still without a partner, by name, as places in `printed`; only
  // looked up, so their order never reaches the output.
  std::unordered_map<std::string_view, size_t> lone_getters;
  std::unordered_map<std::string_view, size_t> lone_setters;
  for (const auto& m : members) {
    // An accessor looks for a waiting partner of the opposite kind. For `get a, b, set a`, the
    // getter is entered at place 0, b takes place 1, and the setter finds place 0, becomes its
    // partner and adds no entry, so two members are printed.
    if (const std::optional<std::string_view> name = accessor_name(m)) {
      const bool is_getter = m.is<TsGetterSignature>();
      auto& partners = is_getter ? lone_setters : lone_getters;
      if (const auto lone = partners.find(*name); lone != partners.end()) {
        printed[lone->second].partner = &m;
        // A matched partner is taken out so that it cannot be paired again. A second setter of
        // that name then waits for a getter of its own and stands as a separate entry.
        partners.erase(lone);
        continue;
      }
      (is_getter ? lone_getters : lone_setters).try_emplace(*name, printed.size());
    }
    printed.push_back({&m, nullptr});
  }
  return emit_list(parent, printed.data(), printed.size(), true, lf::MultiLineIndented,
                   [&](const ProtocolMember& p) {
                     const auto* g = p.member->get_if<TsGetterSignature>();
                     const auto* s = p.member->get_if<TsSetterSignature>();
                     if (!g && !s) return emit_ts_type_element(*p.member);
                     if (p.partner) {
                       // A pair has two sets of comments. Those of the first member are printed
                       // here and those of the partner by emit_protocol_accessors, which is handed
                       // the partner's position, so both appear above the one property in source
                       // order.
                       leading_comments(span_of(*p.member).lo, false);
                       if (!g) g = p.partner->get_if<TsGetterSignature>();
                       if (!s) s = p.partner->get_if<TsSetterSignature>();
                     }
                     return emit_protocol_accessors(g, s, span_of(p.partner ? *p.partner : *p.member).lo);
                   },
                   [](const ProtocolMember& p) { return span_of(*p.member); });
}

// Swift declares what a protocol asks to read and write as a property: a getter signature with
// its setter is `var name: Type { get set }`, a getter alone `{ get }`. Swift has no property
// that can only be set, and a property requirement must say its type.
void SwiftEmitter::emit_protocol_accessors(const TsGetterSignature* g, const TsSetterSignature* s,
                                           SourcePos comments_at) {
  leading_comments(comments_at, false);
  // At least one of the two signatures must be given. The key is taken from the getter when there
  // is one, because the setter's may be spelled differently, as a string against an identifier.
  const Expr& key = g ? *g->key : *s->key;
  const bool computed = g ? g->computed : s->computed;
  const std::optional<std::string_view> name = accessor_name(key, computed);
  const std::string label = name ? fmt::format("`{}`", *name) : std::string("with a computed name");
  if (!g)
    refuse(fmt::format("the setter signature {} has no getter: a property that can only be set cannot be written "
                       "as Swift; declare its getter too",
                       label),
           s->span.lo);
  // The type comes from the getter's return type and, failing that, from the setter's parameter:
  // `get a()` with `set a(v: string)` is still a String property. This point needs a getter, so
  // the refusal above must not return; the same holds for the missing type below.
  const TsTypeAnn* ann = g->type_ann ? g->type_ann->get() : nullptr;
  if (!ann && s) {
    if (const auto* param = s->param.get_if<BindingIdent>(); param && param->type_ann) ann = param->type_ann->get();
  }
  if (!ann)
    refuse(fmt::format("the getter signature {} needs a type to be written as Swift; give its return type", label),
           g->span.lo);
  keyword("var");
  space();
  emit_protocol_property_name(key, computed, ann);
  punct(":");
  opt_space();
  emit_ts_type_ann(*ann);
  // Either half being optional makes the whole property optional, unless the type already carries
  // its own mark.
  if ((g->optional || (s && s->optional)) && !is_optional_type(ann)) punct("?");
  return punct(s ? " { get set }" : " { get }");
}

// Writes the name in one of three ways: a name reserved for members in backquotes, a string key as
// the identifier it spells, and anything else through emit_ts_signature_key. The annotation is
// passed on because the test for reserved names takes it into account.
void SwiftEmitter::emit_protocol_property_name(const Expr& key, bool computed, const TsTypeAnn* ann) {
  const std::optional<Ident> named = protocol_member_name(key, computed);
  // `id` may point into `named`, so it is good only as long as that local lives. It is null for a
  // computed key, whose identifier is an expression to evaluate and not the member's name, so it
  // must never be quoted.
  const auto* id = named ? &*named : computed ? nullptr : key.get_if<Ident>();
  if (id && is_reserved_member_name(*id, ann)) {
    punct("`");
    emit_ident(*id);
    return punct("`");
  }
  if (named) return emit_ident(*named);
  return emit_ts_signature_key(key, computed);
}

void SwiftEmitter::emit_ts_signature_key(const Expr& key, bool computed) {
  if (computed) {
    punct("[");
    emit_expr(key);
    return punct("]");
  }
  // A key names a member, which takes backquotes by the member rules alone.
  if (const auto* id = key.get_if<Ident>()) return emit_ident(*id);
  return emit_expr(key);
}

// A protocol declares its members under identifiers, as a class does: a literal key that is one
// is that name, any other stops the print.
std::optional<Ident> SwiftEmitter::protocol_member_name(const Expr& key, bool computed) const {
  // An empty result means the key is to be used as it is: outside a protocol, for a computed key
  // and for a plain identifier. Within a protocol "title" becomes the name title, while
  // "first-name" and a number key are refused. The line after the refusal dereferences the text,
  // so the refusal must not return.
  if (!in_protocol || computed || key.is<Ident>()) return std::nullopt;
  const auto* lit = key.get_if<Lit>();
  const auto* text = lit ? lit->get_if<Str>() : nullptr;
  if (!text || !utils::is_identifier_name(text->value.str())) refuse_literal_member_name("a protocol member", span_of(key).lo);
  return Ident{text->span, text->value, false};
}

// Prints one member without its separator, which the list printer adds. The getter and setter
// cases here serve members outside a protocol; within one, emit_ts_type_elements sends accessors
// to emit_protocol_accessors instead.
void SwiftEmitter::emit_ts_type_element(const TsInterfaceMember& m) {
  guard_depth(m);
  switch (m.kind()) {
    case TsInterfaceMemberKind::TsPropertySignature: {
      const auto& p = m.as<TsPropertySignature>();
      leading_comments(p.span.lo, false);
      keyword("var");
      space();
      const TsTypeAnn* ann = p.type_ann ? p.type_ann->get() : nullptr;
      emit_protocol_property_name(*p.key, p.computed, ann);
      if (p.type_params) emit_ts_type_param_decl(**p.type_params);
      if (ann) {
        punct(":");
        opt_space();
        emit_ts_type_ann(*ann);
        if (p.optional && !is_optional_type(ann)) punct("?");
      }
      if (p.init) {
        opt_space();
        punct("=");
        opt_space();
        emit_expr(**p.init);
      } else if (in_protocol) {
        // A property requirement in a Swift protocol must state its access: a readonly one prints
        // "{ get }" and any other "{ get set }". Outside a protocol, or after an initial value, no
        // such clause is written.
        punct(p.readonly ? " { get }" : " { get set }");
      }
      return;
    }
    case TsInterfaceMemberKind::TsMethodSignature: {
      const auto& s = m.as<TsMethodSignature>();
      leading_comments(s.span.lo, false);
      const TsTypeAnn* ann = s.type_ann ? s.type_ann->get() : nullptr;
      const std::optional<Ident> named = protocol_member_name(*s.key, s.computed);
      const auto* id = named ? &*named : s.computed ? nullptr : s.key->get_if<Ident>();
      // A method named init is a Swift initializer, which takes no `func` and must not be put in
      // backquotes, as that would make it an ordinary name. A string key "init" in a protocol
      // counts too, since `named` is looked at first.
      const bool is_init = id && id->sym.str() == "init";
      if (!is_init) {
        keyword("func");
        space();
      }
      if (id && !is_init && is_reserved_member_name(*id, ann)) {
        punct("`");
        emit_ident(*id);
        punct("`");
      } else if (named) {
        emit_ident(*named);
      } else {
        emit_ts_signature_key(*s.key, s.computed);
      }
      if (s.optional && !is_optional_type(ann)) punct("?");
      if (s.type_params) emit_ts_type_param_decl(**s.type_params);
      punct("(");
      emit_fn_type_params(s.span, s.params);
      punct(")");
      // A method returning void prints no arrow, because Swift reads a missing return type as
      // Void. Only the bare keyword is left out; any other annotation is written in full.
      if (ann && !(ann->type_ann->is<TsKeywordType>() &&
                   ann->type_ann->as<TsKeywordType>().kind == TsKeywordKind::TsVoidKeyword)) {
        opt_space();
        punct("->");
        opt_space();
        emit_ts_type_ann(*ann);
      }
      return;
    }
    case TsInterfaceMemberKind::TsGetterSignature: {
      const auto& g = m.as<TsGetterSignature>();
      leading_comments(g.span.lo, false);
      keyword("get");
      space();
      emit_ts_signature_key(*g.key, g.computed);
      punct("(");
      punct(")");
      if (g.type_ann) {
        punct(":");
        opt_space();
        emit_ts_type_ann(**g.type_ann);
      }
      return;
    }
    case TsInterfaceMemberKind::TsSetterSignature: {
      const auto& s = m.as<TsSetterSignature>();
      leading_comments(s.span.lo, false);
      keyword("set");
      space();
      emit_ts_signature_key(*s.key, s.computed);
      punct("(");
      // An underscore before the parameter name lets Swift callers pass the argument without a
      // label. It is left out when labels are to be kept.
      if (!keep_argument_labels) punct("_ ");
      emit_fn_type_param(s.param);
      return punct(")");
    }
    case TsInterfaceMemberKind::TsConstructSignatureDecl: {
      const auto& c = m.as<TsConstructSignatureDecl>();
      leading_comments(c.span.lo, false);
      keyword("new");
      if (c.type_params) {
        space();
        emit_ts_type_param_decl(**c.type_params);
      }
      punct("(");
      emit_fn_type_params(c.span, c.params);
      punct(")");
      if (c.type_ann) {
        punct(":");
        space();
        emit_ts_type_ann(**c.type_ann);
      }
      return;
    }
    case TsInterfaceMemberKind::TsCallSignatureDecl: {
      const auto& c = m.as<TsCallSignatureDecl>();
      leading_comments(c.span.lo, false);
      if (c.type_params) emit_ts_type_param_decl(**c.type_params);
      punct("(");
      emit_fn_type_params(c.span, c.params);
      punct(")");
      if (c.type_ann) {
        space();
        punct(":");
        space();
        emit_ts_type_ann(**c.type_ann);
      }
      return;
    }
    case TsInterfaceMemberKind::TsIndexSignature: return emit_ts_index_signature(m.as<TsIndexSignature>());
  }
}

void SwiftEmitter::emit_ts_index_signature(const TsIndexSignature& s) {
  leading_comments(s.span.lo, false);
  punct("[");
  emit_list(s.span, s.params.data(), s.params.size(), true, lf::CommaList,
            [&](const TsFnTypeParam& p) { return emit_fn_type_param(p); },
            [](const TsFnTypeParam& p) { return span_of(p); });
  punct("]");
  if (s.type_ann) {
    punct(":");
    opt_space();
    emit_ts_type_ann(**s.type_ann);
  }
}

void SwiftEmitter::emit_ts_namespace_body(const TsNamespaceContent& body) {
  // Only a plain block can be printed; a dotted name such as `A.B` nests a further declaration
  // here and stops the print. The `as` below relies on that refusal not returning.
  if (const auto* nested = body.get_if<TsNamespaceDecl>())
    refuse("not implemented: emit_ts_ns_decl (a dotted namespace name)", nested->span.lo);
  const auto& block = body.as<TsModuleBlock>();
  leading_comments(block.span.lo, false);
  punct("{");
  w_.increase_indent();
  emit_list(block.span, block.body.data(), block.body.size(), true, lf::MultiLine | lf::NoTrailingNewline,
            [&](const ModuleItem& item) { return module_item(item); },
            [](const ModuleItem& item) { return span_of(item); });
  // The list is told not to end its last line, so the break before the closing brace is made here,
  // and minified output goes without it.
  if (!config_.minify) line();
  // Comments at the end of the block are written before the indentation drops, so that they line
  // up with the body and not with the closing brace.
  leading_comments(block.span.hi, true);
  w_.decrease_indent();
  return punct("}");
}

}  // namespace zek::codegen::swift
