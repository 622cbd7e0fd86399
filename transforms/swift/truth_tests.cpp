#include "transforms/swift/truth_tests.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>
#include <fmt/format.h>

#include "ast/equality.h"
#include "ast/span.h"
#include "transforms/common/declared_types.h"
#include "transforms/swift/markers.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"
#include "visit/visitors.h"
#include "utils/expr_predicates.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// What a value's truth is in Swift: Keep where it is a Bool already or its type is not known,
// Refuse where its type has no test of it.
enum class Test { Keep, Refuse, NotEmpty, NotNilOrEmpty, IsTrue, NotNil, NotZeroOrNaN, PresentNotZeroOrNaN };

Test number_test(bool nullable) { return nullable ? Test::PresentNotZeroOrNaN : Test::NotZeroOrNaN; }
Test string_test(bool nullable) { return nullable ? Test::NotNilOrEmpty : Test::NotEmpty; }
Test bool_test(bool nullable) { return nullable ? Test::IsTrue : Test::Keep; }

// The names of types of the module that are no classes: its type aliases (read through to
// their types), and its enums and type parameters (whose values may be 0 or ""); and its classes
// and interfaces, whose members' types are read where a member of a name of their type is tested.
struct NonClassTypes {
  absl::flat_hash_map<Atom, const TsType*> aliases;
  const absl::flat_hash_set<Atom>* type_params;
  absl::flat_hash_set<Atom> enums;
  // A name declared twice (an interface merged with another, or a class) is neither.
  absl::flat_hash_map<Atom, const void*> shapes;
  absl::flat_hash_set<const void*> interfaces;

  NonClassTypes(const Module& module, const absl::flat_hash_set<Atom>& params) : type_params(&params) {
    const auto shape = [&](const Atom& name, const void* decl) {
      if (auto [at, fresh] = shapes.emplace(name, decl); !fresh) at->second = nullptr;
    };
    for (const ModuleItem& item : module.body) {
      const Decl* d = utils::item_decl(item);
      if (const auto* a = d ? d->get_if<Box<TsTypeAliasDecl>>() : nullptr) aliases.emplace((*a)->id.sym, &*(*a)->type_ann);
      else if (const auto* e = d ? d->get_if<Box<TsEnumDecl>>() : nullptr) enums.insert((*e)->id.sym);
      else if (const auto* c = d ? d->get_if<ClassDecl>() : nullptr) shape(c->ident.sym, c->class_.get());
      else if (const auto* i = d ? d->get_if<Box<TsInterfaceDecl>>() : nullptr) {
        shape((*i)->id.sym, i->get());
        interfaces.insert(i->get());
      }
    }
  }
};

Test test_of(const TsType& t, bool nullable, const NonClassTypes& names, int depth = 0) {
  const TsType* inner = transforms::present_type(t, nullable);
  if (const auto* k = inner->get_if<TsKeywordType>()) {
    switch (k->kind) {
      case TsKeywordKind::TsStringKeyword: return string_test(nullable);
      case TsKeywordKind::TsBooleanKeyword: return bool_test(nullable);
      case TsKeywordKind::TsNumberKeyword: return number_test(nullable);
      // An object is there where it is not absent.
      case TsKeywordKind::TsObjectKeyword: return Test::NotNil;
      // any, unknown, void, null...: values of other types, or always falsy.
      default: return Test::Refuse;
    }
  }
  if (const auto* r = inner->get_if<TsTypeRef>()) {
    const auto* id = r->type_name.get_if<Ident>();
    if (id && !r->type_params) {
      const std::string_view name = id->sym.str();
      if (name == "Number" || name == "NSNumber") return number_test(nullable);
      if (name == "Boolean" || name == "Bool") return bool_test(nullable);
      if (name == "String") return string_test(nullable);
      if (names.enums.contains(id->sym) || names.type_params->contains(id->sym)) return Test::Refuse;
      if (auto alias = names.aliases.find(id->sym); alias != names.aliases.end())
        return depth < 16 ? test_of(*alias->second, nullable, names, depth + 1) : Test::Refuse;
    }
    // A class, an interface, or a generic one given its arguments: an object.
    return Test::NotNil;
  }
  if (inner->is<TsArrayType>() || inner->is<TsFnOrConstructorType>() || inner->is<TsTypeLit>() || inner->is<TsTupleType>())
    return Test::NotNil;
  return Test::Refuse;  // a union of other types, a literal type...
}

// The declared type of a name (none: not known) and the test its truth needs.
struct Truth {
  Test test = Test::Keep;
  const TsType* type = nullptr;
  bool optional = false;  // declared optional (a parameter `p?: T`, a member `m?: T`), or read through `?.`
};

// The declared type of the instance member `name` of `cls` (a property, or one with a getter),
// and whether it is declared optional; none where the class gives it no type.
struct MemberType {
  const TsType* type = nullptr;
  bool optional = false;
};

MemberType member_type(const Class& cls, const Atom& name) {
  const auto result = [](const Opt<Box<TsTypeAnn>>& t, bool optional) {
    return t ? MemberType{&*(*t)->type_ann, optional} : MemberType{};
  };
  for (const ClassMember& m : cls.body) {
    if (const auto* p = m.get_if<Box<ClassProp>>()) {
      const auto* id = (*p)->key.get_if<Ident>();
      if (!id || id->sym != name || (*p)->is_static) continue;
      if ((*p)->type_ann || !(*p)->getter) return result((*p)->type_ann, (*p)->is_optional);
      return result((*p)->getter->function->return_type, (*p)->is_optional);
    }
    if (const auto* method = m.get_if<ClassMethod>()) {
      const auto* id = method->key.get_if<Ident>();
      if (!id || id->sym != name || method->is_static) continue;
      if (method->kind != MethodKind::Getter) return {};
      return result(method->function->return_type, method->is_optional);
    }
  }
  return {};
}

// The declared type of the member `name` of an interface (a property's, or a getter's result).
MemberType interface_member_type(const TsInterfaceDecl& decl, const Atom& name) {
  for (const TsInterfaceMember& m : decl.body.body) {
    if (const auto* p = m.get_if<TsPropertySignature>()) {
      const auto* id = p->key->get_if<Ident>();
      if (!id || p->computed || id->sym != name) continue;
      return p->type_ann && p->params.empty() ? MemberType{&*(*p->type_ann)->type_ann, p->optional} : MemberType{};
    }
    if (const auto* g = m.get_if<TsGetterSignature>()) {
      const auto* id = g->key->get_if<Ident>();
      if (!id || g->computed || id->sym != name) continue;
      return g->type_ann ? MemberType{&*(*g->type_ann)->type_ann, g->optional} : MemberType{};
    }
    if (const auto* s = m.get_if<TsMethodSignature>()) {
      const auto* id = s->key->get_if<Ident>();
      if (id && id->sym == name) return {};
    }
  }
  return {};
}

const TsType* present_through_aliases(const TsType& t, bool& nullable, const NonClassTypes& names);

// The declared type of the member `m` reads of a name whose declared type (through the module's
// type aliases) is a class or an interface of the module (not a generic one, whose members may be
// of its parameters' types); of a member of a member, the type the member's own object declares;
// of a member of a member of the class `cls` read through `this`, the type `cls` declares it.
MemberType other_member_type(const TruthTests::OtherMember& m, const transforms::DeclaredTypes& types,
                             const NonClassTypes& names, const Class* cls) {
  MemberType object;
  if (m.parent->is<Ident>()) {
    const transforms::DeclaredType* declared = types.of(*m.obj);
    if (!declared || !declared->binding || !declared->type) return {};
    object = {declared->type, declared->optional};
  } else if (TruthTests::this_member(*m.parent)) {
    if (!cls) return {};
    object = member_type(*cls, m.obj->sym);
    if (!object.type) return {};
  } else {
    object = other_member_type(TruthTests::other_member(*m.parent), types, names, cls);
    if (!object.type) return {};
  }
  bool nullable = object.optional;
  const auto* ref = present_through_aliases(*object.type, nullable, names)->get_if<TsTypeRef>();
  const auto* id = ref && !ref->type_params ? ref->type_name.get_if<Ident>() : nullptr;
  auto shape = id ? names.shapes.find(id->sym) : names.shapes.end();
  if (shape == names.shapes.end() || !shape->second) return {};
  if (names.interfaces.contains(shape->second)) {
    const auto* decl = static_cast<const TsInterfaceDecl*>(shape->second);
    return decl->type_params ? MemberType{} : interface_member_type(*decl, m.prop->sym);
  }
  const auto* object_class = static_cast<const Class*>(shape->second);
  return object_class->type_params ? MemberType{} : member_type(*object_class, m.prop->sym);
}

