/*
 * Keeps the names in one constant table and hands out a view of it, without copying.
 */
#include "utils/unoffered_globals.h"

#include <array>

namespace zek::utils {

std::span<const std::string_view> unoffered_global_names() {
  // Static because the returned span points into it. The size must follow the list: a larger one
  // would add empty names.
  static constexpr std::array<std::string_view, 31> kNames = {
      "TypeError", "RangeError", "SyntaxError", "ReferenceError", "EvalError", "URIError", "AggregateError",
      "Reflect", "Proxy", "WeakMap", "WeakSet", "WeakRef", "FinalizationRegistry", "Intl", "globalThis",
      "encodeURIComponent", "decodeURIComponent", "encodeURI", "decodeURI", "escape", "unescape", "eval",
      "isFinite", "BigInt", "ArrayBuffer", "SharedArrayBuffer", "DataView", "Atomics", "Uint8Array",
      "Int32Array", "Float64Array",
  };
  return kNames;
}

}  // namespace zek::utils
