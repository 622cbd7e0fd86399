// A drop runs in destructors, which must not fail: when memory runs out in the middle of one
// (a deep tree going away while a call unwinds from an allocation that failed), the process
// goes on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "ast/nodes.h"

namespace {
// While set, allocations through the global operator new fail on this thread.
thread_local bool fail_allocations = false;
}  // namespace

void* operator new(std::size_t n) {
  if (fail_allocations) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace ast_drop_without_memory_test {

using namespace zek::ast;

TEST(DropWithoutMemory, ADeepTreeDropsWhenTheDeferredListCannotGrow) {
  // In a child process: the part of the tree that could not be deferred stays allocated, which
  // a leak check at the end of this process would report.
  EXPECT_EXIT(
      {
        Box<Expr> tree(Ident{SourceSpan::from(1, 2), zek::Atom("x"), false});
        for (int i = 0; i < 5000; ++i)
          tree = Box<Expr>(UnaryExpr{SourceSpan::from(0, 2), UnaryOperator::Minus, std::move(tree)});
        detail::thread_state().drops.shrink_to_fit();  // the first deferred drop must allocate
        fail_allocations = true;
        tree.reset();
        fail_allocations = false;
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace ast_drop_without_memory_test
