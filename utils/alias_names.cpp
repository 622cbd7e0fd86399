#include "utils/alias_names.h"

#include <optional>
#include <string>
#include <vector>

#include "ast/ident_name.h"
#include "ast/span.h"

namespace zek::utils {

using namespace zek::ast;

namespace {

std::optional<std::string> base_name(const Expr& e);

std::string base_or_empty(const Expr& e) { return base_name(e).value_or(std::string()); }

// The name of an expression that is not an access or a call.
std::optional<std::string> leaf_name(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::This: return "this";
    case ExprKind::Ident: return std::string(e.as<Ident>().sym.str());
    case ExprKind::Lit:
      if (const auto* s = e.as<Lit>().get_if<Str>()) return std::string(s->value.str());
      return std::nullopt;
    case ExprKind::Fn:
      if (const auto& id = e.as<FnExpr>().ident) return std::string(id->sym.str());
      return std::nullopt;
    case ExprKind::Class:
      if (const auto& id = e.as<ClassExpr>().ident) return std::string(id->sym.str());
      return std::nullopt;
    case ExprKind::SuperProp: {
      const SuperKey& k = e.as<SuperPropExpr>().prop;
      if (const auto* id = k.get_if<Ident>()) return "super_" + std::string(id->sym.str());
      return "super_" + base_or_empty(*k.as<ComputedPropName>().expr);
    }
    default: return std::nullopt;
  }
}

// The name an expression suggests for a temporary holding its value: an access is named
// after its object and property ("a.b" -> "a_b", "a[0]" -> "a_"), a call after its callee.
// Chains of accesses and calls are followed in a loop, innermost object last.
std::optional<std::string> base_name(const Expr& e) {
  std::vector<std::string> suffixes;  // outermost first
  std::optional<std::string> base;
  const Expr* cur = &e;
  for (;;) {
    const MemberExpr* member = nullptr;
    if (const auto* m = cur->get_if<MemberExpr>()) {
      member = m;
    } else if (const auto* call = cur->get_if<CallExpr>()) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      if (!callee) break;  // super(...) and import(...) give no name
      cur = &**callee;
      continue;
    } else if (const auto* chain = cur->get_if<OptChainExpr>()) {
      if (const auto* call = chain->base->get_if<OptCall>()) {
        cur = &*call->callee;
        continue;
      }
      member = &chain->base->as<MemberExpr>();
    } else {
      base = leaf_name(*cur);
      break;
    }
    if (const auto* id = member->prop.get_if<Ident>()) {
      suffixes.push_back("_" + std::string(id->sym.str()));
    } else if (const auto* computed = member->prop.get_if<ComputedPropName>()) {
      suffixes.push_back("_" + base_or_empty(*computed->expr));
    } else {
      break;  // a private name gives none
    }
    cur = &*member->obj;
  }
  if (suffixes.empty()) return base;
  std::string out = base.value_or(std::string());
  for (auto it = suffixes.rbegin(); it != suffixes.rend(); ++it) out += *it;
  return out;
}

}  // namespace

Ident alias_ident_for(const Expr& e, std::string_view fallback) {
  std::string text = base_name(e).value_or(std::string(fallback));
  if (auto fixed = fix_ident_name(text)) text = std::move(*fixed);
  if (text.empty() || text[0] != '_') text.insert(text.begin(), '_');
  SourceSpan span = span_of(e);
  span.ctxt = span.ctxt.apply_mark(HygieneMark::fresh(HygieneMark::root()));
  return Ident{span, Atom(text), false};
}

std::pair<Ident, bool> alias_if_required(const Expr& e, std::string_view fallback) {
  if (const auto* id = e.get_if<Ident>()) return {*id, false};
  return {alias_ident_for(e, fallback), true};
}

}  // namespace zek::utils
