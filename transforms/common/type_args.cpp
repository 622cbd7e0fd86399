/*
 * Replaces the type parameters of generic interfaces with the types they stand for. bind_type_args
 * pairs parameter names with arguments, and substitute_type_args puts such pairs into a copy of a
 * type; binding itself uses substitution to resolve arguments through the outer pairs.
 */
#include "transforms/common/type_args.h"

#include "transforms/toolkit/state.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

class TypeArgSubstitution : public visit::VisitMut {
 public:
  explicit TypeArgSubstitution(const TypeArgs& args) : args_(args) {}
  void visit_mut_ts_type(TsType& t) override {
    if (const auto* ref = t.get_if<TsTypeRef>(); ref && !ref->type_params) {
      if (const auto* id = ref->type_name.get_if<Ident>()) {
        for (const auto& [name, type] : args_) {
          if (name != id->sym) continue;
          // The replacement is not walked again, so with T bound to Array<T> the result is
          // Array<T> and the substitution ends.
          t = toolkit::clone(*type);
          return;
        }
      }
    }
    visit::visit_mut_children_with(t, *this);
  }

 private:
  const TypeArgs& args_;
};

}  // namespace

Box<TsType> substitute_type_args(const TsType& t, const TypeArgs& args) {
  Box<TsType> copy(toolkit::clone(t));
  if (args.empty()) return copy;
  TypeArgSubstitution sub(args);
  sub.visit_mut_ts_type(*copy);
  return copy;
}

TypeArgs bind_type_args(const std::vector<Atom>& params, const Opt<Box<TsTypeParamInstantiation>>& given,
                        const TypeArgs& outer) {
  TypeArgs args;
  for (size_t i = 0; i < params.size(); ++i) {
    // With parameters K and V, given <T> and outer T = string, K is bound to string and V to any?.
    // Surplus arguments are ignored.
    if (given && i < (*given)->params.size()) {
      args.emplace_back(params[i], substitute_type_args(*(*given)->params[i], outer));
      continue;
    }
    TsType any(TsKeywordType{SourceSpan(), TsKeywordKind::TsAnyKeyword});
    args.emplace_back(params[i], Box<TsType>(TsType(TsOptionalType{SourceSpan(), Box<TsType>(std::move(any))})));
  }
  return args;
}

}  // namespace zek::transforms
