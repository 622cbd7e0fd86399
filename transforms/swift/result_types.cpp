#include "transforms/swift/result_types.h"

#include <optional>
#include <utility>

#include <absl/container/flat_hash_map.h>

#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "utils/nested_stmts.h"
#include "utils/returned_types.h"
#include "utils/stmt_completion.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// `return void 0` gives the empty value, Swift's `return ()`: no value of the function's.
bool is_voided_literal(const Expr& e) {
  const auto* u = e.get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::Void && u->arg->is<Lit>();
}

// A switch with a default case that no break leaves and whose last case does not run past its
// end: control never runs past it (every case runs into the next, down to the last).
bool closed_switch(Stmt& s) {
  auto* sw = s.get_if<SwitchStmt>();
  if (!sw || sw->cases.empty() || utils::stmts_complete_normally(sw->cases.back().cons)) return false;
  bool has_default = false, breaks = false;
  for (SwitchCase& c : sw->cases) {
    has_default = has_default || !c.test;
    utils::for_each_nested_stmt(c.cons, false, [&](Stmt& inner) {
      if (const auto* b = inner.get_if<BreakStmt>(); b && !b->label) breaks = true;
    });
  }
  return has_default && !breaks;
}

// Whether control can run past the end of the body.
bool runs_off(List<Stmt>& body) {
  if (!body.empty() && closed_switch(body.back())) return false;
  return utils::stmts_complete_normally(body);
}

// The result `type` for `f`, whose body returns values: where the body gives nothing on some
// path it gives nil there, when the type is (or is made) optional.
void give(Function& f, utils::BodyReturns& facts, Box<TsType> type, bool may_make_optional) {
  const bool runs_off = swift::runs_off(f.body->stmts);
  if ((!facts.bare.empty() || runs_off) && (may_make_optional || type->is<TsOptionalType>())) {
    for (ReturnStmt* r : facts.bare) r->arg = tk::null_expr(SourceSpan());
    if (runs_off) f.body->stmts.push_back(tk::return_stmt(SourceSpan(), tk::null_expr(SourceSpan())));
    if (!type->is<TsOptionalType>()) type = Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(type)}));
  }
  f.return_type = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), std::move(type)});
}

bool needs_result_type(const Function& f) { return !f.return_type && f.body && !f.is_async && !f.is_generator; }

// `inherited`: the result a member of the same name declares where the function overrides or
// implements one, which an override must keep.
void give_result_type(Function& f, const TsTypeAnn* inherited = nullptr) {
  if (!needs_result_type(f)) return;
  utils::BodyReturns facts = utils::body_returns(*f.body, is_voided_literal);
  if (facts.returned.empty()) return;
  if (inherited) return give(f, facts, Box<TsType>(tk::clone(*inherited->type_ann)), false);
  auto type = utils::agreed_returned_type(facts, utils::param_pats(f.params));
  if (!type) return;
  give(f, facts, std::move(*type), true);
}

std::optional<Atom> method_name(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  if (const auto* s = key.get_if<Str>()) return s->value;
  return std::nullopt;
}

const Ident* plain_name(const Expr& e) { return e.get_if<Ident>(); }

// The module's top-level classes and interfaces by name: a method overriding one of a base
// class, or implementing one of an interface, takes the result that one has.
class Hierarchy {
 public:
  explicit Hierarchy(Module& m) {
    for (ModuleItem& item : m.body) {
      Decl* d = nullptr;
      if (auto* s = item.get_if<Stmt>()) d = s->get_if<Decl>();
      else if (auto* md = item.get_if<ModuleDecl>(); md && md->is<ExportDecl>()) d = &md->as<ExportDecl>().decl;
      if (!d) continue;
      if (auto* c = d->get_if<ClassDecl>()) classes_.emplace(c->ident.sym, c->class_.get());
      else if (auto* i = d->get_if<Box<TsInterfaceDecl>>()) interfaces_.emplace((*i)->id.sym, i->get());
    }
  }

  // Types the method `m` of class `c`: from the member it overrides or implements, else from
  // what it returns.
  void type_method(Class& c, ClassMethod& m, unsigned depth = 0) {
    if (m.kind != MethodKind::Method || !needs_result_type(*m.function)) return;
    // A search from the top looks for one name and staticness all the way up.
    if (depth == 0) classes_found_.clear(), interfaces_found_.clear();
    const auto name = method_name(m.key);
    const TsTypeAnn* inherited = name ? inherited_result(c, *name, m.is_static, depth) : nullptr;
    give_result_type(*m.function, inherited);
  }

 private:
  // What the search finds above a class (an interface) at a depth is found once per search from
  // the top: it asks again for each base method it types and each one it could not, which would
  // double the work at every class of a long line of bases, and of a line that comes round to
  // itself. Asked again, the search would find the same: what it types on its way lies above.
  const TsTypeAnn* inherited_result(const Class& c, Atom name, bool is_static, unsigned depth) {
    if (depth > 64) return nullptr;
    const std::pair<const Class*, unsigned> key(&c, depth);
    if (auto it = classes_found_.find(key); it != classes_found_.end()) return it->second;
    const TsTypeAnn* found = search_bases(c, name, is_static, depth);
    classes_found_[key] = found;
    return found;
  }