// The truth of a name, of a member of the class `cls` read through `this`, or of a member of a
// name's object.
Truth truth_of(const Expr& e, const transforms::DeclaredTypes& types, const NonClassTypes& names, const Class* cls) {
  const Expr& read = utils::without_parens(e);
  if (const TruthTests::OtherMember other = TruthTests::other_member(read); other.obj) {
    const MemberType m = other_member_type(other, types, names, cls);
    return m.type ? Truth{test_of(*m.type, m.optional || other.chained, names), m.type, m.optional || other.chained}
                  : Truth{};
  }
  if (const Ident* member = TruthTests::this_member(read)) {
    if (!cls) return {};
    const MemberType m = member_type(*cls, member->sym);
    return m.type ? Truth{test_of(*m.type, m.optional, names), m.type, m.optional} : Truth{};
  }
  const auto* id = read.get_if<Ident>();
  if (!id) return {};
  const transforms::DeclaredType* declared = types.of(*id);
  if (!declared) return {};
  // A function, class or enum named by its declaration: Swift reads no truth of it.
  if (!declared->binding) return {Test::Refuse, nullptr};
  if (!declared->type) return {};
  return {test_of(*declared->type, declared->optional, names), declared->type, declared->optional};
}

// A name, or a member read through `this` or of a name: a read that may be read again.
bool is_read(const Expr& e) {
  const Expr& read = utils::without_parens(e);
  return read.is<Ident>() || TruthTests::this_member(read) || TruthTests::other_member(read).obj;
}

// The family of values one test is of: the values of a chain of `||` or `&&` picked from are
// of one Swift type.
int family_of(Test t) {
  switch (t) {
    case Test::NotEmpty:
    case Test::NotNilOrEmpty: return 1;
    case Test::NotZeroOrNaN:
    case Test::PresentNotZeroOrNaN: return 2;
    case Test::IsTrue: return 3;
    default: return 4;
  }
}

Box<Expr> copy(const Expr& e) { return Box<Expr>(Expr(e)); }

Box<Expr> compare(BinaryOperator op, Box<Expr> left, Box<Expr> right, SourceSpan span) {
  return tk::bin({.span = span, .op = op, .left = std::move(left), .right = std::move(right)});
}

// `obj.prop`, whose name stands at no place of the source (the source map names none there).
Box<Expr> made_member(Box<Expr> obj, const char* prop, SourceSpan span) {
  return Box<Expr>(Expr(MemberExpr{span, std::move(obj), MemberKey(Ident{SourceSpan(), Atom(prop), false})}));
}

Box<Expr> empty_string() { return tk::str_expr({.span = SourceSpan(), .value = Atom("")}); }
Box<Expr> zero() { return tk::num_expr({.span = SourceSpan(), .value = 0}); }
Box<Expr> nil() { return tk::null_expr(SourceSpan()); }

// A read of the name `v` standing at the start of its place alone: a comment after the name
// goes after the whole comparison, which spans the place.
Box<Expr> read_of(const Expr& v, SourceSpan at) {
  Box<Expr> e = copy(v);
  if (auto* id = e->get_if<Ident>()) id->span = SourceSpan(at.lo, at.lo, id->span.ctxt);
  return e;
}

// `v.doubleValue`, of an absent number `(v ?? 0).doubleValue`: the number as a Double.
Box<Expr> double_of(const Expr& v, bool nullable, SourceSpan at) {
  Box<Expr> obj = read_of(v, at);
  if (nullable)
    obj = tk::paren(at, compare(BinaryOperator::NullishCoalescing, std::move(obj), zero(), at));
  return made_member(std::move(obj), "doubleValue", at);
}

// The comparison that tests the truth of `v` (a name, read again in each part), over `span`.
Box<Expr> test_expr(Test t, const Expr& v, SourceSpan span) {
  const SourceSpan at(span.lo, span.lo, span.ctxt);
  switch (t) {
    case Test::NotEmpty: return compare(BinaryOperator::NotEq, read_of(v, at), empty_string(), span);
    case Test::NotNilOrEmpty:
      return compare(BinaryOperator::LogicalAnd, compare(BinaryOperator::NotEq, read_of(v, at), nil(), at),
                     compare(BinaryOperator::NotEq, read_of(v, at), empty_string(), at), span);
    case Test::IsTrue:
      return compare(BinaryOperator::EqEq, read_of(v, at), tk::bool_expr({.span = SourceSpan(), .value = true}), span);
    case Test::NotNil: return compare(BinaryOperator::NotEq, read_of(v, at), nil(), span);
    default: {
      // Neither 0 (nor -0, which Double's `!=` holds equal) nor NaN.
      const bool nullable = t == Test::PresentNotZeroOrNaN;
      Box<Expr> is_nan = made_member(double_of(v, nullable, at), "isNaN", at);
      return compare(BinaryOperator::LogicalAnd,
                     compare(BinaryOperator::NotEq, double_of(v, nullable, at), zero(), at),
                     tk::unary({.span = at, .op = UnaryOperator::Bang, .arg = std::move(is_nan)}), span);
    }
  }
}

// The text of a read (a name, or a member read through `this` or of a name), as the source
// writes it.
std::string text_of_read(const Expr& read) {
  const Ident* member = TruthTests::this_member(read);
  const TruthTests::OtherMember other = TruthTests::other_member(read);
  return member      ? fmt::format("this.{}", member->sym.str())
         : other.obj ? fmt::format("{}{}{}", text_of_read(*other.parent), other.chained ? "?." : ".", other.prop->sym.str())
                     : std::string(read.as<Ident>().sym.str());
}

Diagnostic refused_test(const Expr& e, const transforms::DeclaredTypes& types) {
  const Expr& read = utils::without_parens(e);
  const auto* id = read.get_if<Ident>();
  const transforms::DeclaredType* declared = id ? types.of(*id) : nullptr;
  const char* what = declared && !declared->binding ? "a function or class (always there)"
                                                    : "a value of a type whose truth Swift has no test of";
  return Diagnostic::error(fmt::format("a test of `{}`, {}, cannot be written as Swift", text_of_read(read), what))
      .with_span(span_of(read));
}

// A `||` or `&&` whose value is none of its operands' one type (`b || n`, `n || s || 1`), or
// picks from a value that is no name.
Diagnostic refused_value(const BinExpr& b) {
  const char* op = b.op == BinaryOperator::LogicalOr ? "||" : "&&";
  return Diagnostic::error(fmt::format("a `{0}` of values of more than one type, or picking from a value that is no name, "
                                       "cannot be written as Swift, whose `{0}` takes Bool values alone",
                                       op))
      .with_span(b.span);
}

// The operands of a chain of one operator, left to right (`a || b || c`: a, b, c).
std::vector<const Expr*> operands_of(const BinExpr& outer) {
  std::vector<const Expr*> spine;
  const BinExpr* at = &outer;
  for (;;) {
    spine.push_back(at->right.get());
    const auto* left = at->left->get_if<BinExpr>();
    if (!left || left->op != outer.op) break;
    at = left;
  }
  spine.push_back(at->left.get());
  return {spine.rbegin(), spine.rend()};
}

// The type under a value's optional and nullable forms, read through the module's type aliases;
// `nullable` is set where one of them lets the value be absent.
const TsType* present_through_aliases(const TsType& t, bool& nullable, const NonClassTypes& names) {
  const TsType* at = transforms::present_type(t, nullable);
  for (int depth = 0; depth < 16; ++depth) {
    const auto* r = at->get_if<TsTypeRef>();
    const auto* id = r && !r->type_params ? r->type_name.get_if<Ident>() : nullptr;
    auto alias = id ? names.aliases.find(id->sym) : names.aliases.end();
    if (alias == names.aliases.end()) break;
    at = transforms::present_type(*alias->second, nullable);
  }
  return at;
}

