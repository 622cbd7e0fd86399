/*
 * Gives each parameter that a body assigns to a new name and a mutable copy under the old one:
 * f(count) { count++; } becomes f(reassignedCount) { var count = reassignedCount; count++; }.
 * rewrite_reassigned_params walks one body against a table its caller made, while
 * copy_reassigned_params walks whole items and works from a log. In the second way, entering a
 * function opens a frame, its body's block marks a stretch of the log, and leaving matches that
 * stretch against the parameters. Both ways end in prepend_copies.
 */
#include "transforms/common/param_reassign.h"

#include <algorithm>
#include <span>

#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

Atom reassigned_name(const Atom& name) { return Atom("reassigned" + utils::capitalize_first(name.str())); }

// Whether add_param takes the parameter.
bool is_named(const Pat& pat) {
  if (pat.is<BindingIdent>()) return true;
  const auto* a = pat.get_if<AssignPat>();
  return a && a->left->is<BindingIdent>();
}

// name, or name = default.
void add_param(ParamTable& table, Pat& pat) {
  // The table points at the bindings inside the parameter list itself, so renaming through it
  // changes the parameters; the list must not be moved or resized while the table is in use. For a
  // name that occurs twice, emplace keeps the first binding.
  if (auto* id = pat.get_if<BindingIdent>()) table.emplace(id->id.sym, id);
  else if (auto* a = pat.get_if<AssignPat>(); a && a->left->is<BindingIdent>())
    table.emplace(a->left->as<BindingIdent>().id.sym, &a->left->as<BindingIdent>());
}

}  // namespace

// A name outside the table is passed over, and one already in found is not added again, since each
// entry there becomes one var declaration.
void ParamReassignFinder::note(const Ident& id) {
  auto it = table_.find(id.sym);
  if (it == table_.end()) return;
  for (const Atom& f : found)
    if (f == id.sym) return;
  found.push_back(id.sym);
  it->second->id.sym = reassigned_name(id.sym);
}

// The target is held as an expression or as a pattern, and only a bare name counts: a.b = 1 notes
// nothing for a. Walking the children finds chained targets, so a = b = 1 notes a, then b.
void ParamReassignFinder::visit_assign_expr(const AssignExpr& n) {
  if (const auto* e = n.left.get_if<Box<Expr>>()) {
    if (const auto* id = (*e)->get_if<Ident>()) note(*id);
  } else if (const auto* id = n.left.as<Box<Pat>>()->get_if<BindingIdent>()) {
    note(id->id);
  }
  visit::visit_children_with(n, *this);
}

void ParamReassignFinder::visit_update_expr(const UpdateExpr& n) {
  visit::visit_children_with(n, *this);
  if (const auto* id = n.arg->get_if<Ident>()) note(*id);
}


namespace {

// The names of `log` that `table` holds, each once, in the order first logged; their bindings
// get the reassigned name.
std::vector<Atom> found_params(const ParamTable& table, std::span<const Atom> log) {
  std::vector<Atom> found;
  // The stretch also holds names of locals and outer variables; those without a table entry drop
  // out here. With parameters a and b, the log c, b, a, b gives b, a.
  for (const Atom& name : log) {
    auto it = table.find(name);
    if (it == table.end() || std::find(found.begin(), found.end(), name) != found.end()) continue;
    found.push_back(name);
    it->second->id.sym = reassigned_name(name);
  }
  return found;
}

void prepend_copies(const std::vector<Atom>& found, List<Stmt>& body) {
  if (found.empty()) return;
  List<Stmt> copies;
  // The copies must precede every statement of the body, which goes on using the old names.
  copies.reserve(found.size() + body.size());
  for (const Atom& name : found) {
    copies.push_back(tk::var_decl({.span = SourceSpan(),
                                   .kind = VarDeclKind::Var,
                                   .name = tk::binding({.span = SourceSpan(), .name = name}),
                                   .init = tk::ident_expr({.span = SourceSpan(), .name = reassigned_name(name)})}));
  }
  for (Stmt& s : body) copies.push_back(std::move(s));
  body = std::move(copies);
}

}  // namespace

void rewrite_reassigned_params(const ParamTable& table, List<Stmt>& body) {
  if (table.empty()) return;
  ParamReassignFinder finder(table);
  // The walk only reads the statements and renames bindings; the list itself is replaced after it,
  // not under it.
  for (const Stmt& s : body) visit::visit_with(s, finder);
  prepend_copies(finder.found, body);
}

void ParamReassignRewriter::note(const Ident& id) {
  if (!frames_.empty()) log_.push_back(id.sym);
}

