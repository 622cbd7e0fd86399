#include "driver/road/input_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace zek::driver::road {

std::string refuse_input_file(std::string_view raw) {
  if (raw.find('\0') != std::string_view::npos)
    return "option `filename` holds a NUL byte, which no path can hold";
  std::string path(raw.substr(0, raw.find('?')));
  // Opened without blocking: opening a FIFO for reading would wait for a writer.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    // A missing file is left to the loader, which reports it in its own words.
    if (errno == ENOENT) return {};
    return fmt::format("failed to read {}: {}", path, std::strerror(errno));
  }
  struct stat st;
  int r = ::fstat(fd, &st);
  int err = errno;
  ::close(fd);
  if (r != 0) return fmt::format("failed to read {}: {}", path, std::strerror(err));
  if (!S_ISREG(st.st_mode))
    return fmt::format("failed to read {}: not a regular file (only regular files are compiled)", path);
  if (static_cast<uint64_t>(st.st_size) > kMaxInputBytes)
    return fmt::format("failed to read {}: {} bytes is more than the {} bytes a source may hold", path,
                       static_cast<uint64_t>(st.st_size), kMaxInputBytes);
  return {};
}

}  // namespace zek::driver::road
