#include "transforms/swift/override_accessors.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "utils/expr_predicates.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

Ident name(const Atom& sym, SourceSpan span = SourceSpan()) { return Ident{span, sym, false}; }

// this.__n
Box<Expr> backing_member(const Atom& backing) {
  return Box<Expr>(MemberExpr{SourceSpan(), Box<Expr>(ThisExpr{SourceSpan()}), MemberKey(name(backing))});
}

ClassMethod accessor(MethodKind kind, const char* key, Function function) {
  return ClassMethod{SourceSpan(),
                     PropKey(name(Atom(key))),
                     Box<Function>(std::move(function)),
                     kind,
                     false,
                     std::nullopt,
                     false,
                     false,
                     true};
}

Function function_of(List<Param> params, Opt<Box<TsTypeAnn>> return_type, List<Stmt> body) {
  return Function{std::move(params),
                  {},
                  SourceSpan(),
                  BlockStmt{SourceSpan(), std::move(body)},
                  false,
                  false,
                  false,
                  std::nullopt,
                  std::move(return_type)};
}

bool is_optional_prop(const ClassProp& p) {
  return p.is_optional || (p.type_ann && (*p.type_ann)->type_ann->is<TsOptionalType>());
}

// { fatalError() }
List<Stmt> stop_body() {
  static const Atom fatal_error("fatalError");
  List<Stmt> body;
  body.push_back(Stmt(ExprStmt{SourceSpan(), Box<Expr>(CallExpr{SourceSpan(), CallTarget(Box<Expr>(name(fatal_error))),
                                                                 {}, std::nullopt})}));
  return body;
}

Param value_param() {
  static const Atom value("value");
  return Param{SourceSpan(), {}, Pat(BindingIdent{name(value), std::nullopt})};
}

// Swift has no abstract properties, and a stored one without a value is no Swift: an abstract
// property becomes a computed one whose accessors stop the program, as an abstract method's
// body does, which a subclass's override replaces. Only the accessors a property lacks are
// given: a computed property reads through a getter, and writes, unless read-only, through a
// setter.
void give_stopping_accessors(ClassProp& prop) {
  if (!prop.getter) prop.getter = accessor(MethodKind::Getter, "get", function_of({}, prop.type_ann, stop_body()));
  if (prop.readonly || prop.setter) return;
  List<Param> params;
  params.push_back(value_param());
  prop.setter = accessor(MethodKind::Setter, "set", function_of(std::move(params), std::nullopt, stop_body()));
}

// The name a member is known by when it implements an abstract member: the name of an instance
// member (a string key that is an identifier names it as if written bare).
std::optional<Ident> instance_member_name(const ClassMember& member) {
  if (const auto* m = member.get_if<ClassMethod>()) return m->is_static ? std::nullopt : utils::member_key_name(m->key);
  if (const auto* p = member.get_if<ClassProp>()) return p->is_static ? std::nullopt : utils::member_key_name(p->key);
  return std::nullopt;
}

bool is_abstract_member(const ClassMember& member) {
  if (const auto* m = member.get_if<ClassMethod>()) return m->is_abstract;
  if (const auto* p = member.get_if<ClassProp>()) return p->is_abstract;
  return false;
}

// Whether a member is a property a subclass can see and override: an instance property or
// accessor that is not private (a private one is no member of the subclass's in Swift).
bool is_visible_property(const ClassMember& member) {
  if (const auto* m = member.get_if<ClassMethod>())
    return m->kind != MethodKind::Method && m->accessibility != AccessModifier::Private;
  if (const auto* p = member.get_if<ClassProp>()) return p->accessibility != AccessModifier::Private;
  return false;
}

bool is_method(const ClassMember& member) {
  const auto* m = member.get_if<ClassMethod>();
  return m && m->kind == MethodKind::Method;
}

// Whether a member is a method (no accessor) a subclass can see and override.
bool is_visible_method(const ClassMember& member) {
  return is_method(member) && member.as<ClassMethod>().accessibility != AccessModifier::Private;
}

void mark_override(ClassMember& member) {
  if (auto* m = member.get_if<ClassMethod>()) m->is_override = true;
  else if (auto* p = member.get_if<ClassProp>()) p->is_override = true;
}

const Ident* base_name(const Class& c) {
  return c.super_class ? (*c.super_class)->get_if<Ident>() : nullptr;
}

