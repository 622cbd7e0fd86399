#pragma once
// The precompiled header of the tests of the layers below the syntax tree (see
// tests/support/test_pch.h): GoogleTest and the standard headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>
