#include "transforms/common/enum_values.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "transforms/common/bound_names.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"
#include "utils/enum_values.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

const Number* number_literal(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Number>() : nullptr;
}

// The number of a literal initialiser, through signs and parentheses.
std::optional<double> literal_value(const Expr& e) {
  if (const Number* n = number_literal(e)) return n->value;
  if (const auto* p = e.get_if<ParenExpr>()) return literal_value(*p->expr);
  const auto* u = e.get_if<UnaryExpr>();
  if (!u || (u->op != UnaryOperator::Minus && u->op != UnaryOperator::Plus)) return std::nullopt;
  auto v = literal_value(*u->arg);
  if (v && u->op == UnaryOperator::Minus) *v = -*v;
  return v;
}

}  // namespace

visit::Flow IntRangeLiteralRewriter::enter_ts_enum_decl(TsEnumDecl& n) {
  if (!n.members.empty()) {
    const auto& first = n.members.front();
    const std::optional<double> start = first.init ? literal_value(**first.init) : 0.0;
    if (start) {
      // The count goes on from the exact value before it (a value the printer's Int base
      // cannot hold is refused there by name, not cut to another member's value here).
      // After a computed value (1 << 3, A | B) the next member's value is that value plus one,
      // which only the printer works out: the members without a value are left to it until a
      // literal number restarts the count.
      std::optional<double> counter = *start;
      for (size_t i = 0; i < n.members.size(); ++i) {
        auto& m = n.members[i];
        if (!m.init) {
          if (counter) m.init = tk::num_expr({.span = SourceSpan(), .value = *counter});
        } else if (i > 0) {
          counter = literal_value(**m.init);
        }
        if (counter) ++*counter;
      }
    }
  }
  // The members' names hold nothing it rewrites: walking them is walking their values.
  return visit::Flow::Descend;
}

void number_enum_members(List<ModuleItem>& items) {
  IntRangeLiteralRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

namespace {

// The enum an item declares (exported or not).
TsEnumDecl* item_enum(ModuleItem& item) {
  Decl* decl = nullptr;
  if (auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  else if (auto* md = item.get_if<ModuleDecl>())
    if (auto* ed = md->get_if<ExportDecl>()) decl = &ed->decl;
  auto* boxed = decl ? decl->get_if<Box<TsEnumDecl>>() : nullptr;
  return boxed ? &**boxed : nullptr;
}

}  // namespace

void merge_enum_declarations(List<ModuleItem>& items) {
  absl::flat_hash_map<Atom, TsEnumDecl*> first;
  std::vector<size_t> merged;
  for (size_t i = 0; i < items.size(); ++i) {
    TsEnumDecl* e = item_enum(items[i]);
    if (!e) continue;
    auto [it, added] = first.try_emplace(e->id.sym, e);
    if (added) continue;
    TsEnumDecl& into = *it->second;
    if (into.declare != e->declare || into.is_const != e->is_const) continue;
    for (TsEnumMember& m : e->members) into.members.push_back(std::move(m));
    merged.push_back(i);
  }
  if (merged.empty()) return;
  List<ModuleItem> kept;
  kept.reserve(items.size() - merged.size());
  size_t next = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (next < merged.size() && merged[next] == i) {
      ++next;
      continue;
    }
    kept.push_back(std::move(items[i]));
  }
  items = std::move(kept);
}

void merge_repeated_enum_declarations(List<ModuleItem>& items) {
  absl::flat_hash_map<Atom, size_t> declarations;
  for (ModuleItem& item : items)
    if (const TsEnumDecl* e = item_enum(item)) ++declarations[e->id.sym];
  IntRangeLiteralRewriter numbering;
  bool repeated = false;
  for (ModuleItem& item : items) {
    TsEnumDecl* e = item_enum(item);
    if (!e || declarations[e->id.sym] < 2) continue;
    numbering.visit_mut_ts_enum_decl(*e);
    repeated = true;
  }
  if (repeated) merge_enum_declarations(items);
}

namespace {

bool is_number_lit(const Expr& e) { return number_literal(e) != nullptr; }

// A number literal, signed or not: the value of a member of a numeric enum once its values are
// written out.
bool is_signed_number_lit(const Expr& e) {
  const auto* u = e.get_if<UnaryExpr>();
  if (u && (u->op == UnaryOperator::Minus || u->op == UnaryOperator::Plus)) return is_number_lit(*u->arg);
  return is_number_lit(e);
}

// The operators of numbers alone (`+` also joins strings).
bool is_arithmetic(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::Sub: case BinaryOperator::Mul: case BinaryOperator::Div: case BinaryOperator::Mod:
    case BinaryOperator::Exp: case BinaryOperator::BitOr: case BinaryOperator::BitXor: case BinaryOperator::BitAnd:
    case BinaryOperator::LShift: case BinaryOperator::RShift: case BinaryOperator::ZeroFillRShift:
      return true;
    default:
      return false;
  }
}

class EnumValueReader : public DeclaredEnumValueReader {
 public:
  EnumValueReader(const EnumMembers& enums, Atom value_name)
      : DeclaredEnumValueReader(enums, value_name, TsKeywordKind::TsNumberKeyword) {}

  // A numeric enum's values are numbers and its own members, which the printer works out as
  // numbers (B = A | 2): a member read there is no entry.
  void visit_mut_ts_enum_decl(TsEnumDecl& n) override {
    if (!enums_.contains(n.id.sym)) SkipTypes::visit_mut_ts_enum_decl(n);
  }
  void visit_mut_bin_expr(BinExpr& n) override {
    if (is_arithmetic(n.op)) {
      read_value(n.left);
      read_value(n.right);
    } else if (n.op == BinaryOperator::Add) {
      // A string beside it would read the entry as text: only beside a number.
      const bool left = is_numeric(*n.left), right = is_numeric(*n.right);
      if (right) read_value(n.left);
      if (left) read_value(n.right);
    }
    SkipTypes::visit_mut_bin_expr(n);
  }

 private:
  // A number plain from the expression itself: a literal, a member, arithmetic of them.
  bool is_numeric(const Expr& e) const {
    if (is_signed_number_lit(e) || is_member(e)) return true;
    if (const auto* p = e.get_if<ParenExpr>()) return is_numeric(*p->expr);
    const auto* b = e.get_if<BinExpr>();
    if (!b) return false;
    return is_arithmetic(b->op) || (b->op == BinaryOperator::Add && is_numeric(*b->left) && is_numeric(*b->right));
  }
};

}  // namespace

