// The x87 spectra of N, D, DL and DQ against LAPACK's dsyev on the same
// matrices formed independently in double: every graph on up to 6
// vertices (the connected ones for the distance matrices).
#include "arithmetic/exact_spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "arithmetic/graph_matrices.h"
#include "search_fixture.h"

#ifdef HAVE_LAPACK
// Fortran calling convention: scalars go by pointer, and the lengths of the two character
// arguments follow at the end, by value.
extern "C" void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                       double* work, const int* lwork, int* info, std::size_t jobz_length, std::size_t uplo_length);
#endif

namespace spectral::search {
namespace {

#ifdef HAVE_LAPACK
// Takes the matrix by value because dsyev overwrites it. Row-major storage does no harm to the
// column-major routine, since the matrices are symmetric.
std::vector<double> lapack_eigenvalues(std::vector<double> a, int n) {
  std::vector<double> w(static_cast<std::size_t>(n));
  int lwork = -1;
  int info = 0;
  double query = 0;
  // With lwork = -1 this call only writes the best workspace size into query; the second call does
  // the solving. "N" asks for eigenvalues without vectors.
  dsyev_("N", "U", &n, a.data(), &n, w.data(), &query, &lwork, &info, 1, 1);
  lwork = static_cast<int>(query);
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dsyev_("N", "U", &n, a.data(), &n, w.data(), work.data(), &lwork, &info, 1, 1);
  EXPECT_EQ(info, 0);
  return w;
}

// The matrix by its definition; distances by breadth-first search from
// each vertex on the adjacency lists.
std::vector<double> matrix_of(const graph& g, matrix_kind kind) {
  const int n = g.order;
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0);
  const auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i) * n + j]; };
  if (kind == matrix_kind::normalized_laplacian) {
    for (int i = 0; i < n; ++i) {
      // An isolated vertex gets a zero row, diagonal included. Below, adjacency makes both degrees
      // at least 1, so the division is never by zero.
      at(i, i) = g.degree(i) > 0 ? 1 : 0;
      for (int j = 0; j < n; ++j) {
        if (i != j && g.adjacent(i, j)) at(i, j) = -1 / std::sqrt(double(g.degree(i)) * g.degree(j));
      }
    }
    return a;
  }
  for (int s = 0; s < n; ++s) {
    // -1 marks a vertex not reached yet. It would stay in the sums and entries of a disconnected
    // graph, so the caller must skip those.
    std::vector<int> dist(static_cast<std::size_t>(n), -1);
    std::vector<int> queue{s};
    dist[s] = 0;
    // The queue grows inside the loop, hence the index, which stays valid when push_back
    // reallocates.
    for (std::size_t q = 0; q < queue.size(); ++q) {
      for (int v = 0; v < n; ++v) {
        if (g.adjacent(queue[q], v) && dist[v] < 0) {
          dist[v] = dist[queue[q]] + 1;
          queue.push_back(v);
        }
      }
    }
    double transmission = 0;
    for (int v = 0; v < n; ++v) transmission += dist[v];
    for (int v = 0; v < n; ++v) {
      const double sign = kind == matrix_kind::distance_laplacian ? -1 : 1;
      // From an end of the path on 3 vertices the distances are 0, 1, 2 and the transmission 3:
      // the row is 0, 1, 2 for D, 3, -1, -2 for DL and 3, 1, 2 for DQ.
      at(s, v) = v == s ? (kind == matrix_kind::distance ? 0 : transmission) : sign * dist[v];
    }
  }
  return a;
}
#endif

TEST(ExactSpectrum, NewMatricesAgreeWithLapack) {
#ifndef HAVE_LAPACK
  GTEST_SKIP() << "LAPACK not found at configure time";
#else
  for (int order = 1; order <= 6; ++order) {
    for (const std::string& line : search_test::all_graphs(order)) {
      graph g;
      spectral::graph6::decode_line(line, g);
      for (const matrix_kind kind : {matrix_kind::normalized_laplacian, matrix_kind::distance,
                                     matrix_kind::distance_laplacian, matrix_kind::distance_signless_laplacian}) {
        if (needs_connected(kind) && !is_connected(g)) continue;
        std::vector<std::int64_t> ticks(static_cast<std::size_t>(order));
        exact_spectrum_ticks(g, kind, ticks.data());
        std::vector<double> expected = lapack_eigenvalues(matrix_of(g, kind), order);
        std::sort(expected.begin(), expected.end());
        for (int p = 0; p < order; ++p) {
          // Eigenvalues are paired by position, so the ticks must come in ascending order too,
          // repeated values included.
          EXPECT_NEAR(static_cast<double>(tick_value(ticks[p])), expected[p], 1e-9)
              << line << " " << matrix_letter(kind) << " eigenvalue " << p;
        }
      }
    }
  }
#endif
}

}  // namespace
}  // namespace spectral::search
