// The page-component builders, each over small sources: the render props as map literals, the
// setup function's links, exposure and return, the slot data classes, the render and setup
// members, and the App class. Printed as TypeScript; one table per builder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/app_class.h"
#include "transforms/pages/kvue_file_pass.h"
#include "transforms/pages/render_props.h"
#include "transforms/pages/setup_links.h"

namespace zek::kotlin_pass_test {
namespace {

// `op` on the function of every top-level function declaration; a refusal fails the case.
Pass each_function(void (*op)(ast::Function&, components::Refusals&)) {
  // One Refusals object serves the whole module, so the functions after a refused one still run
  // and only the first refusal is reported.
  return [op](ast::Module& m) {
    components::Refusals refusals;
    for (ast::ModuleItem& item : m.body) {
      // Each step gives null when the item is of another kind, so anything but a top-level
      // function declaration is left as it was. Nested functions are not visited here; reaching
      // them is up to `op`.
      auto* stmt = item.get_if<ast::Stmt>();
      auto* decl = stmt ? stmt->get_if<ast::Decl>() : nullptr;
      auto* fn = decl ? decl->get_if<ast::FnDecl>() : nullptr;
      // The function is changed in place inside the module, which is what the table then prints.
      if (fn) op(*fn->function, refusals);
    }
    // This failure does not stop the test, so the printed module is still compared and both
    // problems show up in one run.
    if (auto first = refusals.first()) ADD_FAILURE() << "refused: " << first->first_message();
  };
}

// Gives the text of the first refusal, or an empty string when there was none. Unlike
// each_function it prints nothing and does not count a refusal as a failure. Every top-level item
// of `src` must be a declaration, because the statement and declaration casts are made without a
// test.
std::string first_refusal(std::string_view src, void (*op)(ast::Function&, components::Refusals&)) {
  // Declared before the module, so it is in place for the parse and is destroyed after the tree.
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse(src);
  components::Refusals refusals;
  for (ast::ModuleItem& item : m.body)
    if (auto* fn = item.as<ast::Stmt>().as<ast::Decl>().get_if<ast::FnDecl>()) op(*fn->function, refusals);
  auto first = refusals.first();
  // The message is copied into a string of its own because `refusals` ends with this function.
  return first ? std::string(first->first_message()) : std::string();
}

// The setup steps in the order the options reader runs them.
void setup_steps(ast::Function& fn, components::Refusals& refusals) {
  // Carries the names of functions that got no link from the first step to the second. In the
  // table below `t` has a type parameter and stays unlinked, so `__expose({ t })` wraps it as
  // `ZEKAndroid.getKotlinFunction(t)`, while the linked `n` is passed as it is.
  std::vector<Atom> not_linked;
  // Must come before the expose step, which needs the finished list. The body must exist, since it
  // is used without a check.
  pages::link_setup_functions(fn.body->stmts, not_linked);
  pages::rewrite_expose_calls(fn.body->stmts, not_linked, refusals);
  // Takes the whole function, not just its statements, because the return type changes to `any?`
  // along with the returned values.
  pages::wrap_setup_return(fn, refusals);
}

TEST(PageBuilders, RenderPropsAsMaps) {
  // Shorthand, quoted and `['k']` keys all become string names, and an empty object becomes
  // `_zM([])`. The rewrite goes down into nested objects, children in arrays and function bodies,
  // so `g({ c: 3 })` inside a handler is changed too. An object under a cast, `{ a: 1 } as Foo`,
  // keeps its form. In the last row nothing changes: the callee is a member, the object stands
  // first, or the second argument is no literal.
  expect_table(
      {
          {"function r() { return h('view', {}); }", "function r() {\n    return h('view', _zM([]));\n}\n"},
          {"function r() { return h('view', { class: 'x', style: { color: c } }, [h('text', { a, 'data-x': 1, ['k']: 2 })]); }", "function r() {\n    return h('view', _zM([\n        [\n            \"class\",\n            'x'\n        ],\n        [\n            \"style\",\n            _zM([\n                [\n                    \"color\",\n                    c\n                ]\n            ])\n        ]\n    ]), [\n        h('text', _zM([\n            [\n                \"a\",\n                a\n            ],\n            [\n                \"data-x\",\n                1\n            ],\n            [\n                \"k\",\n                2\n            ]\n        ]))\n    ]);\n}\n"},
          {"function r() { return h('view', { o: { a: 1 } as Foo, f() { return { b: 2 }; }, on: () => g({ c: 3 }) }); }", "function r() {\n    return h('view', _zM([\n        [\n            \"o\",\n            {\n                a: 1\n            } as Foo\n        ],\n        [\n            \"f\",\n            function() {\n                return _zM([\n                    [\n                        \"b\",\n                        2\n                    ]\n                ]);\n            }\n        ],\n        [\n            \"on\",\n            ()=>g(_zM([\n                    [\n                        \"c\",\n                        3\n                    ]\n                ]))\n        ]\n    ]));\n}\n"},
          // Not node-creation calls.
          {"function r() { x.h('a', { a: 1 }); h({ a: 1 }); h('a', props); }", "function r() {\n    x.h('a', {\n        a: 1\n    });\n    h({\n        a: 1\n    });\n    h('a', props);\n}\n"},
      },
      each_function(pages::rewrite_render_props), ts_after);
  // The brackets alone are not the problem, as `['k']` is accepted above; `k` is a name whose
  // value is not known as a string here.
  EXPECT_EQ(first_refusal("function r() { h('a', { [k]: 1 }); }", pages::rewrite_render_props),
            "not implemented: props key only support string-based syntax");
  // A numeric key is refused, not turned into the string "1".
  EXPECT_EQ(first_refusal("function r() { h('a', { 1: 1 }); }", pages::rewrite_render_props),
            "not implemented: props key only support string-based syntax");
  // A map has no form for entries spread at run time or read through an accessor.
  EXPECT_EQ(first_refusal("function r() { return h('view', { ...rest, a: 1 }); }", pages::rewrite_render_props),
            "a spread in an object of an element's props: the class takes only the entries written in place, not those "
            "of a value spread at run time; write them in place");
  // The getter sits inside `style`, so this also checks that a refusal from a nested object gets
  // out.
  EXPECT_EQ(first_refusal("function r() { return h('view', { style: { get g() { return 1; } } }); }", pages::rewrite_render_props),
            "an accessor in an object of an element's props has no entry of the map it becomes: write its value");
}

TEST(PageBuilders, SetupLinksExposeAndReturn) {
  // Linking splits a function into `gen_add_fn` and a const `add`. The call inside its own body
  // becomes `gen_add_fn(a, b)`, while `const x = add` and the returned `add` use the const. In the
  // second row `u` and `f` both have a `string | number` parameter, but only `f`, where it comes
  // second, is linked. For `k: d` the value's name decides on the wrapping, not the key. A
  // returned arrow function stays as it is. A bare `return;` does not count as a return of a
  // value, so `return null` is still added after it.
  expect_table(
      {
          {"function setup() { function add(a: number, b: number) { return add(a, b); } const x = add; return { x, add }; }",
           "function setup(): any? {\n    function gen_add_fn(a: number, b: number) {\n        return gen_add_fn(a, b);\n    }\n    const add = ZEKAndroid.getKotlinFunction(gen_add_fn);\n    const x = add;\n    return _zM([\n        [\n            \"x\",\n            x\n        ],\n        [\n            \"add\",\n            add\n        ]\n    ]);\n}\n"},
          // Not linked: type parameters, defaults, rests, wide unions; a string-or-null union is linked.
          {"function setup() { function t<T>(a: T) {} function d(a = 1) {} function r(...a) {}\n"
           "  function u(a: string | number) {} function n(a: string | null) {} function f(a, b: string | number) {}\n"
           "  __expose({ t, n, m() {}, k: d }); return () => h('a', {}); }",
           "function setup(): any? {\n    function t<T>(a: T) {}\n    function d(a = 1) {}\n    function r(...a) {}\n    function u(a: string | number) {}\n    function gen_n_fn(a: string | null) {}\n    const n = ZEKAndroid.getKotlinFunction(gen_n_fn);\n    function gen_f_fn(a, b: string | number) {}\n    const f = ZEKAndroid.getKotlinFunction(gen_f_fn);\n    __expose(_zM([\n        [\n            \"t\",\n            ZEKAndroid.getKotlinFunction(t)\n        ],\n        [\n            \"n\",\n            n\n        ],\n        [\n            \"m\",\n            function() {}\n        ],\n        [\n            \"k\",\n            ZEKAndroid.getKotlinFunction(d)\n        ]\n    ]));\n    return ()=>h('a', {});\n}\n"},
          // Returns: an empty object is null, a missing return gains one.
          {"function setup(): number { return {}; }", "function setup(): any? {\n    return null;\n}\n"},
          {"function setup() { f(); return; }", "function setup(): any? {\n    f();\n    return;\n    return null;\n}\n"},
      },
      each_function(setup_steps), ts_after);
  // The returned and exposed bindings become members: a spread of a value is refused.
  const std::string spread = ": the class takes only the entries written in place, not those of a value spread at run time; "
                             "write them in place";
  // Both refusals end in the same advice; the start of the text tells whether the return or the
  // `__expose` call was at fault.
  EXPECT_EQ(first_refusal("function setup() { return { ...o, a }; }", setup_steps), "a spread in the object setup returns" + spread);
  EXPECT_EQ(first_refusal("function setup() { __expose({ ...o }); return () => h('a', {}); }", setup_steps),
            "a spread in the object __expose is given" + spread);
}

TEST(PageBuilders, SlotDataClasses) {
  pages::KvueFileRequest r;
  // The class name is prefix plus base, here `GenComponentsFoo`. A slot class adds the slot's name
  // with a capital and `SlotData`, so the slot `default` gives `GenComponentsFooDefaultSlotData`.
  r.class_name_base = "ComponentsFoo";
  r.class_name_prefix = "Gen";
  // Only `default` and `header` get a class: the quoted 'list-item' gives none, and neither does
  // `named`, whose type is a reference and not written out in place. A member called `key` is
  // handed to the base as `SlotData(key)` and its type turns from string to `any?`. In the second
  // row the value before the cast is `Other` instead of `Object`, and no slot class is made at
  // all.
  expect_table(
      {
          {"export default { render() {}, slots: Object as SlotsType<{ default: { msg: string }, 'list-item': { a: number },\n"
           "  header: { key: string, item: Item }, named: Foo }> };",
           "@struct\nclass GenComponentsFooDefaultSlotData extends SlotData() {\n    msg: string;\n}\n@struct\nclass GenComponentsFooHeaderSlotData extends SlotData(key) {\n    key: any?;\n    item: Item;\n}\nclass GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    defineComponentOptions = {\n        render () {},\n        slots: Object as SlotsType<{\n            default: {\n                msg: string;\n            };\n            'list-item': {\n                a: number;\n            };\n            header: {\n                key: string;\n                item: Item;\n            };\n            named: Foo;\n        }>\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n"},
          {"export default { render() {}, slots: Other as SlotsType<{ default: { msg: string } }> };", "class GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    defineComponentOptions = {\n        render () {},\n        slots: Other as SlotsType<{\n            default: {\n                msg: string;\n            };\n        }>\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n"},
      },
      [r](ast::Module& m) { ASSERT_TRUE(pages::kvue_file_pass(r, m.body).has_value()); }, ts_after);
  // Swift names the base class alone.
  pages::KvueFileRequest swift = r;
  // The request is a copy of `r`, so the class names stay the same and only the target differs.
  swift.target = ast::TargetLanguage::Swift;
  // The text is searched instead of compared whole, since only the headers of the slot classes
  // matter here.
  const std::string out = ts_after("export default { render() {}, slots: Object as SlotsType<{ default: { msg: string }, header: { key: string } }> };",
                                   [swift](ast::Module& m) { ASSERT_TRUE(pages::kvue_file_pass(swift, m.body).has_value()); });
  // The open bracket in the search text rules out both `SlotData()` and `SlotData(key)`.
  EXPECT_EQ(out.find("SlotData("), std::string::npos) << out;
  EXPECT_NE(out.find("class GenComponentsFooDefaultSlotData extends SlotData {"), std::string::npos) << out;
  // The header slot has a `key`, which for the other target is passed to the base; here the brace
  // must follow the base name directly.
  EXPECT_NE(out.find("class GenComponentsFooHeaderSlotData extends SlotData {"), std::string::npos) << out;
}

TEST(PageBuilders, RenderAndSetupMembers) {
  pages::KvueFileRequest r;
  // No prefix is set, so the class is plainly `C`, and the function `CRender` in the module is
  // taken as its `$render` member.
  r.class_name_base = "C";
  // In the first row the untyped `props` gets the class type `C`, while in the second `p: Props`
  // keeps its own. The pattern `{ emit }` has no name to use in the function type, so it is called
  // `_arg1` after its position. An existing cast on `_ctx` is replaced, not wrapped: `a.b as Foo`
  // becomes `a.b as C`. `defineComponentOptions` still shows setup as written, so the member must
  // be built from a copy. In the third row an empty setup gives neither a static member nor a
  // setup entry in the options, and a render written in the options keeps its `this` parameter.
  expect_table(
      {
          // A collected render function loses a first parameter named this; setup's parameters are typed
          // in the member's function type, and _ctx is cast to the class.
          {"export default { setup(props, ctx) { const _ctx = this.$; let other = x; return {}; } };\n"
           "function CRender(this: any, ctx: any) {}",
           "class C extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    static setup: (props: C, ctx: SetupContext) => any? = function(props, ctx): any? {\n        const _ctx = this.$ as C;\n        let other = x;\n        return null;\n    };\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render(ctx: any) {}\n    defineComponentOptions = {\n        setup (props, ctx) {\n            const _ctx = this.$;\n            let other = x;\n            return {};\n        }\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst CClass = new CreateVueComponent(ZEKAndroid.getJavaClass(C), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: C.inheritAttrs,\n        inject: C.inject,\n        props: C.props,\n        propsNeedCastKeys: C.propsNeedCastKeys,\n        emits: C.emits,\n        components: C.components,\n        styles: C.styles,\n        setup: function(props: ComponentPublicInstance, ctx: SetupContext): any? {\n            return C.setup(props as C, ctx);\n        }\n    } as VueComponentOptions, (instance, renderer): C =>new C(instance));\nexport default CClass;\n"},
          {"export default { setup(p: Props, { emit }): string { const _ctx = a.b as Foo; } }; function CRender(kThis) {}", "class C extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    static setup: (p: Props, _arg1: SetupContext) => any? = function(p, { emit  }): any? {\n        const _ctx = a.b as C;\n        return null;\n    };\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    defineComponentOptions = {\n        setup (p: Props, { emit  }): string {\n            const _ctx = a.b as Foo;\n        }\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst CClass = new CreateVueComponent(ZEKAndroid.getJavaClass(C), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: C.inheritAttrs,\n        inject: C.inject,\n        props: C.props,\n        propsNeedCastKeys: C.propsNeedCastKeys,\n        emits: C.emits,\n        components: C.components,\n        styles: C.styles,\n        setup: function(props: ComponentPublicInstance, ctx: SetupContext): any? {\n            return C.setup(props as C, ctx);\n        }\n    } as VueComponentOptions, (instance, renderer): C =>new C(instance));\nexport default CClass;\n"},
          {"export default { setup() {}, render(this: any) {} };", "class C extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render(this: any) {}\n    defineComponentOptions = {\n        setup () {},\n        render (this: any) {}\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst CClass = new CreateVueComponent(ZEKAndroid.getJavaClass(C), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: C.inheritAttrs,\n        inject: C.inject,\n        props: C.props,\n        propsNeedCastKeys: C.propsNeedCastKeys,\n        emits: C.emits,\n        components: C.components,\n        styles: C.styles\n    } as VueComponentOptions, (instance, renderer): C =>new C(instance));\nexport default CClass;\n"},
      },
      [r](ast::Module& m) { ASSERT_TRUE(pages::kvue_file_pass(r, m.body).has_value()); }, ts_after);
}

TEST(PageBuilders, AppClass) {
  // The `globalData` member depends on a class named prefix plus `GlobalData` that is declared
  // without export. The first module has one and gets `new GenGlobalData()`. In the second,
  // `GenGlobalData` is exported and `GlobalData` lacks the prefix, so the member is left out.
  // Existing classes stay in place and the new class and `getApp` are added after them.
  expect_table({{"class GenGlobalData {}", "class GenGlobalData {\n}\nclass GenKivApp extends KivAppImpl() {\n    vm: GenApp?;\n    $vm: GenApp?;\n    globalData = new GenGlobalData();\n}\nfunction getApp(): GenKivApp {\n    return getKivApp() as GenKivApp;\n}\n"}, {"export class GenGlobalData {} class GlobalData {}", "export class GenGlobalData {\n}\nclass GlobalData {\n}\nclass GenKivApp extends KivAppImpl() {\n    vm: GenApp?;\n    $vm: GenApp?;\n}\nfunction getApp(): GenKivApp {\n    return getKivApp() as GenKivApp;\n}\n"}},
               [](ast::Module& m) { pages::generate_app_class(std::string("Gen"), m); }, ts_after);
  // Without a prefix the names are plain `KivApp` and `App`. An empty module still gains the class
  // and `getApp`, but no `globalData` member, as there is no class to create.
  expect_table({{"", "class KivApp extends KivAppImpl() {\n    vm: App?;\n    $vm: App?;\n}\nfunction getApp(): KivApp {\n    return getKivApp() as KivApp;\n}\n"}}, [](ast::Module& m) { pages::generate_app_class(std::nullopt, m); }, ts_after);
  // Swift names the base class without a constructor call, and $vm as its road renames it.
  expect_table({{"", "class KivApp extends KivAppImpl {\n    vm: App?;\n    __$$vm: App?;\n}\nfunction getApp(): KivApp {\n    return getKivApp() as KivApp;\n}\n"}},
               [](ast::Module& m) { pages::generate_app_class(std::nullopt, m, ast::TargetLanguage::Swift); }, ts_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
