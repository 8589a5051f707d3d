// below D with D <= 2 for L and Q, split by edge count: the eigenvalues of
// L and Q sum to twice the edge count m, so two graphs with different edge
// counts are at distance at least 2 |m - m'| >= 2 and every pair below D
// lies inside one edge class.  Each edge class goes to one rank (the
// largest first, each to the least loaded rank), which receives only its
// classes' spectra and finds their pairs; rank 0 sorts and writes them.
//
// The argument holds for exact eigenvalues; those here are rounded to
// 10^-12, so the split is taken only when the spectra read show it exact:
// between neighbouring edge classes the sums of the ticks must lie further
// apart than the bound, by a margin for the x87 sums.  It is declined too
// when the busiest rank would receive more than half of --memory of
// spectra.  Either way the caller splits below by projection
// (below_by_projection.h) or, past that, over meetings of parts
// (pairs_by_meetings.h).  A rank's parts are read and sent one at a time.
//
// The classes a rank has, as it tells every other rank, 32 bytes a class
// back to back, each field a little-endian uint64 (int64 as two's
// complement): the edge count m, the rank's graphs with it, and the least
// and the largest sum of their ticks.
#ifndef SPECTRAL_SEARCH_SPLIT_BELOW_BY_EDGES_H
#define SPECTRAL_SEARCH_SPLIT_BELOW_BY_EDGES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <vector>

#include "byte_layout.h"
#include "cluster/cluster.h"
#include "commands/near_pairs.h"
#include "parts/run_request.h"
#include "split/pair_report.h"

namespace spectral::search {

// An edge class as the ranks see it together: its graphs and the least and
// largest sum of ticks among them.
struct edge_class {
  std::uint64_t graphs = 0;
  std::int64_t low = std::numeric_limits<std::int64_t>::max();
  std::int64_t high = std::numeric_limits<std::int64_t>::min();
};

namespace edge_class_bytes {
constexpr std::size_t edges_offset = 0;
constexpr std::size_t graphs_offset = 8;
constexpr std::size_t low_offset = 16;
constexpr std::size_t high_offset = 24;
constexpr std::size_t size = 32;
}  // namespace edge_class_bytes

spectral::layout::bytes edge_class_summary(const std::map<std::int64_t, edge_class>& classes);
// Adds a rank's summary into classes: graphs summed, ranges widened.
void add_edge_classes(const spectral::layout::bytes& summary, std::map<std::int64_t, edge_class>& classes);

// Whether neighbouring classes lie apart by more than the bound: a pair
// across classes is at distance at least the gap of their tick sums
// (|sum (x - y)| <= sum |x - y|), less a few ticks for the x87 sums.
bool classes_apart(const std::map<std::int64_t, edge_class>& classes, long double bound);

// The rank of each class: the largest class first, each to the least
// loaded rank; loads: the graphs each rank receives.
std::map<std::int64_t, std::size_t> class_owners(const std::map<std::int64_t, edge_class>& classes, int ranks,
                                                 std::vector<std::uint64_t>& loads);

// Whether the command is below D with D <= 2 for L or Q.
bool below_by_edges(const run_request& chosen);

// Answers below D by edge classes and returns true, or returns false when
// the spectra do not separate the classes or the busiest rank's share
// would outgrow half of --memory.  mine: this rank's parts; load(k) gives
// part k's records (as often as asked); a listing's runs go to spill
// (pair_report.h).  Collective.
bool split_below_by_edges(const run_request& chosen, const std::vector<int>& mine,
                          const std::function<byte_buffer(int)>& load, const cluster& ranks,
                          const listing_spill& spill, pair_sink& sink);

}  // namespace spectral::search

#endif
