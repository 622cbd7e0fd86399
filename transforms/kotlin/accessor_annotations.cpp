#include "transforms/kotlin/accessor_annotations.h"

#include <algorithm>
#include <string>
#include <absl/container/flat_hash_set.h>
#include <tsl/ordered_map.h>
#include <vector>

#include "ast/equality.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"
#include "utils/case_and_path.h"
#include "utils/decl_ids.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The annotation's name, interned once per process.
const Atom& jvm_field() {
  static const Atom name("JvmField");
  return name;
}

}  // namespace

namespace {

// One declaration that produces an accessor key: a property (name, item index, type) or a
// top-level function named like the accessor. The type is the declaration's own annotation
// (read while the entries live, before anything is changed) or a shared keyword type.
struct Entry {
  bool is_function = false;
  std::string name;
  size_t index = 0;
  const TsType* type = nullptr;
};

bool same_type(const TsType* a, const TsType* b) {
  if (!a || !b) return !a && !b;
  // Two annotations written alike at different places are the same type: positions are not
  // part of what a type is.
  return equals_ignoring_spans(*a, *b);
}

bool same_entry(const Entry& a, const Entry& b) {
  return a.is_function == b.is_function && a.name == b.name && a.index == b.index && same_type(a.type, b.type);
}

const TsType* keyword_type(TsKeywordKind kind) {
  static const TsType string_type(TsKeywordType{SourceSpan(), TsKeywordKind::TsStringKeyword});
  static const TsType number_type(TsKeywordType{SourceSpan(), TsKeywordKind::TsNumberKeyword});
  static const TsType boolean_type(TsKeywordType{SourceSpan(), TsKeywordKind::TsBooleanKeyword});
  switch (kind) {
    case TsKeywordKind::TsStringKeyword: return &string_type;
    case TsKeywordKind::TsNumberKeyword: return &number_type;
    default: return &boolean_type;
  }
}

// The type a variable's initial value plainly has: the literal kinds.
const TsType* infer_literal_type(const Opt<Box<Expr>>& init) {
  if (!init) return nullptr;
  const Expr& e = **init;
  TsKeywordKind kind;
  if (e.is<Tpl>()) {
    kind = TsKeywordKind::TsStringKeyword;
  } else if (const auto* lit = e.get_if<Lit>()) {
    switch (lit->kind()) {
      case Lit::Kind::Str: kind = TsKeywordKind::TsStringKeyword; break;
      case Lit::Kind::Num: kind = TsKeywordKind::TsNumberKeyword; break;
      case Lit::Kind::Bool: kind = TsKeywordKind::TsBooleanKeyword; break;
      default: return nullptr;
    }
  } else {
    return nullptr;
  }
  return keyword_type(kind);
}

const TsType* declared_or_inferred(const Opt<Box<TsTypeAnn>>& ann, const Opt<Box<Expr>>& init) {
  if (ann) return &*(*ann)->type_ann;
  return infer_literal_type(init);
}

using AccessorMap = tsl::ordered_map<std::string, std::vector<Entry>>;

void add_property(AccessorMap& map, const std::string& key_name, Entry e) {
  std::string cap = utils::capitalize_first(key_name);
  map["get" + cap].push_back(e);
  map["set" + cap].push_back(std::move(e));
}

// The property entries to mark, by the clash rules: a list that holds a function, an entry
// without a type, or another entry of the same type.
template <typename Mark>
void mark_clashes(const AccessorMap& map, Mark&& mark) {
  for (const auto& [key, list] : map) {
    if (list.size() < 2) continue;
    bool has_function = std::any_of(list.begin(), list.end(), [](const Entry& e) { return e.is_function; });
    for (const Entry& e : list) {
      if (e.is_function) continue;
      bool clash = has_function || !e.type;
      for (const Entry& m : list) {
        if (clash) break;
        clash = !m.is_function && !same_entry(m, e) && same_type(m.type, e.type);
      }
      if (clash) mark(e);
    }
  }
}

// A delegated property (`@by("target")`, the form generated members take) reads and writes the
// entry of its name in this.<target>: get returns that entry cast to the property's type, set
// assigns `value` to it. With the accessors written out, the JvmName annotations go on them.
void install_delegated_accessors(ClassProp& p, std::string_view target) {
  const TsType& type = *(*p.type_ann)->type_ann;
  SourceSpan s;
  if (const auto* ref = type.get_if<TsTypeRef>()) {
    if (const auto* id = ref->type_name.get_if<Ident>()) s = id->span;
  }
  const Atom name = p.key.as<Ident>().sym;
  Box<Expr> owner = tk::member({.span = s, .obj = tk::this_expr(s), .prop = Atom(target)});
  Box<Expr> entry(Expr(MemberExpr{s, std::move(owner), MemberKey(ComputedPropName{s, tk::str_expr({.span = s, .value = name})})}));
  Box<Expr> read(Expr(TsAsExpr{s, false, entry, Box<TsType>(type)}));
  p.getter = getter_returning(std::move(read), std::nullopt);
  p.setter = setter_assigning(std::move(entry), s);
}

std::optional<std::string> by_target(const ClassProp& p) {
  if (!p.type_ann || p.getter || p.setter) return std::nullopt;
  std::optional<Expr> arg = utils::find_by_decorator_argument(p.decorators);
  if (!arg) return std::nullopt;
  const auto* lit = arg->get_if<Lit>();
  if (!lit || !lit->is<Str>()) return std::nullopt;
  return std::string(lit->as<Str>().value.str());
}

// The text capitalize_first makes of a name, as its first byte and the rest of the name's own
// text: comparing these tells which accessor keys two declarations share without building them.
struct CapKey {
  char first;
  std::string_view rest;
  auto operator<=>(const CapKey&) const = default;
  template <typename H>
  friend H AbslHashValue(H h, const CapKey& k) {
    return H::combine(std::move(h), k.first, k.rest);
  }
};
CapKey cap_key(std::string_view name) {
  if (name.empty()) return {'\0', {}};
  const char c = name[0];
  return {c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c, name.substr(1)};
}

// Whether an accessor key may be shared: by two properties with the same capitalised name,
// or by a property and a function named like its getter or setter. Without such a pair no
// key holds a property and a second entry, so nothing is marked.
class SharedKeys {
 public:
  void add_property(std::string_view key_name) { props_.push_back(cap_key(key_name)); }
  void add_function(std::string_view name) {
    if (name.starts_with("get") || name.starts_with("set")) fns_.push_back(cap_key_as_is(name.substr(3)));
  }
  bool any() {
    if (props_.size() + fns_.size() < 2) return false;
    // A class has a few properties; the top level of a module may have thousands.
    if (props_.size() > kSorted) {
      absl::flat_hash_set<CapKey> seen;
      seen.reserve(props_.size());
      for (const CapKey& k : props_)
        if (!seen.insert(k).second) return true;
      return std::any_of(fns_.begin(), fns_.end(), [&](const CapKey& k) { return seen.contains(k); });
    }
    std::sort(props_.begin(), props_.end());
    if (std::adjacent_find(props_.begin(), props_.end()) != props_.end()) return true;
    return std::any_of(fns_.begin(), fns_.end(),
                       [&](const CapKey& k) { return std::binary_search(props_.begin(), props_.end(), k); });
  }

