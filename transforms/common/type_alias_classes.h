#pragma once
// A type alias of an object type (type Point = { x: number; y?: number }) becomes a class of
// the same name whose fields are the members, constructed from named arguments: the typed
// printers write it as a class with a primary constructor, which is what the constructions
// that object-literal lowering builds for the alias (Point(x = 1)) call. A property keeps its
// type, optional mark, readonly flag and initial value; a member without a type is Any; a method becomes a
// field of function type. A property type parameter named SerializedName_<name> becomes the
// field's SerializedName("<name>") annotation. An alias whose object type has members no
// field can stand for (index, call and construct signatures, accessors, computed or
// non-identifier keys) stays an alias, as do aliases of every other type. Class, function and
// namespace declarations are walked on, so aliases nested in them are found too. An exported
// alias that becomes a class loses its export: the typed targets have no export keyword, and
// only a plain class declaration is written in the constructor-property form.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// The member __$originalPosition: ZEKSourceMapPosition<"name", "file", line, column> that
// builds outside production give an alias is the class's source position, in the form a class
// gives it: not a field (which no construction of the class would pass) but the interface
// IZEKSourceMap with its method __$getOriginalPosition(), which the Kotlin printer writes for
// a class decorated ZEKSourceMapPosition(...) and which the Swift class holds as a member.
class TypeAliasClassGenerator : public visit::VisitMut {
 public:
  explicit TypeAliasClassGenerator(ast::TargetLanguage target = ast::TargetLanguage::Kotlin) : target_(target) {}
  // A class made for an alias takes its place and is not walked.
  visit::Flow enter_module_item(ast::ModuleItem& n) override;
  visit::Flow enter_decl(ast::Decl& n) override;

 private:
  ast::TargetLanguage target_;
};

// Whether every member of an object type can become a field of the generated class; an alias
// whose members cannot stays an alias (and its literals stay JSON objects).
bool members_become_fields(const ast::List<ast::TsInterfaceMember>& members);

// The class for an alias of an object type, or nothing when the alias is of another kind or
// its members cannot all become fields.
std::optional<ast::ClassDecl> type_alias_class(const ast::TsTypeAliasDecl& alias,
                                               ast::TargetLanguage target = ast::TargetLanguage::Kotlin);

void generate_type_alias_classes(ast::List<ast::ModuleItem>& items,
                                 ast::TargetLanguage target = ast::TargetLanguage::Kotlin);

}  // namespace zek::transforms
