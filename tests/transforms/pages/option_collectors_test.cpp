// The readers of the components, emits and methods options: an options value in, the members
// and map entries they give out.
#include <gtest/gtest.h>

#include "option_reader_support.h"
#include "transforms/pages/lifecycle_hooks.h"
#include "transforms/pages/option_collectors.h"

namespace zek::kotlin_pass_test {
namespace {

// Feeds small `const o = ...` sources to the option collectors and compares what they give out
// with expected text. A Reader takes the value of that const, calls one collector and copies the
// results into ReaderOut, which reader_pass prints as `class Out`, `entries` or plain statements.
// Sources that must be refused go through reader_refusal instead, because reader_pass fails the
// test on any refusal. The function here fits only values that are object literals, so the emits
// reader, which also gets arrays, calls and names, takes the whole value.
const ast::List<ast::ObjectLitItem>& object_props(const ast::Expr& value) { return value.as<ast::ObjectLit>().props; }

TEST(OptionCollectors, Components) {
  expect_table(
      {
          {"const o = { Foo, 'bar-baz': BarBaz, ['q']: Q };", "const entries = [\n    [\n        \"Foo\",\n        Foo\n    ],\n    [\n        \"bar-baz\",\n        BarBaz\n    ],\n    [\n        \"q\",\n        Q\n    ]\n];\n"},
          // Member values, numeric and computed keys are skipped; a name given twice keeps the last, last.
          {"const o = { a: x.y, 1: One, [k]: K, A, B, A: A2, ...rest };", "const entries = [\n    [\n        \"B\",\n        B\n    ],\n    [\n        \"A\",\n        A2\n    ]\n];\n"},
      },
      reader_pass([](ast::Expr& v, ReaderOut& out, components::Refusals&) {
        // The entry already holds the printed [name, value] pair, so the map's key goes unused.
        // Pushing in map order lets the table see where a repeated name ends up.
        for (auto& [name, entry] : pages::collect_components(object_props(v))) out.entries.push_back(entry);
      }),
      ts_after);
}

// A null `bound_name` leaves the identifier map empty, so no name in the source can be looked up.
// The lambda keeps the pointer, not a copy of the text, so the string must outlive the reader; the
// callers pass literals or null.
Reader emits_reader(const char* bound_name) {
  return [bound_name](ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
    // `bound_name` stands for an array of two events, `loop` for itself.
    static const ast::Expr bound = [] {
      ast::List<ast::Opt<ast::ExprOrSpread>> elems;
      elems.push_back(tk::arg(components::str_expr("b1")));
      elems.push_back(tk::arg(components::str_expr("b2")));
      return ast::Expr(ast::ArrayLit{SourceSpan(), std::move(elems)});
    }();
    // Looking up `loop` gives the identifier `loop` again. The table row for it expects no
    // entries, so it also checks that the reader comes to an end on a name that leads back to
    // itself.
    static const ast::Expr loop = *components::name_expr("loop");
    pages::EmitsIdentMap idents;
    if (bound_name) {
      // The map holds addresses, which stay valid because both expressions are static.
      idents.emplace(Atom(bound_name), &bound);
      idents.emplace(Atom("loop"), &loop);
    }
    // This map holds the bare validator, so the pair is built here. A name without a validator
    // prints as null, for example ["change", null].
    for (auto& [name, value] : pages::read_emits_option(v, idents, refusals))
      out.entries.push_back(pages::make_pair_element(name.str(), value));
  };
}

TEST(OptionCollectors, Emits) {
  // An empty expected string means nothing was collected, since replace_with clears the source
  // before it adds results. The number 3, the spread `...more`, the defineEmits call and the
  // unknown name must all pass without a refusal, or reader_pass would fail the row.
  expect_table(
      {
          {"const o = ['change', 'close', 3];", "const entries = [\n    [\n        \"change\",\n        null\n    ],\n    [\n        \"close\",\n        null\n    ]\n];\n"},
          {"const o = { change: (v: number) => v > 0, submit(p) { return true; } };", "const entries = [\n    [\n        \"change\",\n        (v: number)=>v > 0\n    ],\n    [\n        \"submit\",\n        function(p) {\n            return true;\n        }\n    ]\n];\n"},
          // One map across the arguments of mergeModels: a name given again moves to the end.
          {"const o = mergeModels(['a', 'b'], { c: null, a: check }, ...more);", "const entries = [\n    [\n        \"b\",\n        null\n    ],\n    [\n        \"c\",\n        null\n    ],\n    [\n        \"a\",\n        check\n    ]\n];\n"},
          {"const o = defineEmits(['a']);", ""},
          {"const o = bound;", "const entries = [\n    [\n        \"b1\",\n        null\n    ],\n    [\n        \"b2\",\n        null\n    ]\n];\n"},
          {"const o = loop;", ""},
          {"const o = unknown;", ""},
      },
      reader_pass(emits_reader("bound")), ts_after);
  // The source that gave b1 and b2 above gives nothing once the map is empty, and that is no
  // refusal.
  expect_table({{"const o = bound;", ""}}, reader_pass(emits_reader(nullptr)), ts_after);
  // The entry is named by its kind and key, never by a dump of its node.
  EXPECT_EQ(reader_refusal("const o = { a };", emits_reader(nullptr)), "not yet implemented: emits the entry 'a'");
  EXPECT_EQ(reader_refusal("const o = { get a() { return 1; } };", emits_reader(nullptr)),
            "not yet implemented: emits the getter 'a'");
  // Unlike the components reader, which skips `[k]: K`, this one refuses a computed key.
  EXPECT_EQ(reader_refusal("const o = { [k]: null };", emits_reader(nullptr)),
            "not implemented: props key only support string-based syntax");
}

// Pushes the method first and its link straight after, so that in the printed class `add` follows
// the `gen_add_fn` it refers to.
void methods_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  for (auto& [name, m] : pages::collect_methods(object_props(v), refusals)) {
    out.members.push_back(m.method);
    // The link is optional: `inc(n = 1)` has a default value, so it keeps its own name and has
    // none.
    if (m.link) out.members.push_back(*m.link);
  }
}

TEST(OptionCollectors, Methods) {
  // In the third row the second `f` replaces the first and moves behind `k`, so the placeholder
  // names show only in the fourth row, where `f(_, b, _, ...r)` becomes `f(_0, b, _2, ...r)`.
  expect_table(
      {
          // Linked methods are named after their function object and followed by the link.
          {"const o = { add(a: number, b: number): number { return a + b; }, pick<T>(x: T) { return x; } };", "class Out {\n    gen_add_fn(a: number, b: number): number {\n        return a + b;\n    }\n    add = ZEKAndroid.getKotlinFunction(gen_add_fn);\n    pick<T>(x: T) {\n        return x;\n    }\n}\n"},
          {"const o = { inc: (n = 1) => n + 1, dec: function(n = 1) { return n - 1; } };", "class Out {\n    inc(n = 1) {\n        return n + 1;\n    }\n    dec(n = 1) {\n        return n - 1;\n    }\n}\n"},
          // Placeholder parameters take their positions; a string holding a name is that name.
          {"const o = { f(_, _, __, _x, ...r) {}, 'g': () => {}, 'k'() {}, f(x = 0) {} };", "class Out {\n    gen_g_fn() {}\n    g = ZEKAndroid.getKotlinFunction(gen_g_fn);\n    gen_k_fn() {}\n    k = ZEKAndroid.getKotlinFunction(gen_k_fn);\n    f(x = 0) {}\n}\n"},
          {"const o = { f(_, b, _, ...r) {} };", "class Out {\n    f(_0, b, _2, ...r) {}\n}\n"},
      },
      reader_pass(methods_reader), ts_after);
  // An entry that makes no method is refused, never dropped.
  for (const auto& [src, message] : std::vector<std::pair<std::string, std::string>>{
           {"const o = { h: 1 };", "the method 'h' is no function: write it as name() { ... }"},
           {"const o = { 'do-it'() {} };", "the method 'do-it' is no name a class method can have"},
           {"const o = { 'a b': () => {} };", "the method 'a b' is no name a class method can have"},
           {"const o = { 2() {} };", "the method '2' is no name a class method can have"}})
    EXPECT_EQ(reader_refusal(src, methods_reader), message) << src;
}

// The registration statement of every method of the object, in order.
Reader hooks(pages::ComponentKind kind, bool setup_flag) {
  return [kind, setup_flag](ast::Expr& v, ReaderOut& out, components::Refusals&) {
    for (ast::ObjectLitItem& item : v.as<ast::ObjectLit>().props) {
      // Every item of the source must be written as `name() {}` with a plain identifier as its
      // key, since both casts are made without a test.
      auto& m = item.as<ast::Box<ast::Prop>>()->as<ast::MethodProp>();
      // The result is empty for a name that is no hook of this kind, such as myHandler.
      auto stmt = pages::hook_option_to_stmt(setup_flag, kind, m.key.as<ast::Ident>().sym.str(), *m.function);
      if (stmt) out.stmts.push_back(std::move(*stmt));
    }
  };
}

TEST(OptionCollectors, LifecycleHooks) {
  // An untyped single parameter gains the hook's options type, so `onLoad(options)` prints
  // `options: OnLoadOptions`, while `o: Mine` keeps its own type and the two parameters of onError
  // stay untyped.
  expect_table(
      {
          {"const o = { mounted() { a(); }, onLoad(options) {}, onReady(x: Q) {}, onShow() {}, onHide() {}, myHandler() {} };",
           "onMounted(function() {\n    a();\n}, __ins);\nonLoad(function(options: OnLoadOptions) {}, __ins);\nonReady(function(x: Q) {}, __ins);\nonPageShow(function() {}, __ins);\nonPageHide(function() {}, __ins);\n"},
          {"const o = { onLoad(o: Mine) {}, onError(a, b) {}, errorCaptured(err) {}, onAppShow(x) {}, beforeCreate() {} };",
           "onLoad(function(o: Mine) {}, __ins);\nonError(function(a, b) {}, __ins);\nonErrorCaptured(function(err: ErrorCapturedOptions) {}, __ins);\nonAppShow(function(x: OnAppShowOptions) {}, __ins);\nonBeforeCreate(function() {}, __ins);\n"},
      },
      reader_pass(hooks(pages::ComponentKind::Page, false)), ts_after);
  // The kind picks the target: onShow becomes onAppShow here but onPageShow on a page. onLaunch
  // without a parameter gains `_: OnLaunchOptions`.
  expect_table({{"const o = { onLaunch() {}, onShow() {}, onHide() {} };",
                 "onLaunch(function(_: OnLaunchOptions) {}, __ins);\nonAppShow(function() {}, __ins);\nonAppHide(function() {}, __ins);\n"}},
               reader_pass(hooks(pages::ComponentKind::App, false)), ts_after);
  // With the setup flag set, the App's onShow registers nothing, while mounted still does.
  expect_table({{"const o = { onShow() {}, mounted() {} };", "onMounted(function() {}, __ins);\n"}},
               reader_pass(hooks(pages::ComponentKind::App, true)), ts_after);
  // A plain component registers neither onShow nor onHide.
  expect_table({{"const o = { onShow() {}, onHide() {} };", ""}}, reader_pass(hooks(pages::ComponentKind::Component, false)),
               ts_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
