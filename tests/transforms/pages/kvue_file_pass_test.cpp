// The kvue file pass over small App, page and component modules: the module in, the pass, the
// exact printed module out (TypeScript, which shows the generated class, its factory and the
// imports as the later passes receive them).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/pages/kvue_file_pass.h"

namespace zek::kotlin_pass_test {
namespace {

using pages::ComponentKind;
using pages::KvueFileRequest;

// Sets just the three fields that decide the class name and kind; the others keep their defaults,
// and a test that needs a target, a split file or a default export name sets it on the returned
// value. Leaving the prefix out is a case of its own: the class is then plain `ComponentsFoo`
// where "Gen" makes `GenComponentsFoo`.
KvueFileRequest request(ComponentKind kind, std::string base, std::optional<std::string> prefix = std::nullopt) {
  KvueFileRequest r;
  r.class_name_base = std::move(base);
  r.class_name_prefix = std::move(prefix);
  r.kind = kind;
  return r;
}

// The returned pass owns its copy of the request, so it can run after the caller's value is gone,
// and a change made to that value afterwards does not reach it. A request has to be complete
// before it is wrapped.
Pass kvue(KvueFileRequest r) {
  return [r = std::move(r)](ast::Module& m) {
    auto done = pages::kvue_file_pass(r, m.body);
    // Not fatal: a refusal fails the test with its message, but the lambda returns normally and
    // the caller carries on with the module as the pass left it.
    if (!done) ADD_FAILURE() << "refused: " << done.error().first_message();
  };
}

// Gives the first message of the refusal, or an empty string when the pass succeeds. A comparison
// with an expected message therefore also fails when the source is accepted.
std::string refusal(std::string_view src, const KvueFileRequest& r) {
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse(src);
  auto done = pages::kvue_file_pass(r, m.body);
  return done ? std::string() : std::string(done.error().first_message());
}

// With the base `ComponentsFoo` and the prefix `Gen` the class is `GenComponentsFoo`, and it
// claims the module's `GenComponentsFooStyles` and `GenComponentsFooRender` by exactly those
// names. `OtherStyles` and `OtherRender` in the second row match no class and so keep their place
// in front of it.
TEST(KvueFilePass, Component) {
  // In the first row the style list `[{ a: 1 }, , { b: 2 }]` has a hole, which is passed over, so
  // the tables are numbered `styles0` and `styles1` without a gap. The render function loses its
  // `this` parameter and keeps `ctx`. The options are used twice: `defineComponentOptions` keeps
  // `setup` as written, while the static `setup` returns its object as a `_zM` list of pairs. The
  // factory reads `GenComponentsFoo.name` because the options give a name; the rows without one
  // get an empty string.
  expect_table(
      {
          // The template compiler's style constant and render function become members.
          {"import { h } from \"vue\";\n"
           "export default { name: 'foo', props: { a: String }, setup(props, ctx) { const n = 1; return { n }; } };\n"
           "const GenComponentsFooStyles = [{ a: 1 }, , { b: 2 }];\n"
           "function GenComponentsFooRender(this: any, ctx) { return h('view', { class: 'x' }); }",
           "import { h } from \"vue\";\nclass GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    static setup: (props: GenComponentsFoo, ctx: SetupContext) => any? = function(props, ctx): any? {\n        const n = 1;\n        return _zM([\n            [\n                \"n\",\n                n\n            ]\n        ]);\n    };\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render(ctx) {\n        return h('view', {\n            class: 'x'\n        });\n    }\n    static name = 'foo';\n    defineComponentOptions = {\n        name: 'foo',\n        props: {\n            a: String\n        },\n        setup (props, ctx) {\n            const n = 1;\n            return {\n                n\n            };\n        }\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([\n        styles0,\n        styles1\n    ]);\n    static styles0: Map<string, Map<string, Map<string, any>>>;\n    static styles1: Map<string, Map<string, Map<string, any>>>;\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: GenComponentsFoo.name,\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles,\n        setup: function(props: ComponentPublicInstance, ctx: SetupContext): any? {\n            return GenComponentsFoo.setup(props as GenComponentsFoo, ctx);\n        }\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n"},
          // defineComponent is unwrapped; a user's own XStyles/XRender that no class claims stay.
          {"const OtherStyles = [1]; function OtherRender() {}\n"
           "export default defineComponent({ render() { return h('a', {}); } });",
           "const OtherStyles = [\n    1\n];\nfunction OtherRender() {}\nclass GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {\n        return h('a', _zM([]));\n    }\n    defineComponentOptions = {\n        render () {\n            return h('a', {});\n        }\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n"},
          // No default export: one of an empty object is made; a default-exported class does not count.
          {"function GenComponentsFooRender() {}", "class GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    defineComponentOptions = {};\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n"},
          // A style table the module imports is read by its name.
          {"import { GenComponentsFooStyles } from './s';\nexport default { render() {} };", "import { GenComponentsFooStyles } from './s';\nclass GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    defineComponentOptions = {\n        render () {}\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS(GenComponentsFooStyles);\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n"},
      },
      kvue(request(ComponentKind::Component, "ComponentsFoo", "Gen")), ts_after);
  // The wrapper gives the same class a bare options object would, and it does not change the kind,
  // which comes from the request: with `Component` the class extends `VueComponent` and the
  // factory says `component`.
  expect_table(
      {
          // definePage: the object is generated from, the second argument dropped.
          {"export default definePage({ render() {} }, extra);", "class GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    defineComponentOptions = {\n        render () {}\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n"},
      },
      kvue(request(ComponentKind::Component, "ComponentsFoo", "Gen")), ts_after);
}

TEST(KvueFilePass, AppAndPage) {
  // The entries of `globalData` become fields of a class of their own, with the type written out
  // for `count` and `list` but not for the string `name`, and the app's member is typed by that
  // class. The app's factory also differs from a component's: `props`, `emits` and the like are
  // fixed empty values instead of reads from the class, and the constructor function takes just
  // `instance`.
  expect_table({{"export default { globalData: { count: 1, list: [1, 2], name: 'n' }, onLaunch() {} };\n"
                 "function GenAppRender() {}",
                 "class GenGlobalData {\n    count: number = 1;\n    list: number[] = [\n        1,\n        2\n    ];\n    name = 'n';\n}\nclass GenApp extends BaseApp {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    globalData: GenGlobalData;\n    defineComponentOptions = {\n        globalData: {\n            count: 1,\n            list: [\n                1,\n                2\n            ],\n            name: 'n'\n        },\n        onLaunch () {}\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst GenAppClass = new CreateVueAppComponent(ZEKAndroid.getJavaClass(GenApp), (): VueComponentOptions =>{\n        type: \"app\",\n        name: \"\",\n        inheritAttrs: true,\n        inject: new Map(),\n        props: new Map(),\n        propsNeedCastKeys: [],\n        emits: new Map(),\n        components: new Map(),\n        styles: GenApp.styles\n    } as VueComponentOptions, (instance): GenApp =>new GenApp(instance));\nexport default GenAppClass;\n"}},
               kvue(request(ComponentKind::App, "App", "Gen")), ts_after);
  // The page has no render function and no `render` option and is accepted with its `setup` alone.
  // Option values are rewritten for the factory: `'isolated'` becomes
  // `KivSharedDataComponentStyleIsolation.Isolated` and `'my-btn'` becomes `"myBtn"`, while
  // `defineComponentOptions` keeps both as written. The `Kiv` prefix adds `Page` to the class
  // name, `document` is typed `KivDocument`, and the vapor import comes after the default export.
  expect_table({{"export default { styleIsolation: 'isolated', externalClasses: ['my-btn', 'x'], vapor: true,\n"
                 "  setup(document) { return () => h('view', {}); } };",
                 "class KivPagesIndexIndexPage extends BasePage {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    static setup: (document: KivDocument) => any? = function(document): any? {\n        return ()=>h('view', _zM([]));\n    };\n    static vapor = true;\n    defineComponentOptions = {\n        styleIsolation: 'isolated',\n        externalClasses: [\n            'my-btn',\n            'x'\n        ],\n        vapor: true,\n        setup (document) {\n            return ()=>h('view', {});\n        }\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([], [\n        __kivConfig.getAppStyles()\n    ]);\n}\nconst KivPagesIndexIndexPageClass = new CreateVueComponent(ZEKAndroid.getJavaClass(KivPagesIndexIndexPage), (): VueComponentOptions =>{\n        vapor: true,\n        type: \"page\",\n        name: \"\",\n        inheritAttrs: KivPagesIndexIndexPage.inheritAttrs,\n        inject: KivPagesIndexIndexPage.inject,\n        props: KivPagesIndexIndexPage.props,\n        propsNeedCastKeys: KivPagesIndexIndexPage.propsNeedCastKeys,\n        emits: KivPagesIndexIndexPage.emits,\n        components: KivPagesIndexIndexPage.components,\n        styles: KivPagesIndexIndexPage.styles,\n        styleIsolation: KivSharedDataComponentStyleIsolation.Isolated,\n        externalClasses: [\n            \"myBtn\",\n            \"x\"\n        ],\n        setup: function(document: KivDocument): any? {\n            return KivPagesIndexIndexPage.setup(document);\n        }\n    } as VueComponentOptions, (instance, renderer): KivPagesIndexIndexPage =>new KivPagesIndexIndexPage(instance, renderer));\nexport default KivPagesIndexIndexPageClass;\nimport \"io.tarvex.kivapp.vue.vapor.*\";\n"}},
               kvue(request(ComponentKind::Page, "PagesIndexIndex", "Kiv")), ts_after);
}

TEST(KvueFilePass, DefaultExportName) {
  KvueFileRequest r = request(ComponentKind::Component, "ComponentsFoo", "Gen");
  // The name tells the pass which variable holds the definition; without it the same form, a
  // variable that is then exported, is refused, as the Refusals test shows.
  r.default_export_name = "__sfc";
  // Without a default export the variable defines the one class.
  const char* one_class = "class GenComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    static name = 'x';\n    defineComponentOptions = {\n        name: 'x'\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst GenComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(GenComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: GenComponentsFoo.name,\n        inheritAttrs: GenComponentsFoo.inheritAttrs,\n        inject: GenComponentsFoo.inject,\n        props: GenComponentsFoo.props,\n        propsNeedCastKeys: GenComponentsFoo.propsNeedCastKeys,\n        emits: GenComponentsFoo.emits,\n        components: GenComponentsFoo.components,\n        styles: GenComponentsFoo.styles\n    } as VueComponentOptions, (instance, renderer): GenComponentsFoo =>new GenComponentsFoo(instance));\nexport default GenComponentsFooClass;\n";
  // Both rows must print the same text: the `__sfc` declaration is consumed, not kept beside the
  // class, and the default export becomes the generated class whether or not the source exports
  // the variable.
  expect_table(
      {
          {"const __sfc = defineComponent({ name: 'x' }); export default __sfc; function GenComponentsFooRender() {}", one_class},
          {"const __sfc = defineComponent({ name: 'x' }); function GenComponentsFooRender() {}", one_class},
      },
      kvue(r), ts_after);
  // The instance type alias names the generated class, whatever its prefix makes of the name
  // (the dialect reports typeof in types but builds it, as the bundler's modules carry it).
  for (const auto& [kind, prefix, render, alias] : std::vector<std::tuple<ComponentKind, std::string, std::string, std::string>>{
           {ComponentKind::Component, "Gen", "GenComponentsFooRender", "GenComponentsFoo"},
           {ComponentKind::Component, "Kiv", "KivComponentsFooComponentRender", "KivComponentsFooComponent"},
           {ComponentKind::Page, "Kiv", "KivComponentsFooPageRender", "KivComponentsFooPage"}}) {
    // The request is built anew for each row, since kind and prefix together decide the name:
    // `Gen` adds no ending, while `Kiv` adds `Component` or `Page` by kind. The render function in
    // the source has to follow, so `KivComponentsFooPage` needs `KivComponentsFooPageRender`.
    KvueFileRequest rq = request(kind, "ComponentsFoo", prefix);
    rq.default_export_name = "__sfc";
    pass_test::HygieneHolder hygiene;
    // The module declares no `__sfc` at all, just the type that refers to it, so the alias has to
    // be resolved from the request's export name and not from a declaration.
    ast::Module m = pass_test::parse_allowing(
        "export type FooComponentPublicInstance = InstanceType<typeof __sfc>; function " + render + "() {}",
        "ZEKTypeQuery");
    ASSERT_TRUE(pages::kvue_file_pass(rq, m.body).has_value()) << alias;
    std::string got = pass_test::print(m, false);
    // Compares the first printed line, where the alias stands, and leaves out the class and
    // factory after it. Should the text have no line break, `find` gives `npos` and `substr` takes
    // the whole text.
    EXPECT_EQ(got.substr(0, got.find('\n')), "export type FooComponentPublicInstance = " + alias + ";");
  }
}

TEST(KvueFilePass, RootElementAndSplit) {
  KvueFileRequest r = request(ComponentKind::Component, "ComponentsFoo");
  r.split_output = true;
  // The file name ends up as given in the `@split` annotation, which is put on the class alone;
  // the factory constant and the default export carry none.
  r.split_file_name = "components/foo.kt";
  // The root element adds three things to the usual output: a static `registerComponent` that
  // registers `"foo-el"` with `FooElement`, `__isBuiltIn: true` in the factory's options, and two
  // imports after the default export. `defineComponentOptions` still holds the `rootElement` entry
  // as written.
  expect_table({{"export default { rootElement: { name: 'foo-el', class: FooElement }, render() {} };", "@split(\"components/foo.kt\")\nclass ComponentsFoo extends VueComponent {\n    @Suppress(\"UNUSED_PARAMETER\", \"UNUSED_VARIABLE\")\n    $render() {}\n    static registerComponent() {\n        io.tarvex.kivapp.KivSDKEngine.registerKivComponent(\"foo-el\", ZEKAndroid.getJavaClass(io.tarvex.kivapp.ui.component.ViewComponent), ZEKAndroid.getJavaClass(FooElement));\n    }\n    defineComponentOptions = {\n        rootElement: {\n            name: 'foo-el',\n            class: FooElement\n        },\n        render () {}\n    };\n    @by(\"lazy\")\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n}\nconst ComponentsFooClass = new CreateVueComponent(ZEKAndroid.getJavaClass(ComponentsFoo), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: ComponentsFoo.inheritAttrs,\n        inject: ComponentsFoo.inject,\n        props: ComponentsFoo.props,\n        propsNeedCastKeys: ComponentsFoo.propsNeedCastKeys,\n        emits: ComponentsFoo.emits,\n        components: ComponentsFoo.components,\n        styles: ComponentsFoo.styles,\n        __isBuiltIn: true\n    } as VueComponentOptions, (instance, renderer): ComponentsFoo =>new ComponentsFoo(instance));\nexport default ComponentsFooClass;\nimport { PageNode } from \"io.tarvex.kivapp.dom.node.PageNode\";\nimport { INodeData } from \"io.tarvex.kivapp.interfaces.INodeData\";\n"}}, kvue(r),
               ts_after);
}

// Swift: no Kotlin annotations on the generated members, and the class objects the pass writes
// are metatypes (GENERIC_TYPE_SELF as T prints as T.self); the user's own code stays as written.
TEST(KvueFilePass, SwiftForms) {
  KvueFileRequest r = request(ComponentKind::Component, "ComponentsFoo");
  r.target = ast::TargetLanguage::Swift;
  // The user's `ZEKAndroid.getJavaClass(X)` must survive in both copies of `setup`, while the
  // pass's own class arguments, in `registerComponent` and in the factory, take the
  // `GENERIC_TYPE_SELF as T` form. The view class named there also changes with the target, from
  // `ViewComponent` to `KivViewComponent`. The static `setup` takes a `ComponentsFoo`, so the
  // factory, which is handed a `ComponentPublicInstance`, casts it before the call.
  expect_table({{"export default { rootElement: { name: 'foo-el', class: FooElement }, setup(props) { return () => ZEKAndroid.getJavaClass(X); } };",
                 "class ComponentsFoo extends VueComponent {\n"
                 "    static setup: (props: ComponentsFoo) => any? = function(props): any? {\n        return ()=>ZEKAndroid.getJavaClass(X);\n    };\n"
                 "    static registerComponent() {\n"
                 "        io.tarvex.kivapp.KivSDKEngine.registerKivComponent(\"foo-el\", GENERIC_TYPE_SELF as io.tarvex.kivapp.ui.component.KivViewComponent, GENERIC_TYPE_SELF as FooElement);\n"
                 "    }\n    defineComponentOptions = {\n        rootElement: {\n            name: 'foo-el',\n"
                 "            class: FooElement\n        },\n        setup (props) {\n            return ()=>ZEKAndroid.getJavaClass(X);\n        }\n"
                 "    };\n    static readonly styles: Map<string, Map<string, Map<string, any>>> = _nCS([]);\n"
                 "}\n"
                 "const ComponentsFooClass = new CreateVueComponent(GENERIC_TYPE_SELF as ComponentsFoo, (): VueComponentOptions =>{\n"
                 "        type: \"component\",\n        name: \"\",\n        inheritAttrs: ComponentsFoo.inheritAttrs,\n"
                 "        inject: ComponentsFoo.inject,\n        props: ComponentsFoo.props,\n"
                 "        propsNeedCastKeys: ComponentsFoo.propsNeedCastKeys,\n        emits: ComponentsFoo.emits,\n"
                 "        components: ComponentsFoo.components,\n        styles: ComponentsFoo.styles,\n"
                 "        __isBuiltIn: true,\n        setup: function(props: ComponentPublicInstance): any? {\n"
                 "            return ComponentsFoo.setup(props as ComponentsFoo);\n        }\n"
                 "    } as VueComponentOptions, (instance, renderer): ComponentsFoo =>new ComponentsFoo(instance));\n"
                 "export default ComponentsFooClass;\nimport { PageNode } from \"io.tarvex.kivapp.dom.node.PageNode\";\n"
                 "import { INodeData } from \"io.tarvex.kivapp.interfaces.INodeData\";\n"}},
               kvue(r), ts_after);
}

// ArkTS: a property the pass gives a getter (the style tables, the App's global data) is written
// as the accessor of its name, and the table list reads each table through its class. No Kotlin
// annotation is left: the lazy table is a getter that builds it on its first read and keeps it,
// and the factory is handed the class itself.
TEST(KvueFilePass, ArkTsAccessors) {
  KvueFileRequest page = request(ComponentKind::Page, "PagesA", "Gen");
  page.target = ast::TargetLanguage::ArkTS;
  // `styles` uses null as its mark for not yet built: the first read calls `_nCS`, stores the
  // result in `__$$styles` and returns it, and later reads return the stored value. `styles0` has
  // no such field and makes a new object at each read, which happens once as long as it is reached
  // through `styles`. The type `any?` of the Kotlin text is written `any | null` here, and the
  // static `setup` returns `null` where the source returns `{}`.
  expect_table({{"export default { setup() { return {}; } };\nconst GenPagesAStyles = [{ a: 1 }];\nfunction GenPagesARender() {}",
                 "class GenPagesA extends BasePage {\n"
                 "    static setup: () => any | null = function(): any | null {\n"
                 "        return null;\n"
                 "    };\n"
                 "    $render() {}\n"
                 "    defineComponentOptions = {\n"
                 "        setup () {\n"
                 "            return {};\n"
                 "        }\n"
                 "    };\n"
                 "    private static __$$styles: Map<string, Map<string, Map<string, any>>> | null = null;\n"
                 "    static get styles(): Map<string, Map<string, Map<string, any>>> {\n"
                 "        const cached = GenPagesA.__$$styles;\n"
                 "        if (cached !== null) return cached;\n"
                 "        const value = _nCS([\n"
                 "            GenPagesA.styles0\n"
                 "        ]);\n"
                 "        GenPagesA.__$$styles = value;\n"
                 "        return value;\n"
                 "    }\n"
                 "    static get styles0(): Map<string, Map<string, Map<string, any>>> {\n"
                 "        return {\n"
                 "            a: 1\n"
                 "        };\n"
                 "    }\n"
                 "}\n"
                 "const GenPagesAClass = new CreateVueComponent(GenPagesA, (): VueComponentOptions =>{\n"
                 "        type: \"page\",\n"
                 "        name: \"\",\n"
                 "        inheritAttrs: GenPagesA.inheritAttrs,\n"
                 "        inject: GenPagesA.inject,\n"
                 "        props: GenPagesA.props,\n"
                 "        propsNeedCastKeys: GenPagesA.propsNeedCastKeys,\n"
                 "        emits: GenPagesA.emits,\n"
                 "        components: GenPagesA.components,\n"
                 "        styles: GenPagesA.styles,\n"
                 "        setup: function(): any | null {\n"
                 "            return GenPagesA.setup();\n"
                 "        }\n"
                 "    } as VueComponentOptions, (instance, renderer): GenPagesA =>new GenPagesA(instance, renderer));\n"
                 "export default GenPagesAClass;\n"}},
               kvue(page), ts_after);
  KvueFileRequest app = request(ComponentKind::App, "App", "Gen");
  app.target = ast::TargetLanguage::ArkTS;
  // The app's `globalData` is a getter that goes through `getApp()`, where the Kotlin form
  // declares a property, so the class stores no copy of its own. The list of style tables is empty
  // here, and the caching getter is written all the same.
  expect_table({{"export default { globalData: { n: 1 } };\nfunction GenAppRender() {}",
                 "class GenGlobalData {\n"
                 "    n: number = 1;\n"
                 "}\n"
                 "class GenApp extends BaseApp {\n"
                 "    $render() {}\n"
                 "    get globalData(): GenGlobalData {\n"
                 "        return getApp().globalData;\n"
                 "    }\n"
                 "    defineComponentOptions = {\n"
                 "        globalData: {\n"
                 "            n: 1\n"
                 "        }\n"
                 "    };\n"
                 "    private static __$$styles: Map<string, Map<string, Map<string, any>>> | null = null;\n"
                 "    static get styles(): Map<string, Map<string, Map<string, any>>> {\n"
                 "        const cached = GenApp.__$$styles;\n"
                 "        if (cached !== null) return cached;\n"
                 "        const value = _nCS([]);\n"
                 "        GenApp.__$$styles = value;\n"
                 "        return value;\n"
                 "    }\n"
                 "}\n"
                 "const GenAppClass = new CreateVueAppComponent(GenApp, (): VueComponentOptions =>{\n"
                 "        type: \"app\",\n"
                 "        name: \"\",\n"
                 "        inheritAttrs: true,\n"
                 "        inject: new Map(),\n"
                 "        props: new Map(),\n"
                 "        propsNeedCastKeys: [],\n"
                 "        emits: new Map(),\n"
                 "        components: new Map(),\n"
                 "        styles: GenApp.styles\n"
                 "    } as VueComponentOptions, (instance): GenApp =>new GenApp(instance));\n"
                 "export default GenAppClass;\n"}},
               kvue(app), ts_after);
}

TEST(KvueFilePass, Refusals) {
  // With no render function and no `setup` or `render` option there is nothing to make the class
  // draw from, so the pass stops. The message gives the name it looked for, the class name
  // followed by `Render`: `GenPagesA` gives `GenPagesARender`.
  EXPECT_EQ(refusal("export default { name: 'x' };", request(ComponentKind::Page, "PagesA", "Gen")),
            "GenPagesARender not found");
  EXPECT_EQ(refusal("export default { [k]: 1, render() {} };", request(ComponentKind::Page, "PagesA")),
            "not implemented: props key only support string-based syntax");
  // An entry of globalData no field is made of is named by its kind and key.
  const std::pair<const char*, const char*> global_data[] = {
      {"{ a }", "not implemented: prop shorthand: the entry 'a'"},
      {"{ get a() { return 1; } }", "not implemented: prop getter: the getter 'a'"},
      {"{ set a(v) {} }", "not implemented: prop setter: the setter 'a'"},
  };
  // Each row puts one entry into an app that also has a `render`, so the refusal comes from that
  // entry and not from a missing render function. Entries written as `key: value` are the form the
  // AppAndPage test turns into fields.
  for (const auto& [entries, want] : global_data)
    EXPECT_EQ(refusal("export default { globalData: " + std::string(entries) + ", render() {} };",
                      request(ComponentKind::App, "App")),
              want)
        << entries;
  KvueFileRequest r = request(ComponentKind::Component, "A");
  r.target = ast::TargetLanguage::ArkTS;
  // The same kind of options converts for Kotlin and Swift above, so the target decides here: a
  // component with a `rootElement` is refused for ArkTS instead of being written without its
  // registration.
  EXPECT_EQ(refusal("export default { rootElement: { name: 'e', class: E }, render() {} };", r),
            "not implemented: target language not supported");
  // The whole request is replaced, which also puts the target back to its default; otherwise the
  // ArkTS setting would carry over into the split check.
  r = request(ComponentKind::Component, "A");
  r.split_output = true;
  r.split_file_name = "../../etc/a.kt";
  // A split file name that climbs out with `..` has to be refused. Just the presence of a message
  // is checked, so its wording may change without touching this line.
  EXPECT_NE(refusal("export default { render() {} };", r), "");
  // A definition no class is made of is refused: the component would stay a plain module.
  KvueFileRequest named = request(ComponentKind::Component, "A");
  named.default_export_name = "__sfc";
  // The messages follow how far the definition can be traced. `defineComponent(opts)` is a known
  // wrapper around something other than an object literal, `opts` alone has no wrapper, `make()`
  // gives the named variable a value that is no definition, and `let __sfc;` gives it none. The
  // second row is a form DefaultExportName converts: here the request lacks the name. The last row
  // holds two usable definitions, the variable and the exported object, and is refused because a
  // module defines one component.
  for (const auto& [src, rq, message] : std::vector<std::tuple<std::string, KvueFileRequest, std::string>>{
           {"export default defineComponent(opts);", request(ComponentKind::Component, "A"),
            "defineComponent is given no options object: write defineComponent({ ... }) with the options in place"},
           {"const __sfc = defineComponent({ render() {} }); export default __sfc;", request(ComponentKind::Component, "A"),
            "the component is the variable '__sfc': name it with the transform option kvueGenDefaultAs (\"__sfc\"), or "
            "export its options object itself"},
           {"export default opts;", request(ComponentKind::Component, "A"),
            "the default export of a page component is no options object: write export default { ... } or "
            "defineComponent({ ... })"},
           {"const __sfc = make(); export default __sfc;", named,
            "the component '__sfc' is no options object: declare it as const __sfc = defineComponent({ ... })"},
           {"let __sfc; export default __sfc;", named,
            "the default export '__sfc' names no component definition: declare it as const __sfc = defineComponent({ ... })"},
           {"const __sfc = defineComponent({ render() {} }); export default { render() {} };", named,
            "a second definition of the component: a page component module defines one"}}) {
    EXPECT_EQ(refusal(src, rq), message) << src;
  }
}

TEST(KvueFilePass, RequestNames) {
  // The flag decides how much of the path goes into the name: false joins all segments, so
  // `pages/index/index` becomes `PagesIndexIndex`, and true keeps just the file's own name,
  // `Index`. The long form tells files of the same name in different folders apart; the short one
  // does not.
  EXPECT_EQ(pages::kvue_class_name_base("pages/index/index.kvue", false), "PagesIndexIndex");
  EXPECT_EQ(pages::kvue_class_name_base("pages/index/index.kvue", true), "Index");
  EXPECT_EQ(pages::kvue_class_name_base("components/my-list.vue", false), "ComponentsMyList");
  // The extension argument replaces the source's own, and the folders stay. `value_or("?")` turns
  // a missing result into a plain mismatch, since `?` is not the expected name.
  EXPECT_EQ(pages::kvue_split_file_name("pages/index/index.kvue", false, "kt").value_or("?"), "pages/index/index.kt");
  // Either input could bring `..` into the result, so both are tested: here the extension carries
  // `/../`, and in the next line the source path starts with `../`.
  EXPECT_FALSE(pages::kvue_split_file_name("pages/a.kvue", false, "/../x").has_value());
  EXPECT_FALSE(pages::kvue_split_file_name("../a.kvue", false, "kt").has_value());
  // `App.kvue` counts as the app at the root, while the same file name under `components/` is an
  // ordinary component. A page is recognised by the list passed in, whose entry has no extension,
  // so `pages/a.kvue` matches `pages/a`.
  EXPECT_EQ(pages::kvue_component_kind("App.kvue", {}), ComponentKind::App);
  EXPECT_EQ(pages::kvue_component_kind("pages/a.kvue", {"pages/a"}), ComponentKind::Page);
  EXPECT_EQ(pages::kvue_component_kind("components/App.kvue", {}), ComponentKind::Component);
  // `Kiv` adds the ending `Page` and the other two cases do not: with `Gen`, or without a prefix,
  // the base is used without an ending. Render functions and style constants in a module are
  // claimed by this name, so a change to it breaks those matches.
  EXPECT_EQ(pages::kvue_class_name(request(ComponentKind::Page, "PagesIndexIndex", "Kiv")), "KivPagesIndexIndexPage");
  EXPECT_EQ(pages::kvue_class_name(request(ComponentKind::Page, "PagesIndexIndex", "Gen")), "GenPagesIndexIndex");
  EXPECT_EQ(pages::kvue_class_name(request(ComponentKind::Page, "PagesIndexIndex")), "PagesIndexIndex");
}

}  // namespace
}  // namespace zek::kotlin_pass_test

namespace zek::kotlin_pass_test {
namespace {

TEST(KvueFilePass, Deterministic) {
  KvueFileRequest r = request(ComponentKind::Component, "ComponentsFoo", "Gen");
  // No expected text is given, as the check is about repeatable output. The source brings together
  // much of what the pass handles: typed slots, a nested function returned from `setup`, two style
  // tables, and a render function with a `this` parameter and nested shorthand props. The lambda
  // returns nothing, which ASSERT_TRUE needs, because on failure it leaves the function with a
  // plain `return`.
  pass_test::expect_deterministic(
      "export default { name: 'foo', props: { a: String }, slots: Object as SlotsType<{ default: { msg: string } }>,\n"
      "  setup(props, ctx) { function add(a: number) { return a; } const n = 1; return { n, add }; } };\n"
      "const GenComponentsFooStyles = [{ a: 1 }, { b: 2 }];\nfunction GenComponentsFooRender(this: any) { return h('a', { b: { c } }); }",
      [r](ast::Module& m) { ASSERT_TRUE(pages::kvue_file_pass(r, m.body).has_value()); }, "kvue file pass");
}

}  // namespace
}  // namespace zek::kotlin_pass_test