// The class a top-level item declares with a name, if any.
std::pair<const Ident*, const Class*> declared_class(const ModuleItem& item) {
  const Decl* decl = nullptr;
  if (const auto* stmt = item.get_if<Stmt>()) {
    decl = stmt->get_if<Decl>();
  } else if (const auto* module_decl = item.get_if<ModuleDecl>()) {
    if (const auto* e = module_decl->get_if<ExportDecl>()) {
      decl = &e->decl;
    } else if (const auto* d = module_decl->get_if<ExportDefaultDecl>()) {
      if (const auto* c = d->decl.get_if<ClassExpr>(); c && c->ident) return {&*c->ident, c->class_.get()};
    }
  }
  if (const auto* c = decl ? decl->get_if<ClassDecl>() : nullptr) return {&c->ident, c->class_.get()};
  return {nullptr, nullptr};
}

using BaseProps = std::unordered_map<Atom, bool>;  // name -> read-only

// The getters and setters of `members` that implement or override one of `props` become one
// computed property each, standing where the first of its accessors stood. Says whether any did.
bool merge_implementing_accessors(List<ClassMember>& members, const BaseProps& props) {
  auto implementing = [&](const ClassMember& member) -> std::optional<Ident> {
    const auto* m = member.get_if<ClassMethod>();
    if (!m || m->kind == MethodKind::Method || m->is_static || m->is_abstract) return std::nullopt;
    std::optional<Ident> key = utils::member_key_name(m->key);
    return key && props.contains(key->sym) ? key : std::nullopt;
  };
  if (std::none_of(members.begin(), members.end(), [&](const ClassMember& m) { return implementing(m).has_value(); }))
    return false;
  List<ClassMember> kept = std::move(members);
  members.clear();
  members.reserve(kept.size());
  std::unordered_map<Atom, size_t> merged;  // name -> place in `members`
  for (auto& member : kept) {
    const std::optional<Ident> key = implementing(member);
    if (!key) {
      members.push_back(std::move(member));
      continue;
    }
    auto& accessor_method = member.as<ClassMethod>();
    const auto [at, fresh] = merged.try_emplace(key->sym, members.size());
    if (fresh) {
      ClassProp prop;
      prop.span = accessor_method.span;
      prop.key = accessor_method.key;
      prop.accessibility = accessor_method.accessibility;
      prop.is_override = true;
      prop.readonly = props.at(at->first);
      members.push_back(ClassMember(std::move(prop)));
    }
    ClassProp& prop = members[at->second].as<ClassProp>();
    const Function& f = *accessor_method.function;
    if (accessor_method.kind == MethodKind::Getter) {
      if (f.return_type) prop.type_ann = f.return_type;
      prop.getter = std::move(accessor_method);
    } else {
      const auto* b = f.params.size() == 1 ? f.params[0].pat.get_if<BindingIdent>() : nullptr;
      if (!prop.type_ann && b && b->type_ann) prop.type_ann = b->type_ann;
      prop.setter = std::move(accessor_method);
    }
  }
  // Swift overrides a read-write property only with a read-write one: an accessor the source
  // leaves out stops the program, as using it throws where the source runs (the subclass's
  // property has no such accessor, whatever the base's does).
  for (const auto& [name, at] : merged) give_stopping_accessors(members[at].as<ClassProp>());
  return true;
}

}  // namespace

// The module's classes are read when the walk meets the first class with a base, the only
// kind that reads them: a module whose classes extend nothing is not read at all.
void SwiftGetSetRewriter::visit_mut_module_items(List<ModuleItem>& items) {
  classes_.clear();
  declared_names_.clear();
  inherited_.clear();
  grown_.clear();
  made_members_ = false;
  unread_ = &items;
  SkipTypes<VisitMut>::visit_mut_module_items(items);
  unread_ = nullptr;
}

void SwiftGetSetRewriter::read_classes() {
  const List<ModuleItem>& items = *unread_;
  unread_ = nullptr;
  for (const auto& item : items) {
    const auto [ident, cls] = declared_class(item);
    if (!ident) continue;
    DeclaredClass declared{cls, Atom(), {}, {}};
    if (const Ident* base = base_name(*cls)) declared.base = base->sym;
    // The members the class had before the walk: backing properties it added since are left out.
    const auto grown = grown_.find(&cls->body);
    const size_t count = grown != grown_.end() ? grown->second : cls->body.size();
    for (size_t at = 0; at < count; ++at) {
      const ClassMember& member = cls->body[at];
      const std::optional<Ident> key = instance_member_name(member);
      if (!key) continue;
      declared_names_.insert(key->sym);
      Declared& own = declared.own[key->sym];
      if (is_abstract_member(member)) own.abstract = true;
      if (is_visible_method(member)) own.method = true;
      if (!is_visible_property(member)) continue;
      // A stored property is printed as a `var` whatever the source says, so only an abstract
      // property (printed with its accessors) or a getter without a setter is read-only.
      const auto* prop = member.get_if<ClassProp>();
      const bool setter = !prop && member.as<ClassMethod>().kind == MethodKind::Setter;
      const bool readonly = prop ? prop->is_abstract && prop->readonly : !setter;
      if (!own.prop) own.prop = readonly;
      else if (setter) own.prop = false;
    }
    // A second class of one name is an error of the source; the first one is the one kept.
    classes_.try_emplace(ident->sym, std::move(declared));
  }
  resolve_bases();
}

