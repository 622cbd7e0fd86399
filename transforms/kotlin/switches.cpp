#include "transforms/kotlin/switches.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <absl/container/inlined_vector.h>
#include <fmt/format.h>

#include "transforms/toolkit/build.h"
#include "transforms/toolkit/copy_size.h"
#include "utils/expr_predicates.h"
#include "utils/nested_stmts.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The statement that ends the list, looking through trailing blocks; null for an empty list
// or an empty trailing block. `holder` receives the list that holds it.
Stmt* trailing_stmt(List<Stmt>& stmts, List<Stmt>*& holder) {
  List<Stmt>* list = &stmts;
  while (!list->empty()) {
    Stmt& last = list->back();
    if (auto* b = last.get_if<BlockStmt>()) {
      list = &b->stmts;
      continue;
    }
    holder = list;
    return &last;
  }
  return nullptr;
}

// An unlabelled break that ends `s` (looking through trailing blocks), taken out; false when
// `s` does not end in one.
bool take_trailing_break(Stmt& s) {
  if (auto* br = s.get_if<BreakStmt>(); br && !br->label) {
    s = tk::block_stmt(SourceSpan(), List<Stmt>());
    return true;
  }
  auto* b = s.get_if<BlockStmt>();
  if (!b) return false;
  List<Stmt>* holder = nullptr;
  Stmt* last = trailing_stmt(b->stmts, holder);
  if (!last) return false;
  auto* br = last->get_if<BreakStmt>();
  if (!br || br->label) return false;
  holder->pop_back();
  return true;
}

// `when` branches have no break of their own (a break there would leave an enclosing loop), so
// a case's `if (c) { ...; break; } rest` becomes `if (c) { ... } else { rest }`, the rest running
// exactly when the break did not. Breaks nested deeper than the case's own if statements stay.
void lift_breaks_out_of_ifs(List<Stmt>& stmts) {
  List<Stmt>* list = &stmts;
  for (size_t i = 0; i < list->size(); ++i) {
    auto* ifs = (*list)[i].get_if<IfStmt>();
    if (!ifs || ifs->alt || !take_trailing_break(*ifs->cons)) continue;
    List<Stmt> rest;
    for (size_t j = i + 1; j < list->size(); ++j) rest.push_back(std::move((*list)[j]));
    list->resize(i + 1);
    if (rest.empty()) return;
    ifs->alt = Box<Stmt>(tk::block_stmt(SourceSpan(), std::move(rest)));
    list = &(*ifs->alt)->as<BlockStmt>().stmts;
    i = static_cast<size_t>(-1);
  }
}

// The unlabelled breaks of a case body, which leave the switch: everything reached without
// entering a nested loop or switch (their breaks are their own) or an expression.
// Iterative, for long else-if chains.
void collect_case_breaks(List<Stmt>& body, std::vector<BreakStmt*>& breaks) {
  // Only a break, or a statement the collection enters, can hold one: most case bodies are
  // plain statements, which need no walk.
  const bool may_hold = std::ranges::any_of(
      body, [](const Stmt& s) { return s.is<BreakStmt>() || utils::always_enters(s.kind()); });
  if (!may_hold) return;
  utils::for_each_nested_stmt(body, false, [&](Stmt& s) {
    if (auto* b = s.get_if<BreakStmt>(); b && !b->label) breaks.push_back(b);
  });
}

}  // namespace

void SwitchLowering::enter_stmt(Stmt& s) {
  // The body of a label is the next statement entered; only a loop (or a further label)
  // takes the label, and only those are entered here.
  if (auto* l = s.get_if<LabeledStmt>()) {
    if (utils::is_loop_stmt(*l->body) || l->body->is<LabeledStmt>()) pending_label_ = l->label.sym;
    else pending_label_.reset();
    return;
  }
  if (!utils::is_loop_stmt(s)) return;
  LoopFrame frame{std::exchange(pending_label_, std::nullopt)};
  frame.one_pass = frame.label && std::ranges::find(one_pass_labels_, *frame.label) != one_pass_labels_.end();
  loops_.push_back(std::move(frame));
}

