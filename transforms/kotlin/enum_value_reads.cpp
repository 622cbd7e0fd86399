#include "transforms/kotlin/enum_value_reads.h"

#include <algorithm>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/span.h"
#include "transforms/common/declared_types.h"
#include "transforms/common/enum_values.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"
#include "utils/enum_values.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

using transforms::EnumMembers;

bool is_string_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit && lit->is<Str>();
}

// A member of an enum of strings read where a string is meant: declared as a string (a
// variable, a property, the result of a function), joined with `+` (its value is a string, so
// `+` joins strings whatever the other side is), placed in a template, or compared with a
// string. Kotlin would read the entry there, whose text is its name and which equals no string.
// A member of a numeric enum joined with `+` to what may be a string, or placed in a template,
// is read as its number too (Kotlin would join the entry's name), and so is one compared with
// a number or passed for a number parameter of a function of the module (an entry equals no
// number and is none).
class StringEnumValueReader : public transforms::DeclaredEnumValueReader {
 public:
  StringEnumValueReader(const EnumMembers& strings, const EnumMembers& numbers, const utils::DeclaredNumbers& declared,
                        const transforms::DeclaredTypes& types)
      : DeclaredEnumValueReader(strings, Atom("value"), TsKeywordKind::TsStringKeyword),
        numbers_(numbers),
        declared_(declared),
        types_(types) {}
  // A string meant through parentheses and the branches of a conditional, and a name of the
  // enum's type too (`return m === Mode.A ? "a" : m`): an entry is no String.
  // A loop along parentheses and the else branches, which chain long.
  void read_declared_value(Box<Expr>& value) const override {
    Box<Expr>* e = &value;
    while (true) {
      if (auto* p = (*e)->get_if<ParenExpr>()) {
        e = &p->expr;
      } else if (auto* c = (*e)->get_if<CondExpr>()) {
        read_declared_value(c->cons);
        e = &c->alt;
      } else {
        break;
      }
    }
    if (is_enum_name(**e)) return read_name_value(*e);
    read_value(*e);
  }
  void visit_mut_call_expr(CallExpr& n) override {
    const auto* callee = n.callee.get_if<Box<Expr>>();
    const auto* fn = callee ? (*callee)->get_if<Ident>() : nullptr;
    if (const std::vector<bool>* params = fn ? declared_.number_params(fn->sym) : nullptr)
      for (size_t i = 0; i < n.args.size() && i < params->size(); ++i)
        if ((*params)[i] && !n.args[i].spread) read_value_of(numbers_, n.args[i].expr);
    DeclaredEnumValueReader::visit_mut_call_expr(n);
  }
  void visit_mut_tpl(Tpl& n) override {
    for (auto& e : n.exprs) {
      read_value(e);
      read_value_of(numbers_, e);
    }
    DeclaredEnumValueReader::visit_mut_tpl(n);
  }
  void visit_mut_assign_expr(AssignExpr& n) override {
    if (n.op == AssignOperator::AddAssign) read_value(n.right);
    DeclaredEnumValueReader::visit_mut_assign_expr(n);
  }
  void visit_mut_bin_expr(BinExpr& n) override {
    switch (n.op) {
      // A string joined with `+` is joined as a string whatever the other side is.
      case BinaryOperator::Add:
        read_value(n.left);
        read_value(n.right);
        read_value_of(numbers_, n.left);
        read_value_of(numbers_, n.right);
        break;
      case BinaryOperator::EqEq:
      case BinaryOperator::NotEq:
      case BinaryOperator::EqEqEq:
      case BinaryOperator::NotEqEq: {
        const bool left = is_text(*n.left) || is_string_name(*n.left);
        const bool right = is_text(*n.right) || is_string_name(*n.right);
        // A member read as its string beside a string is compared as strings are, by value:
        // Kotlin's `===` is identity.
        const bool by_value = (right && is_member(*n.left)) || (left && is_member(*n.right));
        if (right) read_value(n.left);
        if (left) read_value(n.right);
        if (by_value) equal_by_value(n);
        // A name of the enum's type compared with a written string is compared by its value, as
        // strings are (Kotlin's `===` is identity); beside an entry it is compared as an entry.
        const bool name_left = is_written_text(*n.right) && is_enum_name(*n.left);
        if (name_left || (is_written_text(*n.left) && is_enum_name(*n.right))) {
          read_name_value(name_left ? n.left : n.right);
          equal_by_value(n);
        }
        compare_number(n);
        break;
      }
      case BinaryOperator::Lt:
      case BinaryOperator::LtEq:
      case BinaryOperator::Gt:
      case BinaryOperator::GtEq: compare_number(n); break;
      default: break;
    }
    DeclaredEnumValueReader::visit_mut_bin_expr(n);
  }

