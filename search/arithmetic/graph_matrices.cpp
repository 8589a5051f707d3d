/*
 * Builds a graph's integer matrices as row-major vectors, and tests connectedness and forms the
 * complement. integer_matrix sends D, DL and DQ down the distance path, which runs one
 * breadth-first search per row, and fills the other integer kinds element by element from
 * matrix_element. The searches hold vertex sets as 64-bit masks, bit v for vertex v.
 */
#include "arithmetic/graph_matrices.h"

#include <cstdint>

#include "error.h"

namespace spectral::search {

namespace {

// The vertices at distance 1, 2, ... from `from`, a frontier at a time over
// the adjacency rows; 0 where no path leads (the caller refuses those).
void distances_from(const graph& g, int from, int* row) {
  const int n = g.order;
  for (int j = 0; j < n; ++j) row[j] = 0;
  std::uint64_t reached = std::uint64_t{1} << from;
  std::uint64_t frontier = reached;
  for (int d = 1; frontier != 0; ++d) {
    std::uint64_t next = 0;
    // f &= f - 1 clears the lowest set bit, so each frontier vertex is taken once: 0110 gives
    // vertex 1, then 2.
    for (std::uint64_t f = frontier; f != 0; f &= f - 1) next |= g.rows[__builtin_ctzll(f)];
    // Without dropping the reached vertices, the two ends of an edge would alternate in the
    // frontier and the loop would not end.
    frontier = next & ~reached;
    reached |= frontier;
    for (std::uint64_t f = frontier; f != 0; f &= f - 1) row[__builtin_ctzll(f)] = d;
  }
}

void fill_distance_matrix(const graph& g, matrix_kind kind, std::vector<int>& m) {
  const int n = g.order;
  // Checked first, since an unreached vertex keeps 0 in its row and would pass for one at distance
  // 0.
  if (!is_connected(g)) throw error::failure("not connected: it has no distance matrix");
  for (int i = 0; i < n; ++i) distances_from(g, i, m.data() + static_cast<std::size_t>(i) * n);
  if (kind == matrix_kind::distance) return;
  // DL = Tr - D, DQ = Tr + D, Tr(i, i) the transmission sum_j D(i, j).
  const int sign = kind == matrix_kind::distance_laplacian ? -1 : 1;
  for (int i = 0; i < n; ++i) {
    int* row = m.data() + static_cast<std::size_t>(i) * n;
    int transmission = 0;
    for (int j = 0; j < n; ++j) {
      transmission += row[j];
      row[j] *= sign;
    }
    // Written after the sum, which needs the diagonal still 0. On the path 0-1-2, row 0 is 0 1 2,
    // so DL gets 3 -1 -2 and DQ 3 1 2.
    row[i] = transmission;
  }
}

}  // namespace

bool is_connected(const graph& g) {
  if (g.order == 0) return true;
  // Shifting a 64-bit value by 64 is undefined, hence the separate case; order 3 gives 111.
  const std::uint64_t all = g.order == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << g.order) - 1;
  std::uint64_t reached = 1;
  std::uint64_t frontier = 1;
  while (frontier != 0) {
    std::uint64_t next = 0;
    for (std::uint64_t f = frontier; f != 0; f &= f - 1) next |= g.rows[__builtin_ctzll(f)];
    frontier = next & ~reached;
    reached |= frontier;
  }
  return reached == all;
}

graph complement(const graph& g) {
  graph c;
  c.order = g.order;
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) {
      if (!g.adjacent(i, j)) c.connect(i, j);
    }
  }
  return c;
}

std::vector<int> integer_matrix(const graph& g, matrix_kind kind) {
  const int n = g.order;
  std::vector<int> m(static_cast<std::size_t>(n) * n, 0);
  if (needs_connected(kind)) {
    fill_distance_matrix(g, kind, m);
    return m;
  }
  // Only N and AC get here and throw.
  if (!integer_entries(kind)) throw error::failure(std::string("the matrix ") + matrix_letter(kind) + " has no integer form");
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(i) * n + j] = matrix_element(g, kind, i, j);
  }
  return m;
}

}  // namespace spectral::search
