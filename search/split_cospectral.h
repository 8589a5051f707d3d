// The second phase of a split cospectral run: each rank owns the
// polynomials whose hash falls to it, receives their graphs from every rank
// (one all-to-all exchange), and finds their classes by sorting locally, so
// that no class is ever split across ranks.  Rank 0 sums the counts and
// writes the classes in the order of their first graph.
#ifndef SEARCH_SPLIT_COSPECTRAL_H
#define SEARCH_SPLIT_COSPECTRAL_H

#include <vector>

#include "cluster.h"
#include "graph_names.h"
#include "options.h"

namespace spectral_search {

// parts: this rank's parts, as record blocks; out is written on rank 0 only.
void split_cospectral(const options& chosen, std::vector<byte_buffer> parts, const cluster& ranks, result_output& out);

}  // namespace spectral_search

#endif
