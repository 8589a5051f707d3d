// Sorting one chunk of result records in memory by key, and the key order
// the merge uses.
//
// The 80-bit x87 key (bytes 16-25: 64-bit significand, then sign and
// exponent) maps to an unsigned 80-bit integer whose order is the order of
// the values: a positive value gets its sign bit set, a negative one has all
// 80 bits inverted.  NaNs land beyond the infinities, so every key sorts to
// a well-defined place.
#ifndef DISTANCE_CHUNK_SORT_H
#define DISTANCE_CHUNK_SORT_H

#include <cstdint>
#include <cstring>

#include "external_sort.h"

struct sortable_key {
  std::uint16_t high;  // sign and exponent
  std::uint64_t low;   // significand
  bool operator<(const sortable_key& other) const {
    return high != other.high ? high < other.high : low < other.low;
  }
  bool operator==(const sortable_key& other) const { return high == other.high && low == other.low; }
};

// The sortable form of a record's key; -0 and +0 give the same form, as
// they compare equal.
inline sortable_key mergeKey(const result_record& record) {
  std::uint64_t low;
  std::uint16_t high;
  std::memcpy(&low, record.bytes + records::key_offset, 8);
  std::memcpy(&high, record.bytes + records::key_offset + 8, 2);
  if ((high & 0x7FFF) == 0 && low == 0) high = 0;  // -0 counts as +0
  if (high & 0x8000) return sortable_key{static_cast<std::uint16_t>(~high), ~low};
  return sortable_key{static_cast<std::uint16_t>(high | 0x8000), low};
}

// Sorts records ascending by key, in place.  Records with equal keys come
// in no particular order (-0 sorts before +0).
void sortChunk(result_record* records, std::int64_t count);

// Sorts a large chunk as two runs, its first and second halves, one on each
// of two threads, and returns where the second run starts; a small chunk is
// sorted whole and the result is count.  The merge takes the two runs as
// parts of one chunk: the order of equal keys within a chunk is free.
std::int64_t sortChunkInRuns(result_record* records, std::int64_t count);

#endif
