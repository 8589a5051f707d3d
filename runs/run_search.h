// Binary searches on a sorted run for the queries: where the records above
// a bound, or from a bound on, begin.  A report over [first_after(b), ...)
// holds every record whose key is greater than b, as a filter over the
// whole run would list them.
#ifndef SPECTRAL_RUNS_RUN_SEARCH_H
#define SPECTRAL_RUNS_RUN_SEARCH_H

#include <cstdint>

#include "external_sort.h"

namespace spectral::runs {

// The index of the first record whose key comes after `bound` in the key
// order of sort_key.h (-0 the same as +0), record_count() when none does.
// For keys that are not NaNs that is the first key greater than bound.
std::int64_t first_after(const sorted_run& run, long double bound);

// The index of the first record whose key does not come before `bound`:
// for keys that are not NaNs, the first key greater than or equal to bound.
std::int64_t first_not_before(const sorted_run& run, long double bound);

}  // namespace spectral::runs

#endif
