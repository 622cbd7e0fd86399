#pragma once
// Outside production builds the native code records where a declaration stands in the
// source: classes get the method __$getOriginalPosition() and the interface IZEKSourceMap,
// object type aliases a read-only member __$originalPosition whose type carries the position,
// and values declared as ZEKJSONObject a property (or constructor argument) holding
// new ZEKSourceMapPosition(name, file, line, column). Lines and columns are 1-based. Every
// insertion first looks for an existing one, so a second run adds nothing.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "common/source_files.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Where the classes of a bundle's modules stand, for a road that gives them their position
// methods once its passes are done (late_position_method) rather than carrying those nodes
// through them: the passes leave the methods as they are, and a large module would hold one per
// class at its peak.
// Keyed by the start of the class's name; the loads of the modules add theirs from the pool's
// threads.
class ClassPositions {
 public:
  struct Position {
    Atom name;
    Atom file;
    uint32_t line = 0;
    uint32_t column = 0;
    // Whether the class had a constructor then: the one a pass makes for a class without
    // one goes before the method, as do the properties made of constructor parameters.
    bool had_constructor = false;
  };
  using Recorded = std::vector<std::pair<uint32_t, Position>>;
  // One module's classes, as its load records them.
  void add(Recorded recorded);
  // The position of the class whose name starts at `name_start`; none for another class.
  const Position* find(uint32_t name_start) const;
  bool empty() const { return positions_.empty(); }

 private:
  std::mutex mutex_;
  absl::flat_hash_map<uint32_t, Position> positions_;
};

class SourcePositionInjector : public visit::VisitMut {
 public:
  // With `deferred`, a class gets its interface here and its method's position is recorded
  // there, for late_position_method.
  SourcePositionInjector(std::string file_name, const SourceFileMap& files, ast::TargetLanguage target,
                         ClassPositions::Recorded* deferred = nullptr)
      : file_name_(std::move(file_name)), files_(files), target_(target), deferred_(deferred) {}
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
  ClassPositions::Recorded* deferred_;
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

// With `deferred`, the classes' methods are left to late_position_method (see ClassPositions).
void inject_source_positions(ast::List<ast::ModuleItem>& items, std::string file_name, const SourceFileMap& files,
                             ast::TargetLanguage target, ClassPositions* deferred = nullptr);

// The method a class whose position `positions` holds gets, as inject_source_positions would
// have given it, with the index of the member it stands before: where that one would stand
// after the passes (first, after the members the passes put before it). None for a class
// `positions` does not hold, or that has the method.
std::optional<std::pair<size_t, ast::ClassMember>> late_position_method(const ClassPositions& positions,
                                                                        const ast::Ident& name, const ast::Class& cls,
                                                                        ast::TargetLanguage target);
// Gives each class of `items` that `positions` holds its method, where late_position_method
// places it: for a road whose printer does not make the methods as it prints the classes.
void add_late_position_methods(ast::List<ast::ModuleItem>& items, const ClassPositions& positions,
                               ast::TargetLanguage target);

}  // namespace zek::transforms
