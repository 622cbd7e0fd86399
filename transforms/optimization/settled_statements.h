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
//
// Both walks meet the statements in the same order, so the notes are kept in the order they
// were taken and the branch simplifier asks for them in turn (take): no table keyed by
// address. A note the second walk never asks for (its statement was folded away, or is met
// out of order) is passed over once a statement further on in the source is asked for; the
// statement it stood for is then walked, which is always correct.
#include <cstdint>
#include <vector>

#include "ast/span.h"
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
  // settled_shape and note in one step: notes `s` when its own shape is settled.
  void note_if_settled(const ast::Stmt& s);
  // Makes room for the notes of `bytes` of source (typical code holds one in every few dozen
  // bytes), so that they are not moved as they grow.
  void reserve_for_source(size_t bytes) { notes_.reserve(bytes / kBytesPerNote); }
  static constexpr size_t kBytesPerNote = 48;
  // Whether `s` is the next noted statement (a statement further on in the source passes the
  // notes before it by), or one behind: the walk then leaves it out. Asked in walk order; a
  // statement asked for again, or met after one further on, is searched among the notes
  // behind.
  bool take(const ast::Stmt& s) {
    // Most statements asked for are the next note's, or none: kept inline.
    if (next_ < notes_.size() && notes_[next_].at == &s && matches(notes_[next_], s)) {
      ++next_;
      return true;
    }
    return take_slow(s);
  }
  // Whether any note stands for `s`, wherever it is in the order (a search: for inspection).
  bool holds(const ast::Stmt& s) const;
  // Whether `s` is a noted statement (found among the notes by where it starts). A noted
  // statement holds no other statement: a search for jumps or declarations in it needs
  // no walk.
  bool noted(const ast::Stmt& s) const;
  // Whether `s` is of a kind a note may stand for (an expression statement, a variable
  // declaration, a return or a throw): a statement of any other kind is never noted.
  static bool may_be_noted(const ast::Stmt& s) {
    switch (s.kind()) {
      case ast::Stmt::Kind::Expr:
      case ast::Stmt::Kind::Return:
      case ast::Stmt::Kind::Throw: return true;
      case ast::Stmt::Kind::Decl: return s.as<ast::Decl>().is<ast::Box<ast::VarDecl>>();
      default: return false;
    }
  }
  // Whether notes taken under `ctx` are valid for a pass that uses `other`.
  bool same_context(const ExprContext& other) const;
  const ExprContext& context() const { return ctx_; }
  void clear() {
    notes_.clear();
    next_ = 0;
  }

 private:
  struct Note {
    const ast::Stmt* at;
    uint32_t lo;
    uint32_t hi;
    uint32_t kind;
  };
  // Where a statement of a kind a note may stand for starts and ends: a variable
  // declaration's span is read from it, without the general lookup through the declaration.
  static SourceSpan note_span(const ast::Stmt& s) {
    if (const ast::Decl* d = s.get_if<ast::Decl>())
      if (const ast::Box<ast::VarDecl>* v = d->get_if<ast::Box<ast::VarDecl>>()) return (*v)->span;
    return ast::span_of(s);
  }
  // Asked for every statement the branch simplifier's walk may leave out: inline, address and
  // kind first.
  static bool matches(const Note& n, const ast::Stmt& s) {
    if (n.at != &s || n.kind != static_cast<uint32_t>(s.kind())) return false;
    const SourceSpan span = note_span(s);
    return n.lo == span.lo.value && n.hi == span.hi.value;
  }
  bool take_slow(const ast::Stmt& s);
  ExprContext ctx_;
  std::vector<Note> notes_;
  // The first note not yet taken or passed.
  size_t next_ = 0;
};

}  // namespace zek::opt
