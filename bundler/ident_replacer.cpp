/*
 * Walks module items and swaps each identifier for which the lookup returns a replacement.
 * Shorthand properties, export specifiers and import specifiers get their own handling, because
 * there one identifier is both a binding and an outward name; when the name changes, the old one
 * is written out beside the new.
 */
#include "bundler/ident_replacer.h"

#include "visit/visitors.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

class IdentReplacer final : public visit::VisitMut {
 public:
  explicit IdentReplacer(const IdentLookup& lookup) : lookup_(lookup) {}

  void visit_mut_ident(Ident& n) override { replace(n); }

  void visit_mut_prop(Prop& n) override {
    if (auto* shorthand = n.get_if<Ident>()) {
      Ident key = *shorthand;
      // With `a` replaced by `b`, `{ a }` becomes `{ a: b }`. If only the context changes, the
      // shorthand stays.
      if (replace(*shorthand) && shorthand->sym != key.sym) {
        Ident value = *shorthand;
        // The empty context marks the key as a plain name, so a later replacement passes over it.
        key.span.ctxt = HygieneContext::empty();
        n = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(std::move(value)))});
      }
      return;
    }
    visit::visit_mut_children_with(n, *this);
  }

  // Only the local side is a reference; the exported name stays what it was.
  void visit_mut_export_named_specifier(ExportNamedSpecifier& n) override {
    auto* orig = n.orig.get_if<Ident>();
    if (!orig) return;
    Ident before = *orig;
    // `export { a }` becomes `export { b as a }`; an explicit exported name is left alone.
    if (replace(*orig) && orig->sym != before.sym && !n.exported) n.exported = IdentOrStr(std::move(before));
  }

  void visit_mut_import_named_specifier(ImportNamedSpecifier& n) override {
    Ident before = n.local;
    if (replace(n.local) && n.local.sym != before.sym && !n.imported) {
      before.span.ctxt = HygieneContext::empty();
      n.imported = IdentOrStr(std::move(before));
    }
  }

 private:
  // True means the lookup had an answer, even one of the same name, so callers compare the names
  // themselves. The source position is kept.
  bool replace(Ident& n) {
    if (n.span.ctxt == HygieneContext::empty()) return false;
    auto r = lookup_(n);
    if (!r) return false;
    n.sym = r->sym;
    n.span.ctxt = r->span.ctxt;
    return true;
  }

  const IdentLookup& lookup_;
};

}  // namespace

void replace_idents(List<ModuleItem>& items, const IdentLookup& lookup) {
  IdentReplacer r(lookup);
  visit::visit_mut_with(items, r);
}

void replace_idents(ModuleItem& item, const IdentLookup& lookup) {
  IdentReplacer r(lookup);
  visit::visit_mut_with(item, r);
}

}  // namespace zek::bundler
