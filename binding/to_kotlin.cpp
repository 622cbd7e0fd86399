// toKotlin(options: Buffer, signal?: AbortSignal): compiles one file to Kotlin and writes the output; resolves with FileOutput JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using KotlinTask = PipelineTask<KotlinOptions, compile_kotlin_file>;

napi_value to_kotlin(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toKotlin", "APP-ANDROID", false};
  return options_call_entry<KotlinOptions, KotlinTask>(env, info, read_kotlin_options, kSpec);
}

}  // namespace zek::binding
