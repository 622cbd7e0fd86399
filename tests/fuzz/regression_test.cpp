// The fuzz target on the saved inputs: the small corpus the fuzz driver starts from and every
// finding turned into a regression case. Each must run without an internal failure (which
// aborts), and give a result or an error text of bounded size; in the sanitizer build this
// also runs every input under ASan and UBSan.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/fuzz/parse_target.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_in(const char* sub) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(fs::path(ZEK_FUZZ_DIR) / sub)) {
    if (e.is_regular_file()) out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

zek::fuzz::RunOutcome run_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  return zek::fuzz::run_parse_input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The error text grows at most linearly with the source; the tree's JSON is some tens of
// bytes per source byte.
void expect_bounded(const fs::path& p, const zek::fuzz::RunOutcome& r) {
  const size_t bound = (r.parsed ? 64 : 16) * r.source_bytes + (size_t{2} << 20);
  EXPECT_LE(r.output_bytes, bound) << p.filename();
}

TEST(FuzzCorpus, EveryInputRuns) {
  auto files = inputs_in("corpus");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) expect_bounded(f, run_file(f));
}

TEST(FuzzRegressions, EveryFindingRunsWithABoundedResult) {
  auto files = inputs_in("regressions");
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) expect_bounded(f, run_file(f));
}

TEST(FuzzRegressions, FindingsGiveTheirErrors) {
  struct Case {
    const char* file;
    bool parsed;
    const char* first_line;  // a part of the error's first line
  };
  const Case cases[] = {
      {"tsx_conditional_tags", false, "Unexpected eof"},
      {"comparison_chain", false, "nesting limit"},
      {"type_args_past_limit", false, "nesting limit"},
      {"else_if_chain", true, ""},
      {"nested_elements", false, "nesting limit"},
      {"repeated_labels", false, "Label a is already declared"},
      {"repeated_labels_json", false, "Label a is already declared"},
      {"keyof_chain", false, ""},
      {"shebang", true, ""},
      {"assign_props_deep", false, "assignment property is invalid syntax"},
      {"proto_twice", false, "__proto__"},
      // Calls with type arguments inside unclosed calls: every level read its rest twice.
      {"type_arg_calls_unclosed", false, "'const' declarations must be initialized"},
      {"type_arg_calls_nested", false, "Expected ')', got '<eof>'"},
      // The same shape 3,000 levels deep: every level read the levels inside it once more,
      // and the nesting limit's error came after a misleading "Expression expected".
      {"type_arg_calls_deep", false, "nesting limit"},
  };
  for (const auto& c : cases) {
    auto r = run_file(fs::path(ZEK_FUZZ_DIR) / "regressions" / c.file);
    EXPECT_EQ(r.parsed, c.parsed) << c.file << ": " << r.first_line;
    EXPECT_NE(r.first_line.find(c.first_line), std::string::npos) << c.file << ": " << r.first_line;
  }
}

}  // namespace
