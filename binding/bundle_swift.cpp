// bundleSwift(options: Buffer, signal?: AbortSignal): bundles modules for Swift; resolves with the bundle result JSON.
#include "binding/entries.h"
#include "binding/tasks.h"

namespace zek::binding {

using BundleSwiftTask = PipelineTask<SwiftOptions, bundle_swift_modules>;

napi_value bundle_swift(napi_env env, napi_callback_info info) {
  static constexpr EntrySpec kSpec{"zek:bundleSwift", "APP-IOS", true};
  return options_call_entry<SwiftOptions, BundleSwiftTask>(env, info, read_swift_options, kSpec);
}

}  // namespace zek::binding
