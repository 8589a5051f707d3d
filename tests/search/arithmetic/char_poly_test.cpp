#include "arithmetic/char_poly.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search_fixture.h"

namespace spectral::search {
namespace {

graph make_graph(int order, const std::vector<std::pair<int, int>>& edges) {
  graph g;
  g.order = order;
  for (const auto& [a, b] : edges) g.connect(a, b);
  return g;
}

graph complete(int order) {
  graph g;
  g.order = order;
  for (int i = 0; i < order; ++i)
    for (int j = i + 1; j < order; ++j) g.connect(i, j);
  return g;
}

std::vector<std::string> coefficients(const graph& g, matrix_kind kind) {
  std::vector<unsigned char> key;
  append_poly_key(g, kind, key);
  return poly_coefficients(key.data(), key.size());
}

struct known_poly {
  const char* what;
  graph g;
  matrix_kind kind;
  std::vector<std::string> expected;  // from x^n down to x^0
};

TEST(CharPoly, KnownPolynomials) {
  const graph path3 = make_graph(3, {{0, 1}, {1, 2}});
  const known_poly cases[] = {
      {"P3, A: x^3 - 2x", path3, matrix_kind::adjacency, {"1", "0", "-2", "0"}},
      {"P3, L: x (x - 1)(x - 3)", path3, matrix_kind::laplacian, {"1", "-4", "3", "0"}},
      {"P3, Q: x (x - 1)(x - 3)", path3, matrix_kind::signless_laplacian, {"1", "-4", "3", "0"}},
      {"K3, L: x (x - 3)^2", complete(3), matrix_kind::laplacian, {"1", "-6", "9", "0"}},
      {"K3, S = -A: (x - 2)(x + 1)^2... of -A: x^3 - 3x + 2", complete(3), matrix_kind::seidel, {"1", "0", "-3", "2"}},
      {"empty graph on 2, Q: x^2", make_graph(2, {}), matrix_kind::signless_laplacian, {"1", "0", "0"}},
      {"one vertex, A: x", make_graph(1, {}), matrix_kind::adjacency, {"1", "0"}},
  };
  for (const known_poly& c : cases) EXPECT_EQ(coefficients(c.g, c.kind), c.expected) << c.what;
}

// K_{1,4} and C4 + K1: the smallest adjacency-cospectral pair, x^5 - 4x^3.
TEST(CharPoly, SmallestCospectralPairHasEqualKeysForAOnly) {
  const graph star = make_graph(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
  const graph cycle_and_point = make_graph(5, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  std::vector<unsigned char> a;
  std::vector<unsigned char> b;
  append_poly_key(star, matrix_kind::adjacency, a);
  append_poly_key(cycle_and_point, matrix_kind::adjacency, b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(poly_coefficients(a.data(), a.size()), (std::vector<std::string>{"1", "0", "-4", "0", "0", "0"}));
  a.clear();
  b.clear();
  append_poly_key(star, matrix_kind::laplacian, a);
  append_poly_key(cycle_and_point, matrix_kind::laplacian, b);
  EXPECT_NE(a, b);
}

// The key must not depend on which arithmetic finished: graphs that overflow
// 64 bits can be cospectral with graphs that do not.
TEST(CharPoly, KeyIsTheSameInEveryArithmetic) {
  const graph g = make_graph(7, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 0}, {0, 3}, {2, 5}});
  for (const matrix_kind kind : {matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian,
                                 matrix_kind::seidel}) {
    std::vector<unsigned char> bounded;
    std::vector<unsigned char> k64;
    std::vector<unsigned char> k128;
    std::vector<unsigned char> kgmp;
    EXPECT_EQ(append_poly_key_from(g, kind, poly_arithmetic::bounded_int64, bounded), poly_arithmetic::bounded_int64);
    EXPECT_EQ(append_poly_key_from(g, kind, poly_arithmetic::int64, k64), poly_arithmetic::int64);
    EXPECT_EQ(append_poly_key_from(g, kind, poly_arithmetic::int128, k128), poly_arithmetic::int128);
    EXPECT_EQ(append_poly_key_from(g, kind, poly_arithmetic::gmp, kgmp), poly_arithmetic::gmp);
    EXPECT_EQ(k64, bounded);
    EXPECT_EQ(k64, k128);
    EXPECT_EQ(k64, kgmp);
  }
}

// The unchecked 64-bit route must agree with the checked one wherever its
// bound lets it run, and hand over where it does not: random graphs of
// every density up to order 17, and the densest graphs, where the bound is
// tightest (Q and L of K_n pass it up to n = 13 and fail it from 14 on).
TEST(CharPoly, UncheckedRouteAgreesWithTheCheckedOne) {
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int order = 1; order <= 17; ++order) {
    for (int trial = 0; trial < 40; ++trial) {
      graph g = trial == 0 ? complete(order) : make_graph(order, {});
      const std::uint64_t density = next() % 65;
      for (int i = 0; trial > 0 && i < order; ++i)
        for (int j = i + 1; j < order; ++j)
          if (next() % 64 < density) g.connect(i, j);
      for (const matrix_kind kind : {matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian,
                                     matrix_kind::seidel}) {
        std::vector<unsigned char> fast;
        std::vector<unsigned char> checked;
        const poly_arithmetic used = append_poly_key(g, kind, fast);
        append_poly_key_from(g, kind, poly_arithmetic::int64, checked);
        EXPECT_EQ(fast, checked) << "order " << order << " trial " << trial;
        if (order <= 13) {
          EXPECT_EQ(used, poly_arithmetic::bounded_int64) << "order " << order;
        }
        if (order > 16 || (trial == 0 && order >= 14 && trace_is_twice_edges(kind))) {
          EXPECT_NE(used, poly_arithmetic::bounded_int64) << "order " << order << " trial " << trial;
        }
      }
    }
  }
}

// L(K_n) has the polynomial x (x - n)^(n - 1); at n = 62 its coefficients
// pass 2^128, so the overflow must be caught and GMP must finish.
TEST(CharPoly, LargeOrderOverflowsIntoGmpAndStaysExact) {
  const int n = 62;
  std::vector<unsigned char> key;
  EXPECT_EQ(append_poly_key(complete(n), matrix_kind::laplacian, key), poly_arithmetic::gmp);
  const std::vector<std::string> c = poly_coefficients(key.data(), key.size());
  ASSERT_EQ(c.size(), static_cast<std::size_t>(n + 1));
  // (x - 62)^61 x: coefficient of x^(n-k) is C(61, k) (-62)^k, and x^0 is 0.
  EXPECT_EQ(c[1], "-3782");  // -61 * 62
  EXPECT_EQ(c[n], "0");
  // C(61, 61) (-62)^61 = -(62^61), the coefficient of x^1.
  std::string expected = "1";
  {
    // 62^61 in decimal by repeated multiplication of a digit string.
    std::vector<int> digits{1};
    for (int k = 0; k < 61; ++k) {
      int carry = 0;
      for (int& d : digits) {
        const int v = d * 62 + carry;
        d = v % 10;
        carry = v / 10;
      }
      while (carry > 0) {
        digits.push_back(carry % 10);
        carry /= 10;
      }
    }
    expected = "-";
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) expected.push_back(static_cast<char>('0' + *it));
  }
  EXPECT_EQ(c[n - 1], expected);
}

// det(t I - M) by fraction-free elimination (Bareiss): every quotient is
// exact, so the determinant is an integer found without Berkowitz's method.
mpz_class determinant_at(const graph& g, matrix_kind kind, int t) {
  const int n = g.order;
  std::vector<std::vector<mpz_class>> a(n, std::vector<mpz_class>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i][j] = (i == j ? t : 0) - matrix_element(g, kind, i, j);
  mpz_class previous = 1;
  int sign = 1;
  for (int k = 0; k + 1 < n; ++k) {
    int pivot = k;
    while (pivot < n && a[pivot][k] == 0) ++pivot;
    if (pivot == n) return 0;
    if (pivot != k) {
      std::swap(a[pivot], a[k]);
      sign = -sign;
    }
    for (int i = k + 1; i < n; ++i) {
      for (int j = k + 1; j < n; ++j) a[i][j] = (a[i][j] * a[k][k] - a[i][k] * a[k][j]) / previous;
    }
    previous = a[k][k];
  }
  return sign * a[n - 1][n - 1];
}

// The decimal coefficients of characteristic_polynomial, evaluated at t,
// are det(tI - M): for every graph on 6 vertices, every matrix, seven t.
TEST(CharPoly, CoefficientsEvaluateToTheDeterminant) {
  for (const std::string& line : search_test::all_graphs(6)) {
    graph g;
    ASSERT_EQ(graph6::decode_line(line, g).status, graph6::decode_status::graph);
    for (const matrix_kind kind : {matrix_kind::adjacency, matrix_kind::laplacian, matrix_kind::signless_laplacian,
                                   matrix_kind::seidel}) {
      const std::vector<std::string> p = characteristic_polynomial(g, kind);
      ASSERT_EQ(p.size(), 7U);
      for (int t = -3; t <= 3; ++t) {
        mpz_class value = 0;
        for (const std::string& c : p) value = value * t + mpz_class(c);
        EXPECT_EQ(value, determinant_at(g, kind, t)) << line << " " << matrix_letter(kind) << " t = " << t;
      }
    }
  }
}

}  // namespace
}  // namespace spectral::search
