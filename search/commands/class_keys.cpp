/*
 * Lists the key columns a table run needs and makes each key by cutting the shared front off a
 * full polynomial key. The full key is encoded into scratch, the order and the coefficients known
 * to be shared are stepped over, and the rest is copied out.
 */
#include "commands/class_keys.h"

#include "arithmetic/char_poly.h"
#include "arithmetic/graph_matrices.h"

namespace spectral::search {

std::vector<key_column> key_columns(const std::vector<matrix_kind>& matrices) {
  std::vector<key_column> columns;
  // Stays -1 when only the generalized matrix calls for A: the list {generalized} gives the
  // columns {adjacency, -1} and {generalized, 0}.
  int a = -1;
  bool generalized = false;
  for (std::size_t k = 0; k < matrices.size(); ++k) {
    if (matrices[k] == matrix_kind::adjacency) a = static_cast<int>(k);
    if (matrices[k] == matrix_kind::generalized) generalized = true;
  }
  if (a >= 0 || generalized) columns.push_back({matrix_kind::adjacency, a});
  for (std::size_t k = 0; k < matrices.size(); ++k) {
    if (matrices[k] != matrix_kind::adjacency) columns.push_back({matrices[k], static_cast<int>(k)});
  }
  return columns;
}

namespace {

// The leading coefficients every graph of order n shares, and those its
// edge class fixes besides (header above).
struct shared_coefficients {
  matrix_kind kind;
  int always;
  int in_edge_class;
};
constexpr shared_coefficients shared_table[] = {
    {matrix_kind::adjacency, 2, 3},
    {matrix_kind::generalized, 2, 3},  // the complement's A
    {matrix_kind::laplacian, 1, 2},
    {matrix_kind::signless_laplacian, 1, 2},
    {matrix_kind::seidel, 2, 2},
    {matrix_kind::distance, 2, 2},
    {matrix_kind::distance_laplacian, 1, 1},
    {matrix_kind::distance_signless_laplacian, 1, 1},
    {matrix_kind::normalized_laplacian, 0, 0},
};

int leading_shared(matrix_kind kind, bool edge_classed) {
  for (const shared_coefficients& s : shared_table) {
    if (s.kind == kind) return edge_classed ? s.in_edge_class : s.always;
  }
  return 0;
}

}  // namespace

// Keys compare meaningfully only when made with the same kind and edge_classed, since both decide
// how much is cut.
void make_class_key(const graph& g, matrix_kind kind, bool edge_classed, std::vector<unsigned char>& scratch,
                    std::vector<unsigned char>& out) {
  scratch.clear();
  if (kind == matrix_kind::generalized) {
    append_poly_key(complement(g), matrix_kind::adjacency, scratch);
  } else {
    append_poly_key(g, kind, scratch);
  }
  std::size_t at = 1;  // past the order
  // Halving the head byte drops the sign bit and leaves the length: a byte of 5 means two bytes of
  // magnitude, so at moves on by 3.
  for (int k = leading_shared(kind, edge_classed); k > 0; --k) at += 1 + scratch[at] / 2;
  out.assign(scratch.begin() + static_cast<std::ptrdiff_t>(at), scratch.end());
}

}  // namespace spectral::search
