// The options walker: an options object in, the record it fills out. The record prints as the
// class of its members (props, computed, data, inject, methods, setup state, in this order), the
// entries of its runtime maps, then a marker string per section followed by its statements.
#include <gtest/gtest.h>

#include <string>

#include "option_reader_support.h"
#include "transforms/pages/options_walker.h"

namespace zek::kotlin_pass_test {
namespace {

// Runs walk_component_options over whole options objects and lays the filled record out as text a
// table can compare. The walker reader copies class members and map entries into ReaderOut, then
// adds the data, provide and hook statements. Those three share one statement list, so a string
// statement is pushed ahead of each group, even an empty one, to keep the borders visible. The
// order of the pushes is the order of the expected text, so moving one changes the rows.
void mark(ReaderOut& out, const std::string& text) {
  out.stmts.push_back(tk::expr_stmt(SourceSpan(), components::str_expr(text)));
}

Reader walker(pages::ComponentKind kind, bool setup_flag) {
  return [kind, setup_flag](ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
    pages::ComponentOptionParts parts =
        pages::walk_component_options(kind, v.as<ast::ObjectLit>(), setup_flag, {}, {}, refusals);
    // Each prop gives two things: the member `title: string` for the class and the pair ["title",
    // _zM(...)] for the entries.
    for (auto& [name, d] : parts.props) {
      out.members.push_back(d.member);
      out.entries.push_back(d.entry);
    }
    // A loop over a braced list needs one element type, so these three maps must share a type.
    // Their order here puts `big` before `n` and `t`, and `svc` last.
    for (auto* map : {&parts.computed, &parts.data, &parts.inject})
      for (auto& [name, e] : *map) {
        out.members.push_back(e.member);
        out.entries.push_back(e.entry);
      }
    // Methods add to the class only and have no runtime entry.
    for (auto& [name, m] : parts.methods) {
      out.members.push_back(m.method);
      if (m.link) out.members.push_back(*m.link);
    }
    for (ast::ClassMember& m : parts.setup_members) out.members.push_back(m);
    // Only the event name is printed, as a bare string such as "done"; a validator would not show
    // here.
    for (auto& [name, e] : parts.emits) out.entries.push_back(tk::arg(components::str_expr(name.str())));
    for (auto& [name, e] : parts.components) out.entries.push_back(e);
    // The counts show how repeated options combine. Two watch entries add up to 2, `[m1, , m2]`
    // counts its hole and gives 3, and a later `mixins: m` that is no array leaves 0. inheritAttrs
    // has three states: after `true`, a second value `flag` that is no literal brings it back to
    // none.
    mark(out, "watch " + std::to_string(parts.watch_options.size()) + ", mixins " + std::to_string(parts.mixins.size()) +
                  ", inheritAttrs " + (parts.inherit_attrs ? (*parts.inherit_attrs ? "true" : "false") : "none"));
    mark(out, "data");
    for (ast::Stmt& s : parts.data_stmts) out.stmts.push_back(s);
    mark(out, "provide");
    for (ast::Stmt& s : parts.provide_stmts) out.stmts.push_back(s);
    mark(out, "hooks");
    for (ast::Stmt& s : parts.hook_stmts) out.stmts.push_back(s);
  };
}

TEST(OptionsWalker, Component) {
  // The cast in `this.title as string` gives `t` its type, and `this.title` becomes
  // `this.$props["title"]`. In the last row `provide: { a: 1 }` gives one provide call and
  // `provide: p` adds none, while `other`, the spread and the data getter pass without a refusal.
  expect_table(
      {
          {"const o = {};", "\"watch 0, mixins 0, inheritAttrs none\";\n\"data\";\n\"provide\";\n\"hooks\";\n"},
          // The data step runs last and sees the props declared after it.
          {"const o = { data() { const n: number = 1; return { n, t: this.title as string }; }, props: { title: String }, "
           "computed: { big(): boolean { return this.n > 1; } }, methods: { go(a: number) {} }, "
           "emits: ['done'], components: { Foo }, inject: ['svc'] };",
           "class Out {\n    @by(\"$props\")\n    title: string;\n    @by(\"$data\")\n    big: boolean;\n    @by(\"$data\")\n    n: number;\n    @by(\"$data\")\n    t: string;\n    @by(\"$inject\")\n    svc: any?;\n    gen_go_fn(a: number) {}\n    go = ZEKAndroid.getKotlinFunction(gen_go_fn);\n}\nconst entries = [\n    [\n        \"title\",\n        _zM([\n            [\n                \"type\",\n                \"String\"\n            ]\n        ])\n    ],\n    [\n        \"big\",\n        computed(function(): boolean {\n            return this.n > 1;\n        })\n    ],\n    [\n        \"n\",\n        n\n    ],\n    [\n        \"t\",\n        this.$props[\"title\"] as string\n    ],\n    [\n        \"svc\",\n        _zM([])\n    ],\n    \"done\",\n    [\n        \"Foo\",\n        Foo\n    ]\n];\n\"watch 0, mixins 0, inheritAttrs none\";\n\"data\";\nconst n: number = 1;\n\"provide\";\n\"hooks\";\n"},
          // Of two props entries the second map survives; the names of both reach the data step.
          {"const o = { props: ['a'], props: ['b'], data: function() { return { x: this.a as number }; } };", "class Out {\n    @by(\"$props\")\n    b: any;\n    @by(\"$data\")\n    x: number;\n}\nconst entries = [\n    [\n        \"b\",\n        _zM([])\n    ],\n    [\n        \"x\",\n        this.$props[\"a\"] as number\n    ]\n];\n\"watch 0, mixins 0, inheritAttrs none\";\n\"data\";\n\"provide\";\n\"hooks\";\n"},
          {"const o = { watch: { a() {} }, watch: { b() {} }, mixins: [m1, , m2], inheritAttrs: false, expose: () => 1 };", "\"watch 2, mixins 3, inheritAttrs false\";\n\"data\";\n\"provide\";\n\"hooks\";\n"},
          // data written as an arrow is read as the function it stands for.
          {"const o = { mixins: [m1], mixins: m, inheritAttrs: true, inheritAttrs: flag, data: () => ({ a: 1 }) };", "class Out {\n    @by(\"$data\")\n    a: number;\n}\nconst entries = [\n    [\n        \"a\",\n        1\n    ]\n];\n\"watch 0, mixins 0, inheritAttrs none\";\n\"data\";\n\"provide\";\n\"hooks\";\n"},
          {"const o = { provide: { a: 1 }, provide: p, onLoad(opts) {}, mounted: function() { go(); }, other: 1, ...s, get data() { return 1; } };", "\"watch 0, mixins 0, inheritAttrs none\";\n\"data\";\n\"provide\";\nprovide(\"a\", 1);\n\"hooks\";\nonLoad(function(opts: OnLoadOptions) {}, __ins);\nonMounted(function() {\n    go();\n}, __ins);\n"},
      },
      reader_pass(walker(pages::ComponentKind::Page, false)), ts_after);
  EXPECT_EQ(reader_refusal("const o = { [k]: 1 };", walker(pages::ComponentKind::Page, false)),
            "not implemented: props key only support string-based syntax");
  // A numeric key is refused even on a method, with the same text as a computed one.
  EXPECT_EQ(reader_refusal("const o = { 1() {} };", walker(pages::ComponentKind::Page, false)),
            "not implemented: props key only support string-based syntax");
  // Only a function can give the data object, so a plain object literal is refused and the message
  // shows the form to write.
  EXPECT_EQ(reader_refusal("const o = { data: { a: 1 } };", walker(pages::ComponentKind::Page, false)),
            "the data option is no function: write it as data() { return { ... } }");
}

// With the flag clear, `ref(1)` returned as `a` becomes `a: number` with accessors over
// `$setupState`. They print as `get get` and `set set` because expand_accessors lists them as
// separate members after the property.
TEST(OptionsWalker, SetupFlag) {
  // Clear, setup gives the setup state; set, a setup method is offered as a hook like any other.
  expect_table(
      {
          {"const o = { setup() { const a = ref(1); return { a }; } };", "class Out {\n    a: number;\n    get get(): number {\n        return this.$setupState[\"a\"] as number;\n    }\n    set set(value) {\n        this.$setupState[\"a\"] = value;\n    }\n}\n\"watch 0, mixins 0, inheritAttrs none\";\n\"data\";\n\"provide\";\n\"hooks\";\n"},
      },
      reader_pass(walker(pages::ComponentKind::Component, false)), ts_after);
  // With the flag set, the same setup adds no member and no hook statement, while onShow on a page
  // is still registered as onPageShow.
  expect_table(
      {
          {"const o = { setup() { const a = ref(1); return { a }; }, onShow() {} };", "\"watch 0, mixins 0, inheritAttrs none\";\n\"data\";\n\"provide\";\n\"hooks\";\nonPageShow(function() {}, __ins);\n"},
      },
      reader_pass(walker(pages::ComponentKind::Page, true)), ts_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
