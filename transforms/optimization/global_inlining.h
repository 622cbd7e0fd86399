#pragma once
// GlobalInliner: replaces compile-time constants in a freshly parsed module: identifiers
// named in the globals map, and environment reads process.env.NAME / import.meta.env.NAME.
// A name the module declares anywhere is never replaced.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "transforms/optimization/declared_names.h"
#include "visit/visitors.h"

namespace zek::opt {

// The options of global inlining: `vars` (name -> value text, in order) and `envs`, either a
// list of environment variable names (read from the process environment) or a map of name ->
// value text.
struct GlobalPassOption {
  std::vector<std::pair<std::string, std::string>> vars;
  std::variant<std::vector<std::string>, std::vector<std::pair<std::string, std::string>>> envs =
      std::vector<std::string>{"NODE_ENV", "VRX_ENV"};
};

using ExprMap = absl::flat_hash_map<Atom, ast::Expr>;

class GlobalInliner : public visit::SkipTypes<visit::VisitMut> {
 public:
  GlobalInliner(std::shared_ptr<const ExprMap> envs, std::shared_ptr<const ExprMap> globals);
  static GlobalInliner from_options(const std::optional<GlobalPassOption>& options);

  std::shared_ptr<const ExprMap> envs;
  std::shared_ptr<const ExprMap> globals;
  std::shared_ptr<const IdentKeySet> bindings;

  // Reads the names the module declares (the walk of `items` then replaces no global of
  // theirs); run() does that and walks.
  void prepare(const ast::List<ast::ModuleItem>& items);
  void run(ast::List<ast::ModuleItem>& items);
  // Made of hooks, the inliner can share its walk with the rows below it. process.env.X and a
  // global's name are replaced on the way out of them, a shorthand property of a global's name
  // on the way out of the property.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::MemberExpr, ast::Ident>();
  void leave_expr(ast::Expr& e) override;
  void leave_prop(ast::Prop& p) override;
  // The target of an assignment is never replaced (an assignment to a global name or to
  // process.env.X keeps its target); its parts are.
  visit::Flow enter_assign_expr(ast::AssignExpr& a) override;

 private:
  // A global's value, with the globals it names expanded in turn.
  ast::Expr expand(const ast::Expr& value);
  // Names being expanded; a value that names itself (directly or through others) stops there.
  absl::flat_hash_set<Atom> expanding_;
  // The assignment targets met and not yet left.
  absl::flat_hash_set<const ast::Expr*> targets_;
};

// The expression a `vars` value text stands for: a string literal for quoted text (quotes
// kept), a boolean for "true"/"false", a number for numeric text, else an identifier.
ast::Expr global_value_of(std::string_view text);

}  // namespace zek::opt
