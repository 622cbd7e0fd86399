/*
 * Builds registrar classes for a component and an element, wraps each in a module of its own and
 * compares the printed text with the expected class, whitespace included. printed() is the shared
 * path from a class declaration to text, and the expectations of the single test go through it.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/common/ios_registrars.h"

namespace zek::transforms {
namespace {

// Takes the declaration by value and moves it through Decl, Stmt and ModuleItem into an empty
// module, since the printer works on a whole module. The result is thus the text of that class
// alone.
std::string printed(ast::ClassDecl decl) {
  ast::Module m;
  m.body.push_back(ast::ModuleItem(ast::Stmt(ast::Decl(std::move(decl)))));
  return pass_test::print_module(m);
}

TEST(IosRegistrars, ComponentAndElementClasses) {
  pass_test::run_in_hygiene_scope([] {
    // With false as the first argument the node class is the base plus ElementImpl, so Foo gives
    // FooElementImpl.constructor, while the component class is written as passed in, followed by
    // .self.
    EXPECT_EQ(printed(make_ios_component_registrar(false, "foo-view", "Foo", "FooComponent", "FooComponentRegister")),
              "@objc(FooComponentRegister)\n@objcMembers\nclass FooComponentRegister extends NSObject {\n"
              "    public static registerComponent() {\n"
              "        KivSDKEngine.shared.registerKivComponent(type = \"foo-view\", nodeClazz = FooElementImpl.constructor, "
              "componentCls = FooComponent.self);\n"
              "        KivSDKEngine.shared.registerExtComponent(type = \"foo-view\");\n    }\n}\n");
    // node_name_whole: the node class is the base itself.
    EXPECT_EQ(printed(make_ios_component_registrar(true, "x", "Node", "Comp", "NodeRegister")),
              "@objc(NodeRegister)\n@objcMembers\nclass NodeRegister extends NSObject {\n"
              "    public static registerComponent() {\n"
              "        KivSDKEngine.shared.registerKivComponent(type = \"x\", nodeClazz = Node.constructor, "
              "componentCls = Comp.self);\n"
              "        KivSDKEngine.shared.registerExtComponent(type = \"x\");\n    }\n}\n");
    // An element: its base followed by ElementImpl, as `self`.
    EXPECT_EQ(printed(make_ios_element_registrar("video", "KivVideo", "KivVideoElementRegister")),
              "@objc(KivVideoElementRegister)\n@objcMembers\nclass KivVideoElementRegister extends NSObject {\n"
              "    public static registerComponent() {\n"
              "        KivSDKEngine.shared.registerElement(tagName = \"video\", elementCls = KivVideoElementImpl.self);\n"
              "    }\n}\n");
  });
}

}  // namespace
}  // namespace zek::transforms
