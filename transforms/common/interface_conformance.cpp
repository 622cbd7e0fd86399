#include "transforms/common/interface_conformance.h"

#include <algorithm>
#include <utility>

#include "ast/span.h"
#include "transforms/common/type_args.h"
#include "transforms/common/type_queries.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/class_items.h"
#include "utils/prop_names.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

TsInterfaceDecl* item_interface(ModuleItem& item) {
  Decl* decl = nullptr;
  if (auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  if (auto* md = item.get_if<ModuleDecl>()) {
    if (auto* e = md->get_if<ExportDecl>()) decl = &e->decl;
    if (auto* dd = md->get_if<ExportDefaultDecl>()) {
      if (auto* i = dd->decl.get_if<Box<TsInterfaceDecl>>()) return i->get();
    }
  }
  auto* i = decl ? decl->get_if<Box<TsInterfaceDecl>>() : nullptr;
  return i ? i->get() : nullptr;
}

// The name and parameters of a property or method signature keyed by a plain identifier.
struct SignatureView {
  const Ident* name;
  const List<TsFnTypeParam>* params;
  bool* is_override;
};

std::optional<SignatureView> signature_of(TsInterfaceMember& m) {
  auto view = [](auto& sig) -> std::optional<SignatureView> {
    const auto* id = sig.key->template get_if<Ident>();
    if (!id || sig.computed) return std::nullopt;
    return SignatureView{id, &sig.params, &sig.is_override};
  };
  if (auto* p = m.get_if<TsPropertySignature>()) return view(*p);
  if (auto* p = m.get_if<TsMethodSignature>()) return view(*p);
  return std::nullopt;
}

bool is_union_type_object(const TsTypeAnn& ann) {
  auto ref = find_type_ref(*ann.type_ann, false);
  const auto* id = ref ? ref->as<TsTypeRef>().type_name.get_if<Ident>() : nullptr;
  return id && id->sym.str() == "ZEKUnionTypeObject";
}

// The name an accessor signature declares: the Kotlin printer writes it as a property, which
// an implementing class must override like any other.
const Ident* accessor_signature_name(const TsInterfaceMember& m) {
  auto name = [](const auto& sig) -> const Ident* { return sig.computed ? nullptr : sig.key->template get_if<Ident>(); };
  if (const auto* g = m.get_if<TsGetterSignature>()) return name(*g);
  if (const auto* s = m.get_if<TsSetterSignature>()) return name(*s);
  return nullptr;
}

InterfaceMemberTable member_table(TsInterfaceDecl& decl) {
  InterfaceMemberTable table;
  for (auto& member : decl.body.body) {
    if (const Ident* accessor = accessor_signature_name(member)) {
      table.try_emplace(accessor->sym);
      continue;
    }
    auto sig = signature_of(member);
    if (!sig) continue;
    std::vector<uint32_t> positions;
    for (uint32_t i = 0; i < sig->params->size(); ++i) {
      const auto* id = (*sig->params)[i].get_if<BindingIdent>();
      if (id && id->type_ann && is_union_type_object(**id->type_ann)) positions.push_back(i);
    }
    table[sig->name->sym] = std::move(positions);
  }
  return table;
}

const Ident* plain_ident(const Expr& e) { return e.get_if<Ident>(); }

const Ident* prop_key_ident(const PropKey& k) { return k.get_if<Ident>(); }

// T, without parentheses, is T? or a union with null among its members.
bool allows_null(const TsType& t) {
  const TsType* cur = &t;
  while (const auto* p = cur->get_if<TsParenthesizedType>()) cur = p->type_ann.get();
  if (cur->is<TsOptionalType>()) return true;
  const auto* ui = cur->get_if<TsUnionOrIntersectionType>();
  const auto* un = ui ? ui->get_if<TsUnionType>() : nullptr;
  if (!un) return false;
  for (const auto& m : un->types)
    if (ts_keyword_kind_of(*m) == TsKeywordKind::TsNullKeyword) return true;
  return false;
}

// The class an item declares, with its name.
std::pair<const Ident*, Class*> item_class(ModuleItem& item) {
  Decl* decl = nullptr;
  if (auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  if (auto* md = item.get_if<ModuleDecl>()) {
    if (auto* e = md->get_if<ExportDecl>()) decl = &e->decl;
    if (auto* dd = md->get_if<ExportDefaultDecl>()) {
      if (auto* c = dd->decl.get_if<ClassExpr>(); c && c->ident) return {&*c->ident, c->class_.get()};
    }
  }
  auto* c = decl ? decl->get_if<ClassDecl>() : nullptr;
  return c ? std::pair<const Ident*, Class*>{&c->ident, c->class_.get()} : std::pair<const Ident*, Class*>{};
}

// What the first `count` members of `c` declare (see ClassMemberInfo).
ClassMemberInfo class_info(const Class& c, size_t count) {
  ClassMemberInfo info;
  if (c.super_class) {
    if (const Ident* base = utils::heritage_name(**c.super_class)) info.base = base->sym;
  }
  for (const auto& impl : c.implements)
    if (const Ident* name = plain_ident(*impl.expr)) info.interfaces.push_back(name->sym);
  for (size_t i = 0; i < count && i < c.body.size(); ++i) {
    const ClassMember& member = c.body[i];
    if (const auto* m = member.get_if<ClassMethod>()) {
      const auto key = utils::prop_key_name(m->key);
      if (!key || m->is_static || m->accessibility == AccessModifier::Private) continue;
      int arity = m->kind == MethodKind::Method ? static_cast<int>(m->function->params.size()) : -1;
      info.members.try_emplace(*key, arity);
    } else if (const auto* p = member.get_if<ClassProp>()) {
      const auto key = utils::prop_key_name(p->key);
      if (key && !p->is_static && p->accessibility != AccessModifier::Private) info.members.try_emplace(*key, -1);
    }
  }
  return info;
}

}  // namespace

void ErrorCodeDeclRewriter::run(List<ModuleItem>& items) {
  if (!swift_ && interfaces.empty()) {
    // Interned once per process.
    static const Atom error_interface("IKivError"), error_code("errCode");
    interfaces[error_interface][error_code] = {};
  }
  std::vector<std::pair<Atom, std::vector<Atom>>> extended;  // interface -> the interfaces it extends
  for (auto& item : items) {
    TsInterfaceDecl* decl = item_interface(item);
    if (!decl) continue;
    InterfaceMemberTable table = member_table(*decl);
    if (!swift_) {
      InterfaceOptionals& opt = optionals[decl->id.sym];
      if (decl->type_params)
        for (const auto& tp : (*decl->type_params)->params) opt.type_params.push_back(tp.name.sym);
      for (const auto& ext : decl->extends)
        if (const Ident* base = plain_ident(*ext.expr)) opt.bases.emplace_back(base->sym, toolkit::clone(ext.type_args));
      for (const auto& member : decl->body.body) {
        const auto* p = member.get_if<TsPropertySignature>();
        const Ident* key = p && p->optional && !p->computed ? p->key->get_if<Ident>() : nullptr;
        if (key) opt.props.emplace_back(key->sym, toolkit::clone(p->type_ann));
      }
      std::vector<Atom> bases;
      for (const auto& ext : decl->extends)
        if (const Ident* base = plain_ident(*ext.expr)) bases.push_back(base->sym);
      if (!bases.empty()) extended.emplace_back(decl->id.sym, std::move(bases));
    }
    if (!table.empty()) interfaces[decl->id.sym] = std::move(table);
  }
  if (!swift_) {
    // An interface declares what the interfaces it extends declare too: a class implementing
    // it overrides those members as well. Repeated until nothing is added, so chains of any
    // order in the module are followed (and cycles end).
    for (bool grew = true; grew;) {
      grew = false;
      for (const auto& [name, bases] : extended) {
        for (const Atom& base : bases) {
          auto from = interfaces.find(base);
          if (from == interfaces.end() || base == name) continue;
          InterfaceMemberTable inherited = from->second;
          InterfaceMemberTable& table = interfaces[name];
          for (auto& [member, positions] : inherited) grew |= table.try_emplace(member, std::move(positions)).second;
        }
      }
    }
  }
  items_ = &items;
  classes_.reset();
  grown_.clear();
  walk_items(items);
  items_ = nullptr;
}

const ClassTable& ErrorCodeDeclRewriter::classes() {
  if (classes_) return *classes_;
  classes_.emplace();
  if (!items_) return *classes_;
  for (auto& item : *items_) {
    auto [name, cls] = item_class(item);
    if (!name) continue;
    auto grown = grown_.find(cls);
    const size_t count = grown != grown_.end() ? grown->second : cls->body.size();
    classes_->try_emplace(name->sym, class_info(*cls, count));
  }
  grown_.clear();
  return *classes_;
}

void ErrorCodeDeclRewriter::add_left_out_optionals(Class& n) {
  if (optionals.empty() || n.implements.empty()) return;
  // The names the class has already: its own members and those of its bases in the module.
  std::vector<Atom> have;
  for (const auto& member : n.body) {
    const PropKey* key = nullptr;
    if (const auto* m = member.get_if<ClassMethod>(); m && !m->is_static) key = &m->key;
    if (const auto* p = member.get_if<ClassProp>(); p && !p->is_static) key = &p->key;
    if (auto name = key ? utils::prop_key_name(*key) : std::nullopt) have.push_back(*name);
  }
  std::vector<Atom> seen_bases;
  std::optional<Atom> base;
  if (n.super_class) {
    if (const Ident* b = utils::heritage_name(**n.super_class)) base = b->sym;
  }
  while (base && std::ranges::find(seen_bases, *base) == seen_bases.end()) {
    seen_bases.push_back(*base);
    const ClassTable& table = classes();
    auto it = table.find(*base);
    if (it == table.end()) break;
    for (const auto& [member, arity] : it->second.members) have.push_back(member);
    // A base that implements an interface of the module has its left-out optional properties
    // added itself.
    std::vector<Atom> through = it->second.interfaces;
    for (size_t i = 0; i < through.size(); ++i) {
      auto opt = optionals.find(through[i]);
      if (opt == optionals.end()) continue;
      for (const auto& [name, type] : opt->second.props) have.push_back(name);
      for (const auto& [b, args] : opt->second.bases)
        if (std::ranges::find(through, b) == through.end()) through.push_back(b);
    }
    base = it->second.base;
  }
  // Each implemented interface and those it extends, with the type arguments each takes.
  std::vector<std::pair<Atom, TypeArgs>> todo;
  for (auto impl = n.implements.rbegin(); impl != n.implements.rend(); ++impl) {
    const Ident* name = plain_ident(*impl->expr);
    auto it = name ? optionals.find(name->sym) : optionals.end();
    if (it != optionals.end()) todo.emplace_back(it->first, bind_type_args(it->second.type_params, impl->type_args, {}));
  }
  std::vector<Atom> seen;
  while (!todo.empty()) {
    auto [next, args] = std::move(todo.back());
    todo.pop_back();
    if (std::ranges::find(seen, next) != seen.end()) continue;
    seen.push_back(next);
    const InterfaceOptionals& opt = optionals.find(next)->second;
    for (const auto& [name, type] : opt.props) {
      if (std::ranges::find(have, name) != have.end()) continue;
      have.push_back(name);
      ClassProp prop;
      prop.key = PropKey(toolkit::ident({.span = SourceSpan(), .name = name}));
      if (type) {
        TsTypeAnn ann{(*type)->span, substitute_type_args(*(*type)->type_ann, args)};
        if (!ann.type_ann->is<TsOptionalType>())
          ann.type_ann = Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(ann.type_ann)}));
        prop.type_ann = Box<TsTypeAnn>(std::move(ann));
      }
      prop.is_optional = true;
      prop.is_override = true;
      if (!classes_) grown_.try_emplace(&n, n.body.size());
      n.body.push_back(ClassMember(std::move(prop)));
    }
    for (auto b = opt.bases.rbegin(); b != opt.bases.rend(); ++b) {
      auto it = optionals.find(b->first);
      if (it != optionals.end()) todo.emplace_back(it->first, bind_type_args(it->second.type_params, b->second, args));
    }
  }
}

