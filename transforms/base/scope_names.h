#pragma once
// The names one scope of the resolver declares, with a value each. Most scopes declare a
// handful: those stay in place and are searched in order, which costs less than hashing and
// allocates nothing. A scope that declares more (a module's top level) moves them into a hash
// map once. A 64-bit filter of the recorded names answers most searches for a name the scope
// lacks. Nothing iterates a table, so its order never reaches output.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>

#include "common/atom.h"

namespace zek::transforms {

template <typename V>
class ScopeNames {
 public:
  bool empty() const { return few_.empty() && (!many_ || many_->empty()); }

  // One of 64 bits picked by the name: a name whose bit is clear in a table's filter is not
  // recorded there, which settles most searches of a scope that lacks the name at once. A
  // search through several tables picks the bit once.
  static std::uint64_t bit_of(const Atom& name) {
    return std::uint64_t(1) << ((name.word() * 0x9E3779B97F4A7C15ull) >> 58);
  }
  bool may_hold(std::uint64_t bit) const { return filter_ & bit; }

  // The value recorded for `name`, or null.
  const V* find(const Atom& name) const { return find(name, bit_of(name)); }
  // The same, with the name's filter bit picked by the caller.
  const V* find(const Atom& name, std::uint64_t bit) const {
    if (!(filter_ & bit)) return nullptr;
    if (!many_) {
      for (const auto& [n, v] : few_)
        if (n == name) return &v;
      return nullptr;
    }
    auto it = many_->find(name);
    return it == many_->end() ? nullptr : &it->second;
  }
  bool contains(const Atom& name) const { return find(name) != nullptr; }
  bool contains(const Atom& name, std::uint64_t bit) const { return find(name, bit) != nullptr; }

  void insert_or_assign(const Atom& name, V value) {
    filter_ |= bit_of(name);
    if (!many_) {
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
    }
    assign_in_map(name, value);
  }
  // Records `name` with `value` unless it is recorded already.
  void insert(const Atom& name, V value = V()) {
    if (many_) {
      filter_ |= bit_of(name);
      keep_in_map(name, value);
      return;
    }
    if (!contains(name)) insert_or_assign(name, value);
  }
  // Makes room in advance for about `n` names, when that many are expected (the names of a
  // module's top level): a table that will spill grows once instead of step by step.
  void reserve(size_t n) {
    if (n <= kInPlace) return;
    spill();
    many_->reserve(n);
  }

 private:
  // Moves the names kept in place into the hash map, which from then on holds every name.
  [[gnu::noinline]] void spill() {
    if (many_) return;
    many_.emplace();
    many_->reserve(2 * kInPlace);
    for (auto& [n, v] : few_) many_->emplace(std::move(n), v);
    few_.clear();
  }
  // The hash map's share of insert_or_assign, out of line so that the in-place path stays small.
  [[gnu::noinline]] void assign_in_map(const Atom& name, V value) {
    spill();
    many_->insert_or_assign(name, value);
  }
  [[gnu::noinline]] void keep_in_map(const Atom& name, V value) { many_->try_emplace(name, value); }

  static constexpr size_t kInPlace = 8;
  std::uint64_t filter_ = 0;
  absl::InlinedVector<std::pair<Atom, V>, kInPlace> few_;
  // Made only when the names spill (most tables never do): an empty table costs a flag.
  std::optional<absl::flat_hash_map<Atom, V>> many_;
};

}  // namespace zek::transforms
