#pragma once
// The step after the chain of the roads that end with dead-code elimination: every
// identifier's hygiene context becomes the empty one (the passes' renames are settled, and the
// elimination then reads names as the printer writes them), then the eliminator runs until an
// iteration changes nothing.
#include <vector>

#include "ast/nodes.h"
#include "common/atom.h"
#include "common/hygiene.h"
#include "visit/visitors.h"

namespace zek::driver::road {

// Every identifier's context becomes the empty one. Made of one hook, so that a chain can run
// it in the walk of the rows above it; reset_contexts runs it on a walk of its own.
class ContextResetter : public visit::VisitMut {
 public:
  visit::Flow enter_ident(ast::Ident& id) override {
    id.span.ctxt = HygieneContext::empty();
    return visit::Flow::Descend;
  }
};

void reset_contexts(ast::Module& module);

// What a road's elimination must keep beyond what the module's own code reads.
struct DeadCodeKeep {
  // Names the module offered to other code before its export items were lowered to plain
  // items: they stay as an exported declaration would, since their readers are elsewhere.
  std::vector<Atom> exported;
  // An unused declarator whose initialiser may have an effect stays as it stands (for a target
  // that takes no statement outside a function); otherwise a declaration left with only such
  // declarators becomes their initialisers as an expression statement.
  bool effectful_declarators = false;
  // Classes of the road's runtime whose construction, with arguments free of effects, has none
  // (the objects the road's passes build from literals).
  std::vector<Atom> pure_constructors;
};

// Top-level declarations may go, unused variable declarations go whole and every expression
// counts as free of side effects but what the code of a declaration that goes runs: an
// initialiser (or a class definition) that may have an effect keeps it. No name is kept for
// its own sake unless `keep` names it.
void eliminate_dead_code(ast::Module& module, HygieneMark unresolved_mark, DeadCodeKeep keep = {});

// Lets go of the tables the elimination kept for the thread's next run when they hold more
// than a small module's (kDeadCodeTablesKeptThroughPrint): a large module's would stay through
// its print beside the text, for a run that seldom comes; a small one's are reused by the next
// call. For a road or bundle whose passes are done.
inline constexpr size_t kDeadCodeTablesKeptThroughPrint = size_t{1} << 20;
void drop_large_dead_code_tables();

// The local names the module's top-level export items offer, in source order: the bindings of
// exported declarations (TypeScript ones included) and the local names of export lists without
// a source. Default exports and re-exports from other modules name none.
std::vector<Atom> exported_names(const ast::Module& module);

}  // namespace zek::driver::road
