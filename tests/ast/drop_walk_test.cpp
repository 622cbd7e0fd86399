// Dropping a boxed node walks everything it owns in one pass: lists, optionals, enums held
// inline and nested boxes, deferring the deepest boxes. Whatever the shape of the nesting,
// every name it holds is released and its node memory goes back.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ast/nodes.h"

using namespace zek::ast;

namespace ast_drop_walk_test {

SourceSpan sp(uint32_t lo, uint32_t hi) { return SourceSpan::from(lo, hi); }
const char* const kName = "a_name_long_enough_to_be_dynamic";
Box<Expr> name_expr() { return Box<Expr>(Ident{sp(1, 2), zek::Atom(kName), false}); }
Box<Expr> str_expr() { return Box<Expr>(Lit(Str{sp(1, 9), zek::Atom(kName), zek::SharedText("'raw text'")})); }

// One level of nesting around `inner`, reached through a different kind of part each time;
// every level also holds two names of its own.
struct Shape {
  const char* name;
  std::function<Box<Expr>(Box<Expr> inner)> wrap;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"array elements (list of optionals)",
       [](Box<Expr> inner) {
         ArrayLit a{sp(1, 9), {}};
         a.elems.push_back(ExprOrSpread{std::nullopt, name_expr()});
         a.elems.push_back(std::nullopt);
         a.elems.push_back(ExprOrSpread{sp(2, 5), std::move(inner)});
         a.elems.push_back(ExprOrSpread{std::nullopt, str_expr()});
         return Box<Expr>(std::move(a));
       }},
      {"call arguments behind a callee enum",
       [](Box<Expr> inner) {
         CallExpr c{sp(1, 9), CallTarget(name_expr()), {}, std::nullopt};
         c.args.push_back(ExprOrSpread{std::nullopt, std::move(inner)});
         c.args.push_back(ExprOrSpread{std::nullopt, str_expr()});
         return Box<Expr>(std::move(c));
       }},
      {"statements of an arrow's block body",
       [](Box<Expr> inner) {
         BlockStmt block{sp(1, 9), {}};
         block.stmts.push_back(Stmt(ExprStmt{sp(1, 3), std::move(inner)}));
         block.stmts.push_back(Stmt(ReturnStmt{sp(3, 5), name_expr()}));
         block.stmts.push_back(Stmt(ExprStmt{sp(5, 7), str_expr()}));
         ArrowExpr arrow;
         arrow.body = Box<ArrowBody>(ArrowBody(std::move(block)));
         return Box<Expr>(std::move(arrow));
       }},
      {"template expressions (list of boxes)",
       [](Box<Expr> inner) {
         Tpl t{sp(1, 9), {}, {}};
         t.exprs.push_back(std::move(inner));
         t.exprs.push_back(name_expr());
         t.quasis.push_back(TplElement{sp(1, 2), false, zek::SharedText("a"), zek::SharedText("a")});
         t.quasis.push_back(TplElement{sp(2, 3), true, std::nullopt, zek::SharedText("b")});
         return Box<Expr>(std::move(t));
       }},
      {"binary operands",
       [](Box<Expr> inner) {
         return Box<Expr>(BinExpr{sp(1, 9), BinaryOperator::Add, sp(2, 3), std::move(inner), str_expr()});
       }},
  };
  return all;
}


TEST(DropWalk, EveryShapeReleasesItsNamesAndMemoryAtAnyDepth) {
  const zek::Atom name(kName);
  const uint32_t names_before = name.dynamic_ref_count();
  // Shallow trees, trees around the depth where drops are deferred, and deep ones.
  for (int depth : {1, 47, 48, 49, 97, 5000}) {
    for (const Shape& shape : shapes()) {
      const size_t pool_before = node_pool_bytes_in_use();
      {
        Box<Expr> tree = str_expr();
        for (int i = 0; i < depth; ++i) tree = shape.wrap(std::move(tree));
        EXPECT_GE(name.dynamic_ref_count(), names_before + uint32_t(depth)) << shape.name << " depth " << depth;
      }
      EXPECT_EQ(name.dynamic_ref_count(), names_before) << shape.name << " depth " << depth;
      if (detail::kNodePoolEnabled) {
        // Only the chunk this thread is still carving from may stay.
        EXPECT_LE(node_pool_bytes_in_use(), pool_before + detail::kChunkBytes) << shape.name << " depth " << depth;
      }
    }
  }
}

TEST(DropWalk, MixedShapesDropInsideABatch) {
  const zek::Atom name(kName);
  const uint32_t names_before = name.dynamic_ref_count();
  {
    DropBatch batch;
    Box<Expr> tree = name_expr();
    for (int i = 0; i < 3000; ++i) tree = shapes()[size_t(i) % shapes().size()].wrap(std::move(tree));
    tree.reset();
    // The deferred part of the drop may wait for the batch to end; nothing is lost.
  }
  EXPECT_EQ(name.dynamic_ref_count(), names_before);
}

}  // namespace ast_drop_walk_test
