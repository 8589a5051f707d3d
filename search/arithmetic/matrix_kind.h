// Which graph matrix the spectra and polynomials are taken of.
#ifndef SPECTRAL_SEARCH_ARITHMETIC_MATRIX_KIND_H
#define SPECTRAL_SEARCH_ARITHMETIC_MATRIX_KIND_H

#include <string_view>

#include "arithmetic/graph.h"

namespace spectral::search {

enum class matrix_kind {
  adjacency,           // A
  laplacian,           // L = D - A
  signless_laplacian,  // Q = D + A
  seidel,              // S = J - I - 2A
};

// The letters that name the matrices on command lines, in checkpoints and
// in the Python module.
struct matrix_letter_entry {
  matrix_kind kind;
  const char* letter;
};
inline constexpr matrix_letter_entry matrix_letters[] = {
    {matrix_kind::adjacency, "A"},
    {matrix_kind::laplacian, "L"},
    {matrix_kind::signless_laplacian, "Q"},
    {matrix_kind::seidel, "S"},
};

inline const char* matrix_letter(matrix_kind kind) {
  for (const matrix_letter_entry& e : matrix_letters) {
    if (e.kind == kind) return e.letter;
  }
  return "?";
}

// The matrix a letter names; false for a letter that names none.
inline bool matrix_of_letter(std::string_view letter, matrix_kind& kind) {
  for (const matrix_letter_entry& e : matrix_letters) {
    if (letter == e.letter) {
      kind = e.kind;
      return true;
    }
  }
  return false;
}

// True for L and Q: the eigenvalues sum to 2m, so graphs with different
// edge counts are at distance at least 2.
inline bool trace_is_twice_edges(matrix_kind kind) {
  return kind == matrix_kind::laplacian || kind == matrix_kind::signless_laplacian;
}

// Element (i, j), 0-based, of g's matrix: the integers every exact and
// fast route starts from.
inline int matrix_element(const graph& g, matrix_kind kind, int i, int j) {
  if (i == j) return trace_is_twice_edges(kind) ? g.degree(i) : 0;
  const bool edge = g.adjacent(i, j);
  switch (kind) {
    case matrix_kind::adjacency:
    case matrix_kind::signless_laplacian:
      return edge ? 1 : 0;
    case matrix_kind::laplacian:
      return edge ? -1 : 0;
    case matrix_kind::seidel:
      return edge ? -1 : 1;
  }
  return 0;
}

}  // namespace spectral::search

#endif
