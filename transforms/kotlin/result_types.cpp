#include "transforms/kotlin/result_types.h"

#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/equality.h"
#include "transforms/kotlin/async_functions.h"
#include "transforms/kotlin/switches.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "utils/nested_stmts.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// What a body says about its own values, found through its statements only (nested
// functions and lambdas keep theirs): the values it returns to its caller and the names it
// declares. Iterative, for long else-if chains.
struct BodyFacts {
  std::vector<const Expr*> returned;
  std::vector<ReturnStmt*> bare;  // returns without a value
  std::vector<const VarDeclarator*> locals;
};

BodyFacts body_facts(BlockStmt& body) {
  BodyFacts facts;
  auto add_locals = [&](const VarDecl& v) {
    for (const VarDeclarator& d : v.decls) facts.locals.push_back(&d);
  };
  utils::for_each_nested_stmt(body.stmts, true, [&](Stmt& s) {
    if (auto* r = s.get_if<ReturnStmt>()) {
      if (!r->arg) facts.bare.push_back(r);
      else if (!is_labelled_value_call(**r->arg)) facts.returned.push_back(r->arg->get());
    } else if (const auto* d = s.get_if<Decl>()) {
      if (const auto* v = d->get_if<Box<VarDecl>>()) add_locals(**v);
    } else if (const auto* f = s.get_if<ForStmt>()) {
      if (f->init)
        if (const auto* v = f->init->get_if<Box<VarDecl>>()) add_locals(**v);
    }
  });
  return facts;
}

Box<TsType> keyword(TsKeywordKind kind) { return Box<TsType>(TsType(TsKeywordType{SourceSpan(), kind})); }

bool is_keyword(const TsType& t, TsKeywordKind kind) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == kind;
}

// The names a value can read: the function's parameters and the body's own declarations.
// Each name is worked out once (a name met again while its own type is being worked out, as
// in let a = a + a, is not plain), so no chain of declarations costs more than its length.
struct Scope {
  const List<Pat>& params;
  const std::vector<const VarDeclarator*>& locals;
  absl::flat_hash_map<Atom, std::optional<Box<TsType>>> known;
};

std::optional<Box<TsType>> value_type(const Expr& e, Scope& scope, unsigned depth = 0);

// The type of a name: its parameter's declared type, or the one type every declaration of it
// in the body gives (declared, or that of its initial value).
std::optional<Box<TsType>> name_type(Atom name, Scope& scope, unsigned depth) {
  if (auto it = scope.known.find(name); it != scope.known.end()) return it->second;
  scope.known.emplace(name, std::nullopt);  // while it is being worked out
  std::optional<Box<TsType>> found;
  bool seen = false;
  auto agree = [&](std::optional<Box<TsType>> t) {
    if (seen && (!found || !t || !with_contexts_ignored([&] { return equals_ignoring_spans(**found, **t); })))
      found.reset();
    else if (!seen)
      found = std::move(t);
    seen = true;
  };
  for (const Pat& p : scope.params) {
    const auto* b = p.get_if<BindingIdent>();
    if (!b || b->id.sym != name) continue;
    agree(b->type_ann && !b->id.optional ? std::optional<Box<TsType>>((*b->type_ann)->type_ann) : std::nullopt);
  }
  for (const VarDeclarator* d : scope.locals) {
    const auto* b = d->name.get_if<BindingIdent>();
    if (!b || b->id.sym != name) continue;
    if (b->type_ann) agree((*b->type_ann)->type_ann);
    else agree(d->init ? value_type(**d->init, scope, depth + 1) : std::nullopt);
  }
  scope.known.insert_or_assign(name, found);
  return found;
}

