// Sorting one chunk of result records in memory by key (see sort_key.h).
#ifndef SPECTRAL_RUNS_CHUNK_SORT_H
#define SPECTRAL_RUNS_CHUNK_SORT_H

#include <cstddef>
#include <cstdint>

#include "result_record.h"

namespace spectral::runs {

// Sorts records ascending by key, in place, on up to `threads` threads.
// Records with equal keys come in no particular order (-0 sorts before +0).
void sort_chunk(result_record* records, std::int64_t count, int threads);

// Sorts a chunk as two runs, its first and second halves, each on its own
// thread when there are two and the chunk is large, and returns where the
// second run starts.  The merge takes the two runs as parts of one chunk:
// the order of equal keys within a chunk is free.
std::int64_t sort_chunk_in_runs(result_record* records, std::int64_t count, int threads);

// What a sort of keys alone moves in place of whole records: the ten key
// bytes in their sortable form (sort_key.h), then the record's index in the
// input as a 48-bit little-endian integer, which names its payload.
struct keyed_item {
  unsigned char bytes[16];
};
static_assert(sizeof(keyed_item) == 16, "keyed_item layout");
constexpr std::size_t item_index_offset = 10;

// The same two sorts for keyed items.  The order depends on the keys alone,
// so items made from a chunk of records come out exactly as the records
// would: sort_items_in_runs as sort_chunk_in_runs, sort_items as sort_chunk.
std::int64_t sort_items_in_runs(keyed_item* items, std::int64_t count, int threads);
void sort_items(keyed_item* items, std::int64_t count, int threads);

}  // namespace spectral::runs

#endif
