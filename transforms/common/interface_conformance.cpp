#include "transforms/common/interface_conformance.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <span>
#include <utility>

#include <absl/container/flat_hash_set.h>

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

// The height of a class whose bases lead round a cycle (a cycle of interfaces stands as one
// interface): none is pruned by height below it (it stands above everything it reaches), and
// one above it is as high.
constexpr int kUnbounded = std::numeric_limits<int>::max();

int one_above(int height) { return height == kUnbounded ? kUnbounded : height + 1; }

// The height of `node` (see ErrorCodeDeclRewriter::interface_height), kept in `heights` with those
// of the nodes under it: `bases(node)` gives its bases, and `floor(node)` a height it has at
// least. Depth first without recursion, as a chain of bases may be as long as the module.
template <typename Bases, typename Floor>
int height_in(absl::flat_hash_map<Atom, int>& heights, const Atom& node, Bases bases, Floor floor) {
  constexpr int kOpen = -1;  // on the path being followed: one reaching it again is in a cycle
  if (auto known = heights.find(node); known != heights.end()) return known->second == kOpen ? kUnbounded : known->second;
  std::vector<std::pair<Atom, size_t>> path{{node, 0}};
  heights.emplace(node, kOpen);
  while (!path.empty()) {
    const Atom at = path.back().first;
    const std::span<const Atom> up = bases(at);
    if (size_t& next = path.back().second; next < up.size()) {
      const Atom& base = up[next++];
      if (heights.try_emplace(base, kOpen).second) path.emplace_back(base, 0);
      continue;
    }
    int height = floor(at);
    for (const Atom& base : up) {
      const int below = heights.at(base);
      height = std::max(height, below == kOpen ? kUnbounded : one_above(below));
    }
    heights[at] = height;
    path.pop_back();
  }
  return heights.at(node);
}

// The cycles of bases among `nodes` and those they reach: each node of a cycle, with the
// cycle's node met first (nodes in no cycle are left out). Tarjan's walk, without recursion as
// a chain of bases may be as long as the module.
template <typename Bases>
absl::flat_hash_map<Atom, Atom> cycles_in(std::span<const Atom> nodes, Bases bases) {
  absl::flat_hash_map<Atom, Atom> cycle_of;
  // Each node entered: the order it was entered in and the earliest entered node still open
  // that it reaches (the first node of its cycle, once all it reaches is walked).
  struct Entered {
    size_t order;
    size_t reaches;
  };
  absl::flat_hash_map<Atom, Entered> entered;
  std::vector<Atom> open;  // entered, and not yet known to be in a cycle or in none
  absl::flat_hash_set<Atom> is_open;
  std::vector<std::pair<Atom, size_t>> path;  // each with the place of the next of its bases
  auto enter = [&](const Atom& node) {
    entered.emplace(node, Entered{entered.size(), entered.size()});
    open.push_back(node);
    is_open.insert(node);
    path.emplace_back(node, 0);
  };
  for (const Atom& root : nodes) {
    if (entered.contains(root)) continue;
    enter(root);
    while (!path.empty()) {
      const Atom at = path.back().first;
      const std::span<const Atom> up = bases(at);
      if (size_t& next = path.back().second; next < up.size()) {
        const Atom base = up[next++];
        if (!entered.contains(base)) enter(base);
        else if (is_open.contains(base)) entered.at(at).reaches = std::min(entered.at(at).reaches, entered.at(base).order);
        continue;
      }
      path.pop_back();
      const Entered& done = entered.at(at);
      if (!path.empty()) {
        Entered& below = entered.at(path.back().first);
        below.reaches = std::min(below.reaches, done.reaches);
      }
      if (done.reaches != done.order) continue;
      // `at` reaches none of the open nodes entered before it: it and those after it, which
      // all reach it, are its cycle.
      auto first = std::ranges::find(open.rbegin(), open.rend(), at).base() - 1;
      if (open.end() - first > 1)
        for (auto it = first; it != open.end(); ++it) cycle_of.emplace(*it, at);
      for (auto it = first; it != open.end(); ++it) is_open.erase(*it);
      open.erase(first, open.end());
    }
  }
  return cycle_of;
}

}  // namespace