 private:
  void compare_number(BinExpr& n) {
    if (declared_.is_number(*n.left)) read_value_of(numbers_, n.right);
    else if (declared_.is_number(*n.right)) read_value_of(numbers_, n.left);
  }
  static void equal_by_value(BinExpr& n) {
    if (n.op == BinaryOperator::EqEqEq) n.op = BinaryOperator::EqEq;
    if (n.op == BinaryOperator::NotEqEq) n.op = BinaryOperator::NotEq;
  }
  // A name whose one declared type is a string (absent or not): compared with a member, the
  // member is read as its string.
  bool is_string_name(const Expr& e) const {
    const auto* id = e.get_if<Ident>();
    if (!id) return false;
    const transforms::DeclaredType* declared = types_.of(*id);
    if (!declared || !declared->binding || !declared->type) return false;
    bool nullable = false;
    const auto* k = transforms::present_type(*declared->type, nullable)->get_if<TsKeywordType>();
    return k && k->kind == TsKeywordKind::TsStringKeyword;
  }
  // A string plain from the expression itself: a literal, a template, such a member.
  bool is_text(const Expr& e) const {
    if (const auto* p = e.get_if<ParenExpr>()) return is_text(*p->expr);
    return is_string_lit(e) || e.is<Tpl>() || is_member(e);
  }
  static bool is_written_text(const Expr& e) {
    if (const auto* p = e.get_if<ParenExpr>()) return is_written_text(*p->expr);
    return is_string_lit(e) || e.is<Tpl>();
  }
  // A name whose one declared type is an enum of strings, never absent.
  bool is_enum_name(const Expr& e) const {
    const auto* id = e.get_if<Ident>();
    if (!id) return false;
    const transforms::DeclaredType* declared = types_.of(*id);
    if (!declared || !declared->binding || !declared->type || declared->optional) return false;
    bool nullable = false;
    const TsType* t = transforms::present_type(*declared->type, nullable);
    const auto* ref = nullable ? nullptr : t->get_if<TsTypeRef>();
    const auto* name = ref && !ref->type_params ? ref->type_name.get_if<Ident>() : nullptr;
    return name && enums_.contains(name->sym);
  }
  static void read_name_value(Box<Expr>& e) {
    const SourceSpan span = span_of(*e);
    e = toolkit::member({.span = span, .obj = std::move(e), .prop = Atom("value")});
  }

  const EnumMembers& numbers_;
  const utils::DeclaredNumbers& declared_;
  const transforms::DeclaredTypes& types_;
};

// The enums declared once at the top of the module whose name nothing else binds, with their
// members: those whose every member's value is a string literal, and those whose values are
// numbers.
void module_enums(const Module& module, EnumMembers& strings, EnumMembers& numbers) {
  for (const ModuleItem& item : module.body) {
    const Decl* decl = utils::item_decl(item);
    const auto* boxed = decl ? decl->get_if<Box<TsEnumDecl>>() : nullptr;
    if (!boxed || (*boxed)->declare || (*boxed)->members.empty()) continue;
    const TsEnumDecl& e = **boxed;
    if (!std::ranges::all_of(e.members, [](const TsEnumMember& m) { return m.id.is<Ident>(); })) continue;
    if (!std::ranges::all_of(e.members, [](const TsEnumMember& m) { return m.init && is_string_lit(**m.init); }))
      continue;
    absl::flat_hash_set<Atom> members;
    for (const TsEnumMember& m : e.members) members.insert(m.id.as<Ident>().sym);
    strings.insert_or_assign(e.id.sym, std::move(members));
  }
  numbers = transforms::numeric_enum_members(module);
  if (strings.empty() && numbers.empty()) return;
  const transforms::BoundNames bound = transforms::collect_bound_names(module.body);
  transforms::keep_enums_bound_once(strings, bound);
  transforms::keep_enums_bound_once(numbers, bound);
}

}  // namespace

void read_enum_values(Module& module) {
  transforms::read_enum_values(module, Atom("value"));
  EnumMembers strings, numbers;
  module_enums(module, strings, numbers);
  if (strings.empty() && numbers.empty()) return;
  const utils::DeclaredNumbers declared(module.body);
  const transforms::DeclaredTypes types = strings.empty() ? transforms::DeclaredTypes{} : transforms::read_declared_types(module);
  StringEnumValueReader reader(strings, numbers, declared, types);
  visit::prime_walk(reader);
  visit::visit_mut_with(module, reader);
}

}  // namespace zek::kotlin