namespace {

// The returns of a function body, not those of the functions inside it.
class ReturnsToInt : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_return_stmt(ReturnStmt& n) override {
    if (!n.arg) return;
    SourceSpan span = span_of(**n.arg);
    Box<Expr> value = tk::paren(span, std::move(*n.arg));
    n.arg = tk::call({.span = span, .callee = tk::member({.span = span, .obj = std::move(value), .prop = Atom("toInt")}), .args = {}});
  }
  void visit_mut_function(Function&) override {}
  void visit_mut_arrow_expr(ArrowExpr&) override {}
  void visit_mut_class(Class&) override {}
};

// hashCode(): number would hide Kotlin's Any.hashCode(): Int with another result type, which
// Kotlin refuses: it overrides it, giving its number as an Int.
bool is_number_hash_code(const ClassMethod& m, const Atom& key) {
  static const Atom kHashCode("hashCode");
  if (key != kHashCode || m.kind != MethodKind::Method || !m.function->params.empty() || !m.function->body) return false;
  const auto* ret = m.function->return_type ? (*m.function->return_type)->type_ann->get_if<TsKeywordType>() : nullptr;
  return ret && ret->kind == TsKeywordKind::TsNumberKeyword;
}

void override_with_int(ClassMethod& m) {
  m.is_override = true;
  SourceSpan span = (*m.function->return_type)->span;
  m.function->return_type = Box<TsTypeAnn>(TsTypeAnn{span, Box<TsType>(toolkit::make_ts_type_ref("Int", span))});
  ReturnsToInt returns;
  visit::visit_mut_with(*m.function->body, returns);
}

}  // namespace

