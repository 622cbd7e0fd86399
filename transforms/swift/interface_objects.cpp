#include "transforms/swift/interface_objects.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <fmt/format.h>

#include "ast/equality.h"
#include "transforms/swift/value_names.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::swift {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

// The object the object-literal lowering makes for a literal typed by an interface: an
// anonymous class spanning the literal that implements the interface alone, named at no
// place of the source.
const TsExprWithTypeArgs* made_interface(const ClassExpr& c) {
  const Class& cls = *c.class_;
  if (c.ident || cls.super_class || cls.implements.size() != 1) return nullptr;
  const TsExprWithTypeArgs& i = cls.implements[0];
  const auto* id = i.expr->get_if<Ident>();
  if (!id || id->span != SourceSpan() || i.span != cls.span) return nullptr;
  return &i;
}

// Every name the module writes, so that a class name made here clashes with none.
class NamesInUse final : public visit::Visit {
 public:
  absl::flat_hash_set<Atom> names;
  void visit_ident(const Ident& n) override { names.insert(n.sym); }
};

// The type names a type (or a method, its types included) refers to.
class TypeNames final : public visit::Visit {
 public:
  std::vector<const Ident*> refs;
  void visit_ts_type_ref(const TsTypeRef& n) override {
    if (const auto* id = n.type_name.get_if<Ident>()) refs.push_back(id);
    visit::visit_children_with(n, *this);
  }
};

std::optional<Atom> key_name(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  if (const auto* s = key.get_if<Str>()) return s->value;
  return std::nullopt;
}

// The type a property of no declared type takes from a literal value.
std::optional<TsKeywordKind> literal_type(const Expr& value) {
  const auto* lit = value.get_if<Lit>();
  if (!lit) return std::nullopt;
  if (lit->is<Str>()) return TsKeywordKind::TsStringKeyword;
  if (lit->is<Bool>()) return TsKeywordKind::TsBooleanKeyword;
  if (lit->is<Number>()) return TsKeywordKind::TsNumberKeyword;
  return std::nullopt;
}

// The member's type the object-literal lowering moved from a property holding an array literal
// into a cast of the array (a cast at no place of the source): the type the interface gives it.
const TsType* moved_member_type(const Expr& value) {
  const auto* as = value.get_if<TsAsExpr>();
  if (!as || as->span != SourceSpan() || !as->expr->is<ArrayLit>()) return nullptr;
  return &*as->type_ann;
}

class InterfaceObjects final : public visit::SkipTypes<visit::VisitMut> {
 public:
  std::vector<Diagnostic> errors;

  explicit InterfaceObjects(const Module& m) : module_(m) {
    for (const auto& item : m.body) {
      const Decl* decl = nullptr;
      if (const auto* st = item.get_if<Stmt>()) decl = st->get_if<Decl>();
      if (const auto* md = item.get_if<ModuleDecl>())
        if (const auto* e = md->get_if<ExportDecl>()) decl = &e->decl;
      if (const auto* i = decl ? decl->get_if<Box<TsInterfaceDecl>>() : nullptr) interfaces_[(*i)->id.sym].push_back(i->get());
    }
  }