bool may_be_absent(const TsType& t, bool optional, const NonClassTypes& names) {
  present_through_aliases(t, optional, names);
  return optional;
}

// A member of a member of the class read through `this` (`this.c.next`, `this.c!.n.m`).
bool is_path_from_this(const Expr& e) {
  for (TruthTests::OtherMember m = TruthTests::other_member(e); m.obj; m = TruthTests::other_member(*m.parent))
    if (TruthTests::this_member(*m.parent)) return true;
  return false;
}

// How the type of a value stands to the type `object` of an object: the same one (or nil),
// which Swift's conditional joins with it; another one; or one not known (of a class that may
// be another's base, or of no declared type).
enum class Beside { Same, Other, Unknown };

Beside type_beside(const Expr& value, const TsType& object, const transforms::DeclaredTypes& types,
                   const NonClassTypes& names, const Class* cls) {
  const Expr& e = utils::without_parens(value);
  if (const auto* l = e.get_if<Lit>()) {
    if (l->is<Null>()) return Beside::Same;
    return l->is<Str>() || l->is<Number>() || l->is<Bool>() ? Beside::Other : Beside::Unknown;
  }
  if (const auto* id = e.get_if<Ident>(); id && id->sym.str() == "undefined") return Beside::Same;
  if (e.is<Tpl>()) return Beside::Other;
  // A member of a member read through `this` is weighed as no read: `this.c && this.c.next`
  // reads through `?.`, which gives the value the conditional would.
  const Truth t = is_read(e) && !is_path_from_this(e) ? truth_of(e, types, names, cls) : Truth{};
  if (!t.type) return Beside::Unknown;
  bool nullable = false;
  const TsType* present = present_through_aliases(*t.type, nullable, names);
  if (ast::equals_ignoring_spans(*present, object)) return Beside::Same;
  return present->is<TsTypeRef>() && object.is<TsTypeRef>() ? Beside::Unknown : Beside::Other;
}

// The link of the chain `e` (read in turn through its members, calls and `!`) that reads a member
// of `object` itself, or of `object!` as a guard unwrapped it (`c.x` of `c.x.y`, `c!.m` of
// `c!.m()`), or null.
Expr* member_of(Expr& e, const Expr& object) {
  for (Expr* at = &e;;) {
    switch (at->kind()) {
      case ExprKind::Member: {
        Expr& obj = *at->as<MemberExpr>().obj;
        const auto* unwrapped = obj.get_if<TsNonNullExpr>();
        if (ast::equals_ignoring_spans(unwrapped ? *unwrapped->expr : obj, object)) return at;
        at = &obj;
        break;
      }
      case ExprKind::Call: {
        auto* callee = at->as<CallExpr>().callee.get_if<Box<Expr>>();
        if (!callee) return nullptr;
        at = callee->get();
        break;
      }
      case ExprKind::TsNonNull: at = at->as<TsNonNullExpr>().expr.get(); break;
      default: return nullptr;
    }
  }
}

// The link `object.m` (or `object!.m`) read through `?.`: `object?.m`, absent where the object is,
// with what follows it in its chain.
void read_through_question_dot(Expr& link) {
  MemberExpr& m = link.as<MemberExpr>();
  Box<Expr> obj = std::move(m.obj);
  if (auto* unwrapped = obj->get_if<TsNonNullExpr>()) {
    Box<Expr> inner = std::move(unwrapped->expr);
    obj = std::move(inner);
  }
  const SourceSpan after = span_of(*obj);
  const SourceSpan dot = after.hi.is_dummy() ? SourceSpan() : SourceSpan(after.hi, SourcePos(after.hi.value + 1), after.ctxt);
  const SourceSpan span = m.span;
  MemberExpr read{span, std::move(obj), std::move(m.prop)};
  link = Expr(OptChainExpr{span, dot, Box<OptChainTarget>(OptChainTarget(std::move(read)))});
}

// The declared type of the parameter at `index` of the function `callee` names, one the module
// declares once at its top level (not a rest parameter, nor one of overloads); none elsewhere.
MemberType parameter_type(const Ident& callee, size_t index, const Module& module, const transforms::DeclaredTypes& types) {
  const transforms::DeclaredType* declared = types.of(callee);
  if (!declared || declared->binding) return {};
  const Function* fn = nullptr;
  for (const ModuleItem& item : module.body) {
    const Decl* d = utils::item_decl(item);
    const auto* f = d ? d->get_if<FnDecl>() : nullptr;
    if (!f || f->ident.sym != callee.sym || f->ident.span.ctxt != callee.span.ctxt) continue;
    if (fn) return {};
    fn = f->function.get();
  }
  if (!fn || index >= fn->params.size()) return {};
  const auto* id = fn->params[index].pat.get_if<BindingIdent>();
  return id && id->type_ann ? MemberType{&*(*id->type_ann)->type_ann, id->id.optional} : MemberType{};
}

// A `&&` of an object or nil and a value of another type.
Diagnostic refused_object_and(const BinExpr& b, const Expr& object, bool member) {
  const std::string name = text_of_read(object);
  if (member)
    return Diagnostic::error(fmt::format("a `&&` of `{}`, nil where it is absent, and a member of it, cannot be written as "
                                         "Swift where no optional value is taken; give the place an optional type",
                                         name))
        .with_span(b.span);
  return Diagnostic::error(fmt::format("a `&&` of `{}`, nil where it is absent, and a value of another type, cannot be "
                                       "written as Swift, whose conditional gives values of one type",
                                       name))
      .with_span(b.span);
}

// A member read of a name's object, not through `?.` (`l.note`, or `l!.note` of a name proven
// present).
bool is_plain_other_member(const Expr& e) {
  const TruthTests::OtherMember m = TruthTests::other_member(e);
  return m.obj && !m.chained;
}

// A name, or a member read through `this` or of a name: a read a test proves present.
bool is_provable(const Expr& e) { return e.is<Ident>() || TruthTests::this_member(e) || is_plain_other_member(e); }

// The name (or `this`'s member) a comparison `name == null` (`!=`, `===`, `!==`, or with
// `undefined`) compares with no value, or null.
const Expr* compared_with_absent(const BinExpr& b) {
  if (b.op != BinaryOperator::EqEq && b.op != BinaryOperator::EqEqEq && b.op != BinaryOperator::NotEq &&
      b.op != BinaryOperator::NotEqEq)
    return nullptr;
  const auto absent = [](const Expr& e) {
    const auto* l = e.get_if<Lit>();
    const auto* id = e.get_if<Ident>();
    return (l && l->is<Null>()) || (id && id->sym.str() == "undefined");
  };
  if (absent(*b.right)) return is_provable(*b.left) ? b.left.get() : nullptr;
  if (absent(*b.left)) return is_provable(*b.right) ? b.right.get() : nullptr;
  return nullptr;
}

// The names of optional types read (through the module's type aliases), and the memo of the last
// one looked up (a long chain reads one name again and again); and the members of optional types
// of the class `cls` read through `this`, and of a name's class or interface.
class OptionalNames {
 public:
  OptionalNames(const transforms::DeclaredTypes& types, const NonClassTypes& names) : types_(types), names_(names) {}
  bool is_optional(const Expr& read, const Class* cls) {
    const Ident* member = TruthTests::this_member(read);
    const TruthTests::OtherMember other = member ? TruthTests::OtherMember{} : TruthTests::other_member(read);
    if (!member && !other.obj) return is_optional(read.as<Ident>());
    const MemberType m = other.obj ? other_member_type(other, types_, names_, cls)
                         : cls     ? member_type(*cls, member->sym)
                                   : MemberType{};
    bool nullable = m.optional;
    if (m.type) present_through_aliases(*m.type, nullable, names_);
    return m.type && nullable;
  }
  bool is_optional(const Ident& id) {
    if (last_ && last_->sym == id.sym && last_->span.ctxt == id.span.ctxt) return last_optional_;
    last_ = &id;
    const transforms::DeclaredType* declared = types_.of(id);
    last_optional_ = false;
    if (declared && declared->binding && declared->type) {
      bool nullable = declared->optional;
      present_through_aliases(*declared->type, nullable, names_);
      last_optional_ = nullable;
    }
    return last_optional_;
  }

