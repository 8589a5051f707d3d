// Sorting one chunk of result records in memory by key (see sort_key.h).
#ifndef SPECTRAL_RUNS_CHUNK_SORT_H
#define SPECTRAL_RUNS_CHUNK_SORT_H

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

}  // namespace spectral::runs

#endif