// The type a value plainly has; none when it takes more than a look at the value.
std::optional<Box<TsType>> value_type(const Expr& e, Scope& scope, unsigned depth) {
  if (depth > 64) return std::nullopt;
  switch (e.kind()) {
    case Expr::Kind::Paren: return value_type(*e.as<ParenExpr>().expr, scope, depth + 1);
    case Expr::Kind::Lit: {
      const Lit& l = e.as<Lit>();
      if (l.is<Number>()) return keyword(TsKeywordKind::TsNumberKeyword);
      if (l.is<Str>()) return keyword(TsKeywordKind::TsStringKeyword);
      if (l.is<Bool>()) return keyword(TsKeywordKind::TsBooleanKeyword);
      return std::nullopt;
    }
    case Expr::Kind::Tpl: return keyword(TsKeywordKind::TsStringKeyword);
    case Expr::Kind::Ident: return name_type(e.as<Ident>().sym, scope, depth + 1);
    case Expr::Kind::Unary:
      if (e.as<UnaryExpr>().op == UnaryOperator::Bang) return keyword(TsKeywordKind::TsBooleanKeyword);
      return std::nullopt;
    case Expr::Kind::Bin: {
      const BinExpr& b = e.as<BinExpr>();
      switch (b.op) {
        case BinaryOperator::EqEq: case BinaryOperator::NotEq: case BinaryOperator::EqEqEq:
        case BinaryOperator::NotEqEq: case BinaryOperator::Lt: case BinaryOperator::LtEq:
        case BinaryOperator::Gt: case BinaryOperator::GtEq: case BinaryOperator::In:
        case BinaryOperator::InstanceOf:
          return keyword(TsKeywordKind::TsBooleanKeyword);
        case BinaryOperator::Add: case BinaryOperator::Sub: case BinaryOperator::Mul:
        case BinaryOperator::Div: case BinaryOperator::Mod: {
          auto left = value_type(*b.left, scope, depth + 1);
          auto right = value_type(*b.right, scope, depth + 1);
          if (!left || !right) return std::nullopt;
          const bool strings = is_keyword(**left, TsKeywordKind::TsStringKeyword) ||
                               is_keyword(**right, TsKeywordKind::TsStringKeyword);
          if (b.op == BinaryOperator::Add && strings) return keyword(TsKeywordKind::TsStringKeyword);
          if (is_keyword(**left, TsKeywordKind::TsNumberKeyword) && is_keyword(**right, TsKeywordKind::TsNumberKeyword))
            return keyword(TsKeywordKind::TsNumberKeyword);
          return std::nullopt;
        }
        default: return std::nullopt;
      }
    }
    default: return std::nullopt;
  }
}

Box<TsTypeAnn> annotation(Box<TsType> type) { return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), std::move(type)}); }

}  // namespace

namespace {

std::optional<Box<TsType>> agreed_type(const BodyFacts& facts, const List<Pat>& params) {
  const std::vector<const Expr*>& values = facts.returned;
  if (values.empty()) return std::nullopt;
  Scope scope{params, facts.locals, {}};
  std::optional<Box<TsType>> agreed = value_type(*values[0], scope);
  for (size_t i = 1; agreed && i < values.size(); ++i) {
    auto next = value_type(*values[i], scope);
    if (!next || !with_contexts_ignored([&] { return equals_ignoring_spans(**agreed, **next); })) agreed.reset();
  }
  if (agreed) return agreed;
  return Box<TsType>(TsType(TsOptionalType{SourceSpan(), keyword(TsKeywordKind::TsAnyKeyword)}));
}

List<Pat> param_pats(const List<Param>& params) {
  List<Pat> pats;
  pats.reserve(params.size());
  for (const Param& p : params) pats.push_back(p.pat);
  return pats;
}

// A body that returns values on some paths and nothing on others (a bare return, or running
// off its end) gives null on those: Kotlin wants a value on every path of a typed body.
Box<TsType> typed_paths(BlockStmt& body, BodyFacts& facts, Box<TsType> type) {
  const bool runs_off = stmts_complete_normally(body.stmts);
  if (facts.bare.empty() && !runs_off) return type;
  for (ReturnStmt* r : facts.bare) r->arg = tk::null_expr(SourceSpan());
  if (runs_off) body.stmts.push_back(tk::return_stmt(SourceSpan(), tk::null_expr(SourceSpan())));
  if (type->is<TsOptionalType>()) return type;
  return Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(type)}));
}

