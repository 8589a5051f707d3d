// The chunk size of the external sort and its buffer.  Compiled once per
// chunk size, so that a test build can merge many chunks on small inputs
// while the programs sort 10,000,000 records at a time.
#include "external_sort.h"

#ifndef SORT_CHUNK_RECORDS
#define SORT_CHUNK_RECORDS 10000000
#endif

const std::int64_t sort_chunk_records = SORT_CHUNK_RECORDS;

namespace sort_pass {
// 320,000,000 bytes in the programs; untouched pages cost no memory.
result_record a[SORT_CHUNK_RECORDS];
}  // namespace sort_pass