 private:
  const transforms::DeclaredTypes& types_;
  const NonClassTypes& names_;
  const Ident* last_ = nullptr;
  bool last_optional_ = false;
};

// A name proven present, a member read through `this` (`member`, of no context), or the members
// `path` read in turn from a name (`o.a.m`: a, m).
struct NameKey {
  Atom sym;
  HygieneContext ctxt;
  bool member = false;
  absl::InlinedVector<Atom, 2> path;
  bool operator==(const NameKey&) const = default;
  // Whether this read is `other` or reads a member of it, which a write to `other` changes.
  bool within(const NameKey& other) const {
    return sym == other.sym && ctxt == other.ctxt && member == other.member && path.size() >= other.path.size() &&
           std::equal(other.path.begin(), other.path.end(), path.begin());
  }
};
using Names = absl::InlinedVector<NameKey, 2>;

NameKey key_of(const Expr& read) {
  if (const Ident* member = TruthTests::this_member(read)) return {member->sym, HygieneContext(), true, {}};
  if (const TruthTests::OtherMember other = TruthTests::other_member(read); other.obj) {
    NameKey key = other.parent->is<Ident>() ? NameKey{other.obj->sym, other.obj->span.ctxt, false, {}} : key_of(*other.parent);
    key.path.push_back(other.prop->sym);
    return key;
  }
  const Ident& id = read.as<Ident>();
  return {id.sym, id.span.ctxt, false, {}};
}

// Calls `add` with each name (or `this`'s member) `test`, where it is `when`, proves present until
// it returns false: a name tested, one compared unequal with no value, through parentheses, `!`,
// a `&&` that holds and a `||` that does not.
template <typename Add>
void each_proven(const Expr& test, bool when, Add add) {
  absl::InlinedVector<std::pair<const Expr*, bool>, 4> todo{{&test, when}};
  while (!todo.empty()) {
    auto [e, truth] = todo.back();
    todo.pop_back();
    switch (e->kind()) {
      case ExprKind::Paren: todo.push_back({e->as<ParenExpr>().expr.get(), truth}); break;
      case ExprKind::Ident:
        if (truth && !add(*e)) return;
        break;
      case ExprKind::Member:
        if (truth && (TruthTests::this_member(*e) || is_plain_other_member(*e)) && !add(*e)) return;
        break;
      case ExprKind::Unary:
        if (e->as<UnaryExpr>().op == UnaryOperator::Bang) todo.push_back({e->as<UnaryExpr>().arg.get(), !truth});
        break;
      case ExprKind::Bin: {
        const BinExpr& b = e->as<BinExpr>();
        if ((b.op == BinaryOperator::LogicalAnd && truth) || (b.op == BinaryOperator::LogicalOr && !truth)) {
          todo.push_back({b.right.get(), truth});
          todo.push_back({b.left.get(), truth});
        } else if (const Expr* name = compared_with_absent(b)) {
          const bool unequal = b.op == BinaryOperator::NotEq || b.op == BinaryOperator::NotEqEq;
          if (unequal == truth && !add(*name)) return;
        }
        break;
      }
      default: break;
    }
  }
}

bool proves_a_name(const Expr& test, bool when) {
  bool found = false;
  each_proven(test, when, [&](const Expr&) { return !(found = true); });
  return found;
}

// Adds the names (and members of the class `cls` read through `this`) of optional types that
// `test`, where it is `when`, proves present.
void add_proven(const Expr& test, bool when, OptionalNames& optional, const Class* cls, Names& names) {
  each_proven(test, when, [&](const Expr& read) {
    const NameKey key = key_of(read);
    if (optional.is_optional(read, cls) && std::ranges::find(names, key) == names.end()) names.push_back(key);
    return true;
  });
}

// The members a branch reads of names proven present (not through `?.`, which unwraps the name
// already), and the names it assigns or declares again. A closure or class in the branch is not
// entered: it may run once the name has changed.
class PresentReads : public visit::SkipTypes<visit::VisitMut> {
 public:
  // `returned`: the reads returned where the function's result is their type, not optional, which
  // are unwrapped whole where proven.
  explicit PresentReads(const Names& names, const absl::flat_hash_set<const Expr*>* returned = nullptr)
      : names_(names), returned_(returned) {}
  std::vector<std::pair<MemberExpr*, NameKey>> reads;
  std::vector<std::pair<Box<Expr>*, NameKey>> whole;
  Names assigned;

  void visit_mut_return_stmt(ReturnStmt& n) override {
    if (n.arg && returned_) {
      Box<Expr>* at = &*n.arg;
      while (auto* p = (*at)->get_if<ParenExpr>()) at = &p->expr;
      if (const NameKey* key = returned_->contains(at->get()) ? name_of(**at) : nullptr) whole.push_back({at, *key});
    }
    visit::visit_mut_children_with(n, *this);
  }

  // A branch of a conditional that stands where it is returned: read unwrapped whole there as a
  // returned read is.
  void returned_branch(Box<Expr>& branch) {
    Box<Expr>* at = &branch;
    while (auto* p = (*at)->get_if<ParenExpr>()) at = &p->expr;
    if (!returned_ || !returned_->contains(at->get())) return;
    if (const NameKey* key = name_of(**at)) whole.push_back({at, *key});
  }

