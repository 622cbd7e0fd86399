#pragma once
// Platform API injection for bundles. Application code reaches the platform APIs as members
// of the global object `kiv` (cloud APIs: `kivCloud`); this pass records every API a module
// uses and, per target, rewrites the accesses into imported functions (Kotlin: kiv_request,
// Swift: <source module>.request), casts option literals passed to APIs to their option
// types (importing those types when the API's source is known), and gives success, fail and
// complete callbacks the parameter (and, on Swift, the type) the runtime calls them with.
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// API member name -> [import source, exported name, ...].
using ApiTable = tsl::ordered_map<Atom, std::vector<Atom>, std::hash<Atom>>;
// API member name -> the argument count a shorter call is filled up to with nulls.
using ApiArgCountTable = tsl::ordered_map<Atom, size_t, std::hash<Atom>>;

struct ApiInjectorConfig {
  std::string api_object;
  std::string default_source;
  ApiTable api_table;
  ApiArgCountTable arg_count_table;
  // "kiv.request" and the like, each once, in the order first met.
  tsl::ordered_set<std::string> used_apis;
  bool collect_only = false;
  ast::TargetLanguage target = ast::TargetLanguage::Kotlin;

  // A table entry without both a source and an exported name is refused with a message.
  static std::expected<ApiInjectorConfig, std::string> make(ast::TargetLanguage target, std::string api_object,
                                                            bool collect_only, std::string default_source,
                                                            ApiTable api_table, ApiArgCountTable arg_count_table);
};

// Runs the pass over the items, then appends the import declarations it generated.
void api_inject(ApiInjectorConfig& config, ast::List<ast::ModuleItem>& items);

// Whether the pass could rewrite anything in `item` for one of `api_objects`: the item holds a
// member of one of them, or a member named like a special API method. Without such a member
// the pass leaves the item as it is and notes no API.
bool may_reach_apis(const ast::ModuleItem& item, std::initializer_list<std::string_view> api_objects);

struct ApiImportEntry {
  Atom source;
  SourceSpan local_span;
  ast::Ident imported;
};

class ApiInjector : public visit::VisitMut {
 public:
  explicit ApiInjector(ApiInjectorConfig& config);
  // Rewrites before the children are walked, so a replacement is walked in turn.
  void enter_expr(ast::Expr& n) override { rewrite_expr(n); }
  void rewrite_expr(ast::Expr& n);
  void rewrite_api_call(std::string_view api, ast::CallExpr& call);
  bool pad_api_call_args(std::string_view api, ast::List<ast::ExprOrSpread>& args);

  tsl::ordered_map<Atom, ApiImportEntry, std::hash<Atom>> api_imports;
  tsl::ordered_map<Atom, ApiImportEntry, std::hash<Atom>> type_imports;

 private:
  std::pair<Atom, Atom> resolve_api_source(std::string_view api, const Atom& fallback) const;
  SourceSpan type_import_span(std::string_view api, const Atom& type_name, SourceSpan imported_span);
  void type_ios_callback_param(std::string_view api, std::string_view key, ast::Pat& param);
  void rewrite_member(ast::Expr& n, ast::MemberExpr& m, const Atom& member);
  ApiInjectorConfig& config_;
};

bool is_kiv_options_type_name(std::string_view name);
bool is_kiv_callback_type_name(std::string_view name);
bool is_ios_kiv_request(ast::TargetLanguage target, std::string_view object, std::string_view member);
Atom api_local_name(std::string_view object, std::string_view member);
bool is_api_callback_key(std::string_view key);
std::optional<Atom> special_api_method_name(std::string_view member);
// A rest parameter `..._variadic: any?`, and the `let p = _variadic[i] as T` statements that
// rebind plain identifier parameters from it (none when a parameter is a pattern).
ast::Pat make_variadic_rest_param();
ast::List<ast::Stmt> variadic_param_bindings(const ast::List<ast::Pat>& params);

}  // namespace zek::transforms
