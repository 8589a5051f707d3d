// How many graphs there are on n vertices up to isomorphism: all of them or
// the connected ones, as published (OEIS A000088 and A001349), the number
// of graphs nauty-geng makes and so the total of a pass over them; and
// those with m edges, counted (not generated) by Pólya's theorem.  The
// graphs with m edges are the orbits of the symmetric group S_n on the
// 2-colourings of the n(n-1)/2 vertex pairs, so by Burnside
//   count(n, m) = (1/n!) sum over permutations p of [x^m] prod_c (1 + x^|c|),
// the product over the cycles c of p on the pairs.  Permutations of one
// cycle type act alike, so the sum runs over the partitions of n, each
// weighted by the n! / prod_k (k^(j_k) j_k!) permutations of its type.
#ifndef SPECTRAL_SEARCH_INPUT_GRAPH_COUNTS_H
#define SPECTRAL_SEARCH_INPUT_GRAPH_COUNTS_H

#include <cstdint>

namespace spectral::search {

// 0 where the table stops (n < 1 or n > 12).
inline std::uint64_t graphs_on(int n, bool connected) {
  static constexpr std::uint64_t all[] = {1,     2,      4,        11,         34,           156,
                                          1044,  12346,  274668,   12005168,   1018997864,   165091172592};
  static constexpr std::uint64_t joined[] = {1,    1,     2,       6,          21,           112,
                                             853,  11117, 261080,  11716571,   1006700565,   164059830476};
  if (n < 1 || n > 12) return 0;
  return (connected ? joined : all)[n - 1];
}

// The most vertices graphs_with_edges counts: its sums stay below 2^128
// and each count below 2^64 (on 16 vertices a class holds some 10^22).
constexpr int graph_counts_max_order = 15;

// The graphs on n vertices with m edges (0 for m outside 0..n(n-1)/2).
// Throws spectral::error (failure) for n outside 1..graph_counts_max_order.
std::uint64_t graphs_with_edges(int n, int m);

}  // namespace spectral::search

#endif
