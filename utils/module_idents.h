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

class ModuleIdentCollector : public visit::SkipTypes<visit::Visit> {
 public:
  // Not ordered: the source-map builder only looks names up.
  absl::flat_hash_map<SourcePos, Atom, SourcePosHash> names_by_pos;

  // Records the names of every item of `module`, in order.
  void collect(const ast::Module& module);
  void visit_ident(const ast::Ident& n) override;
};

}  // namespace zek::utils
