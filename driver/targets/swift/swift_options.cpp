/*
 * Translates a compile's Swift option record into the pass options, shared part first, then the
 * output and transform settings.
 */
#include "driver/targets/swift/swift_options.h"

#include "driver/road/pass_options.h"

namespace zek::driver {

swift::SwiftTransformOptions swift_transform_options(const records::SwiftOptions& options) {
  const auto& out = options.output;
  const auto& t = out.transform;
  swift::SwiftTransformOptions o;
  // The cast to the base reference makes this assignment fill only the inherited part of `o`.
  static_cast<transforms::PassOptions&>(o) = road::pass_options(options);
  if (!out.package.empty()) o.package = out.package;
  o.callback_class_name = "ZEKCallback";
  o.json_object_class_name = "ZEKJSONObject";
  o.is_pure_swift = out.is_pure_swift;
  o.enable_swift_zek_array = t.enable_swift_zek_array;
  o.enable_swift_zek_map = t.enable_swift_zek_map;
  return o;
}

}  // namespace zek::driver
