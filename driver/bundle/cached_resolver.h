#pragma once
// The resolver every bundle task gives the bundler: the node-style resolver behind a cache of
// the 40 most recently resolved (base, specifier) pairs. The cache's lock is not held while
// the inner resolver runs; failures are not kept.
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "loader/module_interfaces.h"

namespace zek::driver {

class CachedResolver final : public loader::ModuleResolver {
 public:
  static constexpr size_t kCapacity = 40;
  explicit CachedResolver(std::unique_ptr<loader::ModuleResolver> inner) : inner_(std::move(inner)) {}

  std::expected<SourceName, ErrorChain> resolve(const SourceName& base, std::string_view specifier) const override;

 private:
  using Key = std::pair<std::string, std::string>;
  std::unique_ptr<loader::ModuleResolver> inner_;
  mutable std::mutex mu_;
  // Most recently used first.
  mutable std::list<std::pair<Key, SourceName>> order_;
  mutable absl::flat_hash_map<Key, std::list<std::pair<Key, SourceName>>::iterator> index_;
};

// The node-style resolver with the task's externals, behind the cache.
std::unique_ptr<loader::ModuleResolver> make_bundle_resolver(std::vector<Atom> externals);

}  // namespace zek::driver
