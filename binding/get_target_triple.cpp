// getTargetTriple(): the target the module was built for; the host compares it to pick its
// prebuilt artefacts. Arguments are not looked at.
#include "binding/entries.h"
#include "binding/napi_support.h"

namespace zek::binding {

napi_value get_target_triple(napi_env env, napi_callback_info) {
  static constexpr char kTriple[] = "x86_64-unknown-linux-musl";
  napi_value out = nullptr;
  napi_status st = napi_create_string_utf8(env, kTriple, sizeof kTriple - 1, &out);
  if (st != napi_ok) {
    throw_call_error(env, CallError{static_cast<int>(st),
                                    "Failed to convert the target triple into a JavaScript string"});
    return nullptr;
  }
  return out;
}

}  // namespace zek::binding
