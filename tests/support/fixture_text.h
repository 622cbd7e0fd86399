#pragma once
// The text of a file of the test fixtures, by its path under tests/fixtures (empty when it cannot
// be read: a test reading it asserts it is not).
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace zek::pass_test {

inline std::string fixture_text(std::string_view path) {
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/" + std::string(path));
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace zek::pass_test
