#pragma once
// The bundle tasks: the entry file and every module it imports bundled into one output file
// of the target language, with its source map and manifest entry; the result record as JSON.
#include <string>
#include <vector>

#include <tsl/ordered_map.h>

#include "loader/platform_env.h"
#include "records/error_reporters/graphical.h"
#include "records/options.h"
#include "records/task_support.h"

namespace zek::driver {

// The scoped slots of `kivModulesArtifacts` by package; a later record of a package replaces
// an earlier one.
tsl::ordered_map<Atom, std::vector<Atom>> artifact_scoped_slots_by_package(
    const std::vector<records::KivModulesArtifacts>& artifacts);

// `pool_threads` is the number of threads of the loading pool; 0 leaves it to the pool (the
// tasks' choice), a number pins it (the tests compare the bytes of pools of different sizes).
// `colour` is how the modules' reports are rendered, as the call chose when it was made (plain
// text when left out).
records::TaskResult<std::string> run_bundle_kotlin(records::KotlinOptions& options, loader::PlatformEnv& env,
                                                   int pool_threads = 0, const records::RendererSettings& colour = {});
records::TaskResult<std::string> run_bundle_swift(records::SwiftOptions& options, loader::PlatformEnv& env,
                                                  int pool_threads = 0, const records::RendererSettings& colour = {});
records::TaskResult<std::string> run_bundle_arkts(records::ArkTSOptions& options, loader::PlatformEnv& env,
                                                  int pool_threads = 0, const records::RendererSettings& colour = {});

}  // namespace zek::driver
