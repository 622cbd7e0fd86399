// The syntax-tree JSON writer. One generic writer walks the node description: a struct is an
// object {"type": tag, then one key per field in field order}, a node enum is the object of its
// live variant (choice types never add a level), a list is an array, an absent optional is
// null. Keys are the camel case of the field names. The tables below hold only what that rule
// does not give: tags, irregular key spellings, and the fields whose keys are spliced into
// the holder's object instead of nesting.
//
// Speed: every fixed text (a tag, a key with its quotes, colon and leading comma, the start of
// a span) is a compile-time constant written with one copy, and the writer stores through a
// raw cursor that makes room once per text or value, not per byte.
//
// Depth: a left-leaning chain such as a long `a + b + c + ...` nests as deep as it is long.
// The writer recurses into children only up to a fixed number of nested objects; a node met
// deeper than that is not written but queued, and every frame on the way back queues its
// remaining work (keys, child values, closing brackets) behind it instead of writing it. The
// queue is a heap work list that the drain loop runs in order, each item from a fresh stack, so
// the stack stays bounded whatever the depth of the tree.
#include "records/tree_json/tree_json.h"
#include "common/json_writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/node_pool.h"
#include "ast/reflect.h"
#include "common/diagnostics.h"
#include "common/fresh_pages.h"
#include "records/result_buffers.h"
#include "records/result_text.h"
#include "records/results.h"

