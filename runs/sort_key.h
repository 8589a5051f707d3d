// The order of result records: ascending by their x87 extended key.
//
// The key (bytes 16-25: 64-bit significand, then sign and exponent) maps to
// an unsigned 80-bit integer whose order is the order of the values: a
// positive value gets its sign bit set, a negative one has all 80 bits
// inverted.  NaNs land beyond the infinities, so every key sorts to a
// well-defined place.
//
// The one rule for -0: it is the same key as +0 (compare() gives 0).  The
// merge folds the two into one sortable form; the chunk sort, which works
// on the bytes in place and may order equal keys as it likes, leaves -0
// before +0 inside a chunk.
#ifndef SPECTRAL_RUNS_SORT_KEY_H
#define SPECTRAL_RUNS_SORT_KEY_H

#include <cstdint>
#include <cstring>

#include "result_record.h"

namespace spectral::runs {

struct sortable_key {
  std::uint16_t high;  // sign and exponent
  std::uint64_t low;   // significand
  bool operator<(const sortable_key& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  bool operator==(const sortable_key& other) const { return high == other.high && low == other.low; }
};

constexpr int key_bytes = 10;

// The sortable form of the ten key bytes at `key`, in place, and back:
// from_sortable(to_sortable(k)) gives the original bytes.
inline void to_sortable(unsigned char* key) {
  if (key[9] & 0x80) {
    for (int b = 0; b < key_bytes; ++b) key[b] = static_cast<unsigned char>(~key[b]);
  } else {
    key[9] |= 0x80;
  }
}

inline void from_sortable(unsigned char* key) {
  if (key[9] & 0x80) {
    key[9] &= 0x7F;
  } else {
    for (int b = 0; b < key_bytes; ++b) key[b] = static_cast<unsigned char>(~key[b]);
  }
}

// Ten key bytes read as the integer they spell (bytes in sortable form give
// the key order).
inline sortable_key key_bits(const unsigned char* key) {
  sortable_key bits;
  std::memcpy(&bits.low, key, 8);
  std::memcpy(&bits.high, key + 8, 2);
  return bits;
}

// The sortable form of a record's key, -0 folded into +0.
inline sortable_key sortable_key_of(const result_record& record) {
  sortable_key bits = key_bits(record.bytes + records::key_offset);
  if ((bits.high & 0x7FFF) == 0 && bits.low == 0) bits.high = 0;  // -0 counts as +0
  if (bits.high & 0x8000) return sortable_key{static_cast<std::uint16_t>(~bits.high), ~bits.low};
  return sortable_key{static_cast<std::uint16_t>(bits.high | 0x8000), bits.low};
}

// 1 when the key of left is greater than that of right, -1 when it is less,
// 0 otherwise (equal, -0 and +0 included, or unordered because one is a NaN).
int compare(const void* left, const void* right);

}  // namespace spectral::runs

#endif
