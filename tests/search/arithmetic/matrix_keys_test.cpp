// The keys of the matrices beyond A, L, Q and S against routes that share
// nothing with char_poly's Berkowitz: determinants over GMP's rationals
// at n + 1 points, interpolated (Lagrange) into the polynomial.  N's
// polynomial is taken as det(xD - L) / det D on the non-isolated vertices,
// times x per isolated vertex; D, DL and DQ from the distance matrices
// formed here by Floyd-Warshall.  And the generalized spectrum: every
// Godsil-McKay switched pair shares it.
#include <gmpxx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "arithmetic/char_poly.h"
#include "arithmetic/graph_matrices.h"
#include "error.h"
#include "search_fixture.h"

namespace spectral::search {
namespace {

using rational_matrix = std::vector<std::vector<mpq_class>>;

// Gaussian elimination over the rationals.
mpq_class determinant(rational_matrix m) {
  const std::size_t n = m.size();
  mpq_class det = 1;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    while (pivot < n && m[pivot][c] == 0) ++pivot;
    if (pivot == n) return 0;
    if (pivot != c) {
      std::swap(m[pivot], m[c]);
      det = -det;
    }
    det *= m[c][c];
    for (std::size_t r = c + 1; r < n; ++r) {
      const mpq_class f = m[r][c] / m[c][c];
      for (std::size_t k = c; k < n; ++k) m[r][k] -= f * m[c][k];
    }
  }
  return det;
}

// The polynomial of degree n with value(t) at t = 0..n, coefficients from
// x^n down to x^0.
std::vector<mpq_class> interpolate(int n, const std::function<mpq_class(int)>& value) {
  std::vector<mpq_class> result(static_cast<std::size_t>(n) + 1, 0);
  for (int i = 0; i <= n; ++i) {
    // The basis polynomial prod_{j != i} (x - j) / (i - j), low degree first.
    std::vector<mpq_class> basis{1};
    mpq_class scale = value(i);
    for (int j = 0; j <= n; ++j) {
      if (j == i) continue;
      std::vector<mpq_class> next(basis.size() + 1, 0);
      for (std::size_t k = 0; k < basis.size(); ++k) {
        next[k + 1] += basis[k];
        next[k] -= basis[k] * j;
      }
      basis = next;
      scale /= (i - j);
    }
    for (std::size_t k = 0; k < basis.size(); ++k) result[static_cast<std::size_t>(n) - k] += scale * basis[k];
  }
  return result;
}

std::vector<std::vector<int>> floyd_distances(const graph& g) {
  const int n = g.order;
  const int far = 1000;
  std::vector<std::vector<int>> d(n, std::vector<int>(n, far));
  for (int i = 0; i < n; ++i) {
    d[i][i] = 0;
    for (int j = 0; j < n; ++j) {
      if (i != j && g.adjacent(i, j)) d[i][j] = 1;
    }
  }
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) d[i][j] = std::min(d[i][j], d[i][k] + d[k][j]);
  return d;
}

// det(tI - M) interpolated, for the integer matrix M of a distance kind.
std::vector<mpq_class> distance_poly(const graph& g, matrix_kind kind) {
  const std::vector<std::vector<int>> d = floyd_distances(g);
  const int n = g.order;
  return interpolate(n, [&](int t) {
    rational_matrix m(n, std::vector<mpq_class>(n, 0));
    for (int i = 0; i < n; ++i) {
      int transmission = 0;
      for (int j = 0; j < n; ++j) transmission += d[i][j];
      for (int j = 0; j < n; ++j) {
        int entry = d[i][j];
        if (kind == matrix_kind::distance_laplacian) entry = i == j ? transmission : -d[i][j];
        if (kind == matrix_kind::distance_signless_laplacian) entry = i == j ? transmission : d[i][j];
        m[i][j] = (i == j ? t : 0) - entry;
      }
    }
    return determinant(m);
  });
}

