#pragma once
// Option sets of the Kotlin road that between them open every optional row this build can run:
// the defaults; a module compile, whose map literals are taken apart into pairs; and one that
// opens the others.
#include <functional>
#include <vector>

#include "driver/targets/kotlin/kotlin_entries.h"

namespace zek::pass_test {

inline const std::vector<std::function<void(driver::KotlinPassOptions&)>>& kotlin_option_sets() {
  static const std::vector<std::function<void(driver::KotlinPassOptions&)>> sets = {
      [](driver::KotlinPassOptions&) {},
      [](driver::KotlinPassOptions& c) { c.is_module = true; },
      [](driver::KotlinPassOptions& c) {
        c.obj_to_map = true;
        c.remove_imports = true;
        c.strip_exports = true;
        c.constructor_invocation = true;
        c.enable_inline_reified = true;
        c.enable_narrow_type = true;
        c.enable_zek_number = true;
        c.kiv_ext_api_provider_service = Atom("S");
      },
  };
  return sets;
}

}  // namespace zek::pass_test