void SwitchLowering::leave_stmt(Stmt& s) {
  if (!utils::is_loop_stmt(s) || loops_.empty()) return;
  LoopFrame frame = std::move(loops_.back());
  loops_.pop_back();
  if (!frame.made) return;
  // A continue inside a case that had to become a loop of its own names this loop.
  s = Stmt(LabeledStmt{SourceSpan(), toolkit::ident({.span = SourceSpan(), .name = *frame.label}),
                       Box<Stmt>(std::move(s))});
}

// An unlabelled continue whose nearest loop is a case's one-pass loop would only end the
// case; it names the loop it belongs to instead.
void SwitchLowering::visit_mut_continue_stmt(ContinueStmt& n) {
  if (n.label || loops_.empty() || !loops_.back().one_pass) return;
  for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
    if (it->one_pass) continue;
    if (!it->label) {
      it->label = labels_.make("loop");
      it->made = true;
    }
    n.label = toolkit::ident({.span = SourceSpan(), .name = *it->label});
    return;
  }
}

void SwitchLowering::visit_mut_function(Function& n) {
  OwnLoops scope(loops_);
  SkipTypes<visit::VisitMut>::visit_mut_function(n);
}

void SwitchLowering::visit_mut_arrow_expr(ArrowExpr& n) {
  OwnLoops scope(loops_);
  SkipTypes<visit::VisitMut>::visit_mut_arrow_expr(n);
}

void SwitchLowering::visit_mut_constructor(Constructor& n) {
  OwnLoops scope(loops_);
  SkipTypes<visit::VisitMut>::visit_mut_constructor(n);
}

// A `when` branch cannot be left early: a break that stays inside the case (in a try, a
// nested if...) would leave an enclosing loop or not compile. Such a body runs inside a
// labelled `do { } while (false)` that the break leaves by name (the walk that follows
// points its continues at the loop they belong to).
void SwitchLowering::wrap_inner_breaks(List<Stmt>& body) {
  std::vector<BreakStmt*> breaks;
  collect_case_breaks(body, breaks);
  if (breaks.empty()) return;
  const Atom label = labels_.make("switch");
  one_pass_labels_.push_back(label);
  for (BreakStmt* b : breaks) b->label = toolkit::ident({.span = SourceSpan(), .name = label});
  Stmt once(DoWhileStmt{SourceSpan(), toolkit::bool_expr({.span = SourceSpan(), .value = false}),
                        Box<Stmt>(toolkit::block_stmt(SourceSpan(), std::move(body)))});
  body = List<Stmt>();
  body.push_back(Stmt(LabeledStmt{SourceSpan(), toolkit::ident({.span = SourceSpan(), .name = label}),
                                  Box<Stmt>(std::move(once))}));
}

