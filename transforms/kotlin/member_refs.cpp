#include "transforms/kotlin/member_refs.h"

#include <optional>
#include <utility>

namespace zek::kotlin {

using namespace zek::ast;

namespace {

std::optional<Atom> key_atom(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  if (const auto* s = key.get_if<Str>()) return s->value;
  return std::nullopt;
}

std::optional<Atom> sig_key_atom(const Expr& key, bool computed) {
  if (computed) return std::nullopt;
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  const auto* lit = key.get_if<Lit>();
  if (const auto* s = lit ? lit->get_if<Str>() : nullptr) return s->value;
  return std::nullopt;
}

const Decl* item_decl(const ModuleItem& item) {
  if (const auto* s = item.get_if<Stmt>()) return s->get_if<Decl>();
  if (const auto* md = item.get_if<ModuleDecl>()) {
    if (const auto* e = md->get_if<ExportDecl>()) return &e->decl;
  }
  return nullptr;
}

// The member of `callee` an optional call calls, when it names one (`o.m`, `o?.m`).
const Ident* called_member(const Expr& callee) {
  const MemberExpr* m = callee.get_if<MemberExpr>();
  if (const auto* chain = callee.get_if<OptChainExpr>()) m = chain->base->get_if<MemberExpr>();
  return m ? m->prop.get_if<Ident>() : nullptr;
}

}  // namespace

ModuleMemberNames::ModuleMemberNames(const Module& module) {
  for (const auto& item : module.body) {
    const Decl* decl = item_decl(item);
    if (!decl) continue;
    if (const auto* c = decl->get_if<ClassDecl>()) {
      for (const auto& member : c->class_->body) {
        if (const auto* m = member.get_if<ClassMethod>()) {
          auto key = key_atom(m->key);
          if (!key) continue;
          if (m->kind == MethodKind::Method) methods.insert(*key);
          else properties.insert(*key);
        } else if (const auto* p = member.get_if<ClassProp>()) {
          if (auto key = key_atom(p->key)) properties.insert(*key);
        }
      }
    } else if (const auto* boxed = decl->get_if<Box<TsInterfaceDecl>>()) {
      for (const auto& member : (*boxed)->body.body) {
        if (const auto* m = member.get_if<TsMethodSignature>()) {
          if (auto key = sig_key_atom(*m->key, m->computed)) methods.insert(*key);
        } else if (const auto* p = member.get_if<TsPropertySignature>()) {
          if (auto key = sig_key_atom(*p->key, p->computed)) properties.insert(*key);
        } else if (const auto* g = member.get_if<TsGetterSignature>()) {
          if (auto key = sig_key_atom(*g->key, g->computed)) properties.insert(*key);
        } else if (const auto* s = member.get_if<TsSetterSignature>()) {
          if (auto key = sig_key_atom(*s->key, s->computed)) properties.insert(*key);
        }
      }
    }
  }
}

namespace {

// Whether the class declares a member (a method, accessor or property) named `name`.
bool declares_member(const Class& n, const Atom& name) {
  for (const auto& member : n.body) {
    std::optional<Atom> key;
    if (const auto* m = member.get_if<ClassMethod>()) key = key_atom(m->key);
    else if (const auto* p = member.get_if<ClassProp>()) key = key_atom(p->key);
    if (key == name) return true;
  }
  return false;
}

}  // namespace

void rewrite_member_ref(Expr& e, const ModuleMemberNames& module, const Class* enclosing) {
  if (auto* chain = e.get_if<OptChainExpr>()) {
    auto* call = chain->base->get_if<OptCall>();
    const Ident* member = call ? called_member(*call->callee) : nullptr;
    if (!member || !module.methods.contains(member->sym) || module.properties.contains(member->sym)) return;
    OptCall taken = std::move(*call);
    e = Expr(CallExpr{taken.span, CallTarget(std::move(taken.callee)), std::move(taken.args), std::move(taken.type_args)});
    return;
  }
  auto* m = e.get_if<MemberExpr>();
  if (!m || !enclosing || !m->obj->is<ThisExpr>()) return;
  auto* computed = m->prop.get_if<ComputedPropName>();
  const auto* lit = computed ? computed->expr->get_if<Lit>() : nullptr;
  const auto* key = lit ? lit->get_if<Str>() : nullptr;
  if (!key || !declares_member(*enclosing, key->value)) return;
  m->prop = MemberKey(Ident{key->span, key->value, false});
}

Diagnostic destructuring_refused(const ArrayPat& n) {
  return Diagnostic::error("an array destructuring pattern cannot be written as Kotlin; bind its elements one by one")
      .with_span(n.span);
}

Diagnostic destructuring_refused(const ObjectPat& n) {
  return Diagnostic::error("an object destructuring pattern cannot be written as Kotlin; bind its members one by one")
      .with_span(n.span);
}

std::vector<Diagnostic> rewrite_member_refs(Module& module) {
  MemberRefRewriter pass(module);
  visit::visit_mut_with(module, pass);
  return std::move(pass.errors);
}

}  // namespace zek::kotlin
