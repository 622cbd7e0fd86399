#pragma once
// The options every road's pass chain reads, read once from a compile's option records; each
// road's builder of its own record (kotlin_pass_options, swift_transform_options,
// arkts_pass_options) starts from them and adds what only it reads.
#include "records/options.h"
#include "transforms/common/pass_options.h"

namespace zek::driver::road {

// A single-file compile's: the exports stay (a bundle turns strip_exports on for its module).
transforms::PassOptions pass_options(const records::TargetOptions& options);

}  // namespace zek::driver::road