namespace zek::records {
namespace {

using namespace zek::ast;

// ============================================================ the irregular parts

// Tags. A node not listed here uses its name from the description; "" writes no "type" key.
template <typename T>
constexpr std::string_view kTag = NodeTraits<T>::name;
#define ZEK_JSON_TAG(Node, text) \
  template <>                    \
  constexpr std::string_view kTag<Node> = text;

ZEK_JSON_TAG(Ident, "Identifier")
ZEK_JSON_TAG(BindingIdent, "Identifier")
ZEK_JSON_TAG(Str, "StringLiteral")
ZEK_JSON_TAG(Bool, "BooleanLiteral")
ZEK_JSON_TAG(Null, "NullLiteral")
ZEK_JSON_TAG(Number, "NumericLiteral")
ZEK_JSON_TAG(BigInt, "BigIntLiteral")
ZEK_JSON_TAG(Regex, "RegExpLiteral")
ZEK_JSON_TAG(ExprOrSpread, "")
ZEK_JSON_TAG(ComputedPropName, "Computed")
ZEK_JSON_TAG(TplElement, "TemplateElement")
ZEK_JSON_TAG(ThisExpr, "ThisExpression")
ZEK_JSON_TAG(ArrayLit, "ArrayExpression")
ZEK_JSON_TAG(ObjectLit, "ObjectExpression")
ZEK_JSON_TAG(FnExpr, "FunctionExpression")
ZEK_JSON_TAG(UnaryExpr, "UnaryExpression")
ZEK_JSON_TAG(UpdateExpr, "UpdateExpression")
ZEK_JSON_TAG(BinExpr, "BinaryExpression")
ZEK_JSON_TAG(AssignExpr, "AssignmentExpression")
ZEK_JSON_TAG(MemberExpr, "MemberExpression")
ZEK_JSON_TAG(SuperPropExpr, "SuperPropExpression")
ZEK_JSON_TAG(CondExpr, "ConditionalExpression")
ZEK_JSON_TAG(CallExpr, "CallExpression")
ZEK_JSON_TAG(OptCall, "CallExpression")
ZEK_JSON_TAG(NewExpr, "NewExpression")
ZEK_JSON_TAG(SeqExpr, "SequenceExpression")
ZEK_JSON_TAG(Tpl, "TemplateLiteral")
ZEK_JSON_TAG(TsTplLitType, "TemplateLiteral")
ZEK_JSON_TAG(TaggedTpl, "TaggedTemplateExpression")
ZEK_JSON_TAG(ArrowExpr, "ArrowFunctionExpression")
ZEK_JSON_TAG(ClassExpr, "ClassExpression")
ZEK_JSON_TAG(YieldExpr, "YieldExpression")
ZEK_JSON_TAG(MetaPropExpr, "MetaProperty")
ZEK_JSON_TAG(AwaitExpr, "AwaitExpression")
ZEK_JSON_TAG(ParenExpr, "ParenthesisExpression")
ZEK_JSON_TAG(TsNonNullExpr, "TsNonNullExpression")
ZEK_JSON_TAG(TsAsExpr, "TsAsExpression")
ZEK_JSON_TAG(TsSatisfiesExpr, "TsSatisfiesExpression")
ZEK_JSON_TAG(OptChainExpr, "OptionalChainingExpression")
ZEK_JSON_TAG(JSXMemberExpr, "JSXMemberExpression")
ZEK_JSON_TAG(JSXEmptyExpr, "JSXEmptyExpression")
ZEK_JSON_TAG(JSXExprContainer, "JSXExpressionContainer")
ZEK_JSON_TAG(JSXAttr, "JSXAttribute")
ZEK_JSON_TAG(IfStmt, "IfStatement")  // also the dialect's if-expression
ZEK_JSON_TAG(BlockStmt, "BlockStatement")
ZEK_JSON_TAG(EmptyStmt, "EmptyStatement")  // also a lone ";" in a class body
ZEK_JSON_TAG(DebuggerStmt, "DebuggerStatement")
ZEK_JSON_TAG(WithStmt, "WithStatement")
ZEK_JSON_TAG(ReturnStmt, "ReturnStatement")
ZEK_JSON_TAG(LabeledStmt, "LabeledStatement")
ZEK_JSON_TAG(BreakStmt, "BreakStatement")
ZEK_JSON_TAG(ContinueStmt, "ContinueStatement")
ZEK_JSON_TAG(SwitchStmt, "SwitchStatement")
ZEK_JSON_TAG(ThrowStmt, "ThrowStatement")
ZEK_JSON_TAG(TryStmt, "TryStatement")
ZEK_JSON_TAG(WhileStmt, "WhileStatement")
ZEK_JSON_TAG(DoWhileStmt, "DoWhileStatement")
ZEK_JSON_TAG(ForStmt, "ForStatement")
ZEK_JSON_TAG(ForInStmt, "ForInStatement")
ZEK_JSON_TAG(ForOfStmt, "ForOfStatement")
ZEK_JSON_TAG(ExprStmt, "ExpressionStatement")
ZEK_JSON_TAG(DecoratorStmt, "DecoratorStatement")
ZEK_JSON_TAG(ClassDecl, "ClassDeclaration")
ZEK_JSON_TAG(FnDecl, "FunctionDeclaration")
ZEK_JSON_TAG(VarDecl, "VariableDeclaration")
ZEK_JSON_TAG(VarDeclarator, "VariableDeclarator")
ZEK_JSON_TAG(ArrayPat, "ArrayPattern")
ZEK_JSON_TAG(RestPat, "RestElement")
ZEK_JSON_TAG(ObjectPat, "ObjectPattern")
ZEK_JSON_TAG(AssignPat, "AssignmentPattern")
ZEK_JSON_TAG(KeyValuePatProp, "KeyValuePatternProperty")
ZEK_JSON_TAG(AssignPatProp, "AssignmentPatternProperty")
ZEK_JSON_TAG(KeyValueProp, "KeyValueProperty")
ZEK_JSON_TAG(AssignProp, "AssignmentProperty")
ZEK_JSON_TAG(GetterProp, "GetterProperty")
ZEK_JSON_TAG(SetterProp, "SetterProperty")
ZEK_JSON_TAG(GetterAndSetterProp, "GetterAndSetterProperty")
ZEK_JSON_TAG(MethodProp, "MethodProperty")
ZEK_JSON_TAG(Param, "Parameter")
ZEK_JSON_TAG(Function, "")  // a method's "function" object; inlined everywhere else
ZEK_JSON_TAG(ClassProp, "ClassProperty")
ZEK_JSON_TAG(PrivateProp, "PrivateProperty")
ZEK_JSON_TAG(TsParamProp, "TsParameterProperty")
ZEK_JSON_TAG(TsTypeAnn, "TsTypeAnnotation")
ZEK_JSON_TAG(TsFnType, "TsFunctionType")
ZEK_JSON_TAG(TsTypeRef, "TsTypeReference")
ZEK_JSON_TAG(TsTypeLit, "TsTypeLiteral")
ZEK_JSON_TAG(TsTypeParam, "TsTypeParameter")
ZEK_JSON_TAG(TsLitType, "TsLiteralType")
ZEK_JSON_TAG(TsTypeParamDecl, "TsTypeParameterDeclaration")
ZEK_JSON_TAG(TsTypeParamInstantiation, "TsTypeParameterInstantiation")
ZEK_JSON_TAG(TsExprWithTypeArgs, "TsExpressionWithTypeArguments")
ZEK_JSON_TAG(TsCallSignatureDecl, "TsCallSignatureDeclaration")
ZEK_JSON_TAG(TsConstructSignatureDecl, "TsConstructSignatureDeclaration")
ZEK_JSON_TAG(TsInterfaceDecl, "TsInterfaceDeclaration")
ZEK_JSON_TAG(TsTypeAliasDecl, "TsTypeAliasDeclaration")
ZEK_JSON_TAG(TsEnumDecl, "TsEnumDeclaration")
ZEK_JSON_TAG(TsModuleDecl, "TsModuleDeclaration")
ZEK_JSON_TAG(TsNamespaceDecl, "TsNamespaceDeclaration")
ZEK_JSON_TAG(ImportNamedSpecifier, "ImportSpecifier")
ZEK_JSON_TAG(ImportStarAsSpecifier, "ImportNamespaceSpecifier")
ZEK_JSON_TAG(ExportNamedSpecifier, "ExportSpecifier")
ZEK_JSON_TAG(ImportDecl, "ImportDeclaration")
ZEK_JSON_TAG(ExportDecl, "ExportDeclaration")
ZEK_JSON_TAG(NamedExport, "ExportNamedDeclaration")
ZEK_JSON_TAG(ExportDefaultDecl, "ExportDefaultDeclaration")
ZEK_JSON_TAG(ExportDefaultExpr, "ExportDefaultExpression")
ZEK_JSON_TAG(ExportAll, "ExportAllDeclaration")
ZEK_JSON_TAG(TsExternalModuleRef, "TsExternalModuleReference")
ZEK_JSON_TAG(TsImportEqualsDecl, "TsImportEqualsDeclaration")
ZEK_JSON_TAG(TsNamespaceExportDecl, "TsNamespaceExportDeclaration")
#undef ZEK_JSON_TAG

// Key spellings shared by every node that has a field of that name.
struct Rename {
  std::string_view field;
  std::string_view key;
};
constexpr Rename kRenames[] = {
    {"alt", "alternate"},       {"arg", "argument"},        {"args", "arguments"},
    {"cons", "consequent"},     {"elems", "elements"},      {"expr", "expression"},
    {"exprs", "expressions"},   {"ident", "identifier"},    {"is_async", "async"},
    {"is_await", "await"},      {"is_generator", "generator"}, {"is_throws", "throws"},
    {"obj", "object"},          {"op", "operator"},         {"prop", "property"},
    {"props", "properties"},    {"src", "source"},          {"sym", "value"},
    {"type_ann", "typeAnnotation"}, {"type_args", "typeArguments"},
};

// Keys of single fields that neither the camel case nor the shared spellings give.
template <auto Member>
constexpr std::string_view kKey{};
#define ZEK_JSON_KEY(member, text) \
  template <>                      \
  constexpr std::string_view kKey<&member> = text;

ZEK_JSON_KEY(SpreadElement::dot3_token, "spread")
ZEK_JSON_KEY(SpreadElement::expr, "arguments")
ZEK_JSON_KEY(RestPat::dot3_token, "rest")
ZEK_JSON_KEY(Regex::exp, "pattern")
ZEK_JSON_KEY(SuperPropExpr::obj, "obj")
ZEK_JSON_KEY(TaggedTpl::type_params, "typeParameters")
ZEK_JSON_KEY(TaggedTpl::tpl, "template")
ZEK_JSON_KEY(ArrowExpr::type_params, "typeParameters")
ZEK_JSON_KEY(Function::type_params, "typeParameters")
ZEK_JSON_KEY(JSXNamespacedName::ns, "namespace")
ZEK_JSON_KEY(JSXOpeningElement::attrs, "attributes")
ZEK_JSON_KEY(VarDeclarator::name, "id")
ZEK_JSON_KEY(VarDecl::decls, "declarations")
ZEK_JSON_KEY(ExportDecl::decl, "declaration")
ZEK_JSON_KEY(TsTypeOperator::op, "op")
ZEK_JSON_KEY(TsIndexedAccessType::obj_type, "objectType")
ZEK_JSON_KEY(TsLitType::lit, "literal")
ZEK_JSON_KEY(TsTypeParam::is_in, "in")
ZEK_JSON_KEY(TsTypeParam::is_out, "out")
ZEK_JSON_KEY(TsTypeParam::is_const, "const")
ZEK_JSON_KEY(TsTypeParamDecl::params, "parameters")
ZEK_JSON_KEY(TsMethodSignature::type_ann, "typeAnn")
ZEK_JSON_KEY(TsIndexSignature::is_static, "static")
ZEK_JSON_KEY(TsParamProp::is_override, "override")
#undef ZEK_JSON_KEY

// Fields written as their node's keys, in place, without a key or an object of their own.
template <auto Member>
constexpr bool kInline = false;
#define ZEK_JSON_INLINE(member) \
  template <>                   \
  constexpr bool kInline<&member> = true;

ZEK_JSON_INLINE(BindingIdent::id)
ZEK_JSON_INLINE(FnExpr::function)
ZEK_JSON_INLINE(FnDecl::function)
ZEK_JSON_INLINE(MethodProp::function)
ZEK_JSON_INLINE(ClassExpr::class_)
ZEK_JSON_INLINE(ClassDecl::class_)
#undef ZEK_JSON_INLINE

// ============================================================ key and tag texts

// A text fixed at compile time.
template <size_t N>
struct Text {
  std::array<char, N> bytes{};
  static constexpr size_t size = N;
  const char* data() const { return bytes.data(); }
};
template <size_t N>
constexpr Text<N> text_of(std::string_view s) {
  Text<N> t;
  for (size_t i = 0; i < N; ++i) t.bytes[i] = s[i];
  return t;
}
template <size_t A, size_t B>
constexpr Text<A + B> operator+(const Text<A>& a, const Text<B>& b) {
  Text<A + B> t;
  for (size_t i = 0; i < A; ++i) t.bytes[i] = a.bytes[i];
  for (size_t i = 0; i < B; ++i) t.bytes[A + i] = b.bytes[i];
  return t;
}
#define ZEK_TEXT(s) text_of<std::string_view(s).size()>(s)

constexpr std::string_view shared_key(std::string_view field) {
  for (const Rename& r : kRenames)
    if (r.field == field) return r.key;
  return {};
}

// The camel case of a field name (`type_ann` gives "typeAnn"); writes it to `out` when given
// and returns its length.
constexpr size_t camel_case(std::string_view field, char* out) {
  size_t n = 0;
  bool upper = false;
  for (char c : field) {
    if (c == '_') {
      upper = n != 0;
      continue;
    }
    char k = upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (out) out[n] = k;
    ++n;
    upper = false;
  }
  return n;
}

// Operator texts: printable ASCII without a quote or backslash.
constexpr bool plain_word_or_sign(std::string_view s) {
  for (char c : s)
    if (c < 0x20 || c > 0x7e || c == '"' || c == '\\') return false;
  return true;
}

constexpr bool plain_word(std::string_view s) {
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The key of a field, and the text before its value: `,"key":`.
template <auto Member>
struct Key {
  static constexpr std::string_view given =
      !kKey<Member>.empty() ? kKey<Member> : shared_key(kFieldName<Member>);
  static constexpr size_t size = given.empty() ? camel_case(kFieldName<Member>, nullptr) : given.size();
  static constexpr Text<size> name = [] {
    Text<size> t;
    if (given.empty()) camel_case(kFieldName<Member>, t.bytes.data());
    else t = text_of<size>(given);
    return t;
  }();
  static_assert(plain_word({name.bytes.data(), size}), "a key that would need escaping");
  static constexpr auto lead = ZEK_TEXT(",\"") + name + ZEK_TEXT("\":");
};

// The start of a node's object: `{"type":"Tag"`, or `{` for an untagged node.
template <typename T>
constexpr auto open_text() {
  if constexpr (kTag<T>.empty()) {
    return ZEK_TEXT("{");
  } else {
    static_assert(plain_word(kTag<T>), "a tag that would need escaping");
    return ZEK_TEXT("{\"type\":\"") + text_of<kTag<T>.size()>(kTag<T>) + ZEK_TEXT("\"");
  }
}
template <typename T>
constexpr auto kOpen = open_text<T>();

// ============================================================ plain values

void append_number_value(TextCursor& out, double value);


// Fixed texts are copied with a size known at compile time: a few moves, not a call.
#define ZEK_INLINE [[gnu::always_inline]] inline

template <size_t N>
ZEK_INLINE char* put_text(char* p, const Text<N>& t) {
  std::memcpy(p, t.data(), N);
  return p + N;
}
template <size_t N>
ZEK_INLINE void put_text(TextCursor& out, const Text<N>& t) {
  out.reserve(N);
  out.p = put_text(out.p, t);
}
// A constant that leaves out the first byte when `skip` (the comma of an object's first key).
template <size_t N>
ZEK_INLINE void put_text(TextCursor& out, const Text<N>& t, bool skip) {
  out.reserve(N);
  if (skip) {
    std::memcpy(out.p, t.data() + 1, N - 1);
    out.p += N - 1;
  } else {
    out.p = put_text(out.p, t);
  }
}

constexpr size_t kMaxU32Digits = 10;

void put_uint(std::string& out, uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

// Copies `n` bytes, n at most 16, with two overlapping moves of a fixed size.
ZEK_INLINE void copy_short(char* p, const char* s, size_t n) {
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, s, 8);
    std::memcpy(&b, s + n - 8, 8);
    std::memcpy(p, &a, 8);
    std::memcpy(p + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, s, 4);
    std::memcpy(&b, s + n - 4, 4);
    std::memcpy(p, &a, 4);
    std::memcpy(p + n - 4, &b, 4);
  } else if (n > 0) {
    char a = s[0], b = s[n / 2], c = s[n - 1];
    p[0] = a;
    p[n / 2] = b;
    p[n - 1] = c;
  }
}

void put_quoted(TextCursor& out, std::string_view text) {
  // fixed texts of operators and keywords: nothing to escape
  const size_t n = text.size();
  out.reserve(n + 2);
  char* p = out.p;
  *p++ = '"';
  if (n <= 16) copy_short(p, text.data(), n);
  else std::memcpy(p, text.data(), n);
  p += n;
  *p++ = '"';
  out.p = p;
}

constexpr auto kTrue = ZEK_TEXT("true");
constexpr auto kFalse = ZEK_TEXT("false");
constexpr auto kNull = ZEK_TEXT("null");

void put(TextCursor& out, bool v) {
  if (v) put_text(out, kTrue);
  else put_text(out, kFalse);
}
void put(TextCursor& out, double v) { append_number_value(out, v); }
// The bytes of `text` OR-ed together, for the cursor's count of text past ASCII.
uint64_t text_bits(std::string_view text) {
  const char* s = text.data();
  const size_t n = text.size();
  uint64_t bits = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, s + i, 8);
    bits |= w;
  }
  for (; i < n; ++i) bits |= static_cast<unsigned char>(s[i]);
  return bits;
}

