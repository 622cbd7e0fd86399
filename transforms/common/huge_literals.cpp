/*
 * Rewrites object and array literals into forms that the Kotlin side can take at any size. Small
 * object literals become pair calls, while very large literals are cut into generated chunk
 * functions whose results are added together. HugeLiteralSplitter does this as the walk leaves
 * each expression, collecting new declarations in a HugeLiteralState and problems in its error
 * list. run_huge_literal_splitter owns that state for one module and puts the declarations in
 * front of the module's items at the end.
 */
#include "transforms/common/huge_literals.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "common/numbers.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/prop_names.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

Box<Expr> str_lit(std::string_view text, SourceSpan span) { return tk::str_expr({.span = span, .value = Atom(text)}); }

Box<Expr> call_named(const std::string& name, SourceSpan span, List<ExprOrSpread> args) {
  return tk::call({.span = span, .callee = tk::ident_expr({.span = {}, .name = Atom(name)}), .args = std::move(args)});
}

Box<TsType> keyword(TsKeywordKind kind) { return make_box(TsType(TsKeywordType{SourceSpan(), kind})); }

// any | null, the union at `span`.
Box<TsType> nullable_any(SourceSpan span) {
  List<Box<TsType>> types;
  types.push_back(keyword(TsKeywordKind::TsAnyKeyword));
  types.push_back(keyword(TsKeywordKind::TsNullKeyword));
  return make_box(TsType(TsUnionOrIntersectionType(TsUnionType{span, std::move(types)})));
}

Box<TsType> generic_ref(TsEntityName name, SourceSpan span, List<Box<TsType>> args) {
  return make_box(TsType(TsTypeRef{span, std::move(name), make_box(TsTypeParamInstantiation{span, std::move(args)})}));
}

// function name(): returns { return value; } at the literal's span.
Stmt chunk_function(const std::string& name, SourceSpan span, Box<TsType> returns, Box<Expr> value) {
  List<Stmt> body;
  body.push_back(Stmt(ReturnStmt{span, std::move(value)}));
  Function fn{{},
              {},
              span,
              BlockStmt{span, std::move(body)},
              false,
              false,
              false,
              std::nullopt,
              make_box(TsTypeAnn{span, std::move(returns)})};
  return Stmt(Decl(FnDecl{Ident{SourceSpan(), Atom(name), false}, false, make_box(std::move(fn))}));
}

// N_0() + N_1() + ...
Box<Expr> chunk_sum(const std::vector<std::string>& names, SourceSpan span) {
  // Needs at least one name. The sum nests to the left: three names give `(N_0() + N_1()) +
  // N_2()`, which keeps the chunks in source order.
  Box<Expr> sum = call_named(names[0], span, {});
  for (size_t k = 1; k < names.size(); ++k)
    sum = tk::bin({.span = span, .op = BinaryOperator::Add, .left = std::move(sum), .right = call_named(names[k], span, {})});
  return sum;
}

bool is_primitive_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  // Other literals, such as a BigInt, do not count, and neither does `-1` if it is a unary
  // expression over a number.
  return lit && (lit->is<Str>() || lit->is<Bool>() || lit->is<Null>() || lit->is<Number>());
}

// Finds what a chunk function could not see from the module's top: `this`, a shorthand
// property, or a name other than the module's generated "_" names.
class ChunkBlocker : public visit::SkipTypes<visit::VisitMut> {
 public:
  bool found = false;
  void enter_expr(Expr& n) override { check(n); }
  void visit_mut_prop(Prop& n) override {
    // A shorthand property holds its identifier directly and not as an expression, so enter_expr
    // would not see the name it reads.
    if (n.is<Ident>()) found = true;
    if (!found) visit::visit_mut_children_with(n, *this);
  }
  void check(const Expr& n) {
    if (n.is<ThisExpr>()) found = true;
    // Underscore names have to pass, because inner literals are rewritten first and may already be
    // calls of `_zO` or reads of a `__gen_` constant.
    if (const auto* id = n.get_if<Ident>(); id && !id->sym.str().starts_with('_')) found = true;
  }
};

bool blocks_chunking(ArrayLit& lit) {
  ChunkBlocker scanner;
  for (auto& e : lit.elems) {
    // A hole refers to nothing, so it cannot block.
    if (!e) continue;
    // Testing the element itself first spares the walk when it is a bare name or `this`.
    scanner.check(*e->expr);
    if (!scanner.found) visit::visit_mut_with(*e->expr, scanner);
    if (scanner.found) return true;
  }
  return false;
}

}  // namespace

