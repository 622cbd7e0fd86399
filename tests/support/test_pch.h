#pragma once
// The headers nearly every test reads, precompiled once for the test executables of the layers
// built on the syntax tree (see tests/CMakeLists.txt): the light header's, the syntax tree with
// its visitors, and the source-text headers the tests use most. A test still includes what it
// uses itself.
#include "tests/support/test_pch_light.h"

#include "ast/debug.h"
#include "ast/equality.h"
#include "ast/span.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "common/source_files.h"
#include "visit/visitors.h"
