#include "transforms/arkts/nullable_any.h"

#include <string_view>
#include <utility>

#include "transforms/toolkit/syntax_builders.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

constexpr std::uint8_t kNull = 1;
constexpr std::uint8_t kUndefined = 2;

// Which of null and undefined a value is.
std::uint8_t gives(const Expr& e) {
  if (const auto* lit = e.get_if<Lit>()) return lit->is<Null>() ? kNull : 0;
  if (const auto* id = e.get_if<Ident>()) return id->sym == std::string_view("undefined") ? kUndefined : 0;
  if (const auto* paren = e.get_if<ParenExpr>()) return gives(*paren->expr);
  if (const auto* cond = e.get_if<CondExpr>()) return gives(*cond->cons) | gives(*cond->alt);
  if (const auto* unary = e.get_if<UnaryExpr>()) return unary->op == UnaryOperator::Void ? kUndefined : 0;
  return 0;
}

bool plain_any(const Opt<Box<TsTypeAnn>>& type) {
  const auto* k = type ? (*type)->type_ann->get_if<TsKeywordType>() : nullptr;
  return k && (k->kind == TsKeywordKind::TsAnyKeyword || k->kind == TsKeywordKind::TsUnknownKeyword);
}

// The type, plainly `any` or `unknown`, made a union with what the value gives.
void widen(Opt<Box<TsTypeAnn>>& type, std::uint8_t given) {
  if (!given) return;
  TsUnionType u;
  u.types.push_back(std::move((*type)->type_ann));
  if (given & kNull) u.types.push_back(Box<TsType>(toolkit::make_keyword_type(TsKeywordKind::TsNullKeyword)));
  if (given & kUndefined) u.types.push_back(Box<TsType>(toolkit::make_keyword_type(TsKeywordKind::TsUndefinedKeyword)));
  (*type)->type_ann = Box<TsType>(TsType(TsUnionOrIntersectionType(std::move(u))));
}

Opt<Box<TsTypeAnn>>* binding_type(Pat& p) {
  auto* id = p.get_if<BindingIdent>();
  return id ? &id->type_ann : nullptr;
}

// Which of null and undefined the returns of a function's statements give, those of the
// functions inside them aside (a function or class is an expression or a declaration, which
// no statement below is looked into for).
std::uint8_t returns_give(const List<Stmt>& stmts);
std::uint8_t returns_give(const Stmt& s) {
  switch (s.kind()) {
    case StmtKind::Return: {
      const auto& arg = s.as<ReturnStmt>().arg;
      return arg ? gives(**arg) : kUndefined;
    }
    case StmtKind::Block: return returns_give(s.as<BlockStmt>().stmts);
    case StmtKind::Labeled: return returns_give(*s.as<LabeledStmt>().body);
    case StmtKind::With: return returns_give(*s.as<WithStmt>().body);
    case StmtKind::If: {
      const IfStmt& i = s.as<IfStmt>();
      return returns_give(*i.cons) | (i.alt ? returns_give(**i.alt) : 0);
    }
    case StmtKind::Switch: {
      std::uint8_t out = 0;
      for (const SwitchCase& c : s.as<SwitchStmt>().cases) out |= returns_give(c.cons);
      return out;
    }
    case StmtKind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      return returns_give(t.block.stmts) | (t.handler ? returns_give(t.handler->body.stmts) : 0) |
             (t.finalizer ? returns_give(t.finalizer->stmts) : 0);
    }
    case StmtKind::While: return returns_give(*s.as<WhileStmt>().body);
    case StmtKind::DoWhile: return returns_give(*s.as<DoWhileStmt>().body);
    case StmtKind::For: return returns_give(*s.as<Box<ForStmt>>()->body);
    case StmtKind::ForIn: return returns_give(*s.as<ForInStmt>().body);
    case StmtKind::ForOf: return returns_give(*s.as<ForOfStmt>().body);
    default: return 0;
  }
}
std::uint8_t returns_give(const List<Stmt>& stmts) {
  std::uint8_t out = 0;
  for (const Stmt& s : stmts) out |= returns_give(s);
  return out;
}

}  // namespace

// The result of an async function or a generator is no value its `return`s give.
visit::Flow NullableAnyTypes::enter_function(Function& n) {
  if (plain_any(n.return_type) && n.body && !n.is_async && !n.is_generator) widen(n.return_type, returns_give(n.body->stmts));
  return visit::Flow::Descend;
}

void NullableAnyTypes::enter_expr(Expr& n) {
  ArrowExpr& arrow = n.as<ArrowExpr>();
  if (arrow.is_async || arrow.is_generator || !plain_any(arrow.return_type)) return;
  if (const auto* body = arrow.body->get_if<BlockStmt>()) widen(arrow.return_type, returns_give(body->stmts));
  else widen(arrow.return_type, gives(*arrow.body->as<Box<Expr>>()));
}

visit::Flow NullableAnyTypes::enter_getter_prop(GetterProp& n) {
  if (n.body && plain_any(n.type_ann)) widen(n.type_ann, returns_give(n.body->stmts));
  return visit::Flow::Descend;
}

void NullableAnyTypes::leave_var_declarator(VarDeclarator& n) {
  if (auto* type = binding_type(n.name); type && n.init && plain_any(*type)) widen(*type, gives(**n.init));
}

void NullableAnyTypes::leave_class_members(List<ClassMember>& n) {
  for (ClassMember& member : n)
    if (auto* p = member.get_if<Box<ClassProp>>(); p && (*p)->value && plain_any((*p)->type_ann))
      widen((*p)->type_ann, gives(**(*p)->value));
}

void NullableAnyTypes::leave_assign_pat(AssignPat& n) {
  if (auto* type = binding_type(*n.left); type && plain_any(*type)) widen(*type, gives(*n.right));
}

}  // namespace zek::arkts
