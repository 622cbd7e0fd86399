// toKotlinCode(options: Buffer, signal?: AbortSignal): compiles source text to Kotlin; resolves with CodeOutput JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using KotlinCodeTask = PipelineTask<KotlinOptions, compile_kotlin_code>;

napi_value to_kotlin_code(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toKotlinCode", "APP-ANDROID", false};
  return options_call_entry<KotlinOptions, KotlinCodeTask>(env, info, read_kotlin_options, kSpec);
}

}  // namespace zek::binding
