#pragma once
// The plans of a road's chain made for the options of recent calls (see
// PassChain::take_rows_of), which a build's calls mostly share: a few kept, the one used
// longest ago dropped for a new one. A plan is told apart by the options that decide it and
// one fact of the module the road reads before its chain (whether it declares the app class,
// say). The lock is held for the lookup only; a plan is made outside it (two calls that miss
// at once both make one, and the second to be done uses the first's).
#include <algorithm>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "common/hygiene.h"

namespace zek::driver {

template <typename Options, typename Plan>
class ChainPlans {
 public:
  explicit ChainPlans(size_t kept) : kept_(kept) {}
  // The plan of `options` and `fact`, made by `make(options, fact)` when none is kept.
  template <typename Make>
  std::shared_ptr<const Plan> plan_for(const Options& options, bool fact, Make make) {
    if (auto plan = find(options, fact)) return plan;
    std::shared_ptr<const Plan> plan;
    {
      // No pass of a plan runs; none takes a mark of the call's hygiene store.
      HygieneGlobals own;
      HygieneGlobals::Scope scope(own);
      plan = std::make_shared<const Plan>(make(options, fact));
    }
    std::lock_guard lock(mu_);
    for (const Entry& e : entries_)
      if (e.fact == fact && e.options == options) return e.plan;
    if (entries_.size() == kept_) entries_.pop_back();
    entries_.insert(entries_.begin(), Entry{options, fact, plan});
    return plan;
  }
  size_t size() const {
    std::lock_guard lock(mu_);
    return entries_.size();
  }

 private:
  std::shared_ptr<const Plan> find(const Options& options, bool fact) {
    std::lock_guard lock(mu_);
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].fact != fact || !(entries_[i].options == options)) continue;
      std::rotate(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(i),
                  entries_.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return entries_.front().plan;
    }
    return nullptr;
  }
  struct Entry {
    Options options;
    bool fact;
    std::shared_ptr<const Plan> plan;
  };
  const size_t kept_;
  mutable std::mutex mu_;
  std::vector<Entry> entries_;  // the most recently used first
};

}  // namespace zek::driver
