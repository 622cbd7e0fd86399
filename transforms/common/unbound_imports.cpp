/*
 * Finds namespace and default imports whose local name the module reads, and builds one error for
 * each. read_unbound_swift_imports first collects the candidate specifiers, then walks the whole
 * module with NameUses, which marks by index the names that are read and those bound a second
 * time. Candidates that are unread or bound elsewhere are dropped, and
 * refuse_unbound_swift_imports words the errors for the rest. The results point into the given
 * items, which must stay alive and unmoved while they are used.
 */
#include "transforms/common/unbound_imports.h"

#include <string>

#include <absl/container/flat_hash_map.h>
#include <fmt/format.h>

#include "ast/span.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

const Ident& local_of(const ImportSpec& spec) {
  if (const auto* ns = spec.get_if<ImportStarAsSpecifier>()) return ns->local;
  if (const auto* d = spec.get_if<ImportDefaultSpecifier>()) return d->local;
  return spec.as<ImportNamedSpecifier>().local;
}

// Where the module reads and binds names: identifiers read in expressions (a member's name is
// none), shorthand properties and the first names of types, and the names that patterns,
// functions and classes bind. The walk is looked at by name alone (a module's names need not
// carry the contexts that would tell bindings apart): a name bound anywhere besides its import
// may be read as that other binding, and is left alone.
class NameUses final : public visit::Visit {
 public:
  // The map is held by reference and must outlive the visitor; its values index both flag vectors,
  // so they have to stay below by_name.size().
  explicit NameUses(const absl::flat_hash_map<Atom, size_t>& by_name)
      : names_(by_name), read(by_name.size()), bound(by_name.size()) {}
  void visit_expr(const Expr& e) override {
    if (const auto* id = e.get_if<Ident>()) note(*id, read);
    visit::visit_children_with(e, *this);
  }
  // In ns.view just ns is visited; view would otherwise count as a read of an import named view. A
  // computed key, as in a[ns], is an expression and is walked.
  void visit_member_expr(const MemberExpr& n) override {
    visit::visit_with(*n.obj, *this);
    if (const auto* c = n.prop.get_if<ComputedPropName>()) visit::visit_with(*c, *this);
  }
  // A shorthand { ns } holds its identifier directly and not as an expression, so visit_expr would
  // miss the read.
  void visit_prop(const Prop& n) override {
    if (const auto* id = n.get_if<Ident>()) return note(*id, read);
    visit::visit_children_with(n, *this);
  }
  void visit_ts_entity_name(const TsEntityName& n) override {
    const TsEntityName* at = &n;
    while (const auto* q = at->get_if<Box<TsQualifiedName>>()) at = &(*q)->left;
    note(at->as<Ident>(), read);
  }
  void visit_binding_ident(const BindingIdent& n) override {
    note(n.id, bound);
    visit::visit_children_with(n, *this);
  }
  // In { a = ns.b } the key binds a, while the default value is walked and reads ns.
  void visit_assign_pat_prop(const AssignPatProp& n) override {
    note(n.key, bound);
    if (n.value) visit::visit_with(**n.value, *this);
  }
  void visit_fn_decl(const FnDecl& n) override {
    note(n.ident, bound);
    visit::visit_children_with(n, *this);
  }
  void visit_class_decl(const ClassDecl& n) override {
    note(n.ident, bound);
    visit::visit_children_with(n, *this);
  }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) note(*n.ident, bound);
    visit::visit_children_with(n, *this);
  }
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) note(*n.ident, bound);
    visit::visit_children_with(n, *this);
  }

 private:
  void note(const Ident& id, std::vector<bool>& into) {
    if (auto it = names_.find(id.sym); it != names_.end()) into[it->second] = true;
  }
  const absl::flat_hash_map<Atom, size_t>& names_;

 public:
  std::vector<bool> read;
  std::vector<bool> bound;
};

}  // namespace

std::vector<UnboundImport> read_unbound_swift_imports(const List<ModuleItem>& items) {
  std::vector<UnboundImport> unbound;
  for (const ModuleItem& item : items) {
    const auto* decl = item.get_if<ModuleDecl>();
    const ImportDecl* import = decl ? decl->get_if<ImportDecl>() : nullptr;
    if (!import) continue;
    for (const ImportSpec& spec : import->specifiers)
      if ((spec.is<ImportStarAsSpecifier>() || spec.is<ImportDefaultSpecifier>()) &&
          local_of(spec).sym != import->src->value)
        unbound.push_back({import, &spec});
  }
  // Most modules import no such name: the walk is left out.
  if (unbound.empty()) return unbound;
  absl::flat_hash_map<Atom, size_t> by_name;
  // A repeated name keeps its first index and does not grow the map, so indexes stay dense: a, b,
  // a gives a = 0 and b = 1. Specifiers sharing a name therefore share its flags.
  for (const UnboundImport& u : unbound) by_name.emplace(local_of(*u.spec).sym, by_name.size());
  NameUses uses(by_name);
  for (const ModuleItem& item : items) visit::visit_with(item, uses);
  std::erase_if(unbound, [&](const UnboundImport& u) {
    const size_t k = by_name.at(local_of(*u.spec).sym);
    return !uses.read[k] || uses.bound[k];
  });
  return unbound;
}

std::vector<Diagnostic> refuse_unbound_swift_imports(const List<ModuleItem>& items) {
  std::vector<Diagnostic> errors;
  for (const UnboundImport& u : read_unbound_swift_imports(items)) {
    const std::string_view local = local_of(*u.spec).sym.str();
    // Two wordings are enough, since the specifiers returned are default or namespace ones and no
    // named ones.
    const std::string what = u.spec->is<ImportDefaultSpecifier>() ? fmt::format("default import `{}`", local)
                                                                 : fmt::format("namespace import `* as {}`", local);
    errors.push_back(Diagnostic::error(fmt::format("the {} of '{}' cannot be written as Swift: a Swift import brings in "
                                                   "the module's declarations and binds no name to it; import the "
                                                   "names it uses by name",
                                                   what, u.import->src->value.str()))
                         .with_span(span_of(*u.spec)));
  }
  return errors;
}

}  // namespace zek::transforms
