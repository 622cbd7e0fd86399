#include "bundler/keywords.h"

#include <algorithm>

#include "bundler/bundler.h"
#include "common/span.h"
#include "utils/case_and_path.h"

namespace zek::bundler {

using namespace zek::ast;

namespace {

// The same words as the Kotlin printer's table, kept here as the bundle's own list.
constexpr std::string_view kKotlinHardKeywords[] = {
    "as",  "break", "class", "continue", "do",        "else",   "false", "for",  "fun",    "if",
    "in",  "interface", "is", "null",     "object",    "package", "return", "super", "this", "throw",
    "true", "try",  "typealias", "typeof", "val",      "var",    "when",  "while"};

}  // namespace

bool is_kotlin_hard_keyword(std::string_view text) {
  for (std::string_view k : kKotlinHardKeywords)
    if (k.size() == text.size() && k == text) return true;
  return false;
}

std::optional<Ident> KeywordRenamer::replacement_for(const Ident& id) {
  if (target_ != TargetLanguage::Kotlin || !is_kotlin_hard_keyword(id.sym.str())) return std::nullopt;
  const IdentKey key = to_key(id);
  if (kept_.contains(key)) return std::nullopt;
  if (auto it = replacements_.find(key); it != replacements_.end()) return it->second;
  Ident out;
  out.sym = Atom("k" + utils::to_pascal_case(id.sym.str()));
  out.span = SourceSpan(std::min(id.span.lo, id.span.hi), std::max(id.span.lo, id.span.hi),
                        id.span.ctxt.apply_mark(HygieneMark::fresh()));
  out.optional = false;
  replacements_.emplace(key, out);
  return out;
}

bool KeywordRenamer::rename(Ident& id) {
  auto r = replacement_for(id);
  if (!r) return false;
  id = std::move(*r);
  return true;
}

void KeywordRenamer::enter_expr(Expr& n) {
  if (Ident* id = n.get_if<Ident>()) rename(*id);
}

void KeywordRenamer::visit_mut_pat(Pat& n) {
  if (BindingIdent* b = n.get_if<BindingIdent>()) {
    rename(b->id);
    if (b->type_ann) visit_mut_ts_type_ann(**b->type_ann);
    return;
  }
  visit::visit_mut_children_with(n, *this);
}

void KeywordRenamer::visit_mut_fn_decl(FnDecl& n) {
  visit_mut_function(*n.function);
  rename(n.ident);
}

void KeywordRenamer::visit_mut_class_decl(ClassDecl& n) {
  visit_mut_class(*n.class_);
  rename(n.ident);
}

// The name of a function or class expression is seen only inside it, never by merged code.
void KeywordRenamer::visit_mut_fn_expr(FnExpr& n) { visit_mut_function(*n.function); }
void KeywordRenamer::visit_mut_class_expr(ClassExpr& n) { visit_mut_class(*n.class_); }

void KeywordRenamer::visit_mut_export_default_decl(ExportDefaultDecl& n) {
  if (auto* c = n.decl.get_if<ClassExpr>()) visit_mut_class(*c->class_);
  else if (auto* f = n.decl.get_if<FnExpr>()) visit_mut_function(*f->function);
}

void KeywordRenamer::visit_mut_prop(Prop& n) {
  if (Ident* id = n.get_if<Ident>()) {
    auto r = replacement_for(*id);
    if (!r) return;
    Ident key = *id;
    key.optional = false;
    n = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(std::move(*r)))});
    return;
  }
  visit::visit_mut_children_with(n, *this);
}

