// bundleKotlin(options: Buffer, signal?: AbortSignal): bundles modules for Kotlin; resolves with the bundle result JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using BundleKotlinTask = PipelineTask<KotlinOptions, bundle_kotlin_modules>;

napi_value bundle_kotlin(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:bundleKotlin", "APP-ANDROID", true};
  return options_call_entry<KotlinOptions, BundleKotlinTask>(env, info, read_kotlin_options, kSpec);
}

}  // namespace zek::binding
