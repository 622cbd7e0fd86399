'use strict';
// Kvue page components and plug-in native components through bundleKotlin: the loader turns
// each into its generated classes, the Kotlin chain adds the application object of an App
// build, and the bundle prints them (exact text); refusals reject the bundle with their text.
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const ts = require('typescript');
// Every Swift text a call here produces is read by an independent Swift grammar.
const zek = require('./swift_reader').readingSwift(require('../..'));

// The syntax errors TypeScript's parser finds in an ArkTS text, each with its line.
function syntaxErrors(code) {
  const file = ts.createSourceFile('bundle.ts', code, ts.ScriptTarget.Latest, true, ts.ScriptKind.TS);
  return file.parseDiagnostics.map((d) =>
    `${file.getLineAndCharacterOfPosition(d.start).line + 1}: ${ts.flattenDiagnosticMessageText(d.messageText, ' ')}`);
}

// A fresh directory for each graph, removed when the file's tests are done.
const tempDir = require('./temp_dirs')('zek-kvue-');

// Writes the files into a fresh directory and bundles `entry` there with `fn`; the printed code
// (with the task's result when `withResult`).
async function bundle(files, entry, output = {}, input = {}, withResult = false, fn = 'bundleKotlin') {
  const dir = tempDir();
  for (const [name, text] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, name)), { recursive: true });
    fs.writeFileSync(path.join(dir, name), text);
  }
  const options = {
    input: { filename: path.join(dir, entry), root: dir, ...input },
    output: { outDir: path.join(dir, 'out'), extname: 'kt', noColor: true, ...output },
  };
  const result = JSON.parse(await zek[fn](Buffer.from(JSON.stringify(options))));
  const code = fs.readFileSync(path.join(dir, 'out', result.filename), 'utf8');
  return withResult ? { code, result } : code;
}

// The companion object a completed class without props, emits, injections or styles of its own
// gets (the end of the class), and the factory of a component class.
function plainCompanion(name, components = '_zM()') {
  return '    companion object {\n' +
    '        val styles: Map<String, Map<String, Map<String, Any>>> by lazy {\n' +
    '            _nCS(_zA())\n' +
    '        }\n' +
    '        var inheritAttrs = true\n' +
    '        var inject: Map<String, Map<String, Any?>> = _zM()\n' +
    '        var emits: Map<String, Any?> = _zM()\n' +
    '        var props = _nP(_zM())\n' +
    '        var propsNeedCastKeys: ZEKArray<String> = _zA()\n' +
    `        var components: Map<String, CreateVueComponent> = ${components}\n` +
    '    }\n' +
    '}\n';
}
function componentFactory(name) {
  return `val ${name}Class = CreateVueComponent(${name}::class.java, fun(): VueComponentOptions {\n` +
    `    return VueComponentOptions(type = "component", name = "", inheritAttrs = ${name}.inheritAttrs, ` +
    `inject = ${name}.inject, props = ${name}.props, propsNeedCastKeys = ${name}.propsNeedCastKeys, emits = ${name}.emits, ` +
    `components = ${name}.components, styles = ${name}.styles)\n` +
    '}\n' +
    `, fun(instance, renderer): ${name} {\n` +
    `    return ${name}(instance)\n` +
    '}\n' +
    ')\n';
}

