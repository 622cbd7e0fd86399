// The bundle hash: the checksum against its published check value, base 36, and the hash of
// fixed modules.
#include "bundler/hash.h"

#include <gtest/gtest.h>

#include "common/hygiene.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {
namespace {

TEST(BundleHash, ChecksumCheckValue) {
  Crc64 crc;
  crc.update("123456789");
  EXPECT_EQ(crc.value(), 0x6C40DF5F0B497347ull);
  Crc64 split;
  split.update("1234");
  split.update("56789");
  EXPECT_EQ(split.value(), crc.value());
  EXPECT_EQ(Crc64().value(), 0u);
}

TEST(BundleHash, Base36) {
  const std::pair<uint64_t, std::string_view> rows[] = {
      {0, "0"}, {35, "z"}, {36, "10"}, {1295, "zz"}, {~uint64_t(0), "3w5e11264sgsf"}};
  for (auto [v, want] : rows) EXPECT_EQ(to_base36(v), want) << v;
}

std::string hash_of(std::string_view src, std::optional<std::string_view> package = std::nullopt) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  SourceFileMap files;
  ast::Module m = pass_test::parse_module(src, {.loose = true});
  if (package) m.package = SharedText(*package);
  auto h = compute_module_hash(files, m);
  if (!h) return "error: " + h.error().render();
  return *h;
}

TEST(BundleHash, FixedModules) {
  // A module that prints nothing feeds nothing to the checksum.
  EXPECT_EQ(hash_of(""), "0");
  const std::string plain = hash_of("const a = 1;\nfunction f() { return a; }\n");
  EXPECT_EQ(plain, hash_of("const a = 1;\nfunction f() { return a; }\n"));
  EXPECT_LE(plain.size(), 13u);
  EXPECT_EQ(plain.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz"), std::string::npos);
  // Layout of the source plays no part; the package line does, and so does any change of code.
  EXPECT_EQ(plain, hash_of("const a = 1; function f() {\n\n   return a;\n}"));
  EXPECT_NE(plain, hash_of("const a = 1;\nfunction f() { return a; }\n", "com.example"));
  EXPECT_NE(plain, hash_of("const a = 2;\nfunction f() { return a; }\n"));
  // The value itself: a change here renames every library bundle's file.
  EXPECT_EQ(plain, "30p89iv2c0w35");
  EXPECT_EQ(hash_of("{ x(); }\nl: while (true) { break l; }\nexport const y = x;\n", "com.example"), "2cwst7vv6rg8d");
  // What the printer refuses is the hash's error, under its own context.
  EXPECT_EQ(hash_of("import { x } from './m';"),
            "error: failed to emit module to calculate hash\n\nCaused by:\n    import source './m' is not a package path");
}

}  // namespace
}  // namespace zek::bundler
