#pragma once
// The records that carry a kvue component's options from the option readers of the bundle pass
// to the option merge and the class builder: one walked options object per record, one field
// per option family. Option maps keep the order of their last insertions: a name given twice
// ends up once, with the last value, where it was given last.
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "transforms/pages/kvue_kinds.h"

namespace zek::pages {

// A map whose iteration follows insertion order; inserting a present key replaces its value and
// moves it to the end.
template <class V>
class LinkedMap {
 public:
  void insert(const Atom& key, V value) {
    if (auto it = entries_.find(key); it != entries_.end()) entries_.erase(it);
    entries_.emplace(key, std::move(value));
  }
  const V* find(const Atom& key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  void clear() { entries_.clear(); }

 private:
  tsl::ordered_map<Atom, V> entries_;
};

// A member of the generated class and its entry in the runtime option map.
struct OptionMemberEntry {
  ast::ClassMember member;
  ast::ExprOrSpread entry;
};

// A method and, for a linked method, the property that links its name to its function object.
struct MethodMembers {
  ast::ClassMember method;
  std::optional<ast::ClassMember> link;
};

// A prop's instance member, its entry in the runtime props map, and its name when the runtime
// must cast its value.
struct PropDeclaration {
  ast::ClassMember member;
  ast::ExprOrSpread entry;
  std::optional<Atom> cast_key;
};

// One walked options object. The default state is the empty record.
struct ComponentOptionParts {
  ast::List<ast::Opt<ast::ExprOrSpread>> mixins;
  ast::List<ast::Stmt> provide_stmts;
  ast::List<ast::Stmt> data_stmts;
  ast::List<ast::ClassMember> setup_members;
  ast::List<ast::ObjectLit> watch_options;
  ast::List<ast::Stmt> hook_stmts;
  LinkedMap<OptionMemberEntry> inject;
  LinkedMap<PropDeclaration> props;
  LinkedMap<ast::Box<ast::Expr>> emits;
  LinkedMap<OptionMemberEntry> data;
  LinkedMap<OptionMemberEntry> computed;
  LinkedMap<ast::ExprOrSpread> components;
  LinkedMap<MethodMembers> methods;
  std::unordered_map<Atom, ast::TsTypeAnn> member_types;
  std::optional<bool> inherit_attrs;

  static ComponentOptionParts empty() { return {}; }
};

// ["name", value] as a map entry: the pair and the name without span, the name without raw
// text.
ast::ExprOrSpread make_pair_element(std::string_view name, ast::Box<ast::Expr> value);

}  // namespace zek::pages
