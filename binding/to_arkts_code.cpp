// toArkTSCode(options: Buffer, signal?: AbortSignal): compiles source text to ArkTS; resolves with CodeOutput JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using ArkTSCodeTask = PipelineTask<ArkTSOptions, compile_arkts_code>;

napi_value to_arkts_code(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toArkTSCode", "APP-HARMONY", false};
  return options_call_entry<ArkTSOptions, ArkTSCodeTask>(env, info, read_arkts_options, kSpec);
}

}  // namespace zek::binding