namespace {
// Whether prop_to_pair_arg gives the entry a pair: shorthand and key-value properties do.
bool has_pair(const ObjectLitItem& item) {
  const auto* boxed = item.get_if<Box<Prop>>();
  return boxed && ((*boxed)->is<Ident>() || (*boxed)->is<KeyValueProp>());
}
}  // namespace

// Builds a pair as an assignment node with the key on the left: `{ x: a + b }` gives "x" paired
// with `(a + b)`. A spread, a method or an accessor gives none and is left untouched. For a
// key-value property the value moves out, so the entry must not be read again.
std::optional<ExprOrSpread> prop_to_pair_arg(ObjectLitItem& item) {
  auto* boxed = item.get_if<Box<Prop>>();
  if (!boxed) return std::nullopt;
  Prop& prop = **boxed;
  Box<Expr> key;
  Box<Expr> value;
  if (const auto* id = prop.get_if<Ident>()) {
    key = str_lit(id->sym.str(), SourceSpan());
    value = make_box(Expr(*id));
  } else if (auto* kv = prop.get_if<KeyValueProp>()) {
    switch (kv->key.kind()) {
      case PropKey::Kind::Ident: key = str_lit(kv->key.as<Ident>().sym.str(), kv->key.as<Ident>().span); break;
      case PropKey::Kind::Str: key = make_box(Expr(Lit(kv->key.as<Str>()))); break;
      case PropKey::Kind::Num: {
        const auto& n = kv->key.as<Number>();
        key = str_lit(number_display(n.value), n.span);
        break;
      }
      case PropKey::Kind::BigInt: {
        const auto& b = kv->key.as<BigInt>();
        key = str_lit(b.value->to_decimal(), b.span);
        break;
      }
      // A computed key stays an expression, evaluated at run time, where the other kinds become
      // strings.
      case PropKey::Kind::Computed: key = std::move(kv->key.as<ComputedPropName>().expr); break;
    }
    value = std::move(kv->value);
    // A pair binds tighter than any operator but the member and call forms.
    if (value->is<BinExpr>()) value = tk::paren(SourceSpan(), std::move(value));
  } else {
    return std::nullopt;
  }
  Box<Expr> pair = tk::assign({.span = {}, .op = AssignOperator::To, .left = std::move(key), .right = std::move(value)});
  return ExprOrSpread{std::nullopt, std::move(pair)};
}

namespace {

// Whether the entry is a shorthand or a key-value property whose key is no computed one: a key
// a pair writes as a string.
bool has_plain_pair(const ObjectLitItem& item) {
  const auto* boxed = item.get_if<Box<Prop>>();
  if (!boxed) return false;
  if ((*boxed)->is<Ident>()) return true;
  const auto* kv = (*boxed)->get_if<KeyValueProp>();
  return kv && !kv->key.is<ComputedPropName>();
}

// The pair of such an entry: the key as the string it is written as, and the value, which
// moves out of the entry.
ObjectOfPair plain_pair(Prop& prop) {
  // A shorthand `{ x }` gives the key "x" and a copy of the identifier as its value; the key gets
  // an empty span, so that the position belongs to the value.
  if (const auto* id = prop.get_if<Ident>())
    return ObjectOfPair{tk::str({.span = SourceSpan(), .value = id->sym}), make_box(Expr(*id))};
  auto& kv = prop.as<KeyValueProp>();
  Str key;
  switch (kv.key.kind()) {
    case PropKey::Kind::Ident: key = tk::str({.span = kv.key.as<Ident>().span, .value = kv.key.as<Ident>().sym}); break;
    case PropKey::Kind::Str: key = std::move(kv.key.as<Str>()); break;
    case PropKey::Kind::Num: {
      const auto& n = kv.key.as<Number>();
      key = tk::str({.span = n.span, .value = Atom(number_display(n.value))});
      break;
    }
    case PropKey::Kind::BigInt: {
      const auto& b = kv.key.as<BigInt>();
      key = tk::str({.span = b.span, .value = Atom(b.value->to_decimal())});
      break;
    }
    // Callers must have tested the entry with has_plain_pair, which turns computed keys away.
    case PropKey::Kind::Computed: internal_error("a computed key in a plain pair");
  }
  Box<Expr> value = std::move(kv.value);
  // A pair binds tighter than any operator but the member and call forms.
  if (value->is<BinExpr>()) value = tk::paren(SourceSpan(), std::move(value));
  return ObjectOfPair{std::move(key), std::move(value)};
}

}  // namespace

