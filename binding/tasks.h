#pragma once
// The task frames and the call entry shared by the asynchronous functions. A function's source
// file names its option reader, platform and pipeline; everything else happens here.
#include <node_api.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "binding/host/task_diagnostics.h"
#include "binding/napi_support.h"
#include "common/deep_work.h"
#include "driver/entries/task_entries.h"
#include "driver/road/input_file.h"
#include "loader/platform_env.h"
#include "records/error_reporters/graphical.h"
#include "records/options.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::binding {

// The environments and the sources loaded in them, which the tasks hand to the driver.
using namespace loader;

inline std::string result_text(const FileOutput& out) { return serialize_file_output(out); }
// The record's texts are spent once it is written: their blocks go to the result pool, where
// the next call's print finds memory already touched.
inline std::string result_text(CodeOutput&& out) {
  // A large code's record is written over the code's own block: the two are not held at once
  // while the call's tree is still being freed.
  constexpr size_t kRecordOverCodeFrom = size_t{1} << 20;
  std::string text = out.code.size() >= kRecordOverCodeFrom ? serialize_code_output_over_code(out)
                                                            : serialize_code_output(out);
  give_back_code_texts(std::move(out));
  return text;
}
inline std::string result_text(std::string out) { return out; }

// The source of a compile task: "fileContent" registered under "filename" as it is, or the
// file read through the environment's loader; for toCppCode, its code as an anonymous source.
// The text moves into the registration (the task's options are its own, and nothing reads
// the text from them later).
inline std::expected<SourceInput, std::string> load_task_source(TargetOptions& o, PlatformEnv& env) {
  if (o.input.file_content) return register_source(env, o.input.filename, std::move(*o.input.file_content));
  // A FIFO or a device would hold the worker thread for good.
  if (std::string why = driver::road::refuse_input_file(o.input.filename); !why.empty())
    return std::unexpected(std::move(why));
  return load_source(env, o.input.filename, std::nullopt);
}
inline std::expected<SourceInput, std::string> load_task_source(CppCodeOptions& o, PlatformEnv& env) {
  return register_source(env, std::nullopt, std::move(o.code));
}

// Whether a pipeline failed where a worker's stack ran short: a walk, a lowering or a print
// stopped there (also one whose stop came as an internal error).
inline bool stopped_for_depth(const records::TaskError& e) {
  for (const std::string& text : e.chain)
    if (text.find(kTooDeeplyNestedText) != std::string::npos) return true;
  return false;
}

// A pipeline's outcome; where it failed because a worker's stack ran short, the outcome of the
// pipeline done again (`again`) as deep work, on a stack that holds any tree the parser accepts
// (common/deep_work.h). The first run's reports go with its outcome: the second run reports
// afresh.
template <class Outcome, class Again>
Outcome with_deep_retry(Outcome first, Again&& again) {
  if (first || !stopped_for_depth(first.error())) return first;
  std::optional<Outcome> deep;
  const bool ran = run_deep_work([&] {
    deep = records::run_guarded([&] { return again(); });
  });
  if (!ran || !deep) return first;
  return std::move(*deep);
}

// Sources from this size up leave their syntax tree to be freed after the result has gone
// back (see binding/host/late_frees.h); a smaller tree is freed faster than it is handed over.
inline constexpr size_t kFreeLaterFrom = size_t{64} << 10;

// A compile or bundle task: the run takes over the task's options; everything runs
// inside the guard, so an internal failure rejects the promise instead of ending the host.
// Compile and bundle pipelines run under the task's diagnostic handler.
template <class Options, auto Pipeline>
class PipelineTask final : public Task {
 public:
  // Pipelines that can leave their syntax tree to be freed after the result has gone back.
  static constexpr bool kLeavesTree = std::is_invocable_v<decltype(Pipeline), Options&, PlatformEnv&,
                                                          const SourceInput&, std::unique_ptr<Leftovers>*>;

 private:
  // Compile tasks get their source loaded first; bundle tasks load their modules themselves.
  static constexpr bool kTakesSource =
      kLeavesTree || std::is_invocable_v<decltype(Pipeline), Options&, PlatformEnv&, const SourceInput&>;
  template <class F>
  struct ResultOf;
  template <class R, class... Args>
  struct ResultOf<R (*)(Args...)> {
    using type = R;
  };
  using Outcome = typename ResultOf<decltype(Pipeline)>::type;

 public:
  PipelineTask(Options options, std::shared_ptr<PlatformEnv> env, records::RendererSettings colour)
      : options_(std::move(options)), env_(std::move(env)), colour_(colour) {}