bool DeclaredEnumValueReader::declares(const Opt<Box<TsTypeAnn>>& ann) const {
  if (!ann) return false;
  const auto* kw = (*ann)->type_ann->get_if<TsKeywordType>();
  return kw && kw->kind == kind_;
}

void DeclaredEnumValueReader::visit_mut_function(Function& n) {
  results_.push_back(declares(n.return_type));
  SkipTypes::visit_mut_function(n);
  results_.pop_back();
}

void DeclaredEnumValueReader::visit_mut_arrow_expr(ArrowExpr& n) {
  results_.push_back(declares(n.return_type));
  if (results_.back())
    if (auto* body = n.body->get_if<Box<Expr>>()) read_declared_value(*body);
  SkipTypes::visit_mut_arrow_expr(n);
  results_.pop_back();
}

void DeclaredEnumValueReader::visit_mut_return_stmt(ReturnStmt& n) {
  if (n.arg && !results_.empty() && results_.back()) read_declared_value(*n.arg);
  SkipTypes::visit_mut_return_stmt(n);
}

void DeclaredEnumValueReader::visit_mut_var_declarator(VarDeclarator& n) {
  const auto* id = n.name.get_if<BindingIdent>();
  if (id && n.init && declares(id->type_ann)) read_declared_value(*n.init);
  SkipTypes::visit_mut_var_declarator(n);
}

void DeclaredEnumValueReader::visit_mut_class_prop(ClassProp& n) {
  if (n.value && declares(n.type_ann)) read_declared_value(*n.value);
  SkipTypes::visit_mut_class_prop(n);
}

bool DeclaredEnumValueReader::is_member_of(const EnumMembers& enums, const Expr& e) {
  const auto* m = e.get_if<MemberExpr>();
  const auto* obj = m ? m->obj->get_if<Ident>() : nullptr;
  const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  if (!obj || !prop) return false;
  auto it = enums.find(obj->sym);
  return it != enums.end() && it->second.contains(prop->sym);
}

void DeclaredEnumValueReader::read_value_of(const EnumMembers& enums, Box<Expr>& e) const {
  if (!is_member_of(enums, *e)) return;
  const SourceSpan span = span_of(*e);
  e = toolkit::member({.span = span, .obj = std::move(e), .prop = value_name_});
}

void keep_enums_bound_once(absl::flat_hash_map<Atom, absl::flat_hash_set<Atom>>& enums, const BoundNames& bound) {
  absl::erase_if(enums, [&](const auto& entry) {
    const Atom& name = entry.first;
    auto count = bound.enums.find(name);
    return count == bound.enums.end() || count->second != 1 || bound.others.contains(name) ||
           bound.functions.contains(name) || bound.classes.contains(name) || bound.namespaces.contains(name);
  });
}

EnumMembers numeric_enum_members(const Module& module) {
  EnumMembers enums;
  // The values of the numeric enums before, which a later one's members may read (B = A.X).
  utils::EnumConstValue::OtherEnums numbers;
  for (const ModuleItem& item : module.body) {
    const Decl* decl = utils::item_decl(item);
    const auto* boxed = decl ? decl->get_if<Box<TsEnumDecl>>() : nullptr;
    if (!boxed || (*boxed)->declare || (*boxed)->members.empty()) continue;
    const TsEnumDecl& e = **boxed;
    const bool named = std::ranges::all_of(e.members, [](const TsEnumMember& m) { return m.id.is<Ident>(); });
    if (!named || !utils::enum_values_are_numbers(e, &numbers)) continue;
    absl::flat_hash_set<Atom> members;
    for (const TsEnumMember& m : e.members) members.insert(m.id.as<Ident>().sym);
    enums.insert_or_assign(e.id.sym, std::move(members));
  }
  return enums;
}

void read_enum_values(Module& module, Atom value_name) {
  EnumMembers enums = numeric_enum_members(module);
  if (enums.empty()) return;
  keep_enums_bound_once(enums, collect_bound_names(module.body));
  if (enums.empty()) return;
  EnumValueReader reader(enums, value_name);
  visit::prime_walk(reader);
  visit::visit_mut_with(module, reader);
}

}  // namespace zek::transforms
