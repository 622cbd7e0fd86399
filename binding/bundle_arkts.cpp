// bundleArkTS(options: Buffer, signal?: AbortSignal): bundles modules for ArkTS; resolves with the bundle result JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using BundleArkTSTask = PipelineTask<ArkTSOptions, bundle_arkts_modules>;

napi_value bundle_arkts(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:bundleArkTS", "APP-HARMONY", true};
  return options_call_entry<ArkTSOptions, BundleArkTSTask>(env, info, read_arkts_options, kSpec);
}

}  // namespace zek::binding
