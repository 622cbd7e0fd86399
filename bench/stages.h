#pragma once
// What the stage benchmarks of the compile calls share: the options text the node benchmarks
// send, and the timing of a call's stages, each into a counter ms_<stage> (milliseconds per
// call).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/json_writer.h"

// The options text bench/kotlin_calls.js and bench/swift_calls.js send.
inline std::string call_options_text(const std::string& source) {
  std::string out;
  zek::JsonWriter w(out);
  w.begin_object();
  w.key("input").begin_object();
  w.key("filename").string("/bench/module.zek");
  w.key("root").string("/bench");
  w.key("fileContent").string(source);
  w.end_object();
  w.key("output").begin_object();
  w.key("isModule").boolean(true);
  w.key("noColor").boolean(true);
  w.end_object();
  w.end_object();
  return out;
}

// The time each named stage of the calls took, summed over the calls.
class Stages {
 public:
  explicit Stages(benchmark::State& state) : state_(state) {}
  template <class F>
  auto run(const char* name, F&& f) {
    auto t = std::chrono::steady_clock::now();
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      add(name, t);
    } else {
      auto r = f();
      add(name, t);
      return r;
    }
  }
  void report() {
    const double calls = static_cast<double>(state_.iterations());
    for (const auto& [name, s] : seconds_) state_.counters[std::string("ms_") + name] = s * 1e3 / calls;
  }

 private:
  void add(const char* name, std::chrono::steady_clock::time_point t) {
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    for (auto& [n, total] : seconds_)
      if (n == name) {
        total += s;
        return;
      }
    seconds_.emplace_back(name, s);
  }
  benchmark::State& state_;
  std::vector<std::pair<std::string, double>> seconds_;
};