void ErrorCodeDeclRewriter::mark_base_overrides(Class& n) {
  // Every member name declared above the class: its base classes in the module, and the
  // interfaces any of them implements.
  MemberArities above;
  auto add_interface = [&](const Atom& name) {
    auto it = interfaces.find(name);
    if (it == interfaces.end()) return;
    for (const auto& [member, positions] : it->second) above.try_emplace(member, -2);
  };
  std::vector<Atom> seen;
  std::optional<Atom> base;
  if (n.super_class) {
    if (const Ident* b = utils::heritage_name(**n.super_class)) base = b->sym;
  }
  while (base && std::ranges::find(seen, *base) == seen.end()) {
    seen.push_back(*base);
    const ClassTable& table = classes();
    auto it = table.find(*base);
    if (it == table.end()) break;
    for (const auto& [member, arity] : it->second.members) above.try_emplace(member, arity);
    for (const Atom& i : it->second.interfaces) add_interface(i);
    base = it->second.base;
  }
  static const Atom kToString("toString");
  for (auto& member : n.body) {
    if (auto* m = member.get_if<ClassMethod>()) {
      // "a-b" and 4 name members as bare names do.
      const auto key = utils::prop_key_name(m->key);
      if (!key || m->is_static || m->accessibility == AccessModifier::Private) continue;
      const bool plain = m->kind == MethodKind::Method;
      const int arity = plain ? static_cast<int>(m->function->params.size()) : -1;
      if (plain && arity == 0 && *key == kToString) {
        m->is_override = true;
        continue;
      }
      if (!swift_ && is_number_hash_code(*m, *key)) {
        override_with_int(*m);
        continue;
      }
      // A method overrides one of the same parameter count (with another count it is an
      // overload in Kotlin); an accessor overrides a property or accessor. -2: an interface
      // member, whose shape the interface table does not keep.
      auto found = above.find(*key);
      if (found != above.end() && (found->second == -2 || found->second == arity)) m->is_override = true;
    } else if (auto* p = member.get_if<ClassProp>()) {
      const auto key = utils::prop_key_name(p->key);
      if (!key || p->is_static || p->accessibility == AccessModifier::Private) continue;
      auto found = above.find(*key);
      if (found != above.end() && (found->second == -2 || found->second == -1)) p->is_override = true;
    }
  }
}

