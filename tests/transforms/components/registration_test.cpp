// The Android registration statement of a native component, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/components/registration.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(ComponentRegistration, AndroidStatement) {
  expect_table({{"", "io.tarvex.kivapp.KivSDKEngine.registerKivComponent(\"my-button\", ZEKAndroid.getJavaClass(MyButtonComponent), ZEKAndroid.getJavaClass(MyButtonElement))\n"}},
               [](ast::Module& m) {
                 m.body.push_back(ast::ModuleItem(components::make_component_register_stmt(
                     "my-button", "MyButtonComponent", "MyButtonElement")));
               },
               kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
