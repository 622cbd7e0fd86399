#pragma once
// Codable data classes: a class carrying the decorator `struct` (the mark of the classes made
// from object types) whose name is in the Codable type set (the aliases the module decodes
// typed JSON into, and those they reach) or that already implements Codable gets Swift's
// Codable implementation: a CodingKeys enum (as raw Swift text), init(from:) decoding and
// encode(to:) encoding each typed instance property under its name, or under the JSON key
// that its SerializedName("key") decorator gives, and Codable among its implemented
// protocols. A class that already has its own CodingKeys, init(from:) or encode(to:) keeps it
// and gets no second one.
#include "ast/nodes.h"
#include "transforms/common/module_name_tables.h"
#include "visit/visitors.h"

namespace zek::swift {

using ObjectTypeAliases = decltype(transforms::ModuleNameTables::object_types);

// The pass's record: the object-type aliases (read by the collection of typed JSON calls),
// the names of those the module decodes (filled by that collection, read when data classes
// are made Codable), and whether the output is pure Swift.
struct CodableState {
  ObjectTypeAliases object_type_aliases;
  transforms::AtomSet codable_types;
  bool is_pure_swift = false;
};

class SwiftCodableDataClass : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit SwiftCodableDataClass(CodableState& state) : state_(state) {}
  // The pass: the typed JSON calls of every item first (which completes the Codable type set),
  // then the data classes.
  void run(ast::Module& module);
  // A class declaration is made Codable or left as it is; its members are not walked.
  void visit_mut_class_decl(ast::ClassDecl& n) override;

 private:
  CodableState& state_;
};

// Some entry of a class's implemented list is the bare name Codable.
bool implements_codable(const ast::List<ast::TsExprWithTypeArgs>& implements);

// The JSON key a property's first SerializedName("key") decorator gives.
std::optional<std::string> serialized_name(const ast::List<ast::Decorator>& decorators);

}  // namespace zek::swift