 private:
  // A function's name after get/set is compared as written.
  static CapKey cap_key_as_is(std::string_view text) {
    if (text.empty()) return {'\0', {}};
    return {text[0], text.substr(1)};
  }
  static constexpr size_t kSorted = 16;  // up to this many properties are sorted, more hashed
  std::vector<CapKey> props_;
  std::vector<CapKey> fns_;
};

// isOpen and open both have the accessors getOpen and setOpen on the JVM.
std::string_view accessor_key_name(std::string_view name) {
  return name.size() >= 2 && name.starts_with("is") ? name.substr(2) : name;
}

Decorator jvm_name(std::string_view callee, const std::string& text) {
  return toolkit::make_call_with_str_arg(callee, text);
}

}  // namespace

void KotlinAccessorAnnotator::visit_mut_class(Class& n) {
  visit::visit_mut_children_with(n, *this);
  if (inherited_) inherited_->complete(n);
  annotate_class_members(n.body);
  annotate_class_members(n.companion);
}

void KotlinAccessorAnnotator::visit_mut_module_items(List<ModuleItem>& items) {
  if (!inherited_) inherited_.emplace(items);
  walk_items(items);
  SharedKeys shared;
  for (const ModuleItem& item : items) {
    const Decl* d = utils::item_decl(item);
    if (!d) continue;
    if (const auto* var = d->get_if<Box<VarDecl>>()) {
      const auto* id = (*var)->decls.size() == 1 ? (*var)->decls[0].name.get_if<BindingIdent>() : nullptr;
      if (id) shared.add_property(id->id.sym.str());
    } else if (const auto* fn = d->get_if<FnDecl>()) {
      shared.add_function(fn->ident.sym.str());
    }
  }
  if (!shared.any()) return;
  AccessorMap map;
  for (size_t i = 0; i < items.size(); ++i) {
    const Decl* d = utils::item_decl(items[i]);
    if (!d) continue;
    if (const auto* var = d->get_if<Box<VarDecl>>()) {
      if ((*var)->decls.size() != 1) continue;
      const VarDeclarator& decl = (*var)->decls[0];
      const auto* id = decl.name.get_if<BindingIdent>();
      if (!id) continue;
      std::string name(id->id.sym.str());
      add_property(map, name, Entry{false, name, i, declared_or_inferred(id->type_ann, decl.init)});
    } else if (const auto* fn = d->get_if<FnDecl>()) {
      std::string name(fn->ident.sym.str());
      map[name].push_back(Entry{true, name, i, nullptr});
    }
  }
  // A name marked twice keeps the index recorded first.
  tsl::ordered_map<std::string, size_t> marked;
  mark_clashes(map, [&](const Entry& e) { marked.emplace(e.name, e.index); });
  if (marked.empty()) return;
  std::vector<bool> at(items.size(), false);
  for (const auto& [name, index] : marked) at[index] = true;
  // One pass over the items: each marked item gets its annotation statement just before it.
  List<ModuleItem> out;
  out.reserve(items.size() + marked.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (at[i]) {
      List<Decorator> decorators;
      decorators.push_back(Decorator{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), jvm_field(), false}))});
      out.push_back(ModuleItem(Stmt(DecoratorStmt{SourceSpan(), std::move(decorators)})));
    }
    out.push_back(std::move(items[i]));
  }
  items = std::move(out);
}

