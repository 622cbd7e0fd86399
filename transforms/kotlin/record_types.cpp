/*
 * Replaces two-argument references to Record with the JSON object type named by the caller, in the
 * marked items of a module. The entry function first checks that there is an item to walk, then
 * that the module binds no Record of its own, and only then runs RecordTypes over the items.
 */
#include "transforms/kotlin/record_types.h"

#include "transforms/toolkit/syntax_builders.h"
#include "utils/decl_ids.h"
#include "visit/visitors.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

class RecordTypes : public visit::VisitMut {
 public:
  explicit RecordTypes(const std::string& json) : json_(json) {}
  // Types are replaced on the way out, so in Record<string, Record<string, number>> the inner one
  // is replaced first and then vanishes with the outer. A Record without exactly two arguments
  // stays.
  void leave_ts_type(TsType& t) override {
    const auto* ref = t.get_if<TsTypeRef>();
    const auto* id = ref ? ref->type_name.get_if<Ident>() : nullptr;
    if (!id || id->sym != record_ || !ref->type_params || ref->type_params->get()->params.size() != 2) return;
    t = toolkit::make_ts_type_ref(json_, ref->span);
  }

 private:
  // Held by reference, so the string has to outlive the pass.
  const std::string& json_;
  const Atom record_{"Record"};
};

// Whether the module binds the name Record at its top: declared, or imported.
class BindsRecord : public visit::SkipTypes<visit::Visit> {
 public:
  // Set by the first matching import and not reset, so one instance serves the whole scan.
  bool found = false;
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override { found |= n.local.sym == record_; }
  void visit_import_default_specifier(const ImportDefaultSpecifier& n) override { found |= n.local.sym == record_; }
  void visit_import_star_as_specifier(const ImportStarAsSpecifier& n) override { found |= n.local.sym == record_; }

 private:
  const Atom record_{"Record"};
};

// Every item is looked at, marked or not, since a Record bound in an unmarked item is also the one
// that marked items refer to.
bool binds_record(const Module& module) {
  const Atom record("Record");
  BindsRecord imports;
  for (const ModuleItem& item : module.body) {
    if (const auto* decl = utils::item_decl(item)) {
      if (const auto* i = decl->get_if<Box<TsInterfaceDecl>>(); i && (*i)->id.sym == record) return true;
      if (const auto* a = decl->get_if<Box<TsTypeAliasDecl>>(); a && (*a)->id.sym == record) return true;
      for (const Ident& id : utils::decl_value_idents(*decl))
        if (id.sym == record) return true;
    } else if (item.is<ModuleDecl>()) {
      visit::visit_with(item, imports);
      if (imports.found) return true;
    }
  }
  return false;
}

}  // namespace

void write_record_types_in_items(Module& module, const std::vector<char>& walk, const std::string& json_object_type) {
  bool any = false;
  // Stops at the first item to walk, which spares the scan for bindings when there is none. With
  // marks {0, 0} and three items, the third lies past the end and counts as marked.
  for (size_t i = 0; i < module.body.size() && !any; ++i) any = i >= walk.size() || walk[i];
  if (!any || binds_record(module)) return;
  RecordTypes pass(json_object_type);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_mut_with(module.body[i], pass);
}

}  // namespace zek::kotlin