std::optional<Box<TsType>> result_type(BlockStmt& body, const List<Pat>& params) {
  BodyFacts facts = body_facts(body);
  auto type = agreed_type(facts, params);
  if (!type) return std::nullopt;
  return typed_paths(body, facts, std::move(*type));
}

}  // namespace

std::optional<Box<TsType>> returned_value_type(BlockStmt& body, const List<Pat>& params) {
  return agreed_type(body_facts(body), params);
}

std::optional<Box<TsType>> returned_value_type(BlockStmt& body, const List<Param>& params) {
  return returned_value_type(body, param_pats(params));
}

void fill_result_type(Function& n) {
  if (n.return_type || !n.body || n.is_async || n.is_generator) return;
  if (auto type = result_type(*n.body, param_pats(n.params))) n.return_type = annotation(std::move(*type));
}

void fill_result_type(ArrowExpr& n) {
  if (n.return_type || n.is_async || n.is_generator) return;
  auto* body = n.body->get_if<BlockStmt>();
  if (!body) return;
  BodyFacts facts = body_facts(*body);
  auto type = agreed_type(facts, n.params);
  if (!type) return;
  // A body that only returns a value its statements cannot type (a member, a call): Kotlin
  // infers the type of an expression body (fun(x) = x.name), where Any? would not be the
  // type a caller expects (the R of map(f: (T) -> R)).
  const auto* any = (*type)->get_if<TsOptionalType>();
  const auto* kw = any ? any->type_ann->get_if<TsKeywordType>() : nullptr;
  if (kw && kw->kind == TsKeywordKind::TsAnyKeyword && body->stmts.size() == 1) {
    if (auto* r = body->stmts[0].get_if<ReturnStmt>(); r && r->arg) {
      Box<Expr> value = std::move(*r->arg);
      *n.body = ArrowBody(std::move(value));
      return;
    }
  }
  n.return_type = annotation(typed_paths(*body, facts, std::move(*type)));
}

void ResultTypeFiller::visit_mut_function(Function& n) {
  visit::visit_mut_children_with(n, *this);
  fill_result_type(n);
}

void ResultTypeFiller::visit_mut_arrow_expr(ArrowExpr& n) {
  visit::visit_mut_children_with(n, *this);
  fill_result_type(n);
}

const TsTypeAnn* fn_type_result(const Opt<Box<TsTypeAnn>>& ann) {
  if (!ann) return nullptr;
  const auto* f = (*ann)->type_ann->get_if<TsFnOrConstructorType>();
  const auto* fn = f ? f->get_if<TsFnType>() : nullptr;
  return fn ? fn->type_ann.get() : nullptr;
}

void expect_result(Expr& e, const TsTypeAnn* result) {
  if (!result) return;
  Expr* cur = &e;
  while (auto* p = cur->get_if<ParenExpr>()) cur = p->expr.get();
  Opt<Box<TsTypeAnn>>* slot = nullptr;
  if (auto* a = cur->get_if<ArrowExpr>(); a && !a->is_async && !a->is_generator) slot = &a->return_type;
  if (auto* f = cur->get_if<FnExpr>(); f && !f->function->is_async && !f->function->is_generator) slot = &f->function->return_type;
  if (!slot || *slot) return;
  *slot = Box<TsTypeAnn>(toolkit::clone(*result));
}

void give_expected_result_types(Module& module) {
  ExpectedResultTypes pass;
  visit::visit_mut_with(module, pass);
}

void fill_result_types(Module& module) {
  ResultTypeFiller pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