// A name whose text needs no escaping (nearly all) is copied as it is; a short one, held in
// the atom's own word, with one store of the whole word.
void put(TextCursor& out, const Atom& v) {
  if (v.json_plain()) [[likely]] {
    if (v.kind() == Atom::Kind::Inline) {
      out.reserve(2 + 8);
      char* p = out.p;
      const uint64_t bytes = v.inline_bytes();
      const size_t n = v.inline_size();
      out.note_text(bytes);
      p[0] = '"';
      std::memcpy(p + 1, &bytes, 8);
      p[1 + n] = '"';
      out.p = p + n + 2;
      return;
    }
    out.note_text(text_bits(v.str()));
    put_quoted(out, v.str());
    return;
  }
  append_json_string(out, v.str());
}
void put(TextCursor& out, const SharedText& v) { append_json_string(out, v.str()); }
void put(TextCursor& out, const BigIntValue& v) {
  std::string text;
  append_bigint_value(text, v);
  out.append(text);
}
constexpr Text<0> kNone{};
constexpr auto kSpanOpen = ZEK_TEXT("{\"start\":");

// The digits of a span between its opening and its hygiene context: `lo,"end":hi`. One copy
// for all the call sites, with the digit writers inlined into it.
[[gnu::noinline, gnu::flatten]] char* put_span_positions(TextCursor& out, char* p, const SourceSpan& v) {
  static constexpr auto kEnd = ZEK_TEXT(",\"end\":");
  using namespace json_detail;
  const uint32_t lo = v.lo.value, hi = v.hi.value;
  // Positions of five digits or more whose leading group (all but the last four digits) is
  // the same, as for most spans once a session's positions pass 10000: the group is written
  // twice, and the end's last four digits follow from the start's by the span's length,
  // without a division. Spans come in source order, so the group is mostly the one of the
  // span before, kept in the cursor: then nothing is divided at all. (A long-running process
  // reaches nine and ten digits: its positions keep growing from call to call.)
  const uint32_t kept_rest = lo - out.group_base;  // past 9999 (wrapping) outside the kept group
  if (kept_rest < 10000 && hi >= lo && hi - lo < 10000 - kept_rest) {
    const uint64_t digits = out.group_digits;
    const size_t n = out.group_len;
    std::memcpy(p, &digits, 8);  // the bytes past the group are written over next
    p = put_4(p + n, kept_rest);
    p = put_text(p, kEnd);
    std::memcpy(p, &digits, 8);
    return put_4(p + n, kept_rest + (hi - lo));
  }
  if (lo >= 10000 && hi >= lo) {
    const uint32_t group = lo / 10000;
    const uint32_t lo_rest = lo - group * 10000;
    const uint32_t hi_rest = lo_rest + (hi - lo);
    if (hi_rest < 10000) {
      char* const group_at = p;
      p = group < 10000 ? put_1_4(p, group) : put_decimal(p, group);
      const size_t n = static_cast<size_t>(p - group_at);  // at most six digits
      out.group_base = group * 10000;
      out.group_len = static_cast<uint32_t>(n);
      std::memcpy(&out.group_digits, group_at, 8);
      p = put_4(p, lo_rest);
      p = put_text(p, kEnd);
      std::memcpy(p, group_at, 8);  // the group again; the bytes past it are written over next
      return put_4(p + n, hi_rest);
    }
  }
  p = put_decimal(p, lo);
  p = put_text(p, kEnd);
  return put_decimal(p, hi);
}
[[gnu::noinline]] char* put_ctxt(char* p, uint32_t ctxt) {
  static constexpr auto kCtxt = ZEK_TEXT(",\"ctxt\":");
  p = put_text(p, kCtxt);
  p = put_decimal(p, ctxt);
  *p++ = '}';
  return p;
}
// A span between two fixed texts: `Lead` ends with its opening (`{"start":`), `Next` follows
// its closing brace.
template <auto Lead, auto Next>
ZEK_INLINE void put_span_between(TextCursor& out, const SourceSpan& v) {
  static constexpr auto kTail = ZEK_TEXT(",\"ctxt\":0}") + Next;
  out.reserve(Lead.size + 2 * kMaxU32Digits + 7 + 8 + kMaxU32Digits + 1 + Next.size);
  char* p = put_text(out.p, Lead);
  p = put_span_positions(out, p, v);
  if (v.ctxt.id == 0) {
    p = put_text(p, kTail);
  } else {
    p = put_ctxt(p, v.ctxt.id);
    if constexpr (Next.size > 0) p = put_text(p, Next);
  }
  out.p = p;
}

