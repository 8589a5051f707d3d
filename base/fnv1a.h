// FNV-1a, 64-bit: the toolkit's one non-cryptographic hash, for ordering
// keys quickly (equality is always decided on the bytes) and for the
// checksums of the search's part files, which it must never change.
#ifndef SPECTRAL_BASE_FNV1A_H
#define SPECTRAL_BASE_FNV1A_H

#include <cstddef>
#include <cstdint>

namespace spectral {

constexpr std::uint64_t fnv1a_start = 1469598103934665603ULL;

// The hash of `size` bytes continued from h (fnv1a_start for a fresh one),
// so that a file can be hashed block by block.
inline std::uint64_t fnv1a(const unsigned char* data, std::size_t size, std::uint64_t h = fnv1a_start) {
  for (std::size_t k = 0; k < size; ++k) h = (h ^ data[k]) * 1099511628211ULL;
  return h;
}

}  // namespace spectral

#endif
