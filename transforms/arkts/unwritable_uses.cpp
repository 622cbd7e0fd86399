#include "transforms/arkts/unwritable_uses.h"

#include <algorithm>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "transforms/common/bound_names.h"
#include "utils/expr_predicates.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

constexpr const char* kFunctionThis =
    "`this` in a function that is not a method cannot be written as ArkTS, which reads `this` in the members of a "
    "class only; make the function a method of a class, or pass the object it reads as a parameter";

// In a bundle the namespaces of its own modules give way to the modules' names (the bundler
// refuses a write of their members there): what is left are those of modules outside it.
Diagnostic namespace_member_write(const Atom& ns, const Atom& member, SourceSpan at) {
  const std::string written =
      member.empty() ? fmt::format("a member of `{}`", ns.str()) : fmt::format("`{}.{}`", ns.str(), member.str());
  return Diagnostic::error(fmt::format("a write of {}, a member of a module's namespace (read-only: in the source the "
                                       "write throws), cannot be written as ArkTS; let the module that declares it "
                                       "write it",
                                       written))
      .with_span(at);
}

}  // namespace

void ArkTsUnwritableUses::enter_expr(Expr& n) {
  if (n.is<ThisExpr>()) {
    const SourceSpan& at = n.as<ThisExpr>().span;
    if (!owners_.empty() && owners_.back() && !at.is_dummy())
      refused.push_back(Diagnostic::error(kFunctionThis).with_span(at));
    return;
  }
  note_member_write(utils::member_written_by(n));
}

visit::Flow ArkTsUnwritableUses::enter_pat(Pat& n) {
  note_member_write(utils::member_written_by(n));
  return visit::Flow::Descend;
}

visit::Flow ArkTsUnwritableUses::enter_fn_decl(FnDecl&) {
  function_next_ = true;
  return visit::Flow::Descend;
}

visit::Flow ArkTsUnwritableUses::enter_fn_expr(FnExpr&) {
  function_next_ = true;
  return visit::Flow::Descend;
}

// A method's function (of a class or of an object literal) is entered without a declaration
// or an expression around it.
visit::Flow ArkTsUnwritableUses::enter_function(Function&) { return own_this(std::exchange(function_next_, false)); }

visit::Flow ArkTsUnwritableUses::enter_import_decl(ImportDecl& n) {
  for (const ImportSpec& spec : n.specifiers)
    if (const auto* ns = spec.get_if<ImportStarAsSpecifier>()) namespace_imports_.push_back(ns->local.sym);
  return visit::Flow::Descend;
}

void ArkTsUnwritableUses::note_member_write(const MemberExpr* m) {
  const auto* object = m ? m->obj->get_if<Ident>() : nullptr;
  if (!object || m->span.is_dummy()) return;
  const auto* member = m->prop.get_if<Ident>();
  member_writes_.push_back(MemberWrite{object->sym, member ? member->sym : Atom(), m->span});
}

visit::Flow ArkTsUnwritableUses::enter_module_items(List<ModuleItem>&) {
  ++item_lists_;
  return visit::Flow::Descend;
}

void ArkTsUnwritableUses::leave_module_items(List<ModuleItem>& n) {
  if (--item_lists_ > 0) return;
  std::erase_if(member_writes_, [&](const MemberWrite& w) {
    return std::ranges::find(namespace_imports_, w.object) == namespace_imports_.end();
  });
  if (!member_writes_.empty()) {
    // A name that the module binds by its namespace import alone names the namespace wherever
    // it is read; one bound otherwise too is left as written.
    std::vector<char> imports(n.size(), 0);
    for (size_t i = 0; i < n.size(); ++i) {
      const auto* d = n[i].get_if<ModuleDecl>();
      imports[i] = d && d->is<ImportDecl>();
    }
    transforms::BoundNames others;
    transforms::collect_bound_names_of_unmarked(n, imports, others);
    for (const MemberWrite& w : member_writes_) {
      const Atom& ns = w.object;
      const bool bound_otherwise = others.others.contains(ns) || others.classes.contains(ns) ||
                                   others.functions.contains(ns) || others.enums.contains(ns) ||
                                   others.namespaces.contains(ns);
      if (!bound_otherwise) refused.push_back(namespace_member_write(ns, w.member, w.at));
    }
  }
  namespace_imports_.clear();
  member_writes_.clear();
  if (!held_) return;
  if (!refused.empty()) *held_ = true;
  refused.clear();
}

std::vector<Diagnostic> refuse_uses_without_arkts_text(List<ModuleItem>& items) {
  ArkTsUnwritableUses walk;
  visit::visit_mut_with(items, walk);
  return std::move(walk.refused);
}

}  // namespace zek::arkts
