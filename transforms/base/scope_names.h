#pragma once
// The names one scope of the resolver declares, with a value each. Most scopes declare a
// handful: those stay in place and are searched in order, which costs less than hashing and
// allocates nothing. A scope that declares more (a module's top level) moves them into a hash
// map once. Nothing iterates a table, so its order never reaches output.
#include <cstddef>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>

#include "common/atom.h"

namespace zek::transforms {

template <typename V>
class ScopeNames {
 public:
  bool empty() const { return few_.empty() && many_.empty(); }

  // The value recorded for `name`, or null.
  const V* find(const Atom& name) const {
    if (many_.empty()) {
      for (const auto& [n, v] : few_)
        if (n == name) return &v;
      return nullptr;
    }
    auto it = many_.find(name);
    return it == many_.end() ? nullptr : &it->second;
  }
  bool contains(const Atom& name) const { return find(name) != nullptr; }

  void insert_or_assign(const Atom& name, V value) {
    if (!many_.empty()) {
      many_.insert_or_assign(name, value);
      return;
    }
    for (auto& [n, v] : few_) {
      if (n == name) {
        v = value;
        return;
      }
    }
    if (few_.size() < kInPlace) {
      few_.emplace_back(name, value);
      return;
    }
    many_.reserve(2 * kInPlace);
    for (auto& [n, v] : few_) many_.emplace(std::move(n), v);
    few_.clear();
    many_.insert_or_assign(name, value);
  }
  // Records `name` with `value` unless it is recorded already.
  void insert(const Atom& name, V value = V()) {
    if (!contains(name)) insert_or_assign(name, value);
  }

 private:
  static constexpr size_t kInPlace = 8;
  absl::InlinedVector<std::pair<Atom, V>, kInPlace> few_;
  absl::flat_hash_map<Atom, V> many_;
};

}  // namespace zek::transforms
