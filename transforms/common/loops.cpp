#include "transforms/common/loops.h"

#include <string>

#include "common/diagnostics.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

bool is_loop(const Stmt& s) {
  return s.is<WhileStmt>() || s.is<DoWhileStmt>() || s.is<ForStmt>() || s.is<ForInStmt>() || s.is<ForOfStmt>();
}

std::string_view target_name(TargetLanguage t) {
  switch (t) {
    case TargetLanguage::Kotlin: return "Kotlin";
    case TargetLanguage::Swift: return "Swift";
    case TargetLanguage::ArkTS: return "ArkTS";
    case TargetLanguage::TypeScript: return "TypeScript";
    case TargetLanguage::Cpp: return "Cpp";
  }
  return "unknown";
}

std::string_view scope_label(TargetLanguage t) {
  if (t == TargetLanguage::Kotlin) return kKotlinScopeLabel;
  if (t == TargetLanguage::Swift) return kSwiftScopeLabel;
  unreachable(std::string("Unsupported target language: ") + std::string(target_name(t)));
}

}  // namespace

// ---- LoopBodyRewriter

bool LoopBodyRewriter::continues_this_loop(const Stmt& s) const {
  const auto* c = s.get_if<ContinueStmt>();
  if (!c) return false;
  if (!c->label) return inner_loops_ == 0;
  for (const Atom& l : labels_)
    if (l == c->label->sym) return true;
  return false;
}

void LoopBodyRewriter::rewrite_stmts(List<Stmt>& list) {
  visit::prime_walk(*this);
  visit_mut_stmts(list);
}

void LoopBodyRewriter::visit_mut_stmts(List<Stmt>& list) {
  size_t found = 0;
  for (Stmt& s : list) {
    // A `continue` of this loop has nothing to walk; it is handled in the list below.
    if (continues_this_loop(s)) ++found;
    else visit::visit_mut_with(s, static_cast<visit::VisitMut&>(*this));
  }
  if (found == 0) return;
  List<Stmt> out;
  out.reserve(list.size() + found);
  for (Stmt& s : list) {
    if (continues_this_loop(s)) out.push_back(toolkit::clone(update_));
    out.push_back(std::move(s));
  }
  list = std::move(out);
}

void LoopBodyRewriter::enter_stmt(Stmt& s) {
  if (is_loop(s)) ++inner_loops_;
}

void LoopBodyRewriter::leave_stmt(Stmt& s) {
  if (is_loop(s)) {
    --inner_loops_;
    return;
  }
  // Reached only outside statement lists: a branch of an `if`, the body of a label or `with`.
  if (continues_this_loop(s)) {
    List<Stmt> both;
    both.push_back(toolkit::clone(update_));
    both.push_back(std::move(s));
    s = tk::block_stmt(SourceSpan(), std::move(both));
  }
}

// ---- LoopsLowering

void LoopsLowering::enter_stmt(Stmt& s) {
  if (!s.is<LabeledStmt>()) return;
  std::vector<Atom> labels;
  const Stmt* cur = &s;
  while (const auto* l = cur->get_if<LabeledStmt>()) {
    labels.push_back(l->label.sym);
    cur = &*l->body;
  }
  // Inner labels of a chain find the loop already recorded by the outermost one.
  if (cur->is<ForStmt>() && !loop_labels_.contains(cur)) loop_labels_.emplace(cur, std::move(labels));
}

void LoopsLowering::leave_stmt(Stmt& s) {
  if (s.is<ForStmt>()) {
    std::vector<Atom> labels;
    if (auto it = loop_labels_.find(&s); it != loop_labels_.end()) {
      labels = std::move(it->second);
      loop_labels_.erase(it);
    }
    lower_for(s, std::move(labels));
    return;
  }
  if (const auto* l = s.get_if<LabeledStmt>(); l && scope_blocks_.contains(&*l->body)) move_label_inside(s);
}

void LoopsLowering::lower_for(Stmt& s, std::vector<Atom> labels) {
  ForStmt& f = s.as<ForStmt>();
  const SourceSpan span = f.span;
  Box<Expr> test = f.test ? std::move(*f.test) : Box<Expr>(Expr(Lit(Bool{span, true})));
  List<Stmt> body;
  if (auto* block = f.body->get_if<BlockStmt>()) body = std::move(block->stmts);
  else body.push_back(std::move(*f.body));
  if (f.update) {
    Stmt update = tk::expr_stmt(SourceSpan(), std::move(*f.update));
    LoopBodyRewriter(update, labels).rewrite_stmts(body);
    body.push_back(std::move(update));
  }
  Stmt loop(WhileStmt{span, std::move(test), Box<Stmt>(tk::block_stmt(SourceSpan(), std::move(body)))});
  if (!f.init) {
    s = std::move(loop);
    return;
  }
  const Atom label(scope_label(target_));
  Stmt init = f.init->is<Box<VarDecl>>() ? Stmt(Decl(std::move(f.init->as<Box<VarDecl>>())))
                                             : tk::expr_stmt(SourceSpan(), std::move(f.init->as<Box<Expr>>()));
  List<Stmt> scope;
  scope.push_back(std::move(init));
  scope.push_back(std::move(loop));
  s = Stmt(LabeledStmt{SourceSpan(), Ident{SourceSpan(), label, false},
                       Box<Stmt>(tk::block_stmt(span, std::move(scope)))});
  if (!labels.empty()) scope_blocks_.insert(&s);
}

// `L: scope: { init; loop }` becomes `scope: { init; L: loop }`, so that `continue L` and
// `break L` still name the loop.
void LoopsLowering::move_label_inside(Stmt& s) {
  LabeledStmt& outer = s.as<LabeledStmt>();
  scope_blocks_.erase(&*outer.body);
  Stmt scope = std::move(*outer.body);
  Stmt& loop = scope.as<LabeledStmt>().body->as<BlockStmt>().stmts.back();
  Stmt labelled(LabeledStmt{outer.span, std::move(outer.label), Box<Stmt>(std::move(loop))});
  loop = std::move(labelled);
  s = std::move(scope);
  scope_blocks_.insert(&s);
}

void lower_loops(List<ModuleItem>& items, TargetLanguage target) {
  LoopsLowering pass(target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