void ErrorCodeDeclRewriter::run(List<ModuleItem>& items) {
  if (!swift_ && interfaces.empty()) {
    // Interned once per process.
    static const Atom error_interface("IKivError"), error_code("errCode");
    interfaces[error_interface][error_code] = {};
  }
  extended_.clear();
  bases_.clear();
  cycle_of_.clear();
  cycle_names_.clear();
  optional_props_.clear();
  declared_.clear();
  interface_heights_.clear();
  class_heights_.clear();
  lowest_implementer_.clear();
  interface_has_.clear();
  declared_above_.clear();
  inherited_positions_.clear();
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
      if (!bases.empty()) extended_.emplace_back(decl->id.sym, std::move(bases));
    }
    if (!table.empty()) interfaces[decl->id.sym] = std::move(table);
  }
  // On Swift only a class implementing one of the module's interfaces is rewritten: without
  // any, the walk would leave every class as it is.
  if (swift_ && interfaces.empty()) return;
  // An interface declares what the interfaces it extends declare too: a class implementing it
  // overrides those members as well.
  for (const auto& [name, bases] : extended_) {
    std::vector<Atom>& all = bases_[name];
    for (const Atom& base : bases)
      if (base != name) all.push_back(base);
  }
  group_cycles();
  for (const auto& [name, table] : interfaces) {
    const int height = interface_height(name);
    for (const auto& [member, positions] : table) {
      Declared& declared = declare(member);
      declared.interface_member = std::min(declared.interface_member, height);
      if (!declared.positions) declared.positions = &positions;
      declared.positions_differ |= *declared.positions != positions;
    }
  }
  for (const auto& [name, opt] : optionals) {
    for (const auto& [prop, type] : opt.props) {
      optional_props_.emplace(name, prop);
      Declared& declared = declare(prop);
      declared.optional_prop = std::min(declared.optional_prop, interface_height(name));
    }
  }
  items_ = &items;
  classes_.reset();
  grown_.clear();
  walk_items(items);
  items_ = nullptr;
}

void ErrorCodeDeclRewriter::group_cycles() {
  std::vector<Atom> extending;
  extending.reserve(extended_.size());
  for (const auto& [name, bases] : extended_) extending.push_back(name);
  cycle_of_ = cycles_in(extending, [&](const Atom& i) {
    auto it = bases_.find(i);
    return it != bases_.end() ? std::span<const Atom>(it->second) : std::span<const Atom>();
  });
  if (cycle_of_.empty()) return;
  for (const auto& [name, table] : interfaces) {
    if (auto cycle = cycle_of_.find(name); cycle != cycle_of_.end())
      for (const auto& [member, positions] : table) cycle_names_.emplace(cycle->second, member, InterfaceNames::Members);
  }
  for (const auto& [name, opt] : optionals) {
    if (auto cycle = cycle_of_.find(name); cycle != cycle_of_.end())
      for (const auto& [prop, type] : opt.props) cycle_names_.emplace(cycle->second, prop, InterfaceNames::OptionalProps);
  }
  absl::flat_hash_map<Atom, std::vector<Atom>> grouped;
  for (const auto& [name, bases] : extended_) {
    const Atom from = group(name);
    std::vector<Atom>& all = grouped[from];
    for (const Atom& base : bases)
      if (group(base) != from) all.push_back(group(base));
  }
  bases_ = std::move(grouped);
}

