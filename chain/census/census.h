#pragma once
// The census of the syntax a stretch of the tree holds, which the census layer of a pass chain
// keeps of each module item (see chain/census/census_chain.h): one bit for each node
// kind, operator, identifier name and trait some pass of a chain keys on.
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "ast/nodes.h"

namespace zek::driver {

// A census of the syntax a stretch of the tree holds: one bit for each node kind that some
// pass of a chain keys on (ZEK_CENSUS_KINDS), one per unary, assignment and update operator,
// one for each identifier name some pass keys on (ZEK_CENSUS_NAMES; the bit of "TypeError"
// stands for every global no road offers, utils::unoffered_global_names), and a few traits of
// nodes (CensusTrait). A pass that acts only on some kinds of
// syntax declares them as a census; where a module item's census shares nothing with it,
// walking the item cannot change it, and the chain leaves the item out. A census only ever
// over-approximates: a bit may be set for syntax that is gone, never missing for syntax that
// is there.
#define ZEK_CENSUS_KINDS(X)                                                                          \
  X(IfStmt, if_stmt) X(TsAsExpr, ts_as_expr) X(AssignPat, assign_pat) X(TsInstantiation, ts_instantiation) \
  X(ArrowExpr, arrow_expr) X(TsTypeAliasDecl, ts_type_alias_decl) X(FnExpr, fn_expr) X(FnDecl, fn_decl)   \
  X(RestPat, rest_pat) X(Regex, regex) X(TsEnumDecl, ts_enum_decl) X(ClassExpr, class_expr)               \
  X(ForStmt, for_stmt) X(TryStmt, try_stmt) X(Constructor, constructor) X(Class, class)                   \
  X(SwitchStmt, switch_stmt) X(CondExpr, cond_expr) X(MethodProp, method_prop)                            \
  X(OptChainExpr, opt_chain_expr) X(ForInStmt, for_in_stmt) X(ForOfStmt, for_of_stmt)                     \
  X(ObjectLit, object_lit) X(ArrayLit, array_lit) X(ClassMethod, class_method) X(Prop, prop)              \
  X(TsTypeParamDecl, ts_type_param_decl) X(Decorator, decorator) X(TsInterfaceDecl, ts_interface_decl)    \
  X(Param, param) X(ClassProp, class_prop) X(TsPropertySignature, ts_property_signature)                  \
  X(PrivateMethod, private_method) X(TsFnOrConstructorType, ts_fn_or_constructor_type)                  \
  X(TsModuleDecl, ts_module_decl) X(TsLitType, ts_lit_type)                                             \
  X(TsUnionOrIntersectionType, ts_union_or_intersection_type) X(TsTypeLit, ts_type_lit)                   \
  X(ImportDecl, import_decl)                                                                             \
  X(AwaitExpr, await_expr) X(SeqExpr, seq_expr) X(WhileStmt, while_stmt) X(DoWhileStmt, do_while_stmt)       \
  X(ParenExpr, paren_expr)
#define ZEK_CENSUS_NAMES(X)                                                                            \
  X("kiv_request") X("request") X("_zM") X("zekMapOf") X("Function") X("Array") X("Set") X("Map")       \
  X("getAndroidView") X("$constructor") X("ZEKiOS") X("getKotlinClass") X("getJavaClass")              \
  X("getKotlinFunction") X("Number") X("RegExp") X("Symbol") X("Promise") X("PromiseSettledResult")     \
  X("PromiseFulfilledResult") X("PromiseRejectedResult") X("Error") X("ZEKComponent") X("ZEKContainer")    \
  X("Date")                                                                                              \
  X("Boolean") X("NSError") X("ZEKSet") X("ZEKMap") X("ZEKPromise") X("JSON") X("ZEKJSONObject") X("Record")     \
  X("TypeError")

enum class CensusTrait : uint8_t {
  AsyncFunction,      // an async function or arrow
  OptionalParam,      // a parameter written `name?`
  CaptureListMarker,  // a statement that is a "[weak ..."/"[unowned ..." string
  // A declarator, class property or key-value property whose value is a number expression
  // or an array literal of them.
  NumberValue,
  // Such a value where the name it is given has no type annotation (a declarator of a plain
  // name, or a class property).
  UntypedNumberValue,
  Division,  // a binary `/`
  // An assignment (whatever its operator) or an update of a plain name that names a parameter
  // of a function around it.
  ParamAssigned,
  StaticMember,  // a static member of a class, or a static block
  Accessor,      // a getter or setter of a class
  // A function with a body and no return type whose body returns an object literal (or one
  // cast with `as`) from its top level.
  ObjectReturn,
  DollarName,  // an identifier whose name starts with "$"
  LogicalAnd,  // a binary `&&`
  // An assignment (of any operator but `to`) whose value may be read: one that is not the
  // whole expression of an expression statement, nor a for loop's head or step.
  AssignValue,
  // A declarator of a plain name with neither a type nor a value, outside a for-in or for-of
  // loop's head (where the name takes the elements).
  BareDeclarator,
  Finalizer,  // a try statement with a finally block
  // The test of an if, a loop or a conditional that is, through parentheses, casts, `!`, `&&`
  // and `||`, a plain name, an assignment (whose value a lowering may leave as the name) or a
  // member read (optionally chained).
  TestedName,
  ClassWithBase,  // a class (declared or an expression) that extends another
  StrictEquality,  // a binary `===` or `!==`
  InstanceOf,      // a binary `instanceof`
  LogicalOr,       // a binary `||`
  AnyType,         // a type written `any`
  // A `+` that may add a string to a number (utils::may_add_string_to_number), or a `+=`
  // whose value may be read (which a lowering writes as a sum).
  Sum,
  // An identifier expression or a shorthand property whose name starts with an ASCII capital
  // and is none of ZEK_CENSUS_NAMES: what may read a class by the name it is usually given.
  CapitalNameRead,
  // A class declaration whose name is not of that kind: a read of it is noted by no trait.
  UncommonClassName,
};

class NodeCensus {
 public:
  std::uint64_t kinds = 0;  // one bit per entry of ZEK_CENSUS_KINDS
  std::uint64_t names = 0;  // one bit per entry of ZEK_CENSUS_NAMES
  // The operators and the traits, in one word (the census of every part of every item is kept,
  // and three words hold it where six did): the unary operators from bit kUnaryAt, the
  // assignment operators from kAssignAt, the update operators from kUpdateAt and the traits
  // (CensusTrait) from kTraitAt.
  std::uint64_t marks = 0;
  static constexpr int kUnaryAt = 0;
  static constexpr int kAssignAt = 8;
  static constexpr int kUpdateAt = 32;
  static constexpr int kTraitAt = 40;

