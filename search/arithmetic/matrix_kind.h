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
  normalized_laplacian,  // N = I - D^(-1/2) A D^(-1/2), 0 on an isolated vertex's diagonal
  distance,              // D: shortest-path distances (connected graphs)
  distance_laplacian,    // DL = Tr - D, Tr the diagonal of transmissions (row sums of D)
  distance_signless_laplacian,  // DQ = Tr + D
  generalized,           // AC: A and the complement's A together (a key, no spectrum)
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
    {matrix_kind::normalized_laplacian, "N"},
    {matrix_kind::distance, "D"},
    {matrix_kind::distance_laplacian, "DL"},
    {matrix_kind::distance_signless_laplacian, "DQ"},
    {matrix_kind::generalized, "AC"},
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

// True for D, DL and DQ: a graph that is not connected has no distance
// matrix.
inline bool needs_connected(matrix_kind kind) {
  return kind == matrix_kind::distance || kind == matrix_kind::distance_laplacian ||
         kind == matrix_kind::distance_signless_laplacian;
}

// False for AC alone: a pair of polynomials, not one matrix's spectrum, so
// it has no distance of spectra.
inline bool has_spectrum(matrix_kind kind) { return kind != matrix_kind::generalized; }

// True for the matrices with integer entries (all but N and AC): their
// polynomial is char_poly's integer one.
inline bool integer_entries(matrix_kind kind) { return has_spectrum(kind) && kind != matrix_kind::normalized_laplacian; }

// Whether the double-precision screen (fast_spectrum's proven bound) is
// used: its proof needs elements of bounded size (Frobenius norm at most
// 500), which A, L, Q, S and N have on every order up to 62 and the
// distance matrices have not.
inline bool screen_applies(matrix_kind kind) { return has_spectrum(kind) && !needs_connected(kind); }

// True for A, L, Q, S and D, whose energies the energy command takes: the
// spectrum's spread about its mean trace/n, with the trace read off
// matrix_element's diagonal (0 for D, whose diagonal is d(v, v) = 0, so
// its energy is the distance energy sum |lambda|).
inline bool energy_applies(matrix_kind kind) {
  return kind == matrix_kind::adjacency || kind == matrix_kind::laplacian ||
         kind == matrix_kind::signless_laplacian || kind == matrix_kind::seidel || kind == matrix_kind::distance;
}

// True for A, L, Q and S, which mates and closest take: their candidates
// come from geng by the edge count the spectrum fixes (or all of an
// order), and every candidate has their spectrum (not so D, DL, DQ).
inline bool mates_apply(matrix_kind kind) {
  return kind == matrix_kind::adjacency || kind == matrix_kind::laplacian ||
         kind == matrix_kind::signless_laplacian || kind == matrix_kind::seidel;
}

// Element (i, j), 0-based, of g's A, L, Q or S: the integers every exact and
// fast route starts from (the distance matrices are in graph_matrices.h).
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
    default:
      break;
  }
  return 0;
}

}  // namespace spectral::search

#endif
