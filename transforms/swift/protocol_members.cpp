#include "transforms/swift/protocol_members.h"

#include <vector>

#include <absl/container/flat_hash_map.h>

#include "transforms/swift/truth_tests.h"
#include "transforms/toolkit/build.h"
#include "utils/decl_ids.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

bool key_named(const PropKey& key, const Atom& name) {
  const auto* id = key.get_if<Ident>();
  return id && id->sym == name;
}

// Whether `cls` may declare a member named `name`: a property, method or accessor of that name, a
// constructor parameter made one, or a member whose name is not plain.
bool may_declare(const Class& cls, const Atom& name) {
  for (const ClassMember& m : cls.body) {
    if (const auto* p = m.get_if<Box<ClassProp>>()) {
      if (!(*p)->key.is<Ident>() || key_named((*p)->key, name)) return true;
    } else if (const auto* f = m.get_if<ClassMethod>()) {
      if (!f->key.is<Ident>() || key_named(f->key, name)) return true;
    } else if (m.is<Box<AutoAccessor>>()) {
      return true;
    } else if (const auto* c = m.get_if<Box<Constructor>>()) {
      for (const CtorParam& param : (*c)->params) {
        const auto* prop = param.get_if<TsParamProp>();
        if (!prop) continue;
        const auto* b = prop->param.get_if<BindingIdent>();
        if (const auto* a = prop->param.get_if<AssignPat>()) b = a->left->get_if<BindingIdent>();
        if (!b || b->id.sym == name) return true;
      }
    }
  }
  return false;
}

bool is_boolean_keyword(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsBooleanKeyword;
}

// Whether the class `name` of the module, or a base of it there, names `protocol` among the
// interfaces it implements.
bool conforms(const absl::flat_hash_map<Atom, Class*>& classes, const Atom& name, const Atom& protocol) {
  auto at = classes.find(name);
  for (int depth = 0; depth < 32 && at != classes.end() && at->second; ++depth) {
    const Class& cls = *at->second;
    for (const TsExprWithTypeArgs& i : cls.implements)
      if (const auto* id = i.expr->get_if<Ident>(); id && id->sym == protocol) return true;
    const auto* base = cls.super_class ? (*cls.super_class)->get_if<Ident>() : nullptr;
    if (!base) return false;
    at = classes.find(base->sym);
  }
  return false;
}

// A class whose base of the module conforms to a protocol already does through it: Swift
// refuses the conformance declared again, which is left out.
void drop_inherited_conformances(const absl::flat_hash_map<Atom, Class*>& classes, Class& cls) {
  const auto* base = cls.super_class ? (*cls.super_class)->get_if<Ident>() : nullptr;
  if (!base) return;
  std::erase_if(cls.implements, [&](const TsExprWithTypeArgs& i) {
    const auto* id = i.expr->get_if<Ident>();
    return id && !i.type_args && conforms(classes, base->sym, id->sym);
  });
}

}  // namespace

void declare_optional_requirements(Module& module, TruthTests& truth) {
  std::vector<Class*> classes;
  // The classes of the module's top level by name; none where a name is declared again.
  absl::flat_hash_map<Atom, Class*> named;
  bool based = false;
  for (ModuleItem& item : module.body) {
    const Decl* d = utils::item_decl(item);
    const auto* c = d ? d->get_if<ClassDecl>() : nullptr;
    if (!c) continue;
    auto* cls = const_cast<Class*>(c->class_.get());  // of `module`, which is ours to change
    auto [at, fresh] = named.emplace(c->ident.sym, cls);
    if (!fresh) at->second = nullptr;
    if (cls->implements.empty()) continue;
    if (cls->super_class) based = true;
    else if (!TruthTests::reads_json_as_declared(*cls)) classes.push_back(cls);
  }
  if (based)
    for (auto& [name, cls] : named)
      if (cls && cls->super_class && !cls->implements.empty()) drop_inherited_conformances(named, *cls);
  if (classes.empty()) return;
  // The interfaces of the module declared once, of no type parameters; none where declared again.
  absl::flat_hash_map<Atom, const TsInterfaceDecl*> interfaces;
  for (const ModuleItem& item : module.body) {
    const Decl* d = utils::item_decl(item);
    const auto* i = d ? d->get_if<Box<TsInterfaceDecl>>() : nullptr;
    if (!i) continue;
    auto [at, fresh] = interfaces.emplace((*i)->id.sym, i->get());
    if (!fresh || (*i)->type_params) at->second = nullptr;
  }
  for (Class* cls : classes) {
    for (const TsExprWithTypeArgs& implemented : cls->implements) {
      const auto* id = implemented.expr->get_if<Ident>();
      auto found = id && !implemented.type_args ? interfaces.find(id->sym) : interfaces.end();
      if (found == interfaces.end() || !found->second) continue;
      for (const TsInterfaceMember& m : found->second->body.body) {
        const auto* p = m.get_if<TsPropertySignature>();
        const auto* key = p ? p->key->get_if<Ident>() : nullptr;
        if (!key || !p->optional || p->computed || !p->type_ann || !p->params.empty() || p->type_params) continue;
        if (may_declare(*cls, key->sym)) continue;
        auto prop = Box<ClassProp>(ClassProp{});
        prop->key = PropKey(Ident{SourceSpan(), key->sym, false});
        prop->type_ann = Box<TsTypeAnn>(TsTypeAnn(**p->type_ann));
        prop->is_optional = true;
        if (is_boolean_keyword(*(*prop->type_ann)->type_ann)) prop->value = tk::null_expr(SourceSpan());
        truth.optional_member(*prop);
        cls->body.push_back(ClassMember(std::move(prop)));
      }
    }
  }
}

}  // namespace zek::swift
