/*
 * Runs the pass that appends a registration class to a module declaring a custom element
 * interface, and compares the result with the expected module. Each table holds rows of a label, a
 * source and the module wanted; registrar() binds a tag and a mode to the pass, and the single
 * test pairs each table with the tag it was written for. With element false the class takes its
 * name and type string from the interface found, with element true the tag alone is registered,
 * and unsuitable input comes back unchanged.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/custom_elements.h"

namespace zek::swift {
namespace {

// The lambda captures the tag and the flag by copy, because the returned Pass runs after this call
// has ended and its parameters are gone.
pass_test::Pass registrar(std::string tag, bool element) {
  return pass_test::Pass([tag, element](ast::Module& m) { register_swift_custom_element(m, {tag, element}); });
}

// A macro and not a constant, since the row using it relies on the compiler joining adjacent
// string literals. It neither starts nor ends with a newline, so the literal before it must end in
// \n.
#define VIDEO_COMPONENT_REGISTER \
    "@objc(KivVideoComponentRegister) @objcMembers class KivVideoComponentRegister extends NSObject {\n" \
    "  public static registerComponent() {\n" \
    "    KivSDKEngine.shared.registerKivComponent(type = \"kiv-video-element\", " \
    "nodeClazz = KivVideoElementImpl.constructor, componentCls = KivViewComponent.self);\n" \
    "    KivSDKEngine.shared.registerExtComponent(type = \"kiv-video-element\");\n" \
    "  }\n" \
    "}"

// All rows run with the tag kiv-video, yet the interface decides the output: KivPlayerBoxElement
// gives the class KivPlayerBoxComponentRegister and the type kiv-player-box-element. A run of
// capitals counts as one word, so KivMyURLViewElement becomes kiv-my-url-view-element. To qualify,
// a name needs the Kiv prefix and the Element suffix, and the interface an extends clause.
const pass_test::Row kComponents[] = {
    {"the interface named after the tag",
     "interface KivVideoElement extends KivElement {}",
     "interface KivVideoElement extends KivElement {}\n" VIDEO_COMPONENT_REGISTER},
    {"another interface: its base names the tag",
     "interface KivPlayerBoxElement extends KivElement {}",
     "interface KivPlayerBoxElement extends KivElement {}\n"
     "@objc(KivPlayerBoxComponentRegister) @objcMembers class KivPlayerBoxComponentRegister extends NSObject {\n"
     "  public static registerComponent() {\n"
     "    KivSDKEngine.shared.registerKivComponent(type = \"kiv-player-box-element\", "
     "nodeClazz = KivPlayerBoxElementImpl.constructor, componentCls = KivViewComponent.self);\n"
     "    KivSDKEngine.shared.registerExtComponent(type = \"kiv-player-box-element\");\n"
     "  }\n"
     "}"},
    {"the first qualifying interface; an exported one qualifies",
     "export interface KivMyURLViewElement extends KivElement {}\ninterface KivOtherElement extends KivElement {}",
     "export interface KivMyURLViewElement extends KivElement {}\ninterface KivOtherElement extends KivElement {}\n"
     "@objc(KivMyURLViewComponentRegister) @objcMembers class KivMyURLViewComponentRegister extends NSObject {\n"
     "  public static registerComponent() {\n"
     "    KivSDKEngine.shared.registerKivComponent(type = \"kiv-my-url-view-element\", "
     "nodeClazz = KivMyURLViewElementImpl.constructor, componentCls = KivViewComponent.self);\n"
     "    KivSDKEngine.shared.registerExtComponent(type = \"kiv-my-url-view-element\");\n"
     "  }\n"
     "}"},
    {"interfaces that do not qualify",
     "interface KivVideoElement {}\ninterface KivVideoElem extends A {}\ninterface VideoElement extends A {}",
     "interface KivVideoElement {}\ninterface KivVideoElem extends A {}\ninterface VideoElement extends A {}"},
    {"a module that declares the class already",
     "interface KivVideoElement extends KivElement {}\nexport class KivVideoComponentRegister {}",
     "interface KivVideoElement extends KivElement {}\nexport class KivVideoComponentRegister {}"},
};

// KivOtherElement comes first but is passed over, unlike in component mode. The tag kiv-video
// leads to KivVideoElementRegister, and the registered tagName is video, without the kiv- prefix.
const pass_test::Row kElements[] = {
    {"an element registers its bare tag",
     "interface KivOtherElement extends KivElement {}\ninterface KivVideoElement extends KivElement {}",
     "interface KivOtherElement extends KivElement {}\ninterface KivVideoElement extends KivElement {}\n"
     "@objc(KivVideoElementRegister) @objcMembers class KivVideoElementRegister extends NSObject {\n"
     "  public static registerComponent() {\n"
     "    KivSDKEngine.shared.registerElement(tagName = \"video\", elementCls = KivVideoElementImpl.self);\n"
     "  }\n"
     "}"},
};

// The source is the one that gains a class in the first row of kComponents, so only the tag can be
// the reason nothing is added.
const pass_test::Row kOtherTags[] = {
    {"a tag not beginning with kiv- changes nothing", "interface KivVideoElement extends KivElement {}",
     "interface KivVideoElement extends KivElement {}"},
};

TEST(SwiftCustomElementRegistrar, RegistrationClasses) {
  const pass_test::Road road{.loose = true};
  pass_test::expect_rows(kComponents, {registrar("kiv-video", false)}, road);
  pass_test::expect_rows(kElements, {registrar("kiv-video", true)}, road);
  pass_test::expect_rows(kOtherTags, {registrar("video", false)}, road);
  // The prefix includes its hyphen: kiv alone is refused just as video is.
  pass_test::expect_rows(kOtherTags, {registrar("kiv", false)}, road);
}

}  // namespace
}  // namespace zek::swift
