// Shared block vectors: arrays asserted as arrays of UI blocks become the runtime's vector
// factory calls.
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/cpp/shared_block_vectors.h"

namespace zek::cpp {
namespace transforms_cpp_shared_block_vectors_test {

// Feeds small source snippets through the shared block vector rewrite and compares the C++ text
// printed afterwards with the text each row expects. The rows share one setup, so they differ only
// in source and expected output.
constexpr pass_test::Road kCpp{.loose = true, .printer = pass_test::Printer::Cpp, .want = pass_test::Want::Text};

// A row is a name, a source and the expected text, layout included. The five rows from "not an
// array type" to "other name" pin what must stay a cast or braced list: only an unparenthesised
// literal cast to T[] with an unqualified, known block name is rewritten. A spread loses its dots,
// so `[...xs, c]` passes `xs` as one argument.
const pass_test::Row kRows[] = {
    {"native views", "x = [a, b] as KivNativeViewBlock[];", "x = createNativeViewSharedBlockVector(a, b);\n"},
    {"elements, empty", "x = [] as KivElementBlock[];", "x = createElementSharedBlockVector();\n"},
    {"holes left out", "x = [a, , b] as KivElementBlock[];", "x = createElementSharedBlockVector(a, b);\n"},
    {"spread made plain", "x = [...xs, c] as KivElementBlock[];", "x = createElementSharedBlockVector(xs, c);\n"},
    {"type arguments ignored", "x = [a] as KivElementBlock<T>[];", "x = createElementSharedBlockVector(a);\n"},
    {"inside out", "x = [[y] as KivElementBlock[]] as KivNativeViewBlock[];",
     "x = createNativeViewSharedBlockVector(createElementSharedBlockVector(y));\n"},
    {"not an array type", "x = [a] as KivElementBlock;", "x = KivElementBlock{\n    a\n};\n"},
    {"array reference", "x = [a] as Array<KivElementBlock>;", "x = Array<KivElementBlock>{\n    a\n};\n"},
    {"parenthesised array", "x = ([a]) as KivElementBlock[];", "x = ({\n    a\n}) as KivElementBlock[];\n"},
    {"qualified name", "x = [a] as ui.KivElementBlock[];", "x = ui.KivElementBlock[]{\n    a\n};\n"},
    {"other name", "x = [a] as Block[];", "x = Block[]{\n    a\n};\n"},
    {"in a function", "function f() { return [a] as KivNativeViewBlock[]; }",
     "auto f() {\n    return createNativeViewSharedBlockVector(a);\n}\n"},
};

// The lambda returns nothing, so the rewrite must edit the statement list in place, and it has to
// descend by itself to reach the `return` inside `f` in the last row.
TEST(SharedBlockVectorRewriter, Rows) {
  pass_test::expect_rows(kRows, {[](ast::Module& m) { rewrite_shared_block_vectors(m.body); }}, kCpp);
}

}  // namespace
}  // namespace zek::cpp