// The classes are entered depth first from the ones whose bases are none of the module's,
// down through their subclasses, so that what a class's bases declare is read once from the
// path that leads to it rather than gathered again by a walk from every class: for each name,
// `path` holds what the classes entered and not yet left declare of it, the nearest last.
void SwiftGetSetRewriter::resolve_bases() {
  std::vector<DeclaredClass*> roots;
  bool extended = false;
  for (auto& [name, declared] : classes_) {
    const auto base = classes_.find(declared.base);
    if (base == classes_.end()) {
      roots.push_back(&declared);
    } else {
      base->second.subclasses.push_back(&declared);
      extended = true;
    }
  }
  // Where no class extends another of them, no class inherits anything known here.
  if (!extended) return;
  std::unordered_map<Atom, std::vector<Declared>> path;
  // What the path declares of a class's names is what its bases declare of them, if
  // `resolved`; the class then joins the path.
  auto enter = [&](const DeclaredClass& c, bool resolved) {
    Names* inherited = resolved ? &inherited_[c.node] : nullptr;
    for (const auto& [name, own] : c.own) {
      std::vector<Declared>& declared = path[name];
      const Declared above = declared.empty() ? Declared{} : declared.back();
      if (inherited) inherited->emplace(name, above);
      declared.push_back(own.before(above));
    }
  };
  auto leave = [&](const DeclaredClass& c) {
    for (const auto& [name, own] : c.own) path.find(name)->second.pop_back();
  };
  std::unordered_set<const DeclaredClass*> on_cycle;
  // Enters the subclasses of `top` that are on no cycle, and theirs, each left after its own.
  auto descend = [&](const DeclaredClass& top) {
    std::vector<std::pair<const DeclaredClass*, size_t>> stack{{&top, 0}};
    while (!stack.empty()) {
      auto& [c, next] = stack.back();
      if (next == c->subclasses.size()) {
        if (stack.size() > 1) leave(*c);
        stack.pop_back();
      } else if (const DeclaredClass* sub = c->subclasses[next++]; !on_cycle.contains(sub)) {
        enter(*sub, true);
        stack.emplace_back(sub, 0);
      }
    }
  };
  // A root's bases declare nothing the module knows of: what it inherits stays empty, and one
  // that no class of the module extends puts nothing on the path.
  for (const DeclaredClass* root : roots) {
    inherited_.try_emplace(root->node);
    if (root->subclasses.empty()) continue;
    enter(*root, false);
    descend(*root);
    leave(*root);
  }
  // The classes left lead to a cycle of bases (an error of the source): the walk from a class
  // of it meets every class of the cycle once and then stops. The cycle is entered twice
  // round, against the direction of its bases; in the second round the classes last entered,
  // back from the one just entered, are those of the walk from it, in its order, so what the
  // path declares of a name is what that walk declares (the first round adds only classes the
  // walk meets as well).
  for (auto& [name, declared] : classes_) {
    if (inherited_.contains(declared.node)) continue;
    std::unordered_set<const DeclaredClass*> met;
    const DeclaredClass* start = &declared;
    while (met.insert(start).second) start = &classes_.find(start->base)->second;
    std::vector<const DeclaredClass*> cycle;  // in the direction of its bases
    const DeclaredClass* c = start;
    do {
      cycle.push_back(c);
      on_cycle.insert(c);
      c = &classes_.find(c->base)->second;
    } while (c != start);
    for (auto it = cycle.rbegin(); it != cycle.rend(); ++it) enter(**it, false);
    for (auto it = cycle.rbegin(); it != cycle.rend(); ++it) {
      enter(**it, true);
      descend(**it);
    }
    for (const auto* member : cycle) {
      leave(*member);
      leave(*member);
    }
  }
}

