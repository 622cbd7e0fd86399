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

#include "common/diagnostics.h"
#include "common/json_writer.h"
#include "loader/platform_env.h"
#include "records/leftovers.h"
#include "records/options.h"
#include "records/result_buffers.h"
#include "records/results.h"

// The options text bench/kotlin_calls.js and bench/swift_calls.js send; bench/small_modules.js
// names each module of its mix and asks for a source map (`source_map`, the code record's map).
inline std::string call_options_text(const std::string& source, const std::string& filename = "/bench/module.zek",
                                     bool source_map = false) {
  std::string out;
  zek::JsonWriter w(out);
  w.begin_object();
  w.key("input").begin_object();
  w.key("filename").string(filename);
  w.key("root").string("/bench");
  w.key("fileContent").string(source);
  w.end_object();
  w.key("output").begin_object();
  w.key("isModule").boolean(true);
  w.key("noColor").boolean(true);
  if (source_map) w.key("sourceMap").string("map");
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

// The result record's JSON text as a stage, handed back as the binding does once the host has
// it.
inline void result_json_stage(Stages& stages, zek::records::CodeOutput& out) {
  auto json = stages.run("result_json", [&] {
    std::string text = zek::records::serialize_code_output(out);
    zek::records::give_back_code_texts(std::move(out));
    return text;
  });
  benchmark::DoNotOptimize(json.data());
  zek::records::give_back_result_buffer(std::move(json));
}

// The whole call of a code task as the binding's worker runs it: options, source, pipeline,
// result text, with `read` the target's options reader and `compile` its code task.
template <typename Read, typename Compile>
void run_whole_calls(benchmark::State& state, const std::string& source, Read read, Compile compile) {
  using namespace zek;
  auto env = loader::platform_env(loader::EnvKind::Plain);
  const std::string text = call_options_text(source);
  for (auto _ : state) {
    auto options = read(records::decode_options_text(text));
    auto copy = std::move(*options);
    auto loaded = loader::register_source(*env, copy.input.filename, std::move(*copy.input.file_content));
    loader::CallSource held(std::move(*loaded));
    DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
    DiagnosticHandler::Scope scope(handler);
    // As the worker does for a source this large: the tree is left for later, here freed at the
    // end of the call (through Node it is freed on the pool once the result has gone back).
    std::unique_ptr<records::Leftovers> left;
    auto out = compile(copy, *env, held.input(), &left);
    if (!out) {
      state.SkipWithError("the compile failed");
      return;
    }
    auto json = records::serialize_code_output(*out);
    records::give_back_code_texts(std::move(*out));
    benchmark::DoNotOptimize(json.data());
    records::give_back_result_buffer(std::move(json));
  }
}