void put(TextCursor& out, const SourceSpan& v) { put_span_between<kSpanOpen, kNone>(out, v); }
// The texts of operators and keywords with their quotes, by discriminant, each in a slot of
// fixed size so that writing one is a single copy of the slot; a discriminant past the end
// writes "" (the last slot).
struct QuotedText {
  std::array<char, 16> bytes{};
  uint8_t size = 0;
};
template <size_t N>
constexpr std::array<QuotedText, N + 1> quote_all(const std::string_view (&texts)[N]) {
  std::array<QuotedText, N + 1> table{};
  for (size_t i = 0; i <= N; ++i) {
    std::string_view t = i < N ? texts[i] : std::string_view();
    if (t.size() + 2 > table[i].bytes.size() || !plain_word_or_sign(t)) throw "an operator text too long or to escape";
    table[i].bytes[0] = '"';
    for (size_t k = 0; k < t.size(); ++k) table[i].bytes[1 + k] = t[k];
    table[i].bytes[1 + t.size()] = '"';
    table[i].size = static_cast<uint8_t>(t.size() + 2);
  }
  return table;
}
template <size_t N>
ZEK_INLINE void put_quoted_text(TextCursor& out, const std::array<QuotedText, N>& table, unsigned i) {
  const QuotedText& q = table[i < N ? i : N - 1];
  out.reserve(sizeof q.bytes);
  std::memcpy(out.p, q.bytes.data(), sizeof q.bytes);
  out.p += q.size;
}

constexpr std::string_view kMethodKindTexts[] = {"method", "getter", "setter"};
constexpr std::string_view kAccessTexts[] = {"public", "protected", "private"};
constexpr auto kQuotedBinary = quote_all(kBinaryOperatorTexts);
constexpr auto kQuotedAssign = quote_all(kAssignOperatorTexts);
constexpr auto kQuotedUpdate = quote_all(kUpdateOperatorTexts);
constexpr auto kQuotedUnary = quote_all(kUnaryOperatorTexts);
constexpr auto kQuotedTypeOperator = quote_all(kTsTypeOperatorTexts);
constexpr auto kQuotedMetaProp = quote_all(kMetaPropTexts);
constexpr auto kQuotedVarKind = quote_all(kVarDeclKindTexts);
constexpr auto kQuotedKeyword = quote_all(kTsKeywordTexts);
constexpr auto kQuotedMethodKind = quote_all(kMethodKindTexts);
constexpr auto kQuotedAccess = quote_all(kAccessTexts);

void put(TextCursor& out, BinaryOperator v) { put_quoted_text(out, kQuotedBinary, static_cast<unsigned>(v)); }
void put(TextCursor& out, AssignOperator v) { put_quoted_text(out, kQuotedAssign, static_cast<unsigned>(v)); }
void put(TextCursor& out, UpdateOperator v) { put_quoted_text(out, kQuotedUpdate, static_cast<unsigned>(v)); }
void put(TextCursor& out, UnaryOperator v) { put_quoted_text(out, kQuotedUnary, static_cast<unsigned>(v)); }
void put(TextCursor& out, TsTypeOperatorOp v) { put_quoted_text(out, kQuotedTypeOperator, static_cast<unsigned>(v)); }
void put(TextCursor& out, MetaPropName v) { put_quoted_text(out, kQuotedMetaProp, static_cast<unsigned>(v)); }
void put(TextCursor& out, VarDeclKind v) { put_quoted_text(out, kQuotedVarKind, static_cast<unsigned>(v)); }
void put(TextCursor& out, TsKeywordKind v) { put_quoted_text(out, kQuotedKeyword, static_cast<unsigned>(v)); }
void put(TextCursor& out, MethodKind v) { put_quoted_text(out, kQuotedMethodKind, static_cast<unsigned>(v)); }
void put(TextCursor& out, AccessModifier v) { put_quoted_text(out, kQuotedAccess, static_cast<unsigned>(v)); }
void put(TextCursor& out, MappedTypeModifier v) {
  // The bare modifier is the flag true; the signed ones are their sign.
  switch (v) {
    case MappedTypeModifier::True: out.append("true"); return;
    case MappedTypeModifier::Plus: out.append("\"+\""); return;
    case MappedTypeModifier::Minus: out.append("\"-\""); return;
  }
  out.append("null");
}

