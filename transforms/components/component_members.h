#pragma once
// The members a native component class gets from its options object: a property per prop and
// per data entry, a method per function-valued option and per entry of `methods`, the
// watchers as $watch registrations in an overriding $init, and by target and element model the
// method annotations and prop setters (Android without the element model), the export stubs
// (iOS without it) and the measuring hook (iOS with it). Keys without text, props and watch
// not written as objects are refused (see refusals.h); other unexpected shapes are skipped.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"

namespace zek::components {

// The names of an `expose` entry. Absent lets every method through; present and empty, none.
using ExposeList = std::optional<std::vector<std::string>>;
bool exposes(const ExposeList& expose, std::string_view name);

struct MemberRequest {
  // The options object itself (true) or its `methods` object (false).
  bool is_top;
  const ExposeList& expose;
  ast::TargetLanguage target;
  bool new_model;
};

// Props, data, option methods, methods-object members, $init, prop setters: in that order.
ast::List<ast::ClassMember> build_component_members(const ast::List<ast::ObjectLitItem>& options,
                                                    const MemberRequest& request, Refusals& refusals);

struct PropMembers {
  ast::List<ast::ClassMember> setters;
  ast::List<ast::ClassMember> properties;
};
// One property per typed prop, in prop order; with setters, its componentSet<Name> setter.
PropMembers build_prop_members(const ast::List<ast::ObjectLitItem>& props, bool with_setters, Refusals& refusals);

// One property per entry of the object the data function returns.
ast::List<ast::ClassMember> build_data_members(const ast::Function& data, const ExposeList& expose, Refusals& refusals);

// this.$watch("key", (params) => { ...handler body... })
ast::Stmt make_watch_stmt(std::string_view key, const ast::Function& handler, ast::TargetLanguage target);

// A copy of the function; with an annotation name, a call of it with uiThread = <async> is
// added unless a call of that name is already among the decorators.
ast::Function clone_fn_with_method_annotation(const ast::Function& fn, std::optional<std::string_view> annotation);

// static wx_export_method_<i>(): String { return "name::"; } for each exposed method.
ast::List<ast::ClassMember> make_export_method_stubs(const ast::List<ast::ClassMember>& members, const ExposeList& expose);

// Every parameter of a method gets the one decorator argumentLabel("").
void add_empty_argument_labels(ast::ClassMember& member);

// override enableRVMeasure(): boolean { return true; }
ast::ClassMember make_enable_rv_measure_method();

}  // namespace zek::components
