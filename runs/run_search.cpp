#include "run_search.h"

#include "result_record.h"
#include "sort_key.h"

namespace spectral::runs {

namespace {

// The run is ascending in the key order, so the search compares sortable
// keys rather than values: that order is total (NaNs included) and
// therefore monotone along any run the sort made.
sortable_key sortable_bound(long double bound) {
  result_record record{};
  layout::put_extended(record.bytes + records::key_offset, bound);
  return sortable_key_of(record);
}

// The first index in [0, n) whose key makes `after_bound` true, n when none
// does; after_bound must be false, then true along the run.  Reads about
// log2(n) single records.
template <typename AfterBound>
std::int64_t partition_point(const sorted_run& run, AfterBound after_bound) {
  std::int64_t low = 0;
  std::int64_t high = run.record_count();
  result_record record;
  while (low < high) {
    const std::int64_t middle = low + (high - low) / 2;
    run.read(middle, record);
    if (after_bound(sortable_key_of(record))) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

std::int64_t first_after(const sorted_run& run, long double bound) {
  const sortable_key b = sortable_bound(bound);
  return partition_point(run, [&b](const sortable_key& key) { return b < key; });
}

std::int64_t first_not_before(const sorted_run& run, long double bound) {
  const sortable_key b = sortable_bound(bound);
  return partition_point(run, [&b](const sortable_key& key) { return !(key < b); });
}

}  // namespace spectral::runs
