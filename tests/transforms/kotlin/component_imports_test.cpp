// Component imports and custom element registration, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/component_imports.h"
#include "transforms/kotlin/custom_elements.h"
#include "utils/case_and_path.h"

namespace zek::kotlin_pass_test {
namespace {

// Runs the two passes over small modules and compares the printed text of the result, so every row
// fixes both what is appended and what is left alone. The import pass looks for the names
// ZEKComponent and ZEKContainer used as values and adds a block of imports after the module's own
// items. The registration pass finds a class named Kiv…Element and adds a companion class whose
// name ends in Register. Its tag comes from the class name through the kebab-case conversion,
// which the last test checks by itself.
TEST(KotlinComponentImports, Table) {
  // A superclass, a declared variable, an import specifier and a field's value each bring in the
  // block, while a type annotation such as `let v: ZEKComponent` does not. The block has the
  // wildcard import, one import for each of the two names that is used, then ZEKSize,
  // ZEKMeasureMode and a list chosen by the flag. The last row uses both names and so gets both
  // imports, but the rest of the block only once. Kotlin text joins the source path and the
  // specifier, which is why `{ ZEKComponent } from "x"` prints as `x.ZEKComponent` and the added
  // imports end in a doubled name.
  expect_table(
      {
          {"class V extends ZEKContainer {}", "open class V : ZEKContainer {\n}\nimport io.tarvex.zek.component.*\nimport io.tarvex.zek.component.ZEKContainer.ZEKContainer\nimport io.tarvex.zek.component.ZEKSize.ZEKSize\nimport io.tarvex.zek.component.ZEKMeasureMode.ZEKMeasureMode\nimport com.taobao.weex.annotation.JSMethod.JSMethod\nimport com.taobao.weex.ui.component.WXComponentProp.WXComponentProp\nimport io.tarvex.feature.kivapp.KivSDKInstance.KivSDKInstance\nimport io.tarvex.feature.kivapp.ui.action.AbsComponentData.AbsComponentData\nimport io.tarvex.feature.kivapp.ui.component.AbsVContainer.AbsVContainer\n"},
          {"const ZEKComponent = 1;", "val ZEKComponent = 1\nimport io.tarvex.zek.component.*\nimport io.tarvex.zek.component.ZEKComponent.ZEKComponent\nimport io.tarvex.zek.component.ZEKSize.ZEKSize\nimport io.tarvex.zek.component.ZEKMeasureMode.ZEKMeasureMode\nimport com.taobao.weex.annotation.JSMethod.JSMethod\nimport com.taobao.weex.ui.component.WXComponentProp.WXComponentProp\nimport io.tarvex.feature.kivapp.KivSDKInstance.KivSDKInstance\nimport io.tarvex.feature.kivapp.ui.action.AbsComponentData.AbsComponentData\nimport io.tarvex.feature.kivapp.ui.component.AbsVContainer.AbsVContainer\n"},
          {"import { ZEKComponent } from \"x\";", "import x.ZEKComponent\nimport io.tarvex.zek.component.*\nimport io.tarvex.zek.component.ZEKComponent.ZEKComponent\nimport io.tarvex.zek.component.ZEKSize.ZEKSize\nimport io.tarvex.zek.component.ZEKMeasureMode.ZEKMeasureMode\nimport com.taobao.weex.annotation.JSMethod.JSMethod\nimport com.taobao.weex.ui.component.WXComponentProp.WXComponentProp\nimport io.tarvex.feature.kivapp.KivSDKInstance.KivSDKInstance\nimport io.tarvex.feature.kivapp.ui.action.AbsComponentData.AbsComponentData\nimport io.tarvex.feature.kivapp.ui.component.AbsVContainer.AbsVContainer\n"},
          {"let v: ZEKComponent;", "var v: ZEKComponent\n"},
          {"class V {}", "open class V {\n}\n"},
          {"class V extends ZEKComponent { c = ZEKContainer; }", "open class V : ZEKComponent {\n    open var c = ZEKContainer\n}\nimport io.tarvex.zek.component.*\nimport io.tarvex.zek.component.ZEKComponent.ZEKComponent\nimport io.tarvex.zek.component.ZEKContainer.ZEKContainer\nimport io.tarvex.zek.component.ZEKSize.ZEKSize\nimport io.tarvex.zek.component.ZEKMeasureMode.ZEKMeasureMode\nimport com.taobao.weex.annotation.JSMethod.JSMethod\nimport com.taobao.weex.ui.component.WXComponentProp.WXComponentProp\nimport io.tarvex.feature.kivapp.KivSDKInstance.KivSDKInstance\nimport io.tarvex.feature.kivapp.ui.action.AbsComponentData.AbsComponentData\nimport io.tarvex.feature.kivapp.ui.component.AbsVContainer.AbsVContainer\n"},
      },
      [](ast::Module& m) { kotlin::add_component_imports(m, false); }, kotlin_after);
  // With the flag true the block starts the same way up to ZEKMeasureMode, but the imports after
  // it come from a different list, beginning with PageProxy instead of JSMethod. A change to one
  // list must leave the other row's text as it is.
  expect_table({{"class V extends ZEKComponent {}", "open class V : ZEKComponent {\n}\nimport io.tarvex.zek.component.*\nimport io.tarvex.zek.component.ZEKComponent.ZEKComponent\nimport io.tarvex.zek.component.ZEKSize.ZEKSize\nimport io.tarvex.zek.component.ZEKMeasureMode.ZEKMeasureMode\nimport io.tarvex.kivapp.appframe.PageProxy.PageProxy\nimport io.tarvex.kivapp.ui.component.IComponentData.IComponentData\nimport io.tarvex.kivapp.dom.node.DomNode.DomNode\nimport io.tarvex.kivapp.dom.node.PageNode.PageNode\nimport io.tarvex.kivapp.interfaces.INodeData.INodeData\nimport io.tarvex.kivapp.KivSDKEngine.KivSDKEngine\n"}},
               [](ast::Module& m) { kotlin::add_component_imports(m, true); }, kotlin_after);
  // JSX element names count; type arguments do not.
  expect_table({{"v = <ui.ZEKContainer />;", "v = <ui.ZEKContainer/>;\nimport \"io.tarvex.zek.component.*\";\nimport { ZEKContainer } from \"io.tarvex.zek.component.ZEKContainer\";\nimport { ZEKSize } from \"io.tarvex.zek.component.ZEKSize\";\nimport { ZEKMeasureMode } from \"io.tarvex.zek.component.ZEKMeasureMode\";\nimport { PageProxy } from \"io.tarvex.kivapp.appframe.PageProxy\";\nimport { IComponentData } from \"io.tarvex.kivapp.ui.component.IComponentData\";\nimport { DomNode } from \"io.tarvex.kivapp.dom.node.DomNode\";\nimport { PageNode } from \"io.tarvex.kivapp.dom.node.PageNode\";\nimport { INodeData } from \"io.tarvex.kivapp.interfaces.INodeData\";\nimport { KivSDKEngine } from \"io.tarvex.kivapp.KivSDKEngine\";\n"}, {"v = f<ZEKComponent>();", "v = f();\n"}},
               [](ast::Module& m) { kotlin::add_component_imports(m, true); }, ts_after, true);
}

// The element argument only decides whether the pass acts: without the `kiv-` prefix,
// `video-player` leaves the module as it was. The registered tag is taken from the class, so
// `kiv-video-player` with KivPlayerElement registers `player`. For KivVideoPlayerElement the
// middle part VideoPlayer becomes `video-player`, and for KivElement that part is empty, giving an
// empty tag. A class without the Kiv…Element form adds nothing, and a module that already has the
// Register class gets no second one.
TEST(KotlinCustomElementRegistrar, Table) {
  struct Row {
    // Handed to the pass as it stands, prefix included; it need not agree with the class name in
    // the source.
    const char* element;
    const char* src;
    // The whole printed module, so a row where nothing is registered still lists its own classes.
    const char* want;
  } rows[] = {
      {"kiv-video-player", "class KivVideoPlayerElement {}", "open class KivVideoPlayerElement {\n}\nopen class KivVideoPlayerElementRegister {\n    open fun registerComponent() {\n        ExtElementRegister.registerElement(\"video-player\", ZEKAndroid.getKotlinClass(KivVideoPlayerElement))\n    }\n}\n"},
      {"kiv-video-player", "class KivPlayerElement {}", "open class KivPlayerElement {\n}\nopen class KivPlayerElementRegister {\n    open fun registerComponent() {\n        ExtElementRegister.registerElement(\"player\", ZEKAndroid.getKotlinClass(KivPlayerElement))\n    }\n}\n"},
      {"kiv-a", "class KivFooElement {} export class KivAElement {}", "open class KivFooElement {\n}\nopen class KivAElement {\n}\nopen class KivAElementRegister {\n    open fun registerComponent() {\n        ExtElementRegister.registerElement(\"a\", ZEKAndroid.getKotlinClass(KivAElement))\n    }\n}\n"},
      {"video-player", "class KivVideoPlayerElement {}", "open class KivVideoPlayerElement {\n}\n"},
      {"kiv-", "class KivElement {}", "open class KivElement {\n}\nopen class KivElementRegister {\n    open fun registerComponent() {\n        ExtElementRegister.registerElement(\"\", ZEKAndroid.getKotlinClass(KivElement))\n    }\n}\n"},
      {"kiv-x", "class Other {}", "open class Other {\n}\n"},
      {"kiv-x", "class KivHTMLViewElement {} class KivHTMLViewElementRegister {}", "open class KivHTMLViewElement {\n}\nopen class KivHTMLViewElementRegister {\n}\n"},
      {"kiv-x", "class KivVideo2DElementElement {}", "open class KivVideo2DElementElement {\n}\nopen class KivVideo2DElementRegister {\n    open fun registerComponent() {\n        ExtElementRegister.registerElement(\"video2-d\", ZEKAndroid.getKotlinClass(KivVideo2DElement))\n    }\n}\n"},
  };
  // A table takes one pass for all its rows, but here the pass depends on the row's element, so
  // each row becomes a table of its own.
  for (const auto& r : rows)
    expect_table({{r.src, r.want}}, [&](ast::Module& m) { kotlin::register_custom_element(m, r.element, true); },
                 kotlin_after);
  // The same class and element register in the first row above; with the last argument false
  // nothing is added, so that flag alone turns the pass off.
  expect_table({{"class KivVideoPlayerElement {}", "open class KivVideoPlayerElement {\n}\n"}},
               [](ast::Module& m) { kotlin::register_custom_element(m, "kiv-video-player", false); }, kotlin_after);
}

TEST(KotlinCustomElementRegistrar, Tags) {
  // A run of capitals stays one word up to the capital that starts the next, so HTMLView splits as
  // html and view. A digit stays with the word before it and the capital after it opens a new one,
  // giving `video2-d`. A leading capital brings no hyphen, and empty input stays empty.
  const std::pair<const char*, const char*> rows[] = {
      {"VideoPlayer", "video-player"}, {"HTMLView", "html-view"}, {"Video2D", "video2-d"}, {"", ""}, {"A", "a"}};
  // A failed EXPECT_EQ does not end the test, so the remaining pairs still run, and the streamed
  // input tells which one failed.
  for (const auto& [in, want] : rows) EXPECT_EQ(utils::camel_to_kebab_case(in), want) << in;
}

}  // namespace
}  // namespace zek::kotlin_pass_test
