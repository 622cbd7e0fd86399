#pragma once
// SettledStatements: the statement-list elements that the branch simplifier would leave as
// they are, noted by the expression simplifier's walk (which visits every statement anyway) so
// that the branch simplifier's walk can leave them out.
//
// Only simple statements are noted: an expression statement, a variable declaration, a
// `return` or a `throw` that holds no statement list, no nested statement and none of the
// shapes the branch simplifier rewrites (sequences, conditionals with an undefined branch,
// defaults in patterns, destructuring assignments, invalid nodes, declarations with an empty
// pattern, expression statements whose result it could drop). An element is found again by
// its address and checked against the kind and span it had when noted, so a statement the
// branch simplifier builds later is never taken for a noted one; a statement with a generated
// span is not noted. Everything not noted is walked. Notes hold for the tree the expression
// simplifier walked, as long as nothing else rewrites it before the branch simplifier runs.
#include <cstdint>

#include <absl/container/flat_hash_map.h>

#include "transforms/optimization/effects.h"

namespace zek::opt {

class SettledStatements {
 public:
  // Notes are only taken, and only read, under this expression context.
  explicit SettledStatements(const ExprContext& ctx) : ctx_(ctx) {}

  // Whether the element's own shape (not what is below it) leaves the branch simplifier
  // nothing to do.
  bool settled_shape(const ast::Stmt& s) const;
  void note(const ast::Stmt& s);
  bool holds(const ast::Stmt& s) const;
  // Whether notes taken under `ctx` are valid for a pass that uses `other`.
  bool same_context(const ExprContext& other) const;
  const ExprContext& context() const { return ctx_; }
  void clear() { notes_.clear(); }

 private:
  struct Note {
    uint32_t lo;
    uint32_t hi;
    uint32_t kind;
  };
  ExprContext ctx_;
  absl::flat_hash_map<const ast::Stmt*, Note> notes_;
};

}  // namespace zek::opt