SwiftGetSetRewriter::Declared SwiftGetSetRewriter::declared_from(const Atom& base, const Atom& name) const {
  if (!declared_names_.contains(name)) return {};  // then no walk meets it
  // A class met twice ends the walk, so a cycle of bases (an error of the source) stops.
  std::unordered_set<const DeclaredClass*> seen;
  for (auto it = classes_.find(base); it != classes_.end() && seen.insert(&it->second).second;
       it = classes_.find(it->second.base)) {
    // The rest of the walk meets what the bases of the first class declaring the name meet.
    if (const auto own = it->second.own.find(name); own != it->second.own.end()) {
      const auto above = inherited_.find(it->second.node);
      if (above == inherited_.end()) return own->second;
      const auto inherited = above->second.find(name);
      return own->second.before(inherited == above->second.end() ? Declared{} : inherited->second);
    }
  }
  return {};
}

void SwiftGetSetRewriter::visit_mut_class(Class& n) {
  if (unread_ && base_name(n)) read_classes();
  // What the bases declare, followed while they are the module's own classes, of the names of
  // the class's instance members.
  const auto resolved = inherited_.find(&n);
  Names found;
  if (resolved == inherited_.end()) {
    if (const Ident* base = base_name(n))
      for (const auto& member : n.body)
        if (const std::optional<Ident> key = instance_member_name(member); key && !found.contains(key->sym))
          found.emplace(key->sym, declared_from(base->sym, key->sym));
  }
  const Names& bases = resolved != inherited_.end() ? resolved->second : found;
  // A member implementing an abstract one, a method redeclaring a method of a base, and a
  // stored property redeclaring a property of a base, override it in Swift (the accessors of
  // such a name are merged below).
  BaseProps base_props;
  for (auto& member : n.body) {
    const std::optional<Ident> key = instance_member_name(member);
    const auto declared = key ? bases.find(key->sym) : bases.end();
    if (declared == bases.end()) continue;
    const auto& [abstract, method, prop] = declared->second;
    const bool base_prop = member.is<ClassProp>() && prop;
    if (abstract || (is_method(member) && method) || base_prop) mark_override(member);
    // Swift has no read-only override of a read-write property; a read-only field is
    // writable where the source runs (only its type checker refuses writes), so it keeps a
    // setter.
    if (base_prop && !*prop) member.as<ClassProp>().readonly = false;
    if (prop) base_props.try_emplace(key->sym, *prop);
  }
  SkipTypes<VisitMut>::visit_mut_class(n);
  // After the member walk, which would give an override property's accessors to a stored one.
  if (!base_props.empty() && merge_implementing_accessors(n.body, base_props)) made_members_ = true;
}

void SwiftGetSetRewriter::visit_mut_class_members(List<ClassMember>& members) {
  List<ClassMember> backing;
  for (auto& member : members) {
    auto* prop = member.get_if<ClassProp>();
    if (prop && prop->is_abstract && !prop->value && !prop->getter && !prop->setter) {
      give_stopping_accessors(*prop);
      made_members_ = true;
      continue;
    }
    if (!prop || !prop->is_override) continue;
    const std::optional<Ident> key = utils::member_key_name(prop->key);
    if (!key) continue;
    made_members_ = true;
    const Atom backing_name(std::string("__").append(key->sym.str()));

    ClassProp stored = *prop;
    stored.key = PropKey(name(backing_name, key->span));
    stored.accessibility = AccessModifier::Private;
    stored.is_override = false;
    if (!is_optional_prop(*prop) && !prop->value) stored.definite = true;
    backing.push_back(ClassMember(std::move(stored)));

    prop->value.reset();
    List<Stmt> get_body;
    get_body.push_back(Stmt(ReturnStmt{SourceSpan(), backing_member(backing_name)}));
    prop->getter = accessor(MethodKind::Getter, "get", function_of({}, prop->type_ann, std::move(get_body)));
    if (!prop->readonly) {
      static const Atom value("value");
      List<Param> params;
      params.push_back(value_param());
      List<Stmt> set_body;
      set_body.push_back(Stmt(ExprStmt{
          SourceSpan(), Box<Expr>(AssignExpr{SourceSpan(), AssignOperator::Assign,
                                             AssignLeft(backing_member(backing_name)), Box<Expr>(name(value))})}));
      prop->setter =
          accessor(MethodKind::Setter, "set", function_of(std::move(params), std::nullopt, std::move(set_body)));
    }
  }
  if (unread_ && !backing.empty()) grown_.try_emplace(&members, members.size());
  for (auto& m : backing) members.push_back(std::move(m));
}

}  // namespace zek::swift
