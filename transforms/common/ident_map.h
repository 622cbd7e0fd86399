#pragma once
// Renames identifiers through a target's table of runtime names (a built-in class name to
// the runtime's class, say). Bindings and the names that refer to them are looked up; names
// of properties are not: member properties (obj.Array keeps its name, and so do names inside
// obj[...]), the keys of object literals and patterns, the names of class, interface and enum
// members, private names, the parts of a dotted type name after the first (in A.B.C only A),
// and the imported name of an import specifier (only its local name). A shorthand property
// whose name is renamed keeps its key: { Array } becomes { Array: ZEKArray }.
#include <cstdint>
#include <memory>
#include <string>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using RenameMap = absl::flat_hash_map<std::string, std::string>;

class IdentMapRenamer : public visit::VisitMut {
 public:
  // The table is read once into atoms: a lookup per identifier then hashes one word.
  explicit IdentMapRenamer(const RenameMap& table);
  visit::Flow enter_ident(ast::Ident& n) override;
  // A member's name, and any name inside obj[...], is no binding: the key is not walked.
  visit::Flow enter_member_key(ast::MemberKey&) override { return visit::Flow::Skip; }
  visit::Flow enter_ts_entity_name(ast::TsEntityName& n) override;
  visit::Flow enter_import_named_specifier(ast::ImportNamedSpecifier& n) override;
  visit::Flow enter_prop_key(ast::PropKey& n) override;
  visit::Flow enter_prop(ast::Prop& n) override;
  visit::Flow enter_object_pat_item(ast::ObjectPatItem& n) override;
  void leave_object_pat_item(ast::ObjectPatItem& n) override;
  visit::Flow enter_private_name(ast::PrivateName&) override { return visit::Flow::Skip; }
  visit::Flow enter_ts_enum_member(ast::TsEnumMember& n) override;
  // An interface member: its key is looked up only when computed.
  visit::Flow enter_ts_property_signature(ast::TsPropertySignature& n) override;
  visit::Flow enter_ts_getter_signature(ast::TsGetterSignature& n) override;
  visit::Flow enter_ts_setter_signature(ast::TsSetterSignature& n) override;
  visit::Flow enter_ts_method_signature(ast::TsMethodSignature& n) override;

  // Each name it renames, with its new name.
  const absl::flat_hash_map<Atom, Atom>& renames() const { return *table_; }

 private:
  // The new name of `id`, if the table has one.
  const Atom* renamed(const ast::Ident& id) const;
  template <typename Signature>
  visit::Flow keep_key(Signature& n);

  // A name that is no binding, met as the first node below the node entered last (a key): it
  // keeps its name.
  const ast::Ident* kept_ = nullptr;

  // Shared by copies of the renamer: a chain's copy of a process-wide renamer copies no table.
  std::shared_ptr<const absl::flat_hash_map<Atom, Atom>> table_;
  // One bit for each name of the table, picked by its word: most identifiers name none of a
  // few runtime names, and a clear bit tells so without the table's hash and probe.
  uint64_t filter_ = 0;
  static unsigned filter_bit(const Atom& a) { return static_cast<unsigned>((a.word() * 0x9E3779B97F4A7C15ull) >> 58); }
};

void rename_through_map(ast::List<ast::ModuleItem>& items, const RenameMap& table);

}  // namespace zek::transforms