namespace {

// A method that a JVM accessor of a property of its class would clash with: getX() without
// parameters or setX(v) with one, under that name.
const Ident* accessor_like_method(const ClassMember& m) {
  const auto* method = m.get_if<ClassMethod>();
  if (!method || method->kind != MethodKind::Method) return nullptr;
  const auto* key = method->key.get_if<Ident>();
  if (!key) return nullptr;
  const std::string_view name = key->sym.str();
  const size_t params = method->function->params.size();
  if ((name.starts_with("get") && params == 0) || (name.starts_with("set") && params == 1)) return key;
  return nullptr;
}

}  // namespace

void KotlinAccessorAnnotator::annotate_class_members(List<ClassMember>& members) {
  SharedKeys shared;
  for (const ClassMember& m : members) {
    if (const Ident* method = accessor_like_method(m)) shared.add_function(method->sym.str());
    const auto* p = m.get_if<ClassProp>();
    if (!p || (p->accessibility && *p->accessibility == AccessModifier::Private)) continue;
    if (const auto* key = p->key.get_if<Ident>()) shared.add_property(accessor_key_name(key->sym.str()));
  }
  if (!shared.any()) return;
  AccessorMap map;
  // A method named like an accessor, with the accessor's parameters, is a function entry of
  // that key: the property beside it takes accessor names of its own.
  for (const ClassMember& m : members)
    if (const Ident* method = accessor_like_method(m)) {
      const std::string name(method->sym.str());
      map[name].push_back(Entry{true, name, 0, nullptr});
    }
  for (const ClassMember& m : members) {
    const auto* p = m.get_if<ClassProp>();
    if (!p || (p->accessibility && *p->accessibility == AccessModifier::Private)) continue;
    const auto* key = p->key.get_if<Ident>();
    if (!key) continue;
    std::string name(key->sym.str());
    std::string key_name(accessor_key_name(name));
    add_property(map, key_name, Entry{false, name, 0, declared_or_inferred(p->type_ann, p->value)});
  }
  std::vector<std::string> marked;
  mark_clashes(map, [&](const Entry& e) {
    if (std::find(marked.begin(), marked.end(), e.name) == marked.end()) marked.push_back(e.name);
  });
  if (marked.empty()) return;
  unsigned n = 0;
  for (ClassMember& m : members) {
    auto* p = m.get_if<ClassProp>();
    if (!p) continue;
    const auto* key = p->key.get_if<Ident>();
    if (!key || std::find(marked.begin(), marked.end(), key->sym.str()) == marked.end()) continue;
    std::string cap = utils::capitalize_first(key->sym.str()) + std::to_string(n);
    if (std::optional<std::string> target = by_target(*p)) install_delegated_accessors(*p, *target);
    if (p->getter) {
      p->getter->function->decorators.push_back(jvm_name("JvmName", "get" + cap));
      if (p->setter) p->setter->function->decorators.push_back(jvm_name("JvmName", "set" + cap));
    } else if (p->setter) {
      p->setter->function->decorators.push_back(jvm_name("JvmName", "set" + cap));
    } else if (p->is_static) {
      p->decorators.push_back(Decorator{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), jvm_field(), false}))});
    } else {
      p->decorators.push_back(jvm_name("get:JvmName", "get" + cap));
      if (!p->readonly) p->decorators.push_back(jvm_name("set:JvmName", "set" + cap));
    }
    ++n;
  }
}

void annotate_jvm_accessors(Module& module) {
  KotlinAccessorAnnotator pass;
  visit::prime_walk(pass);
  pass.visit_mut_module_items(module.body);
}

}  // namespace zek::kotlin
