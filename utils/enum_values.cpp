/*
 * Works out which values are numbers from the syntax tree alone. EnumConstValue folds one
 * initialiser recursively and gives no value for whatever it cannot compute;
 * enum_values_are_numbers runs it member by member over a growing table of the earlier ones. When
 * enums share a table of results, one can read only those already added, so the order of the calls
 * matters. DeclaredNumbers is separate: it walks a module once in its constructor and then answers
 * from the number annotations found.
 */
#include "utils/enum_values.h"

#include <cmath>

#include "utils/decl_ids.h"
#include "utils/static_eval.h"
#include "visit/visitors.h"

namespace zek::utils {


std::optional<double> EnumConstValue::member(ast::Atom name) {
  auto it = known.find(name);
  if (it == known.end()) return std::nullopt;
  // Set only when the name is found, and not cleared afterwards, so it covers all reads made
  // through this object.
  reads_member = true;
  return it->second;
}

std::optional<double> EnumConstValue::of(const ast::Expr& e, int depth) {
  // Bounds the recursion. A sum nested on its left has its first operand as deep as it has
  // operators: 200 of them still give a value, 201 give none.
  if (depth > 200) return std::nullopt;
  if (const auto* p = e.get_if<ast::ParenExpr>()) return of(*p->expr, depth + 1);
  if (const auto* l = e.get_if<ast::Lit>()) {
    const auto* n = l->get_if<ast::Number>();
    return n ? std::optional(n->value) : std::nullopt;
  }
  if (const auto* id = e.get_if<ast::Ident>()) return member(id->sym);
  if (const auto* m = e.get_if<ast::MemberExpr>()) {
    const auto* obj = m->obj->get_if<ast::Ident>();
    const auto* key = m->prop.get_if<ast::Ident>();
    // Reads an entry's number written out, `O.M.value` when entry_value is `value`: the object and
    // key are then taken one level down, as O and M. This form is refused for the enum's own name.
    if (const auto* entry = m->obj->get_if<ast::MemberExpr>(); entry && others && key && entry_value &&
                                                               key->sym == *entry_value) {
      obj = entry->obj->get_if<ast::Ident>();
      key = entry->prop.get_if<ast::Ident>();
      if (obj && obj->sym == d.id.sym) return std::nullopt;
    }
    if (!obj || !key) return std::nullopt;
    // The enum's own name is tried before the other enums and reads `known`, which holds only the
    // members already counted.
    if (obj->sym == d.id.sym) return member(key->sym);
    if (!others) return std::nullopt;
    auto other = others->find(obj->sym);
    if (other == others->end()) return std::nullopt;
    auto it = other->second.find(key->sym);
    if (it == other->second.end()) return std::nullopt;
    reads_member = true;
    return it->second;
  }
  if (const auto* a = e.get_if<ast::TsAsExpr>(); a && casts) {
    // Set before the operand is read, so it tells of a cast even when no value comes out.
    read_cast = true;
    return of(*a->expr, depth + 1);
  }
  if (const auto* u = e.get_if<ast::UnaryExpr>()) {
    auto v = of(*u->arg, depth + 1);
    if (!v) return std::nullopt;
    switch (u->op) {
      case ast::UnaryOperator::Minus: return -*v;
      case ast::UnaryOperator::Plus: return *v;
      case ast::UnaryOperator::Tilde: return static_cast<double>(~to_int32(*v));
      default: return std::nullopt;
    }
  }
  // The passes before the printer write ~x as x.inv().
  if (const auto* c = e.get_if<ast::CallExpr>()) {
    const auto* callee = c->callee.get_if<ast::Box<ast::Expr>>();
    const auto* m = callee ? (*callee)->get_if<ast::MemberExpr>() : nullptr;
    const auto* key = m ? m->prop.get_if<ast::Ident>() : nullptr;
    // Accepts `x.inv()` with no arguments only, and any other call has no value. `5.inv()` gives
    // -6, as `~5` does.
    if (!key || key->sym.str() != "inv" || !c->args.empty()) return std::nullopt;
    auto v = of(*m->obj, depth + 1);
    return v ? std::optional(static_cast<double>(~to_int32(*v))) : std::nullopt;
  }
  const auto* b = e.get_if<ast::BinExpr>();
  if (!b) return std::nullopt;
  // Both sides are read, so that a member read on either is seen.
  auto l = of(*b->left, depth + 1);
  auto r = of(*b->right, depth + 1);
  if (!l || !r) return std::nullopt;
  const int32_t li = to_int32(*l);
  // Only the low five bits of the count matter, as in JavaScript: `1 << 33` shifts by 1 and gives
  // 2.
  const uint32_t shift = static_cast<uint32_t>(to_int32(*r)) & 31;
  switch (b->op) {
    case ast::BinaryOperator::Add: return *l + *r;
    case ast::BinaryOperator::Sub: return *l - *r;
    case ast::BinaryOperator::Mul: return *l * *r;
    case ast::BinaryOperator::Div: return *l / *r;
    // The result takes the sign of the left operand, as `%` does: -7 % 3 is -1.
    case ast::BinaryOperator::Mod: return std::fmod(*l, *r);
    case ast::BinaryOperator::Exp: return powers ? std::optional(std::pow(*l, *r)) : std::nullopt;
    case ast::BinaryOperator::BitOr: return static_cast<double>(li | to_int32(*r));
    case ast::BinaryOperator::BitAnd: return static_cast<double>(li & to_int32(*r));
    case ast::BinaryOperator::BitXor: return static_cast<double>(li ^ to_int32(*r));
    case ast::BinaryOperator::LShift:
      // Shifted as unsigned so that bits may pass into the sign position, then read back as
      // signed: `1 << 31` gives -2147483648.
      return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(li) << shift));
    case ast::BinaryOperator::RShift: return static_cast<double>(li >> shift);
    // The one bitwise result read as unsigned: `-1 >>> 0` is 4294967295.
    case ast::BinaryOperator::ZeroFillRShift: return static_cast<double>(static_cast<uint32_t>(li) >> shift);
    default: return std::nullopt;
  }
}

