#pragma once
// The Kotlin and Swift printers keep the form of each name they write in a cache of slots by
// the atom's word (two slots a word), held in the emitter as one block: a print uses, and
// clears, only as many slots as its source has room for names, so that a small module's print
// does not clear the whole block.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace zek::codegen {

// Clears what the cache's first slots need for a module of `source_bytes` bytes of source
// (SIZE_MAX: a bundle's), at least 1 << `least_bits` of them; `cleared` counts the slots
// cleared so far. Returns the shift that takes a hashed word to a slot in use.
template <typename Slot, size_t N>
unsigned fit_name_cache(std::array<Slot, N>& cache, size_t& cleared, size_t source_bytes, unsigned least_bits) {
  static_assert(std::has_single_bit(N), "the slots in use are a power of two");
  // About one name in every 16 bytes of source at most, and two slots for each word.
  const unsigned bits = std::clamp<unsigned>(static_cast<unsigned>(std::bit_width(source_bytes / 16)), least_bits,
                                             static_cast<unsigned>(std::countr_zero(N)));
  const size_t slots = size_t{1} << bits;
  if (slots > cleared) {
    std::fill(cache.begin() + cleared, cache.begin() + slots, Slot{});
    cleared = slots;
  }
  return 64 - bits;
}

}  // namespace zek::codegen
