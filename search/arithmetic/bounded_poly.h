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

// A matrix of order at most bounded_order, each entry a 64-bit word holding
// the integer modulo 2^64 (two's complement).
struct bounded_matrix {
  int order = 0;
  bool symmetric = false;
  std::uint64_t at[bounded_order][bounded_order];
};

// The coefficients of det(xI - M) from x^n down to x^0.
struct bounded_poly {
  int order = 0;
  std::int64_t c[bounded_order + 1];
};

// Copies the integer matrix `entries` (order n, row-major) into m when its
// polynomial is within the bound; false (m unspecified) when it is not.
bool fits_bounded(const std::vector<int>& entries, int n, bounded_matrix& m);

// The same for g's A, L, Q or S, built from the adjacency rows.
bool fits_bounded(const graph& g, matrix_kind kind, bounded_matrix& m);

// det(xI - M) for a matrix fits_bounded accepted.
void bounded_char_poly(const bounded_matrix& m, bounded_poly& p);

// The complement's adjacency polynomial from g's adjacency polynomial `a`
// (an order-n bounded_poly of g) and g's walk counts; false (p unspecified)
// when the complement's polynomial is not within the bound.
bool bounded_complement_poly(const graph& g, const bounded_poly& a, bounded_poly& p);

}  // namespace spectral::search

#endif
