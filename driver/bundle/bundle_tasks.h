#pragma once
// The bundle tasks: the entry file and every module it imports bundled into one output file
// of the target language, with its source map and manifest entry; the result record as JSON.
#include <string>

#include "loader/platform_env.h"
#include "records/options.h"
#include "records/task_support.h"

namespace zek::driver {

records::TaskResult<std::string> run_bundle_kotlin(records::KotlinOptions& options, loader::PlatformEnv& env);
records::TaskResult<std::string> run_bundle_swift(records::SwiftOptions& options, loader::PlatformEnv& env);
records::TaskResult<std::string> run_bundle_arkts(records::ArkTSOptions& options, loader::PlatformEnv& env);

}  // namespace zek::driver
