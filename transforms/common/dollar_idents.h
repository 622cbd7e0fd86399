#pragma once
// Identifiers that begin with "$" get a prefix, so that the Swift output never holds a name
// the target reads as its own (its "$" names are reserved for property wrappers). Every
// identifier is renamed alike (bindings, references, property names, labels, specifiers), so
// declarations and their uses stay consistent. Types are not entered.
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class DollarIdentRenamer : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit DollarIdentRenamer(std::string prefix) : prefix_(std::move(prefix)) {}
  void visit_mut_ident(ast::Ident& n) override;

 private:
  std::string prefix_;
};

// The prefix the Swift pipeline uses.
inline constexpr std::string_view kSwiftDollarPrefix = "__$";

// Runs the renamer over every item of the module (statements and declarations alike).
void rename_dollar_idents(ast::List<ast::ModuleItem>& items, std::string_view prefix = kSwiftDollarPrefix);

}  // namespace zek::transforms
