// Native component modules: the options object in, the generated classes printed out (as
// TypeScript, which shows every member and flag the target printers read), per target and
// element model; and the refusals, each once.
#include <gtest/gtest.h>

#include <string>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/components/native_components.h"

namespace zek::kotlin_pass_test {
namespace {

using components::NativeComponentConfig;

// The default name is set so that a component without a usable name can be recognised in the
// output: it appears as FallbackComponent.
NativeComponentConfig config(ast::TargetLanguage target, bool new_model) {
  NativeComponentConfig c;
  c.base_class = "ZEKComponent";
  c.default_name = "fallback";
  c.target = target;
  c.new_model = new_model;
  return c;
}

// The configuration is taken by value, so a test may go on changing its own copy after the pass is
// built. The captured copy is const inside the lambda, hence the second copy that receives the
// mark. Taking the mark inside the lambda gives each module its own, where taking it outside would
// share one among all rows.
Pass run(NativeComponentConfig c) {
  return [c = std::move(c)](ast::Module& m) {
    NativeComponentConfig with_mark = c;
    with_mark.element_mark = HygieneMark::fresh();
    auto done = components::transform_native_components(with_mark, m.body);
    if (!done) ADD_FAILURE() << "refused: " << done.error().first_message();
  };
}

// The first refusal's text, or "" when the transform accepts the module.
std::string refusal(std::string_view src, const NativeComponentConfig& c) {
  // No element mark is set on this path; the configuration is used as the caller gave it. The
  // holder is created before parsing and stays alive until the message has been copied out into
  // the returned string.
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse(src);
  auto done = components::transform_native_components(c, m.body);
  return done ? std::string() : std::string(done.error().first_message());
}

// A name is split at its hyphens and each part capitalised, so 'my-button' gives
// MyButtonComponent. The same happens in setter names: 'my-p' gives componentSetMyP, while the
// field, the annotation and the dispatch keep "my-p". Without the element model the constructor
// takes three parameters and no element class is generated.
TEST(NativeComponents, KotlinWithoutElementModel) {
  expect_table(
      {
          // Only the options object is replaced, in its place.
          {"import a from \"a\"; export default { name: 'my-button' }; const x = 1;", "import a from \"a\";\nexport default class MyButtonComponent extends ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<unknown> | null, componentData: AbsComponentData<unknown> | null);\n}\nconst x = 1;\n"},
          // No name: the default name; a name that is not a string is ignored.
          {"export default { name: 42 };", "export default class FallbackComponent extends ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<unknown> | null, componentData: AbsComponentData<unknown> | null);\n}\n"},
          // Not an options object: unchanged.
          {"export default make({ name: 'x' }); export default class K {}", "export default make({\n    name: 'x'\n});\nexport default class K {\n}\n"},
          // Members named by keys that are no identifiers keep those names as strings.
          {"export default { name: 'x', 'on-tap'() {}, props: { 'my-p': String }, data() { return { 'my-d': 1 }; }, methods: { 'do-it'() {} } };",
           "export default class XComponent extends ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<unknown> | null, componentData: AbsComponentData<unknown> | null);\n    \"my-p\": string;\n    \"my-d\" = 1;\n    \"on-tap\"() {}\n    @JSMethod(uiThread = false)\n    \"do-it\"() {}\n    @WXComponentProp(name = \"my-p\")\n    componentSetMyP(value: string) {\n        this.my-p = value;\n        this.$componentWatchDispatch(\"my-p\", value);\n    }\n}\n"},
      },
      run(config(ast::TargetLanguage::Kotlin, false)), ts_after);
}

// The element model gives two classes: the component, which holds the code, and an element
// extending DomNode, which forwards calls to it. An expose list limits the forwarding, so focus
// appears on the element and blur does not. The declared return type of an RVLoad method becomes
// the type argument of the base class, here Button; otherwise android.view.View is used.
TEST(NativeComponents, KotlinElementModel) {
  NativeComponentConfig c = config(ast::TargetLanguage::Kotlin, true);
  // The expected Map lists width before color, as inserted here and not alphabetically, so
  // changing the order of these two lines changes the printed text.
  c.default_styles.insert({"width", "100px"});
  c.default_styles.insert({"color", "red"});
  // The forwarder for focus has to repeat the parameter list in two forms: defaults and the rest
  // marker are declared on the element, while the call passes a, b and the spread `...rest`. The
  // call goes through runOnUIQueue, and the safe call `?.` skips it when there is no component.
  expect_table(
      {
          {"export default { name: 'my-button', recyclable: false, expose: ['focus'],\n"
           "  RVLoad(): Button { return new Button(); },\n"
           "  methods: { focus(a: number, b = 1, ...rest: number[]) { this.x = a; }, blur() {} } };",
           "export default class MyButtonComponent extends ZEKComponent<Button> {\n    constructor(proxy: PageProxy, componentData: IComponentData);\n    RVLoad(): Button {\n        return new Button();\n    }\n    focus(a: number, b = 1, ...rest: number[]) {\n        this.x = a;\n    }\n    blur() {}\n}\nexport class MyButtonElement extends DomNode {\n    readonly isRecycler: boolean = false;\n    constructor(data: INodeData, pageNode: PageNode);\n    focus(a: number, b = 1, ...rest: number[]) {\n        KivSDKEngine.getQueueManager().runOnUIQueue(()=>{\n            (getComponent() as MyButtonComponent)?.focus(a, b, ...rest);\n        });\n    }\n    getDefaultStyle(): Map<string, any?> {\n        return new Map([\n            [\n                \"width\",\n                \"100px\"\n            ],\n            [\n                \"color\",\n                \"red\"\n            ]\n        ]);\n    }\n}\n"},
          // recyclable true or "false" adds nothing; an arrow RVLoad is not used; expose: [] forwards nothing.
          {"export default { name: 'x-y', recyclable: true, expose: [], RVLoad: (): Button => new Button(),\n"
           "  methods: { focus() {} } };",
           "export default class XYComponent extends ZEKComponent<android.view.View> {\n    constructor(proxy: PageProxy, componentData: IComponentData);\n    focus() {}\n}\nexport class XYElement extends DomNode {\n    constructor(data: INodeData, pageNode: PageNode);\n    getDefaultStyle(): Map<string, any?> {\n        return new Map([\n            [\n                \"width\",\n                \"100px\"\n            ],\n            [\n                \"color\",\n                \"red\"\n            ]\n        ]);\n    }\n}\n"},
      },
      run(c), ts_after);
  // The companion (the component's name and its Android registration) shows in the Kotlin print.
  c.default_styles.clear();
  // With the styles cleared, getDefaultStyle disappears altogether instead of returning an empty
  // map. The registration uses the name as written, "my-button", along with both generated
  // classes, so it depends on the element class as well as the component.
  expect_table({{"export default { name: 'my-button' };", "open class MyButtonComponent : ZEKComponent<android.view.View> {\n    constructor(proxy: PageProxy, componentData: IComponentData) : super(proxy, componentData)\n    companion object {\n        var name = \"my-button\"\n        init {\n            io.tarvex.kivapp.KivSDKEngine.registerKivComponent(\"my-button\", ZEKAndroid.getJavaClass(MyButtonComponent), ZEKAndroid.getJavaClass(MyButtonElement))\n        }\n    }\n}\nopen class MyButtonElement : DomNode {\n    constructor(data: INodeData, pageNode: PageNode) : super(data, pageNode)\n}\n"}}, run(c), kotlin_after);
  // The prefix is applied to the element class alone: KivMyButtonElement stands beside an
  // unchanged MyButtonComponent.
  c.kiv_prefix = true;
  c.element_body_flag = true;
  c.default_styles.clear();
  // With no expose list, sum is forwarded all the same. Here the element calls the component
  // directly and returns the result, which the queued form used for focus could not do, since its
  // closure returns nothing to the caller.
  expect_table({{"export default { name: 'my-button', methods: { sum(a: number, b = 1): number { return a + b; } } };", "export default class MyButtonComponent extends ZEKComponent<android.view.View> {\n    constructor(proxy: PageProxy, componentData: IComponentData);\n    sum(a: number, b = 1): number {\n        return a + b;\n    }\n}\nexport class KivMyButtonElement extends DomNode {\n    constructor(data: INodeData, pageNode: PageNode);\n    sum(a: number, b = 1): number {\n        return (getComponent() as MyButtonComponent).sum(a, b);\n    }\n}\n"}},
               run(c), ts_after);
}

// Four declarations result: the component, an interface extending JSExport, its implementation,
// and a class that registers them. JavaScriptCore shows scripts the members declared in a protocol
// that inherits from JSExport, so an exposed method must appear in the interface and not just in
// the implementation. The implementation forwards to targetComponent. hidden is missing from
// expose and stays on the component alone, and an empty list leaves both element types without
// methods.
TEST(NativeComponents, SwiftElementModel) {
  expect_table(
      {
          {"export default { name: 'foo-view', expose: ['sum'],\n"
           "  methods: { sum(a: number, b: number): number { return a + b; }, hidden() {} } };",
           "export default @objc(FooViewComponent)\n@objcMembers\nclass FooViewComponent extends ZEKComponent<UIView> {\n    sum(a: number, b: number): number {\n        return a + b;\n    }\n    hidden() {}\n}\nexport interface FooViewElement extends JSExport {\n    sum(a: number, b: number): number;\n}\n@objc(FooViewElementImpl)\n@objcMembers\nexport class FooViewElementImpl extends KivElementImpl implements FooViewElement {\n    readonly targetComponent: FooViewComponent;\n    sum(a: number, b: number): number {\n        return this.targetComponent.sum(a, b);\n    }\n}\n@objc(FooViewComponentRegister)\n@objcMembers\nexport class FooViewComponentRegister extends NSObject {\n    public static registerComponent() {\n        KivSDKEngine.shared.registerKivComponent(type = \"foo-view\", nodeClazz = FooViewElementImpl.constructor, componentCls = FooViewComponent.self);\n        KivSDKEngine.shared.registerExtComponent(type = \"foo-view\");\n    }\n}\n"},
          {"export default { name: 'bar', expose: [] };", "export default @objc(BarComponent)\n@objcMembers\nclass BarComponent extends ZEKComponent<UIView> {\n}\nexport interface BarElement extends JSExport {\n}\n@objc(BarElementImpl)\n@objcMembers\nexport class BarElementImpl extends KivElementImpl implements BarElement {\n    readonly targetComponent: BarComponent;\n}\n@objc(BarComponentRegister)\n@objcMembers\nexport class BarComponentRegister extends NSObject {\n    public static registerComponent() {\n        KivSDKEngine.shared.registerKivComponent(type = \"bar\", nodeClazz = BarElementImpl.constructor, componentCls = BarComponent.self);\n        KivSDKEngine.shared.registerExtComponent(type = \"bar\");\n    }\n}\n"},
      },
      run(config(ast::TargetLanguage::Swift, true)), ts_after);
  // Without the element model there is a single class, and methods are published through numbered
  // stubs instead. With no expose list, m counts as exposed and gets stub 0.
  expect_table({{"export default { name: 'bar', methods: { m() {} } };", "export default class BarComponent extends ZEKComponent<UIView> {\n    m() {}\n    static wx_export_method_0(): String {\n        return \"m\";\n    }\n}\n"}},
               run(config(ast::TargetLanguage::Swift, false)), ts_after);
  // No Android registration companion on iOS (printed through the Kotlin printer, which shows companions).
  std::string kotlin = kotlin_after("export default { name: 'bar' };", run(config(ast::TargetLanguage::Swift, true)), false);
  EXPECT_EQ(kotlin.find("companion"), std::string::npos) << kotlin;
  // This guards the check above: an empty print would also contain no companion, so the class
  // itself must be found too.
  EXPECT_NE(kotlin.find("class BarComponent"), std::string::npos) << kotlin;
}

// Messages are compared whole, so rewording one in the transform means changing it here as well.
// ArkTS is refused only together with the element model; the last row uses the same source without
// it, and its empty message demands that the module be accepted.
TEST(NativeComponents, Refusals) {
  const struct {
    const char* src;
    ast::TargetLanguage target;
    bool new_model;
    const char* message;
  } rows[] = {
      {"export default { name: 'x' };", ast::TargetLanguage::ArkTS, true,
       "internal error: entered unreachable code: Unsupported target language: ArkTS"},
      {"export default { [k]: 1 };", ast::TargetLanguage::Kotlin, false,
       "not implemented: props key only support string-based syntax"},
      {"export default { props: [\"a\"] };", ast::TargetLanguage::Kotlin, false,
       "not implemented: props only support object-based syntax"},
      {"export default { watch: 1 };", ast::TargetLanguage::Kotlin, false,
       "not implemented: watch only support object-based syntax"},
      {"export default { name: 'x' };", ast::TargetLanguage::ArkTS, false, ""},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the source printed with it tells
  // which row failed.
  for (const auto& r : rows) EXPECT_EQ(refusal(r.src, config(r.target, r.new_model)), r.message) << r.src;
}

}  // namespace
}  // namespace zek::kotlin_pass_test

namespace zek::kotlin_pass_test {
namespace {

// The source combines props, a default, data, a watcher, an expose list and methods, so that most
// kinds of generated member take part for both targets. Since run takes a fresh mark each time it
// is applied, the output must not depend on the value of that mark.
TEST(NativeComponents, Deterministic) {
  for (ast::TargetLanguage target : {ast::TargetLanguage::Kotlin, ast::TargetLanguage::Swift})
    pass_test::expect_deterministic(
        "export default { name: 'my-button', props: { a: String, b: { type: Number, default: 1 } },\n"
        "  data() { return { c: 1 }; }, watch: { a(v: string) {} }, expose: ['f'],\n"
        "  methods: { f(x: number) { return x; }, g() {} } };",
        run(config(target, true)), "native components");
}

}  // namespace
}  // namespace zek::kotlin_pass_test