const CASES = [
  // [what, files, entry, output options, input options, expected Kotlin]
  ['a component module imported by a plain one becomes its class, factory and default export', {
    'main.zek': "import Hello from './components/hello.kvue'\nexport function make(): any { return Hello }\n",
    // The template compiler's render function of the component.
    'components/hello.kvue': "export default { name: 'hello', props: { title: String } }\n" +
      'function ComponentsHelloRender(): any { return null }\n',
  }, 'main.zek', {}, {},
    'open class ComponentsHello : VueComponent {\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any? {\n' +
    '        return null\n' +
    '    }\n' +
    '    open var defineComponentOptions = _zO("name" to "hello", "props" to _zO("title" to String))\n' +
    '    companion object {\n' +
    '        var name = "hello"\n' +
    '        val styles: Map<String, Map<String, Map<String, Any>>> by lazy {\n' +
    '            _nCS(_zA())\n' +
    '        }\n' +
    '    }\n' +
    '}\n' +
    'val ComponentsHelloClass = CreateVueComponent(ComponentsHello::class.java, fun(): VueComponentOptions {\n' +
    '    return VueComponentOptions(type = "component", name = ComponentsHello.name, inheritAttrs = ComponentsHello.inheritAttrs, inject = ComponentsHello.inject, props = ComponentsHello.props, propsNeedCastKeys = ComponentsHello.propsNeedCastKeys, emits = ComponentsHello.emits, components = ComponentsHello.components, styles = ComponentsHello.styles)\n' +
    '}\n' +
    ', fun(instance, renderer): ComponentsHello {\n' +
    '    return ComponentsHello(instance)\n' +
    '}\n' +
    ')\n' +
    'fun make(): Any {\n' +
    '    return ComponentsHelloClass\n' +
    '}\n'],
  ['the App file of an app build gets the application object and getApp', {
    'App.kvue': 'export default { onLaunch() {} }\nfunction GenAppRender(): any { return null }\n',
  }, 'App.kvue', { isApp: true, transform: { kvueClassNamePrefix: 'Gen' } }, {},
    'val runBlock1 = run {\n' +
    '    __kivConfig.getAppStyles = fun(): Map<String, Map<String, Map<String, Any>>> {\n' +
    '        return GenApp.styles\n' +
    '    }\n' +
    '}\n' +
    'open class GenApp : BaseApp {\n' +
    '    constructor(__ins: ComponentInternalInstance) : super(__ins) {\n' +
    '        onLaunch(fun(_: OnLaunchOptions) {}, __ins)\n' +
    '    }\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any? {\n' +
    '        return null\n' +
    '    }\n' +
    plainCompanion('GenApp') +
    'val GenAppClass = CreateVueAppComponent(GenApp::class.java, fun(): VueComponentOptions {\n' +
    '    return VueComponentOptions(type = "app", name = "", inheritAttrs = true, inject = Map(), props = Map(), propsNeedCastKeys = _zA(), emits = Map(), components = Map(), styles = GenApp.styles)\n' +
    '}\n' +
    ', fun(instance): GenApp {\n' +
    '    return GenApp(instance)\n' +
    '}\n' +
    ')\n' +
    'open class GenKivApp : KivAppImpl() {\n' +
    '    open val vm: GenApp?\n' +
    '        get(): GenApp? {\n' +
    '            return getAppVm() as GenApp?\n' +
    '        }\n' +
    '    open val `$vm`: GenApp?\n' +
    '        get(): GenApp? {\n' +
    '            return getAppVm() as GenApp?\n' +
    '        }\n' +
    '}\n' +
    'fun getApp(): GenKivApp {\n' +
    '    return getKivApp() as GenKivApp\n' +
    '}\n'],
  // (The element model of isX needs chain rows this build does not have.)
  ['a plug-in component becomes its native component class', {
    'main.zek': "import Btn from './btn.vue'\nexport function make(): any { return Btn }\n",
    'btn.vue': '// <slot> <view style="width: 10px; color: red">\n' +
      "export default { name: 'my-btn', methods: { focus(): void {} } }\n",
  }, 'main.zek', {}, { pluginId: 'plg' },
    'import io.tarvex.zek.component.*\n' +
    'import io.tarvex.feature.kivapp.ui.action.AbsComponentData.AbsComponentData\n' +
    'import io.tarvex.feature.kivapp.ui.component.AbsVContainer.AbsVContainer\n' +
    'import com.taobao.weex.annotation.JSMethod.JSMethod\n' +
    'import io.tarvex.feature.kivapp.KivSDKInstance.KivSDKInstance\n' +
    'import com.taobao.weex.ui.component.WXComponentProp.WXComponentProp\n' +
    'import io.tarvex.zek.component.ZEKContainer.ZEKContainer\n' +
    'import io.tarvex.zek.component.ZEKMeasureMode.ZEKMeasureMode\n' +
    'import io.tarvex.zek.component.ZEKSize.ZEKSize\n' +
    'open class MyBtnComponent : ZEKContainer<android.view.View> {\n' +
    '    constructor(instance: KivSDKInstance?, parent: AbsVContainer<*>?, componentData: AbsComponentData<*>?) : super(instance, parent, componentData)\n' +
    '    @JSMethod(uiThread = false)\n' +
    '    open fun focus(): Unit {}\n' +
    '}\n' +
    'fun make(): Any {\n' +
    '    return MyBtnComponent::class\n' +
    '}\n'],
  // A module bundle completes the class: constructor, option members, typed watchers.
  ['a component of a module bundle gets its constructor and option members', {
    'main.zek': "import Counter from './counter.kvue'\nexport function make(): any { return Counter }\n",
    'counter.kvue': "export default { props: { step: Number }, data() { return { count: 0 as number } },\n" +
      "  watch: { count(v) { log(v) } }, methods: { add() { this.count += this.step } }, mounted() { this.add() } }\n" +
      'function CounterRender(): any { return null }\n',
  }, 'main.zek', { isModule: true }, {},
    'open class Counter : VueComponent {\n' +
    '    constructor(__ins: ComponentInternalInstance) : super(__ins) {\n' +
    '        onMounted(fun() {\n' +
    '            this.add()\n' +
    '        }\n' +
    '        , __ins)\n' +
    '        this.`$watch`(fun(): Any? {\n' +
    '            return this.count\n' +
    '        }\n' +
    '        , fun(v: Number) {\n' +
    '            log(v)\n' +
    '        }\n' +
    '        )\n' +
    '    }\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any? {\n' +
    '        return null\n' +
    '    }\n' +
    '    open var step: Number? by `$props`\n' +
    '    open var count: Number by `$data`\n' +
    '    @Suppress("USELESS_CAST")\n' +
    '    override fun data(): Map<String, Any?> {\n' +
    '        return _zM("count" to 0 as Number)\n' +
    '    }\n' +
    '    open var add = ::gen_add_fn\n' +
    '    open fun gen_add_fn() {\n' +
    '        this.count += this.step\n' +
    '    }\n' +
    '    companion object {\n' +
    '        val styles: Map<String, Map<String, Map<String, Any>>> by lazy {\n' +
    '            _nCS(_zA())\n' +
    '        }\n' +
    '        var inheritAttrs = true\n' +
    '        var inject: Map<String, Map<String, Any?>> = _zM()\n' +
    '        var emits: Map<String, Any?> = _zM()\n' +
    '        var props = _nP(_zM("step" to _zM("type" to "Number")))\n' +
    '        var propsNeedCastKeys: ZEKArray<String> = _zA()\n' +
    '        var components: Map<String, CreateVueComponent> = _zM()\n' +
    '    }\n' +
    '}\n' +
    componentFactory('Counter') +
    'fun make(): Any {\n' +
    '    return CounterClass\n' +
    '}\n'],
  // A page's constructor takes the renderer's name as a String; the getters of the setup state
  // and of the style tables return their property's type, as Kotlin requires.
  ['a page of a module bundle: its renderer, setup state and style tables', {
    'main.zek': "import Home from './pages/home.kvue'\nexport function make(): any { return Home }\n",
    'pages/home.kvue': 'export default { setup() { const n = ref(0); return { n } } }\n' +
      'function PagesHomeRender(): any { return null }\n' +
      "const PagesHomeStyles = [_zM([['box', _zM([['', _zM([['width', 10]])]])]])]\n",
  }, 'main.zek', { isModule: true }, { kivXPages: ['pages/home'] },
    'open class PagesHome : BasePage {\n' +
    '    constructor(__ins: ComponentInternalInstance, __renderer: String) : super(__ins, __renderer) {}\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any? {\n' +
    '        return null\n' +
    '    }\n' +
    '    open var n: Number\n' +
    '        get(): Number {\n' +
    '            return this.`$setupState`["n"] as Number\n' +
    '        }\n' +
    '        set(value) {\n' +
    '            this.`$setupState`["n"] = value\n' +
    '        }\n' +
    '    companion object {\n' +
    '        @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '        var setup: () -> Any? = fun(): Any? {\n' +
    '            val n = ref(0)\n' +
    '            return _zM("n" to n)\n' +
    '        }\n' +
    '        val styles: Map<String, Map<String, Map<String, Any>>> by lazy {\n' +
    '            _nCS(_zA(styles0))\n' +
    '        }\n' +
    '        val styles0: Map<String, Map<String, Map<String, Any>>>\n' +
    '            get(): Map<String, Map<String, Map<String, Any>>> {\n' +
    '                return _zM("box" to _zM("" to _zM("width" to 10)))\n' +
    '            }\n' +
    '        var inheritAttrs = true\n' +
    '        var inject: Map<String, Map<String, Any?>> = _zM()\n' +
    '        var emits: Map<String, Any?> = _zM()\n' +
    '        var props = _nP(_zM())\n' +
    '        var propsNeedCastKeys: ZEKArray<String> = _zA()\n' +
    '        var components: Map<String, CreateVueComponent> = _zM()\n' +
    '    }\n' +
    '}\n' +
    'val PagesHomeClass = CreateVueComponent(PagesHome::class.java, fun(): VueComponentOptions {\n' +
    '    return VueComponentOptions(type = "page", name = "", inheritAttrs = PagesHome.inheritAttrs, inject = PagesHome.inject, props = PagesHome.props, propsNeedCastKeys = PagesHome.propsNeedCastKeys, emits = PagesHome.emits, components = PagesHome.components, styles = PagesHome.styles, setup = fun(): Any? {\n' +
    '        return PagesHome.setup()\n' +
    '    }\n' +
    '    )\n' +
    '}\n' +
    ', fun(instance, renderer): PagesHome {\n' +
    '    return PagesHome(instance, renderer)\n' +
    '}\n' +
    ')\n' +
    'fun make(): Any {\n' +
    '    return PagesHomeClass\n' +
    '}\n'],
  // The App's global data and a global property: the getters return their property's type,
  // and the property's backing variable takes any value its setter is given.
  ['the global data and global properties of an app build', {
    'main.zek': "import App from './App.kvue'\nexport function createApp(): any {\n" +
      '  const app = createSSRApp(App)\n  app.config.globalProperties.$limit = 10\n  return { app }\n}\n',
    'App.kvue': 'export default { globalData: { count: 1 } }\nfunction GenAppRender(): any { return null }\n',
  }, 'main.zek', { isApp: true, transform: { kvueClassNamePrefix: 'Gen' } }, {},
    'val runBlock1 = run {\n' +
    '    __kivConfig.getAppStyles = fun(): Map<String, Map<String, Map<String, Any>>> {\n' +
    '        return GenApp.styles\n' +
    '    }\n' +
    '}\n' +
    'open class GenGlobalData {\n' +
    '    open var count: Number = 1\n' +
    '}\n' +
    'open class GenApp : BaseApp {\n' +
    '    constructor(__ins: ComponentInternalInstance) : super(__ins) {}\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any? {\n' +
    '        return null\n' +
    '    }\n' +
    '    open val globalData: GenGlobalData\n' +
    '        get(): GenGlobalData {\n' +
    '            return getApp().globalData\n' +
    '        }\n' +
    '    companion object {\n' +
    '        val styles: Map<String, Map<String, Map<String, Any>>> by lazy {\n' +
    '            _nCS(_zA())\n' +
    '        }\n' +
    '        var inheritAttrs = true\n' +
    '        var inject: Map<String, Map<String, Any?>> = _zM()\n' +
    '        var emits: Map<String, Any?> = _zM()\n' +
    '        var props = _nP(_zM())\n' +
    '        var propsNeedCastKeys: ZEKArray<String> = _zA()\n' +
    '        var components: Map<String, CreateVueComponent> = _zM()\n' +
    '    }\n' +
    '}\n' +
    'val GenAppClass = CreateVueAppComponent(GenApp::class.java, fun(): VueComponentOptions {\n' +
    '    return VueComponentOptions(type = "app", name = "", inheritAttrs = true, inject = Map(), props = Map(), propsNeedCastKeys = _zA(), emits = Map(), components = Map(), styles = GenApp.styles)\n' +
    '}\n' +
    ', fun(instance): GenApp {\n' +
    '    return GenApp(instance)\n' +
    '}\n' +
    ')\n' +
    'fun createApp(): Any {\n' +
    '    val app = createSSRApp(GenAppClass)\n' +
    '    app.config.globalProperties["\\$limit"] = true\n' +
    '    return _zO("app" to app)\n' +
    '}\n' +
    'var `___$limit`: Any? = 10\n' +
    'var VueComponent.`$limit`: Any?\n' +
    '    get(): Any? {\n' +
    '        return `___$limit`\n' +
    '    }\n' +
    '    set(value) {\n' +
    '        `___$limit` = value\n' +
    '    }\n' +
    'open class GenKivApp : KivAppImpl() {\n' +
    '    open val vm: GenApp?\n' +
    '        get(): GenApp? {\n' +
    '            return getAppVm() as GenApp?\n' +
    '        }\n' +
    '    open val `$vm`: GenApp?\n' +
    '        get(): GenApp? {\n' +
    '            return getAppVm() as GenApp?\n' +
    '        }\n' +
    '    open var globalData = GenGlobalData()\n' +
    '}\n' +
    'fun getApp(): GenKivApp {\n' +
    '    return getKivApp() as GenKivApp\n' +
    '}\n'],
  // The bundle lowers object spreads before it completes the classes; a spread of a literal is
  // read as its entries (a spread of a value is refused: see the options table below).
  ['spreads of literals in the options of a module bundle\'s component are their entries', {
    'main.zek': "import Counter from './counter.kvue'\nexport function make(): any { return Counter }\n",
    'counter.kvue': "export default { ...{ name: 'counter' }, props: { ...{ start: Number }, step: Number },\n" +
      "  emits: ['go', ...['stop']], methods: { ...{}, add(): void {} } }\n" +
      'function CounterRender(): any { return null }\n',
  }, 'main.zek', { isModule: true }, {},
    'open class Counter : VueComponent {\n' +
    '    constructor(__ins: ComponentInternalInstance) : super(__ins) {}\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any? {\n' +
    '        return null\n' +
    '    }\n' +
    '    open var start: Number? by `$props`\n' +
    '    open var step: Number? by `$props`\n' +
    '    open var add = ::gen_add_fn\n' +
    '    open fun gen_add_fn(): Unit {}\n' +
    '    companion object {\n' +
    '        var name = "counter"\n' +
    '        val styles: Map<String, Map<String, Map<String, Any>>> by lazy {\n' +
    '            _nCS(_zA())\n' +
    '        }\n' +
    '        var inheritAttrs = true\n' +
    '        var inject: Map<String, Map<String, Any?>> = _zM()\n' +
    '        var emits: Map<String, Any?> = _zM("go" to null, "stop" to null)\n' +
    '        var props = _nP(_zM("start" to _zM("type" to "Number"), "step" to _zM("type" to "Number")))\n' +
    '        var propsNeedCastKeys: ZEKArray<String> = _zA()\n' +
    '        var components: Map<String, CreateVueComponent> = _zM()\n' +
    '    }\n' +
    '}\n' +
    'val CounterClass = CreateVueComponent(Counter::class.java, fun(): VueComponentOptions {\n' +
    '    return VueComponentOptions(type = "component", name = Counter.name, inheritAttrs = Counter.inheritAttrs, inject = Counter.inject, props = Counter.props, propsNeedCastKeys = Counter.propsNeedCastKeys, emits = Counter.emits, components = Counter.components, styles = Counter.styles)\n' +
    '}\n' +
    ', fun(instance, renderer): Counter {\n' +
    '    return Counter(instance)\n' +
    '}\n' +
    ')\n' +
    'fun make(): Any {\n' +
    '    return CounterClass\n' +
    '}\n'],
  ['a kvue module of a plug-in build stays as written', {
    'main.zek': "import x from './a.kvue'\nexport function make(): any { return x }\n",
    'a.kvue': 'export default { name: 1 }\n',
  }, 'main.zek', {}, { pluginId: 'plg' },
    'val _default = _zO("name" to 1)\n' +
    'fun make(): Any {\n' +
    '    return _default\n' +
    '}\n'],
];

test('bundleKotlin: kvue and native component modules', async () => {
  for (const [what, files, entry, output, input, expected] of CASES) {
    const code = await bundle(files, entry, output, input);
    assert.strictEqual(code, expected, what);
  }
});

test('bundleKotlin: a component the options readers refuse rejects the bundle with the reason', async () => {
  const files = {
    'main.zek': "import Bad from './bad.kvue'\nexport function make(): any { return Bad }\n",
    'bad.kvue': 'export default { [key]: 1 }\n',
  };
  await assert.rejects(bundle(files, 'main.zek'), (e) =>
    e.code === 'GenericFailure' && e.message.includes('not implemented: props key only support string-based syntax'));
});

test('bundleKotlin: slot data of a module bundle is typed with the slot-data classes', async () => {
  const files = {
    'main.zek': "import Parent from './parent.kvue'\nexport function make(): any { return Parent }\n",
    // The component's own slot passes an instance of its slot-data class.
    'child.kvue': 'export default { slots: Object as SlotsType<{ default: { msg: string } }> }\n' +
      "function ChildRender(): any { return renderSlot(this.$slots, 'default', _zM([['msg', 'hi']])) }\n",
    // A named slot of a resolved child takes the child's class, a slot of another package's
    // component the class its artifact declares, a slot named at run time a map.
    'parent.kvue': "import Child from './child.kvue'\nexport default { components: { Child } }\n" +
      'function ParentRender(): any {\n' +
      "  const c = resolveEasyComponent('child', Child)\n" +
      "  return h(_cV(c, null, _zM({ default: withScopedSlotCtx((p): any => { const m = p['msg']; return m }) })),\n" +
      '    _cV(unref(LibCardClass), null, _zM({ default: (q): any => q, [dyn]: (d): any => d })))\n' +
      '}\n',
  };
  const artifacts = [{ name: 'card', package: 'lib', scopedSlots: ['LibCardDefaultSlotData'] }];
  const { code, result } = await bundle(files, 'main.zek',
    { isModule: true, transform: { kivModulesArtifacts: artifacts } }, {}, true);
  assert.strictEqual(code,
    'open class ChildDefaultSlotData (\n' +
    '    open var msg: String,\n' +
    ') : SlotData()\n' +
    'open class Child : VueComponent {\n' +
    '    constructor(__ins: ComponentInternalInstance) : super(__ins) {}\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any {\n' +
    '        return renderSlot(this.`$slots`, "default", ChildDefaultSlotData(msg = "hi"))\n' +
    '    }\n' +
    plainCompanion('Child') +
    componentFactory('Child') +
    'open class Parent : VueComponent {\n' +
    '    constructor(__ins: ComponentInternalInstance) : super(__ins) {}\n' +
    '    @Suppress("UNUSED_PARAMETER", "UNUSED_VARIABLE")\n' +
    '    override fun `$render`(): Any {\n' +
    '        val c = resolveEasyComponent("child", ChildClass)\n' +
    '        return h(_cV(c, null, _zM("default" to withScopedSlotCtx(fun(p: ChildDefaultSlotData): Any {\n' +
    '            val m = p.msg\n' +
    '            return m\n' +
    '        }\n' +
    '        ))), _cV(unref(LibCardClass), null, _zM("default" to fun(q: lib.LibCardDefaultSlotData): Any {\n' +
    '            return q\n' +
    '        }\n' +
    '        , dyn to fun(__d: Any): Any {\n' +
    '            val d = slotDataToMap(__d)\n' +
    '            return d\n' +
    '        }\n' +
    '        )))\n' +
    '    }\n' +
    plainCompanion('Parent', '_zM("Child" to ChildClass)') +
    componentFactory('Parent') +
    'fun make(): Any {\n' +
    '    return ParentClass\n' +
    '}\n');
  assert.deepStrictEqual(result.scoped_slots, ['lib.LibCardDefaultSlotData', 'ChildDefaultSlotData']);
});

// The same modules for Swift and ArkTS: the classes keep their options object (only Kotlin
// bundles complete them); Swift writes class objects as metatypes and drops the Kotlin-only
// annotations; ArkTS drops them too, hands the class itself where Kotlin hands a Java class, and
// makes the lazy style table a getter that builds it on first read and keeps it; every ArkTS
// bundle parses as TypeScript.
// Swift's stored property reads no `self` in its initial value: options whose functions name the
// instance are a lazy property, made from the instance on first read.
const COUNTER = {
  'main.zek': "import Counter from './counter.kvue'\nexport function make(): any { return Counter }\n",
  'counter.kvue': 'export default { props: { step: Number }, methods: { add() { this.count += this.step } } }\n' +
    'function CounterRender(): any { return null }\n',
};
// ArkTS reads `this` in a class's own members only: a component whose options read the instance
// is refused (below), one whose options do not keeps them.
const COUNTER_ARKTS = {
  'main.zek': COUNTER['main.zek'],
  'counter.kvue': 'export default { props: { step: Number }, methods: { add(n: number): number { return n + 1 } } }\n' +
    'function CounterRender(): any { return null }\n',
};
const APP = { 'App.kvue': 'export default { onLaunch() {} }\nfunction GenAppRender(): any { return null }\n' };
const APP_OUTPUT = { isApp: true, transform: { kvueClassNamePrefix: 'Gen' } };

const OTHER_TARGETS = [
  // [what, function, extname, files, entry, output options, expected text]
  ['a component module for Swift', 'bundleSwift', 'swift', COUNTER, 'main.zek', {},
  'class Counter : VueComponent {\n' +
  '    override func __$$render() -> Any {\n' +
  '        return nil\n' +
  '    }\n' +
  '    lazy var defineComponentOptions = ZEKJSONObject([\n' +
  '        "props": ZEKJSONObject([\n' +
  '            "step": NSNumber\n' +
  '        ]),\n' +
  '        "methods": ZEKJSONObject([\n' +
  '            "add": { () -> Void in\n' +
  '                self.count += self.step\n' +
  '            }\n' +
  '        ])\n' +
  '    ])\n' +
  '    static var styles: Map<String, Map<String, Map<String, Any>>> = _nCS([])\n' +
  '}\n' +
  'var CounterClass = CreateVueComponent(Counter.self, { () -> VueComponentOptions in\n' +
  '    return VueComponentOptions(ZEKJSONObject([\n' +
  '        "type": "component",\n' +
  '        "name": "",\n' +
  '        "inheritAttrs": Counter.inheritAttrs,\n' +
  '        "inject": Counter.inject,\n' +
  '        "props": Counter.props,\n' +
  '        "propsNeedCastKeys": Counter.propsNeedCastKeys,\n' +
  '        "emits": Counter.emits,\n' +
  '        "components": Counter.components,\n' +
  '        "styles": Counter.styles\n' +
  '    ]))\n' +
  '}, { (instance, renderer) -> Counter in\n' +
  '    return Counter(instance)\n' +
  '})\n' +
  'func make() -> Any {\n' +
  '    return CounterClass\n' +
  '}\n'],
  ['an App build for Swift', 'bundleSwift', 'swift', APP, 'App.kvue', APP_OUTPUT,
  'class GenApp : BaseApp {\n' +
  '    override func __$$render() -> Any {\n' +
  '        return nil\n' +
  '    }\n' +
  '    var defineComponentOptions = ZEKJSONObject([\n' +
  '        "onLaunch": { () -> Void in\n' +
  '        }\n' +
  '    ])\n' +
  '    static var styles: Map<String, Map<String, Map<String, Any>>> = _nCS([])\n' +
  '}\n' +
  'var GenAppClass = CreateVueAppComponent(GenApp.self, { () -> VueComponentOptions in\n' +
  '    return VueComponentOptions(ZEKJSONObject([\n' +
  '        "type": "app",\n' +
  '        "name": "",\n' +
  '        "inheritAttrs": true,\n' +
  '        "inject": Map(),\n' +
  '        "props": Map(),\n' +
  '        "propsNeedCastKeys": [],\n' +
  '        "emits": Map(),\n' +
  '        "components": Map(),\n' +
  '        "styles": GenApp.styles\n' +
  '    ]))\n' +
  '}, { (instance) -> GenApp in\n' +
  '    return GenApp(instance)\n' +
  '})\n' +
  'class GenKivApp : KivAppImpl {\n' +
  '    var vm: GenApp? {\n' +
  '        get {\n' +
  '            return getAppVm() as! GenApp?\n' +
  '        }\n' +
  '    }\n' +
  '    var __$$vm: GenApp? {\n' +
  '        get {\n' +
  '            return getAppVm() as! GenApp?\n' +
  '        }\n' +
  '    }\n' +
  '}\n' +
  'func getApp() -> GenKivApp {\n' +
  '    return getKivApp() as! GenKivApp\n' +
  '}\n'],
  ['a component module for ArkTS', 'bundleArkTS', 'ets', COUNTER_ARKTS, 'main.zek', {},
  'class Counter extends VueComponent {\n' +
  '    $render(): Object | null {\n' +
  '        return null;\n' +
  '    }\n' +
  '    defineComponentOptions = new ZEKJSONObject({\n' +
  '        props: {\n' +
  '            step: Number\n' +
  '        },\n' +
  '        methods: {\n' +
  '            add (n: number): number {\n' +
  '                return n + 1;\n' +
  '            }\n' +
  '        }\n' +
  '    });\n' +
  '    private static __$$styles: Map<string, Map<string, Map<string, Object>>> | null = null;\n' +
  '    static get styles(): Map<string, Map<string, Map<string, Object>>> {\n' +
  '        const cached = Counter.__$$styles;\n' +
  '        if (cached !== null) return cached;\n' +
  '        const value = _nCS([]);\n' +
  '        Counter.__$$styles = value;\n' +
  '        return value;\n' +
  '    }\n' +
  '}\n' +
  'const CounterClass = new CreateVueComponent(Counter, (): VueComponentOptions =>({\n' +
  '        type: "component",\n' +
  '        name: "",\n' +
  '        inheritAttrs: Counter.inheritAttrs,\n' +
  '        inject: Counter.inject,\n' +
  '        props: Counter.props,\n' +
  '        propsNeedCastKeys: Counter.propsNeedCastKeys,\n' +
  '        emits: Counter.emits,\n' +
  '        components: Counter.components,\n' +
  '        styles: Counter.styles\n' +
  '    }) as VueComponentOptions, (instance, renderer): Counter =>new Counter(instance));\n' +
  'function make(): Object {\n' +
  '    return CounterClass;\n' +
  '}\n' +
  'export { make as make };\n'],
  ['an App build for ArkTS', 'bundleArkTS', 'ets', APP, 'App.kvue', APP_OUTPUT,
  'class GenApp extends BaseApp {\n' +
  '    $render(): Object | null {\n' +
  '        return null;\n' +
  '    }\n' +
  '    defineComponentOptions = new ZEKJSONObject({\n' +
  '        onLaunch () {}\n' +
  '    });\n' +
  '    private static __$$styles: Map<string, Map<string, Map<string, Object>>> | null = null;\n' +
  '    static get styles(): Map<string, Map<string, Map<string, Object>>> {\n' +
  '        const cached = GenApp.__$$styles;\n' +
  '        if (cached !== null) return cached;\n' +
  '        const value = _nCS([]);\n' +
  '        GenApp.__$$styles = value;\n' +
  '        return value;\n' +
  '    }\n' +
  '}\n' +
  'const GenAppClass = new CreateVueAppComponent(GenApp, (): VueComponentOptions =>({\n' +
  '        type: "app",\n' +
  '        name: "",\n' +
  '        inheritAttrs: true,\n' +
  '        inject: new Map(),\n' +
  '        props: new Map(),\n' +
  '        propsNeedCastKeys: [],\n' +
  '        emits: new Map(),\n' +
  '        components: new Map(),\n' +
  '        styles: GenApp.styles\n' +
  '    }) as VueComponentOptions, (instance): GenApp =>new GenApp(instance));\n' +
  'export { GenAppClass as default };\n'],
];

// An ArkTS class has no property with accessors of its own: the style tables and the App's global
// data become accessors that return what the property's getter holds, the table list reading
// each table through its class.
test('bundleArkTS: the style tables and the global data of a page module keep their values', async () => {
  const page = await bundle({
    'main.zek': "import Home from './pages/home.kvue'\nexport function make(): any { return Home }\n",
    'pages/home.kvue': 'export default { setup() { return {} } }\nfunction PagesHomeRender(): any { return null }\n' +
      "const PagesHomeStyles = [_zM([['box', _zM([['', _zM([['width', 10]])]])]]), _zM([])]\n",
  }, 'main.zek', { extname: 'ets', isModule: true }, { kivXPages: ['pages/home'] }, false, 'bundleArkTS');
  assert.deepStrictEqual(syntaxErrors(page), [], page);
  // Nothing of Kotlin's is left: no compiler annotations, no Java class objects.
  assert.ok(!/@Suppress|@by\(|ZEKAndroid/.test(page), page);
  const styles = (n) => `    static get styles${n}(): Map<string, Map<string, Map<string, Object>>> {\n`;
  assert.ok(page.includes('        const value = _nCS([\n            PagesHome.styles0,\n            PagesHome.styles1\n' +
    '        ]);\n        PagesHome.__$$styles = value;\n        return value;\n    }\n' + styles(0) +
    '        return _zM([\n            [\n                \'box\',\n'), page);
  assert.ok(page.includes(`${styles(1)}        return _zM([]);\n    }\n}\n`), page);
  const app = await bundle({
    'main.zek': "import App from './App.kvue'\nexport function createApp(): any { return createSSRApp(App) }\n",
    'App.kvue': 'export default { globalData: { count: 1 } }\nfunction GenAppRender(): any { return null }\n',
  }, 'main.zek', { extname: 'ets', ...APP_OUTPUT }, {}, false, 'bundleArkTS');
  assert.deepStrictEqual(syntaxErrors(app), [], app);
  assert.ok(app.includes('    get globalData(): GenGlobalData {\n        return getApp().globalData;\n    }\n'), app);
});

test('bundleSwift and bundleArkTS: kvue modules', async () => {
  for (const [what, fn, extname, files, entry, output, expected] of OTHER_TARGETS) {
    const code = await bundle(files, entry, { extname, ...output }, {}, false, fn);
    if (fn === 'bundleArkTS') assert.deepStrictEqual(syntaxErrors(code), [], what);
    assert.strictEqual(code, expected, what);
  }
});

// A plug-in's native component through the other bundle functions: Swift's class takes the
// platform's view type and names its exported methods; ArkTS's text parses.
test('bundleSwift and bundleArkTS: a plug-in component becomes its native component class', async () => {
  const files = {
    'main.zek': "import Btn from './btn.vue'\nexport function make(): any { return Btn }\n",
    'btn.vue': '// <slot> <view style="width: 10px; color: red">\n' +
      "export default { name: 'my-btn', methods: { focus(): void {} } }\n",
  };
  const swift = await bundle(files, 'main.zek', { extname: 'swift' }, { pluginId: 'plg' }, false, 'bundleSwift');
  assert.ok(swift.startsWith('class MyBtnComponent : ZEKContainer<UIView> {\n' +
    '    func focus() -> Void {}\n' +
    '    static func wx_export_method_0() -> String {\n' +
    '        return "focus"\n' +
    '    }\n' +
    '}\n'), swift);
  const arkts = await bundle(files, 'main.zek', { extname: 'ets' }, { pluginId: 'plg' }, false, 'bundleArkTS');
  assert.deepStrictEqual(syntaxErrors(arkts), []);
  assert.ok(arkts.startsWith('class MyBtnComponent extends ZEKContainer<'), arkts);
  assert.ok(arkts.includes('    focus(): void {}\n'), arkts);
});

// A single-file compile leaves a page's options object at the top of the file, where the `this`
// of its functions has no Swift text: it is refused at its place (a bundle makes the page's class).
test('toSwiftCode: a page whose options read the instance is refused at the place', async () => {
  const options = {
    input: { filename: path.join(os.tmpdir(), 'home.kvue'),
      fileContent: 'export default {\n  methods: { add() { this.count += 1 } }\n}\nfunction HomeRender(): any { return null }\n' },
    output: { outDir: path.join(os.tmpdir(), 'zek-kvue-out'), noColor: true },
  };
  await assert.rejects(zek.toSwiftCode(Buffer.from(JSON.stringify(options))),
    (e) => e.message.includes(`\`this\` outside a class cannot be written as Swift (at ${options.input.filename}:2:22)`));
});

test('bundleArkTS and toArkTSCode: a component whose options read the instance is refused at the place', async () => {
  await assert.rejects(bundle(COUNTER, 'main.zek', { extname: 'ets' }, {}, false, 'bundleArkTS'),
    (e) => /`this` in a method of an object literal cannot be written as ArkTS[^]*--> \S*counter\.kvue:1:62\n/.test(e.message));
  const options = {
    input: { filename: path.join(os.tmpdir(), 'home.kvue'),
      fileContent: 'export default {\n  methods: { add() { this.count += 1 } }\n}\nfunction HomeRender(): any { return null }\n' },
    output: { noColor: true },
  };
  await assert.rejects(zek.toArkTSCode(Buffer.from(JSON.stringify(options))),
    (e) => e.message.includes(`--> ${options.input.filename}:2:22\n`));
});

test('toSwiftCode: the application object of an app compile answers the reads of getApp().$vm', async () => {
  const options = {
    input: { filename: path.join(os.tmpdir(), 'a.zek'), fileContent: 'export function f(): any { return getApp().$vm }\n' },
    output: { outDir: path.join(os.tmpdir(), 'zek-kvue-out'), isApp: true, noColor: true },
  };
  const { code } = JSON.parse(await zek.toSwiftCode(Buffer.from(JSON.stringify(options))));
  assert.match(code, /return getApp\(\)\.__\$\$vm\n/);
  assert.match(code, /\nclass KivApp : KivAppImpl \{\n {4}var vm: App\? \{\n[^]*\n {4}var __\$\$vm: App\? \{\n/);
});

// A plug-in component's members named by keys that are no identifiers: Kotlin writes them in
// backticks, ArkTS as quoted names (the text parses), and Swift, which has no such names,
// refuses the bundle naming the entry.
test('bundle functions: plug-in component members named by keys that are no identifiers', async () => {
  const files = {
    'main.zek': "import W from './w.vue'\nexport function make(): any { return W }\n",
    'w.vue': "export default { name: 'w', props: { 'max-count': Number }, data() { return { 'is-open': false } },\n" +
      "  methods: { 'do-it'(): void {} } }\n",
  };
  const kotlin = await bundle(files, 'main.zek', {}, { pluginId: 'plg' });
  assert.ok(kotlin.includes('    open var `max-count`: Number? = null\n    open var `is-open` = false\n' +
    '    @JSMethod(uiThread = false)\n    open fun `do-it`(): Unit {}\n'), kotlin);
  const arkts = await bundle(files, 'main.zek', { extname: 'ets' }, { pluginId: 'plg' }, false, 'bundleArkTS');
  assert.deepStrictEqual(syntaxErrors(arkts), []);
  assert.ok(arkts.includes('    "max-count": number;\n    "is-open" = false;\n    "do-it"(): void {}\n'), arkts);
  await assert.rejects(bundle(files, 'main.zek', { extname: 'swift' }, { pluginId: 'plg' }, false, 'bundleSwift'), (e) =>
    e.code === 'GenericFailure' && /a class member whose name is no identifier cannot be written as Swift.* \(at .*w\.vue:1:38\)/.test(e.message));
});

// Setup components as a page developer writes them: the render of a component whose setup
// returns its bindings is typed like that of a data component, a binding both exposed and
// returned is one member, an enum declared in setup is named alike where it is declared and
// where members use it, and the App of another prefix is the class the style getter reads.
const SETUP_CASES = [
  // [what, files, output options, input options, texts the bundle holds, texts it must not]
  ['a setup component: typed v-model handler and slot function, one member per binding, the hoisted enum', {
    'main.zek': "import App from './App.kvue'\nimport Todo from './pages/todo.kvue'\nexport const pages: any[] = [Todo]\n",
    'App.kvue': 'export default { onLaunch() {} }\nfunction KxAppRender(): any { return h("view", null, null) }\n',
    'item.kvue': 'export default { slots: Object as SlotsType<{ default: { text: string } }>,\n' +
      '  setup() { const open = ref(false); function toggle(): void { open.value = !open.value }\n' +
      '    __expose({ toggle }); return { open, toggle } } }\n' +
      "function KxItemRender(): any { return renderSlot(this.$slots, 'default', _zM([['text', 'a']])) }\n",
    'pages/todo.kvue': "import Item from '../item.kvue'\nexport default { components: { Item },\n" +
      '  setup() { enum Mode { All, Done }\n    const mode = ref<Mode>(Mode.All)\n    const text = ref<string>("")\n' +
      '    return { mode, text } } }\n' +
      'function KxPagesTodoRender(): any {\n' +
      "  const c = resolveEasyComponent('item', Item)\n" +
      "  return h('view', null, [h('input', { 'onUpdate:modelValue': ($event) => { trySetRefValue(this.text, $event) } }),\n" +
      "    _cV(c, null, _zM({ default: withScopedSlotCtx((slot): any => h('text', null, slot['text'])) }))])\n}\n",
  }, { isApp: true, transform: { kvueClassNamePrefix: 'Kx' } }, { kivXPages: ['pages/todo'] },
  ['        return KxApp.styles\n',
    'return renderSlot(this.`$slots`, "default", KxItemDefaultSlotData(text = "a"))\n',
    '"onUpdate:modelValue" to fun(`$event`: String){\n',
    'withScopedSlotCtx(fun(slot: KxItemDefaultSlotData): Any {\n',
    'enum class Mode(override val value: Int) : ZEKEnumInt {\n',
    '    open var mode: Mode\n',
    '            val mode = ref<Mode>(Mode.All)\n'],
  ['GenApp', 'Mode__', '_nCS(KxAppStyles)', '_nCS(KxItemStyles)']],
];

test('bundleKotlin: setup components', async () => {
  for (const [what, files, output, input, present, absent] of SETUP_CASES) {
    const code = await bundle(files, 'main.zek', output, input);
    for (const text of present) assert.ok(code.includes(text), `${what}: ${text}\n${code}`);
    for (const text of absent) assert.ok(!code.includes(text), `${what}: ${text}\n${code}`);
    assert.strictEqual(code.split('    open var toggle: () -> Unit\n').length, 2, `${what}: one toggle member`);
  }
});

// Options the class cannot hold are refused at their place; the forms it can hold are carried.
test('bundleKotlin: component options are carried into the class or refused at their place', async () => {
  const component = (options) => ({
    'main.zek': "import C from './c.kvue'\nexport function make(): any { return C }\n",
    'c.kvue': `const base = { methods: { hello(): void {} } }\nexport default {\n  ${options}\n}\n` +
      "function CRender(): any { return h('view', null, null) }\n",
  });
  const CARRIED = [
    ['data: () => ({ a: 1 }),', ['    open var a: Number by `$data`\n', '        return _zM("a" to 1)\n']],
    ["methods: { 'plain'(): void {}, ok: (): void => {} },", ['    open var plain = ::gen_plain_fn\n', '    open var ok = ::gen_ok_fn\n']],
    ["inject: { theme: { from: 'th' } },", ['    open var theme: Any? by `$inject`\n', '_zM("theme" to _zM("from" to "th"))']],
    // A spread of a literal object is its entries.
    ['props: { ...{ a: String }, b: Number },', ['    open var a: String? by `$props`\n', '    open var b: Number? by `$props`\n']],
  ];
  for (const [options, texts] of CARRIED) {
    const code = await bundle(component(options), 'main.zek', { isModule: true });
    for (const text of texts) assert.ok(code.includes(text), `${options}: ${text}\n${code}`);
  }
  const spread = ': the class takes only the entries written in place, not those of a value spread at run time; write them in place';
  const REFUSED = [
    ['mixins: [base],', "the mixin 'base' is not declared with defineMixin: declare it as const base = defineMixin({ ... }) (at ", 'c.kvue:3:12)'],
    ['data: { a: 1 },', 'the data option is no function: write it as data() { return { ... } } (at ', 'c.kvue:3:9)'],
    ['computed: { twice() { return 2 } },', "the computed 'twice' has no getter with a return type: write it as twice(): T { ... } (at ", 'c.kvue:3:15)'],
    ["methods: { 'do-it'(): void {} },", "the method 'do-it' is no name a class method can have (at ", 'c.kvue:3:14)'],
    ['methods: { n: 1 },', "the method 'n' is no function: write it as name() { ... } (at ", 'c.kvue:3:14)'],
    ["inject: { theme: 'th' },", "the inject 'theme' is neither a type nor an options object: write theme: { type: T, from: 'key' } (at ", 'c.kvue:3:13)'],
    ['mixins: [kivCloud.mixinDatacom],', 'the cloud mixin kivCloud.mixinDatacom is not available in this build: its options are not built yet (at ', 'c.kvue:3:12)'],
    // A spread of a value holds entries known only at run time.
    ['...base, data() { return { a: 1 } },', `a spread in the component options${spread}`, 'c.kvue:3:6)'],
    ['props: { ...shared, b: String },', `a spread in the props option${spread}`, 'c.kvue:3:15)'],
    ["emits: [...more, 'go'],", `a spread in the emits option${spread}`, 'c.kvue:3:14)'],
    ['methods: { ...base.methods },', `a spread in the methods option${spread}`, 'c.kvue:3:17)'],
    ['data() { return { ...base, a: 1 } },', `a spread in the object data returns${spread}`, 'c.kvue:3:24)'],
  ];
  for (const [options, message, place] of REFUSED) {
    await assert.rejects(bundle(component(options), 'main.zek', { isModule: true }), (e) =>
      e.code === 'GenericFailure' && e.message.includes(message) && e.message.endsWith(place), options);
  }
  // The bindings setup returns or exposes, and the App's global data, are read as the file
  // loads: a spread there fails the load, shown at the import.
  await assert.rejects(bundle({
    'App.kvue': 'export default {\n  globalData: { ...defaults, user: 1 },\n}\nfunction GenAppRender(): any { return h("view", null, null) }\n',
  }, 'App.kvue', { isApp: true }), (e) => e.code === 'GenericFailure' &&
    e.message.includes(`a spread in the globalData option${spread}`) && e.message.includes('App.kvue:2:20'));
  for (const [options, message, place] of [
    ['setup() { const a = ref(1); return { ...toRefs(state), a } },', `a spread in the object setup returns${spread}`, 'c.kvue:3:43\n'],
    ["setup() { const a = ref(1); __expose({ ...more, a }); return (): any => h('view', null, null) },",
      `a spread in the object __expose is given${spread}`, 'c.kvue:3:45\n'],
  ]) {
    await assert.rejects(bundle(component(options), 'main.zek', { isModule: true }), (e) =>
      e.code === 'GenericFailure' && e.message.includes(message) && e.message.includes(place), options);
  }
});

// With the prefix Kiv every class name ends in its kind: the App file is KivAppApp, and the
// application object, getApp and the style getter name that class.
test('bundleKotlin: the App of the prefix Kiv', async () => {
  const code = await bundle({
    'App.kvue': "export default { globalData: { user: 'guest' }, onLaunch() {} }\n" +
      'function KivAppAppRender(): any { return h("view", null, null) }\n',
  }, 'App.kvue', { isApp: true, transform: { kvueClassNamePrefix: 'Kiv' } });
  for (const text of ['        return KivAppApp.styles\n', 'open class KivKivApp : KivAppImpl() {\n',
    '    open val vm: KivAppApp?\n', '    open var globalData = KivGlobalData()\n', 'fun getApp(): KivKivApp {\n']) {
    assert.ok(code.includes(text), `${text}\n${code}`);
  }
});

// A default export no class is made of would leave the component a plain module: refused at its place.
test('bundleKotlin: a page component whose definition makes no class is refused at its place', async () => {
  const CASES = [
    ['const __sfc = defineComponent({ props: { a: String } })\nexport default __sfc\n', {},
      "the component is the variable '__sfc': name it with the transform option kvueGenDefaultAs (\"__sfc\")", 'c.kvue:2:16'],
    ['const opts = { props: { a: String } }\nexport default defineComponent(opts)\n', {},
      'defineComponent is given no options object: write defineComponent({ ... }) with the options in place', 'c.kvue:2:16'],
    ['const __sfc = make()\nexport default __sfc\n', { kvueGenDefaultAs: '__sfc' },
      "the component '__sfc' is no options object: declare it as const __sfc = defineComponent({ ... })", 'c.kvue:1:15'],
  ];
  for (const [source, transform, message, place] of CASES) {
    const files = {
      'main.zek': "import C from './c.kvue'\nexport function make(): any { return C }\n",
      'c.kvue': `${source}function CRender(): any { return h('view', null, null) }\n`,
    };
    await assert.rejects(bundle(files, 'main.zek', { isModule: true, transform }), (e) =>
      e.code === 'GenericFailure' && e.message.includes(message) && e.message.includes(`${place}\n`), source);
  }
});

// The instance type of a component named by kvueGenDefaultAs is parsed where the file pass
// retypes it to the class; a type query anywhere else stays refused.
test('bundleKotlin: the instance type of the kvueGenDefaultAs component names its class', async () => {
  const files = (more) => ({
    'main.zek': "import C, { CComponentPublicInstance } from './c.kvue'\n" +
      'export function make(c: CComponentPublicInstance): any { return C }\n',
    'c.kvue': 'const __sfc = defineComponent({ props: { a: String } })\nexport default __sfc\n' +
      `export type CComponentPublicInstance = InstanceType<typeof __sfc>\n${more}` +
      "function CRender(): any { return h('view', null, null) }\n",
  });
  const output = { isModule: true, transform: { kvueGenDefaultAs: '__sfc' } };
  const code = await bundle(files(''), 'main.zek', output);
  assert.ok(code.includes('typealias CComponentPublicInstance = C\nfun make(c: CComponentPublicInstance): Any {\n'), code);
  await assert.rejects(bundle(files('let x: typeof __sfc\n'), 'main.zek', output), (e) =>
    e.message.includes('Type Query is not supported.') && e.message.includes('c.kvue:4:8\n'));
  await assert.rejects(bundle(files(''), 'main.zek', { isModule: true }), (e) =>
    e.message.includes('Type Query is not supported.') && e.message.includes('c.kvue:3:53\n'));
});
