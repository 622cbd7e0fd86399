#pragma once
// The rate of source bytes a benchmark reports. The library's bytes_per_second prints in units
// of 2^20 bytes; the speed goals are in megabytes of 10^6, so that figure is reported too.
#include <benchmark/benchmark.h>

#include <cstdint>

inline void report_source_rate(benchmark::State& state, size_t bytes_per_iteration) {
  const int64_t bytes = static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes_per_iteration);
  state.SetBytesProcessed(bytes);
  state.counters["source_MB_per_s"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kIsRate);
}
