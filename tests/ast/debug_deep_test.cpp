// Debug text of trees nested deeper than a worker-sized stack allows: the text ends with
// "too deeply nested" where the stack ran low, instead of overflowing it.
#include <gtest/gtest.h>

#include "ast/debug.h"
#include "tests/support/nested_tree.h"
#include "tests/support/run_on_stack.h"

using namespace zek::ast;

using zek::testing::nested_blocks;

namespace {

Expr nested_arrays(int depth) {
  Expr e = Ident{SourceSpan::from(1, 2), zek::Atom("a"), false};
  for (int i = 0; i < depth; ++i) {
    List<std::optional<ExprOrSpread>> elems;
    elems.push_back(ExprOrSpread{std::nullopt, Box<Expr>(std::move(e))});
    e = Expr(ArrayLit{SourceSpan::from(1, 2), std::move(elems)});
  }
  return e;
}

TEST(DebugTextDepth, EndsWithTooDeeplyNestedOnASmallStack) {
  struct Case {
    const char* name;
    int depth;
    bool fits;  // the whole text is written on a 2 MB stack
  };
  const Case cases[] = {
      {"blocks", 300, true},
      {"blocks", 20000, false},
      {"arrays", 300, true},
      {"arrays", 20000, false},
  };
  for (const Case& c : cases) {
    std::string text;
    std::string big_stack_text;
    bool is_blocks = std::string_view(c.name) == "blocks";
    Stmt blocks = is_blocks ? nested_blocks(c.depth) : Stmt(BlockStmt{});
    Expr arrays = is_blocks ? Expr(Ident{}) : nested_arrays(c.depth);
    auto write = [&] { return is_blocks ? debug_text(blocks) : debug_text(arrays); };
    zek::testing::run_on_stack(size_t{2} << 20, [&] { text = write(); });
    const bool cut = text.ends_with(kDebugTooDeep);
    EXPECT_EQ(cut, !c.fits) << c.name << " " << c.depth;
    if (c.fits) {
      zek::testing::run_on_stack(size_t{64} << 20, [&] { big_stack_text = write(); });
      EXPECT_EQ(text, big_stack_text) << c.name << " " << c.depth;
    } else {
      // The part written is the start of the whole text.
      EXPECT_GT(text.size(), 1000u) << c.name;
    }
  }
}

}  // namespace
