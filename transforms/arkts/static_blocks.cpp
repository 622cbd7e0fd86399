#include "transforms/arkts/static_blocks.h"

#include <utility>

#include "common/diagnostics.h"
#include "transforms/arkts/class_expr_decls.h"
#include "transforms/arkts/json_objects.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

bool declares(const StaticBlock& b) {
  for (const Stmt& s : b.body.stmts)
    if (s.is<Decl>()) return true;
  return false;
}

// The statements of `b` as one block statement, in the block's place.
Stmt scoped(StaticBlock& b) { return Stmt(BlockStmt{b.body.span, std::move(b.body.stmts)}); }

// A static field whose value is computed while the class's static parts run, in member order.
bool initialised_static(const ClassMember& m) {
  if (const auto* p = m.get_if<ClassProp>()) return p->is_static && p->value && !p->declare;
  if (const auto* p = m.get_if<PrivateProp>()) return p->is_static && p->value.has_value();
  if (const auto* a = m.get_if<AutoAccessor>()) return a->is_static && a->value.has_value();
  return false;
}

// A key written as an expression other than a string or number literal: evaluated once, when
// the class is defined.
bool computed_at_definition(const PropKey& key) {
  const auto* c = key.get_if<ComputedPropName>();
  if (!c) return false;
  const auto* lit = c->expr->get_if<Lit>();
  return !lit || !(lit->is<Str>() || lit->is<Number>());
}

// Whether the value of such a field can become an assignment in the merged block: one written
// under a key computed once, when the class is defined, or one that wraps the value in an
// accessor or a decorator, cannot.
bool movable(const ClassMember& m) {
  if (const auto* p = m.get_if<ClassProp>()) return !computed_at_definition(p->key) && p->decorators.empty();
  if (const auto* p = m.get_if<PrivateProp>()) return p->decorators.empty();
  return false;
}

// The type TypeScript gives a field from its literal value, for a field that loses the value.
Opt<Box<TsTypeAnn>> literal_type(const Expr& value, SourceSpan span) {
  const Expr* e = &value;
  if (const auto* u = e->get_if<UnaryExpr>(); u && (u->op == UnaryOperator::Minus || u->op == UnaryOperator::Plus))
    e = u->arg.get();
  const auto* lit = e->get_if<Lit>();
  if (!lit) return std::nullopt;
  TsKeywordKind kind;
  switch (lit->kind()) {
    case Lit::Kind::Str: kind = TsKeywordKind::TsStringKeyword; break;
    case Lit::Kind::Num: kind = TsKeywordKind::TsNumberKeyword; break;
    case Lit::Kind::Bool: kind = TsKeywordKind::TsBooleanKeyword; break;
    case Lit::Kind::BigInt: kind = TsKeywordKind::TsBigIntKeyword; break;
    default: return std::nullopt;
  }
  if (e != &value && kind != TsKeywordKind::TsNumberKeyword && kind != TsKeywordKind::TsBigIntKeyword)
    return std::nullopt;
  return Box<TsTypeAnn>(TsTypeAnn{span, Box<TsType>(TsType(TsKeywordType{span, kind}))});
}

bool is_string_text(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return (lit && lit->is<Str>()) || e.is<Tpl>();
}

bool is_number_text(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit && lit->is<Number>();
}

// An operator whose result is a number when one side is a number: the others (a BigInt) throw.
bool numeric_operator(BinaryOperator op) {
  switch (op) {
    case BinaryOperator::Sub: case BinaryOperator::Mul: case BinaryOperator::Div: case BinaryOperator::Mod:
    case BinaryOperator::Exp: case BinaryOperator::LShift: case BinaryOperator::RShift:
    case BinaryOperator::ZeroFillRShift: case BinaryOperator::BitOr: case BinaryOperator::BitXor:
    case BinaryOperator::BitAnd:
      return true;
    default:
      return false;
  }
}
bool numeric_operator(AssignOperator op) {
  switch (op) {
    case AssignOperator::SubAssign: case AssignOperator::MulAssign: case AssignOperator::DivAssign:
    case AssignOperator::ModAssign: case AssignOperator::ExpAssign: case AssignOperator::LShiftAssign:
    case AssignOperator::RShiftAssign: case AssignOperator::ZeroFillRShiftAssign: case AssignOperator::BitOrAssign:
    case AssignOperator::BitXorAssign: case AssignOperator::BitAndAssign:
      return true;
    default:
      return false;
  }
}

