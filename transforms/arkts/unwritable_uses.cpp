/*
 * Refuses uses of `this`, function expressions, generators and namespace member writes that have
 * no ArkTS text. The enter hooks push onto stacks that the matching leave hooks pop: `owners_`
 * tells whose `this` is read, while `calls_` gathers what each function uses of its own call. A
 * function expression can therefore be judged only on leaving it, when its uses are complete.
 * Member writes are held back until the outermost item list is left, because an import or another
 * binding of the name may come later in the module.
 */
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
  // The member is the empty atom for a computed key, so `ns[k] = 1` is reported as a write of "a
  // member of `ns`" and `ns.a = 1` as one of `ns.a`.
  const std::string written =
      member.empty() ? fmt::format("a member of `{}`", ns.str()) : fmt::format("`{}.{}`", ns.str(), member.str());
  return Diagnostic::error(fmt::format("a write of {}, a member of a module's namespace (read-only: in the source the "
                                       "write throws), cannot be written as ArkTS; let the module that declares it "
                                       "write it",
                                       written))
      .with_span(at);
}

// Why no arrow function can stand for a function expression (what the expression does, what
// an arrow lacks for it and, where there is one, what to write instead), or none where one can
// (as the function-expression row makes it) or where the `this` it reads is refused already.
std::optional<std::string> why_no_arrow(const Function& f, const Atom& name, const CallContextUses::Uses& uses) {
  // The order of the tests picks the single reason given. A generator that also reads `arguments`
  // is reported as a generator, and one that reads both `new.target` and `this` still gets the
  // `new.target` reason beside the separate refusal of its `this`.
  auto says = [](std::string_view does, std::string_view lacks, std::string_view instead = {}) {
    return fmt::format("a function expression that {} cannot be written as ArkTS, which has no function expressions, "
                       "and an arrow function {}{}{}",
                       does, lacks, instead.empty() ? "" : "; ", instead);
  };
  if (f.is_generator) return says("is a generator", "cannot be one");
  if (uses.new_target) return says("reads `new.target`", "has no `new.target` of its own");
  if (uses.this_) return std::nullopt;
  if (uses.own_name)
    return says(fmt::format("reads its own name `{}`", name.str()), "has no name of its own",
                "make it the value of a `const` whose name it does not bind inside, and read that name");
  // With no parameters declared, `arguments` alone is no obstacle, so `function () { return
  // arguments.length }` gets no reason here.
  if (uses.arguments && !f.params.empty())
    return says("reads `arguments` and declares parameters", "has no `arguments` of its own",
                "read all its arguments through one rest parameter instead");
  for (const Param& p : f.params)
    if (const auto* id = p.pat.get_if<BindingIdent>(); id && id->id.sym.str() == "this")
      return says("declares a `this` parameter", "cannot declare one");
  return std::nullopt;
}

constexpr const char* kGenerator =
    "a generator cannot be written as ArkTS, which has no generators; return the values it yields in an array, or "
    "an object of a class that hands them out one by one";

}  // namespace

