#pragma once
// The small-module mix of bench/small_modules.js (smallMix in bench/kotlin_source.js): 300
// modules of 2 to 12 KB of the Kotlin benchmarks' source, each with names of its own, as a
// build tool hands a compiler one file after another.
#include <string>
#include <vector>

#include "bench/kotlin_module.h"

inline constexpr int kSmallMixModules = 300;

// The size module `i` of the mix is built to (about; a unit is never cut).
inline size_t small_mix_bytes(int i) { return 2000 + static_cast<size_t>(i) * 7919 % 10001; }

inline std::vector<std::string> small_mix_sources() {
  std::vector<std::string> out;
  out.reserve(kSmallMixModules);
  for (int i = 0; i < kSmallMixModules; ++i) {
    std::string text = kotlin_module(small_mix_bytes(i));
    const std::string name = "C" + std::to_string(i) + "_";
    std::string renamed;
    renamed.reserve(text.size() + text.size() / 16);
    for (size_t at = 0;;) {
      const size_t found = text.find("Counter", at);
      renamed.append(text, at, found == std::string::npos ? std::string::npos : found - at);
      if (found == std::string::npos) break;
      renamed += name;
      at = found + 7;
    }
    out.push_back(std::move(renamed));
  }
  return out;
}
