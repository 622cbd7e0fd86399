// toCppCode(options: Buffer, signal?: AbortSignal): compiles source text to C++; resolves with the C++ text itself.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using CppCodeTask = PipelineTask<CppCodeOptions, compile_cpp_code>;

napi_value to_cpp_code(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:toCppCode", "APP-HARMONY", false};
  return options_call_entry<CppCodeOptions, CppCodeTask>(env, info, read_cpp_code_options, kSpec);
}

}  // namespace zek::binding
