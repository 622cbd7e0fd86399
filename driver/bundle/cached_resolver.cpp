/*
 * Lookups go through a recency list and a hash map of iterators into it, which change together
 * under one mutex.
 */
#include "driver/bundle/cached_resolver.h"

#include "loader/node_resolver.h"

namespace zek::driver {

std::expected<SourceName, ErrorChain> CachedResolver::resolve(const SourceName& base, std::string_view specifier) const {
  // The prefix keeps a real file and another source with the same text apart.
  Key key{(base.is_real() ? "r:" : "c:") + base.text(), std::string(specifier)};
  {
    std::lock_guard lock(mu_);
    if (auto it = index_.find(key); it != index_.end()) {
      // Splicing relinks the node, so the iterator in the index stays valid.
      order_.splice(order_.begin(), order_, it->second);
      return it->second->second;
    }
  }
  auto r = inner_->resolve(base, specifier);
  if (!r) return r;
  std::lock_guard lock(mu_);
  // Another thread may have added this key while the lock was free.
  if (auto it = index_.find(key); it != index_.end()) {
    it->second->second = *r;
    order_.splice(order_.begin(), order_, it->second);
    return r;
  }
  order_.emplace_front(key, *r);
  index_.emplace(std::move(key), order_.begin());
  if (order_.size() > kCapacity) {
    // The 41st entry evicts the last; its key is read before the node goes.
    index_.erase(order_.back().first);
    order_.pop_back();
  }
  return r;
}

std::unique_ptr<loader::ModuleResolver> make_bundle_resolver(std::vector<Atom> externals) {
  return std::make_unique<CachedResolver>(std::make_unique<loader::NodeResolver>(std::move(externals)));
}

}  // namespace zek::driver
