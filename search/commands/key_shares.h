// Which share of an edge class a graph's key falls into, decided before its
// polynomial is computed: from numbers the spectrum fixes and bit counts of
// the graph give at once, so that cospectral mates always share a share,
// and a class too large for memory is decided one share after another,
// each graph's polynomial computed in its share alone.
//
// With d_i the degrees, t the triangles and c_ij = |N(i) & N(j)|:
//   A:  tr A^3 = 6t,  tr A^4 = sum_i d_i^2 + sum_(i != j) c_ij^2;
//   L:  tr L^2 = sum d^2 + 2m,  tr L^3 = sum d^3 + 3 sum d^2 - 6t;
//   Q:  tr Q^2 = sum d^2 + 2m,  tr Q^3 = sum d^3 + 3 sum d^2 + 6t
// (expand (D -+ A)^3: tr(D^2 A) = 0 and tr(D A^2) = sum d_i^2).  Within an
// edge class (m fixed) these are (t, tr A^4) for A, (sum d^2, sum d^3 - 6t)
// for L and (sum d^2, sum d^3 + 6t) for Q.  AC's mates are A's mates, so
// AC takes A's share.  The other matrices have no such numbers here: all
// their graphs are in share 0.
#ifndef SPECTRAL_SEARCH_COMMANDS_KEY_SHARES_H
#define SPECTRAL_SEARCH_COMMANDS_KEY_SHARES_H

#include <cstdint>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

// The counts of a graph the shares are made of.
struct walk_counts {
  std::int64_t triangles = 0;
  std::int64_t closed_4_walks = 0;  // tr A^4
  std::int64_t degree_squares = 0;  // sum d^2
  std::int64_t degree_cubes = 0;    // sum d^3

  explicit walk_counts(const graph& g);
};

// The share (0 .. shares - 1) of g's key for `kind`, from its counts.
int key_share(const walk_counts& counts, matrix_kind kind, int shares);

}  // namespace spectral::search

#endif
