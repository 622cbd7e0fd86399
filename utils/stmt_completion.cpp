/*
 * Judges a list by mutual recursion: it completes when each of its statements does, and an empty
 * one completes.
 */
#include "utils/stmt_completion.h"

namespace zek::utils {

using namespace zek::ast;

namespace {

bool completes(const Stmt& s);

bool list_completes(const List<Stmt>& stmts) {
  for (const Stmt& s : stmts)
    if (!completes(s)) return false;
  return true;
}

bool completes(const Stmt& s) {
  switch (s.kind()) {
    case Stmt::Kind::Return:
    case Stmt::Kind::Throw:
    case Stmt::Kind::Break:
    case Stmt::Kind::Continue:
      return false;
    case Stmt::Kind::Block:
      return list_completes(s.as<BlockStmt>().stmts);
    case Stmt::Kind::If: {
      // An else-if chain is followed in the loop, however long.
      const IfStmt* i = &s.as<IfStmt>();
      for (;;) {
        // Without an else, a false test falls through, so `if (a) return;` completes.
        if (!i->alt || completes(*i->cons)) return true;
        const Stmt& alt = **i->alt;
        const auto* next = alt.get_if<IfStmt>();
        if (!next) return completes(alt);
        i = next;
      }
    }
    case Stmt::Kind::Try: {
      const TryStmt& t = *s.as<Box<TryStmt>>();
      // Checked first because a finally block that jumps overrides how the block or handler ended.
      if (t.finalizer && !list_completes(t.finalizer->stmts)) return false;
      if (list_completes(t.block.stmts)) return true;
      // A block that jumps may still throw midway, so a handler that completes offers a path to
      // the end.
      return t.handler && list_completes(t.handler->body.stmts);
    }
    default:
      return true;
  }
}

}  // namespace

bool stmts_complete_normally(const List<Stmt>& stmts) { return list_completes(stmts); }

}  // namespace zek::utils