  // Every bit set: what a stretch of unknown content may hold.
  static constexpr NodeCensus everything() {
    NodeCensus c;
    c.kinds = c.names = c.marks = ~std::uint64_t(0);
    return c;
  }

  constexpr void add_unary(ast::UnaryOperator op) { marks |= std::uint64_t(1) << (kUnaryAt + static_cast<int>(op)); }
  constexpr void add_assign(ast::AssignOperator op) {
    marks |= std::uint64_t(1) << (kAssignAt + static_cast<int>(op));
  }
  constexpr void add_update(ast::UpdateOperator op) {
    marks |= std::uint64_t(1) << (kUpdateAt + static_cast<int>(op));
  }
  constexpr void add_trait(CensusTrait t) { marks |= std::uint64_t(1) << (kTraitAt + static_cast<int>(t)); }
  // The marks of one group, from bit 0.
  constexpr std::uint64_t unary_ops() const { return marks >> kUnaryAt & 0xff; }
  constexpr std::uint64_t assign_ops() const { return marks >> kAssignAt & 0xffffff; }
  constexpr std::uint64_t update_ops() const { return marks >> kUpdateAt & 0xff; }
  constexpr std::uint64_t traits() const { return marks >> kTraitAt; }

  constexpr NodeCensus& operator|=(const NodeCensus& o) {
    kinds |= o.kinds;
    names |= o.names;
    marks |= o.marks;
    return *this;
  }
  // Whether this census and `o` share any bit.
  constexpr bool meets(const NodeCensus& o) const {
    return ((kinds & o.kinds) | (names & o.names) | (marks & o.marks)) != 0;
  }
  // Whether every bit of `o` is set here (this census may stand for a stretch that `o` was
  // taken of).
  constexpr bool covers(const NodeCensus& o) const {
    return ((o.kinds & ~kinds) | (o.names & ~names) | (o.marks & ~marks)) == 0;
  }
  friend bool operator==(const NodeCensus&, const NodeCensus&) = default;
};
// Each group of operators and the traits fit in their stretch of the word.
static_assert(static_cast<int>(ast::UnaryOperator::Delete) < NodeCensus::kAssignAt - NodeCensus::kUnaryAt);
static_assert(static_cast<int>(ast::AssignOperator::To) < NodeCensus::kUpdateAt - NodeCensus::kAssignAt);
static_assert(static_cast<int>(ast::UpdateOperator::MinusMinus) < NodeCensus::kTraitAt - NodeCensus::kUpdateAt);
static_assert(static_cast<int>(CensusTrait::UncommonClassName) < 64 - NodeCensus::kTraitAt);

// The census bit of node kind T: its place in ZEK_CENSUS_KINDS.
namespace census_bits {
using namespace zek::ast;
enum : int {
#define ZEK_CENSUS_BIT(Name, snake) snake##_bit,
  ZEK_CENSUS_KINDS(ZEK_CENSUS_BIT)
#undef ZEK_CENSUS_BIT
  count
};
static_assert(count <= 64);
template <typename T>
inline constexpr int kBit = -1;
#define ZEK_CENSUS_BIT(Name, snake) \
  template <>                       \
  inline constexpr int kBit<Name> = snake##_bit;
ZEK_CENSUS_KINDS(ZEK_CENSUS_BIT)
#undef ZEK_CENSUS_BIT
// A payload an enum holds through a box counts as the node it holds.
template <typename T>
inline constexpr int kBit<Box<T>> = kBit<T>;
// The names of ZEK_CENSUS_NAMES in bit order.
#define ZEK_CENSUS_NAME_TEXT(text) std::string_view(text),
inline constexpr std::string_view kNames[] = {ZEK_CENSUS_NAMES(ZEK_CENSUS_NAME_TEXT)};
#undef ZEK_CENSUS_NAME_TEXT
static_assert(std::size(kNames) <= 64);
// Reached only by a name the census does not count, which stops the compile.
void name_not_counted(std::string_view name);
}  // namespace census_bits

// A census of the node kinds T...
template <typename... T>
constexpr NodeCensus census_of() {
  static_assert(((census_bits::kBit<T> >= 0) && ...), "a kind missing from ZEK_CENSUS_KINDS");
  NodeCensus c;
  c.kinds = ((std::uint64_t(1) << census_bits::kBit<T>) | ...);
  return c;
}
// A census of these names (each one of ZEK_CENSUS_NAMES), settled when the program is built:
// a name the census does not count does not compile.
consteval NodeCensus census_of_names(std::initializer_list<std::string_view> names) {
  NodeCensus c;
  for (std::string_view n : names) {
    int bit = 0;
    while (bit < static_cast<int>(std::size(census_bits::kNames)) && census_bits::kNames[bit] != n) ++bit;
    if (bit == static_cast<int>(std::size(census_bits::kNames))) census_bits::name_not_counted(n);
    c.names |= std::uint64_t(1) << bit;
  }
  return c;
}
constexpr NodeCensus census_of_unary(std::initializer_list<ast::UnaryOperator> ops) {
  NodeCensus c;
  for (auto op : ops) c.add_unary(op);
  return c;
}
constexpr NodeCensus census_of_assign(std::initializer_list<ast::AssignOperator> ops) {
  NodeCensus c;
  for (auto op : ops) c.add_assign(op);
  return c;
}
constexpr NodeCensus census_of_update(std::initializer_list<ast::UpdateOperator> ops) {
  NodeCensus c;
  for (auto op : ops) c.add_update(op);
  return c;
}
constexpr NodeCensus census_of_traits(std::initializer_list<CensusTrait> traits) {
  NodeCensus c;
  for (auto t : traits) c.add_trait(t);
  return c;
}
constexpr NodeCensus operator|(NodeCensus a, const NodeCensus& b) { return a |= b; }
// `c` without the bits of `o`.
constexpr NodeCensus without(NodeCensus c, const NodeCensus& o) {
  c.kinds &= ~o.kinds;
  c.names &= ~o.names;
  c.marks &= ~o.marks;
  return c;
}

// What a pass may leave in an item it walked without its row saying so: parentheses, which
// lowerings write wherever the text needs them, and assignments whose value may be read. An
// item a row walked gains them (see PassReach::creates), whatever the row says it makes.
inline constexpr NodeCensus kMadeUnsaid = census_of<ast::ParenExpr>() | census_of_traits({CensusTrait::AssignValue});

// The census of one module item, taken by a walk over all of it. An item nested deeper than
// the walks allow counts as holding everything. With `class_reads`, the reads of classes are
// noted too (see ClassReadsNoted).
NodeCensus take_census(const ast::ModuleItem& item, bool class_reads = false);

namespace census_detail {
// The list whose elements are the parts of an item (see PassReach::by_part): the body of a
// function declaration or the members of a class declaration, exported or not; none for any
// other item, or one without parts. `shape` tells the way from the item down to the list:
// 1 for a class's members (0 for a function's body), plus 2 for an exported declaration.
struct PartList {
  const void* list = nullptr;
  size_t size = 0;
  int shape = -1;
};
PartList part_list_of(const ast::ModuleItem& item);
// The parts the items of `m` have between them: room for their census, counted once.
size_t parts_in(const ast::Module& m);
inline constexpr int kPartShapes = 4;
}  // namespace census_detail

}  // namespace zek::driver
