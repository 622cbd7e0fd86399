#include "transforms/kotlin/inherited_accessors.h"

#include <utility>

#include <absl/container/flat_hash_set.h>

#include "ast/span.h"
#include "transforms/toolkit/build.h"
#include "utils/class_items.h"
#include "utils/prop_names.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The class a heritage clause names, written bare or already as a constructor call.
std::optional<Atom> base_name(const Class& c) {
  const Ident* id = c.super_class ? utils::heritage_name(**c.super_class) : nullptr;
  return id ? std::optional<Atom>(id->sym) : std::nullopt;
}

bool has_body(const Opt<ClassMethod>& a) { return a && a->function->body; }

Box<Expr> super_member(const Atom& name) {
  return Box<Expr>(Expr(SuperPropExpr{SourceSpan(), Super{SourceSpan()}, SuperKey(Ident{SourceSpan(), name, false})}));
}

ClassMethod accessor(std::string_view word, MethodKind kind, List<Param> params, Stmt stmt,
                     Opt<Box<TsTypeAnn>> return_type) {
  List<Stmt> body;
  body.push_back(std::move(stmt));
  Function fn{std::move(params), List<Decorator>(), SourceSpan(), BlockStmt{SourceSpan(), std::move(body)},
              false, false, false, std::nullopt, std::move(return_type)};
  return ClassMethod{SourceSpan(), PropKey(Ident{SourceSpan(), Atom(word), false}), Box<Function>(std::move(fn)),
                     kind, false, std::nullopt, false, false, false};
}

}  // namespace

ClassMethod getter_returning(Box<Expr> read, Opt<Box<TsTypeAnn>> type) {
  const SourceSpan span = span_of(*read);
  return accessor("get", MethodKind::Getter, List<Param>(), tk::return_stmt(span, std::move(read)), std::move(type));
}

ClassMethod setter_assigning(Box<Expr> target, SourceSpan value_span) {
  static const Atom value("value");
  List<Param> params;
  params.push_back(Param{SourceSpan(), List<Decorator>(), tk::binding({.span = SourceSpan(), .name = value})});
  const SourceSpan span = span_of(*target);
  Box<Expr> write = tk::assign({.span = span, .op = AssignOperator::Assign, .left = std::move(target),
                                .right = tk::ident_expr({.span = value_span, .name = value})});
  return accessor("set", MethodKind::Setter, std::move(params), tk::expr_stmt(span, std::move(write)), std::nullopt);
}

InheritedAccessors::InheritedAccessors(const List<ModuleItem>& items) {
  // Only a class that another one extends is ever looked up: a module of many classes and few
  // bases keeps a few entries, not one for each of its classes.
  absl::flat_hash_set<Atom> bases;
  for (const auto& item : items)
    if (const ClassDecl* d = utils::class_decl_of(item))
      if (auto base = base_name(*d->class_)) bases.insert(*base);
  if (bases.empty()) return;
  for (const auto& item : items) {
    const ClassDecl* d = utils::class_decl_of(item);
    if (!d || !bases.contains(d->ident.sym)) continue;
    ClassEntry entry;
    entry.base = base_name(*d->class_);
    for (const auto& member : d->class_->body) {
      const auto* p = member.get_if<ClassProp>();
      auto name = p && !p->is_static ? utils::prop_key_name(p->key) : std::nullopt;
      if (!name) continue;
      Shape shape;
      if (!p->is_abstract) {
        const bool getter = has_body(p->getter), setter = has_body(p->setter);
        if (!p->getter && !p->setter) {
          shape.readable = true;
          shape.writable = !p->readonly;
        } else {
          shape.readable = getter;
          shape.writable = setter && !p->readonly;
          shape.getter_only_override = p->is_override && getter && !p->setter;
          shape.setter_only_override = p->is_override && setter && !p->getter;
        }
      }
      entry.props.try_emplace(*name, shape);
    }
    // A name declared twice is the first class's: a later one is an error of the source.
    classes_.try_emplace(d->ident.sym, std::move(entry));
  }
}

bool InheritedAccessors::base_allows(std::optional<Atom> base, const Atom& name, bool write) const {
  // Each class is looked at once at most, so a cycle of bases ends.
  for (size_t steps = 0; base && steps < classes_.size(); ++steps) {
    auto it = classes_.find(*base);
    if (it == classes_.end()) return false;
    if (auto prop = it->second.props.find(name); prop != it->second.props.end()) {
      const Shape& s = prop->second;
      if (write ? s.writable : s.readable) return true;
      // That class gets the accessor it lacks from its own bases, when they have it.
      if (!(write ? s.getter_only_override : s.setter_only_override)) return false;
    }
    base = it->second.base;
  }
  return false;
}

void InheritedAccessors::complete(Class& n) const {
  const std::optional<Atom> base = base_name(n);
  if (!base || !classes_.contains(*base)) return;
  for (auto& member : n.body) {
    auto* p = member.get_if<ClassProp>();
    if (!p || !p->is_override || p->is_static || p->is_abstract) continue;
    const bool getter_only = has_body(p->getter) && !p->setter && !p->readonly;
    const bool setter_only = has_body(p->setter) && !p->getter;
    if (!getter_only && !setter_only) continue;
    auto name = utils::prop_key_name(p->key);
    if (!name || !base_allows(base, *name, getter_only)) continue;
    // set(value) { super.name = value }, or get(): T { return super.name }, T the property's
    // type: the getter returns what the property holds, not what its body would say.
    if (getter_only) p->setter = setter_assigning(super_member(*name), SourceSpan());
    else p->getter = getter_returning(super_member(*name), p->type_ann);
  }
}

}  // namespace zek::kotlin
