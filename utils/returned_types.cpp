/*
 * Derives one result type for a function body from the values it returns. body_returns gathers the
 * returned expressions and the declared names, and agreed_returned_type then types each value and
 * compares it with the first. value_type and name_type call each other for this, sharing a Scope
 * that remembers each name's answer. The gathered facts are pointers into the body, so the body
 * must stay alive and unchanged until the type has been read.
 */
#include "utils/returned_types.h"

#include <absl/container/flat_hash_map.h>

#include "ast/equality.h"
#include "utils/nested_stmts.h"

namespace zek::utils {

using namespace zek::ast;

namespace {

Box<TsType> keyword(TsKeywordKind kind) { return Box<TsType>(TsType(TsKeywordType{SourceSpan(), kind})); }

bool is_keyword(const TsType& t, TsKeywordKind kind) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == kind;
}

// Spans and hygiene contexts are left out, so number written in two places is one type.
bool same_type(const TsType& a, const TsType& b) {
  return with_contexts_ignored([&] { return equals_ignoring_spans(a, b); });
}

// The names a value can read: the function's parameters and the body's own declarations.
// Each name is worked out once (a name met again while its own type is being worked out, as
// in let a = a + a, is not plain), so no chain of declarations costs more than its length.
struct Scope {
  // Both lists are borrowed and must outlive the Scope.
  const List<Pat>& params;
  const std::vector<const VarDeclarator*>& locals;
  absl::flat_hash_map<Atom, std::optional<Box<TsType>>> known;
};

// Declared ahead because name_type needs it.
std::optional<Box<TsType>> value_type(const Expr& e, Scope& scope, unsigned depth = 0);

// The type of a name: its parameter's declared type, or the one type every declaration of it
// in the body gives (declared, or that of its initial value).
std::optional<Box<TsType>> name_type(Atom name, Scope& scope, unsigned depth) {
  if (auto it = scope.known.find(name); it != scope.known.end()) return it->second;
  // Without this entry let a = a + a would look a up twice in every round, doubling the work until
  // the depth limit.
  scope.known.emplace(name, std::nullopt);  // while it is being worked out
  std::optional<Box<TsType>> found;
  bool seen = false;
  // The first declaration sets the type and later ones can only take it away: let x = 1 and let x
  // = "s" leave none.
  auto agree = [&](std::optional<Box<TsType>> t) {
    if (seen && (!found || !t || !same_type(**found, **t)))
      found.reset();
    else if (!seen)
      found = std::move(t);
    seen = true;
  };
  for (const Pat& p : scope.params) {
    const auto* b = p.get_if<BindingIdent>();
    if (!b || b->id.sym != name) continue;
    // An optional parameter may be undefined, so its declared type is not taken as the type of its
    // value.
    agree(b->type_ann && !b->id.optional ? std::optional<Box<TsType>>((*b->type_ann)->type_ann) : std::nullopt);
  }
  for (const VarDeclarator* d : scope.locals) {
    const auto* b = d->name.get_if<BindingIdent>();
    if (!b || b->id.sym != name) continue;
    // A declared type wins, and the initial value is not looked at.
    if (b->type_ann) agree((*b->type_ann)->type_ann);
    else agree(d->init ? value_type(**d->init, scope, depth + 1) : std::nullopt);
  }
  // Stored by name again, since nested lookups may have added entries and moved the table.
  scope.known.insert_or_assign(name, found);
  return found;
}

// The type a value plainly has; none when it takes more than a look at the value.
std::optional<Box<TsType>> value_type(const Expr& e, Scope& scope, unsigned depth) {
  // Bounds the stack for deep nesting; the value then counts as not plain.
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
          // Both operands must be plain, so x + "a" has no type while x has none.
          if (!left || !right) return std::nullopt;
          const bool strings = is_keyword(**left, TsKeywordKind::TsStringKeyword) ||
                               is_keyword(**right, TsKeywordKind::TsStringKeyword);
          if (b.op == BinaryOperator::Add && strings) return keyword(TsKeywordKind::TsStringKeyword);
          // "a" - 1 ends with no type, since only + accepts a string.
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

}  // namespace

// With a null skip every returned value is counted.
BodyReturns body_returns(BlockStmt& body, bool (*skip)(const Expr&)) {
  BodyReturns facts;
  auto add_locals = [&](const VarDecl& v) {
    for (const VarDeclarator& d : v.decls) facts.locals.push_back(&d);
  };
  for_each_nested_stmt(body.stmts, true, [&](Stmt& s) {
    if (auto* r = s.get_if<ReturnStmt>()) {
      // A value that skip accepts goes into neither list.
      if (!r->arg) facts.bare.push_back(r);
      else if (!skip || !skip(**r->arg)) facts.returned.push_back(r->arg->get());
    } else if (const auto* d = s.get_if<Decl>()) {
      if (const auto* v = d->get_if<Box<VarDecl>>()) add_locals(**v);
    } else if (const auto* f = s.get_if<ForStmt>()) {
      // A loop's own declaration sits in its head, not among the statements, so it is added here.
      if (f->init)
        if (const auto* v = f->init->get_if<Box<VarDecl>>()) add_locals(**v);
    }
  });
  return facts;
}

std::optional<Box<TsType>> agreed_returned_type(const BodyReturns& facts, const List<Pat>& params) {
  const std::vector<const Expr*>& values = facts.returned;
  if (values.empty()) return std::nullopt;
  // One Scope serves all the values, so a name returned twice is worked out once.
  Scope scope{params, facts.locals, {}};
  std::optional<Box<TsType>> agreed = value_type(*values[0], scope);
  // The loop stops at the first value that differs or is not plain.
  for (size_t i = 1; agreed && i < values.size(); ++i) {
    auto next = value_type(*values[i], scope);
    if (!next || !same_type(**agreed, **next)) agreed.reset();
  }
  if (agreed) return agreed;
  // Reached for return 1 beside return "s", for instance.
  return Box<TsType>(TsType(TsOptionalType{SourceSpan(), keyword(TsKeywordKind::TsAnyKeyword)}));
}

std::optional<Box<TsType>> returned_value_type(BlockStmt& body, const List<Pat>& params) {
  return agreed_returned_type(body_returns(body), params);
}

std::optional<Box<TsType>> returned_value_type(BlockStmt& body, const List<Param>& params) {
  return returned_value_type(body, param_pats(params));
}

List<Pat> param_pats(const List<Param>& params) {
  List<Pat> pats;
  pats.reserve(params.size());
  for (const Param& p : params) pats.push_back(p.pat);
  return pats;
}

}  // namespace zek::utils
