#include "driver/targets/swift/swift_options.h"

namespace zek::driver {

swift::SwiftTransformOptions swift_transform_options(const records::SwiftOptions& options) {
  const auto& in = options.input;
  const auto& out = options.output;
  const auto& t = out.transform;
  swift::SwiftTransformOptions o;
  o.imports = out.imports;
  o.plugin_id = in.plugin_id;
  if (!out.package.empty()) o.package = out.package;
  o.callback_class_name = "ZEKCallback";
  o.json_object_class_name = "ZEKJSONObject";
  o.kvue_class_name_prefix = t.kvue_class_name_prefix;
  o.kiv_ext_api_provider_name = t.kiv_ext_api_provider_name;
  o.kiv_ext_api_provider_service = t.kiv_ext_api_provider_service;
  o.is_app = out.is_app;
  o.is_dom2 = out.is_dom2;
  o.is_pure_swift = out.is_pure_swift;
  o.is_plugin = out.is_plugin;
  o.remove_imports = out.remove_imports;
  o.unwrap_exports = false;
  o.param_default_value = t.param_default_value;
  o.enable_narrow_type = t.enable_narrow_type;
  o.enable_swift_zek_array = t.enable_swift_zek_array;
  o.enable_swift_zek_map = t.enable_swift_zek_map;
  return o;
}

}  // namespace zek::driver
