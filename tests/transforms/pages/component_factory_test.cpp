// The factory declaration of a generated component class, from the class's members and the
// options' flags, printed as TypeScript; and the builders of generated accessors and names.
#include <gtest/gtest.h>

#include <string>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/pages/component_factory.h"
#include "transforms/pages/generated_code.h"

namespace zek::kotlin_pass_test {
namespace {

using pages::ComponentKind;
using pages::StyleIsolation;

// The inputs that vary between the factory tests. The class name is fixed as C, and the class
// members come from the parsed source instead of from here.
struct FactoryRow {
  ComponentKind kind;
  // Zero is a real case, a setup called as C.setup(), so the absence of a setup needs a value of
  // its own.
  unsigned setup_params;  // ~0u: no setup
  StyleIsolation isolation;
  // An empty list and no list differ: the empty one prints externalClasses: [], while nullopt
  // leaves the property out.
  std::optional<std::vector<Atom>> external_classes;
};

// The factory of the class C declared by `src`, appended to the module.
Pass factory(FactoryRow row) {
  return [row](ast::Module& m) {
    // Every source must begin with a class declaration, as the first item is taken as one without
    // a check. The reference points into the module and is not used after the new declaration is
    // appended.
    const auto& cls = *m.body.front().as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_;
    // The marker for no setup is turned into has_setup = false and a count of 0 here, so the
    // builder is never given ~0u as a parameter count.
    m.body.push_back(pages::build_component_factory_decl(pages::FactoryRequest{
        .kind = row.kind,
        .class_name = "C",
        .members = cls.body,
        .built_in = false,
        .has_setup = row.setup_params != ~0u,
        .setup_param_count = row.setup_params == ~0u ? 0 : row.setup_params,
        .style_isolation = row.isolation,
        .external_classes = row.external_classes}));
    // Removed last, once the builder has read the members, so that only the factory is left to
    // print.
    m.body.erase(m.body.begin());
  };
}

// The kind decides the shape. The App uses CreateVueAppComponent, a creator taking only the
// instance, and fixed defaults such as inheritAttrs: true, where the others refer to statics like
// C.inheritAttrs. Components and pages both receive a renderer, but only a page hands it to the
// constructor.
TEST(ComponentFactory, Table) {
  // The App: a static name is read, an instance `styles` or a string-keyed one is not.
  expect_table({{"class C { static name = 'a'; styles = 1; static 'styles' = 2; }", "const CClass = new CreateVueAppComponent(ZEKAndroid.getJavaClass(C), (): VueComponentOptions =>{\n        type: \"app\",\n        name: C.name,\n        inheritAttrs: true,\n        inject: new Map(),\n        props: new Map(),\n        propsNeedCastKeys: [],\n        emits: new Map(),\n        components: new Map(),\n        styles: new Map()\n    } as VueComponentOptions, (instance): C =>new C(instance));\n"}},
               factory({ComponentKind::App, ~0u, StyleIsolation::None, std::nullopt}), ts_after);
  // A component with an empty external class list, the App isolation and a setup of no parameter.
  expect_table({{"class C { static styles = 1; }", "const CClass = new CreateVueComponent(ZEKAndroid.getJavaClass(C), (): VueComponentOptions =>{\n        type: \"component\",\n        name: \"\",\n        inheritAttrs: C.inheritAttrs,\n        inject: C.inject,\n        props: C.props,\n        propsNeedCastKeys: C.propsNeedCastKeys,\n        emits: C.emits,\n        components: C.components,\n        styles: C.styles,\n        styleIsolation: KivSharedDataComponentStyleIsolation.App,\n        externalClasses: [],\n        setup: function(): any? {\n            return C.setup();\n        }\n    } as VueComponentOptions, (instance, renderer): C =>new C(instance));\n"}},
               factory({ComponentKind::Component, 0, StyleIsolation::App, std::vector<Atom>{}}), ts_after);
  // A page with vapor: document first; three setup parameters give two.
  expect_table({{"class C { static vapor = true; }", "const CClass = new CreateVueComponent(ZEKAndroid.getJavaClass(C), (): VueComponentOptions =>{\n        vapor: true,\n        type: \"page\",\n        name: \"\",\n        inheritAttrs: C.inheritAttrs,\n        inject: C.inject,\n        props: C.props,\n        propsNeedCastKeys: C.propsNeedCastKeys,\n        emits: C.emits,\n        components: C.components,\n        styles: new Map(),\n        styleIsolation: KivSharedDataComponentStyleIsolation.AppAndPage,\n        setup: function(document: KivDocument, ctx: SetupContext): any? {\n            return C.setup(document, ctx);\n        }\n    } as VueComponentOptions, (instance, renderer): C =>new C(instance, renderer));\n"}},
               factory({ComponentKind::Page, 3, StyleIsolation::AppAndPage, std::nullopt}), ts_after);
  // Without the vapor static, the first setup parameter is the component instance and is cast with
  // props as C; the page above, which has it, passes document uncast.
  expect_table({{"class C {}", "const CClass = new CreateVueComponent(ZEKAndroid.getJavaClass(C), (): VueComponentOptions =>{\n        type: \"page\",\n        name: \"\",\n        inheritAttrs: C.inheritAttrs,\n        inject: C.inject,\n        props: C.props,\n        propsNeedCastKeys: C.propsNeedCastKeys,\n        emits: C.emits,\n        components: C.components,\n        styles: new Map(),\n        styleIsolation: KivSharedDataComponentStyleIsolation.Isolated,\n        setup: function(props: ComponentPublicInstance, ctx: SetupContext): any? {\n            return C.setup(props as C, ctx);\n        }\n    } as VueComponentOptions, (instance, renderer): C =>new C(instance, renderer));\n"}}, factory({ComponentKind::Page, 2, StyleIsolation::Isolated, std::nullopt}),
               ts_after);
}

// Covers the small builders directly. An absent prefix and an empty one both leave the name App as
// it is.
TEST(ComponentFactory, GeneratedCodeBuilders) {
  pass_test::HygieneHolder hygiene;
  EXPECT_EQ(pages::format_name_pair("App", std::nullopt), "App");
  EXPECT_EQ(pages::format_name_pair("App", std::string("Gen")), "GenApp");
  EXPECT_EQ(pages::format_name_pair("App", std::string()), "App");
  // The second argument is what makes the getter static; the setter below is given no such flag
  // and must come out as an instance member marked as an override.
  const ast::ClassMethod getter = pages::make_getter_method(ast::Expr(ast::Ident{SourceSpan(), Atom("x"), false}), true);
  EXPECT_TRUE(getter.is_static);
  EXPECT_EQ(getter.kind, ast::MethodKind::Getter);
  const ast::ClassMethod setter = pages::make_setter_method(
      pages::make_assign_from_value(ast::Expr(ast::Ident{SourceSpan(), Atom("x"), false}), SourceSpan()));
  EXPECT_FALSE(setter.is_static);
  EXPECT_TRUE(setter.is_override);
  EXPECT_EQ(setter.kind, ast::MethodKind::Setter);
  // The single parameter is the incoming value that the assignment body reads.
  EXPECT_EQ(setter.function->params.size(), 1u);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
