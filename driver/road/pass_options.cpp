/*
 * Gathers settings spread over the input, output and transform records into one flat
 * `PassOptions`, returned by value.
 */
#include "driver/road/pass_options.h"

namespace zek::driver::road {

transforms::PassOptions pass_options(const records::TargetOptions& options) {
  const auto& in = options.input;
  const auto& out = options.output;
  const auto& t = out.transform;
  transforms::PassOptions p;
  p.imports = out.imports;
  p.plugin_id = in.plugin_id;
  p.kvue_class_name_prefix = t.kvue_class_name_prefix;
  p.kiv_ext_api_provider_name = t.kiv_ext_api_provider_name;
  p.kiv_ext_api_provider_service = t.kiv_ext_api_provider_service;
  p.is_app = out.is_app;
  p.is_dom2 = out.is_dom2;
  p.is_plugin = out.is_plugin;
  p.remove_imports = out.remove_imports;
  p.param_default_value = t.param_default_value;
  p.enable_narrow_type = t.enable_narrow_type;
  // The one field set here without reading `options`: a caller that wants exports stripped has to
  // change the returned record.
  p.strip_exports = false;
  return p;
}

}  // namespace zek::driver::road
