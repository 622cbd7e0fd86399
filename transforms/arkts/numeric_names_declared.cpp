/*
 * Collects an error for each declared name that the numeric-type renamer's table would turn into
 * `number` where that changes what the module means. Names of types, imports and exports are
 * judged on the spot, as the walk enters their declaration. Names of plain values are only
 * gathered on the way, since whether they clash depends on the whole module, and are judged when
 * the outermost item list is left. No hook changes the tree or cuts the walk short, so one run
 * reports nested declarations too.
 */
#include "transforms/arkts/numeric_names_declared.h"

#include <string>
#include <string_view>

#include "transforms/arkts/pass_chain.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

bool is_numeric_type_name(const Ident& id) { return numeric_type_renamer().renames().contains(id.sym); }

// `why` is spliced in right after "wherever it stands", so it is either empty or brings its own
// leading comma and space.
Diagnostic numeric_name_refusal(const Ident& id, const std::string& construct, std::string_view why) {
  const std::string name(id.sym.str());
  return Diagnostic::error(construct + " named `" + name + "` cannot be written as ArkTS, which reads `" + name +
                           "`, a numeric type name of the dialect, as `number` wherever it stands" +
                           std::string(why) + "; give it another name")
      .with_span(id.span);
}

}  // namespace

void NumericNamesDeclared::refuse_if_numeric(const Ident& id, const char* construct) {
  if (is_numeric_type_name(id)) errors.push_back(numeric_name_refusal(id, construct, ""));
}

// `number` is no key of the renamer's table, so it is matched by its text and kept as a flag.
// Scopes are not told apart: an `Int` in one function and a `number` in another count as a clash.
void NumericNamesDeclared::note_value(const Ident& id) {
  if (id.sym.str() == "number") binds_number_ = true;
  else if (is_numeric_type_name(id)) numeric_values_.push_back(id);
}

visit::Flow NumericNamesDeclared::enter_binding_ident(BindingIdent& n) {
  note_value(n.id);
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_fn_decl(FnDecl& n) {
  note_value(n.ident);
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_module_items(List<ModuleItem>&) {
  // Counts the open item lists: a module with one namespace goes to 1, then 2, and only the leave
  // that brings it back to 0 judges the gathered values.
  ++item_lists_;
  return visit::Flow::Descend;
}

// The module's own `number`, or a value of another such name, and the renamed value would be
// one name: which one a use reads would change.
void NumericNamesDeclared::leave_module_items(List<ModuleItem>&) {
  // A namespace's items are the module's too.
  if (--item_lists_ > 0) return;
  // Values `Int`, `Int` and `Long` give three errors, each `Int` naming `Long` and `Long` naming
  // `Int`; two values both named `Int` give none, as they shared one name already.
  for (const Ident& id : numeric_values_) {
    const Ident* other = nullptr;
    for (const Ident& o : numeric_values_)
      if (o.sym != id.sym) {
        other = &o;
        break;
      }
    if (!binds_number_ && !other) continue;
    // `other` may be null here only when `number` is bound, and that case is taken first.
    const std::string also(binds_number_ ? "number" : other->sym.str());
    errors.push_back(numeric_name_refusal(id, "a value", ", as it does a value `" + also + "` of the module"));
  }
  // Cleared so that a later walk with the same object starts without this module's names; `errors`
  // is kept.
  numeric_values_.clear();
  binds_number_ = false;
}

visit::Flow NumericNamesDeclared::enter_class_decl(ClassDecl& n) {
  refuse_if_numeric(n.ident, "a class");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_class_expr(ClassExpr& n) {
  if (n.ident) refuse_if_numeric(*n.ident, "a class");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_ts_interface_decl(TsInterfaceDecl& n) {
  refuse_if_numeric(n.id, "an interface");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_ts_type_alias_decl(TsTypeAliasDecl& n) {
  refuse_if_numeric(n.id, "a type alias");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_ts_enum_decl(TsEnumDecl& n) {
  refuse_if_numeric(n.id, "an enum");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_ts_module_decl(TsModuleDecl& n) {
  if (const auto* id = n.id.get_if<Ident>()) refuse_if_numeric(*id, "a namespace");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_ts_type_param(TsTypeParam& n) {
  refuse_if_numeric(n.name, "a type parameter");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_import_named_specifier(ImportNamedSpecifier& n) {
  // The local name counts: `import { Int as Size }` passes, `import { Size as Int }` is refused.
  refuse_if_numeric(n.local, "an import");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_import_default_specifier(ImportDefaultSpecifier& n) {
  refuse_if_numeric(n.local, "an import");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_import_star_as_specifier(ImportStarAsSpecifier& n) {
  refuse_if_numeric(n.local, "an import");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_ts_import_equals_decl(TsImportEqualsDecl& n) {
  refuse_if_numeric(n.id, "an import");
  return visit::Flow::Descend;
}

// The module's export of a value is named by the declaration: its importers read it so.
visit::Flow NumericNamesDeclared::enter_export_decl(ExportDecl& n) {
  if (const auto* f = n.decl.get_if<FnDecl>()) refuse_if_numeric(f->ident, "an exported function");
  if (const auto* v = n.decl.get_if<Box<VarDecl>>())
    for (const auto& d : (*v)->decls) {
      const auto* b = d.name.get_if<BindingIdent>();
      // One holding a class is refused as the class (below).
      if (b && !(d.init && (*d.init)->is<ClassExpr>())) refuse_if_numeric(b->id, "an exported variable");
    }
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_export_named_specifier(ExportNamedSpecifier& n) {
  // With an `as`, importers read the other name, so `export { Int as Size }` passes here while
  // `export { Int }` is refused.
  if (n.exported) return visit::Flow::Descend;
  if (const auto* id = n.orig.get_if<Ident>()) refuse_if_numeric(*id, "an export");
  return visit::Flow::Descend;
}

visit::Flow NumericNamesDeclared::enter_var_declarator(VarDeclarator& n) {
  if (!n.init || !(*n.init)->is<ClassExpr>()) return visit::Flow::Descend;
  if (const auto* b = n.name.get_if<BindingIdent>()) refuse_if_numeric(b->id, "a class");
  return visit::Flow::Descend;
}

}  // namespace zek::arkts