  void visit_mut_member_expr(MemberExpr& n) override {
    if (const NameKey* key = name_of(*n.obj)) reads.push_back({&n, *key});
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_opt_chain_expr(OptChainExpr& n) override {
    if (auto* m = n.base->get_if<MemberExpr>(); m && name_of(*m->obj)) {
      if (auto* computed = m->prop.get_if<ComputedPropName>()) visit::visit_mut_with(*computed, *this);
      return;
    }
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_assign_expr(AssignExpr& n) override {
    if (const auto* left = n.left.get_if<Box<Expr>>()) {
      if (const auto* id = (*left)->get_if<Ident>()) assign(*id);
      else if (is_member_read(**left)) assign_member(**left);
    } else if (const auto* id = n.left.as<Box<Pat>>()->get_if<BindingIdent>()) {
      assign(id->id);
    } else if (const auto* target = n.left.as<Box<Pat>>()->get_if<Box<Expr>>(); target && is_member_read(**target)) {
      assign_member(**target);
    }
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_update_expr(UpdateExpr& n) override {
    if (const auto* id = n.arg->get_if<Ident>()) assign(*id);
    else if (is_member_read(*n.arg)) assign_member(*n.arg);
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_function(Function&) override {}
  void visit_mut_arrow_expr(ArrowExpr&) override {}
  void visit_mut_class(Class&) override {}
  // A name declared again in the branch (a variable, a loop's or a catch clause's binding, a
  // function or a class) may be another binding there: it is read as written.
  void visit_mut_binding_ident(BindingIdent& n) override {
    declare(n.id);
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_fn_decl(FnDecl& n) override { declare(n.ident); }
  void visit_mut_class_decl(ClassDecl& n) override { declare(n.ident); }

  // Reads the members of the names the branch does not assign through the unwrapped name
  // (`c!.x`).
  void unwrap() {
    for (auto& [m, key] : reads) {
      if (std::ranges::find(assigned, key) != assigned.end()) continue;
      Box<Expr> name = std::move(m->obj);
      const SourceSpan span = span_of(*name);
      m->obj = Box<Expr>(Expr(TsNonNullExpr{span, std::move(name)}));
    }
    for (auto& [at, key] : whole) {
      if (std::ranges::find(assigned, key) != assigned.end()) continue;
      Box<Expr> read = std::move(*at);
      const SourceSpan span = span_of(*read);
      *at = Box<Expr>(Expr(TsNonNullExpr{span, std::move(read)}));
    }
  }

 private:
  static bool is_member_read(const Expr& e) { return TruthTests::this_member(e) || is_plain_other_member(e); }
  const NameKey* name_of(const Expr& e) const {
    if (!e.is<Ident>() && !is_member_read(e)) return nullptr;
    auto it = std::ranges::find(names_, key_of(e));
    return it == names_.end() ? nullptr : &*it;
  }
  void declare(const Ident& id) {
    for (const NameKey& key : names_)
      if (key.sym == id.sym && !key.member) assigned.push_back(key);
  }
  // A name assigned, proven present no more, nor are the members of its object.
  void assign(const Ident& id) {
    for (const NameKey& key : names_)
      if (key.sym == id.sym && key.ctxt == id.span.ctxt && !key.member) assigned.push_back(key);
  }
  // A member assigned, and the members read through it.
  void assign_member(const Expr& member) {
    const NameKey key = key_of(member);
    for (const NameKey& proven : names_)
      if (proven.within(key)) assigned.push_back(proven);
  }
  const Names& names_;
  const absl::flat_hash_set<const Expr*>* returned_;
};

template <typename N>
void unwrap_in(const N& branch, const Names& names, const absl::flat_hash_set<const Expr*>& returned) {
  PresentReads walk(names, &returned);
  visit::visit_mut_with(const_cast<N&>(branch), walk);
  walk.unwrap();
}

// Whether a statement always leaves the statements after it: a `return`, `throw`, `break` or
// `continue`, or a block that ends in one.
bool always_leaves(const Stmt& s) {
  const Stmt* at = &s;
  while (const auto* block = at->get_if<BlockStmt>()) {
    if (block->stmts.empty()) return false;
    at = &block->stmts.back();
  }
  return at->is<ReturnStmt>() || at->is<ThrowStmt>() || at->is<BreakStmt>() || at->is<ContinueStmt>();
}

// Whether an operand of a chain but the last proves a name where it lets the chain go on.
bool chain_proves_a_name(const BinExpr& outer) {
  const bool when = outer.op == BinaryOperator::LogicalAnd;
  for (const BinExpr* at = &outer;;) {
    const auto* left = at->left->get_if<BinExpr>();
    if (!left || left->op != outer.op) return proves_a_name(*at->left, when);
    if (proves_a_name(*left->right, when)) return true;
    at = left;
  }
}

// A chain of one `&&` or `||`: each operand's names, proven where it lets the chain go on, are
// read unwrapped in the operands after it.
void unwrap_in_chain(const BinExpr& outer, OptionalNames& optional, const Class* cls) {
  const bool when = outer.op == BinaryOperator::LogicalAnd;
  // Most chains prove no name of an optional type.
  const auto next = [&](const BinExpr* at) {
    const auto* left = at->left->get_if<BinExpr>();
    return left && left->op == outer.op ? left : nullptr;
  };
  Names some;
  for (const BinExpr* at = &outer; at && some.empty(); at = next(at)) {
    add_proven(*at->right, when, optional, cls, some);
    if (!next(at)) add_proven(*at->left, when, optional, cls, some);
  }
  if (some.empty()) return;
  std::vector<const BinExpr*> links;
  for (const BinExpr* at = &outer; at; at = next(at)) links.push_back(at);
  Names proven;
  add_proven(*links.back()->left, when, optional, cls, proven);
  for (size_t i = links.size(); i-- > 0;) {
    const Expr& operand = *links[i]->right;
    if (!proven.empty()) {
      PresentReads walk(proven);
      visit::visit_mut_with(const_cast<Expr&>(operand), walk);
      walk.unwrap();
      // A name assigned is proven no more.
      for (const NameKey& key : walk.assigned) proven.erase(std::remove(proven.begin(), proven.end(), key), proven.end());
    }
    add_proven(operand, when, optional, cls, proven);
  }
}

}  // namespace

namespace {

// The alias a type names alone (`H`, not `H<T>` nor `a.H`), or null.
const Ident* alias_named(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  return ref && !ref->type_params ? ref->type_name.get_if<Ident>() : nullptr;
}

// The alias a member's type names made optional (`H | null`), or alone where the member is
// declared optional (`head?: H`); or null.
const Ident* optional_alias_of(const Opt<Box<TsTypeAnn>>& ann, bool optional) {
  if (!ann) return nullptr;
  const TsType& t = *(*ann)->type_ann;
  if (const auto* o = t.get_if<TsOptionalType>()) return alias_named(*o->type_ann);
  return optional ? alias_named(t) : nullptr;
}

// In place: the tables of aliases point at the types of the module's aliases.
void drop_optional(TsType& t) {
  if (auto* o = t.get_if<TsOptionalType>()) {
    TsType inner = std::move(*o->type_ann);
    t = std::move(inner);
  }
}

}  // namespace

void TruthTests::optional_binding(const BindingIdent& b) {
  if (optional_alias_of(b.type_ann, true)) optional_aliased_.push_back(&b);
}

bool TruthTests::reads_json_as_declared(const Class& cls) {
  if (!cls.decorators.empty()) return true;
  for (const TsExprWithTypeArgs& i : cls.implements)
    if (const auto* id = i.expr->get_if<Ident>(); id && id->sym.str() == "Codable") return true;
  return false;
}

void TruthTests::optional_member(const ClassProp& p) {
  // A decorated property may be read from JSON as declared.
  if (p.decorators.empty() && optional_alias_of(p.type_ann, p.is_optional)) optional_aliased_props_.push_back(&p);
}

void TruthTests::optional_member(const TsPropertySignature& p) {
  if (p.optional && optional_alias_of(p.type_ann, true)) optional_aliased_members_.push_back(&p);
}

void TruthTests::optional_type(const TsType& t) {
  if (alias_named(*t.as<TsOptionalType>().type_ann)) optional_aliased_types_.push_back(&t);
}

bool TruthTests::proves_a_name(const Expr& test) {
  return swift::proves_a_name(test, true) || swift::proves_a_name(test, false);
}

void TruthTests::early_exit(const IfStmt& s, const List<Stmt>* stmts, const List<ModuleItem>* items, size_t next) {
  if (always_leaves(*s.cons) && swift::proves_a_name(*s.test, false))
    exits_.push_back({s.test.get(), stmts, items, next, this_class()});
}

void TruthTests::returned_read(const Expr& v, const TsType& type) {
  // Each branch of a conditional is returned (`return c ? c : d`).
  if (const auto* c = v.get_if<CondExpr>()) {
    returned(*c->cons, type);
    return returned(*c->alt, type);
  }
  const OtherMember other = other_member(v);
  if (v.is<Ident>() || this_member(v) || (other.obj && !other.chained)) returns_.push_back({&v, &type, this_class()});
}

void TruthTests::tested_operands(const Expr& test, bool negated) {
  std::vector<std::pair<const Expr*, bool>> todo{{&test, negated}};
  while (!todo.empty()) {
    auto [e, under_bang] = todo.back();
    todo.pop_back();
    if (const auto* p = e->get_if<ParenExpr>()) {
      todo.push_back({p->expr.get(), false});
    } else if (const BinExpr* b = TruthTests::logical_of(*e)) {
      no_values_.insert(e);
      todo.push_back({b->right.get(), false});
      todo.push_back({b->left.get(), false});
    } else if (const auto* l = e->get_if<Lit>();
               e->is<Ident>() || this_member(*e) || other_member(*e).obj || (l && (l->is<Number>() || l->is<Str>()))) {
      tests_.push_back({e, under_bang, this_class()});
    }
    // A `!` is a test of its own operand, met by the walk.
  }
}

void TruthTests::logical(const Expr& e) {
  const BinExpr& b = e.as<BinExpr>();
  // The outermost link of a chain, where an operand but the last proves a name; its inner links
  // are met next, left first.
  if (&e != chain_inner_ && chain_proves_a_name(b)) chains_.push_back({&e, this_class()});
  const auto* inner = b.left->get_if<BinExpr>();
  chain_inner_ = inner && inner->op == b.op ? b.left.get() : nullptr;
  if (no_values_.erase(&e)) return;
  // The links of a chain are the outermost one's; a chain without a name keeps its meaning.
  bool named = false;
  for (const BinExpr* at = &b;;) {
    named = named || is_read(*at->right);
    const auto* left = at->left->get_if<BinExpr>();
    if (!left || left->op != b.op) {
      named = named || is_read(*at->left) || TruthTests::logical_of(utils::without_parens(*at->left));
      break;
    }
    no_values_.insert(at->left.get());
    at = left;
  }
  if (named) values_.push_back({&e, this_class()});
}

void TruthTests::assignment(const AssignExpr& a) {
  if (!is_logical(utils::without_parens(*a.right))) return;
  // The target an expression (`x`, `this.m`), or a pattern of a name or of such an expression.
  const Expr* target = nullptr;
  if (const auto* left = a.left.get_if<Box<Expr>>()) target = left->get();
  else if (const auto* e = a.left.as<Box<Pat>>()->get_if<Box<Expr>>()) target = e->get();
  else if (const auto* id = a.left.as<Box<Pat>>()->get_if<BindingIdent>()) return assigned_place(*a.right, id->id, false);
  if (!target) return;
  if (const auto* id = target->get_if<Ident>()) assigned_place(*a.right, *id, false);
  else if (const Ident* member = this_member(*target)) assigned_place(*a.right, *member, true);
}

void TruthTests::logical_statement(const Stmt& s) {
  const Expr& e = utils::without_parens(*s.as<ExprStmt>().expr);
  // `x = x || v`, the expansion of `x ||= v` (a made operation, at no place of the source).
  if (const auto* a = e.get_if<AssignExpr>(); a && a->op == AssignOperator::Assign) {
    const BinExpr* b = TruthTests::logical_of(*a->right);
    if (!b || !b->span.is_dummy()) return;
    // The name, or `this`'s member, read and assigned.
    const auto* read = b->left->get_if<Ident>();
    const Ident* read_member = this_member(*b->left);
    const Ident* target = nullptr;
    const Ident* target_member = nullptr;
    if (const auto* left = a->left.get_if<Box<Expr>>()) {
      target = (*left)->get_if<Ident>();
      target_member = this_member(**left);
    } else if (const auto* id = a->left.as<Box<Pat>>()->get_if<BindingIdent>()) {
      target = &id->id;
    }
    const bool same = (read && target && read->sym == target->sym && read->span.ctxt == target->span.ctxt) ||
                      (read_member && target_member && read_member->sym == target_member->sym);
    if (!same) return;
    no_values_.insert(a->right.get());
    statements_.push_back({&s, this_class()});
    return;
  }
  // `a && f()`, a value nothing reads.
  if (const BinExpr* b = TruthTests::logical_of(e); b && is_read(*b->left)) {
    no_values_.insert(&e);
    statements_.push_back({&s, this_class()});
  }
}

namespace {

// Whether `t` (read through the module's aliases) is an optional boolean, which prints as Bool.
bool is_optional_bool(const TsType& t, bool optional, const NonClassTypes& names) {
  const auto* k = present_through_aliases(t, optional, names)->get_if<TsKeywordType>();
  return optional && k && k->kind == TsKeywordKind::TsBooleanKeyword;
}

}  // namespace

namespace {

// The absent values a declared type holds (`null`, `undefined`), read through the module's type
// aliases, and the one type beside them (none: none, or more than one). A union of one type and
// `null` became an optional of no place before the road's passes; one of `undefined`, or of
// both, became an optional at the union's place, which no longer tells whether it holds null.
struct Absences {
  bool null = false;
  bool undefined = false;
  const TsType* present = nullptr;
  bool others = false;
  bool not_known = false;
};

void read_absences(const TsType& t, Absences& a, const NonClassTypes& names, int depth = 0) {
  if (depth > 16) {
    a.others = true;
    return;
  }
  if (const auto* o = t.get_if<TsOptionalType>()) {
    if (o->span.is_dummy()) a.null = true;
    else a.not_known = true;
    return read_absences(*o->type_ann, a, names, depth + 1);
  }
  if (const auto* p = t.get_if<TsParenthesizedType>()) return read_absences(*p->type_ann, a, names, depth + 1);
  if (const auto* u = t.get_if<TsUnionOrIntersectionType>(); u && u->is<TsUnionType>()) {
    for (const auto& member : u->as<TsUnionType>().types) read_absences(*member, a, names, depth + 1);
    return;
  }
  if (const auto* k = t.get_if<TsKeywordType>()) {
    if (k->kind == TsKeywordKind::TsNullKeyword) {
      a.null = true;
      return;
    }
    if (k->kind == TsKeywordKind::TsUndefinedKeyword) {
      a.undefined = true;
      return;
    }
  }
  if (const auto* r = t.get_if<TsTypeRef>(); r && !r->type_params) {
    const auto* id = r->type_name.get_if<Ident>();
    if (auto alias = id ? names.aliases.find(id->sym) : names.aliases.end(); alias != names.aliases.end())
      return read_absences(*alias->second, a, names, depth + 1);
  }
  if (a.present) a.others = true;
  a.present = &t;
}

// How an optional value interpolated in a template is written: a string as itself, a value of
// another type as its description, either one with the absent value's text in its place.
enum class Interpolated { Left, String, Described, Refused };

Interpolated interpolated_form(const TsType& present) {
  if (const auto* k = present.get_if<TsKeywordType>()) {
    switch (k->kind) {
      case TsKeywordKind::TsStringKeyword: return Interpolated::String;
      case TsKeywordKind::TsNumberKeyword: return Interpolated::Described;
      // An optional boolean may print as Bool, which holds no nil.
      default: return Interpolated::Left;
    }
  }
  if (const auto* r = present.get_if<TsTypeRef>()) {
    const auto* id = r->type_name.get_if<Ident>();
    if (id && !r->type_params && (id->sym.str() == "Boolean" || id->sym.str() == "Bool")) return Interpolated::Left;
    return id && !r->type_params && id->sym.str() == "String" ? Interpolated::String : Interpolated::Described;
  }
  return present.is<TsArrayType>() ? Interpolated::Described : Interpolated::Left;
}

}  // namespace

void TruthTests::write_interpolations() {
  for (const Interpolation& i : interpolations_) {
    Box<Expr>& slot = const_cast<Box<Expr>&>(*i.value);
    // A guard that proved the read present unwrapped it already.
    if (!is_read(*slot)) continue;
    const SourceSpan span = span_of(*slot);
    Box<Expr> value = std::move(slot);
    if (!i.string) {
      List<ExprOrSpread> args;
      args.push_back(ExprOrSpread{std::nullopt, std::move(value)});
      value = zekios_call("described", std::move(args));
    }
    Box<Expr> text = tk::str_expr({.span = SourceSpan(), .value = Atom(i.null ? "null" : "undefined")});
    slot = tk::bin({.span = span, .op = BinaryOperator::NullishCoalescing, .left = std::move(value), .right = std::move(text)});
  }
}

std::vector<Diagnostic> TruthTests::write(Module& module) {
  std::vector<Diagnostic> refused;
  const bool reads =
      !(tests_.empty() && values_.empty() && statements_.empty() && guards_.empty() && chains_.empty() && exits_.empty());
  if (!reads && optional_aliased_.empty() && optional_aliased_props_.empty() && optional_aliased_members_.empty() &&
      optional_aliased_types_.empty() && absent_starts_.empty() && !(optional_bools_ && !absent_given_.empty()) &&
      templates_.empty())
    return refused;
  const NonClassTypes names(module, type_params_);
  // As declared, before the optionals of aliases below are dropped.
  if (!templates_.empty()) {
    const transforms::DeclaredTypes types = transforms::read_declared_and_literal_types(module);
    for (const auto& [tpl, cls] : templates_) {
      for (const Box<Expr>& e : tpl->exprs) {
        if (!is_read(*e)) continue;
        const Truth t = truth_of(*e, types, names, cls);
        if (!t.type) continue;
        Absences a;
        a.undefined = t.optional;
        read_absences(*t.type, a, names);
        if (!(a.null || a.undefined) || !a.present || a.others || a.not_known) continue;
        Interpolated form = interpolated_form(*a.present);
        if (form == Interpolated::Left) continue;
        if (a.null && a.undefined) {
          refused.push_back(Diagnostic::error(fmt::format("`{}` interpolated in a template, of a type that holds both null "
                                                          "and undefined, cannot be written as Swift, which writes both "
                                                          "as nil and cannot tell which text to print",
                                                          text_of_read(*e)))
                                .with_span(span_of(*e)));
          continue;
        }
        interpolations_.push_back({&e, form == Interpolated::String, a.null});
      }
    }
  }
  for (const TsType* t : absent_starts_) {
    const Ident* named = alias_named(*t);
    if (!named || !names.aliases.contains(named->sym)) continue;
    bool nullable = false;
    const auto* k = present_through_aliases(*t, nullable, names)->get_if<TsKeywordType>();
    if (!nullable || !k || k->kind != TsKeywordKind::TsBooleanKeyword) continue;
    auto& type = const_cast<TsType&>(*t);
    Box<TsType> alias(std::move(type));
    type = TsType(TsOptionalType{SourceSpan(), std::move(alias)});
  }
  // Read as optional above (their declared types say so); of the alias alone from here on.
  for (const BindingIdent* b : optional_aliased_) {
    auto alias = names.aliases.find(optional_alias_of(b->type_ann, true)->sym);
    if (alias == names.aliases.end()) continue;
    bool nullable = false;
    present_through_aliases(*alias->second, nullable, names);
    if (nullable) const_cast<BindingIdent*>(b)->id.optional = false;
  }
  // The members and aliases likewise, but where the alias is of a boolean, which the printer
  // may write as Bool, no optional. Each is decided before any alias changes.
  const auto holds_no_value = [&names](const Ident* named) {
    auto alias = names.aliases.find(named->sym);
    if (alias == names.aliases.end()) return false;
    bool nullable = false;
    const TsType* present = present_through_aliases(*alias->second, nullable, names);
    const auto* k = present->get_if<TsKeywordType>();
    return nullable && !(k && k->kind == TsKeywordKind::TsBooleanKeyword);
  };
  std::vector<const ClassProp*> props;
  for (const ClassProp* p : optional_aliased_props_)
    if (holds_no_value(optional_alias_of(p->type_ann, p->is_optional))) props.push_back(p);
  std::vector<const TsPropertySignature*> members;
  for (const TsPropertySignature* p : optional_aliased_members_)
    if (holds_no_value(optional_alias_of(p->type_ann, true))) members.push_back(p);
  std::vector<const TsType*> optionals;
  for (const TsType* t : optional_aliased_types_)
    if (holds_no_value(alias_named(*t->as<TsOptionalType>().type_ann))) optionals.push_back(t);
  for (const ClassProp* p : props) {
    auto& prop = const_cast<ClassProp&>(*p);
    prop.is_optional = false;
    drop_optional(*(*prop.type_ann)->type_ann);
    if (!prop.value && !prop.getter && !prop.setter) prop.value = nil();
  }
  for (const TsPropertySignature* p : members) const_cast<TsPropertySignature*>(p)->optional = false;
  for (const TsType* t : optionals) drop_optional(const_cast<TsType&>(*t));
  const bool absent_bools = optional_bools_ && !absent_given_.empty();
  if (!reads) write_interpolations();
  if (!reads && !absent_bools) return refused;
  const transforms::DeclaredTypes types = transforms::read_declared_and_literal_types(module);
  // A nil given to an optional boolean that prints as Bool.
  if (absent_bools) {
    for (const AbsentGiven& g : absent_given_) {
      bool bare_bool = false;
      const Expr* target = g.target ? &utils::without_parens(*g.target) : nullptr;
      const Ident* id = g.name ? g.name : target ? target->get_if<Ident>() : nullptr;
      if (g.type) {
        bare_bool = is_optional_bool(*g.type, false, names);
      } else if (id) {
        // A parameter declared optional (`b?: boolean`) is Swift's optional Bool.
        const transforms::DeclaredType* declared = types.of(*id);
        bare_bool = declared && declared->binding && declared->type && !declared->optional &&
                    !absent_start_types_.contains(declared->type) && is_optional_bool(*declared->type, false, names);
      } else if (const Ident* member = this_member(*target); member && g.this_class) {
        // A property declared optional is Bool too where its type is the boolean itself (`b?: boolean`),
        // but the optional of an alias (`b?: B`) where it names one.
        const MemberType m = member_type(*g.this_class, member->sym);
        bare_bool = m.type && !absent_start_types_.contains(m.type) && !(m.optional && alias_named(*m.type)) &&
                    is_optional_bool(*m.type, m.optional, names);
      }
      if (!bare_bool) continue;
      const Expr& v = *g.value;
      const char* value = v.is<Lit>() ? "null" : "undefined";
      const std::string place = id       ? fmt::format("`{}`", id->sym.str())
                                : target ? fmt::format("`{}`", text_of_read(*target))
                                         : std::string("a result");
      refused.push_back(Diagnostic::error(fmt::format("`{}` given to {}, an optional boolean that Swift writes as Bool, "
                                                      "which holds no nil, cannot be written as Swift",
                                                      value, place))
                            .with_span(span_of(v)));
    }
  }
  if (!reads) return refused;
  // Before the tests, which rewrite the names the guards read; the branches stay where they are.
  OptionalNames optional(types, names);
  // The reads returned as a result of their type but not optional, which a guard unwraps whole.
  absl::flat_hash_set<const Expr*> returned;
  for (const Returned& r : returns_) {
    const Truth t = truth_of(*r.value, types, names, r.this_class);
    if (!t.type) continue;
    bool absent = t.optional;
    bool result_absent = false;
    const TsType& read = *present_through_aliases(*t.type, absent, names);
    const TsType& result = *present_through_aliases(*r.type, result_absent, names);
    if (absent && !result_absent && ast::equals_ignoring_spans(read, result)) returned.insert(r.value);
  }
  for (const Guard& g : guards_) {
    for (const bool when : {true, false}) {
      Names proven;
      add_proven(*g.test, when, optional, g.this_class, proven);
      if (proven.empty()) continue;
      if (g.cons_expr) {
        PresentReads walk(proven, &returned);
        Box<Expr>& branch = const_cast<Box<Expr>&>(when ? *g.cons_value : *g.alt_value);
        walk.returned_branch(branch);
        visit::visit_mut_with(*branch, walk);
        walk.unwrap();
      } else if (when) unwrap_in(*g.cons_stmt, proven, returned);
      else if (g.alt) unwrap_in(*static_cast<const Stmt*>(g.alt), proven, returned);
    }
  }
  for (const Exit& x : exits_) {
    Names proven;
    add_proven(*x.test, false, optional, x.this_class, proven);
    if (proven.empty()) continue;
    PresentReads walk(proven, &returned);
    if (x.stmts)
      for (size_t i = x.next; i < x.stmts->size(); ++i) visit::visit_mut_with(const_cast<Stmt&>((*x.stmts)[i]), walk);
    else
      for (size_t i = x.next; i < x.items->size(); ++i) visit::visit_mut_with(const_cast<ModuleItem&>((*x.items)[i]), walk);
    walk.unwrap();
  }
  for (const auto& [chain, cls] : chains_) unwrap_in_chain(chain->as<BinExpr>(), optional, cls);
  write_interpolations();
  // Whether a `&&` or `||` stands where a value of an optional type is taken.
  const auto takes_absent = [&](const Expr& value) {
    const auto place = places_.find(&value);
    if (place == places_.end()) return false;
    const Place& p = place->second;
    if (p.target && p.argument) {
      const MemberType param = parameter_type(*p.target, p.index, module, types);
      return param.type && may_be_absent(*param.type, param.optional, names);
    }
    if (p.target && p.member) {
      const MemberType m = p.this_class ? member_type(*p.this_class, p.target->sym) : MemberType{};
      return m.type && may_be_absent(*m.type, m.optional, names);
    }
    if (p.target) {
      const transforms::DeclaredType* declared = types.of(*p.target);
      return declared && declared->binding && declared->type && may_be_absent(*declared->type, declared->optional, names);
    }
    return !p.type || may_be_absent(*p.type, p.optional, names);
  };

  // The walk that found them read `module`, which is given to change here.
  for (const auto& [found, cls] : statements_) {
    Stmt& s = const_cast<Stmt&>(*found);
    auto& es = s.as<ExprStmt>();
    Expr* e = es.expr.get();
    while (auto* p = e->get_if<ParenExpr>()) e = p->expr.get();
    BinExpr* b = e->get_if<BinExpr>();
    auto* a = e->get_if<AssignExpr>();
    if (a) b = &a->right->as<BinExpr>();
    const Expr& name = utils::without_parens(*b->left);
    const Truth truth = truth_of(name, types, names, cls);
    if (truth.test == Test::Keep) continue;
    if (truth.test == Test::Refuse) {
      refused.push_back(refused_test(name, types));
      continue;
    }
    // `x ||= v` assigns where x is falsy, `x &&= v` where it is truthy; `a || f()` runs f
    // where a is falsy, `a && f()` where it is truthy.
    const SourceSpan span = es.span;
    Box<Expr> test = test_expr(truth.test, name, span_of(name));
    if (b->op == BinaryOperator::LogicalOr)
      test = tk::unary({.span = span_of(name), .op = UnaryOperator::Bang, .arg = tk::paren(span_of(name), std::move(test))});
    // The statement run: the assignment of the value, or the second operand.
    Box<Expr> body = std::move(b->right);
    if (a) {
      a->right = std::move(body);
      body = std::move(es.expr);
    }
    List<Stmt> stmts;
    stmts.push_back(tk::expr_stmt(span, std::move(body)));
    s = tk::if_stmt(
        {.span = span, .test = std::move(test), .cons = tk::block_stmt(span, std::move(stmts)), .alt = std::nullopt});
  }

  // Outermost first: a value's operands are moved whole, and the values inside them stay.
  for (const auto& [found, cls] : values_) {
    Expr& e = const_cast<Expr&>(*found);
    BinExpr& b = e.as<BinExpr>();
    const std::vector<const Expr*> operands = operands_of(b);
    const Truth first = truth_of(*operands[0], types, names, cls);
    if (first.test == Test::Refuse) {
      refused.push_back(refused_test(*operands[0], types));
      continue;
    }
    if (first.test == Test::Keep) {
      // A Bool (or a value of no known type) first: the others must be no values of another
      // type either, nor a chain that picks one.
      const bool lead = is_read(*operands[0]) && truth_of(*operands[0], types, names, cls).type;
      bool mixed = false;
      for (size_t i = 0; i < operands.size(); ++i) {
        const Expr& o = utils::without_parens(*operands[i]);
        if (const BinExpr* inner = TruthTests::logical_of(o); i == 0 && inner) {
          mixed = truth_of(*operands_of(*inner)[0], types, names, cls).test != Test::Keep;
        } else if (i > 0 && lead) {
          const Test t = truth_of(o, types, names, cls).test;
          mixed = mixed || (t != Test::Keep && t != Test::Refuse);
        }
      }
      if (mixed) refused.push_back(refused_value(b));
      continue;
    }
    // A chain of objects or nil, each operand after the first reading a member of the one before
    // it (`a && a.b && a.b.c`): nil where one is absent, read through `?.` (`a?.b?.c`) wherever an
    // optional value is taken; of objects always there, the last member read.
    if (b.op == BinaryOperator::LogicalAnd && first.test == Test::NotNil && operands.size() > 2) {
      std::vector<Expr*> links;  // the link of the last operand reading each object; null: one always there
      const Expr* absent = nullptr;
      for (size_t i = 0; i + 1 < operands.size(); ++i) {
        const Expr& object = utils::without_parens(*operands[i]);
        const Truth t = i == 0 ? first : truth_of(object, types, names, cls);
        Expr* link = t.test == Test::NotNil ? member_of(*b.right, object) : nullptr;
        if (!link || (i + 2 < operands.size() && !member_of(const_cast<Expr&>(*operands[i + 1]), object))) break;
        bool nullable = t.optional;
        present_through_aliases(*t.type, nullable, names);
        links.push_back(nullable ? link : nullptr);
        if (nullable && !absent) absent = &object;
      }
      if (links.size() + 1 == operands.size()) {
        if (absent && !takes_absent(*found)) {
          refused.push_back(refused_object_and(b, *absent, true));
          continue;
        }
        // The outer links first: each moves the inner ones whole.
        for (size_t i = links.size(); i-- > 0;)
          if (links[i]) read_through_question_dot(*links[i]);
        Box<Expr> last = std::move(b.right);
        e = std::move(*last);
        continue;
      }
    }
    // An object or nil first, and a value of another type: nil where the object is absent.
    if (b.op == BinaryOperator::LogicalAnd && first.test == Test::NotNil && operands.size() == 2) {
      const Expr& object = utils::without_parens(*operands[0]);
      bool nullable = first.optional;
      const TsType& type = *present_through_aliases(*first.type, nullable, names);
      const Beside beside = type.is<TsKeywordType>() ? Beside::Same : type_beside(*operands[1], type, types, names, cls);
      Expr* member = beside == Beside::Same ? nullptr : member_of(*b.right, object);
      if (member && !nullable) {
        // An object always there: the member read.
        Box<Expr> second = std::move(b.right);
        e = std::move(*second);
        continue;
      }
      if (member && takes_absent(*found)) {
        read_through_question_dot(*member);
        Box<Expr> second = std::move(b.right);
        e = std::move(*second);
        continue;
      }
      if (beside == Beside::Other && !nullable) {
        const SourceSpan span = b.span;
        Box<Expr> second = std::move(b.right);
        e = parenthesized_.contains(found) ? std::move(*second) : Expr(ParenExpr{span, std::move(second)});
        continue;
      }
      if (member || beside == Beside::Other) {
        refused.push_back(refused_object_and(b, object, member != nullptr));
        continue;
      }
    }
    // Each operand but the last a name of the first one's type.
    bool one_type = true;
    std::vector<Truth> truths;
    for (size_t i = 0; i + 1 < operands.size(); ++i) {
      const Truth t = truth_of(*operands[i], types, names, cls);
      one_type = one_type && is_read(*operands[i]) && family_of(t.test) == family_of(first.test) &&
                 (family_of(t.test) != 4 || ast::equals_ignoring_spans(*t.type, *first.type));
      truths.push_back(t);
    }
    if (!one_type) {
      refused.push_back(refused_value(b));
      continue;
    }
    // `a || b || c` is `test(a) ? a : (test(b) ? b : c)`, `a && b && c` is
    // `test(a) ? (test(b) ? c : b) : a`.
    // The last operand is moved (the tests and values inside it stay where they are), the
    // names are read again.
    const SourceSpan span = b.span;
    Box<Expr> picked = std::move(b.right);
    for (size_t i = operands.size() - 1; i-- > 0;) {
      const Expr& name = *operands[i];
      Box<Expr> test = test_expr(truths[i].test, utils::without_parens(name), span_of(utils::without_parens(name)));
      Box<Expr> self = copy(name);
      picked = b.op == BinaryOperator::LogicalOr
                   ? tk::cond({.span = span, .test = std::move(test), .cons = std::move(self), .alt = std::move(picked)})
                   : tk::cond({.span = span, .test = std::move(test), .cons = std::move(picked), .alt = std::move(self)});
      if (i > 0) picked = tk::paren(span, std::move(picked));
    }
    // A conditional binds looser than any operator it may stand beside.
    e = parenthesized_.contains(found) ? std::move(*picked) : Expr(ParenExpr{span, std::move(picked)});
  }

  for (const Tested& t : tests_) {
    Expr& e = const_cast<Expr&>(*t.value);
    if (const auto* l = e.get_if<Lit>()) {
      // A literal tests as the Bool it is truthy as.
      bool truthy = false;
      if (const auto* n = l->get_if<Number>()) truthy = n->value != 0 && !std::isnan(n->value);
      else truthy = !l->as<Str>().value.str().empty();
      e = Expr(Lit(Bool{span_of(e), truthy}));
      continue;
    }
    const Truth truth = truth_of(e, types, names, t.this_class);
    if (truth.test == Test::Keep) continue;
    if (truth.test == Test::Refuse) {
      refused.push_back(refused_test(e, types));
      continue;
    }
    const SourceSpan span = span_of(e);
    Box<Expr> test = test_expr(truth.test, e, span);
    e = t.negated ? Expr(ParenExpr{span, std::move(test)}) : std::move(*test);
  }
  // In the order of their places.
  std::ranges::stable_sort(refused, {}, [](const Diagnostic& d) { return d.span.primary_span().value_or(SourceSpan()).lo; });
  return refused;
}

}  // namespace zek::swift
