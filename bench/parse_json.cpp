// Source text to syntax-tree JSON, the work of one parse() call: register the text, parse it
// as a TypeScript module and write the tree as JSON. Reports source bytes per second.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "binding/host/parse_task.h"
#include "common/hygiene.h"
#include "loader/platform_env.h"
#include "source_rate.h"

namespace {

std::string corpus() {
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/parser/valid_corpus.ts");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string big_source() {
  std::string one = corpus(), all;
  while (all.size() < (2u << 20)) all += one;
  return all;
}

// state.range(0): 1 for one large module of about 2 MB, 0 for the corpus file alone (a few KB,
// the size of a typical call), 2 for the corpus file registered where a session's positions
// stand after some 16 MB of texts (the binding's environment is shared by its calls, so the
// positions written in most calls have eight digits, not four).
void BM_SourceToJson(benchmark::State& state) {
  const std::string src = state.range(0) == 1 ? big_source() : corpus();
  const uint32_t first_position = state.range(0) == 2 ? uint32_t{16} << 20 : 1;
  zek::records::ParseOptions options;
  size_t out_bytes = 0;
  for (auto _ : state) {
    // A fresh environment per round keeps the position space from filling up.
    zek::loader::PlatformEnv env;
    env.sources = std::make_unique<zek::loader::EnvSourceMaps>([] { return nullptr; }, first_position);
    env.hygiene = std::make_shared<zek::HygieneGlobals>();
    auto input = zek::loader::register_source(env, std::nullopt, src);
    auto json = zek::binding::run_parse(*input, options, env);
    if (!json) {
      state.SkipWithError("parse failed");
      break;
    }
    out_bytes = json->size();
    benchmark::DoNotOptimize(json->data());
    // As the binding does once the JavaScript string is made.
    zek::records::give_back_result_buffer(std::move(*json));
  }
  report_source_rate(state, src.size());
  state.counters["json_bytes"] = static_cast<double>(out_bytes);
}
BENCHMARK(BM_SourceToJson)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The large source of BM_SourceToJson/1 with text past ASCII before each copy of the corpus, as
// bench/parse_calls.js makes it: state.range(0) 0 for none, 1 for accented Latin letters only
// (the result is handed to the engine in one byte a character), 2 for characters beyond
// Latin-1 (two bytes a character).
std::string big_source_with(int64_t kind) {
  const std::string one = corpus();
  const std::string line = kind == 1   ? "export const greeting = \"gr\u00fc\u00dfe, na\u00efve caf\u00e9\";\n"
                           : kind == 2 ? "export const greeting = \"gr\u00fc\u00dfe, \u4e16\u754c \U0001F600, na\u00efve caf\u00e9\";\n"
                                       : "";
  std::string plain, all;
  while (plain.size() < (2u << 20)) {
    plain += one;
    all += line;
    all += one;
  }
  return all;
}

// The same work in the form the binding hands to the engine (ASCII, Latin-1 or UTF-16, made as
// the JSON is written), with the result's blocks given back as the binding does once the
// engine lets go of the string. Beside BM_SourceToJson/1, it shows what the form costs.
void BM_SourceToEngineText(benchmark::State& state) {
  const std::string src = big_source_with(state.range(0));
  zek::records::ParseOptions options;
  size_t out_units = 0;
  for (auto _ : state) {
    zek::loader::PlatformEnv env;
    env.sources = std::make_unique<zek::loader::EnvSourceMaps>([] { return nullptr; }, 1);
    env.hygiene = std::make_shared<zek::HygieneGlobals>();
    auto input = zek::loader::register_source(env, std::nullopt, src);
    auto out = zek::binding::run_parse_for_engine(
        *input, options, env, zek::records::make_graphical_reporter(zek::records::ColorMode::NoColor));
    if (!out) {
      state.SkipWithError("parse failed");
      break;
    }
    out_units = out->form == zek::records::TextForm::kUtf16 ? out->wide.size() : out->text.size();
    benchmark::DoNotOptimize(out->text.data());
    benchmark::DoNotOptimize(out->wide.data());
    zek::records::give_back_result_buffer(std::move(out->text));
    zek::records::give_back_wide_buffer(std::move(out->wide));
  }
  report_source_rate(state, src.size());
  state.counters["result_units"] = static_cast<double>(out_units);
}
BENCHMARK(BM_SourceToEngineText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
