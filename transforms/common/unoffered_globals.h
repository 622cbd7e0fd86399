#pragma once
// Globals of the source language that the Kotlin and Swift roads would print as they stand,
// while neither the target's standard library nor the runtime of the generated code offers
// them: `Object.keys(o)`, `new TypeError(m)`, `globalThis.x`, `encodeURIComponent(s)`. The
// target's compiler rejects such a name (or, where the target has one of that name, as with
// Kotlin's java.lang.Object, reads another thing), so each read is refused at its place,
// naming what it reads. The globals that the runtime offers (Math, JSON, console, Map, Set,
// parseInt...) and those the roads rename to the runtime's (Array, Error, Promise, RegExp,
// Symbol, the statics of Number) are not in the tables.
//
// A name the module binds itself, anywhere (a variable, a function, a class, an enum, a
// namespace, an import), is the module's and not the global: it is kept. Each road notes the
// reads in its last walk over the finished tree, whose names are those the printer writes.
// A type naming such a global (`e: TypeError`, `WeakMap<K, V>`) is refused alike, unless the
// module declares a type of that name (a class, interface, alias, enum, type parameter or
// import): the Kotlin road reads the types of the items naming one late in its chain, once
// the names are those Kotlin reads; the Swift road notes them in its last walk, as its reads.
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::transforms {

enum class GlobalsRoad { Kotlin, Swift };

struct BoundNames;

// The reads noted on the way of a walk over the finished tree that leaves each expression
// after its parts (the walk's leave_expr hook, for identifiers and member reads at least).
class UnofferedGlobalReads {
 public:
  explicit UnofferedGlobalReads(GlobalsRoad road) : road_(road) {}
  // On the way out of `e`: an identifier read as a value, or a member read of a listed global
  // (which names the read with its member).
  void leave_expr(const ast::Expr& e);
  // A shorthand property, which reads the name it holds.
  void prop(const ast::Prop& n);
  // A type reference, by its first name (`TypeError`, `WeakMap<K, V>`), and a name the module
  // declares as a type (an interface, an alias or a type parameter), met on the way.
  void type_ref(const ast::TsTypeRef& n);
  void declared_type(const ast::Ident& id);
  bool empty() const { return reads_.empty(); }
  // The reads noted, but those of a name `bound` holds, refused each at its place, in the
  // order met.
  std::vector<Diagnostic> refusals(const BoundNames& bound) const;
  // The types of the items `walk` marks (one mark per item; an item past its end is walked)
  // that name a listed global, refused each at its place, in the order met, unless the module
  // declares a name of its own for it (as for reads, or an interface, alias or type parameter
  // of that name, which the items naming it declare).
  static std::vector<Diagnostic> types_refused(const ast::Module& module, const std::vector<char>& walk,
                                               GlobalsRoad road);

 private:
  struct Read {
    Atom name;
    std::string what;
    SourceSpan span;
    const ast::Expr* expr;
  };
  class TypeNames;
  GlobalsRoad road_;
  std::vector<Read> reads_;
  // The listed names the module declares as types.
  std::vector<Atom> declared_types_;
};

}  // namespace zek::transforms
