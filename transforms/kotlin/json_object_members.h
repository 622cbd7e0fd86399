#pragma once
// A value of an object type written in place (`o: { a: number }`) or of an object literal is
// the runtime's JSON object on this road, whose Kotlin class has none of the value's members
// (it offers them by key only): a read or write of such a member by name (`o.a`, `o?.a`) of a
// name declared so has no Kotlin form and is refused where it stands, naming the member. An
// object of a class or interface of the module, and an object literal given for one, are
// constructed as that type and keep their members; so does a variable of the module's top
// level holding a literal without a declared type (a JSON import, a namespace object of a
// bundle).
#include <optional>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::kotlin {

// The declarations are noted on a walk of the whole module; once it is over, the module's
// member reads are looked at only where one declares a JSON object.
class JsonObjectMembers {
 public:
  // A parameter or variable `name`, with its value (none: a parameter); `local` in a function.
  void note_binding(const ast::Pat& name, const ast::Expr* init, bool local) {
    if (!declared_) declared_ = declares_json_object(name, init, local);
  }
  // A member read by name of an object literal itself (`_zO("a" to 1).a` by now), which is a
  // JSON object whatever is declared: refused where it stands.
  std::optional<Diagnostic> literal_member_refused(const ast::MemberExpr& m) const;
  // The member reads by name (`o.a`, `o?.a`) of names declared a JSON object, refused into
  // `errors`, where a binding noted declares one.
  void refuse(const ast::Module& module, std::vector<Diagnostic>& errors);

 private:
  Diagnostic member_refused(const ast::Atom& name, SourceSpan span) const;
  bool declares_json_object(const ast::Pat& name, const ast::Expr* init, bool local) const;
  ast::Atom json_object_{"ZEKJSONObject"};
  bool declared_ = false;
};

}  // namespace zek::kotlin