template <typename T>
struct IsPlain
    : std::bool_constant<std::is_enum_v<T> || std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                         std::is_same_v<T, Atom> || std::is_same_v<T, SharedText> ||
                         std::is_same_v<T, BigIntValue> || std::is_same_v<T, SourceSpan>> {};
template <typename T>
struct IsPlain<Box<T>> : IsPlain<T> {};
template <typename T>
struct IsPlain<std::optional<T>> : IsPlain<T> {};

template <typename T>
void put_plain(TextCursor& out, const T& v) {
  if constexpr (is_optional<T>::value) {
    if (v) put_plain(out, *v);
    else put_text(out, kNull);
  } else if constexpr (is_box<T>::value) {
    if (v.get()) put_plain(out, *v);
    else put_text(out, kNull);
  } else {
    put(out, v);
  }
}

// ============================================================ the writer

class Writer;
// One item of queued work: a fixed text, then (when `run` is set) one value.
struct Task {
  const char* text;
  size_t size;
  const void* value;
  void (*run)(Writer&, const void*);
};

// Nested objects written on the stack before the rest of a subtree is queued. Each level is a
// few small frames, so this stays far below any thread's stack.
constexpr int kStackLevels = 200;

class Writer {
 public:
  explicit Writer(std::string& text) : out(text), text(text) {}
  TextCursor out;
  std::string& text;  // the cursor's text: `out.p - text.data()` is the offset written to
  // Called between the elements of a list once the text reaches `part_end` bytes (never when
  // unset), so that a stream puts the part written so far in its form (see ModuleJsonStream).
  void (*put_part)(void* owner) = nullptr;
  void* part_owner = nullptr;
  size_t part_end = SIZE_MAX;
  ast::detail::ThreadState& nodes = ast::detail::thread_state();  // frees the nodes written
  int levels = kStackLevels;   // nested objects still allowed on the stack
  bool dropping = false;       // the tree is the writer's to free as it goes
  bool deferring = false;      // a node was queued: the frames returning queue their rest
  std::vector<Task> pending;   // run from the back
  std::vector<Task> unwound;   // queued by the returning frames, in writing order

  void defer(const char* text, size_t size, const void* value = nullptr,
             void (*run)(Writer&, const void*) = nullptr) {
    unwound.push_back({text, size, value, run});
  }

  // Runs the work the last write queued, and what that queues in turn.
  void drain() {
    settle();
    while (!pending.empty()) {
      Task t = pending.back();
      pending.pop_back();
      out.append({t.text, t.size});
      if (t.run) {
        levels = kStackLevels;
        t.run(*this, t.value);
        settle();
      }
    }
  }

 private:
  // Moves the work of the returned frames onto the stack, first item on top.
  void settle() {
    if (!deferring) return;
    for (size_t i = unwound.size(); i-- > 0;) pending.push_back(unwound[i]);
    unwound.clear();
    deferring = false;
  }
};

template <typename T>
void write_value(Writer& w, const T& v);

template <typename T>
void run_value(Writer& w, const void* p) {
  write_value(w, *static_cast<const T*>(p));
}

// ------------------------------------------------------------ the fields of an object
//
// The fields of a node are walked at compile time, so that what is known about them there is
// not tested again per node: whether a key is the first of an untagged object (no comma),
// whether an earlier field can have queued work (only a nested object or list can, so the
// check is left out before that), and which fixed texts meet. Fixed texts that meet are
// written as one constant: the opening of the object with the first key, and the end of a
// span or a flag with the key that follows it (or the closing brace).

// The struct an inlined field stands for.
template <typename V>
struct Unboxed {
  using type = V;
};
template <typename V>
struct Unboxed<Box<V>> {
  using type = V;
};

// Whether writing the fields of T (inlined ones included) can queue work.
template <typename T>
constexpr bool can_defer();
template <auto M>
constexpr bool member_can_defer() {
  if constexpr (kInline<M>) return can_defer<typename Unboxed<MemberValue<M>>::type>();
  else return !IsPlain<MemberValue<M>>::value;
}
template <auto... M>
constexpr bool any_can_defer(MemberList<nullptr, M...>) {
  return (false || ... || member_can_defer<M>());
}
template <typename T>
constexpr bool can_defer() {
  return any_can_defer(typename MembersOf<T>::list{});
}

template <size_t N>
constexpr Text<N - 1> drop_first(const Text<N>& t) {
  Text<N - 1> r;
  for (size_t i = 0; i + 1 < N; ++i) r.bytes[i] = t.bytes[i + 1];
  return r;
}
// The key of a field with its colon, after a comma unless it is the first key.
template <auto M, bool First>
constexpr auto lead_of() {
  if constexpr (First) return drop_first(Key<M>::lead);
  else return Key<M>::lead;
}

// A field that can write the fixed text following it together with its own end.
template <auto M>
constexpr bool kJoinsNext = !kInline<M> && (std::is_same_v<MemberValue<M>, SourceSpan> || std::is_same_v<MemberValue<M>, bool>);

// (Left to the compiler's inlining: forcing it through the whole chain of a struct's fields
// makes this file take minutes to compile.)
// Writes the members of `node` after the fixed text `Pre`.
//   First     the next key is the first of an untagged object (no comma)
//   Done      the next key (or the closing brace) has been written already
//   MayDefer  a field since the last check may have queued work: the next field checks
//   Close     the object ends after the last member (false inside an inlined field)
// After the last member:
template <auto Pre, bool First, bool Done, bool MayDefer, bool Close, typename T>
inline void write_members(Writer& w, const T&) {
  if constexpr (!Close) {
    if constexpr (Pre.size > 0) put_text(w.out, Pre);
  } else if constexpr (Done) {
  } else if constexpr (MayDefer) {
    if (w.deferring) w.defer("}", 1);
    else w.out.put('}');
  } else {
    put_text(w.out, Pre + ZEK_TEXT("}"));
  }
}

template <auto Pre, bool First, bool Done, bool MayDefer, bool Close, typename T, auto Cur, auto... Rest>
inline void write_members(Writer& w, const T& node);

template <auto Pre, bool First, bool Done, bool MayDefer, bool Close, typename T, auto... M>
inline void write_member_list(Writer& w, const T& node, MemberList<nullptr, M...>) {
  write_members<Pre, First, Done, MayDefer, Close, T, M...>(w, node);
}

template <auto... M>
constexpr bool kFirstIsInline = false;
template <auto M, auto... Rest>
constexpr bool kFirstIsInline<M, Rest...> = kInline<M>;

