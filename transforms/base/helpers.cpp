// The helper record, the current-record slot, and the injection of used helpers into a
// module as marked statement copies or as imports.
#include "transforms/base/helpers.h"

#include <utility>
#include <vector>

#include "common/diagnostics.h"
#include "transforms/base/helper_marker.h"

namespace zek::transforms {

// Records which runtime helpers a module's code uses and later puts those helpers into the module.
// Code that needs a helper calls helper_reference, which sets flags in the record current on the
// thread and returns an identifier under that record's mark. inject_helpers then reads the current
// record and adds either import declarations or fresh copies of the helpers' statements. A record
// must therefore be set on the thread through both steps, and extend_from carries flags over when
// uses were gathered in another record.
Helpers::Helpers(bool external) : helper_mark_(HygieneMark::fresh()), external_(external) {}

HygieneContext Helpers::helper_context() const { return HygieneContext::empty().apply_mark(helper_mark_); }

// Merges flags only: this record keeps its own mark and its external setting. Named and used are
// carried apart because a typed build starts from the named entries alone, so an entry that was
// merely used must not become named here.
void Helpers::extend_from(const Helpers& other) {
  for (size_t i = 0; i < kHelperCount; ++i) {
    if (other.is_named(i)) name(i);
    else if (other.is_used(i)) set(i);
  }
}

Helpers& current_helpers() {
  Helpers* h = CurrentHelpersSlot::current();
  if (!h) internal_error("cannot access a scoped thread local variable without calling `set` first");
  return *h;
}

bool any_helper_used() {
  const Helpers& h = current_helpers();
  for (size_t i = 0; i < kHelperCount; ++i)
    if (h.is_used(i)) return true;
  return false;
}

// An unknown name ends in an internal error before any flag is set.
Ident helper_reference(std::string_view name) {
  std::optional<size_t> index = helper_index(name);
  if (!index) internal_error("unknown runtime helper " + std::string(name));
  Helpers& h = current_helpers();
  if (*index == 70) h.use_tagged_template_literal();
  else if (*index == 71) h.use_tagged_template_literal_loose();
  else h.use(*index);
  // The identifier has no source position, only the record's helper context. build_helper_imports
  // gives its local names the same context, which is what ties a call to its import.
  return Ident{SourceSpan(SourcePos(), SourcePos(), h.helper_context()), Atom(name), false};
}

namespace {

// The entries code names and those the texts built for them call, each typed where it has a
// typed form.
std::array<bool, kHelperCount> typed_entries_built(const Helpers& helpers) {
  std::array<bool, kHelperCount> built{};
  std::vector<size_t> pending;
  for (size_t i = 0; i < kHelperCount; ++i)
    if (helpers.is_named(i)) pending.push_back(i);
  while (!pending.empty()) {
    const size_t i = pending.back();
    pending.pop_back();
    // An entry can be pending more than once, through two callers or a cycle of calls. The first
    // pop marks it and later pops skip it, so the loop ends.
    if (std::exchange(built[i], true)) continue;
    for (size_t callee : helper_callees(i, true)) pending.push_back(callee);
  }
  return built;
}

}  // namespace

void build_helper_stmts(List<Stmt>& out, const Helpers& helpers, bool typed) {
  std::array<bool, kHelperCount> built{};
  if (typed) built = typed_entries_built(helpers);
  for (size_t i = 0; i < kHelperCount; ++i) {
    // The used flags follow the plain texts, so a typed build works from its own set. If only A is
    // named, its plain text calls B and C and its typed form calls just B, a typed build emits A
    // and B, a plain one all three.
    if (typed ? !built[i] : !helpers.is_used(i)) continue;
    const List<Stmt>* typed_stmts = typed ? typed_helper_stmts(i) : nullptr;
    const List<Stmt>& stmts = typed_stmts ? *typed_stmts : helper_stmts(i);
    out.reserve(out.size() + stmts.size());
    for (const Stmt& s : stmts) {
      // The parsed statements are shared between builds, so the marker may only change a copy.
      Stmt copy = s;
      // Each copied statement declares its names under a context of its own.
      HygieneContext declaration = HygieneContext::empty().apply_mark(HygieneMark::fresh());
      HelperMarker marker(helpers.helper_context(), declaration);
      marker.visit_mut_stmt(copy);
      out.push_back(std::move(copy));
    }
  }
}

void build_helper_imports(List<ModuleItem>& out, const Helpers& helpers) {
  for (size_t i = 0; i < kHelperCount; ++i) {
    if (!helpers.is_used(i)) continue;
    Atom name(helper_entry(i).name);
    ImportNamedSpecifier spec;
    // Forms import { _ as name }: the package exports each helper as _, and the local name is the
    // catalogue name.
    spec.local = Ident{SourceSpan(SourcePos(), SourcePos(), helpers.helper_context()), name, false};
    spec.imported = IdentOrStr(Ident{SourceSpan(), Atom("_"), false});
    ImportDecl decl;
    decl.specifiers.push_back(ImportSpec(std::move(spec)));
    decl.src = Box<Str>(Str{SourceSpan(), Atom(helper_package_path(i)), std::nullopt});
    out.push_back(ModuleItem(ModuleDecl(std::move(decl))));
  }
}

namespace {

// A leading string-literal statement, or a leading super or import call.
bool is_directive(const ModuleItem& item) {
  const Stmt* s = item.get_if<Stmt>();
  if (!s) return false;
  const ExprStmt* es = s->get_if<ExprStmt>();
  if (!es) return false;
  if (const Lit* lit = es->expr->get_if<Lit>()) return lit->is<Str>();
  if (const CallExpr* call = es->expr->get_if<CallExpr>()) return call->callee.is<Super>() || call->callee.is<Import>();
  return false;
}

}  // namespace

void inject_helpers(Module& module, bool typed) {
  Helpers& h = current_helpers();
  List<ModuleItem> added;
  if (h.external()) {
    if (any_helper_used()) build_helper_imports(added, h);
  } else {
    List<Stmt> stmts;
    build_helper_stmts(stmts, h, typed);
    added.reserve(stmts.size());
    for (Stmt& s : stmts) added.push_back(ModuleItem(std::move(s)));
  }
  if (added.empty()) return;
  // Directives count only at the head of a module, so helpers go behind them. With "use strict",
  // x, y and two added items, prologue is 1 and the new body is the directive, the two helpers, x,
  // y.
  size_t prologue = 0;
  while (prologue < module.body.size() && is_directive(module.body[prologue])) ++prologue;
  List<ModuleItem> body;
  body.reserve(module.body.size() + added.size());
  for (size_t i = 0; i < prologue; ++i) body.push_back(std::move(module.body[i]));
  for (ModuleItem& item : added) body.push_back(std::move(item));
  for (size_t i = prologue; i < module.body.size(); ++i) body.push_back(std::move(module.body[i]));
  module.body = std::move(body);
}

}  // namespace zek::transforms