// The type a field's value has whatever its operands hold, for a field that loses the value
// and whose value is no literal: text added to a string is a string, arithmetic with a number
// a number.
Opt<Box<TsTypeAnn>> evident_type(const Expr& value, SourceSpan span) {
  const Expr* e = &value;
  while (const auto* p = e->get_if<ParenExpr>()) e = p->expr.get();
  Opt<TsKeywordKind> kind;
  if (e->is<Tpl>()) {
    kind = TsKeywordKind::TsStringKeyword;
  } else if (const auto* b = e->get_if<BinExpr>()) {
    if (b->op == BinaryOperator::Add && (is_string_text(*b->left) || is_string_text(*b->right)))
      kind = TsKeywordKind::TsStringKeyword;
    else if (numeric_operator(b->op) && (is_number_text(*b->left) || is_number_text(*b->right)))
      kind = TsKeywordKind::TsNumberKeyword;
  } else if (const auto* a = e->get_if<AssignExpr>()) {
    if (a->op == AssignOperator::AddAssign && is_string_text(*a->right)) kind = TsKeywordKind::TsStringKeyword;
    else if (numeric_operator(a->op) && is_number_text(*a->right)) kind = TsKeywordKind::TsNumberKeyword;
  }
  if (!kind) return std::nullopt;
  return Box<TsTypeAnn>(TsTypeAnn{span, Box<TsType>(TsType(TsKeywordType{span, *kind}))});
}

// The type a field that loses its value keeps: TypeScript's, from a literal value, or one
// its value has whatever it reads.
Opt<Box<TsTypeAnn>> kept_type(const Expr& value, SourceSpan span) {
  if (auto t = literal_type(value, span)) return t;
  if (auto t = evident_type(value, span)) return t;
  // A number-like call or an array of numbers, typed as the road types a variable of one.
  if (auto t = utils::infer_number_type_ann(value)) return Box<TsTypeAnn>(std::move(*t));
  // An object literal, or an array of them: the runtime's JSON object, which such a field's
  // value becomes where it keeps it.
  const Expr* e = &value;
  while (const auto* p = e->get_if<ParenExpr>()) e = p->expr.get();
  if (e->is<ObjectLit>())
    return Box<TsTypeAnn>(TsTypeAnn{span, Box<TsType>(toolkit::make_ts_type_ref(kJsonObjectClass, span))});
  if (utils::is_object_array_lit(*e))
    return Box<TsTypeAnn>(TsTypeAnn{span, Box<TsType>(toolkit::make_array_type(kJsonObjectClass))});
  return std::nullopt;
}

// ArkTS takes no property without a type: the field that loses its value and has none the value
// shows fails at its place.
void refuse_untyped(const Opt<Box<TsTypeAnn>>& type_ann, SourceSpan span, std::vector<Diagnostic>& errors) {
  if (type_ann || span.is_dummy()) return;
  errors.push_back(Diagnostic::error(
                       "a static field whose value is computed between two static blocks cannot be written as ArkTS "
                       "without a type: its value runs in the one static block ArkTS allows, and the field keeps no "
                       "type of its own; write the field's type")
                       .with_span(span));
}

