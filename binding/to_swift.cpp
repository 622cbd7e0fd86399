// toSwift(options: Buffer, signal?: AbortSignal): compiles one file to Swift and writes the output; resolves with FileOutput JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using SwiftTask = PipelineTask<SwiftOptions, compile_swift_file>;

napi_value to_swift(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toSwift", "APP-IOS", false};
  return options_call_entry<SwiftOptions, SwiftTask>(env, info, read_swift_options, kSpec);
}

}  // namespace zek::binding
