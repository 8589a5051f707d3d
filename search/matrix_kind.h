// Which graph matrix the spectra and polynomials are taken of.
#ifndef SEARCH_MATRIX_KIND_H
#define SEARCH_MATRIX_KIND_H

namespace spectral_search {

enum class matrix_kind {
  adjacency,           // A
  laplacian,           // L = D - A
  signless_laplacian,  // Q = D + A
  seidel,              // S = J - I - 2A
};

// True for L and Q: the eigenvalues sum to 2m, so graphs with different
// edge counts are at distance at least 2.
inline bool trace_is_twice_edges(matrix_kind kind) {
  return kind == matrix_kind::laplacian || kind == matrix_kind::signless_laplacian;
}

}  // namespace spectral_search

#endif
