#include "transforms/swift/named_functions.h"

#include <utility>

#include <absl/container/flat_hash_map.h>
#include <fmt/format.h>

#include "transforms/swift/value_names.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/injector.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// How often the module writes each name, wherever it stands.
class NameCounts final : public visit::Visit {
 public:
  absl::flat_hash_map<Atom, size_t> counts;
  void visit_ident(const Ident& n) override { ++counts[n.sym]; }
};

class NamedFunctions final : public visit::SkipTypes<tk::StmtInjector> {
 public:
  std::vector<Diagnostic> errors;
  explicit NamedFunctions(absl::flat_hash_map<Atom, size_t> counts) : counts_(std::move(counts)) {}

  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, FnExpr>();
  void leave_expr(Expr& e) override {
    auto* fn = e.get_if<FnExpr>();
    if (!fn || !fn->ident) return;
    const Ident name = *fn->ident;
    ReadNames reads;
    visit::visit_with(*fn->function, reads);
    bool names_itself = false;
    for (const Ident* r : reads.read) names_itself = names_itself || r->sym == name.sym;
    if (!names_itself) return;
    NameCounts inside;
    visit::visit_with(*fn, inside);
    if (counts_[name.sym] != inside.counts[name.sym]) {
      errors.push_back(Diagnostic::error(fmt::format("the function expression `{}`, whose name the code around it "
                                                     "also uses, cannot be written as Swift; give it a name of its own",
                                                     name.sym.str()))
                           .with_span(name.span));
      return;
    }
    insert_before(Stmt(Decl(FnDecl{name, false, std::move(fn->function)})));
    e = std::move(*tk::ident_expr({.span = name.span, .name = name.sym}));
  }

 private:
  absl::flat_hash_map<Atom, size_t> counts_;
};

}  // namespace

std::vector<Diagnostic> declare_named_functions(Module& module) {
  NameCounts counts;
  visit::visit_with(module, counts);
  NamedFunctions pass(std::move(counts.counts));
  visit::visit_mut_with(module, pass);
  return std::move(pass.errors);
}

}  // namespace zek::swift