template <auto Pre, bool First, bool Done, bool MayDefer, bool Close, typename T, auto Cur, auto... Rest>
inline void write_members(Writer& w, const T& node) {
  static_assert(!(MayDefer && (Pre.size > 0 || Done)), "fixed text joined to a field that may be queued");
  using V = MemberValue<Cur>;
  const V& value = node.*Cur;
  if constexpr (kInline<Cur>) {
    using Inner = typename Unboxed<V>::type;
    static_assert(!Done, "an inlined field after a joined key");
    static_assert(!std::is_same_v<typename MembersOf<Inner>::list, MemberList<nullptr>>, "an inlined struct without fields");
    if constexpr (is_box<V>::value) {
      write_member_list<Pre, First, false, MayDefer, false>(w, *value, typename MembersOf<Inner>::list{});
    } else {
      write_member_list<Pre, First, false, MayDefer, false>(w, value, typename MembersOf<Inner>::list{});
    }
    write_members<kNone, false, false, MayDefer || can_defer<Inner>(), Close, T, Rest...>(w, node);
  } else {
    // Static: a queued field keeps a pointer to its key.
    static constexpr auto kLead = [] {
      if constexpr (Done) return kNone;
      else return Pre + lead_of<Cur, First>();
    }();
    if constexpr (MayDefer) {
      if (w.deferring) {
        w.defer(kLead.data(), kLead.size, &value, run_value<V>);
        write_members<kNone, false, false, true, Close, T, Rest...>(w, node);
        return;
      }
    }
    // From here nothing is queued: the check above found no queued work (or there could be
    // none), and a plain value queues nothing, so the fields after a plain one need no check.
    if constexpr (kJoinsNext<Cur>) {
      // The fixed text after this field: the next key, or the object's closing brace.
      constexpr bool kJoin = sizeof...(Rest) == 0 ? Close : !kFirstIsInline<Rest...>;
      constexpr auto kNext = [] {
        if constexpr (!kJoin) return kNone;
        else if constexpr (sizeof...(Rest) == 0) return ZEK_TEXT("}");
        else return lead_of<std::get<0>(std::tuple{Rest...}), false>();
      }();
      if constexpr (std::is_same_v<V, SourceSpan>) {
        put_span_between<kLead + kSpanOpen, kNext>(w.out, value);
      } else {
        static constexpr auto kWithTrue = kLead + kTrue + kNext;
        static constexpr auto kWithFalse = kLead + kFalse + kNext;
        if (value) put_text(w.out, kWithTrue);
        else put_text(w.out, kWithFalse);
      }
      write_members<kNone, false, kJoin, false, Close, T, Rest...>(w, node);
    } else {
      if constexpr (kLead.size > 0) put_text(w.out, kLead);
      if constexpr (IsPlain<V>::value) put_plain(w.out, value);
      else write_value(w, value);
      write_members<kNone, false, false, !IsPlain<V>::value, Close, T, Rest...>(w, node);
    }
  }
}

// Starts loading the boxed children of a node while its first fields are written: the walk is
// bound by the latency of reaching scattered nodes more than by writing.
template <typename V>
inline void prefetch_child(const V& v) {
  if constexpr (is_box<V>::value) {
    __builtin_prefetch(v.get());
  } else if constexpr (is_optional<V>::value) {
    if constexpr (is_box<typename V::value_type>::value)
      if (v) __builtin_prefetch(v->get());
  } else if constexpr (is_vector<V>::value) {
    __builtin_prefetch(v.data());
  }
}

template <typename T>
void write_object(Writer& w, const T& node) {
  NodeTraits<T>::for_each_field(node, [](auto, const auto& value) { prefetch_child(value); });
  if (w.levels == 0) {
    // Too deep for the stack: this node and everything after it go to the work list.
    w.deferring = true;
    w.defer("", 0, &node, run_value<T>);
    return;
  }
  --w.levels;
  write_member_list<kOpen<T>, kTag<T>.empty(), false, false, true>(w, node, typename MembersOf<T>::list{});
  ++w.levels;
}

template <typename T, typename A>
void write_list(Writer& w, const std::vector<T, A>& list) {
  w.out.put('[');
  for (size_t i = 0; i < list.size(); ++i) {
    if (w.deferring) {
      w.defer(",", i ? 1 : 0, &list[i], run_value<T>);
      continue;
    }
    if (static_cast<size_t>(w.out.p - w.text.data()) >= w.part_end) w.put_part(w.part_owner);
    if (i) w.out.put(',');
    write_value(w, list[i]);
  }
  if (w.deferring) w.defer("]", 1);
  else w.out.put(']');
}

// Writes the node of a box that holds a node enum and frees it, with one dispatch on the
// variant for both: the payload is destroyed where its type is known, and the enum around it
// needs nothing more than its memory back.
template <typename U>
void write_and_drop_enum(Writer& w, Box<U>& box) {
  const bool done = box->visit([&w](auto& payload) {
    write_value(w, std::as_const(payload));
    if (w.deferring) return false;
    using P = std::remove_cvref_t<decltype(payload)>;
    if constexpr (!std::is_trivially_destructible_v<P>) payload.~P();
    return true;
  });
  if (done) detail::node_free<sizeof(U), alignof(U)>(w.nodes, box.release());
}

template <typename T>
void write_value(Writer& w, const T& v) {
  if constexpr (IsPlain<T>::value) {
    put_plain(w.out, v);
  } else if constexpr (is_box<T>::value) {
    if (v.get()) {
      if constexpr (NodeTraits<typename T::element_type>::is_enum) {
        if (w.dropping) {
          write_and_drop_enum(w, const_cast<T&>(v));
          return;
        }
      }
      write_value(w, *v);
      // Work queued for the subtree still points into it: it is then freed with the module.
      // Otherwise the boxes below were freed as they were written, so this node's drop is
      // shallow and needs none of the depth bookkeeping of a Box's own drop.
      if (w.dropping && !w.deferring) detail::node_delete(w.nodes, const_cast<T&>(v).release());
    } else {
      put_text(w.out, kNull);
    }
  } else if constexpr (is_optional<T>::value) {
    if (v) write_value(w, *v);
    else put_text(w.out, kNull);
  } else if constexpr (is_vector<T>::value) {
    write_list(w, v);
  } else if constexpr (NodeTraits<T>::is_enum) {
    v.visit([&](const auto& payload) { write_value(w, payload); });
  } else {
    static_assert(NodeTraits<T>::is_struct, "a field type the syntax-tree JSON does not know");
    write_object(w, v);
  }
}

template <typename T>
void serialize_any(const T& node, std::string& out) {
  Writer w(out);
  write_value(w, node);
  w.drain();
}

}  // namespace

void serialize_module(const ast::Module& module, std::string& out) { serialize_any(module, out); }

// ------------------------------------------------------------ streamed modules

namespace {

constexpr std::string_view kBodyOpen = "\"body\":[";

// The JSON of `module` with its body left empty, cut after the body's opening bracket: the
// part before the items, and the part after them.
std::pair<std::string, size_t> module_shell(const ast::Module& module) {
  std::string shell;
  serialize_any(module, shell);
  const size_t at = shell.find(kBodyOpen);
  return {std::move(shell), at + kBodyOpen.size()};
}

// A UTF-16 text given back unfinished: its units are widened with streaming stores, which have
// to be done before the pool may hand the text to another thread.
void give_back_wide(std::u16string&& wide) {
  finish_streamed_stores();
  give_back_wide_buffer(std::move(wide));
}

}  // namespace

struct ModuleJsonStream::Items {
  explicit Items(std::string& text) : w(text) { w.dropping = true; }
  Writer w;
};

