// The options every road's pass chain reads are read once, into the common part of each road's
// own record: the Kotlin, Swift and ArkTS records built from the same option text hold the
// same common part, whatever each adds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/road/pass_options.h"
#include "driver/targets/arkts/arkts_passes.h"
#include "driver/targets/kotlin/kotlin_entries.h"
#include "driver/targets/swift/swift_options.h"
#include "tests/support/pass_harness.h"

namespace driver_pass_options_test {

using namespace zek;
using transforms::PassOptions;

// The common part of a record, as a comparable text.
std::string common_part(const PassOptions& p) {
  std::string out;
  for (const auto& i : p.imports) out += "import " + i + ";";
  out += "plugin " + p.plugin_id.value_or("-") + ";prefix " + p.kvue_class_name_prefix.value_or("-") + ";";
  out += "provider " + (p.kiv_ext_api_provider_name ? p.kiv_ext_api_provider_name->to_string() : "-") + ";";
  out += "service " + (p.kiv_ext_api_provider_service ? p.kiv_ext_api_provider_service->to_string() : "-") + ";";
  for (bool b : {p.is_app, p.is_dom2, p.is_plugin, p.remove_imports, p.param_default_value, p.enable_narrow_type,
                 p.strip_exports})
    out += b ? '1' : '0';
  return out;
}

TEST(PassOptions, EveryRoadsRecordHoldsTheCommonOptionsReadOnce) {
  struct Case {
    const char* name;
    std::string input, output;
    std::string want;
  } cases[] = {
      {"nothing given", "", "", "plugin -;prefix -;provider -;service -;0000000"},
      {"every common option",
       R"(, "pluginId": "kiv-video")",
       R"(, "imports": ["a.b", "c"], "isApp": true, "isDom2": true, "isPlugin": true, "removeImports": true,
          "transform": {"kvueClassNamePrefix": "Gen", "kivExtApiProviderName": "N", "kivExtApiProviderService": "S",
                        "paramDefaultValue": true, "enableNarrowType": true})",
       "import a.b;import c;plugin kiv-video;prefix Gen;provider N;service S;1111110"},
      // Options only some roads read stay out of the common part.
      {"road options only", "",
       R"(, "isPureSwift": true, "isX": true, "wrapperFunctionName": "w",
          "transform": {"objToMap": true, "enableSwiftZekArray": true})",
       "plugin -;prefix -;provider -;service -;0000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = R"({"mode": "m", "input": {"root": "/r", "filename": "/r/a.ts")" + c.input +
                             R"(}, "output": {"outDir": "/o")" + c.output + "}}";
    auto kotlin = records::read_kotlin_options(text);
    auto swift = records::read_swift_options(text);
    auto arkts = records::read_arkts_options(text);
    ASSERT_TRUE(kotlin && swift && arkts);
    EXPECT_EQ(common_part(driver::road::pass_options(*kotlin)), c.want);
    EXPECT_EQ(common_part(driver::kotlin_pass_options(*kotlin)), c.want);
    EXPECT_EQ(common_part(driver::swift_transform_options(*swift)), c.want);
    // The ArkTS record takes a fresh hygiene mark too.
    pass_test::run_in_hygiene_scope([&] { EXPECT_EQ(common_part(driver::arkts_pass_options(*arkts)), c.want); });
  }
}

}  // namespace driver_pass_options_test
