// The bundle-time kvue pass over small merged modules: component classes with their options in
// `defineComponentOptions` in, their constructor and option members out; define macros, global
// mixins and global properties taken from the module; `SlotsType` imports dropped. The slot
// table after the pass prints as a trailing string; a property's accessors print as methods
// after it.
#include <gtest/gtest.h>

#include <string>

#include "option_reader_support.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/bundle_pass.h"
#include "transforms/toolkit/build.h"

namespace zek::kotlin_pass_test {
namespace {

// Wraps the pass in the shape the table helpers take. The context is built inside the lambda, so
// each run starts with a fresh slot table and rows cannot leak names into one another; print_slots
// is captured by value because the lambda outlives this call. Accessors are expanded only for
// class declarations that are direct statements of the module: a class nested in a function is not
// reached by the loop, so a row with accessors in such a class would print without them.
Pass bundle_pass(bool print_slots = false) {
  return [print_slots](ast::Module& m) {
    pages::KvueBundleContext context;
    // The one entry present before the pass runs, under a key with a module prefix. It lets the
    // slot table row show that the pass adds to the table and keeps what was there: a class of the
    // same name found in the module gets its own plain key next to this one.
    context.slot_data_table.insert({"mod.GenPDefaultSlotData", HygieneContext()});
    auto done = pages::kvue_bundle_pass(context, m);
    // ADD_FAILURE records the failure and goes on, so after a refusal the module is still printed
    // and compared. A refused row therefore reports both this message and a mismatch of the text;
    // the first is the one to read.
    if (!done) ADD_FAILURE() << "refused: " << done.error().first_message();
    // The printer leaves out a property's accessors: they follow it as methods.
    for (ast::ModuleItem& item : m.body)
      if (auto* s = item.get_if<ast::Stmt>(); s && s->is<ast::Decl>() && s->as<ast::Decl>().is<ast::ClassDecl>()) {
        auto& body = s->as<ast::Decl>().as<ast::ClassDecl>().class_->body;
        // The member list is moved out, rebuilt and assigned back to the same class. It has to
        // happen after the pass, since the accessors to show are those the pass itself generates,
        // such as the pair on the global property in ModuleTables.
        body = expand_accessors(std::move(body));
      }
    if (!print_slots) return;
    std::string keys;
    // Keys are joined in the table's own iteration order, each followed by a space, so the
    // expected string ends in a space too. The order is part of what is tested: the seeded mod.
    // key comes out before GenPDefaultSlotData and Inner, while a sort by character code would put
    // it last.
    for (const auto& [name, ctxt] : context.slot_data_table) keys += name + " ";
    // Appended only after the loop over the body has ended, because growing the list during that
    // loop could invalidate its iterators. As a string statement the keys go through the same
    // printer and comparison as the code.
    m.body.push_back(ast::ModuleItem(tk::expr_stmt(SourceSpan(), components::str_expr(keys))));
  };
}

// Runs the pass over one source and gives the first error message, or an empty string when the
// pass accepts the source. A check against the empty string is therefore a check for success.
// Unlike bundle_pass, it starts from an empty slot table and drops the changed module, so it says
// nothing about the output.
std::string refusal(std::string_view src) {
  // Declared before the module so that it is alive during both the parse and the pass, and, as
  // locals are destroyed in reverse order, still alive when the module is destroyed.
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse(src);
  pages::KvueBundleContext context;
  auto done = pages::kvue_bundle_pass(context, m);
  return done ? std::string() : std::string(done.error().first_message());
}

// The options object is replaced by members in a fixed order: constructor, the class's own
// methods, fields for props and then data, data(), the methods, and the statics. In the second row
// prop a: String becomes the field a: string read through $props, and n: 1 as number becomes n:
// number read through $data. The computed twice gives two things, a field of its return type and a
// computed(...) entry in the map data() returns. Prop b has a default, so it is listed in
// propsNeedCastKeys; a has none and is not.
TEST(KvueBundlePass, ComponentClasses) {
  // Constructor statements have their own order, whatever the order of the options: super, then
  // setup, then lifecycle hooks, then watchers. In the second row watch is written before mounted,
  // yet onMounted and onLoad are registered first. Only the class extending BasePage takes and
  // forwards __renderer. A setup with a parameter is passed SetupContext(__ins), one without gets
  // just this. Handler types come from the member concerned: $event is number for count, string
  // for title, and any? for other, which the class does not declare; the key onUpdate without a
  // colon is left alone.
  expect_table(
      {
          {"class GenP extends BasePage { $render() { return 1; } defineComponentOptions = {}; }", "class GenP extends BasePage {\n    constructor(__ins: ComponentInternalInstance, __renderer: string){\n        super(__ins, __renderer);\n    }\n    $render() {\n        return 1;\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([]);\n    static props = _nP(_zM([]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          {"class GenC extends VueComponent { defineComponentOptions = { props: { a: String, b: { type: Number, default: 1 } }, "
           "data() { return { n: 1 as number }; }, computed: { twice(): number { return this.n * 2; } }, "
           "watch: { n(v) { log(v); }, a: 'onA' }, methods: { onA(v: string) {} }, emits: ['go'], mounted() { go(); }, onLoad() {} }; }",
           "class GenC extends VueComponent {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n        onMounted(function() {\n            go();\n        }, __ins);\n        onLoad(function(_: OnLoadOptions) {}, __ins);\n        this.$watch(function(): any? {\n            return this.n;\n        }, function(v: number) {\n            log(v);\n        });\n        this.$watch(function(): any? {\n            return this.a;\n        }, onA);\n    }\n    @by(\"$props\")\n    a: string;\n    @by(\"$props\")\n    b: number;\n    @by(\"$data\")\n    n: number;\n    @by(\"$data\")\n    twice: number;\n    @Suppress(\"USELESS_CAST\")\n    data(): Map<string, any?> {\n        return _zM([\n            [\n                \"n\",\n                1 as number\n            ],\n            [\n                \"twice\",\n                computed(function(): number {\n                    return this.n * 2;\n                })\n            ]\n        ]);\n    }\n    onA = ZEKAndroid.getKotlinFunction(gen_onA_fn);\n    gen_onA_fn(v: string) {}\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([\n        [\n            \"go\",\n            null\n        ]\n    ]);\n    static props = _nP(_zM([\n        [\n            \"a\",\n            _zM([\n                [\n                    \"type\",\n                    \"String\"\n                ]\n            ])\n        ],\n        [\n            \"b\",\n            _zM([\n                [\n                    \"type\",\n                    \"Number\"\n                ],\n                [\n                    \"default\",\n                    1\n                ]\n            ])\n        ]\n    ]));\n    static propsNeedCastKeys = [\n        \"b\"\n    ];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          // The App's setup is its own class's; the App's own options are kept like any component's.
          {"class GenApp extends BaseApp { defineComponentOptions = { setup(__setupCtx) { return {}; }, onLaunch() {}, data() { return { a: 1 }; } }; }",
           "class GenApp extends BaseApp {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n        setCurrentInstance(__ins);\n        __ins.proxy = this;\n        GenApp.setup(this, SetupContext(__ins));\n        onLaunch(function(_: OnLaunchOptions) {}, __ins);\n    }\n    @by(\"$data\")\n    a: number;\n    @Suppress(\"USELESS_CAST\")\n    data(): Map<string, any?> {\n        return _zM([\n            [\n                \"a\",\n                1\n            ]\n        ]);\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([]);\n    static props = _nP(_zM([]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          {"class GenApp extends BaseApp { defineComponentOptions = { setup() {} }; }", "class GenApp extends BaseApp {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n        setCurrentInstance(__ins);\n        __ins.proxy = this;\n        GenApp.setup(this);\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([]);\n    static props = _nP(_zM([]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          // Update handlers take the type of the member they write; $watch calls with a path are
          // typed, and one whose handler cannot be typed keeps its source and handler.
          {"class GenC extends VueComponent { $render() { return h([[\"onUpdate:modelValue\", ($event) => { trySetRefValue(count, $event); }], "
           "[\"onUpdate:x\", ($event) => { this.other = $event; }], [\"onUpdate\", ($event) => {}]], "
           "{ 'onUpdate:title': ($event) => { this.title = $event; }, onUpdateX: ($event) => {} }); }\n"
           "go() { this.$watch('count', (v, old: string) => { log(v); }, { deep: true }); this.$watch('count', handler); "
           "this.$watch(src, (v) => {}); other.$watch('count', (v) => {}); }\n"
           "defineComponentOptions = { props: { title: String }, data() { return { count: 1 as number }; } }; }",
           "class GenC extends VueComponent {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n    }\n    $render() {\n        return h([\n            [\n                \"onUpdate:modelValue\",\n                ($event: number)=>{\n                    trySetRefValue(count, $event);\n                }\n            ],\n            [\n                \"onUpdate:x\",\n                ($event: any?)=>{\n                    this.other = $event;\n                }\n            ],\n            [\n                \"onUpdate\",\n                ($event)=>{}\n            ]\n        ], {\n            'onUpdate:title': ($event: string)=>{\n                this.title = $event;\n            },\n            onUpdateX: ($event)=>{}\n        });\n    }\n    go() {\n        this.$watch(function(): any? {\n            return this.count;\n        }, function(v: number, old: string) {\n            log(v);\n        }, {\n            deep: true\n        } as WatchOptions);\n        this.$watch('count', handler);\n        this.$watch(src, (v)=>{});\n        other.$watch('count', (v)=>{});\n    }\n    @by(\"$props\")\n    title: string;\n    @by(\"$data\")\n    count: number;\n    @Suppress(\"USELESS_CAST\")\n    data(): Map<string, any?> {\n        return _zM([\n            [\n                \"count\",\n                1 as number\n            ]\n        ]);\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([]);\n    static props = _nP(_zM([\n        [\n            \"title\",\n            _zM([\n                [\n                    \"type\",\n                    \"String\"\n                ]\n            ])\n        ]\n    ]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          // The bundle's lowering wrote each object spread as ZEKJSONObject.assign(...): where
          // the options are read as entries the call is its object again (spreads of literal
          // objects); a value kept for run time keeps its call.
          {"class GenC extends VueComponent { defineComponentOptions = ZEKJSONObject.assign({}, {}, { "
           "props: ZEKJSONObject.assign({}, { a: ZEKJSONObject.assign({}, { type: Number }, { default: 1 }) }), "
           "data() { return ZEKJSONObject.assign({}, { n: 1 as number }, { m: ZEKJSONObject.assign({}, base, { k: 1 }) }); }, "
           "methods: ZEKJSONObject.assign({}, { go() {} }), emits: mergeModels(['x'], ZEKJSONObject.assign({}, { y: null })), "
           "mixins: [ZEKJSONObject.assign({}, { created() { c(); } })], keep: ZEKJSONObject.assign({}, base, { k: 1 }) }); }",
           "class GenC extends VueComponent {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n        onCreated(function() {\n            c();\n        }, __ins);\n    }\n    @by(\"$props\")\n    a: number;\n    @by(\"$data\")\n    n: number;\n    @by(\"$data\")\n    m: any?;\n    @Suppress(\"USELESS_CAST\")\n    data(): Map<string, any?> {\n        return _zM([\n            [\n                \"n\",\n                1 as number\n            ],\n            [\n                \"m\",\n                ZEKJSONObject.assign({}, base, {\n                    k: 1\n                })\n            ]\n        ]);\n    }\n    go = ZEKAndroid.getKotlinFunction(gen_go_fn);\n    gen_go_fn() {}\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([\n        [\n            \"x\",\n            null\n        ],\n        [\n            \"y\",\n            null\n        ]\n    ]);\n    static props = _nP(_zM([\n        [\n            \"a\",\n            _zM([\n                [\n                    \"type\",\n                    \"Number\"\n                ],\n                [\n                    \"default\",\n                    1\n                ]\n            ])\n        ]\n    ]));\n    static propsNeedCastKeys = [\n        \"a\"\n    ];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          // An array spread is now a concat (or a slice) of its parts: read as a list, a concat of
          // literal lists is their elements.
          {"class GenC extends VueComponent { defineComponentOptions = { props: ['a'].concat([], ['b']), "
           "emits: mergeModels([].concat(['x'])), inject: [].slice(), mixins: [].concat([{ created() { c(); } }]), "
           "data() { return { n: 1 as number }; }, watch: { n: [function (v) { f(v); }].concat([]) } }; }",
           "class GenC extends VueComponent {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n        onCreated(function() {\n            c();\n        }, __ins);\n        this.$watch(function(): any? {\n            return this.n;\n        }, function(v: number) {\n            f(v);\n        });\n    }\n    @by(\"$props\")\n    a: any;\n    @by(\"$props\")\n    b: any;\n    @by(\"$data\")\n    n: number;\n    @Suppress(\"USELESS_CAST\")\n    data(): Map<string, any?> {\n        return _zM([\n            [\n                \"n\",\n                1 as number\n            ]\n        ]);\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([\n        [\n            \"x\",\n            null\n        ]\n    ]);\n    static props = _nP(_zM([\n        [\n            \"a\",\n            _zM([])\n        ],\n        [\n            \"b\",\n            _zM([])\n        ]\n    ]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          // Not a component class, or no options object: unchanged.
          {"class A extends x.VueComponent { defineComponentOptions = {}; }\nclass B extends VueComponent { defineComponentOptions = opts; }\n"
           "class C extends VueComponent { static defineComponentOptions = {}; }",
           "class A extends x.VueComponent {\n    defineComponentOptions = {};\n}\nclass B extends VueComponent {\n    defineComponentOptions = opts;\n}\nclass C extends VueComponent {\n    static defineComponentOptions = {};\n}\n"},
      },
      bundle_pass(), ts_after);
}

// Here the classes depend on declarations elsewhere in the module. In the first row P and E are
// looked up by name and give the field t and the emit e. Hooks show the merge order: the two
// mixins registered in main come first, a() then b(), followed by the class's own mixins list, a()
// again. Mixin m is thus reached twice and registers its hook twice, while its data entry x still
// gives one field. app.mixin(unknown) stays in place, since the name has no definition to merge.
TEST(KvueBundlePass, ModuleTables) {
  // Among global properties, function values become methods of the extension class, and h's
  // expression body gets a return; a plain value becomes a property over a ___ variable. The
  // assignments stay in main, with string keys and true as the value. A plug-in object is cast
  // only if it has install, and a bare function is wrapped as install first. With mixins a and b
  // naming each other, b's hook precedes a's because nested mixins merge first. SlotsType is
  // matched by its imported name: SlotsType as S goes, a as SlotsType stays, and an import emptied
  // this way goes whole.
  expect_table(
      {
          // Macro declarators leave; the other declarators of their declarations stay.
          {"const m = defineMixin({ data() { return { x: 1 }; }, mounted() { a(); } }), keep = 1;\n"
           "const P = defineProps({ t: String });\nconst E = defineEmits(['e']);\n"
           "const N = defineProps<T>();\nconst other = 2, Q = defineProps({});\n"
           "function main(app) { app.mixin(m); app.mixin({ created() { b(); } }); app.mixin(unknown); }\n"
           "class GenC extends VueComponent { defineComponentOptions = { props: P, emits: E, mixins: [m] }; }",
           "const keep = 1;\nconst N = defineProps();\nconst other = 2, Q = defineProps({});\nfunction main(app) {\n    app.mixin(unknown);\n}\nclass GenC extends VueComponent {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n        onMounted(function() {\n            a();\n        }, __ins);\n        onCreated(function() {\n            b();\n        }, __ins);\n        onMounted(function() {\n            a();\n        }, __ins);\n    }\n    @by(\"$props\")\n    t: string;\n    @by(\"$data\")\n    x: number;\n    @Suppress(\"USELESS_CAST\")\n    data(): Map<string, any?> {\n        return _zM([\n            [\n                \"x\",\n                1\n            ]\n        ]);\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([\n        [\n            \"e\",\n            null\n        ]\n    ]);\n    static props = _nP(_zM([\n        [\n            \"t\",\n            _zM([\n                [\n                    \"type\",\n                    \"String\"\n                ]\n            ])\n        ]\n    ]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          // Plug-ins typed; global properties become the VueComponent extension.
          {"function main(app) { app.use({ install(a) {} }); app.use({ other: 1 }); app.use({});\n"
           "  app.config.globalProperties.a = 1; app.config.globalProperties.f = function g(x: number) { return x; };\n"
           "  app.config.globalProperties.h = () => 2; app.config.globalProperties.a += 3; }\n"
           "const p = definePlugin((app) => {});\nconst q = definePlugin({ install() {} });",
           "function main(app) {\n    app.use({\n        install (a) {}\n    } as VuePlugin);\n    app.use({\n        other: 1\n    });\n    app.use({});\n    app.config.globalProperties[\"a\"] = true;\n    app.config.globalProperties[\"f\"] = true;\n    app.config.globalProperties[\"h\"] = true;\n    app.config.globalProperties[\"a\"] += true;\n}\nconst p = definePlugin({\n    install: (app)=>{}\n} as VuePlugin);\nconst q = definePlugin({\n    install () {}\n} as VuePlugin);\nlet ___a: any? = 3;\n@extension\nclass VueComponent {\n    f(x: number) {\n        return x;\n    }\n    h() {\n        return 2;\n    }\n    a: any?;\n    get get(): any? {\n        return ___a;\n    }\n    set set(value) {\n        ___a = value;\n    }\n}\n"},
          // Named mixins that list each other are each merged once.
          {"const a = defineMixin({ mixins: [b], mounted() { x(); } });\nconst b = defineMixin({ mixins: [a], created() { y(); } });\n"
           "class GenC extends VueComponent { defineComponentOptions = { mixins: [a] }; }",
           "class GenC extends VueComponent {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n        onCreated(function() {\n            y();\n        }, __ins);\n        onMounted(function() {\n            x();\n        }, __ins);\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([]);\n    static props = _nP(_zM([]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          // The module's own statements are walked, never filtered: a top-level mixin call and
          // global property assignment stay and record nothing.
          {"const m = defineMixin({ mounted() {} });\napp.mixin(m);\napp.config.globalProperties.z = 1;\n"
           "class GenC extends VueComponent { defineComponentOptions = {}; }",
           "app.mixin(m);\napp.config.globalProperties.z = 1;\nclass GenC extends VueComponent {\n    constructor(__ins: ComponentInternalInstance){\n        super(__ins);\n    }\n    static inheritAttrs = true;\n    static inject: Map<string, Map<string, any?>> = _zM([]);\n    static emits: Map<string, any?> = _zM([]);\n    static props = _nP(_zM([]));\n    static propsNeedCastKeys: string[] = [];\n    static components: Map<string, CreateVueComponent> = _zM([]);\n}\n"},
          {"import { SlotsType } from 'vue';\nimport { SlotsType as S, ref } from 'vue';\nimport { a as SlotsType } from 'x';\nimport 'side';",
           "import { ref } from 'vue';\nimport { a as SlotsType } from 'x';\nimport 'side';\n"},
      },
      bundle_pass(), ts_after);
  // A class is recorded when its superclass is a call of the plain name SlotData, at any depth:
  // Inner is found inside f. Extending SlotData without the call, or calling x.SlotData, does not
  // count, so NotOne and Nor are missing from the string. The classes themselves are printed
  // unchanged. This is a table of its own because the trailing string would otherwise have to be
  // added to every row above.
  expect_table(
      {
          {"class GenPDefaultSlotData extends SlotData() {}\nfunction f() { class Inner extends SlotData() {} }\n"
           "class NotOne extends SlotData {}\nclass Nor extends x.SlotData() {}",
           "class GenPDefaultSlotData extends SlotData() {\n}\nfunction f() {\n    class Inner extends SlotData() {\n    }\n}\nclass NotOne extends SlotData {\n}\nclass Nor extends x.SlotData() {\n}\n\"mod.GenPDefaultSlotData GenPDefaultSlotData Inner \";\n"},
      },
      bundle_pass(true), ts_after);
}

// Checks the lookup by itself, on a table filled by hand. A class name matches a key that equals
// it or whose part after the dot equals it, so callers can ask by bare name whether or not the key
// carries a module prefix.
TEST(KvueBundlePass, Lookups) {
  pages::SlotDataTable table;
  table.insert({"a.XSlotData", HygieneContext()});
  // Two modules may declare a slot class of the same name. Both keys are kept, and the lookup must
  // settle on one of them in a repeatable way or the output would vary between runs.
  table.insert({"b.XSlotData", HygieneContext()});
  table.insert({"YSlotData", HygieneContext()});
  // The first entry in order, never by hash.
  EXPECT_EQ(pages::find_slot_data_class(table, "XSlotData")->first, "a.XSlotData");
  EXPECT_EQ(pages::find_slot_data_class(table, "YSlotData")->first, "YSlotData");
  // SlotData is the ending of all three keys but the whole name of none. A lookup that compared
  // only the end of the string would wrongly return a.XSlotData here.
  EXPECT_FALSE(pages::find_slot_data_class(table, "SlotData").has_value());
}

// The class's own renderSlot data and its children's slot functions are typed for pages and
// components, with the children named by the class's components table; never for the App.
TEST(KvueBundlePass, SlotSteps) {
  // The slot class is found by building its name from the owner, the capitalised slot name and
  // SlotData. For GenC's own header slot that is GenCHeaderSlotData. For the child the path is
  // longer: f holds resolveComponent('foo'), foo corresponds to the key Foo in components, its
  // value GenFooClass leads to GenFoo, and the default slot gives GenFooDefaultSlotData. The
  // output is searched for fragments, since the rest of each class is covered by ComponentClasses.
  const std::string out = ts_after(
      "class GenFooDefaultSlotData extends SlotData(1) {}\nclass GenCHeaderSlotData extends SlotData(1) {}\n"
      "class GenAppHeaderSlotData extends SlotData(1) {}\n"
      "class GenC extends VueComponent { $render() { const f = resolveComponent('foo');\n"
      "return h(renderSlot(this.$slots, 'header', _zM([['t', 1]])), _cV(f, null, _zM({ default: (p) => p }))); }\n"
      "defineComponentOptions = { components: { Foo: GenFooClass } }; }\n"
      "class GenApp extends BaseApp { $render() { return renderSlot(this.$slots, 'header', _zM([['t', 1]])); }\n"
      "defineComponentOptions = {}; }",
      bundle_pass());
  // The map call has become an object literal, which is what the cast to the slot class applies
  // to. The spaces in the expected text follow the printer's nesting depth, so moving the call in
  // the source changes them.
  EXPECT_NE(out.find("renderSlot(this.$slots, 'header', {\n            t: 1\n        } as GenCHeaderSlotData)"), std::string::npos) << out;
  EXPECT_NE(out.find("default: (p: GenFooDefaultSlotData)=>p"), std::string::npos) << out;
  // GenAppHeaderSlotData is declared in the source, so a lookup would succeed; the cast is absent
  // because the class extends BaseApp. The search includes the word as because the class
  // declaration prints the bare name anyway.
  EXPECT_EQ(out.find("as GenAppHeaderSlotData"), std::string::npos) << out;
}

TEST(KvueBundlePass, Refusals) {
  // Computed and numeric keys are refused wherever an object is read by its keys, here component
  // options, a plug-in and a mixin, all with the same message although none of them holds props.
  // In the plug-in the computed key stands before install, so it is met while install is still
  // being looked for.
  for (const char* src : {"class C extends VueComponent { defineComponentOptions = { [k]: 1 }; }",
                          "function main(app) { app.use({ [k]: 1, install() {} }); }",
                          "const m = defineMixin({ 1: 2 });"})
    EXPECT_EQ(refusal(src), "not implemented: props key only support string-based syntax") << src;
  // Keys after install are not read.
  EXPECT_EQ(refusal("function main(app) { app.use({ install() {}, [k]: 1 }); }"), "");
  // A spread of a value (now an argument of the lowering's assign, concat or slice) holds entries
  // known only at run time: refused, naming the option that holds it.
  const std::string spread = ": the class takes only the entries written in place, not those of a value spread at run time; "
                             "write them in place";
  // Each pair is the text of one class member and the place the message must name. A part counts
  // as a value when it is not a literal, whether it is an argument or the receiver, as in
  // more.concat(['x']) and more.slice(). The place is the innermost one read as entries: a spread
  // inside prop a is reported for an entry of the props option, not for the option. Spreads in
  // values that are not taken apart are accepted, as the entry m in ComponentClasses shows with
  // the same assign({}, base, ...) form.
  const std::pair<const char*, const char*> spreads[] = {
      {"defineComponentOptions = ZEKJSONObject.assign({}, base, { a: 1 })", "the component options"},
      {"defineComponentOptions = { props: ZEKJSONObject.assign({}, shared, { a: String }) }", "the props option"},
      {"defineComponentOptions = { props: { a: ZEKJSONObject.assign({}, o, { type: Number }) } }", "an entry of the props option"},
      {"defineComponentOptions = { props: ['a'].concat(more, ['b']) }", "the props option"},
      {"defineComponentOptions = { emits: mergeModels(['x'], ZEKJSONObject.assign({}, e, { y: null })) }", "the emits option"},
      {"defineComponentOptions = { emits: more.concat(['x']) }", "the emits option"},
      {"defineComponentOptions = { inject: more.slice() }", "the inject option"},
      {"defineComponentOptions = { computed: ZEKJSONObject.assign({}, getters, {}) }", "the computed option"},
      {"defineComponentOptions = { methods: ZEKJSONObject.assign({}, shared, { go() {} }) }", "the methods option"},
      {"defineComponentOptions = { components: ZEKJSONObject.assign({}, others) }", "the components option"},
      {"defineComponentOptions = { provide: ZEKJSONObject.assign({}, given) }", "the provide option"},
      {"defineComponentOptions = { provide() { return ZEKJSONObject.assign({}, given); } }", "the object provide returns"},
      {"defineComponentOptions = { watch: ZEKJSONObject.assign({}, w) }", "the watch option"},
      {"defineComponentOptions = { watch: { n: [function (v) {}].concat(hs) } }", "an entry of the watch option"},
      {"defineComponentOptions = { data() { return ZEKJSONObject.assign({}, base, { n: 1 }); } }", "the object data returns"},
      {"defineComponentOptions = { data: function () { return ZEKJSONObject.assign({}, base); } }", "the object data returns"},
      {"defineComponentOptions = { mixins: more.concat([{ created() {} }]) }", "the mixins option"},
      {"defineComponentOptions = { mixins: [ZEKJSONObject.assign({}, base, { created() {} })] }", "the options of a mixin"},
  };
  // Every fragment is wrapped in the same component class and run with its own context, so the
  // rows are independent. The fragment is streamed into the failure text because most expected
  // messages recur or differ by only a word.
  for (const auto& [options, where] : spreads)
    EXPECT_EQ(refusal(std::string("class GenC extends VueComponent { ") + options + "; }"), std::string("a spread in ") + where + spread)
        << options;
  // No class here uses m, and the module is refused all the same: a macro's argument is read when
  // its declaration is collected, not when a component refers to it.
  EXPECT_EQ(refusal("const m = defineMixin(ZEKJSONObject.assign({}, base, { created() {} }));"),
            std::string("a spread in the options of a mixin") + spread);
  // A props object declared by macro is named the props declaration, which tells it apart from the
  // props option of a class in the table above.
  EXPECT_EQ(refusal("const P = defineProps(ZEKJSONObject.assign({}, shared));"), std::string("a spread in the props declaration") + spread);
  // The call sits inside a function because top-level statements are not searched for global
  // mixins; at module level nothing would be read and so nothing refused.
  EXPECT_EQ(refusal("function main(app) { app.mixin(ZEKJSONObject.assign({}, base)); }"),
            std::string("a spread in the options of a mixin") + spread);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
