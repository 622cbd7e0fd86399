#pragma once
// The options record of the Swift road, built from a compile's option records: what the
// compile entry hands run_swift_passes. The callback and JSON-object class names are the
// runtime's own; the export unwrapping is never asked for by a single-file compile.
#include "records/options.h"
#include "transforms/swift/chain_state.h"

namespace zek::driver {

// An empty `package` option names no package: the Objective-C exposure then stays off.
swift::SwiftTransformOptions swift_transform_options(const records::SwiftOptions& options);

}  // namespace zek::driver
