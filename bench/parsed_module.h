#pragma once
// The module the in-process pass benchmarks compile: the Kotlin benchmarks' source in a plain
// platform environment, with a handler that collects the diagnostics of the benchmark's thread
// for as long as it lives. parse() gives a fresh tree for each iteration, since the passes
// change the tree they run on.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "bench/kotlin_module.h"
#include "common/diagnostics.h"
#include "loader/parse_source.h"
#include "loader/platform_env.h"

struct BenchModule {
  // A module of about `bytes` bytes.
  explicit BenchModule(size_t bytes)
      : env(zek::loader::platform_env(zek::loader::EnvKind::Plain)),
        source(kotlin_module(bytes)),
        handler(std::make_unique<zek::CollectingEmitter>()),
        scope(handler) {}

  // The tree of `file` (the source registered in `env`), or none with the benchmark marked
  // skipped: a benchmark that cannot parse its module measures nothing.
  std::optional<zek::ast::Module> parse(benchmark::State& state, zek::SourceFileRef file,
                                        const zek::loader::SyntaxSwitches& switches = {}) {
    auto module = zek::loader::parse_source_file(*env->hygiene, std::move(file), handler, nullptr, switches);
    if (!module) {
      state.SkipWithError("the benchmark module does not parse");
      return std::nullopt;
    }
    return std::move(*module);
  }

  std::shared_ptr<zek::loader::PlatformEnv> env;
  const std::string source;
  zek::DiagnosticHandler handler;
  zek::DiagnosticHandler::Scope scope;
};