Atom ErrorCodeDeclRewriter::group(const Atom& iface) const {
  auto cycle = cycle_of_.find(iface);
  return cycle != cycle_of_.end() ? cycle->second : iface;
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
  for (const auto& [name, info] : *classes_) {
    const int height = class_height(name);
    for (const auto& [member, arity] : info.members) {
      Declared& declared = declare(member);
      declared.class_member = std::min(declared.class_member, height);
    }
    for (const Atom& iface : info.interfaces) {
      int& lowest = lowest_implementer_.try_emplace(iface, kUnbounded).first->second;
      lowest = std::min(lowest, height);
    }
  }
  // The lowest class that implements each interface (a cycle of them as one) or one that
  // extends it: handed down the interfaces extended, the highest first, so that each has what
  // those above it have before it hands its own on.
  absl::flat_hash_map<Atom, int> lowest_implementing;
  for (const auto& [iface, height] : lowest_implementer_) {
    int& lowest = lowest_implementing.try_emplace(group(iface), kUnbounded).first->second;
    lowest = std::min(lowest, height);
  }
  std::vector<std::pair<int, Atom>> extending;
  extending.reserve(bases_.size());
  for (const auto& [name, bases] : bases_) extending.emplace_back(interface_height(name), name);
  std::ranges::sort(extending, std::ranges::greater(), &std::pair<int, Atom>::first);
  for (const auto& [height, name] : extending) {
    auto from = lowest_implementing.find(name);
    if (from == lowest_implementing.end()) continue;
    const int lowest = from->second;
    for (const Atom& base : bases_.at(name)) {
      int& below = lowest_implementing.try_emplace(base, kUnbounded).first->second;
      below = std::min(below, lowest);
    }
  }
  auto implementing = [&](const Atom& iface) {
    auto it = lowest_implementing.find(group(iface));
    return it != lowest_implementing.end() ? it->second : kUnbounded;
  };
  for (const auto& [name, table] : interfaces) {
    const int lowest = implementing(name);
    for (const auto& [member, positions] : table) {
      Declared& declared = declare(member);
      declared.implemented_member = std::min(declared.implemented_member, lowest);
    }
  }
  for (const auto& [name, opt] : optionals) {
    const int lowest = implementing(name);
    for (const auto& [prop, type] : opt.props) {
      Declared& declared = declare(prop);
      declared.implemented_optional_prop = std::min(declared.implemented_optional_prop, lowest);
    }
  }
  return *classes_;
}

ErrorCodeDeclRewriter::Declared& ErrorCodeDeclRewriter::declare(const Atom& name) {
  return declared_.try_emplace(name, Declared{kUnbounded, kUnbounded, kUnbounded, kUnbounded, kUnbounded, nullptr, false})
      .first->second;
}

int ErrorCodeDeclRewriter::interface_height(const Atom& iface) {
  auto bases = [&](const Atom& i) {
    auto it = bases_.find(i);
    return it != bases_.end() ? std::span<const Atom>(it->second) : std::span<const Atom>();
  };
  return height_in(interface_heights_, group(iface), bases, [](const Atom&) { return 0; });
}

int ErrorCodeDeclRewriter::class_height(const Atom& cls) {
  const ClassTable& table = classes();
  auto bases = [&](const Atom& c) {
    auto it = table.find(c);
    return it != table.end() && it->second.base ? std::span<const Atom>(&*it->second.base, 1) : std::span<const Atom>();
  };
  auto above_interfaces = [&](const Atom& c) {
    int height = 0;
    if (auto it = table.find(c); it != table.end())
      for (const Atom& i : it->second.interfaces) height = std::max(height, one_above(interface_height(i)));
    return height;
  };
  return height_in(class_heights_, cls, bases, above_interfaces);
}

bool ErrorCodeDeclRewriter::interface_has(const Atom& iface, const Atom& name, InterfaceNames names) {
  auto declared = declared_.find(name);
  if (declared == declared_.end()) return false;
  // Of the lowest interface that declares the name.
  const int lowest = names == InterfaceNames::Members ? declared->second.interface_member : declared->second.optional_prop;
  auto declares = [&](const Atom& i) {
    if (cycle_of_.contains(i)) return cycle_names_.contains({i, name, names});
    if (names == InterfaceNames::OptionalProps) return optional_props_.contains({i, name});
    auto own = interfaces.find(i);
    return own != interfaces.end() && own->second.contains(name);
  };
  // Depth first through the interfaces extended (a cycle of them as one): `path` holds those
  // being searched, each with the place of the next of its bases; one that declares the name
  // ends the search. The answer of each interface passed is kept.
  std::vector<std::pair<Atom, size_t>> path;
  absl::flat_hash_set<Atom> entered;
  auto enter = [&](const Atom& i) {
    if (auto known = interface_has_.find({i, name, names}); known != interface_has_.end()) return known->second;
    if (interface_height(i) < lowest) return false;
    if (declares(i)) return true;
    if (entered.insert(i).second) path.emplace_back(i, 0);
    return false;
  };
  auto keep = [&](const Atom& i, bool has) { interface_has_.try_emplace({i, name, names}, has); };
  bool found = enter(group(iface));
  while (!found && !path.empty()) {
    const Atom at = path.back().first;
    auto bases = bases_.find(at);
    if (size_t& next = path.back().second; bases != bases_.end() && next < bases->second.size()) {
      found = enter(bases->second[next++]);
      continue;
    }
    keep(at, false);
    path.pop_back();
  }
  for (const auto& [i, next] : path) keep(i, true);
  return found;
}

