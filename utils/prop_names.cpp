#include "utils/prop_names.h"

namespace zek::utils {

using namespace zek::ast;

Expr expr_from_prop_name(PropKey key) {
  switch (key.kind()) {
    case PropKeyKind::Ident: return Expr(std::move(key.as<Ident>()));
    case PropKeyKind::Str: return Expr(Lit(std::move(key.as<Str>())));
    case PropKeyKind::Num: return Expr(Lit(std::move(key.as<Number>())));
    case PropKeyKind::BigInt: return Expr(Lit(std::move(key.as<BigInt>())));
    case PropKeyKind::Computed: return std::move(*key.as<ComputedPropName>().expr);
  }
  __builtin_unreachable();
}

bool prop_name_is(const PropKey& key, std::string_view text) {
  switch (key.kind()) {
    case PropKeyKind::Ident: return key.as<Ident>().sym.str() == text;
    case PropKeyKind::Str: return key.as<Str>().value.str() == text;
    case PropKeyKind::Computed: {
      const auto* lit = key.as<ComputedPropName>().expr->get_if<Lit>();
      const auto* s = lit ? lit->get_if<Str>() : nullptr;
      return s && s->value.str() == text;
    }
    default: return false;
  }
}

bool is_array_of_fn_name(std::string_view text) { return text == "_zA" || text == "zekArrayOf"; }

}  // namespace zek::utils
