// toCpp(options: Buffer, signal?: AbortSignal): compiles one file to C++ and writes the output; resolves with FileOutput JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using CppTask = PipelineTask<CppOptions, compile_cpp_file>;

napi_value to_cpp(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toCpp", "APP-HARMONY", false};
  return options_call_entry<CppOptions, CppTask>(env, info, read_cpp_options, kSpec);
}

}  // namespace zek::binding
