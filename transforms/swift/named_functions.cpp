/*
 * Turns self-naming function expressions into function declarations during one mutable walk.
 * enter_stmt handles a constant of the same name on the way in; leave_expr handles the rest on the
 * way out, placing the declaration through the injector's insert_before. Before that it compares
 * the name's counts in the module and in the function, and a mismatch becomes a diagnostic in
 * `errors`, which declare_named_functions hands back after the walk.
 */
#include "transforms/swift/named_functions.h"

#include <optional>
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
  explicit NamedFunctions(const Module& m) : module_(m) {}

  // A constant bound to a function expression of its own name that calls itself is that
  // function's declaration.
  void enter_stmt(Stmt& s) override {
    tk::StmtInjector::enter_stmt(s);
    auto* d = s.get_if<Decl>();
    auto* v = d ? d->get_if<Box<VarDecl>>() : nullptr;
    if (!v || (*v)->kind != VarDeclKind::Const || (*v)->decls.size() != 1) return;
    VarDeclarator& decl = (*v)->decls[0];
    const auto* name = decl.name.get_if<BindingIdent>();
    auto* fn = decl.init ? (*decl.init)->get_if<FnExpr>() : nullptr;
    // A constant with a type annotation is not converted here; leave_expr then meets the function
    // and refuses it, since the constant's name is a use outside it.
    if (!name || name->type_ann || !fn || !fn->ident || fn->ident->sym != name->id.sym || !names_itself(*fn)) return;
    // The name is copied and the function moved out first, because assigning to `s` destroys the
    // declaration both belong to.
    Ident id = name->id;
    Box<Function> function = std::move(fn->function);
    s = Stmt(Decl(FnDecl{std::move(id), false, std::move(function)}));
  }

  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, FnExpr>();
  void leave_expr(Expr& e) override {
    auto* fn = e.get_if<FnExpr>();
    if (!fn || !fn->ident) return;
    const Ident name = *fn->ident;
    if (!names_itself(*fn)) return;
    if (!counts_) {
      NameCounts all;
      visit::visit_with(module_, all);
      counts_ = std::move(all.counts);
    }
    NameCounts inside;
    visit::visit_with(*fn, inside);
    // For a `function walk` with one call of itself, the function counts 2. A module count of 2
    // lets it through; 3 means another use outside. Two such functions of one name give 4 against
    // 2, so both are refused.
    if ((*counts_)[name.sym] != inside.counts[name.sym]) {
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
  static bool names_itself(const FnExpr& fn) {
    ReadNames reads;
    visit::visit_with(*fn.function, reads);
    for (const Ident* r : reads.read)
      if (r->sym == fn.ident->sym) return true;
    return false;
  }

  const Module& module_;
  // How often the module writes each name, counted at the first function that needs it.
  std::optional<absl::flat_hash_map<Atom, size_t>> counts_;
};

}  // namespace

std::vector<Diagnostic> declare_named_functions(Module& module) {
  NamedFunctions pass(module);
  visit::visit_mut_with(module, pass);
  return std::move(pass.errors);
}

}  // namespace zek::swift
