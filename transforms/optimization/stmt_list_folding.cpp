// The list half of the branch simplifier: after the statements of a list are visited, empty
// statements and useless literals go, safe blocks are spliced in, an `if` with a known test
// becomes the branch that runs, and everything after an unconditional jump is removed while
// what JavaScript hoists out of it (function declarations, `var` names) is kept.
#include <algorithm>
#include <vector>

#include "ast/span.h"
#include "common/diagnostics.h"
#include "transforms/optimization/branch_finders.h"
#include "transforms/optimization/branch_simplifier.h"
#include "transforms/optimization/branch_support.h"
#include "transforms/optimization/discard_result.h"
#include "transforms/optimization/expr_simplifier.h"

namespace zek::opt {

using namespace zek::ast;
using utils::Purity;

namespace {

// The element kinds of the two list shapes: statements, and module items.
Stmt* as_stmt(Stmt& s) { return &s; }
Stmt* as_stmt(ModuleItem& item) { return item.get_if<Stmt>(); }

template <typename Elem>
Elem from_stmt(Stmt s) {
  if constexpr (std::is_same_v<Elem, Stmt>) return s;
  else return ModuleItem(std::move(s));
}

bool is_jump(const Stmt& s) {
  return s.is<ReturnStmt>() || s.is<ThrowStmt>() || s.is<BreakStmt>() || s.is<ContinueStmt>();
}

bool can_inline_block(const List<Stmt>& stmts) {
  for (const Stmt& s : stmts) {
    if (is_lexical_decl(s)) return false;
    if (const Decl* d = s.get_if<Decl>(); d && d->is<FnDecl>()) return false;
  }
  std::optional<size_t> last_var, last_jump;
  for (size_t i = 0; i < stmts.size(); ++i) {
    const Decl* d = stmts[i].get_if<Decl>();
    if (d && d->is<Box<VarDecl>>()) last_var = i;
    if (is_jump(stmts[i])) last_jump = i;
  }
  if (!last_var || !last_jump) return true;
  return *last_jump > *last_var;
}

// A module declaration that runs code where it stands (an exported variable or class, a
// default-exported expression or class) cannot be moved in front of a jump.
bool module_decl_runs_code(const ModuleDecl& d) {
  switch (d.kind()) {
    case ModuleDecl::Kind::ExportDecl: {
      const Decl& decl = d.as<ExportDecl>().decl;
      return decl.is<ClassDecl>() || decl.is<Box<VarDecl>>() || decl.is<Box<TsEnumDecl>>() ||
             decl.is<Box<TsModuleDecl>>();
    }
    case ModuleDecl::Kind::ExportDefaultExpr: return true;
    case ModuleDecl::Kind::ExportDefaultDecl: return d.as<ExportDefaultDecl>().decl.is<ClassExpr>();
    case ModuleDecl::Kind::TsExportAssignment: return true;
    default: return false;
  }
}

// The folded list, built in place: the elements before the first that changes stay where
// they are, and what follows is moved down over the elements that went. What a change puts in
// the place of element i is written in place while there is room below i (an element taken
// apart is only read until its replacement is made; `slot_free` says element i itself may be
// written over, its parts having been taken out); when there is none, the list so far moves to
// a new buffer, which takes the rest. Most lists keep every element, and the few that change
// mostly lose one (an emptied statement) or trade one for one (an inlined block).
template <typename Elem>
class ListRebuild {
 public:
  explicit ListRebuild(List<Elem>& list) : list_(list) {}
  // Element i stays, after what came before it.
  void keep(size_t i) {
    if (mode_ == Mode::InPlace) {
      if (written_ != i) list_[written_] = std::move(list_[i]);
      ++written_;
    } else if (mode_ == Mode::Spilled) {
      out_.push_back(std::move(list_[i]));
    }
  }
  // Element i goes or is replaced (by what push adds next): the elements before it stay.
  void change(size_t i) {
    if (mode_ != Mode::Untouched) return;
    mode_ = Mode::InPlace;
    written_ = i;
  }
  // Adds `e` in the place of element i, after what came before.
  void push(size_t i, Elem e, bool slot_free = false) {
    if (mode_ == Mode::InPlace) {
      if (written_ < i || (slot_free && written_ == i)) {
        list_[written_++] = std::move(e);
        return;
      }
      spill();
    }
    out_.push_back(std::move(e));
  }
  void finish() {
    if (mode_ == Mode::InPlace) list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(written_), list_.end());
    else if (mode_ == Mode::Spilled) list_ = std::move(out_);
  }

