#pragma once
// Option sets of the Swift road that between them open every optional row this build can run
// (a plug-in asks for rows it does not have yet): the defaults, which open the array, Set and
// AnyHashable rows; pure Swift, which closes them; and one that opens the others.
#include <functional>
#include <vector>

#include "transforms/swift/chain_state.h"

namespace zek::pass_test {

inline std::vector<std::function<void(swift::SwiftTransformOptions&)>> swift_option_sets() {
  return {
      [](swift::SwiftTransformOptions&) {},
      [](swift::SwiftTransformOptions& o) { o.is_pure_swift = true; },
      [](swift::SwiftTransformOptions& o) {
        o.enable_swift_zek_array = true;
        o.enable_swift_zek_map = true;
        o.enable_narrow_type = true;
        o.remove_imports = true;
        o.param_default_value = true;
        o.strip_exports = true;
        o.imports = {"Foundation"};
        o.kiv_ext_api_provider_service = Atom("S");
      },
  };
}

}  // namespace zek::pass_test
