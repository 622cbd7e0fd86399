#pragma once
// The rate of source bytes a benchmark reports. The library's bytes_per_second prints in units
// of 2^20 bytes; the speed goals are in megabytes of 10^6, so that figure is reported too.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

inline void report_source_rate(benchmark::State& state, size_t bytes_per_iteration) {
  const int64_t bytes = static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes_per_iteration);
  state.SetBytesProcessed(bytes);
  state.counters["source_MB_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}

// The module size a benchmark builds: ZEK_BENCH_BYTES when it holds a positive number (a small
// module keeps an instruction-count run under callgrind short), else `fallback`.
inline size_t bench_module_bytes(size_t fallback) {
  if (const char* env = std::getenv("ZEK_BENCH_BYTES")) {
    std::string_view text(env);
    size_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec == std::errc() && end == text.data() + text.size() && n > 0) return n;
  }
  return fallback;
}
