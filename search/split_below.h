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
// apart than the bound, by a margin for the x87 sums.  Otherwise the caller
// splits below by projection (split_below_projection.h).
#ifndef SEARCH_SPLIT_BELOW_H
#define SEARCH_SPLIT_BELOW_H

#include <vector>

#include "cluster.h"
#include "graph_names.h"
#include "options.h"

namespace spectral_search {

// Whether the command is below D with D <= 2 for L or Q.
bool below_by_edges(const options& chosen);

// Answers below D by edge classes and returns true, or returns false with
// parts untouched when the spectra do not separate the classes.
bool split_below_by_edges(const options& chosen, std::vector<byte_buffer>& parts, const cluster& ranks,
                          result_output& out);

}  // namespace spectral_search

#endif