 private:
  enum class Mode { Untouched, InPlace, Spilled };
  void spill() {
    mode_ = Mode::Spilled;
    out_.reserve(list_.size() + 2);
    for (size_t k = 0; k < written_; ++k) out_.push_back(std::move(list_[k]));
  }
  List<Elem>& list_;
  List<Elem> out_;
  Mode mode_ = Mode::Untouched;
  // In place: the elements before it are the folded list so far.
  size_t written_ = 0;
};

}  // namespace

// The steps are inlined into the list folding, which is made of them.
[[gnu::always_inline]] inline BranchSimplifier::ListFold BranchSimplifier::begin_list_fold() {
  const bool was_in_stmt_list = in_stmt_list;
  in_stmt_list = false;
  // The notes' context is compared once per set of notes, not once per list.
  if (settled && settled != context_checked_) {
    if (settled->same_context(expr_ctx)) context_checked_ = settled;
    else settled = nullptr;
  }
  return ListFold{was_in_stmt_list, walk_state.depth, {}};
}

template <typename Elem>
[[gnu::always_inline]] inline void BranchSimplifier::walk_element(Elem& el, size_t index, ListFold& fold) {
  in_stmt_list = true;
  if (Stmt* s = as_stmt(el)) {
    // Only statements of the kinds a note may stand for are looked for among the notes.
    if (settled && SettledStatements::may_be_noted(*s) && settled->take(*s)) {
      // Left out; in the checking mode walked, and failed on a change.
      if (check_settled) [[unlikely]] check_unchanged(*s);
      return;
    }
    if (fixed_lists_.empty() || !s->is<BlockStmt>()) {
      walk_stmt(*s, fold.level);
    } else {
      // The list's buffer stays where it was when its fold is left out; a fold that runs may
      // move it, even to where a list left out meanwhile (and freed since) was.
      const Stmt* at = s->as<BlockStmt>().stmts.data();
      last_skipped_ = nullptr;
      walk_stmt(*s, fold.level);
      if (at && last_skipped_ == at && s->is<BlockStmt>() && s->as<BlockStmt>().stmts.data() == at)
        fold.fixed_blocks.push_back(index);
    }
    walk_state.depth = fold.level;
  }
  else if constexpr (std::is_same_v<Elem, ModuleItem>) visit::visit_mut_with(el.template as<ModuleDecl>(), *this);
}