const std::vector<uint32_t>& ErrorCodeDeclRewriter::member_positions(const Atom& iface, const Atom& member) {
  if (auto own = interfaces.find(iface); own != interfaces.end()) {
    if (auto it = own->second.find(member); it != own->second.end()) return it->second;
  }
  const Declared& declared = declared_.at(member);
  if (!declared.positions_differ) return *declared.positions;
  // Interfaces that declare it with other positions: an interface that declares none of them
  // takes those of the one that reaches it first as each interface declaration, in module
  // order, takes what the first of those it extends that has some has so far, repeated until
  // none takes more. Rather than repeat those rounds, each taking is played when it would
  // happen in them, the earliest first: a declaration takes in the round one it extends took
  // in when it comes after that one's declaration, else in the next.
  auto [taken, fresh] = inherited_positions_.try_emplace(member);
  absl::flat_hash_map<Atom, const std::vector<uint32_t>*>& by_interface = taken->second;
  if (fresh) {
    absl::flat_hash_map<Atom, std::vector<size_t>> extending;  // declarations by what they extend
    for (size_t d = 0; d < extended_.size(); ++d)
      for (const Atom& base : extended_[d].second) extending[base].push_back(d);
    // When a declaration takes: the round and the place after the declaration in module order
    // (0 for an interface that declares the member, which has its positions before the first
    // round).
    using When = std::pair<size_t, size_t>;
    std::priority_queue<When, std::vector<When>, std::greater<>> due;
    auto took = [&](const Atom& name, When when) {
      if (auto users = extending.find(name); users != extending.end())
        for (size_t d : users->second) due.emplace(d + 1 > when.second ? when.first : when.first + 1, d + 1);
    };
    for (const auto& [name, table] : interfaces) {
      if (auto it = table.find(member); it != table.end()) {
        by_interface.emplace(name, &it->second);
        took(name, {0, 0});
      }
    }
    while (!due.empty()) {
      const When when = due.top();
      due.pop();
      const auto& [name, bases] = extended_[when.second - 1];
      if (by_interface.contains(name)) continue;
      for (const Atom& base : bases) {
        auto from = by_interface.find(base);
        if (from == by_interface.end() || base == name) continue;
        by_interface.emplace(name, from->second);
        took(name, when);
        break;
      }
    }
  }
  return *by_interface.at(iface);
}

std::optional<int> ErrorCodeDeclRewriter::declared_above(const Atom& cls, const Atom& name, InterfaceNames names) {
  const ClassTable& table = classes();
  auto declared = declared_.find(name);
  if (declared == declared_.end()) return std::nullopt;
  // Of the lowest class that declares the name or implements an interface that has it: a
  // chain of classes each implementing an interface of its own gives up at once below the
  // class that implements the one declaring the name.
  const int lowest = std::min(declared->second.class_member, names == InterfaceNames::Members
                                                                 ? declared->second.implemented_member
                                                                 : declared->second.implemented_optional_prop);
  // Up the chain of bases. Only the answer for `cls` is kept: one for each class passed would
  // keep, for a base that declares many members overridden at as many levels below it, as
  // many answers as the square of the chain's length.
  auto [known, fresh] = declared_above_.try_emplace({cls, name, names});
  if (!fresh) return known->second;
  absl::flat_hash_set<Atom> passed;
  for (std::optional<Atom> at = cls; at && passed.insert(*at).second;) {
    auto it = table.find(*at);
    if (it == table.end() || class_height(*at) < lowest) break;
    const ClassMemberInfo& info = it->second;
    if (auto own = info.members.find(name); own != info.members.end()) return known->second = own->second;
    if (std::ranges::any_of(info.interfaces, [&](const Atom& i) { return interface_has(i, name, names); }))
      return known->second = -2;
    at = info.base;
  }
  return std::nullopt;
}