void SwitchLowering::visit_mut_switch_stmt(SwitchStmt& n) {
  List<SwitchCase>& cases = n.cases;
  const size_t count = cases.size();
  // Each case's fall-through is taken from the bodies as written: cases are done in order, so
  // the cases after the one being done, which its body is extended from, are still as written.
  // What each case copies is worked out first, from tables over the cases read from the end,
  // so that the work stays linear in the cases (long runs of empty labels included).
  absl::InlinedVector<bool, 16> falls(count);
  // end[m]: one past the last case whose body running case m's body runs into, m included.
  absl::InlinedVector<size_t, 16> end(count + 1);
  // next_body[m]: the first case from m on that is not an empty case with a test.
  absl::InlinedVector<size_t, 16> next_body(count + 1);
  // Of the cases before m: the statements at the top of each body, and the expressions and
  // statements at any depth of the bodies another case runs (what copying them copies).
  absl::InlinedVector<size_t, 16> top_before(count + 1), all_before(count + 1);
  for (size_t j = 0; j < count; ++j) {
    falls[j] = stmts_complete_normally(cases[j].cons);
    top_before[j + 1] = top_before[j] + cases[j].cons.size();
  }
  end[count] = count;
  next_body[count] = count;
  for (size_t m = count; m-- > 0;) {
    end[m] = falls[m] ? end[m + 1] : m + 1;
    next_body[m] = cases[m].cons.empty() && cases[m].test ? next_body[m + 1] : m;
  }
  // The first case whose body each case runs after its own, if any. A body that can run past
  // its end runs every following body in turn until one that cannot (the source's
  // fall-through). An empty case with a test joins the next case that has a body when that
  // case has a test too (phase 2); before a default it takes what the default runs. An empty
  // default runs what the case after it runs.
  absl::InlinedVector<size_t, 16> from(count, count);
  // runs_from[m]: how many of the runs of bodies copied start at case m, less how many end
  // right before it; summed from the first case, how many runs copy case m's body.
  absl::InlinedVector<int, 16> runs_from(count + 1);
  for (size_t j = 0; j < count; ++j) {
    if (cases[j].cons.empty()) {
      const size_t k = next_body[j + 1];
      if (k < count && (!cases[j].test || !cases[k].test)) from[j] = k;
    } else if (falls[j]) {
      from[j] = j + 1;
    }
    if (from[j] < count) ++runs_from[from[j]], --runs_from[end[from[j]]];
  }
  // Only the bodies some other case runs are counted: most switches copy none.
  int runs = 0;
  for (size_t j = 0; j < count; ++j) {
    runs += runs_from[j];
    all_before[j + 1] = all_before[j] + (runs > 0 ? toolkit::copy_size(cases[j].cons) : 0);
  }
  size_t copied = 0;
  for (size_t j = 0; j < count; ++j)
    if (from[j] < count) copied += all_before[end[from[j]]] - all_before[from[j]];
  // Copies grow with the square of the cases that fall into one another: past a fixed budget
  // (for the whole module, which also bounds switches copied inside copied bodies) the
  // switch is refused rather than lowered.
  if (copied > kMaxCopiedNodes - copied_) {
    errors.push_back(Diagnostic::error(fmt::format(
                         "the switch statement's fall-through would copy {} expressions and statements to become a "
                         "Kotlin `when`, more than the {} a module may copy; end its cases with break, return or throw",
                         copied, kMaxCopiedNodes - copied_))
                         .with_span(n.span));
    return;
  }
  copied_ += copied;
  for (size_t j = 0; j < count; ++j) {
    List<Stmt>& body = cases[j].cons;
    if (from[j] < count) {
      body.reserve(body.size() + top_before[end[from[j]]] - top_before[from[j]]);
      for (size_t m = from[j]; m < end[from[j]]; ++m)
        for (const Stmt& s : cases[m].cons) body.push_back(s);
    }
    // The trailing unlabelled break ends the case; `when` branches end by themselves.
    bool removed = false;
    List<Stmt>* holder = nullptr;
    if (Stmt* last = trailing_stmt(body, holder)) {
      if (auto* br = last->get_if<BreakStmt>(); br && !br->label) {
        holder->pop_back();
        removed = true;
      }
    }
    lift_breaks_out_of_ifs(body);
    wrap_inner_breaks(body);
    if (body.size() > 1) {
      Stmt block = tk::block_stmt(SourceSpan(), std::move(body));
      body = List<Stmt>();
      body.reserve(1);
      body.push_back(std::move(block));
    } else if (body.empty() && removed) {
      body.reserve(1);
      body.push_back(tk::block_stmt(SourceSpan(), List<Stmt>()));
    }
  }
  // Phase 2: empty cases give their tests to the next case with a body (a switch without
  // one keeps its case list as it is).
  if (std::ranges::any_of(cases, [](const SwitchCase& c) { return c.test && c.cons.empty(); })) {
    List<Box<Expr>> pending;
    List<SwitchCase> kept;
    kept.reserve(count);
    for (SwitchCase& c : cases) {
      if (c.test && c.cons.empty()) {
        pending.push_back(std::move(*c.test));
        continue;
      }
      if (c.test && !pending.empty()) {
        pending.push_back(std::move(*c.test));
        c.test = Box<Expr>(Expr(SeqExpr{SourceSpan(), std::move(pending)}));
        joined_case_tests_ = true;
        pending = List<Box<Expr>>();
      }
      kept.push_back(std::move(c));
    }
    cases = std::move(kept);
  }
  // A default is taken only when no case matches, wherever it stands, and each body now holds
  // all it runs: it goes last, where a `when` needs its else.
  if (auto d = std::ranges::find_if(cases, [](const SwitchCase& c) { return !c.test; }); d != cases.end())
    std::rotate(d, d + 1, cases.end());
  visit::visit_mut_children_with(n, *this);
}

std::vector<Diagnostic> lower_switches(Module& module) {
  SwitchLowering pass(module);
  visit::visit_mut_with(module, pass);
  return std::move(pass.errors);
}

}  // namespace zek::kotlin