  // The items are walked first, the classes made put before their items afterwards: the names
  // of every item are read when the first class is named.
  void run(List<ModuleItem>& items, const std::vector<char>& walk) {
    std::vector<std::pair<size_t, List<ModuleItem>>> before;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i < walk.size() && !walk[i]) continue;
      visit::visit_mut_with(items[i], *this);
      made_types_.clear();
      if (!made_.empty()) before.emplace_back(i, std::exchange(made_, {}));
    }
    if (before.empty()) return;
    List<ModuleItem> out;
    out.reserve(items.size() + before.size());
    size_t next = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      if (next < before.size() && before[next].first == i) {
        for (auto& made : before[next].second) out.push_back(std::move(made));
        ++next;
      }
      out.push_back(std::move(items[i]));
    }
    items = std::move(out);
  }

  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, ClassExpr>();
  void leave_expr(Expr& e) override {
    auto* c = e.get_if<ClassExpr>();
    if (!c) return;
    const TsExprWithTypeArgs* iface = made_interface(*c);
    if (!iface) {
      refuse("a class expression used as a value cannot be written as Swift; declare the class", c->class_->span);
      return;
    }
    declare(e, *c, *iface);
  }

  // A binding of a class expression alone is a declaration of that class under the binding's
  // name (its own name goes where nothing in the class reads it).
  static constexpr std::uint64_t kEnterStmtKinds = visit::kinds_of<Stmt, Decl>();
  void enter_stmt(Stmt& s) override {
    auto* decl = s.get_if<Decl>();
    auto* v = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
    if (!v || (*v)->decls.size() != 1) return;
    VarDeclarator& d = (*v)->decls[0];
    const auto* name = d.name.get_if<BindingIdent>();
    auto* c = d.init ? (*d.init)->get_if<ClassExpr>() : nullptr;
    if (!name || !c || made_interface(*c)) return;
    if (c->ident && c->ident->sym != name->id.sym) {
      ReadNames reads;
      visit::visit_with(*c->class_, reads);
      for (const Ident* r : reads.read)
        if (r->sym == c->ident->sym) return;
    }
    Ident id = name->id;
    Box<Class> cls = std::move(c->class_);
    s = Stmt(Decl(ClassDecl{std::move(id), false, std::move(cls)}));
  }

  // A class property whose value is a class expression declares a nested class.
  void visit_mut_class_prop(ClassProp& n) override {
    if (n.value && (*n.value)->is<ClassExpr>()) {
      visit::visit_mut_children_with(*(*n.value)->as<ClassExpr>().class_, *this);
      return;
    }
    visit::visit_mut_children_with(n, *this);
    if (n.value) type_binding(n.type_ann, **n.value);
  }
  void visit_mut_var_declarator(VarDeclarator& n) override {
    visit::visit_mut_children_with(n, *this);
    if (auto* b = n.name.get_if<BindingIdent>(); b && n.init) type_binding(b->type_ann, **n.init);
  }

  // The code around a literal: what it binds and the type parameters it declares.
  void visit_mut_function(Function& n) override {
    Around in(around_, Scope{.function = &n, .type_params = n.type_params ? n.type_params->get() : nullptr});
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_arrow_expr(ArrowExpr& n) override {
    Around in(around_, Scope{.arrow = &n, .type_params = n.type_params ? n.type_params->get() : nullptr});
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_constructor(Constructor& n) override {
    Around in(around_, Scope{.init = &n});
    visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_class(Class& n) override {
    Around in(around_, Scope{.type_params = n.type_params ? n.type_params->get() : nullptr});
    visit::visit_mut_children_with(n, *this);
  }

 private:
  // One function, closure or initialiser around the literal, or a class (its type parameters).
  struct Scope {
    const Function* function = nullptr;
    const ArrowExpr* arrow = nullptr;
    const Constructor* init = nullptr;
    const TsTypeParamDecl* type_params = nullptr;
  };
  struct Around {
    Around(std::vector<Scope>& stack, Scope s) : stack(stack) { stack.push_back(s); }
    ~Around() { stack.pop_back(); }
    std::vector<Scope>& stack;
  };

  void refuse(std::string message, SourceSpan span) {
    errors.push_back(Diagnostic::error(std::move(message)).with_span(span));
  }

  // A type parameter of the code around the literal that `node` names, if any.
  template <class Node>
  const Ident* names_type_param(const Node& node) const {
    TypeNames types;
    visit::visit_with(node, types);
    for (const Ident* ref : types.refs)
      for (const Scope& s : around_) {
        if (!s.type_params) continue;
        for (const auto& p : s.type_params->params)
          if (p.name.sym == ref->sym) return ref;
      }
    return nullptr;
  }

  // The bindings of the code around the literal.
  absl::flat_hash_set<Atom> locals_around() const {
    BoundNames bound;
    for (const Scope& s : around_) {
      if (s.function) visit::visit_with(*s.function, bound);
      if (s.arrow) visit::visit_with(*s.arrow, bound);
      if (s.init) visit::visit_with(*s.init, bound);
    }
    return std::move(bound.names);
  }

  Atom class_name(std::string_view base) {
    if (!names_) {
      NamesInUse in_use;
      visit::visit_with(module_, in_use);
      names_ = std::move(in_use.names);
    }
    std::string name = std::string(base) + "Object";
    for (size_t n = 1; names_->contains(Atom(name)); ++n) name = std::string(base) + "Object" + std::to_string(n);
    Atom made(name);
    names_->insert(made);
    return made;
  }

  void declare(Expr& slot, ClassExpr& c, const TsExprWithTypeArgs& iface) {
    Class& cls = *c.class_;
    const std::string_view iface_name = iface.expr->as<Ident>().sym.str();
    const SourceSpan at = cls.span;
    bool ok = true;
    std::optional<absl::flat_hash_set<Atom>> locals;
    List<ExprOrSpread> values;
    List<CtorParam> params;
    List<Stmt> sets;
    for (auto& m : cls.body) {
      // A method entry of the literal, of no property type: a method of the class.
      if (auto* p = m.get_if<ClassProp>(); p && !p->type_ann && p->value && (*p->value)->is<FnExpr>()) {
        ClassMethod method;
        method.span = p->span;
        method.key = std::move(p->key);
        method.function = std::move((*p->value)->as<FnExpr>().function);
        method.kind = MethodKind::Method;
        m = ClassMember(std::move(method));
      }
      if (auto* p = m.get_if<ClassProp>()) {
        p->is_override = false;
        const std::optional<Atom> name = key_name(p->key);
        if (!p->type_ann && p->value) {
          if (auto kind = literal_type(**p->value))
            p->type_ann = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), *kind}))});
          else if (const TsType* moved = moved_member_type(**p->value))
            p->type_ann = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(tk::clone(*moved))});
        }
        if (!p->type_ann || !name) {
          refuse(fmt::format("a property of an object typed by the interface `{}` that the interface does not type "
                             "cannot be written as Swift; give the property its type in the interface",
                             iface_name),
                 p->span);
          ok = false;
          continue;
        }
        if (const Ident* t = names_type_param(**p->type_ann)) {
          refuse(fmt::format("an object typed by the interface `{}` whose property `{}` has the type parameter `{}` of "
                             "the code around it cannot be written as Swift",
                             iface_name, name->str(), t->sym.str()),
                 p->span);
          ok = false;
          continue;
        }
        if (!p->value) continue;
        // The value is evaluated where the literal stood; the initialiser stores it.
        values.push_back(ExprOrSpread{std::nullopt, std::move(*p->value)});
        p->value.reset();
        const Ident param = tk::ident({.span = SourceSpan(), .name = *name});
        Param q{SourceSpan(), {}, Pat(BindingIdent{param, *p->type_ann})};
        // A closure the object keeps escapes its initialiser (an optional one always does).
        if ((*p->type_ann)->type_ann->is<TsFnOrConstructorType>())
          q.decorators.push_back(Decorator{SourceSpan(), tk::ident_expr({.span = SourceSpan(), .name = Atom("escaping")})});
        params.push_back(CtorParam(std::move(q)));
        sets.push_back(tk::expr_stmt(
            SourceSpan(), tk::assign({.span = SourceSpan(),
                                      .op = AssignOperator::Assign,
                                      .left = tk::member({.span = SourceSpan(), .obj = tk::this_expr(SourceSpan()), .prop = *name}),
                                      .right = tk::ident_expr({.span = SourceSpan(), .name = *name})})));
        continue;
      }
      if (auto* method = m.get_if<ClassMethod>()) {
        method->is_override = false;
        take_signature_types(iface.expr->as<Ident>().sym, *method);
        const std::string_view name = method->key.is<Ident>() ? method->key.as<Ident>().sym.str() : "";
        if (const Ident* t = names_type_param(*method->function)) {
          refuse(fmt::format("an object typed by the interface `{}` whose method `{}` names the type parameter `{}` of "
                             "the code around it cannot be written as Swift",
                             iface_name, name, t->sym.str()),
                 method->span);
          ok = false;
          continue;
        }
        if (around_.empty()) continue;
        if (!locals) locals = locals_around();
        ReadNames reads;
        visit::visit_with(*method->function, reads);
        if (reads.read.empty()) continue;
        BoundNames own;
        visit::visit_with(*method->function, own);
        for (const Ident* r : reads.read) {
          if (own.names.contains(r->sym) || !locals->contains(r->sym)) continue;
          refuse(fmt::format("a method of an object typed by the interface `{}` that reads `{}` of the code around it "
                             "cannot be written as Swift: the object is a class declared at the file's top level",
                             iface_name, r->sym.str()),
                 r->span);
          ok = false;
          break;
        }
      }
    }
    if (!ok) return;
    if (!params.empty()) {
      Constructor init;
      init.span = SourceSpan();
      init.key = PropKey(tk::ident({.span = SourceSpan(), .name = Atom("constructor")}));
      init.params = std::move(params);
      init.body = tk::block(SourceSpan(), std::move(sets));
      // After the stored properties it sets.
      size_t after = 0;
      for (size_t i = 0; i < cls.body.size(); ++i)
        if (cls.body[i].is<ClassProp>()) after = i + 1;
      cls.body.insert(cls.body.begin() + static_cast<std::ptrdiff_t>(after), ClassMember(std::move(init)));
    }
    // Literals of one shape share their class.
    std::optional<Atom> name;
    for (const auto& [made_name, made_class] : made_classes_)
      if (ast::equals_ignoring_spans(made_class, cls)) name = made_name;
    if (!name) {
      name = class_name(iface_name);
      made_classes_.emplace_back(*name, cls);
      made_.push_back(tk::item(Stmt(Decl(ClassDecl{tk::ident({.span = SourceSpan(), .name = *name}), false,
                                                   std::move(c.class_)}))));
    }
    TsType iface_type(TsTypeRef{SourceSpan(), TsEntityName(tk::ident({.span = SourceSpan(), .name = iface.expr->as<Ident>().sym})),
                                iface.type_args});
    slot = std::move(*tk::new_expr({.span = at, .callee = tk::ident_expr({.span = at, .name = *name}), .args = std::move(values)}));
    made_types_.insert_or_assign(&slot, std::move(iface_type));
  }

  // A binding or property of no type written that holds an object made here is of the
  // interface's type, as the literal's was, not of the class made for it.
  void type_binding(Opt<Box<TsTypeAnn>>& type_ann, const Expr& value) {
    if (type_ann || made_types_.empty()) return;
    const Expr* v = &utils::without_parens(value);
    auto found = made_types_.find(v);
    if (found == made_types_.end()) return;
    type_ann = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(found->second))});
    made_types_.erase(found);
  }

  // The signature of the method `key` the interface `name` (or one it extends) declares.
  const TsMethodSignature* method_signature(Atom name, Atom key, std::vector<Atom>& seen) const {
    if (std::ranges::find(seen, name) != seen.end()) return nullptr;
    seen.push_back(name);
    auto found = interfaces_.find(name);
    if (found == interfaces_.end()) return nullptr;
    for (const TsInterfaceDecl* i : found->second) {
      for (const auto& m : i->body.body) {
        const auto* sig = m.get_if<TsMethodSignature>();
        const auto* id = sig && !sig->computed ? sig->key->get_if<Ident>() : nullptr;
        if (id && id->sym == key) return sig;
      }
      for (const auto& base : i->extends)
        if (const auto* b = base.expr->get_if<Ident>(); b && !base.type_args)
          if (const auto* sig = method_signature(b->sym, key, seen)) return sig;
    }
    return nullptr;
  }

  // A method of the literal takes the types it leaves out from the interface's signature, as
  // Swift matches a protocol's requirement by its whole signature.
  void take_signature_types(Atom iface, ClassMethod& method) const {
    const auto* key = method.key.get_if<Ident>();
    auto found = interfaces_.find(iface);
    if (!key || found == interfaces_.end()) return;
    for (const TsInterfaceDecl* i : found->second)
      if (i->type_params) return;
    std::vector<Atom> seen;
    const TsMethodSignature* sig = method_signature(iface, key->sym, seen);
    if (!sig || sig->type_params) return;
    Function& f = *method.function;
    if (!f.return_type && sig->type_ann) f.return_type = *sig->type_ann;
    for (size_t i = 0; i < f.params.size() && i < sig->params.size(); ++i) {
      auto* mine = f.params[i].pat.get_if<BindingIdent>();
      const auto* theirs = sig->params[i].get_if<BindingIdent>();
      if (mine && theirs && !mine->type_ann && theirs->type_ann) mine->type_ann = *theirs->type_ann;
    }
  }

  const Module& module_;
  // Every name the module writes, read when the first class is named.
  std::optional<absl::flat_hash_set<Atom>> names_;
  absl::flat_hash_map<Atom, std::vector<const TsInterfaceDecl*>> interfaces_;
  // The classes made so far, by name, and the interface type of each object made, by its slot.
  std::vector<std::pair<Atom, Class>> made_classes_;
  absl::flat_hash_map<const Expr*, TsType> made_types_;
  std::vector<Scope> around_;
  List<ModuleItem> made_;
};

}  // namespace

std::vector<Diagnostic> declare_interface_objects(Module& module, const std::vector<char>& walk) {
  InterfaceObjects pass(module);
  pass.run(module.body, walk);
  return std::move(pass.errors);
}

}  // namespace zek::swift
