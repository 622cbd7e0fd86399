#pragma once
// What every road's pass chain reads of a compile's options, the same for each target: read
// once from the option records by the driver (road::pass_options), then extended by each road's
// own record (KotlinPassOptions, swift::SwiftTransformOptions, arkts::ArkTsPassOptions) with
// what only that road reads.
#include <optional>
#include <string>
#include <vector>

#include "common/atom.h"

namespace zek::transforms {

struct PassOptions {
  std::vector<std::string> imports;  // the output option imports
  std::optional<std::string> plugin_id;
  std::optional<std::string> kvue_class_name_prefix;
  std::optional<Atom> kiv_ext_api_provider_name;
  std::optional<Atom> kiv_ext_api_provider_service;
  bool is_app = false;
  bool is_dom2 = false;
  bool is_plugin = false;
  bool remove_imports = false;
  bool param_default_value = false;
  bool enable_narrow_type = false;
  // The module's exports become plain declarations: never asked for by a single-file compile,
  // always by a bundle's module.
  bool strip_exports = false;
  bool operator==(const PassOptions&) const = default;
};

}  // namespace zek::transforms