template <typename Elem>
[[gnu::always_inline]] inline void BranchSimplifier::finish_list_fold(List<Elem>& list, const ListFold& fold) {
  const bool was_in_stmt_list = fold.was_in_stmt_list;
  ListRebuild<Elem> out(list);
  for (size_t i = 0; i < list.size(); ++i) {
    Elem& el = list[i];
    Stmt* sp = as_stmt(el);
    if (!sp) {
      out.keep(i);
      continue;
    }
    Stmt& s = *sp;
    switch (s.kind()) {
      case Stmt::Kind::Empty: out.change(i); continue;
      case Stmt::Kind::Expr: {
        const Expr& x = *s.as<ExprStmt>().expr;
        if (was_in_stmt_list && x.is<Lit>() && !x.as<Lit>().is<Str>()) out.change(i);
        else out.keep(i);
        continue;
      }
      case Stmt::Kind::Return:
      case Stmt::Kind::Throw:
      case Stmt::Kind::Break:
      case Stmt::Kind::Continue: {
        if (i + 1 == list.size()) {
          // Nothing follows the jump.
          out.keep(i);
          out.finish();
          return;
        }
        bool movable = true;
        if constexpr (std::is_same_v<Elem, ModuleItem>) {
          for (size_t k = i + 1; k < list.size(); ++k)
            if (const ModuleDecl* d = list[k].template get_if<ModuleDecl>(); d && module_decl_runs_code(*d))
              movable = false;
        }
        if (!movable) {
          // An export that runs code stays after the jump, so the tail stays as written.
          for (size_t k = i; k < list.size(); ++k) out.keep(k);
          out.finish();
          return;
        }
        out.change(i);
        std::vector<Ident> ids;
        List<Elem> fns;
        for (size_t k = i + 1; k < list.size(); ++k) {
          Stmt* t = as_stmt(list[k]);
          if (!t) {
            out.push(i, std::move(list[k]));
            continue;
          }
          if (const Decl* d = t->get_if<Decl>(); d && d->is<FnDecl>()) {
            fns.push_back(std::move(list[k]));
            continue;
          }
          std::vector<Ident> more = collect_var_ids(*t, settled);
          ids.insert(ids.end(), more.begin(), more.end());
        }
        if (!ids.empty()) out.push(i, from_stmt<Elem>(var_decl_stmt(var_decl_of(ids))));
        out.push(i, std::move(el));
        for (Elem& f : fns) out.push(i, std::move(f));
        out.finish();
        return;
      }
      case Stmt::Kind::Block: {
        List<Stmt>& inner = s.as<BlockStmt>().stmts;
        if (inner.empty()) {
          out.change(i);
          continue;
        }
        if (can_inline_block(inner)) {
          out.change(i);
          // Taken out of the block first, so that its first statement may take its place.
          List<Stmt> taken = std::move(inner);
          for (Stmt& x : taken)
            if (!x.is<EmptyStmt>()) out.push(i, from_stmt<Elem>(std::move(x)), true);
          continue;
        }
        if (fold.fixed_blocks.empty() ||
            std::find(fold.fixed_blocks.begin(), fold.fixed_blocks.end(), i) == fold.fixed_blocks.end() ||
            !skip_checked_list(inner))
          refold_block_list(inner);
        out.keep(i);
        continue;
      }
      case Stmt::Kind::If: {
        IfStmt& f = s.as<IfStmt>();
        utils::StaticBool t = utils::as_pure_bool_if_known(*f.test, expr_ctx);
        if (!t.value) {
          out.keep(i);
          continue;
        }
        out.change(i);
        if (t.purity != Purity::Pure) {
          if (std::optional<Box<Expr>> r = discard_result(take_box(f.test), true, expr_ctx))
            out.push(i, from_stmt<Elem>(Stmt(ExprStmt{SourceSpan(), std::move(*r)})));
        }
        if (*t.value) {
          if (f.alt) {
            if (std::optional<VarDecl> v = hoist_var_ids(**f.alt, settled))
              out.push(i, from_stmt<Elem>(var_decl_stmt(std::move(*v))));
          }
          out.push(i, from_stmt<Elem>(std::move(*f.cons)));
        } else {
          if (std::optional<VarDecl> v = hoist_var_ids(*f.cons, settled))
            out.push(i, from_stmt<Elem>(var_decl_stmt(std::move(*v))));
          if (f.alt) out.push(i, from_stmt<Elem>(std::move(**f.alt)));
        }
        continue;
      }
      default: out.keep(i); continue;
    }
  }
  out.finish();
}

template <typename Elem>
void BranchSimplifier::fold_statement_list(List<Elem>& list) {
  visit::prime_walk(*this);
  if constexpr (std::is_same_v<Elem, Stmt>) {
    if (!fixed_lists_.empty() && skip_fixed_list(list)) return;
  }
  ListFold fold = begin_list_fold();
  for (size_t i = 0; i < list.size(); ++i) walk_element(list[i], i, fold);
  finish_list_fold(list, fold);
}

