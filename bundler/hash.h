#pragma once
// The content hash of a bundle: the module printed as Kotlin (indentation aside) through a
// CRC-64/ECMA-182 checksum, written in base 36. The printed text is the one a library bundle's
// file name carries a hash of, so equal modules give equal names.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "ast/nodes.h"
#include "common/error_chain.h"
#include "common/source_files.h"

namespace zek::bundler {

// CRC-64/ECMA-182: polynomial 0x42F0E1EBA9EA3693, initial value 0, no reflection, no final xor.
class Crc64 {
 public:
  void update(std::string_view bytes);
  uint64_t value() const { return value_; }

 private:
  uint64_t value_ = 0;
};

// Lower-case base 36, most significant digit first, "0" for zero.
std::string to_base36(uint64_t value);

inline constexpr std::string_view kHashErrorContext = "failed to emit module to calculate hash";

std::expected<std::string, ErrorChain> compute_module_hash(const SourceFileMap& files, const ast::Module& module);

}  // namespace zek::bundler