// `owner.key = value` for the field `m`, whose value it takes: the field stays, declared without
// one (and no longer read-only, as the assignment writes it).
Stmt assignment_of(ClassMember& m, const Opt<Ident>& class_name, std::vector<Diagnostic>& errors) {
  auto assign = [&](SourceSpan span, MemberKey key, Box<Expr> value) {
    Box<Expr> owner(Expr(ThisExpr{span}));
    if (class_name) {
      Ident name = *class_name;
      name.span = span;
      owner = Box<Expr>(Expr(std::move(name)));
    }
    Box<Expr> target(Expr(MemberExpr{span, std::move(owner), std::move(key)}));
    Box<Expr> e(Expr(AssignExpr{span, AssignOperator::Assign, AssignLeft(std::move(target)), std::move(value)}));
    return Stmt(ExprStmt{span, std::move(e)});
  };
  if (auto* p = m.get_if<PrivateProp>()) {
    p->readonly = false;
    if (!p->type_ann) p->type_ann = kept_type(**p->value, p->span);
    refuse_untyped(p->type_ann, p->span, errors);
    Box<Expr> value = std::move(*p->value);
    p->value.reset();
    return assign(p->span, MemberKey(p->key), std::move(value));
  }
  auto& p = m.as<ClassProp>();
  p.readonly = false;
  if (!p.type_ann) p.type_ann = kept_type(**p.value, p.span);
  refuse_untyped(p.type_ann, p.span, errors);
  Box<Expr> value = std::move(*p.value);
  p.value.reset();
  MemberKey key = [&]() -> MemberKey {
    switch (p.key.kind()) {
      case PropKey::Kind::Ident: return MemberKey(p.key.as<Ident>());
      case PropKey::Kind::Str: return MemberKey(ComputedPropName{p.span, Box<Expr>(Expr(Lit(p.key.as<Str>())))});
      case PropKey::Kind::Num: return MemberKey(ComputedPropName{p.span, Box<Expr>(Expr(Lit(p.key.as<Number>())))});
      case PropKey::Kind::BigInt: return MemberKey(ComputedPropName{p.span, Box<Expr>(Expr(Lit(p.key.as<BigInt>())))});
      case PropKey::Kind::Computed: {
        const Expr& literal = *p.key.as<ComputedPropName>().expr;
        return MemberKey(ComputedPropName{p.span, Box<Expr>(literal)});
      }
    }
    unreachable("a field key of no kind");
  }();
  return assign(p.span, std::move(key), std::move(value));
}

}  // namespace

visit::Flow StaticBlockMerger::enter_class_decl(ClassDecl& n) {
  classes_.push_back(Named{&n.ident});
  return visit::Flow::Descend;
}

visit::Flow StaticBlockMerger::enter_class_expr(ClassExpr& n) {
  Named named{n.ident ? &*n.ident : nullptr};
  // The declarator's value is walked right after its name: this class is that value.
  if (declaring_ && declaring_->init && (*declaring_->init)->get_if<ClassExpr>() == &n) named.declared = declaring_;
  declaring_ = nullptr;
  classes_.push_back(named);
  return visit::Flow::Descend;
}

void StaticBlockMerger::note_declarator(Stmt& s) {
  if (const VarDeclarator* d = class_declarator(s)) declarators_.push_back(d);
}

visit::Flow StaticBlockMerger::enter_module_items(List<ModuleItem>& n) {
  if (!declared_names_) return visit::Flow::Descend;
  list_starts_.push_back(declarators_.size());
  // Only a declaration can declare a class expression's name: the other statements take no call.
  for (ModuleItem& item : n)
    if (auto* s = item.get_if<Stmt>(); s && s->is<Decl>()) note_declarator(*s);
  return visit::Flow::Descend;
}

visit::Flow StaticBlockMerger::enter_stmts(List<Stmt>& n) {
  if (!declared_names_) return visit::Flow::Descend;
  list_starts_.push_back(declarators_.size());
  for (Stmt& s : n)
    if (s.is<Decl>()) note_declarator(s);
  return visit::Flow::Descend;
}