void BranchSimplifier::check_unchanged(Stmt& s) {
  const Stmt before = s;
  visit_mut_stmt(s);
  // A settled statement holds no list, so its walk leaves the list flag as it found it.
  if (!(before == s) || !in_stmt_list) unreachable("the branch simplifier changed a statement noted as settled");
}

namespace {

// Whether the list holds a statement that only a list flag set on entry removes.
bool has_droppable_literal(const List<Stmt>& list) {
  for (const Stmt& s : list) {
    const ExprStmt* es = s.get_if<ExprStmt>();
    if (es && es->expr->is<Lit>() && !es->expr->as<Lit>().is<Str>()) return true;
  }
  return false;
}

}  // namespace

bool BranchSimplifier::skip_fixed_list(const List<Stmt>& list) {
  if (list.empty()) return false;
  auto it = fixed_lists_.find(list.data());
  if (it == fixed_lists_.end()) return false;
  const FixedList& f = it->second;
  if (f.flag_decides && f.entered_in_list != in_stmt_list) return false;
  if (!(list == f.copy)) {
    // Another list in the same place, or this one changed since: the note is of no more use.
    fixed_lists_.erase(it);
    return false;
  }
  in_stmt_list = f.left_in_list;
  fixed_trail_.push_back(list.data());
  last_skipped_ = list.data();
  return true;
}

bool BranchSimplifier::skip_checked_list(const List<Stmt>& list) {
  auto it = fixed_lists_.find(list.data());
  if (it == fixed_lists_.end()) return false;
  const FixedList& f = it->second;
  if (f.flag_decides && f.entered_in_list != in_stmt_list) return false;
  in_stmt_list = f.left_in_list;
  fixed_trail_.push_back(list.data());
  return true;
}

void BranchSimplifier::refold_block_list(List<Stmt>& list) {
  // Once the walk has stopped at the depth guard nothing further down is folded, and this
  // call, which the guard does not see, must not go down either.
  if (walk_state.too_deep) return;
  if (!fixed_lists_.empty() && skip_fixed_list(list)) return;
  const bool entered_in_list = in_stmt_list;
  List<Stmt> copy = list;
  const size_t trail_from = fixed_trail_.size();
  fold_statement_list(list);
  if (walk_state.too_deep || list.empty() || !(list == copy)) return;
  // The notes met or taken during this fold are of lists inside this one.
  for (size_t k = trail_from; k < fixed_trail_.size(); ++k) fixed_lists_.erase(fixed_trail_[k]);
  fixed_trail_.resize(trail_from);
  const bool flag_decides = has_droppable_literal(list);
  fixed_lists_.insert_or_assign(list.data(), FixedList{std::move(copy), entered_in_list, flag_decides, in_stmt_list});
  fixed_trail_.push_back(list.data());
}

void BranchSimplifier::visit_mut_stmts(List<Stmt>& stmts) { fold_statement_list(stmts); }
void BranchSimplifier::visit_mut_module_items(List<ModuleItem>& items) {
  context_checked_ = nullptr;
  // The nodes the folds replace are freed as one drop (see ExprSimplifier).
  DropBatch batch;
  fold_statement_list(items);
  fixed_lists_.clear();
  fixed_trail_.clear();
}

void simplify_module_items(ExprSimplifier& exprs, BranchSimplifier& branches, List<ModuleItem>& items) {
  // visit_mut_module_items of the branch simplifier, its walk of each item put right after the
  // expression simplifier's.
  branches.context_checked_ = nullptr;
  DropBatch batch;
  visit::prime_walk(branches);
  BranchSimplifier::ListFold fold = branches.begin_list_fold();
  exprs.walk_module_items(items, [&](size_t i) { branches.walk_element(items[i], i, fold); });
  branches.finish_list_fold(items, fold);
  branches.fixed_lists_.clear();
  branches.fixed_trail_.clear();
}

}  // namespace zek::opt
