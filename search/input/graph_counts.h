// How many graphs there are on n vertices up to isomorphism (all of them,
// or the connected ones), as published (OEIS A000088 and A001349): the
// number of graphs nauty-geng makes, and so the total of a pass over them.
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

}  // namespace spectral::search

#endif
