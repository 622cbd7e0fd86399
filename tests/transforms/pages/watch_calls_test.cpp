// Watch calls: a watch option object in, the constructor statements that register its watchers
// out. The member `count` has the type Num; other names have no member type.
#include <gtest/gtest.h>

#include <string>

#include "option_reader_support.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/watch_calls.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/prop_names.h"

namespace zek::kotlin_pass_test {
namespace {

// Appends the statements of each key-value property to the output in source order, so the expected
// text lists the watchers as the object does. The value must be an object literal.
void watch_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  const ast::TsTypeAnn number = toolkit::make_ts_type_ann_ref("Num", SourceSpan());
  for (const ast::ObjectLitItem& item : v.as<ast::ObjectLit>().props) {
    const ast::Prop* p = pages::prop_of(item);
    const auto* kv = p ? p->get_if<ast::KeyValueProp>() : nullptr;
    // Spreads, shorthand names and methods directly in the watch object are skipped without a
    // refusal; a method counts only as `handler` inside an option object.
    if (!kv) continue;
    std::string name = utils::prop_key_text(kv->key);
    // The type is passed by pointer, null meaning no member type, so in the table `n` of `count`
    // gains Num while `v` of 'a.b.c' stays untyped.
    for (ast::Stmt& s : pages::gen_watch_stmts(name, *kv->value, name == "count" ? &number : nullptr, SourceSpan(), refusals))
      out.stmts.push_back(std::move(s));
  }
}

TEST(WatchCalls, Stmts) {
  // An array registers one watcher per usable entry: of the four slots in the second row, the hole
  // and the 1 yield nothing, leaving two calls.
  expect_table(
      {
          {"const o = { count: function(n, old: string, { a }) { log(n); }, 'a.b.c': (v) => v };", "this.$watch(function(): any? {\n    return this.count;\n}, function(n: Num, old: string, { a  }) {\n    log(n);\n});\nthis.$watch(function(): any? {\n    return this.a.b.c;\n}, function(v) {\n    return v;\n});\n"},
          {"const o = { count: [function(n) {}, , 'onCount', 1] };", "this.$watch(function(): any? {\n    return this.count;\n}, function(n: Num) {});\nthis.$watch(function(): any? {\n    return this.count;\n}, onCount);\n"},
          {"const o = { count: { handler(n) {}, deep: false, immediate: true, flush: 'post', other: 1 } };", "this.$watch(function(): any? {\n    return this.count;\n}, function(n: Num) {}, {\n    immediate: true,\n    flush: 'post'\n} as WatchOptions);\n"},
          {"const o = { count: { handler: function(n) {} } };", "this.$watch(function(): any? {\n    return this.count;\n}, function(n: Num) {}, {} as WatchOptions);\n"},
          // An arrow or a name as "handler", or no handler at all, registers nothing.
          {"const o = { count: { handler: (n) => n }, a: { handler: 'onA' }, b: { deep: true }, c: 1, d: x };", ""},
      },
      reader_pass(watch_reader), ts_after);
  // The computed key sits inside the option object, so the refusal comes from gen_watch_stmts,
  // even though a usable handler follows.
  EXPECT_EQ(reader_refusal("const o = { count: { [k]: 1, handler() {} } };", watch_reader),
            "not implemented: props key only support string-based syntax");
}

}  // namespace
}  // namespace zek::kotlin_pass_test