void ArkTsUnwritableUses::enter_expr(Expr& n) {
  switch (n.kind()) {
    // Raised before `enter_fn_expr` stores the name, and taken by the `enter_function` that
    // follows; without it the function would be treated as a declaration or a method.
    case Expr::Kind::Fn: expression_next_ = true; return;
    case Expr::Kind::MetaProp:
      if (n.as<MetaPropExpr>().kind == MetaPropName::NewTarget) calls_.saw_new_target();
      return;
    case Expr::Kind::Ident: {
      const Ident& id = n.as<Ident>();
      if (is_arguments(id.sym)) calls_.saw_arguments();
      calls_.saw_name(id.sym);
      return;
    }
    default: break;
  }
  // The use is recorded even where nothing is refused, since `why_no_arrow` relies on it. The
  // refusal needs the innermost owner to be a declared function or a function expression; with no
  // owner, at the top level, `this` is left alone.
  if (n.is<ThisExpr>()) {
    calls_.saw_this();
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

// The shorthand name is an `Ident` held directly by the property, not an expression, so
// `enter_expr` does not record it.
visit::Flow ArkTsUnwritableUses::enter_prop(Prop& n) {
  // {name} reads the name.
  if (const auto* id = n.get_if<Ident>()) {
    if (is_arguments(id->sym)) calls_.saw_arguments();
    calls_.saw_name(id->sym);
  }
  return visit::Flow::Descend;
}

visit::Flow ArkTsUnwritableUses::enter_fn_decl(FnDecl&) {
  function_next_ = true;
  return visit::Flow::Descend;
}

// An unnamed expression stores the empty atom, so a name left from an earlier one cannot be taken
// for its own.
visit::Flow ArkTsUnwritableUses::enter_fn_expr(FnExpr& n) {
  function_next_ = true;
  expression_name_ = n.ident ? n.ident->sym : Atom();
  return visit::Flow::Descend;
}

// A method's function (of a class or of an object literal) is entered without a declaration
// or an expression around it.
visit::Flow ArkTsUnwritableUses::enter_function(Function&) {
  // Both flags are consumed here so that they reach this function only. In `function f() { return
  // { m() {} }; }`, `f` takes `function_next_`, and `m` then finds it false and is pushed as an
  // owner whose `this` is not refused here.
  const bool expression = std::exchange(expression_next_, false);
  Atom name = expression ? std::exchange(expression_name_, Atom()) : Atom();
  calls_.enter(name);
  functions_.push_back(OwnCall{expression, std::move(name)});
  return own_this(std::exchange(function_next_, false));
}

// All three stacks are popped before the first return, so a function with a dummy span leaves them
// balanced too.
void ArkTsUnwritableUses::leave_function(Function& n) {
  owners_.pop_back();
  const CallContextUses::Uses uses = calls_.leave();
  const OwnCall call = std::move(functions_.back());
  functions_.pop_back();
  if (n.span.is_dummy()) return;
  // Function expressions are left out here because `why_no_arrow` already reports their
  // generators; this way each generator gets one error.
  if (!call.expression) {
    if (n.is_generator) refused.push_back(Diagnostic::error(kGenerator).with_span(n.span));
    return;
  }
  if (std::optional<std::string> why = why_no_arrow(n, call.name, uses))
    refused.push_back(Diagnostic::error(std::move(*why)).with_span(n.span));
}

visit::Flow ArkTsUnwritableUses::enter_import_decl(ImportDecl& n) {
  for (const ImportSpec& spec : n.specifiers)
    if (const auto* ns = spec.get_if<ImportStarAsSpecifier>()) namespace_imports_.push_back(ns->local.sym);
  return visit::Flow::Descend;
}

// Accepts null, for a node that writes no member. Only a plain name as the object counts: `ns.a =
// 1` is noted, while `ns.a.b = 1` is not, as its object is itself a member.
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

// Item lists can nest, and only the outermost one settles the writes. Those whose object is no
// namespace import are dropped first, so the module's bound names are collected only when a
// candidate remains.
void ArkTsUnwritableUses::leave_module_items(List<ModuleItem>& n) {
  if (--item_lists_ > 0) return;
  std::erase_if(member_writes_, [&](const MemberWrite& w) {
    return std::ranges::find(namespace_imports_, w.object) == namespace_imports_.end();
  });
  if (!member_writes_.empty()) {
    // A name that the module binds by its namespace import alone names the namespace wherever
    // it is read; one bound otherwise too is left as written.
    std::vector<char> imports(n.size(), 0);
    // Import declarations are marked to keep them out of the collected names; otherwise the
    // namespace import itself would count as another binding and no write would be refused.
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
  // Cleared so that another module walked by the same visitor does not inherit these names or
  // writes.
  namespace_imports_.clear();
  member_writes_.clear();
}

// Looks through the items ahead of the walk, and the import alone is enough to set the flag,
// whether or not a member of it is written.
visit::Flow ArkTsUnwritableUsesNoted::enter_module_items(List<ModuleItem>& n) {
  for (const ModuleItem& item : n) {
    const auto* d = item.get_if<ModuleDecl>();
    const auto* import = d ? d->get_if<ImportDecl>() : nullptr;
    if (!import) continue;
    for (const ImportSpec& spec : import->specifiers)
      if (spec.is<ImportStarAsSpecifier>()) *held_ = true;
  }
  return visit::Flow::Descend;
}

// Moves the list out explicitly, since returning a member of a local object would copy it.
std::vector<Diagnostic> refuse_uses_without_arkts_text(List<ModuleItem>& items) {
  ArkTsUnwritableUses walk;
  visit::visit_mut_with(items, walk);
  return std::move(walk.refused);
}

}  // namespace zek::arkts
