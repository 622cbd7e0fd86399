#include "transforms/kotlin/enum_value_reads.h"

#include <algorithm>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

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
  StringEnumValueReader(const EnumMembers& strings, const EnumMembers& numbers, const utils::DeclaredNumbers& declared)
      : DeclaredEnumValueReader(strings, Atom("value"), TsKeywordKind::TsStringKeyword),
        numbers_(numbers),
        declared_(declared) {}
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
        const bool left = is_text(*n.left), right = is_text(*n.right);
        if (right) read_value(n.left);
        if (left) read_value(n.right);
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
  // A string plain from the expression itself: a literal, a template, such a member.
  bool is_text(const Expr& e) const {
    if (const auto* p = e.get_if<ParenExpr>()) return is_text(*p->expr);
    return is_string_lit(e) || e.is<Tpl>() || is_member(e);
  }

  const EnumMembers& numbers_;
  const utils::DeclaredNumbers& declared_;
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
  StringEnumValueReader reader(strings, numbers, declared);
  visit::prime_walk(reader);
  visit::visit_mut_with(module, reader);
}

}  // namespace zek::kotlin