// det(tD - L) / det D on the non-isolated vertices, times t per isolated one.
std::vector<mpq_class> normalized_poly(const graph& g) {
  std::vector<int> kept;
  for (int i = 0; i < g.order; ++i) {
    if (g.degree(i) > 0) kept.push_back(i);
  }
  const int k = static_cast<int>(kept.size());
  mpq_class det_d = 1;
  for (const int i : kept) det_d *= g.degree(i);
  std::vector<mpq_class> part = interpolate(k, [&](int t) {
    rational_matrix m(k, std::vector<mpq_class>(k, 0));
    for (int a = 0; a < k; ++a) {
      for (int b = 0; b < k; ++b) {
        const int i = kept[a];
        const int j = kept[b];
        const int laplacian = i == j ? g.degree(i) : (g.adjacent(i, j) ? -1 : 0);
        m[a][b] = (i == j ? t * g.degree(i) : 0) - laplacian;
      }
    }
    return determinant(m);
  });
  for (mpq_class& c : part) c /= det_d;
  part.resize(static_cast<std::size_t>(g.order) + 1, 0);  // the isolated vertices' x^(n-k)
  return part;
}

std::vector<std::string> texts(const std::vector<mpq_class>& p) {
  std::vector<std::string> result;
  for (mpq_class c : p) {
    c.canonicalize();
    result.push_back(c.get_str());
  }
  return result;
}

std::vector<unsigned char> key_of(const graph& g, matrix_kind kind) {
  std::vector<unsigned char> key;
  append_poly_key(g, kind, key);
  return key;
}

graph decoded(const std::string& line) {
  graph g;
  spectral::graph6::decode_line(line, g);
  return g;
}

TEST(MatrixKeys, EveryGraphUpToSixVerticesMatchesTheRationalDeterminants) {
  for (int order = 1; order <= 6; ++order) {
    for (const std::string& line : search_test::all_graphs(order)) {
      const graph g = decoded(line);
      const std::vector<unsigned char> n_key = key_of(g, matrix_kind::normalized_laplacian);
      EXPECT_EQ(rational_coefficients(n_key.data(), n_key.size()), texts(normalized_poly(g))) << line << " N";
      if (!is_connected(g)) continue;
      for (const matrix_kind kind : {matrix_kind::distance, matrix_kind::distance_laplacian,
                                     matrix_kind::distance_signless_laplacian}) {
        const std::vector<unsigned char> key = key_of(g, kind);
        EXPECT_EQ(poly_coefficients(key.data(), key.size()), texts(distance_poly(g, kind)))
            << line << " " << matrix_letter(kind);
      }
    }
  }
}

// Degrees whose least common multiple passes 10^6 take N over the
// rationals: random graphs on 24 vertices, degrees spread from 3 to 20.
TEST(MatrixKeys, NOfWidelySpreadDegreesMatchesTheRationalDeterminants) {
  std::mt19937_64 random(2021);
  for (int trial = 0; trial < 3; ++trial) {
    graph g;
    g.order = 24;
    for (int i = 0; i < g.order; ++i) {
      std::bernoulli_distribution edge(0.1 + 0.035 * i);
      for (int j = 0; j < i; ++j)
        if (edge(random)) g.connect(i, j);
    }
    std::vector<unsigned char> key;
    EXPECT_EQ(append_poly_key(g, matrix_kind::normalized_laplacian, key), poly_arithmetic::gmp);
    EXPECT_EQ(rational_coefficients(key.data(), key.size()), texts(normalized_poly(g))) << spectral::graph6::encode(g);
  }
}

// The wider arithmetics give the same bytes (larger graphs: the distance
// matrices and N's scaled form overflow the bounded route soon).
TEST(MatrixKeys, KeyIsTheSameInEveryArithmetic) {
  std::mt19937_64 random(25);
  for (const int order : {7, 12, 20}) {
    graph g;
    g.order = order;
    for (int i = 0; i + 1 < order; ++i) g.connect(i, i + 1);  // connected
    std::bernoulli_distribution edge(0.3);
    for (int i = 0; i < order; ++i)
      for (int j = i + 2; j < order; ++j)
        if (edge(random)) g.connect(i, j);
    for (const matrix_kind kind : {matrix_kind::normalized_laplacian, matrix_kind::distance,
                                   matrix_kind::distance_laplacian, matrix_kind::distance_signless_laplacian,
                                   matrix_kind::generalized}) {
      std::vector<unsigned char> first;
      append_poly_key_from(g, kind, poly_arithmetic::bounded_int64, first);
      for (const poly_arithmetic a : {poly_arithmetic::int64, poly_arithmetic::int128, poly_arithmetic::gmp}) {
        std::vector<unsigned char> other;
        append_poly_key_from(g, kind, a, other);
        EXPECT_EQ(other, first) << order << " " << matrix_letter(kind);
      }
    }
  }
}

