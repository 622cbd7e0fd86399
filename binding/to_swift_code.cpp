// toSwiftCode(options: Buffer, signal?: AbortSignal): compiles source text to Swift; resolves with CodeOutput JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using SwiftCodeTask = PipelineTask<SwiftOptions, compile_swift_code>;

napi_value to_swift_code(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toSwiftCode", "APP-IOS", false};
  return options_call_entry<SwiftOptions, SwiftCodeTask>(env, info, read_swift_options, kSpec);
}

}  // namespace zek::binding
