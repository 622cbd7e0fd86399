#pragma once
// Where the compile, bundle and parse pipelines plug into the binding's tasks: one function per
// task kind. Each runs on a worker thread inside the task's guard, with the task's own copy of
// the options, the environment the call selected and (compile and parse tasks) the source
// already loaded and registered, and returns its result record or the error chain of the
// failure. They live in the driver, above the option and result records they take, and run
// without Node, so tests reach them directly; until a pipeline exists its function fails with
// "... is not available in this build".
#include <memory>
#include <string>

#include "loader/platform_env.h"
#include "records/leftovers.h"
#include "records/error_reporters/graphical.h"
#include "records/options.h"
#include "records/results.h"
#include "records/task_support.h"

namespace zek::driver {

using records::ArkTSOptions;
using records::CodeOutput;
using records::CppCodeOptions;
using records::CppOptions;
using records::FileOutput;
using records::KotlinOptions;
using records::Leftovers;
using records::ParseOptions;
using loader::PlatformEnv;
using loader::SourceInput;
using records::SwiftOptions;
using records::TaskResult;


// File tasks: compile, write the output files, report what was written. With `left` given, a
// task that succeeds leaves its syntax tree (and the comments read with it) there instead of
// freeing it, for the caller to free once the result has gone back.
TaskResult<FileOutput> compile_kotlin_file(KotlinOptions& options, PlatformEnv& env,
                                           const SourceInput& source, std::unique_ptr<Leftovers>* left = nullptr);
TaskResult<FileOutput> compile_swift_file(SwiftOptions& options, PlatformEnv& env,
                                          const SourceInput& source, std::unique_ptr<Leftovers>* left = nullptr);
TaskResult<FileOutput> compile_arkts_file(ArkTSOptions& options, PlatformEnv& env,
                                          const SourceInput& source, std::unique_ptr<Leftovers>* left = nullptr);
TaskResult<FileOutput> compile_cpp_file(CppOptions& options, PlatformEnv& env,
                                        const SourceInput& source, std::unique_ptr<Leftovers>* left = nullptr);

// Code tasks: compile and return the code (`left` as for the file tasks).
TaskResult<CodeOutput> compile_kotlin_code(KotlinOptions& options, PlatformEnv& env,
                                           const SourceInput& source, std::unique_ptr<Leftovers>* left = nullptr);
TaskResult<CodeOutput> compile_swift_code(SwiftOptions& options, PlatformEnv& env,
                                          const SourceInput& source, std::unique_ptr<Leftovers>* left = nullptr);
TaskResult<CodeOutput> compile_arkts_code(ArkTSOptions& options, PlatformEnv& env,
                                          const SourceInput& source, std::unique_ptr<Leftovers>* left = nullptr);
// The C++ text itself.
TaskResult<std::string> compile_cpp_code(const CppCodeOptions& options, PlatformEnv& env,
                                         const SourceInput& source);

// Bundle tasks: the JSON text the promise resolves with.
// `colour`: how the modules' reports are rendered, as the call chose.
TaskResult<std::string> bundle_kotlin_modules(KotlinOptions& options, PlatformEnv& env,
                                              const records::RendererSettings& colour);
TaskResult<std::string> bundle_swift_modules(SwiftOptions& options, PlatformEnv& env,
                                             const records::RendererSettings& colour);
TaskResult<std::string> bundle_arkts_modules(ArkTSOptions& options, PlatformEnv& env,
                                             const records::RendererSettings& colour);

}  // namespace zek::driver

// The binding's tasks call the entries by these names.
namespace zek::binding {
using driver::bundle_arkts_modules;
using driver::bundle_kotlin_modules;
using driver::bundle_swift_modules;
using driver::compile_arkts_code;
using driver::compile_arkts_file;
using driver::compile_cpp_code;
using driver::compile_cpp_file;
using driver::compile_kotlin_code;
using driver::compile_kotlin_file;
using driver::compile_swift_code;
using driver::compile_swift_file;
}  // namespace zek::binding
