/*
 * Prepares the settings for passes of the common transforms and runs them on a finished bundle.
 * API injection builds both injector configurations, scans the items in parallel for a possible
 * use, and only then runs the two passes one after the other on the calling thread. The other two
 * steps work on the module in place.
 */
#include "bundler/finalize_steps.h"

#include <algorithm>
#include <vector>

#include "transforms/common/api_injection.h"
#include "transforms/common/bundle_imports.h"
#include "transforms/common/top_level_names.h"

namespace zek::bundler {

namespace {

// The pass leaves the APIs it met in `api.used_apis`; they are appended, so what the bundle
// already lists stays in front.
void inject_apis_of(transforms::ApiInjectorConfig& api, Bundle& bundle) {
  transforms::api_inject(api, bundle.module.body);
  bundle.inject_apis.insert(bundle.inject_apis.end(), api.used_apis.begin(), api.used_apis.end());
}

}  // namespace

void inject_platform_apis(const BundlerConfig& config, Bundle& bundle,
                          absl::FunctionRef<void(size_t, absl::FunctionRef<void(size_t)>)> on_pool) {
  const bool arkts = config.target == ast::TargetLanguage::ArkTS;
  // Only the length of an API's default-parameter list counts: calls with fewer arguments are
  // filled up to it.
  transforms::ApiArgCountTable counts;
  for (const auto& [api, params] : config.ext_api_default_parameters) counts.insert_or_assign(api, params.size());
  transforms::ApiTable table;
  for (const auto& [api, entry] : config.ext_api_namespaces) table.insert_or_assign(api, entry);
  auto platform = transforms::ApiInjectorConfig::make(config.target, "kiv", arkts, config.ext_api_default_namespace,
                                                      std::move(table), std::move(counts));
  // Both configurations are checked before the scan, so a bad option stops the run even when the
  // bundle reaches no API.
  if (!platform) stop("transform option kivExtApiNamespaces: " + platform.error());
  // The cloud APIs are only recorded, on every target.
  auto cloud = transforms::ApiInjectorConfig::make(config.target, "kivCloud", true, config.cloud_default_namespace,
                                                   {}, {});
  if (!cloud) stop("transform option kivCloudDefaultNamespace: " + cloud.error());
  const auto& items = bundle.module.body;
  // One byte per item lets the pool's tasks write side by side; `std::vector<bool>` packs
  // neighbours into one word, and those writes would race.
  std::vector<uint8_t> reached(items.size());
  on_pool(items.size(), [&](size_t i) {
    reached[i] = transforms::may_reach_apis(items[i], {platform->api_object, cloud->api_object});
  });
  if (std::ranges::none_of(reached, [](uint8_t r) { return r != 0; })) return;
  inject_apis_of(*platform, bundle);
  inject_apis_of(*cloud, bundle);
}

void merge_native_imports(ast::Module& module) { transforms::merge_bundle_imports(module.body); }

void qualify_member_shadowed_refs(const BundlerConfig& config, ast::Module& module) {
  // Without a package name there is nothing to qualify a reference with.
  if (config.target == ast::TargetLanguage::ArkTS || config.package_name.empty()) return;
  auto state = transforms::TopLevelShadowScanner::make(config.package_name);
  transforms::qualify_shadowed_top_level_refs(state, module);
}

}  // namespace zek::bundler
