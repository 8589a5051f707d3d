// below D split by ranges of a projection, for every matrix and distance:
// for a vector s of entries -1, 0 and 1, |s.(x - y)| <= |x - y|_1, so two
// graphs at distance below D have projections closer than D.  The
// projection is one coordinate of the padded spectra (the one whose values
// lie furthest apart over all graphs), taken in ticks, so it is exact.
//
// The graphs are cut by projection into one slice per rank, of about equal
// counts; a rank receives its slice widened by D and a margin on both
// sides, finds the pairs among what it received and keeps those whose
// first graph (in the canonical order, canonical_order.h) lies in its own
// slice: every pair is kept by exactly one rank, and a rank holds its slice
// and the overlap instead of every spectrum.  Rank 0 hands the pairs on as
// the single pass does (pair_report.h).
//
// What the ranks tell each other first, each field a little-endian uint64
// (int64 as two's complement), back to back:
//   coordinate ranges  for every coordinate c of the rank's padded spectra,
//                      the least and the largest value: 16 bytes each
//   projection sample  the rank's number of graphs, then up to 1024 of its
//                      projections, evenly spaced in ascending order
#ifndef SPECTRAL_SEARCH_SPLIT_BELOW_BY_PROJECTION_H
#define SPECTRAL_SEARCH_SPLIT_BELOW_BY_PROJECTION_H

#include <cstdint>
#include <functional>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "parts/run_request.h"
#include "split/pair_report.h"

namespace spectral::search {

// Where the slices meet: slice r is [cuts[r - 1], cuts[r]) of the
// projection, with no lower end for r = 0 and no upper end for the last;
// cuts ascend, and equal cuts leave a slice empty.
struct projection_slices {
  std::vector<std::int64_t> cuts;  // one fewer than the slices
  // The slice a projection lies in.
  std::size_t owner(std::int64_t p) const;
  // The slices [first, last] that a graph at projection p must reach when
  // pairs span less than reach: those whose slice widened by reach on both
  // sides holds p.
  std::pair<std::size_t, std::size_t> reached(std::int64_t p, std::int64_t reach) const;
};

// Cuts for `slices` slices of about equal counts among every rank's values
// (each rank its own, in any order), from a regular sample of each rank's
// values; the same cuts on every rank.  Collective.
projection_slices slices_of(std::vector<std::int64_t> values, std::size_t slices, const cluster& ranks);

namespace range_bytes {
constexpr std::size_t low_offset = 0;
constexpr std::size_t high_offset = 8;
constexpr std::size_t coordinate_size = 16;
}  // namespace range_bytes

namespace sample_bytes {
constexpr std::size_t graphs_offset = 0;
constexpr std::size_t first_sample_offset = 8;
constexpr std::size_t sample_size = 8;
}  // namespace sample_bytes

spectral::layout::bytes range_summary(const std::vector<std::int64_t>& low, const std::vector<std::int64_t>& high);
// Widens low and high (max_order long) by a rank's ranges.
void add_ranges(const spectral::layout::bytes& summary, std::vector<std::int64_t>& low, std::vector<std::int64_t>& high);

// A rank's sample of its `graphs` projections (sorted ascending).
spectral::layout::bytes projection_sample(const std::vector<std::int64_t>& sorted);

// Answers below D from the spectra of this rank's parts (mine; load(k)
// gives part k's records, as often as asked), sent one part at a time, and
// returns true; or returns false, before anything is sent, when the
// busiest rank would receive more than half of --memory.  A listing's runs
// go to spill (pair_report.h).  Collective.
bool split_below_by_projection(const run_request& chosen, const std::vector<int>& mine,
                               const std::function<byte_buffer(int)>& load, const cluster& ranks,
                               const listing_spill& spill, pair_sink& sink);

}  // namespace spectral::search

#endif
