// The syntax-tree JSON writer. One generic writer walks the node description: a struct is an
// object {"type": tag, then one key per field in field order}, a node enum is the object of its
// live variant (choice types never add a level), a list is an array, an absent optional is
// null. Keys are the camel case of the field names. The tables below hold only what that rule
// does not give: tags, irregular key spellings, and the fields whose keys are spliced into
// the holder's object instead of nesting.
//
// Depth: a left-leaning chain such as a long `a + b + c + ...` nests as deep as it is long, so
// the writer does not recurse into children. Writing an object writes its leading plain values
// at once and queues the rest (keys, child values, closing brace) on a heap work list that the
// drain loop runs in order; the stack stays flat whatever the depth of the tree.
#include "binding/records/tree_json/tree_json.h"
#include "common/json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/reflect.h"
#include "binding/records/results.h"
#include "common/diagnostics.h"

namespace zek::binding {
namespace {

using namespace zek::ast;

// ============================================================ the irregular parts

// Tags. A node not listed here uses its name from the description; "" writes no "type" key.
template <typename T>
constexpr std::string_view kTag = NodeTraits<T>::name;
// Each use is an explicit specialization of kTag, which has to stand before the first code that
// reads that node's tag. open_text and write_value below read it, so new entries belong in this
// list.
#define ZEK_JSON_TAG(Node, text) \
  template <>                    \
  constexpr std::string_view kTag<Node> = text;

// Tags need not be unique: Ident and BindingIdent share one, as do CallExpr and OptCall, so the
// tag alone does not tell such nodes apart.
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
// Only a whole field name matches: type_ann becomes "typeAnnotation", while type_params is not
// listed and falls through to the camel case, "typeParams".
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
// Keyed by the member pointer, so the same field name can be spelled differently in two nodes. An
// entry also overrides the shared spellings: obj is "object" in general but stays "obj" in
// SuperPropExpr.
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
// The spliced node's own tag is not written, because tags come from write_value and an inlined
// field does not pass through it. The holder's "type" stands for both.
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

std::string key_name(std::string_view fixed, std::string_view field) {
  // The order of the steps is the precedence: single-field key, shared spelling, camel case.
  if (!fixed.empty()) return std::string(fixed);
  for (const Rename& r : kRenames)
    if (r.field == field) return std::string(r.key);
  // An underscore is dropped and raises the next letter, unless the key is still empty. So
  // dot3_token would give "dot3Token", and a trailing underscore, as in class_, just disappears.
  std::string key;
  bool upper = false;
  for (char c : field) {
    if (c == '_') {
      upper = !key.empty();
      continue;
    }
    key += upper && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return key;
}

// The text before a field's value: `,"key":`. The first key of an untagged object skips the
// comma.
template <auto Member>
const std::string& key_text(std::string_view field) {
  // Built once per member, on first use. The lasting address matters as much as the saved work,
  // since queued tasks hold a pointer to this string until the drain reaches it.
  static const std::string text = [&] {
    std::string s = ",";
    append_json_string(s, key_name(kKey<Member>, field));
    s += ':';
    return s;
  }();
  return text;
}

template <typename T>
const std::string& open_text() {
  // Leaves the object open. A tagged text ends after the tag, so each following key brings its own
  // comma; after the bare brace of an untagged node the first key must come without one.
  static const std::string text = [] {
    if (kTag<T>.empty()) return std::string("{");
    std::string s = "{\"type\":";
    append_json_string(s, kTag<T>);
    return s;
  }();
  return text;
}

// ============================================================ plain values

template <size_t N>
std::string_view pick(const std::string_view (&table)[N], unsigned i) {
  // A value outside the table gives an empty text, which the callers below write as an empty JSON
  // string.
  return i < N ? table[i] : std::string_view();
}

// The largest 64-bit value has 20 digits, so the buffer holds any input and the conversion result
// needs no check.
void put_uint(std::string& out, uint64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void put_quoted(std::string& out, std::string_view text) {
  out += '"';
  out += text;  // fixed texts of operators and keywords: nothing to escape
  out += '"';
}

void put(std::string& out, bool v) { out += v ? "true" : "false"; }
void put(std::string& out, double v) { append_number_value(out, v); }
void put(std::string& out, const Atom& v) { append_json_string(out, v.str()); }
void put(std::string& out, const SharedText& v) { append_json_string(out, v.str()); }
void put(std::string& out, const BigIntValue& v) { append_bigint_value(out, v); }
// Although its text is an object, a span counts as a plain value: it goes out at once and carries
// no "type" key. Positions are written as stored, not relative to a file.
void put(std::string& out, const SourceSpan& v) {
  out += "{\"start\":";
  put_uint(out, v.lo.value);
  out += ",\"end\":";
  put_uint(out, v.hi.value);
  out += ",\"ctxt\":";
  put_uint(out, v.ctxt.id);
  out += '}';
}
void put(std::string& out, BinaryOperator v) { put_quoted(out, operator_text(v)); }
void put(std::string& out, AssignOperator v) { put_quoted(out, operator_text(v)); }
void put(std::string& out, UpdateOperator v) { put_quoted(out, operator_text(v)); }
void put(std::string& out, UnaryOperator v) { put_quoted(out, operator_text(v)); }
void put(std::string& out, TsTypeOperatorOp v) { put_quoted(out, operator_text(v)); }
void put(std::string& out, MetaPropName v) { put_quoted(out, operator_text(v)); }
void put(std::string& out, VarDeclKind v) { put_quoted(out, operator_text(v)); }
void put(std::string& out, TsKeywordKind v) { put_quoted(out, keyword_text(v)); }
// The table is indexed by the enumerator's numeric value, so its order has to follow the
// declaration of MethodKind. The same holds for AccessModifier below.
void put(std::string& out, MethodKind v) {
  static constexpr std::string_view t[] = {"method", "getter", "setter"};
  put_quoted(out, pick(t, static_cast<unsigned>(v)));
}
void put(std::string& out, AccessModifier v) {
  static constexpr std::string_view t[] = {"public", "protected", "private"};
  put_quoted(out, pick(t, static_cast<unsigned>(v)));
}
void put(std::string& out, MappedTypeModifier v) {
  // The bare modifier is the flag true; the signed ones are their sign.
  switch (v) {
    case MappedTypeModifier::True: out += "true"; return;
    case MappedTypeModifier::Plus: out += "\"+\""; return;
    case MappedTypeModifier::Minus: out += "\"-\""; return;
  }
  out += "null";
}

// Types whose whole text is written on the spot, with no work queued; a box or an optional counts
// when its content does. A type added here also needs a put overload. Node types must stay out,
// since writing them directly would bring back recursion.
template <typename T>
struct IsPlain
    : std::bool_constant<std::is_enum_v<T> || std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                         std::is_same_v<T, Atom> || std::is_same_v<T, SharedText> ||
                         std::is_same_v<T, BigIntValue> || std::is_same_v<T, SourceSpan>> {};
template <typename T>
struct IsPlain<Box<T>> : IsPlain<T> {};
template <typename T>
struct IsPlain<std::optional<T>> : IsPlain<T> {};

// Peels one optional or box per call, so the recursion is as deep as the type is nested, whatever
// the tree. An empty layer gives null.
template <typename T>
void put_plain(std::string& out, const T& v) {
  if constexpr (is_optional<T>::value) {
    if (v) put_plain(out, *v);
    else out += "null";
  } else if constexpr (is_box<T>::value) {
    if (v.get()) put_plain(out, *v);
    else out += "null";
  } else {
    put(out, v);
  }
}

// ============================================================ the writer

class Writer;
// One piece of postponed output: a non-owning pointer and the function that knows its real type.
// The object pointed to must stay in place until the task has run.
struct Task {
  const void* data;
  void (*run)(Writer&, const void*);
};

// Holds the output text and the work still to do. The list is a stack, so whoever adds several
// tasks has to push them in reverse order of the wanted text.
class Writer {
 public:
  explicit Writer(std::string& out) : out(out) { pending.reserve(64); }
  std::string& out;
  std::vector<Task> pending;  // run from the back

  void drain() {
    while (!pending.empty()) {
      // The task is copied out and removed before it runs, because running it may push more tasks
      // and move the vector's storage. New tasks lie on top of older ones, so a child's whole text
      // is finished before its parent's next key.
      Task t = pending.back();
      pending.pop_back();
      t.run(*this, t.data);
    }
  }
};

constexpr std::string_view kComma = ",";
constexpr std::string_view kCloseArray = "]";
constexpr std::string_view kCloseObject = "}";

// Queued fixed texts: the punctuation above and the keys (function-local statics); both
// outlive the write.
void run_view(Writer& w, const void* p) { w.out += *static_cast<const std::string_view*>(p); }
void run_string(Writer& w, const void* p) { w.out += *static_cast<const std::string*>(p); }
// Only the address is kept, so the argument must be a lasting object such as the constants above
// or a key_text result; a temporary would be gone by the time of the drain. The overload chosen
// fixes the type the runner casts back to.
Task text_task(const std::string_view& text) { return {&text, run_view}; }
Task text_task(const std::string& text) { return {&text, run_string}; }

template <typename T>
void write_value(Writer& w, const T& v);

template <typename T>
void run_value(Writer& w, const void* p) {
  write_value(w, *static_cast<const T*>(p));
}
// Points into the tree itself, so the nodes must be neither changed nor freed before the drain
// ends.
template <typename T>
Task value_task(const T& v) {
  return {&v, run_value<T>};
}

// Recovers the member pointer from a field descriptor's type, so that it can select the kInline
// and key_text specializations at compile time.
template <typename F>
struct FieldMember;
template <auto M>
struct FieldMember<Field<M>> {
  static constexpr auto value = M;
};

// Writes one object: the leading plain fields at once, everything from the first child node
// on as queued work.
class ObjectWriter {
 public:
  ObjectWriter(Writer& w, bool tagged) : w_(w), first_(!tagged) {}

  template <typename T>
  void fields_of(const T& node) {
    // A spliced node comes back through here with the same ObjectWriter, so the comma and deferral
    // state carry on as if its fields were the holder's own.
    NodeTraits<T>::for_each_field(node, [&](auto field, const auto& value) { this->field(field, value); });
  }

  template <typename F, typename V>
  void field(F field, const V& value) {
    constexpr auto member = FieldMember<F>::value;
    if constexpr (kInline<member>) {
      if constexpr (is_box<V>::value) fields_of(*value);
      else fields_of(value);
    } else {
      const std::string& key = key_text<member>(field.name);
      // After the first child even plain fields have to queue: the child's text is not written
      // yet, and writing now would put this key ahead of it.
      if (deferring_) {
        queue(text_task(key));
        queue(value_task(value));
        return;
      }
      if (first_) {
        // Copying from index 1 leaves out the leading comma. The queue branch above needs no such
        // case, because an object's first field is never deferred.
        w_.out.append(key, 1);
        first_ = false;
      } else {
        w_.out += key;
      }
      if constexpr (IsPlain<V>::value) {
        put_plain(w_.out, value);
      } else {
        deferring_ = true;
        queue(value_task(value));
      }
    }
  }

  void finish() {
    if (!deferring_) {
      w_.out += '}';
      return;
    }
    queue(text_task(kCloseObject));
    // Pushed backwards so that the first queued task ends on top. For a child a followed by a
    // field b, the queue holds a, b's key, b, brace; the stack receives them as brace, b, b's key,
    // a and pops them in text order.
    for (size_t i = count_; i-- > 0;) w_.pending.push_back(queued_[i]);
  }

 private:
  void queue(Task t) {
    if (count_ == std::size(queued_)) unreachable("syntax-tree JSON: a node with too many fields");
    queued_[count_++] = t;
  }
  Writer& w_;
  bool first_;
  bool deferring_ = false;
  size_t count_ = 0;
  // The first child takes one slot, each later field two (key and value) and the closing brace
  // one, so 1 + 2 * 31 + 1 = 64 leaves room for 31 fields after the first child. Spliced fields
  // count too.
  Task queued_[64];
};

template <typename T>
void write_list(Writer& w, const std::vector<T>& list) {
  w.out += '[';
  if (list.empty()) {
    w.out += ']';
    return;
  }
  // The stack is filled from the end of the text: for [a,b,c] it gets the closing bracket, c,
  // comma, b, comma, a. The first element stays outside the loop because no comma precedes it.
  w.pending.push_back(text_task(kCloseArray));
  for (size_t i = list.size(); i-- > 1;) {
    w.pending.push_back(value_task(list[i]));
    w.pending.push_back(text_task(kComma));
  }
  w.pending.push_back(value_task(list[0]));
}

template <typename T>
void write_value(Writer& w, const T& v) {
  // Boxes, optionals and choice types are unwrapped by direct calls that add no text around the
  // value. Only a list or a struct opens new output, and both queue their children instead of
  // descending into them.
  if constexpr (IsPlain<T>::value) {
    put_plain(w.out, v);
  } else if constexpr (is_box<T>::value) {
    if (v.get()) write_value(w, *v);
    else w.out += "null";
  } else if constexpr (is_optional<T>::value) {
    if (v) write_value(w, *v);
    else w.out += "null";
  } else if constexpr (is_vector<T>::value) {
    write_list(w, v);
  } else if constexpr (NodeTraits<T>::is_enum) {
    v.visit([&](const auto& payload) { write_value(w, payload); });
  } else {
    static_assert(NodeTraits<T>::is_struct, "a field type the syntax-tree JSON does not know");
    w.out += open_text<T>();
    ObjectWriter o(w, !kTag<T>.empty());
    o.fields_of(v);
    o.finish();
  }
}

template <typename T>
void serialize_any(const T& node, std::string& out) {
  // write_value may return with most of the tree still queued, and drain writes the rest. The text
  // is appended to whatever out already holds, and the node has to stay alive and unchanged until
  // this returns.
  Writer w(out);
  write_value(w, node);
  w.drain();
}

}  // namespace

void serialize_module(const ast::Module& module, std::string& out) { serialize_any(module, out); }

// Expanding nodes.def with these macros defines one serialize_node overload per struct and per
// choice type. Fields and variants expand to nothing, since the walk gets them from NodeTraits.
#define ZEK_STRUCT(Name, ...) \
  void serialize_node(const ast::Name& node, std::string& out) { serialize_any(node, out); }
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) ZEK_STRUCT(Name)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END

// ============================================================ value forms

void append_number_value(std::string& out, double value) {
  // JSON has no spelling for NaN or the infinities.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // The shortest round-trip digits, from the scientific form d[.ddd]e±XX.
  char buf[40];
  // Without a precision argument to_chars gives the fewest digits that read back as the same
  // double, at most 17, so both buffers here are large enough.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view text(buf, static_cast<size_t>(r.ptr - buf));
  // The sign is written first and the rest works on the magnitude. Negative zero keeps its sign
  // and comes out as "-0.0".
  if (!text.empty() && text.front() == '-') {
    out += '-';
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
  // from_chars accepts a minus sign but not a plus sign, so "+03" has to lose its plus before it
  // can be read as 3.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);

  std::string_view d(digits, n);
  if (d == "0") {
    out += "0.0";
  } else if (exp10 >= 16 || exp10 < -5) {
    // Very large and very small values keep an exponent, without a plus sign or padding zeros:
    // 1e16 gives "1e16", and 1.5e-07 gives "1.5e-7".
    out += d[0];
    if (n > 1) {
      out += '.';
      out += d.substr(1);
    }
    out += 'e';
    if (exp10 < 0) out += '-';
    put_uint(out, static_cast<uint64_t>(exp10 < 0 ? -exp10 : exp10));
  } else if (exp10 >= 0) {
    // The number of digits before the point. For 1500 the digits are "15" and the exponent is 3,
    // so int_len is 4: two zeros are filled in and the result is "1500.0".
    size_t int_len = static_cast<size_t>(exp10) + 1;
    if (n <= int_len) {
      out += d;
      out.append(int_len - n, '0');
      out += ".0";
    } else {
      // With more digits than integer places the point falls inside them: 12.5 has digits "125"
      // and int_len 2.
      out += d.substr(0, int_len);
      out += '.';
      out += d.substr(int_len);
    }
  } else {
    // Exponents -1 to -5 end here. For 0.00012 the digits are "12" and the exponent is -4, so
    // three zeros go between the point and the digits.
    out += "0.";
    out.append(static_cast<size_t>(-exp10 - 1), '0');
    out += d;
  }
}

void append_bigint_value(std::string& out, const BigIntValue& value) {
  // The magnitude in 32-bit digits, least significant first, without high zero digits.
  size_t n = value.limbs.size() * 2;
  // Each 64-bit limb gives two digits, the low half at the even index and the high half at the odd
  // one.
  auto digit = [&](size_t i) {
    uint64_t limb = value.limbs[i / 2];
    return static_cast<uint32_t>(i % 2 ? limb >> 32 : limb);
  };
  while (n > 0 && digit(n - 1) == 0) --n;
  // Zero has this one form, whether it is marked by the sign, by an empty limb list or by limbs
  // that are all zero.
  if (value.sign == BigIntSign::NoSign || n == 0) {
    out += "[0,[]]";
    return;
  }
  // The text is a pair of sign and digit list. A positive value with the single limb 4294967301,
  // which is 2^32 + 5, gives "[1,[5,1]]".
  out += value.sign == BigIntSign::Minus ? "[-1,[" : "[1,[";
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ',';
    put_uint(out, digit(i));
  }
  out += "]]";
}

}  // namespace zek::binding