// Consumes the literal. An empty one passes the all_of test and becomes an ObjectOfCall without
// pairs. A single computed key sends the whole literal down the second path, as the compact node
// has string keys alone.
Expr make_obj_of_call(ObjectLit&& lit) {
  // Most literals hold plain keys alone: their pairs take no node of their own, where a call of
  // `to` pairs takes two a property (a large literal of small objects is mostly made of them).
  if (std::ranges::all_of(lit.props, has_plain_pair)) {
    List<ObjectOfPair> pairs;
    pairs.reserve(lit.props.size());
    for (auto& item : lit.props) pairs.push_back(plain_pair(*item.as<Box<Prop>>()));
    return Expr(ObjectOfCall{lit.span, std::move(pairs)});
  }
  List<ExprOrSpread> pairs;
  pairs.reserve(lit.props.size());
  // Entries that give no pair are left out here without a word; HugeLiteralSplitter::leave_expr
  // reports them before it calls this.
  for (auto& item : lit.props)
    if (auto pair = prop_to_pair_arg(item)) pairs.push_back(std::move(*pair));
  return std::move(*call_named("_zO", lit.span, std::move(pairs)));
}

// Returns none with the literal unchanged, or moves its entries out and returns a read of a new
// constant. With 700 entries it generates three functions of 300, 300 and 100 pairs, then the
// constant that joins them.
std::optional<Expr> split_huge_object(ObjectLit& lit, HugeLiteralState& state, size_t limit) {
  if (lit.props.size() <= limit) return std::nullopt;
  // Every entry is checked before anything is moved, so a refusal cannot leave a half-emptied
  // literal. The check also guarantees that prop_to_pair_arg gives a pair for each entry, which
  // the unchecked dereference in the loop below relies on.
  for (const auto& item : lit.props) {
    const auto* boxed = item.get_if<Box<Prop>>();
    const auto* kv = boxed ? (*boxed)->get_if<KeyValueProp>() : nullptr;
    if (!kv || !is_primitive_lit(*kv->value)) return std::nullopt;
  }
  constexpr size_t kChunk = 300;
  SourceSpan span = lit.span;
  std::string counter = std::to_string(state.counter);
  std::vector<std::string> names;
  for (size_t start = 0, i = 0; start < lit.props.size(); start += kChunk, ++i) {
    names.push_back("__gen_hugeObject" + counter + "_" + std::to_string(i));
    List<ExprOrSpread> pairs;
    size_t end = std::min(start + kChunk, lit.props.size());
    for (size_t k = start; k < end; ++k) pairs.push_back(std::move(*prop_to_pair_arg(lit.props[k])));
    // Each chunk function declares its result in full, as `kotlin.Array<kotlin.Pair<String, any |
    // null>>`, so its type does not hang on the values in that chunk.
    List<Box<TsType>> pair_args;
    pair_args.push_back(make_box(TsType(TsTypeRef{span, TsEntityName(Ident{span, Atom("String"), false}), std::nullopt})));
    pair_args.push_back(nullable_any(span));
    List<Box<TsType>> array_args;
    array_args.push_back(generic_ref(tk::make_ts_entity_name("kotlin.Pair"), span, std::move(pair_args)));
    state.generated.push_back(chunk_function(names.back(), span,
                                             generic_ref(tk::make_ts_entity_name("kotlin.Array"), span, std::move(array_args)),
                                             call_named("arrayOf", span, std::move(pairs))));
  }
  // The size is read after the chunk functions were added: with counter 0, an empty list before
  // and three chunks, the name is `__gen_lazy_obj_0_3`.
  std::string constant = "__gen_lazy_obj_" + counter + "_" + std::to_string(state.generated.size());
  List<ExprOrSpread> args;
  // The argument is a spread, and the parentheses make it cover the whole sum: `zekObjOf(...(f0()
  // + f1()))` and not the first call alone.
  args.push_back(ExprOrSpread{span, tk::paren(span, chunk_sum(names, span))});
  TsTypeAnn type{span, make_box(TsType(TsTypeRef{span, TsEntityName(Ident{span, Atom("ZEKJSONObject"), false}), std::nullopt}))};
  VarDeclarator decl{span, Pat(BindingIdent{Ident{SourceSpan(), Atom(constant), false}, make_box(std::move(type))}),
                     call_named("zekObjOf", span, std::move(args)), false, true};
  List<VarDeclarator> decls;
  decls.push_back(std::move(decl));
  state.generated.push_back(Stmt(Decl(make_box(VarDecl{span, VarDeclKind::Const, false, std::move(decls)}))));
  // Objects and arrays share this counter, and it moves on only after a split, so each split
  // literal has its own number in its chunk names.
  ++state.counter;
  return Expr(Ident{SourceSpan(), Atom(constant), false});
}

