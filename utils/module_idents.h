#pragma once
// NameTextCollector: the text of every identifier the walk meets, types included, for passes
// that make a name which must hide none of them.
// ValueNameCollector: the text of every identifier that names or reads a value, for passes that
// make a name which must be none of them: type-level syntax, member names after a dot and
// property keys (which name no binding) are left out.
// ModuleIdentCollector: records, for every identifier of a module outside type-level syntax,
// its name under the start position of its span, for the source-map builder's name lookups.
// The compile entries collect() a whole module with one collector. A later identifier at the
// same position replaces the recorded name.
#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "visit/visitors.h"

namespace zek::utils {

class NameTextCollector : public visit::Visit {
 public:
  absl::flat_hash_set<Atom> names;

  void visit_ident(const ast::Ident& n) override;
};

class ValueNameCollector : public visit::SkipTypes<visit::Visit> {
 public:
  absl::flat_hash_set<Atom> names;

  void visit_ident(const ast::Ident& n) override;
  void visit_member_key(const ast::MemberKey& n) override;
  void visit_prop_key(const ast::PropKey& n) override;
};

struct SourcePosHash {
  size_t operator()(SourcePos p) const noexcept { return absl::Hash<uint32_t>()(p.value); }
};

// Identifier names by the position they start at; a later name at a position replaces the
// earlier. The source-map builder looks one up for every point of a print: positions inside
// the stretch of source the table covers find theirs by their offset in it (a slot a byte),
// without hashing; other positions (nodes made by passes with places of their own) are hashed.
class NamesByPos {
 public:
  // The stretch of source whose positions get slots; names added before stay found.
  void cover(SourceSpan span);
  // True when the name replaces another name at `pos`. Called at every name a walk meets: the
  // name is copied only into the table, and the rare cases (a position outside the stretch, a
  // second name at a position) are calls of their own, so that the common one keeps few
  // registers.
  [[gnu::always_inline]] bool add(SourcePos pos, const Atom& name) {
    const uint32_t at = pos.value - base_;
    if (at >= size_) [[unlikely]] return add_other(pos, name);
    // One name a position: a stretch's names never outnumber its bytes.
    if (const uint32_t held = slot(at)) [[unlikely]] return replace(held - 1, name);
    names_.emplace_back(name);
    if (narrow_) narrow_slots_[at] = static_cast<uint16_t>(names_.size());
    else wide_slots_[at] = static_cast<uint32_t>(names_.size());
    return false;
  }
  // The name at `pos`, or null.
  [[gnu::always_inline]] const Atom* find(SourcePos pos) const {
    const uint32_t at = pos.value - base_;
    if (at < size_) {
      const uint32_t slot = narrow_ ? narrow_slots_[at] : wide_slots_[at];
      return slot ? &names_[slot - 1] : nullptr;
    }
    if (others_.empty()) return nullptr;
    auto it = others_.find(pos);
    return it == others_.end() ? nullptr : &it->second;
  }
  // Every position with its name, by position (for tests and tools).
  std::vector<std::pair<SourcePos, Atom>> entries() const;

 private:
  uint32_t slot(uint32_t at) const { return narrow_ ? narrow_slots_[at] : wide_slots_[at]; }
  // The name at a position outside the stretch; the name is left as it was where the position
  // has one.
  [[gnu::noinline]] bool add_other(SourcePos pos, const Atom& name);
  // `name` in place of names_[index].
  [[gnu::noinline]] bool replace(uint32_t index, const Atom& name);

  uint32_t base_ = 0;
  uint32_t size_ = 0;
  // Per byte of the covered stretch: 1 + the index of its name in `names_`, or 0. A stretch
  // shorter than 64 KiB has fewer positions, so fewer names, than two bytes count: its slots
  // take two bytes each, half the memory to clear.
  bool narrow_ = true;
  std::vector<uint16_t> narrow_slots_;
  std::vector<uint32_t> wide_slots_;
  std::vector<Atom> names_;
  absl::flat_hash_map<SourcePos, Atom, SourcePosHash> others_;
};

class ModuleIdentCollector : public visit::SkipTypes<visit::Visit> {
 public:
  NamesByPos names_by_pos;

  // Records the names of every item of `module`, in order.
  void collect(const ast::Module& module);
  void visit_ident(const ast::Ident& n) override;
};

}  // namespace zek::utils
