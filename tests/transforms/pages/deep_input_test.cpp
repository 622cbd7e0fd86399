// Render props and slot functions nested as deep as the parser accepts, converted on a worker
// thread's small stack: shallow nesting converts; the deepest converts or stops with a clear
// refusal, never overflowing the stack.
#include <gtest/gtest.h>

#include <expected>
#include <functional>
#include <string>

#include "../../support/run_on_stack.h"
#include "common/diagnostics.h"
#include "pass_test_support.h"
#include "transforms/pages/bundle_pass.h"
#include "transforms/pages/kvue_file_pass.h"

namespace zek::pages {
namespace {

constexpr size_t kWorkerStack = size_t(2) << 20;

std::string repeat(const char* s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The refusal of `run` over the parse of `src` on a worker's small stack ("" when it succeeds).
std::string refusal_on_stack(const std::string& src,
                             const std::function<std::expected<void, Diagnostic>(ast::Module&)>& run) {
  std::string result = "not run";
  zek::testing::run_on_stack(kWorkerStack, [&] {
    pass_test::HygieneHolder hygiene;
    ast::Module m = pass_test::parse(src);
    try {
      auto done = run(m);
      result = done ? "" : std::string(done.error().first_message());
    } catch (const InternalError& e) {
      result = e.message();
    }
  });
  return result;
}

// The kvue pass over a render function whose props nest `depth` objects.
std::string run_depth(int depth) {
  return refusal_on_stack("export default { render() { return h('a', " + repeat("{a: ", depth) + "1" + repeat("}", depth) + "); } };",
                          [](ast::Module& m) {
                            KvueFileRequest r;
                            r.class_name_base = "C";
                            return kvue_file_pass(r, m.body);
                          });
}

TEST(KvueDeepInput, RenderPropsNestedDeep) {
  EXPECT_EQ(run_depth(500), "");
  // As deep as the parser goes: converted, or refused when the worker's stack runs low.
  const std::string deepest = run_depth(990);
  EXPECT_TRUE(deepest.empty() || deepest == "too deeply nested") << deepest;
}

// The bundle pass over a component whose render passes a child's slot function a body of
// `depth` nested calls.
std::string slots_depth(int depth) {
  return refusal_on_stack(
      "class GenFooDefaultSlotData extends SlotData(1) {}\n"
      "class GenC extends VueComponent { $render() { const c = resolveEasyComponent('foo', GenFooClass);\n"
      "return _cV(c, null, _zM({ default: (p) => " + repeat("f(", depth) + "p" + repeat(")", depth) +
          " })); } defineComponentOptions = {}; }",
      [](ast::Module& m) {
        KvueBundleContext context;
        return kvue_bundle_pass(context, m);
      });
}

TEST(KvueDeepInput, SlotFunctionsNestedDeep) {
  EXPECT_EQ(slots_depth(500), "");
  const std::string deepest = slots_depth(990);
  EXPECT_TRUE(deepest.empty() || deepest == "too deeply nested") << deepest;
}

}  // namespace
}  // namespace zek::pages
