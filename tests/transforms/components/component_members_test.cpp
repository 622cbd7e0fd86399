// The members a native component class gets from its options object: props (types, defaults,
// optional and definite flags, setters), data, option methods, methods-object members with
// their annotations, watchers in $init, the iOS export stubs and measuring hook. One table per
// target and model, printed as TypeScript (flags and decorators visible) and once as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/components/element_members.h"
#include "transforms/components/native_components.h"
#include "transforms/components/prop_types.h"

namespace zek::kotlin_pass_test {
namespace {

// No default_name is set here, so a source without a name option yields a class called plain
// Component, as the tables below expect. The configuration is built anew on every application of
// the pass, which keeps one row from affecting the next.
Pass members(ast::TargetLanguage target, bool new_model) {
  return [target, new_model](ast::Module& m) {
    components::NativeComponentConfig c;
    c.base_class = "ZEKComponent";
    c.target = target;
    c.new_model = new_model;
    auto done = components::transform_native_components(c, m.body);
    // ADD_FAILURE records the refusal without leaving the pass, so the row still goes on to its
    // comparison and can report a second mismatch for the same cause.
    if (!done) ADD_FAILURE() << "refused: " << done.error().first_message();
  };
}

// In this model each typed prop gets a field and a setter. The setter assigns the field before it
// calls $componentWatchDispatch, so the field already holds the new value when the dispatch
// starts. A key such as 'max-count' gives componentSetMaxCount, while the annotation and the
// dispatch keep "max-count". A prop with no type to read, like `untyped: {}`, gives neither field
// nor setter.
TEST(ComponentMembers, KotlinWithSetters) {
  // The rows compare complete classes, so member order is part of the contract: props, data,
  // option methods, methods-object members, then $init or the setters. An `any?[]` comes from a
  // bare Array, which names no element type, and a PropType cast supplies the type in place of the
  // constructor it is applied to.
  expect_table(
      {
          // props, data, an option method, a methods-object method, in that order, then the setters.
          {"export default { props: { a: String }, data() { return { b: 1 as number }; }, created() {},\n"
           "  methods: { m() {} } };",
           "export default class Component extends ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<unknown> | null, componentData: AbsComponentData<unknown> | null);\n    a: string;\n    b: number = 1;\n    created() {}\n    @JSMethod(uiThread = false)\n    m() {}\n    @WXComponentProp(name = \"a\")\n    componentSetA(value: string) {\n        this.a = value;\n        this.$componentWatchDispatch(\"a\", value);\n    }\n}\n"},
          // Prop forms: required, defaults from functions and arrows, booleans default to false, untyped props.
          {"export default { props: { n: { type: Number, required: true }, s: { type: String, default: 'x' },\n"
           "  o: { type: Object as PropType<Foo>, default() { return { a: 1 }; } }, l: { type: Array, default: () => [] },\n"
           "  flag: Boolean, 'max-count': { type: Number }, untyped: {}, g: Map<string, number> } };",
           "export default class Component extends ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<unknown> | null, componentData: AbsComponentData<unknown> | null);\n    n: number;\n    s: string = 'x';\n    o: Foo;\n    l: any?[] = [];\n    flag: boolean = false;\n    \"max-count\": number;\n    g: Map<string, number>;\n    @WXComponentProp(name = \"n\")\n    componentSetN(value: number) {\n        this.n = value;\n        this.$componentWatchDispatch(\"n\", value);\n    }\n    @WXComponentProp(name = \"s\")\n    componentSetS(value: string) {\n        this.s = value;\n        this.$componentWatchDispatch(\"s\", value);\n    }\n    @WXComponentProp(name = \"o\")\n    componentSetO(value: Foo) {\n        this.o = value;\n        this.$componentWatchDispatch(\"o\", value);\n    }\n    @WXComponentProp(name = \"l\")\n    componentSetL(value: any?[]) {\n        this.l = value;\n        this.$componentWatchDispatch(\"l\", value);\n    }\n    @WXComponentProp(name = \"flag\")\n    componentSetFlag(value: boolean) {\n        this.flag = value;\n        this.$componentWatchDispatch(\"flag\", value);\n    }\n    @WXComponentProp(name = \"max-count\")\n    componentSetMaxCount(value: number) {\n        this.max-count = value;\n        this.$componentWatchDispatch(\"max-count\", value);\n    }\n    @WXComponentProp(name = \"g\")\n    componentSetG(value: Map<string, number>) {\n        this.g = value;\n        this.$componentWatchDispatch(\"g\", value);\n    }\n}\n"},
          // Watchers: a method, a handler in an object; a string value is not a watcher.
          {"export default { watch: { a(v: number, old: number) { f(v); }, b: { handler(v: string) {}, deep: true },\n"
           "  c: 'name' } };",
           "export default class Component extends ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<unknown> | null, componentData: AbsComponentData<unknown> | null);\n    $init() {\n        this.$watch(\"a\", (v, old)=>{\n            f(v);\n        });\n        this.$watch(\"b\", (v)=>{});\n    }\n}\n"},
          // Methods: an async method's annotation runs on the UI thread.
          {"export default { expose: ['a', 'b'], methods: { async a() {}, b: function () {} } };", "export default class Component extends ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<unknown> | null, componentData: AbsComponentData<unknown> | null);\n    @JSMethod(uiThread = true)\n    async a() {}\n    @JSMethod(uiThread = false)\n    b() {}\n}\n"},
      },
      members(ast::TargetLanguage::Kotlin, false), ts_after);
  // The Kotlin print shows what the TypeScript one does not: a prop neither required nor defaulted
  // becomes `String? = null`, yet its setter still takes a plain String. The type written on the
  // watcher's parameter ends up as the type argument of $watch, leaving the function's own v
  // without one. It also fixes the order of $init before the setters.
  expect_table({{"export default { props: { a: String }, watch: { a(v: string) {} } };", "open class Component : ZEKComponent<android.view.View> {\n    constructor(instance: KivSDKInstance | null, parent: AbsVContainer<*> | null, componentData: AbsComponentData<*> | null) : super(instance, parent, componentData)\n    open var a: String? = null\n    override fun `$init`() {\n        this.`$watch`<String>(\"a\", fun(v){})\n    }\n    @WXComponentProp(name = \"a\")\n    open fun componentSetA(value: String) {\n        this.a = value\n        this.`$componentWatchDispatch`(\"a\", value)\n    }\n}\n"}},
               members(ast::TargetLanguage::Kotlin, false), kotlin_after);
}

// A stub returns the method name followed by one colon per parameter, so a(x, y) gives "a::" and
// c() gives "c". Numbers are handed out to exposed methods alone: b is skipped, and c therefore
// gets 1 and not 2. Removing or reordering an exposed method shifts the numbers of those after it.
TEST(ComponentMembers, Swift) {
  expect_table(
      {
          // Export stubs per exposed method, counted over the exposed ones only.
          {"export default { expose: ['a', 'c'], methods: { a(x: number, y: number) {}, b() {}, c() {} },\n"
           "  RVMeasure(w: number, h: number) { return 0; } };",
           "export default class Component extends ZEKComponent<UIView> {\n    RVMeasure(\n    @argumentLabel(\"\")\n    w: number, \n    @argumentLabel(\"\")\n    h: number) {\n        return 0;\n    }\n    a(x: number, y: number) {}\n    b() {}\n    c() {}\n    static wx_export_method_0(): String {\n        return \"a::\";\n    }\n    static wx_export_method_1(): String {\n        return \"c\";\n    }\n}\n"},
      },
      members(ast::TargetLanguage::Swift, false), ts_after);
  // The element model adds enableRVMeasure ahead of RVMeasure, which the table above, run without
  // that model, does not have. Parameters of RVMeasure carry an empty argument label in both. The
  // Swift watcher keeps the type on its parameter, unlike the Kotlin one. With no name and no
  // default name, the generated classes go without a prefix: Component, Element, ElementImpl and
  // ComponentRegister.
  expect_table({{"export default { RVMeasure(w: number) { return 0; }, watch: { a(v: string) {} } };", "export default @objc(Component)\n@objcMembers\nclass Component extends ZEKComponent<UIView> {\n    enableRVMeasure(): boolean {\n        return true;\n    }\n    RVMeasure(\n    @argumentLabel(\"\")\n    w: number) {\n        return 0;\n    }\n    $init() {\n        this.$watch(\"a\", (v: string)=>{});\n    }\n}\nexport interface Element extends JSExport {\n}\n@objc(ElementImpl)\n@objcMembers\nexport class ElementImpl extends KivElementImpl implements Element {\n    readonly targetComponent: Component;\n}\n@objc(ComponentRegister)\n@objcMembers\nexport class ComponentRegister extends NSObject {\n    public static registerComponent() {\n        KivSDKEngine.shared.registerKivComponent(type = \"\", nodeClazz = ElementImpl.constructor, componentCls = Component.self);\n        KivSDKEngine.shared.registerExtComponent(type = \"\");\n    }\n}\n"}},
               members(ast::TargetLanguage::Swift, true), ts_after);
}

// An expression is read as a type when it is a plain name, a name with type arguments, or a cast
// to PropType, whose argument is then taken. String maps to the primitive string, while an unknown
// name such as MyClass stays a reference to that class. Qualified names, arrays of constructors
// and parenthesised names give no type at all, shown as "-".
TEST(ComponentMembers, PropTypeExpressions) {
  const struct {
    const char* expr;
    const char* want;
  } rows[] = {
      {"String", "string"},
      {"MyClass", "MyClass"},
      {"Array", "any?[]"},
      {"Object as PropType<Foo>", "Foo"},
      {"Array as PropType<string[]>", "string[]"},
      {"Map<string, number>", "Map<string, number>"},
      {"ns.Foo", "-"},
      {"[String, Number]", "-"},
      {"(String)", "-"},
  };
  for (const auto& r : rows) {
    pass_test::HygieneHolder hygiene;
    // Placing the expression after `let v = ` makes it the initializer of the first declarator,
    // where the lines below pick it up. The same declarator later carries the result to the
    // printer.
    ast::Module m = pass_test::parse(std::string("let v = ") + r.expr + ";");
    auto& decl = *m.body.front().as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>();
    auto ann = components::prop_type_expr_to_type_ann(**decl.decls.front().init);
    std::string got = "-";
    if (ann) {
      // A type is printed by way of a declaration: it moves onto v as its annotation, and the
      // initializer is dropped so that nothing but the type stands before the semicolon.
      decl.decls.front().name.as<ast::BindingIdent>().type_ann = ast::Box<ast::TsTypeAnn>(std::move(*ann));
      decl.decls.front().init.reset();
      got = pass_test::print(m, false);
      got = got.substr(std::string("let v: ").size());
      // For String the module prints as `let v: string;`; cutting the first 7 characters and then
      // everything from the semicolon leaves `string`. The cut is at the first semicolon, so a new
      // row whose type itself prints one would be truncated.
      got = got.substr(0, got.find(';'));
    }
    EXPECT_EQ(got, r.want) << r.expr;
  }
}

// Three things must hold together: the class name ends in Component, the base is an unqualified
// ZEKComponent or ZEKContainer, and the base has type arguments. Each row that expects false
// breaks exactly one of them, so a failing row points to the condition at fault. The bare name
// Component also counts.
TEST(ComponentMembers, NativeComponentClassTest) {
  const struct {
    const char* src;
    bool want;
  } rows[] = {
      {"class FooComponent extends ZEKComponent<View> {}", true},
      {"class Component extends ZEKContainer<View> {}", true},
      {"class FooComponent extends ZEKComponent {}", false},
      {"class FooComponent extends Other<View> {}", false},
      {"class FooView extends ZEKComponent<View> {}", false},
      {"class FooComponent extends ui.ZEKComponent<View> {}", false},
  };
  for (const auto& r : rows) {
    pass_test::HygieneHolder hygiene;
    ast::Module m = pass_test::parse(r.src);
    const auto& decl = m.body.front().as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>();
    const ast::Class& cls = *decl.class_;
    // Both parts of the extends clause are optional and are passed as null when absent, so each is
    // tested before it is dereferenced. The third row is the one that passes a base with null type
    // arguments.
    EXPECT_EQ(components::is_native_component_class(decl.ident.sym,
                                                    cls.super_class ? &**cls.super_class : nullptr,
                                                    cls.super_type_params ? &**cls.super_type_params : nullptr),
              r.want)
        << r.src;
  }
}

}  // namespace
}  // namespace zek::kotlin_pass_test
