// The second phase of a split histogram: the pairs counted block by block,
// a block being one part's spectra, so that a rank holds two parts' spectra
// at a time (its own parts wait in memory up to --memory, or on its local
// disk), never every graph's.
//
// Every pair of parts meets once on some rank (part_meetings.h), which
// counts the pairs between them (or within a part met alone); the bins are
// summed over the ranks at the end: the same counts as one process over
// all graphs, since a count does not depend on how the pairs were grouped.
//
// Before counting, the ranks agree on what the bins depend on over all
// graphs: each rank sends its frame, 24 + 16 max_order bytes, each field a
// little-endian uint64 (int64 as two's complement):
//   graphs           its number of graphs
//   dimension        the largest order among them (at least 1)
//   largest_abs_sum  the bits of the double
//   ranges           for every coordinate up to max_order, the least and
//                    the largest ticks (0 past a graph's order), 16 bytes
// The bins are summed as sum_over_ranks sums a vector (cluster.h): the
// counts of every bin, then the pairs decided on the exact distance.
#ifndef SPECTRAL_SEARCH_SPLIT_HISTOGRAM_H
#define SPECTRAL_SEARCH_SPLIT_HISTOGRAM_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "arithmetic/graph.h"
#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/histogram.h"
#include "parts/run_request.h"
#include "points/spectra_table.h"

namespace spectral::search {

// What the bins depend on over all graphs: how many, the largest order, the
// largest absolute sum, and each coordinate's range (0 past a graph's
// order, as the padded table holds it).
struct histogram_frame {
  std::uint64_t graphs = 0;
  std::uint64_t dimension = 1;
  double largest_abs_sum = 0;
  std::vector<std::int64_t> least = std::vector<std::int64_t>(max_order, std::numeric_limits<std::int64_t>::max());
  std::vector<std::int64_t> most = std::vector<std::int64_t>(max_order, std::numeric_limits<std::int64_t>::min());

  void add(const spectra_table& table);
  spectral::layout::bytes bytes() const;
  // Adds another rank's frame.
  void add(const spectral::layout::bytes& theirs);
};

namespace frame_bytes {
constexpr std::size_t graphs_offset = 0;
constexpr std::size_t dimension_offset = 8;
constexpr std::size_t sum_offset = 16;
constexpr std::size_t ranges_offset = 24;  // least then most, for each coordinate
constexpr std::size_t range_size = 16;
constexpr std::size_t size = ranges_offset + range_size * static_cast<std::size_t>(max_order);
}  // namespace frame_bytes

// Every rank's bins summed, on every rank.  Collective.
histogram_bins summed_over_ranks(histogram_bins bins, const cluster& ranks);

// mine: the parts this rank answers from; load(k) gives part k's records
// (as often as asked).
void split_histogram(const run_request& chosen, const std::vector<int>& mine, const std::function<byte_buffer(int)>& load,
                     const cluster& ranks, histogram_sink& sink);

}  // namespace spectral::search

#endif
