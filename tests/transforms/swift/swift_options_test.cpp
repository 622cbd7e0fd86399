// The Swift road's options record from a compile's option records, read from their JSON.
#include <gtest/gtest.h>

#include <string>

#include "driver/targets/swift/swift_options.h"

namespace zek::driver {
namespace {

// Reads a JSON record and converts it to the Swift options. Both arguments are spliced in behind
// an existing member, `input` after the filename and `output` after `outDir`, so each has to be
// empty or begin with a comma; anything else makes the JSON malformed.
swift::SwiftTransformOptions from_json(const std::string& input, const std::string& output) {
  auto r = records::read_swift_options(R"({"mode": "m", "input": {"root": "/r", "filename": "/r/a.ts")" + input +
                                       R"(}, "output": {"outDir": "/o")" + output + "}}");
  // The error is asked for only after a failed read, since a successful result holds none.
  EXPECT_TRUE(r) << (r ? "" : r.error().text());
  // EXPECT_TRUE does not end the function, so a failed read still needs a value to return: default
  // options, which the caller's checks then run against.
  return r ? swift_transform_options(*r) : swift::SwiftTransformOptions{};
}

TEST(SwiftTransformOptions, FromTheOptionRecords) {
  // The settings come from three places: the plugin id from the input record, the package, imports
  // and `is` flags from the output record, and the prefix, provider names and remaining switches
  // from its `transform` object.
  const auto all = from_json(
      R"(, "pluginId": "kiv-video")",
      R"(, "package": "com.kiv", "imports": ["Foundation", "UIKit"], "isApp": true, "isDom2": true,
          "isPureSwift": true, "isPlugin": true, "removeImports": true,
          "transform": {"kvueClassNamePrefix": "Gen", "kivExtApiProviderName": "N", "kivExtApiProviderService": "S",
                        "paramDefaultValue": true, "enableNarrowType": true, "enableSwiftZekArray": true,
                        "enableSwiftZekMap": true})");
  EXPECT_EQ(all.imports, (std::vector<std::string>{"Foundation", "UIKit"}));
  EXPECT_EQ(all.plugin_id, "kiv-video");
  EXPECT_EQ(all.package, "com.kiv");
  EXPECT_EQ(all.callback_class_name, "ZEKCallback");
  EXPECT_EQ(all.json_object_class_name, "ZEKJSONObject");
  EXPECT_EQ(all.kvue_class_name_prefix, "Gen");
  EXPECT_EQ(all.kiv_ext_api_provider_name, Atom("N"));
  EXPECT_EQ(all.kiv_ext_api_provider_service, Atom("S"));
  EXPECT_TRUE(all.is_app && all.is_dom2 && all.is_pure_swift && all.is_plugin && all.remove_imports);
  EXPECT_TRUE(all.param_default_value && all.enable_narrow_type && all.enable_swift_zek_array &&
              all.enable_swift_zek_map);
  // The JSON above does not mention this one, so it stays off while the flags that are given come
  // out on.
  EXPECT_FALSE(all.strip_exports);

  // Nothing given: the runtime's class names are still there; an empty package names none.
  const auto none = from_json("", R"(, "package": "")");
  EXPECT_TRUE(none.imports.empty());
  EXPECT_FALSE(none.plugin_id || none.package || none.kvue_class_name_prefix || none.kiv_ext_api_provider_name ||
               none.kiv_ext_api_provider_service);
  EXPECT_EQ(none.callback_class_name, "ZEKCallback");
  EXPECT_EQ(none.json_object_class_name, "ZEKJSONObject");
  EXPECT_FALSE(none.is_app || none.is_dom2 || none.is_pure_swift || none.is_plugin || none.remove_imports ||
               none.strip_exports || none.param_default_value || none.enable_narrow_type ||
               none.enable_swift_zek_array || none.enable_swift_zek_map);
}

}  // namespace
}  // namespace zek::driver