  const TsTypeAnn* search_bases(const Class& c, Atom name, bool is_static, unsigned depth) {
    if (c.super_class)
      if (const Ident* base = plain_name(**c.super_class))
        if (auto it = classes_.find(base->sym); it != classes_.end()) {
          Class& b = *it->second;
          for (ClassMember& member : b.body) {
            auto* bm = member.get_if<ClassMethod>();
            if (!bm || bm->kind != MethodKind::Method || bm->is_static != is_static || method_name(bm->key) != name)
              continue;
            type_method(b, *bm, depth + 1);
            if (bm->function->return_type) return bm->function->return_type->get();
          }
          if (const TsTypeAnn* up = inherited_result(b, name, is_static, depth + 1)) return up;
        }
    if (is_static) return nullptr;
    for (const TsExprWithTypeArgs& i : c.implements)
      if (const Ident* iface = plain_name(*i.expr))
        if (const TsTypeAnn* t = interface_result(iface->sym, name, depth + 1)) return t;
    return nullptr;
  }

  const TsTypeAnn* interface_result(Atom iface, Atom name, unsigned depth) {
    auto it = interfaces_.find(iface);
    if (depth > 64 || it == interfaces_.end()) return nullptr;
    const std::pair<const TsInterfaceDecl*, unsigned> key(it->second, depth);
    if (auto f = interfaces_found_.find(key); f != interfaces_found_.end()) return f->second;
    const TsTypeAnn* found = search_interface(*it->second, name, depth);
    interfaces_found_[key] = found;
    return found;
  }

  const TsTypeAnn* search_interface(const TsInterfaceDecl& d, Atom name, unsigned depth) {
    for (const TsInterfaceMember& member : d.body.body) {
      const auto* sig = member.get_if<TsMethodSignature>();
      const Ident* key = sig ? plain_name(*sig->key) : nullptr;
      if (key && key->sym == name && sig->type_ann) return sig->type_ann->get();
    }
    for (const TsExprWithTypeArgs& e : d.extends)
      if (const Ident* up = plain_name(*e.expr))
        if (const TsTypeAnn* t = interface_result(up->sym, name, depth + 1)) return t;
    return nullptr;
  }

  absl::flat_hash_map<Atom, Class*> classes_;
  absl::flat_hash_map<Atom, const TsInterfaceDecl*> interfaces_;
  absl::flat_hash_map<std::pair<const Class*, unsigned>, const TsTypeAnn*> classes_found_;
  absl::flat_hash_map<std::pair<const TsInterfaceDecl*, unsigned>, const TsTypeAnn*> interfaces_found_;
};

// The functions Swift declares with `func`: declarations, methods and a default-exported
// function, found through statements (at any depth of blocks, branches, loops and cases, in
// the bodies of functions, methods and closures bound to names) without walking expressions.
class ResultTypes {
 public:
  explicit ResultTypes(Hierarchy& hierarchy) : hierarchy_(hierarchy) {}

  void item(ModuleItem& item) {
    if (auto* s = item.get_if<Stmt>()) return stmt(*s);
    auto& d = item.as<ModuleDecl>();
    if (auto* e = d.get_if<ExportDecl>()) return decl(e->decl);
    if (auto* e = d.get_if<ExportDefaultDecl>()) {
      if (auto* f = e->decl.get_if<FnExpr>()) function(*f->function);
      else if (auto* c = e->decl.get_if<ClassExpr>()) klass(*c->class_);
    }
  }

 private:
  void stmt(Stmt& s) {
    utils::for_each_nested_stmt(s, true, [&](Stmt& inner) {
      if (auto* d = inner.get_if<Decl>()) decl(*d);
    });
  }
  void stmts(List<Stmt>& list) {
    utils::for_each_nested_stmt(list, true, [&](Stmt& inner) {
      if (auto* d = inner.get_if<Decl>()) decl(*d);
    });
  }
  void function(Function& f) {
    give_result_type(f);
    if (f.body) stmts(f.body->stmts);
  }
  void decl(Decl& d) {
    if (auto* f = d.get_if<FnDecl>()) return function(*f->function);
    if (auto* c = d.get_if<ClassDecl>()) return klass(*c->class_);
    if (auto* v = d.get_if<Box<VarDecl>>())
      for (VarDeclarator& decl : (*v)->decls)
        if (decl.init) value(**decl.init);
  }
  // A closure or class bound to a name: what it declares inside.
  void value(Expr& e) {
    if (auto* c = e.get_if<ClassExpr>()) return klass(*c->class_);
    if (auto* f = e.get_if<FnExpr>()) {
      if (f->function->body) stmts(f->function->body->stmts);
    } else if (auto* a = e.get_if<ArrowExpr>()) {
      if (auto* b = a->body->get_if<BlockStmt>()) stmts(b->stmts);
    }
  }
  void klass(Class& c) {
    for (ClassMember& member : c.body) {
      if (auto* m = member.get_if<ClassMethod>()) {
        hierarchy_.type_method(c, *m);
        if (m->function->body) stmts(m->function->body->stmts);
      } else if (auto* k = member.get_if<Constructor>()) {
        if (k->body) stmts(k->body->stmts);
      }
    }
  }

  Hierarchy& hierarchy_;
};

}  // namespace

void give_result_types(Module& module, const std::vector<char>& walk) {
  Hierarchy hierarchy(module);
  ResultTypes pass(hierarchy);
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) pass.item(module.body[i]);
}

}  // namespace zek::swift