TEST(MatrixKeys, IsolatedVerticesGiveNAZeroEigenvalueEach) {
  graph edge_and_point;  // K2 + K1: N's spectrum {0, 0, 2}
  edge_and_point.order = 3;
  edge_and_point.connect(0, 1);
  graph points;  // three isolated vertices: N = 0
  points.order = 3;
  const struct {
    graph g;
    std::vector<std::string> expected;
  } cases[] = {{edge_and_point, {"1", "-2", "0", "0"}}, {points, {"1", "0", "0", "0"}}};
  for (const auto& c : cases) {
    const std::vector<unsigned char> key = key_of(c.g, matrix_kind::normalized_laplacian);
    EXPECT_EQ(rational_coefficients(key.data(), key.size()), c.expected);
  }
}

TEST(MatrixKeys, DistanceMatricesRefuseAGraphThatIsNotConnected) {
  graph two_points;
  two_points.order = 2;
  for (const matrix_kind kind : {matrix_kind::distance, matrix_kind::distance_laplacian,
                                 matrix_kind::distance_signless_laplacian}) {
    std::vector<unsigned char> key;
    EXPECT_THROW(append_poly_key(two_points, kind, key), spectral::error) << matrix_letter(kind);
  }
}

std::vector<int> degrees(const graph& g) {
  std::vector<int> d;
  for (int i = 0; i < g.order; ++i) d.push_back(g.degree(i));
  std::sort(d.begin(), d.end());
  return d;
}

// Godsil-McKay switching: C of 4 vertices inducing a regular graph, every
// other vertex adjacent to 0, 2 or 4 of C; switching C's adjacencies of the
// vertices with 2 keeps A's spectrum and the complement's, so the pair has
// one AC key.  Random graphs on 9 vertices, each kind of regular C.
TEST(MatrixKeys, EveryGodsilMcKaySwitchedPairSharesTheGeneralizedSpectrum) {
  std::mt19937_64 random(2004);
  const std::vector<std::vector<std::pair<int, int>>> regular_c = {
      {}, {{0, 1}, {2, 3}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
  int switched_differently = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 9;
    graph g;
    g.order = n;
    for (const auto& [a, b] : regular_c[static_cast<std::size_t>(trial) % regular_c.size()]) g.connect(a, b);
    std::bernoulli_distribution edge(0.5);
    for (int i = 4; i < n; ++i)
      for (int j = i + 1; j < n; ++j)
        if (edge(random)) g.connect(i, j);
    graph h = g;
    for (int v = 4; v < n; ++v) {
      // None, all, or one of the six halves of C.
      const std::vector<std::vector<int>> ways = {{}, {0, 1, 2, 3}, {0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
      const std::vector<int>& to = ways[random() % ways.size()];
      for (const int c : to) g.connect(v, c);
      if (to.size() == 2) {
        for (int c = 0; c < 4; ++c) {
          if (!g.adjacent(v, c)) h.connect(v, c);
        }
      } else {
        for (const int c : to) h.connect(v, c);
      }
    }
    EXPECT_EQ(key_of(g, matrix_kind::generalized), key_of(h, matrix_kind::generalized)) << spectral::graph6::encode(g);
    if (degrees(g) != degrees(h)) ++switched_differently;
  }
  // Many of the pairs are not isomorphic (their degrees differ), else the
  // test would show nothing.
  EXPECT_GT(switched_differently, 20);
}

}  // namespace
}  // namespace spectral::search