void StaticBlockMerger::leave_list() {
  if (!declared_names_) return;
  declarators_.resize(list_starts_.back());
  list_starts_.pop_back();
}

visit::Flow StaticBlockMerger::enter_var_declarator(VarDeclarator& n) {
  declaring_ = nullptr;
  if (!list_starts_.empty()) {
    for (size_t i = list_starts_.back(); i < declarators_.size(); ++i) {
      if (declarators_[i] == &n) {
        declaring_ = &n;
        break;
      }
    }
  }
  return visit::Flow::Descend;
}

void StaticBlockMerger::leave_class_members(List<ClassMember>& n) {
  // Where a block declares a name, merged statements would share one scope: two `let t` would
  // clash, and another block's `t` would read the wrong one. Each block's statements then keep
  // a block of their own inside the merged one.
  size_t blocks = 0;
  size_t first_at = 0, last_at = 0;
  bool keep_scopes = false;
  for (size_t i = 0; i < n.size(); ++i) {
    if (const auto* b = n[i].get_if<StaticBlock>()) {
      if (blocks++ == 0) first_at = i;
      last_at = i;
      keep_scopes = keep_scopes || declares(*b);
    }
  }
  if (blocks < 2) return;
  // A static field between the blocks gets its value after the blocks before it ran and
  // before those after it: merged into the first, the later blocks would run before the value
  // is there, and their writes would be overwritten by it. Then every block and such a value
  // run, in member order, in the last block's place, each value as an assignment.
  bool values_between = false;
  for (size_t i = first_at + 1; i < last_at; ++i) {
    if (!initialised_static(n[i])) continue;
    if (!movable(n[i])) {
      values_between = false;  // its place cannot be kept; the blocks join the first as before
      break;
    }
    values_between = true;
  }
  auto append = [&](List<Stmt>& to, StaticBlock& block) {
    if (keep_scopes && !block.body.stmts.empty()) {
      to.push_back(scoped(block));
    } else {
      for (Stmt& s : block.body.stmts) to.push_back(std::move(s));
    }
  };
  if (values_between) {
    Opt<Ident> class_name;
    if (!classes_.empty()) {
      const Named& named = classes_.back();
      if (named.declared) class_name = declared_class_name(*named.declared);
      else if (named.own) class_name = *named.own;
    }
    List<Stmt> merged;
    for (size_t i = first_at; i <= last_at; ++i) {
      if (auto* block = n[i].get_if<StaticBlock>()) append(merged, *block);
      else if (initialised_static(n[i])) merged.push_back(assignment_of(n[i], class_name, errors));
    }
    n[last_at].as<StaticBlock>().body.stmts = std::move(merged);
    size_t kept = 0;
    for (size_t i = 0; i < n.size(); ++i) {
      if (n[i].is<StaticBlock>() && i != last_at) continue;
      if (kept != i) n[kept] = std::move(n[i]);
      ++kept;
    }
    n.erase(n.begin() + static_cast<std::ptrdiff_t>(kept), n.end());
    return;
  }
  StaticBlock* first = nullptr;
  size_t kept = 0;
  for (size_t i = 0; i < n.size(); ++i) {
    auto* block = n[i].get_if<StaticBlock>();
    if (block && first) {
      append(first->body.stmts, *block);
      continue;
    }
    if (kept != i) n[kept] = std::move(n[i]);
    if (block) {
      first = &n[kept].as<StaticBlock>();
      if (keep_scopes && !first->body.stmts.empty()) {
        Stmt own = scoped(*first);
        first->body.stmts.clear();
        first->body.stmts.push_back(std::move(own));
      }
    }
    ++kept;
  }
  n.erase(n.begin() + static_cast<std::ptrdiff_t>(kept), n.end());
}

void merge_static_blocks(List<ModuleItem>& items) {
  StaticBlockMerger pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
