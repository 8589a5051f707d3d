// How many graphs there are on n vertices with m edges, up to isomorphism,
// counted (not generated) by Pólya's theorem: the graphs are the orbits of
// the symmetric group S_n on the 2-colourings of the n(n-1)/2 vertex pairs,
// so by Burnside
//   count(n, m) = (1/n!) sum over permutations p of [x^m] prod_c (1 + x^|c|),
// the product over the cycles c of p on the pairs.  Permutations of one
// cycle type act alike, so the sum runs over the partitions of n, each
// weighted by the n! / prod_k (k^(j_k) j_k!) permutations of its type.
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH_COUNTS_H
#define SPECTRAL_SEARCH_INPUT_GRAPH_COUNTS_H

#include <cstdint>

namespace spectral::search {

// The most vertices graphs_with_edges counts: its sums stay below 2^128
// and each count below 2^64 (on 16 vertices a class holds some 10^22).
constexpr int graph_counts_max_order = 15;

// The graphs on n vertices with m edges (0 for m outside 0..n(n-1)/2).
// Throws spectral::error (failure) for n outside 1..graph_counts_max_order.
std::uint64_t graphs_with_edges(int n, int m);

}  // namespace spectral::search

#endif