// Cuts by size alone and does not look at the elements; the caller has to rule out `this` and
// local names with blocks_chunking first. `chunk` must be above zero, or the loop would not
// advance. 2500 elements with a chunk of 1000 give functions of 1000, 1000 and 500.
std::optional<Expr> split_huge_array(ArrayLit& lit, HugeLiteralState& state, size_t chunk) {
  if (lit.elems.size() <= chunk) return std::nullopt;
  SourceSpan span = lit.span;
  std::string counter = std::to_string(state.counter);
  std::vector<std::string> names;
  for (size_t start = 0, i = 0; start < lit.elems.size(); start += chunk, ++i) {
    names.push_back("__gen_hugeArray" + counter + "_" + std::to_string(i));
    size_t end = std::min(start + chunk, lit.elems.size());
    // Moves the optional elements as they are, so holes keep their places.
    List<Opt<ExprOrSpread>> elems(std::make_move_iterator(lit.elems.begin() + start),
                                  std::make_move_iterator(lit.elems.begin() + end));
    List<Box<TsType>> args;
    args.push_back(nullable_any(span));
    state.generated.push_back(chunk_function(names.back(), span,
                                             generic_ref(tk::make_ts_entity_name("ZEKArray"), span, std::move(args)),
                                             make_box(Expr(ArrayLit{span, std::move(elems)}))));
  }
  ++state.counter;
  // No constant is made, unlike for objects: the sum stands where the literal stood and calls the
  // chunk functions each time it is evaluated.
  return std::move(*chunk_sum(names, span));
}

void HugeLiteralSplitter::visit_mut_decorator(Decorator& n) {
  // While the flag is set, leave_expr keeps object literals as they are, at whatever depth inside
  // the decorator.
  auto flag = tk::scoped_set(in_decorator_, true);
  visit::visit_mut_children_with(n, *this);
}

// Children come first, so by the time an outer literal is looked at, its inner object literals
// have been rewritten already.
void HugeLiteralSplitter::leave_expr(Expr& n) {
  // The size test comes first, so that ordinary arrays are not scanned for blockers.
  if (auto* arr = n.get_if<ArrayLit>(); arr && arr->elems.size() > 1000 && !blocks_chunking(*arr)) {
    if (auto sum = split_huge_array(*arr, state_, 1000)) n = std::move(*sum);
  }
  // Asked of `n` afresh: an array replaced above is now a sum and ends here.
  auto* obj = n.get_if<ObjectLit>();
  if (!obj || in_decorator_) return;
  if (obj->props.size() < 500) {
    // Has to run before the literal is moved, since the entries it reports are the ones
    // make_obj_of_call drops.
    for (const auto& item : obj->props)
      if (!has_pair(item))
        errors.push_back(
            Diagnostic::error(fmt::format("{} cannot become an entry of _zO", utils::describe_object_entry(item)))
                .with_span(utils::object_entry_span(item)));
    n = make_obj_of_call(std::move(*obj));
  } else if (auto ref = split_huge_object(*obj, state_, 500)) {
    n = std::move(*ref);
  }
}

std::vector<Diagnostic> run_huge_literal_splitter(List<ModuleItem>& items) {
  return run_huge_literal_splitter(items, std::vector<char>(items.size(), 1));
}

// One state serves all items, which keeps the generated names distinct across the module. Entry i
// of `walk` says whether item i is visited; items beyond the end of a shorter `walk` are visited
// too.
std::vector<Diagnostic> run_huge_literal_splitter(List<ModuleItem>& items, const std::vector<char>& walk) {
  HugeLiteralState state;
  HugeLiteralSplitter pass(state);
  for (size_t i = 0; i < items.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_mut_with(items[i], pass);
  // With nothing generated the list itself is kept; otherwise it is rebuilt, and references into
  // the old one no longer hold.
  if (!state.generated.empty()) {
    // Each made item goes in front of those before it: the last made comes first.
    List<ModuleItem> out;
    out.reserve(state.generated.size() + items.size());
    for (auto it = state.generated.rbegin(); it != state.generated.rend(); ++it) out.push_back(ModuleItem(std::move(*it)));
    for (auto& item : items) out.push_back(std::move(item));
    items = std::move(out);
  }
  return std::move(pass.errors);
}

}  // namespace zek::transforms