  void compute() override {
    // A task runs once: its options move to the run rather than being copied (an inline
    // source text is most of them).
    Options run_options = std::move(options_);
    // What the pipeline leaves; freed by the end of this function unless it can wait for the
    // result to go back.
    std::unique_ptr<Leftovers> left;
    // The call's own hygiene store goes with it; the trees it leaves to be freed later hold no
    // reference to it.
    PlatformEnv env = env_->for_call();
    auto outcome = run_guarded([&]() -> Outcome {
      if constexpr (kTakesSource) {
        auto loaded = load_task_source(run_options, env);
        if (!loaded) return std::unexpected(TaskError::message(std::move(loaded.error())));
        // The output is written before the task ends; nothing later reads the input's text.
        CallSource held(std::move(*loaded));
        const SourceInput& source = held.input();
        // The options of a second run, should one be needed (their source text has moved to the
        // source already: the copy is small).
        Options again = run_options;
        auto run = [&](Options& o) {
          return run_with_task_diagnostics(source.map, colour_, [&] {
            if constexpr (kLeavesTree) {
              const bool large = source.file->text().size() >= kFreeLaterFrom;
              return Pipeline(o, env, source, large ? &left : nullptr);
            } else {
              return Pipeline(o, env, source);
            }
          });
        };
        return with_deep_retry(run(run_options), [&] { return run(again); });
      } else if constexpr (std::is_invocable_v<decltype(Pipeline), Options&, PlatformEnv&,
                                                 const records::RendererSettings&>) {
        // A bundle's modules register in the environment's map: what is reported at a place in
        // one of them is shown with its file and source text, as a compile's is.
        Options again = run_options;
        auto run = [&](Options& o) {
          return run_with_task_diagnostics(env.sources->current(), colour_,
                                           [&] { return Pipeline(o, env, colour_); });
        };
        return with_deep_retry(run(run_options), [&] { return run(again); });
      } else {
        return Pipeline(run_options, env);
      }
    });
    free_after_result(left);
    if (!outcome) {
      result = to_call_error(outcome.error());
      return;
    }
    result = result_text(std::move(*outcome));
  }

 private:
  Options options_;
  std::shared_ptr<PlatformEnv> env_;
  records::RendererSettings colour_;  // the reports' colour, chosen when the call was made
};

struct EntrySpec {
  const char* resource_name;  // the async work's name, for the host's diagnostics
  const char* platform;       // "APP-ANDROID", "APP-IOS" or "APP-HARMONY"
  bool bundle = false;        // bundle functions add the plug-in to the module list
};

// The call entry of the options-first functions: arguments, options, environment, task,
// promise. Every failure before queueing is thrown synchronously and nothing is queued.
template <class Options, class Task>
napi_value options_call_body(napi_env env, napi_callback_info info,
                             ReadResult<Options> (*reader)(std::string_view),
                             const EntrySpec& spec) {
  napi_value args[2] = {nullptr, nullptr};
  if (auto st = read_args(env, info, 2, args); !st) {
    throw_call_error(env, st.error());
    return nullptr;
  }
  // Read straight from the Buffer's bytes, before connecting the signal runs any JavaScript
  // code; a fault in them is still reported after the signal's own.
  std::optional<ReadResult<Options>> options;
  if (auto st = read_options_buffer(env, args[0], [&](std::string_view text) { options.emplace(reader(text)); });
      !st) {
    throw_call_error(env, st.error());
    return nullptr;
  }
  auto link = connect_signal(env, args[1]);
  if (!link) {
    throw_call_error(env, link.error());
    return nullptr;
  }
  auto fail = [&](const CallError& error) -> napi_value {
    throw_call_error(env, error);
    return nullptr;
  };
  if (!*options) return fail(CallError{kStatusInvalidArg, options->error().text()});

  std::shared_ptr<PlatformEnv> platform;
  // The reports' colour is decided here, for this call only: the call's "noColor", else the
  // environment as it is now (read on this thread, where the host changes it).
  auto colour_mode = records::ColorMode::Auto;
  if constexpr (std::is_base_of_v<TargetOptions, Options>) {
    if (spec.bundle) add_plugin_module((*options)->input);
    const OutputBaseOptions& out = (*options)->output;
    if (out.no_color) colour_mode = records::ColorMode::NoColor;
    bool plain = (out.is_app || out.is_module) && !out.force_preprocess;
    platform = select_platform_env(plain, out.is_x, spec.platform);
  } else {
    // toCppCode carries no output options: always the app-x environment of its platform.
    platform = select_platform_env(false, true, spec.platform);
  }
  auto promise = queue_task(env,
                            std::make_unique<Task>(std::move(**options), std::move(platform),
                                                   records::make_graphical_reporter(colour_mode)),
                            *link, spec.resource_name);
  if (!promise) return fail(promise.error());
  return *promise;
}

// The same, with nothing let out as an exception (see guard_call).
template <class Options, class Task>
napi_value options_call_entry(napi_env env, napi_callback_info info,
                              ReadResult<Options> (*reader)(std::string_view),
                              const EntrySpec& spec) {
  return guard_call(env, [&] { return options_call_body<Options, Task>(env, info, reader, spec); });
}

}  // namespace zek::binding
