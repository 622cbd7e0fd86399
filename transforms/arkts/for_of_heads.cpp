/*
 * Turns a loop head that destructures an array into one fresh name, with the element reads placed
 * at the start of the body. The head is checked in full before anything changes, so a loop that
 * does not qualify is left untouched. The name is then chosen, the reads are built out of the
 * pattern, the head is replaced, and the reads go into the body.
 */
#include "transforms/arkts/for_of_heads.h"

#include <string>
#include <utility>

#include <absl/container/flat_hash_set.h>

#include "ast/placeholders.h"
#include "visit/visitors.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

// The names a statement reads or binds, below type-level syntax left out.
class NamesIn final : public visit::SkipTypes<visit::Visit> {
 public:
  absl::flat_hash_set<std::string> names;
  void visit_ident(const Ident& n) override { names.insert(std::string(n.sym.str())); }
};

// The plain names of a head `[a, , b]`: a name or a hole each, nothing else (no default, rest,
// nested pattern or type).
bool plain_names(const ArrayPat& p) {
  if (p.optional || p.type_ann) return false;
  for (const Opt<Pat>& e : p.elems) {
    if (!e) continue;
    const auto* id = e->get_if<BindingIdent>();
    if (!id || id->type_ann) return false;
  }
  return true;
}

}  // namespace

void lower_pair_loop_head(ForOfStmt& loop) {
  auto* head = loop.left.get_if<Box<VarDecl>>();
  if (!head || (*head)->kind == VarDeclKind::Var || (*head)->declare || (*head)->decls.size() != 1) return;
  VarDeclarator& d = (*head)->decls[0];
  auto* pat = d.name.get_if<ArrayPat>();
  if (!pat || pat->span.is_dummy() || !plain_names(*pat) || d.init) return;

  std::string base = "_";
  for (const Opt<Pat>& e : pat->elems)
    if (e) base += std::string(e->as<BindingIdent>().id.sym.str()) + "_";
  base.pop_back();
  NamesIn used;
  visit::visit_with(loop, used);
  // Names in the head, the iterated expression and the body all count as taken: for `[k, v]`,
  // `_k_v` is tried first, then `_k_v1`, then `_k_v2`.
  std::string name = base;
  for (int i = 1; used.names.contains(name); ++i) name = base + std::to_string(i);
  const Atom entry(name);

  List<VarDeclarator> reads;
  // i counts holes too, so `[a, , b]` reads elements 0 and 2.
  for (size_t i = 0; i < pat->elems.size(); ++i) {
    if (!pat->elems[i]) continue;
    BindingIdent& id = pat->elems[i]->as<BindingIdent>();
    const SourceSpan span = id.id.span;
    Expr element(MemberExpr{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), entry, false})),
                            MemberKey(ComputedPropName{SourceSpan(), Box<Expr>(Expr(Lit(Number{SourceSpan(), double(i), std::nullopt})))})});
    reads.push_back(VarDeclarator{span, Pat(std::move(id)), Box<Expr>(std::move(element)), false, false});
  }
  // Saved before d.name is assigned, since that replaces the pattern pat points to.
  const SourceSpan pat_span = pat->span;
  d.name = Pat(BindingIdent{Ident{pat_span, entry, false}, std::nullopt});

  Stmt bind(Decl(make_box(VarDecl{SourceSpan(), (*head)->kind, false, std::move(reads)})));
  if (auto* block = loop.body->get_if<BlockStmt>()) {
    block->stmts.insert(block->stmts.begin(), std::move(bind));
  } else {
    List<Stmt> stmts;
    stmts.push_back(std::move(bind));
    // The old body is moved out before loop.body is overwritten with the block that holds it.
    stmts.push_back(take(*loop.body));
    *loop.body = Stmt(BlockStmt{SourceSpan(), std::move(stmts)});
  }
}

}  // namespace zek::arkts
