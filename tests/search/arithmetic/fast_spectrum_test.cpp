// The double spectrum's bound against the x87 spectrum it stands in for:
// every graph on up to 6 vertices and random graphs up to order 62, for
// every matrix.  The bound must hold for every eigenvalue and stay small
// enough to filter with (below 10^-9 up to a dozen vertices).
#include "arithmetic/fast_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/exact_spectrum.h"
#include "search_fixture.h"

namespace spectral::search {
namespace {

void expect_within_bound(const graph& g, matrix_kind kind, const std::string& what) {
  std::vector<double> fast(static_cast<std::size_t>(g.order));
  std::vector<std::int64_t> ticks(static_cast<std::size_t>(g.order));
  const double bound = fast_spectrum(g, kind, fast.data());
  exact_spectrum_ticks(g, kind, ticks.data());
  EXPECT_LT(bound, g.order <= 12 ? 1e-9 : 1e-6) << what;
  for (int p = 0; p < g.order; ++p) {
    const long double exact = tick_value(ticks[static_cast<std::size_t>(p)]);
    EXPECT_LE(std::fabs(static_cast<long double>(fast[static_cast<std::size_t>(p)]) - exact), bound)
        << what << " eigenvalue " << p;
  }
}

const matrix_kind kinds[] = {matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian,
                             matrix_kind::seidel, matrix_kind::normalized_laplacian};

TEST(FastSpectrum, EveryGraphUpToSixVertices) {
  for (int order = 1; order <= 6; ++order) {
    for (const std::string& line : search_test::all_graphs(order)) {
      graph g;
      spectral::graph6::decode_line(line, g);
      for (const matrix_kind kind : kinds) expect_within_bound(g, kind, line);
    }
  }
}

TEST(FastSpectrum, RandomGraphsUpToOrder62) {
  std::mt19937_64 random(20261217);
  for (const int order : {7, 9, 10, 12, 17, 31, 47, 62}) {
    for (const double density : {0.1, 0.5, 0.9}) {
      graph g;
      g.order = order;
      std::bernoulli_distribution edge(density);
      for (int i = 0; i < order; ++i) {
        for (int j = i + 1; j < order; ++j) {
          if (edge(random)) g.connect(i, j);
        }
      }
      for (const matrix_kind kind : kinds) expect_within_bound(g, kind, spectral::graph6::encode(g));
    }
  }
}

TEST(FastSpectrum, TraceOfTheMatrix) {
  graph g;
  g.order = 4;
  g.connect(0, 1);
  g.connect(1, 2);
  g.connect(2, 3);
  EXPECT_EQ(matrix_trace(g, matrix_kind::laplacian), 6);
  EXPECT_EQ(matrix_trace(g, matrix_kind::signless_laplacian), 6);
  EXPECT_EQ(matrix_trace(g, matrix_kind::adjacency), 0);
  EXPECT_EQ(matrix_trace(g, matrix_kind::seidel), 0);
}

}  // namespace
}  // namespace spectral::search