bool ErrorCodeDeclRewriter::implemented_above(const Atom& cls, const Atom& iface) {
  const ClassTable& table = classes();
  // None below the lowest class that implements it does. A chain of bases longer than the
  // table is a cycle, each class of which has been looked at.
  auto lowest = lowest_implementer_.find(iface);
  if (lowest == lowest_implementer_.end()) return false;
  std::optional<Atom> at = cls;
  for (size_t steps = 0; at && steps <= table.size(); ++steps) {
    auto it = table.find(*at);
    if (it == table.end() || class_height(*at) < lowest->second) return false;
    if (std::ranges::find(it->second.interfaces, iface) != it->second.interfaces.end()) return true;
    at = it->second.base;
  }
  return false;
}

void ErrorCodeDeclRewriter::add_left_out_optionals(Class& n) {
  if (optionals.empty() || n.implements.empty()) return;
  // The names the class has already: its own members and those of its bases in the module
  // (a base that implements an interface of the module has its left-out optional properties
  // added itself).
  absl::flat_hash_set<Atom> have;
  for (const auto& member : n.body) {
    const PropKey* key = nullptr;
    if (const auto* m = member.get_if<ClassMethod>(); m && !m->is_static) key = &m->key;
    if (const auto* p = member.get_if<ClassProp>(); p && !p->is_static) key = &p->key;
    if (auto name = key ? utils::prop_key_name(*key) : std::nullopt) have.insert(*name);
  }
  std::optional<Atom> base;
  if (n.super_class) {
    if (const Ident* b = utils::heritage_name(**n.super_class)) base = b->sym;
  }
  auto has = [&](const Atom& name) {
    return have.contains(name) || (base && declared_above(*base, name, InterfaceNames::OptionalProps));
  };
  // Each implemented interface and those it extends, with the type arguments each takes.
  std::vector<std::pair<Atom, TypeArgs>> todo;
  for (auto impl = n.implements.rbegin(); impl != n.implements.rend(); ++impl) {
    const Ident* name = plain_ident(*impl->expr);
    auto it = name ? optionals.find(name->sym) : optionals.end();
    if (it != optionals.end()) todo.emplace_back(it->first, bind_type_args(it->second.type_params, impl->type_args, {}));
  }
  absl::flat_hash_set<Atom> seen;
  while (!todo.empty()) {
    auto [next, args] = std::move(todo.back());
    todo.pop_back();
    if (!seen.insert(next).second) continue;
    // A base that implements the interface has each optional property of it and of those it
    // extends (has() finds them all): in a chain of classes each implementing an interface
    // that extends the one its base implements, a class looks at its own interface only.
    if (base && implemented_above(*base, next)) continue;
    const InterfaceOptionals& opt = optionals.find(next)->second;
    for (const auto& [name, type] : opt.props) {
      if (has(name)) continue;
      have.insert(name);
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
  // What a member name is declared as above the class: by the nearest of its base classes in
  // the module that declares it or implements an interface that does.
  std::optional<Atom> base;
  if (n.super_class) {
    if (const Ident* b = utils::heritage_name(**n.super_class)) base = b->sym;
  }
  auto above = [&](const Atom& key) { return base ? declared_above(*base, key, InterfaceNames::Members) : std::nullopt; };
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
      const auto found = above(*key);
      if (found && (*found == -2 || *found == arity)) m->is_override = true;
    } else if (auto* p = member.get_if<ClassProp>()) {
      const auto key = utils::prop_key_name(p->key);
      if (!key || p->is_static || p->accessibility == AccessModifier::Private) continue;
      const auto found = above(*key);
      if (found && (*found == -2 || *found == -1)) p->is_override = true;
    }
  }
}

void ErrorCodeDeclRewriter::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  if (swift_) return;
  for (const auto& ext : n.extends) {
    const Ident* base = plain_ident(*ext.expr);
    if (!base) continue;
    for (auto& member : n.body.body) {
      auto sig = signature_of(member);
      if (sig && interface_has(base->sym, sig->name->sym, InterfaceNames::Members)) *sig->is_override = true;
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
      if (!name) continue;
      for (auto& member : n.body) {
        if (auto* m = member.get_if<ClassMethod>()) {
          const Ident* key = prop_key_ident(m->key);
          if (!key || m->is_static || !interface_has(name->sym, key->sym, InterfaceNames::Members)) continue;
          if (!swift_) m->is_override = true;
          auto& params = m->function->params;
          for (uint32_t p : member_positions(name->sym, key->sym)) {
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
          if (!swift_ && key && !prop->is_static && !prop->is_override &&
              interface_has(name->sym, key->sym, InterfaceNames::Members))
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
