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
// (split_below_projection.h) or, past that, over meetings of parts
// (split_below_blocks.h).  A rank's parts are read and sent one at a time.
#ifndef SPECTRAL_SEARCH_SPLIT_BELOW_BY_EDGES_H
#define SPECTRAL_SEARCH_SPLIT_BELOW_BY_EDGES_H

#include <functional>
#include <vector>

#include "cluster/cluster.h"
#include "input/graph_names.h"
#include "parts/run_request.h"

namespace spectral::search {

// Whether the command is below D with D <= 2 for L or Q.
bool below_by_edges(const run_request& chosen);

// Answers below D by edge classes and returns true, or returns false when
// the spectra do not separate the classes or the busiest rank's share
// would outgrow half of --memory.  mine: this rank's parts; load(k) gives
// part k's records (as often as asked).  Collective.
bool split_below_by_edges(const run_request& chosen, const std::vector<int>& mine,
                          const std::function<byte_buffer(int)>& load, const cluster& ranks, result_output& out);

}  // namespace spectral::search

#endif