void ErrorCodeDeclRewriter::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  if (swift_) return;
  for (const auto& ext : n.extends) {
    const Ident* base = plain_ident(*ext.expr);
    auto it = base ? interfaces.find(base->sym) : interfaces.end();
    if (it == interfaces.end()) continue;
    for (auto& member : n.body.body) {
      auto sig = signature_of(member);
      if (sig && it->second.contains(sig->name->sym)) *sig->is_override = true;
    }
  }
  if (n.type_params) visit::visit_mut_with(**n.type_params, *this);
  for (auto& ext : n.extends) visit::visit_mut_with(ext, *this);
  visit::visit_mut_with(n.body, *this);
}

void ErrorCodeDeclRewriter::visit_mut_class(Class& n) {
  if (!interfaces.empty()) {
    for (const auto& impl : n.implements) {
      const Ident* name = plain_ident(*impl.expr);
      auto it = name ? interfaces.find(name->sym) : interfaces.end();
      if (it == interfaces.end()) continue;
      const InterfaceMemberTable& members = it->second;
      for (auto& member : n.body) {
        if (auto* m = member.get_if<ClassMethod>()) {
          const Ident* key = prop_key_ident(m->key);
          auto found = key && !m->is_static ? members.find(key->sym) : members.end();
          if (found == members.end()) continue;
          if (!swift_) m->is_override = true;
          auto& params = m->function->params;
          for (uint32_t p : found->second) {
            if (p >= params.size()) continue;
            auto* id = params[p].pat.get_if<BindingIdent>();
            if (!id || !id->type_ann) continue;
            const TsType& t = *(*id->type_ann)->type_ann;
            if (ts_keyword_kind_of(t) != TsKeywordKind::TsAnyKeyword) continue;
            TsTypeAnn ann = allows_null(t) ? toolkit::make_optional_type_ann("ZEKUnionTypeObject")
                                           : toolkit::make_ts_type_ann_ref("ZEKUnionTypeObject", SourceSpan());
            *id->type_ann = make_box(std::move(ann));
          }
        } else if (auto* prop = member.get_if<ClassProp>()) {
          const Ident* key = prop_key_ident(prop->key);
          if (!swift_ && key && !prop->is_static && !prop->is_override && members.contains(key->sym))
            prop->is_override = true;
        }
      }
    }
  }
  if (!swift_) {
    mark_base_overrides(n);
    add_left_out_optionals(n);
  }
  // Classes declared inside this one's methods are met too.
  visit::visit_mut_children_with(n, *this);
}

void rewrite_interface_conformance(List<ModuleItem>& items, TargetLanguage target) {
  ErrorCodeDeclRewriter pass(target);
  pass.run(items);
}

}  // namespace zek::transforms