ModuleJsonStream::ModuleJsonStream(std::string text, SourcePos end_guess, bool for_engine)
    : text_(std::move(text)), end_guess_(end_guess), for_engine_(for_engine) {}

ModuleJsonStream::~ModuleJsonStream() {
  items_.reset();
  if (form_ == Form::kUtf16) give_back_wide(std::move(wide_));
}

void ModuleJsonStream::begin(SourcePos start) {
  items_.reset();  // an abandoned attempt's writer sets the text's length first
  text_.clear();
  if (form_ == Form::kUtf16) give_back_wide(std::move(wide_));
  wide_ = std::u16string();
  form_ = Form::kAscii;
  const auto [shell, cut] = module_shell(ast::Module{SourceSpan(start, end_guess_), {}, std::nullopt});
  text_.append(shell, 0, cut);
  head_bytes_ = cut;
  any_item_ = false;
  items_ = std::make_unique<Items>(text_);
}

void ModuleJsonStream::take(ast::ModuleItem&& item) {
  // One drop for the nodes freed along the way and for what is left of the item.
  DropBatch batch;
  ast::ModuleItem held = std::move(item);
  Writer& w = items_->w;
  // The cursor stretches the text to its capacity while it lives: offsets into it hold across
  // a move of its block.
  part_from_ = static_cast<size_t>(w.out.p - text_.data());
  if (for_engine_) start_part();
  if (any_item_) w.out.put(',');
  any_item_ = true;
  write_value(w, std::as_const(held));
  w.drain();
  if (for_engine_) convert_part();
}

void ModuleJsonStream::ready_ahead(size_t upcoming) {
  // Up to half a megabyte past the write, once it comes within a quarter of one of the end of
  // what is in (about a part of an item); `upcoming` bytes are about to be written at once. What
  // is brought in past the text's end is memory the call holds for nothing.
  constexpr size_t kAhead = size_t{512} << 10;
  char* data;
  size_t block, at;
  if (form_ == Form::kUtf16) {
    data = reinterpret_cast<char*>(wide_.data());
    block = (wide_.capacity() + 1) * sizeof(char16_t);
    at = wide_.size() * sizeof(char16_t);
  } else {
    data = text_.data();
    block = text_.capacity() + 1;
    at = static_cast<size_t>(items_->w.out.p - text_.data());
  }
  if (block <= kLargestPooledText) return;
  if (data != ready_block_) {
    ready_block_ = data;
    ready_bytes_ = 0;
  }
  const size_t need = at + upcoming;
  if (need + (kAhead >> 1) < ready_bytes_) return;
  const size_t to = std::min(block, std::max(need, ready_bytes_) + kAhead);
  if (to > ready_bytes_) {
    // The nodes written so far were freed into spare chunks, which a large module written as one
    // item (an object literal, a bundle's wrapper) would otherwise hold on top of its whole text.
    ast::give_back_spare_chunks(to - ready_bytes_);
    populate_for_writing(data + ready_bytes_, to - ready_bytes_);
  }
  ready_bytes_ = to;
}

void ModuleJsonStream::start_part() {
  ready_ahead();
  Writer& w = items_->w;
  w.out.string_bits = 0;  // counted per part
  w.part_end = part_from_ + kPartBytes;
  w.put_part = [](void* owner) {
    auto& stream = *static_cast<ModuleJsonStream*>(owner);
    stream.convert_part();
    stream.part_from_ = static_cast<size_t>(stream.items_->w.out.p - stream.text_.data());
    stream.start_part();
  };
  w.part_owner = this;
}

void ModuleJsonStream::convert_part() {
  // A part whose strings are all ASCII is in every one-byte form already.
  if (form_ == Form::kUtf16 || !items_->w.out.strings_ascii()) convert_item(part_from_);
}

void ModuleJsonStream::convert_item(size_t from) {
  TextCursor& out = items_->w.out;
  char* const base = text_.data();
  const size_t end = static_cast<size_t>(out.p - base);
  if (form_ != Form::kUtf16) {
    const Latin1Run run = utf8_to_latin1_run(base + from, end - from, base + from);
    if (run.whole) {
      out.p = base + from + run.written;
      form_ = Form::kLatin1;
      return;
    }
    widen_text(from + run.written);
    from += run.read;
  }
  const std::string_view rest(base + from, end - from);
  if (out.strings_ascii()) append_latin1_as_utf16_streamed(rest, wide_);
  else if (!append_utf8_as_utf16(rest, wide_)) internal_error("syntax-tree JSON: an item too long to convert");
  // The next item is written over this one, in memory that is still in the cache.
  out.p = base;
}

void ModuleJsonStream::widen_text(size_t latin1_end) {
  // Sized as the text was: the result's likely length, in units (untouched room costs no pages),
  // but never past the longest string the engine makes, which no result can exceed anyway.
  constexpr size_t kLongestString = size_t{1} << 29;
  wide_ = take_wide_buffer(std::max(std::min(text_.capacity(), kLongestString), latin1_end + 64));
  form_ = Form::kUtf16;
  ready_ahead(latin1_end * sizeof(char16_t));
  append_latin1_as_utf16_streamed(std::string_view(text_.data(), latin1_end), wide_);
}

std::string ModuleJsonStream::finish(const ast::Module& module) {
  if (for_engine_) internal_error("syntax-tree JSON: a stream for the engine finished as UTF-8");
  if (!items_) begin(module.span.lo);
  const auto [shell, cut] = module_shell(module);
  ascii_ = items_->w.out.strings_ascii() && all_ascii(shell);
  items_.reset();
  // In place when the guessed head has the real one's length (nearly always).
  text_.replace(0, head_bytes_, shell, 0, cut);
  text_.append(shell, cut, std::string::npos);
  return std::move(text_);
}

EngineText ModuleJsonStream::finish_for_engine(const ast::Module& module) {
  if (!for_engine_) internal_error("syntax-tree JSON: a UTF-8 stream finished for the engine");
  if (!items_) begin(module.span.lo);
  const auto [shell, cut] = module_shell(module);
  items_.reset();  // the text is cut back to what was written
  const std::string_view head(shell.data(), cut), tail(shell.data() + cut, shell.size() - cut);
  EngineText out;
  if (form_ != Form::kUtf16) {
    // The module's own fields are ASCII but for a shebang line.
    std::string head_text, tail_text;
    if (utf8_to_latin1(head, head_text) && utf8_to_latin1(tail, tail_text)) {
      text_.replace(0, head_bytes_, head_text);
      text_.append(tail_text);
      ascii_ = form_ == Form::kAscii && all_ascii(shell);
      out.form = ascii_ ? Form::kAscii : Form::kLatin1;
      out.text = std::move(text_);
      return out;
    }
    widen_text(text_.size());
  }
  ascii_ = false;
  std::u16string head_units;
  if (!utf8_to_utf16(head, head_units) || !append_utf8_as_utf16(tail, wide_)) {
    internal_error("syntax-tree JSON: the module's fields cannot be converted");
  }
  wide_.replace(0, head_bytes_, head_units);
  give_back_result_buffer(std::move(text_));
  finish_streamed_stores();  // the text goes to another thread
  form_ = Form::kAscii;  // the text is handed over
  out.form = Form::kUtf16;
  out.wide = std::move(wide_);
  return out;
}

