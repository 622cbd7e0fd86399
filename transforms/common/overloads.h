#pragma once
// Overload signatures for Kotlin and Swift. A function, method or constructor may be declared
// by several signatures (no body) followed by one implementation; each signature becomes a
// function of its own that forwards to the implementation, casting the arguments to the
// implementation's parameter types and passing defaults (or null) for parameters it lacks.
// Signatures get the marker decorator ZEKOverloadDecl. An implementation decorated @Overload
// leaves its signatures without bodies; so does the end of a class or module.
//
// OptionalParamDefaulter gives optional identifier parameters the default null (not inside
// a variable declaration's initializer; arrow parameters are patterns and stay).
#include <optional>
#include <vector>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::transforms {

inline constexpr std::string_view kOverloadMarker = "ZEKOverloadDecl";

// What a signature's forwarding call passes for one parameter of the implementation.
struct ImplParam {
  ast::Opt<ast::Box<ast::Expr>> default_;
  std::optional<ast::TsType> type;
  bool rest = false;
};
using ImplParamTable = tsl::ordered_map<Atom, ImplParam, std::hash<Atom>>;

enum class OverloadRole : uint8_t { Signature = 0, Implementation = 1, Dropped = 2, Ordinary = 3 };

struct OverloadGroup {
  std::optional<Atom> name;
};

// `at`: the place of the member's name, where a group it breaks is refused.
OverloadRole classify_overload_member(const Atom& name, SourceSpan at, const ast::List<ast::Decorator>& decorators,
                                      bool has_body, OverloadGroup& group);
ast::List<ast::ExprOrSpread> build_forwarding_args(const std::vector<Atom>& names, ImplParamTable table);
bool overload_types_equal(const ast::TsType& a, const ast::TsType& b);

// The refusal of a group the signatures cannot forward as written (a signature without its
// implementation right after it, a parameter that is no name), at its place.
std::optional<Diagnostic> lower_overload_signatures(ast::TargetLanguage target, ast::List<ast::ModuleItem>& items);

// An overriding method's optional parameters take no default: Kotlin gives an override the
// defaults of the member it overrides and refuses its own.
class OptionalParamDefaulter : public visit::VisitMut {
 public:
  visit::Flow enter_var_decl(ast::VarDecl& n) override;
  void leave_var_decl(ast::VarDecl& n) override;
  visit::Flow enter_param(ast::Param& n) override;
  visit::Flow enter_class_method(ast::ClassMethod& n) override;
  void leave_class_method(ast::ClassMethod& n) override;
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function& n) override;

 private:
  bool in_var_decl_ = false;
  const ast::Function* overriding_ = nullptr;  // the function of the overriding method entered
  bool no_defaults_ = false;                   // the parameters walked are an override's
  std::vector<bool> outer_no_defaults_;        // no_defaults_ of the functions around the one walked
};

void default_optional_params(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