bool enum_values_are_numbers(const ast::TsEnumDecl& d, EnumConstValue::OtherEnums* numbers) {
  absl::flat_hash_map<ast::Atom, double> known;
  std::optional<double> next = 0;
  for (const ast::TsEnumMember& m : d.members) {
    std::optional<double> v = next;
    // The evaluator is new for each member, with `powers` and `casts` off, so an initialiser with
    // `**` or `as` makes the enum non-numeric here.
    if (m.init) v = EnumConstValue{.d = d, .known = known, .others = numbers}.of(**m.init);
    // Leaves before `numbers` is touched, so no partial set of values gets in.
    if (!v) return false;
    const ast::Atom name = m.id.is<ast::Str>() ? m.id.as<ast::Str>().value : m.id.as<ast::Ident>().sym;
    known[name] = *v;
    // A member without an initialiser goes on from here: `A, B = 5, C` gives 0, 5 and 6.
    next = *v + 1;
  }
  if (numbers) numbers->insert_or_assign(d.id.sym, std::move(known));
  return true;
}

namespace {

// Only the keyword itself counts; a missing annotation, a union or an alias does not.
bool is_number_ann(const ast::Opt<ast::Box<ast::TsTypeAnn>>& ann) {
  const auto* k = ann ? (*ann)->type_ann->get_if<ast::TsKeywordType>() : nullptr;
  return k && k->kind == ast::TsKeywordKind::TsNumberKeyword;
}

// Fills the caller's map, keyed by name and hygiene context, so that equal spellings in different
// contexts stay apart. A later binding can only turn an entry to false.
struct NumberNames : visit::Visit {
  absl::flat_hash_map<std::pair<ast::Atom, HygieneContext>, bool>& names;
  explicit NumberNames(absl::flat_hash_map<std::pair<ast::Atom, HygieneContext>, bool>& n) : names(n) {}
  void visit_binding_ident(const ast::BindingIdent& n) override {
    auto [it, fresh] = names.try_emplace(std::pair{n.id.sym, n.id.span.ctxt}, is_number_ann(n.type_ann));
    if (!fresh && !is_number_ann(n.type_ann)) it->second = false;
    visit::visit_children_with(n, *this);
  }
};

}  // namespace

DeclaredNumbers::DeclaredNumbers(const ast::List<ast::ModuleItem>& items) {
  NumberNames names(names_);
  for (const ast::ModuleItem& item : items) {
    visit::visit_with(item, names);
    const ast::Decl* d = utils::item_decl(item);
    const auto* f = d ? d->get_if<ast::FnDecl>() : nullptr;
    if (!f) continue;
    std::vector<bool> numbers;
    for (const ast::Param& p : f->function->params) {
      const auto* id = p.pat.get_if<ast::BindingIdent>();
      // A parameter that is not a plain name still takes a slot, so positions match the function's
      // parameters.
      numbers.push_back(id && is_number_ann(id->type_ann));
    }
    auto [it, fresh] = params_.try_emplace(f->ident.sym, std::move(numbers));
    // The entry stays with an empty list, so a third declaration cannot bring it back.
    // number_params then returns an empty list and not null: check the size before indexing.
    if (!fresh) it->second.clear();
  }
}

const std::vector<bool>* DeclaredNumbers::number_params(const ast::Atom& fn) const {
  auto it = params_.find(fn);
  return it == params_.end() ? nullptr : &it->second;
}

bool DeclaredNumbers::is_number(const ast::Expr& e) const {
  if (const auto* p = e.get_if<ast::ParenExpr>()) return is_number(*p->expr);
  if (const auto* l = e.get_if<ast::Lit>()) return l->is<ast::Number>();
  if (const auto* id = e.get_if<ast::Ident>()) {
    auto it = names_.find(std::pair{id->sym, id->span.ctxt});
    return it != names_.end() && it->second;
  }
  // The operand of a sign is not looked at, nor are those of `-`, `*`, `/` and `%` below. Only `+`
  // needs both sides to be numbers, since it also joins strings.
  if (const auto* u = e.get_if<ast::UnaryExpr>()) return u->op == ast::UnaryOperator::Minus || u->op == ast::UnaryOperator::Plus;
  const auto* b = e.get_if<ast::BinExpr>();
  if (!b) return false;
  switch (b->op) {
    case ast::BinaryOperator::Sub: case ast::BinaryOperator::Mul: case ast::BinaryOperator::Div: case ast::BinaryOperator::Mod:
      return true;
    case ast::BinaryOperator::Add: return is_number(*b->left) && is_number(*b->right);
    default: return false;
  }
}

}  // namespace zek::utils