void KeywordRenamer::visit_mut_prop_key(PropKey& n) {
  if (auto* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void KeywordRenamer::visit_mut_member_key(MemberKey& n) {
  if (auto* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void KeywordRenamer::visit_mut_super_prop_expr(SuperPropExpr& n) {
  if (auto* c = n.prop.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void KeywordRenamer::visit_mut_object_pat_item(ObjectPatItem& n) {
  auto* ap = n.get_if<AssignPatProp>();
  if (!ap) return visit::visit_mut_children_with(n, *this);
  if (ap->value) visit_mut_expr(**ap->value);
  auto r = replacement_for(ap->key);
  if (!r) return;
  Pat value = BindingIdent{std::move(*r), std::nullopt};
  if (ap->value) value = AssignPat{ap->span, Box<Pat>(std::move(value)), std::move(*ap->value), std::nullopt};
  Ident key = ap->key;
  key.optional = false;
  n = ObjectPatItem(KeyValuePatProp{PropKey(std::move(key)), Box<Pat>(std::move(value))});
}

// An import is renamed together with its uses: the local name takes the new identifier and a
// named import keeps naming what it imports, so no use is left without its binding.
void KeywordRenamer::visit_mut_import_decl(ImportDecl& n) {
  for (ImportSpec& s : n.specifiers) {
    if (auto* named = s.get_if<ImportNamedSpecifier>()) {
      Ident old = named->local;
      if (rename(named->local) && !named->imported) {
        old.optional = false;
        named->imported = IdentOrStr(std::move(old));
      }
    } else if (auto* def = s.get_if<ImportDefaultSpecifier>()) {
      rename(def->local);
    } else {
      rename(s.as<ImportStarAsSpecifier>().local);
    }
  }
  if (n.asserts) visit_mut_object_lit(**n.asserts);
}

// A re-export names what another module exports, not a binding of the bundle.
void KeywordRenamer::visit_mut_named_export(NamedExport& n) {
  if (!n.src) {
    for (ExportSpec& s : n.specifiers)
      if (auto* named = s.get_if<ExportNamedSpecifier>()) visit_mut_export_named_specifier(*named);
  }
  if (n.asserts) visit_mut_object_lit(**n.asserts);
}

// The local side follows its binding; the exported name stays what the module exports.
void KeywordRenamer::visit_mut_export_named_specifier(ExportNamedSpecifier& n) {
  auto* orig = n.orig.get_if<Ident>();
  if (!orig) {
    if (target_ == TargetLanguage::Kotlin) stop(std::string(kStringNamesMessage));
    return;
  }
  Ident old = *orig;
  if (rename(*orig) && !n.exported) {
    old.optional = false;
    n.exported = IdentOrStr(std::move(old));
  }
}

// A parameter property names a class property too, so a plain one keeps its name, and the
// constructor's uses of it keep it with it.
void KeywordRenamer::visit_mut_constructor(Constructor& n) {
  for (const CtorParam& p : n.params)
    if (const auto* prop = p.get_if<TsParamProp>())
      if (const auto* b = prop->param.get_if<BindingIdent>()) kept_.insert(to_key(b->id));
  visit::visit_mut_children_with(n, *this);
}

void KeywordRenamer::visit_mut_ctor_param(CtorParam& n) {
  if (auto* p = n.get_if<TsParamProp>()) {
    visit_mut_decorators(p->decorators);
    if (auto* a = p->param.get_if<AssignPat>()) visit_mut_assign_pat(*a);
    return;
  }
  visit::visit_mut_children_with(n, *this);
}


// The walk of type syntax: the names that refer to a binding (the entity a type reference or
// query starts from, a heritage clause's name) and the type parameters a type declares follow
// the renames; member names of type literals and interfaces keep their text, and a type
// imported by `import("...")` names the other module's member, not a binding here.
class TypeNames final : public visit::VisitMut {
 public:
  explicit TypeNames(KeywordRenamer& owner) : owner_(owner) {}
  void visit_mut_ts_entity_name(TsEntityName& n) override {
    if (auto* id = n.get_if<Ident>()) {
      owner_.rename(*id);
      return;
    }
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_ts_qualified_name(TsQualifiedName& n) override { visit_mut_ts_entity_name(n.left); }
  void visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs& n) override {
    if (auto* id = n.expr->get_if<Ident>()) owner_.rename(*id);
    if (n.type_args) visit_mut_ts_type_param_instantiation(**n.type_args);
  }
  void visit_mut_ts_type_param(TsTypeParam& n) override {
    owner_.rename(n.name);
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_ts_import_type(TsImportType& n) override {
    if (n.type_args) visit_mut_ts_type_param_instantiation(**n.type_args);
  }
  void visit_mut_expr(Expr&) override {}

 private:
  KeywordRenamer& owner_;
};

template <typename Node>
void KeywordRenamer::rename_in_types(Node& n) {
  if (target_ != TargetLanguage::Kotlin) return;
  TypeNames names(*this);
  visit::visit_mut_children_with(n, names);
}

void KeywordRenamer::visit_mut_ts_enum_decl(TsEnumDecl& n) {
  rename(n.id);
  visit::visit_mut_children_with(n, *this);
}

void KeywordRenamer::visit_mut_ts_type_ann(TsTypeAnn& n) { rename_in_types(n); }
void KeywordRenamer::visit_mut_ts_type_param_decl(TsTypeParamDecl& n) { rename_in_types(n); }
void KeywordRenamer::visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation& n) { rename_in_types(n); }
void KeywordRenamer::visit_mut_ts_index_signature(TsIndexSignature& n) { rename_in_types(n); }
void KeywordRenamer::visit_mut_ts_type(TsType& n) { rename_in_types(n); }

void KeywordRenamer::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  rename(n.id);
  rename_in_types(n);
}

void KeywordRenamer::visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) {
  rename(n.id);
  rename_in_types(n);
}

}  // namespace zek::bundler
