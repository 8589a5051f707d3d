// The characteristic polynomial of a small integer matrix in 64-bit words,
// without a single check: every operation is taken modulo 2^64, and the
// result is exact because each coefficient is proven to lie below 2^63 in
// magnitude before the work starts (the proof is in bounded_poly.cpp).
// The exact route of char_poly for every graph up to 11 vertices and most
// up to 16; what does not fit goes to char_poly's checked arithmetics.
#ifndef SPECTRAL_SEARCH_ARITHMETIC_BOUNDED_POLY_H
#define SPECTRAL_SEARCH_ARITHMETIC_BOUNDED_POLY_H

#include <cstdint>
#include <vector>

#include "arithmetic/graph.h"
#include "arithmetic/matrix_kind.h"

namespace spectral::search {

constexpr int bounded_order = 16;

// The coefficients of det(xI - M) from x^n down to x^0.
struct bounded_poly {
  int order = 0;
  std::int64_t c[bounded_order + 1];
};

// The polynomial of the integer matrix `entries` (order n, row-major) when
// it is within the bound; false (p unspecified) when it is not.
bool bounded_matrix_poly(const std::vector<int>& entries, int n, bounded_poly& p);

// The same for g's A, L, Q or S, built from the adjacency rows; false for
// every other kind.
bool bounded_graph_poly(const graph& g, matrix_kind kind, bounded_poly& p);

// AC's pair: g's adjacency polynomial and its complement's, the second
// formed from the first and g's walk counts; false when either is not
// within the bound.
bool bounded_generalized_polys(const graph& g, bounded_poly& a, bounded_poly& complement);

}  // namespace spectral::search

#endif
