#pragma once
// What a compile may read as its input file: a regular file (also through a symbolic link)
// that the source positions can hold, named by a path without a NUL byte. A FIFO or a device
// would block the reading thread or never end; a NUL would end the path early at the system
// call, so another file would be read.
#include <cstdint>
#include <string>
#include <string_view>

namespace zek::driver::road {

// The largest input: source positions are 32-bit offsets shared by every file of a map.
inline constexpr uint64_t kMaxInputBytes = (uint64_t{1} << 32) - 2;

// The reason the file is refused, or the empty text when it may be read. A "?" and what
// follows it is a query, not a part of the file's path (the loaders read the path before it).
std::string refuse_input_file(std::string_view path);

}  // namespace zek::driver::road
