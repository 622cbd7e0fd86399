#pragma once
// Outside production builds the native code records where a declaration stands in the
// source: classes get the method __$getOriginalPosition() and the interface IZEKSourceMap,
// object type aliases a read-only member __$originalPosition whose type carries the position,
// and values declared as ZEKJSONObject a property (or constructor argument) holding
// new ZEKSourceMapPosition(name, file, line, column). Lines and columns are 1-based. Every
// insertion first looks for an existing one, so a second run adds nothing.
#include <optional>
#include <string>

#include "ast/nodes.h"
#include "common/source_files.h"
#include "visit/visitors.h"

namespace zek::transforms {

class SourcePositionInjector : public visit::VisitMut {
 public:
  SourcePositionInjector(std::string file_name, const SourceFileMap& files, ast::TargetLanguage target)
      : file_name_(std::move(file_name)), files_(files), target_(target) {}
  void visit_mut_decl(ast::Decl& n) override;

  // new ZEKSourceMapPosition("name", "file", line, column) for the identifier.
  ast::Box<ast::Expr> make_source_map_position(const ast::Ident& name) const;

 private:
  void rewrite_class(const ast::Ident& name, ast::Class& cls);
  void add_original_position(ast::TsTypeAliasDecl& alias);
  void rewrite_var_declarator(ast::VarDeclarator& d);
  void add_position_prop(ast::ObjectLit& lit, const ast::Ident& name);
  std::pair<uint32_t, uint32_t> line_and_column(const ast::Ident& name) const;

  std::string file_name_;
  const SourceFileMap& files_;
  ast::TargetLanguage target_;
};

// The position an object type alias carries in its member
// __$originalPosition: ZEKSourceMapPosition<"name", "file", line, column>, as the call
// ZEKSourceMapPosition("name", "file", line, column); none when `m` is not that member.
std::optional<ast::Box<ast::Expr>> alias_position_call(const ast::TsInterfaceMember& m);

// What a class gets to give its position: the method
// __$getOriginalPosition(): ZEKSourceMapPosition? { return <position> } (an override on Kotlin,
// which declares it in the interface) and the interface IZEKSourceMap.
ast::ClassMember position_method(ast::Box<ast::Expr> position, ast::TargetLanguage target);
ast::TsExprWithTypeArgs source_map_interface();

void inject_source_positions(ast::List<ast::ModuleItem>& items, std::string file_name, const SourceFileMap& files,
                             ast::TargetLanguage target);

}  // namespace zek::transforms
