#pragma once
// A plugin's Swift code made reachable from the Objective-C runtime, in three steps over the
// module's top-level items (statements; export declarations are left alone):
//  1. every JavaScript-callable wrapper `<name>ByJs` whose <name> the module exports gets a
//     static forwarder s_<name>ByJs in one class IndexSwift appended to the module (the
//     wrappers themselves stay as they are); a wrapper with a rest parameter gets none and
//     is an error of the compile, at that parameter;
//  2. every non-generic class gets NSObject as its base when it has none and, unless it
//     carries @objcMembers already, @objc(<prefix><Name>) and @objcMembers; IndexSwift itself
//     is renamed <prefix>IndexSwift;
//  3. every generic class implementing ZEKObject gets txZEK_modelToJSONObject(), which turns
//     the object into a map through the runtime.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "transforms/common/module_name_tables.h"

namespace zek::swift {

class SwiftObjcMembers {
 public:
  struct State {
    // The package option: the prefix of every Objective-C runtime name.
    std::string prefix;
    // The names the module exports under (export { a as b } gives b): a wrapper bByJs gets a
    // forwarder only when b is one of them.
    transforms::AtomSet forwarder_names;
  };
  explicit SwiftObjcMembers(State state) : state_(std::move(state)) {}

  void visit_mut_module(ast::Module& module);
  // The wrappers that could not be forwarded, one error each.
  std::vector<Diagnostic> take_errors() { return std::move(errors_); }

 private:
  State state_;
  std::vector<Diagnostic> errors_;
};

// One argument of a forwarding call: the parameter's name, or `label = name` when the
// parameter carries an argument label (which the argument-label pass turns into a Swift one).
ast::ExprOrSpread make_forward_arg(const ast::Ident& param, const std::optional<std::string>& label);

// @objc, or @objc(name).
ast::Decorator make_objc_decorator(std::optional<std::string_view> name);

// Runs the pass over a module; returns its errors (none when every wrapper was forwarded).
std::vector<Diagnostic> expose_to_objc(ast::Module& module, SwiftObjcMembers::State state);

}  // namespace zek::swift