std::string ModuleJsonStream::release() {
  items_.reset();
  if (form_ == Form::kUtf16) give_back_wide(std::move(wide_));
  wide_ = std::u16string();
  form_ = Form::kAscii;
  return std::move(text_);
}

template <typename T>
  requires ast::is_node_v<T>
void serialize_node(const T& node, std::string& out) {
  serialize_any(node, out);
}
#define ZEK_EACH_NODE(Name) template void serialize_node<ast::Name>(const ast::Name& node, std::string& out);
#include "ast/each_node.inc"

// ============================================================ value forms

namespace {

// Longest text of a number value: a sign, 17 digits, "0.0000" before them or an exponent after.
constexpr size_t kMaxNumberText = 32;

constexpr double kExactPowersOf10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kIntPowersOf10[] = {1ull,
                                       10ull,
                                       100ull,
                                       1000ull,
                                       10000ull,
                                       100000ull,
                                       1000000ull,
                                       10000000ull,
                                       100000000ull,
                                       1000000000ull,
                                       10000000000ull,
                                       100000000000ull,
                                       1000000000000ull,
                                       10000000000000ull,
                                       100000000000000ull,
                                       1000000000000000ull,
                                       10000000000000000ull};

// The fraction literals of source code (1.5, 0.25, 273.15) without the general shortest-digits
// search: finds the fewest fraction digits k for which some integer m gives back the value
// exactly as m / 10^k, and writes m / 10^k in plain notation. Returns null, having written
// nothing, where it does not apply (then the general path gives the text).
//
// Why this is the shortest round-trip text: a non-integer below 2^52 has no integer that reads
// back as it, and a decimal with its last digit at 10^-j has as many significant digits as
// the leading digit's place plus j; two decimals that read back as the same double are far
// too close to differ in their leading digit's place (except across a power of ten, which is
// then itself the one-digit answer at its own k). So the least k gives the fewest digits.
// Only scales where the values that read back as the double span less than one unit of
// 10^-k are tried: there at most one m reads back, so the text is the unique shortest one
// (no tie to break), and it is among the integers within two of value * 10^k, which is
// computed with an error of at most half a unit. Every division is correctly rounded and m
// and 10^k are exact doubles, so the test "m / 10^k == value" is exactly "the text m·10^-k
// reads back as value". Values from 1e-5 up are written in plain notation, as here.
char* format_short_decimal(char* p, double value) {
  const double a = std::fabs(value);
  if (!(a >= 1e-5 && a < 0x1p52)) return nullptr;
  const double ulp = std::bit_cast<double>(std::bit_cast<uint64_t>(a) + 1) - a;
  for (size_t k = 1; k < std::size(kIntPowersOf10); ++k) {
    const double scale = kExactPowersOf10[k];
    if (scale * ulp >= 0.5) return nullptr;
    const double t = a * scale;
    if (t >= 0x1p52) return nullptr;
    const auto floor_t = static_cast<int64_t>(t);
    int64_t found = -1;
    int count = 0;
    for (int64_t m = floor_t - 1; m <= floor_t + 2; ++m) {
      if (m > 0 && static_cast<double>(m) / scale == a) {
        found = m;
        ++count;
      }
    }
    if (count == 0) continue;
    if (count > 1) return nullptr;
    const auto m = static_cast<uint64_t>(found);
    const uint64_t whole = m / kIntPowersOf10[k];
    uint64_t frac = m - whole * kIntPowersOf10[k];
    if (std::signbit(value)) *p++ = '-';
    p = std::to_chars(p, p + 20, whole).ptr;
    *p++ = '.';
    for (size_t i = k; i-- > 0;) {
      p[i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    return p + k;
  }
  return nullptr;
}

// Writes the text of a number value at `p` (at most kMaxNumberText bytes); returns its end.
char* format_number(char* p, double value) {
  // Integers below 2^53 are their own shortest round-trip digits: written plain with ".0".
  if (std::fabs(value) < 0x1p53) {
    auto whole = static_cast<int64_t>(value);
    if (static_cast<double>(whole) == value) {
      if (whole == 0 && std::signbit(value)) *p++ = '-';
      p = std::to_chars(p, p + 20, whole).ptr;
      std::memcpy(p, ".0", 2);
      return p + 2;
    }
  }
  if (!std::isfinite(value)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  if (char* end = format_short_decimal(p, value)) return end;
  // The shortest round-trip digits, from the scientific form d[.ddd]e±XX.
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  if (!text.empty() && text.front() == '-') {
    *p++ = '-';
    text.remove_prefix(1);
  }
  size_t e = text.find('e');
  char digits[32];
  size_t n = 0;
  for (char c : text.substr(0, e))
    if (c != '.' && n < sizeof digits) digits[n++] = c;
  while (n > 1 && digits[n - 1] == '0') --n;
  int exp10 = 0;
  std::string_view exp_text = text.substr(e + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);

  auto put = [&p](std::string_view s) {
    std::memcpy(p, s.data(), s.size());
    p += s.size();
  };
  std::string_view d(digits, n);
  if (d == "0") {
    put("0.0");
  } else if (exp10 >= 16 || exp10 < -5) {
    *p++ = d[0];
    if (n > 1) {
      *p++ = '.';
      put(d.substr(1));
    }
    *p++ = 'e';
    if (exp10 < 0) *p++ = '-';
    p = std::to_chars(p, p + 4, exp10 < 0 ? -exp10 : exp10).ptr;
  } else if (exp10 >= 0) {
    size_t int_len = static_cast<size_t>(exp10) + 1;
    if (n <= int_len) {
      put(d);
      std::memset(p, '0', int_len - n);
      p += int_len - n;
      put(".0");
    } else {
      put(d.substr(0, int_len));
      *p++ = '.';
      put(d.substr(int_len));
    }
  } else {
    put("0.");
    std::memset(p, '0', static_cast<size_t>(-exp10 - 1));
    p += -exp10 - 1;
    put(d);
  }
  return p;
}

void append_number_value(TextCursor& out, double value) {
  out.reserve(kMaxNumberText);
  out.p = format_number(out.p, value);
}

}  // namespace

void append_number_value(std::string& out, double value) {
  char buf[kMaxNumberText];
  out.append(buf, format_number(buf, value));
}

void append_bigint_value(std::string& out, const BigIntValue& value) {
  // The magnitude in 32-bit digits, least significant first, without high zero digits.
  size_t n = value.limbs.size() * 2;
  auto digit = [&](size_t i) {
    uint64_t limb = value.limbs[i / 2];
    return static_cast<uint32_t>(i % 2 ? limb >> 32 : limb);
  };
  while (n > 0 && digit(n - 1) == 0) --n;
  if (value.sign == BigIntSign::NoSign || n == 0) {
    out += "[0,[]]";
    return;
  }
  out += value.sign == BigIntSign::Minus ? "[-1,[" : "[1,[";
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    put_uint(out, digit(i));
  }
  out += "]]";
}

}  // namespace zek::records
