#pragma once
// The ArkTS pass tests' road: TypeScript without the dialect's restrictions in, the module
// printed by the ArkTS printer and compared as exact text.
#include "tests/support/pass_harness.h"

namespace zek::arkts {

inline const pass_test::Road kArkTsRoad{.loose = true, .printer = pass_test::Printer::ArkTs, .want = pass_test::Want::Text};

}  // namespace zek::arkts
