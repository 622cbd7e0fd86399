// toArkTS(options: Buffer, signal?: AbortSignal): compiles one file to ArkTS and writes the output; resolves with FileOutput JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using ArkTSTask = PipelineTask<ArkTSOptions, compile_arkts_file>;

napi_value to_arkts(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toArkTS", "APP-HARMONY", false};
  return options_call_entry<ArkTSOptions, ArkTSTask>(env, info, read_arkts_options, kSpec);
}

}  // namespace zek::binding
