#pragma once
// A kvue prop's declaration read into its class member (typed, delegated to `$props`), its entry
// in the runtime props map (the name and `_zM` over the runtime options) and its cast key; and
// the mapping from runtime constructor names to member types, shared with the native-component
// prop typing.
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/option_parts.h"

namespace zek::pages {

// What a type declaration says: the runtime "type" pair(s) and the member type.
struct PropTypeDecl {
  ast::List<ast::ExprOrSpread> option_pairs;
  ast::TsTypeAnn type_ann;
  bool from_array = false;   // an array of constructors
  bool has_boolean = false;  // one of the constructors is `Boolean`
  bool nullable = false;     // the array of constructors holds `null`
};

// The member type of a constructor name; `declared` is the type asserted next to it
// (Object as PropType<Foo>); `span` is taken by references to other classes only.
ast::TsTypeAnn constructor_name_to_type(const Atom& name, const ast::TsType* declared, SourceSpan span);
// ["type", "Name"] with the name at `span`, and the member type.
std::pair<ast::ExprOrSpread, ast::TsTypeAnn> prop_type_from_constructor(const Atom& name, const ast::TsType* declared,
                                                                         SourceSpan span);
// The declaration of a prop's type (absent: any); none for a form that declares no type.
std::optional<PropTypeDecl> prop_type_from_decl(const ast::Expr* decl);
// new Array<any?>()
ast::Box<ast::Expr> make_empty_any_array();
// ["default", value], an empty array literal becoming make_empty_any_array().
ast::ExprOrSpread make_default_pair(const ast::Box<ast::Expr>& value);
// Whether the runtime gets a declaration's type pairs: not for `any` read from one constructor.
bool keeps_type_pairs(const PropTypeDecl& read);

// One prop: `decl` is absent for the array form of the props option. A prop whose declaration
// cannot be read is dropped. `member_types` gets the member's type.
std::optional<PropDeclaration> build_prop_declaration(const Atom& name, const ast::Expr* decl,
                                                      std::unordered_map<Atom, ast::TsTypeAnn>& member_types,
                                                      SourceSpan member_span, SourceSpan key_span,
                                                      const std::vector<Atom>* external_classes,
                                                      components::Refusals& refusals);

// Names bound to the values the props option may name.
using PropsIdentMap = std::unordered_map<Atom, const ast::Expr*>;

// The props option: an array of names, an object of declarations, mergeModels over objects, or a
// name bound to one of these. Each declared name is appended to `prop_names`.
LinkedMap<PropDeclaration> collect_props(const ast::Expr& value, std::unordered_map<Atom, ast::TsTypeAnn>& member_types,
                                         std::vector<Atom>& prop_names, const PropsIdentMap& idents,
                                         const std::vector<Atom>* external_classes, components::Refusals& refusals);

}  // namespace zek::pages