visit::Flow ParamReassignRewriter::enter_assign_expr(AssignExpr& n) {
  if (const auto* e = n.left.get_if<Box<Expr>>()) {
    if (const auto* id = (*e)->get_if<Ident>()) note(*id);
  } else if (const auto* id = n.left.as<Box<Pat>>()->get_if<BindingIdent>()) {
    note(id->id);
  }
  return visit::Flow::Descend;
}

void ParamReassignRewriter::leave_update_expr(UpdateExpr& n) {
  if (const auto* id = n.arg->get_if<Ident>()) note(*id);
}

visit::Flow ParamReassignRewriter::enter_block_stmt(BlockStmt& n) {
  // The address tells the function's own body from the blocks nested in it. Whatever was logged
  // before this point stays outside the stretch.
  if (!frames_.empty() && frames_.back().body == &n) frames_.back().start = log_.size();
  return visit::Flow::Descend;
}

// The walk of the body may have grown frames_, but every frame it pushed is gone again.
void ParamReassignRewriter::leave_block_stmt(BlockStmt& n) {
  if (!frames_.empty() && frames_.back().body == &n) frames_.back().end = log_.size();
}

void ParamReassignRewriter::enter_function_like(bool named, BlockStmt* body) {
  // Pushed whether or not a frame follows, so that leaving pops in step. A node without a frame
  // still logs into the frames around it.
  framed_.push_back(body && named);
  if (body && named) frames_.push_back(Frame{body});
}

template <typename Fill>
void ParamReassignRewriter::leave_function_like(BlockStmt* body, Fill&& fill) {
  const bool framed = framed_.back();
  framed_.pop_back();
  if (!framed) return;
  Frame f = frames_.back();
  frames_.pop_back();
  std::vector<Atom> found;
  if (f.end > f.start) {
    ParamTable table;
    fill(table);
    // This has to happen before the log may be cleared below. While an outer frame remains the log
    // stays whole: if a nested body covers entries 1 to 3, the outer one that began at 0 still has
    // to read them.
    found = found_params(table, std::span<const Atom>(log_).subspan(f.start, f.end - f.start));
  }
  if (frames_.empty()) log_.clear();  // no enclosing function reads what was logged
  // A frame is made only for a node with a body, so body is not null here.
  prepend_copies(found, body->stmts);
}

visit::Flow ParamReassignRewriter::enter_function(Function& n) {
  bool named = false;
  if (n.body)
    for (const Param& p : n.params) named = named || is_named(p.pat);
  enter_function_like(named, n.body ? &*n.body : nullptr);
  return visit::Flow::Descend;
}

void ParamReassignRewriter::leave_function(Function& n) {
  leave_function_like(n.body ? &*n.body : nullptr, [&](ParamTable& table) {
    for (Param& p : n.params) add_param(table, p.pat);
  });
}

visit::Flow ParamReassignRewriter::enter_arrow_expr(ArrowExpr& n) {
  // An expression body has no statement list to put a copy in, so such an arrow gets no frame.
  // Only bare identifiers count among its parameters, and leave_arrow_expr fills its table by the
  // same test.
  auto* body = n.body->get_if<BlockStmt>();
  bool named = false;
  if (body)
    for (const Pat& p : n.params) named = named || p.is<BindingIdent>();
  enter_function_like(named, body);
  return visit::Flow::Descend;
}

void ParamReassignRewriter::leave_arrow_expr(ArrowExpr& n) {
  leave_function_like(n.body->get_if<BlockStmt>(), [&](ParamTable& table) {
    for (Pat& p : n.params)
      if (auto* id = p.get_if<BindingIdent>()) table.emplace(id->id.sym, id);
  });
}

visit::Flow ParamReassignRewriter::enter_constructor(Constructor& n) {
  bool named = false;
  if (n.body)
    for (const CtorParam& p : n.params)
      if (const auto* param = p.get_if<Param>()) named = named || is_named(param->pat);
  enter_function_like(named, n.body ? &*n.body : nullptr);
  return visit::Flow::Descend;
}

void ParamReassignRewriter::leave_constructor(Constructor& n) {
  leave_function_like(n.body ? &*n.body : nullptr, [&](ParamTable& table) {
    for (CtorParam& p : n.params)
      if (auto* param = p.get_if<Param>()) add_param(table, param->pat);
  });
}

// One pass object serves all items, since its frames and log are empty again after each outermost
// function.
void copy_reassigned_params(List<ModuleItem>& items) {
  ParamReassignRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
