#include "arithmetic/bounded_poly.h"

#include <algorithm>
#include <type_traits>

namespace spectral::search {

// Why 64-bit words without checks give the exact polynomial.
//
// Every step below is a ring operation (+, -, x; no division, no
// comparison of intermediate values), so it commutes with the ring
// homomorphism Z -> Z / 2^64: the words hold each exact coefficient
// modulo 2^64, whatever the exact intermediate values were.  A residue
// names one integer of [-2^63, 2^63), so it is the coefficient itself when
// that coefficient lies there.
//
// The bound.  The coefficient of x^(n-j) in det(xI - M) is (-1)^j times the
// sum of the C(n, j) principal j x j minors of M.  By Hadamard's inequality
// a minor is at most the product of its rows' Euclidean lengths, each at
// most that row's 1-norm, hence at most s^j with s the largest absolute row
// sum of M.  So |c_j| <= C(n, j) s^j <= sum_j C(n, j) s^j = (1 + s)^n, and
// (1 + s)^n < 2^63 makes every coefficient exact.  For A, L, Q and S of
// every graph up to 13 vertices (s <= 2 (n - 1) = 24, 25^13 < 2^61) this
// holds; A and S to 15 vertices; L and Q of largest degree up to 10, 8
// and 7 on 14, 15 and 16 vertices.
//
// The complement's polynomial (bounded_generalized_polys) is formed from
// A's coefficients and walk counts by ring operations as well, so the same
// argument holds with the complement's own s.

namespace {

using word = std::uint64_t;

// (1 + s)^n < 2^63.
bool within_bound(word s, int n) {
  word power = 1;
  for (int k = 0; k < n; ++k) {
    if (__builtin_mul_overflow(power, s + 1, &power) || power >= (word{1} << 63)) return false;
  }
  return true;
}

// The residue in [-2^63, 2^63) as the integer it names.
std::int64_t as_signed(word w) {
  return w < (word{1} << 63) ? static_cast<std::int64_t>(w) : -static_cast<std::int64_t>(~w) - 1;
}

// C(n, k) for 0 <= k <= n <= bounded_order, by Pascal's rule.
struct binomials {
  word at[bounded_order + 1][bounded_order + 1] = {};
  constexpr binomials() {
    for (int n = 0; n <= bounded_order; ++n) {
      at[n][0] = 1;
      for (int k = 1; k <= n; ++k) at[n][k] = at[n - 1][k - 1] + (k < n ? at[n - 1][k] : 0);
    }
  }
};
constexpr binomials binomial{};

// Two sums side by side, so that one's products wait on no other's.
word dot(const word* a, const word* b, int r) {
  word even = 0;
  word odd = 0;
  int i = 0;
  for (; i + 1 < r; i += 2) {
    even += a[i] * b[i];
    odd += a[i + 1] * b[i + 1];
  }
  if (i < r) even += a[i] * b[i];
  return even + odd;
}

// An integer matrix as it stands, row by row.
struct dense_form {
  int order = 0;
  bool symmetric = true;
  word at[bounded_order][bounded_order];

  word entry(int i, int j) const { return at[i][j]; }
  // w = M_r v on the first r entries.
  void multiply(int r, const word* v, word* w) const {
    for (int i = 0; i < r; ++i) w[i] = dot(at[i], v, r);
  }
};

// A, L, Q or S of a graph: off the diagonal M(i, j) = apart + step a(i, j),
// a the adjacency matrix, and M(i, i) = per_degree d(i), so that
//   (M_r v)_i = step sum_(j<r, j~i) v_j + per_degree d(i) v_i + apart sum_(j<r, j!=i) v_j,
// the first sum over the set bits of i's adjacency row: no product at all
// for A.  The constants of the kind fold into the code.
template <matrix_kind kind>
struct graph_form {
  static constexpr bool laplacian = kind == matrix_kind::laplacian;
  static constexpr bool seidel = kind == matrix_kind::seidel;
  static constexpr word step = laplacian ? word{0} - 1 : seidel ? word{0} - 2 : 1;
  static constexpr word apart = seidel ? 1 : 0;
  static constexpr word per_degree = laplacian || kind == matrix_kind::signless_laplacian ? 1 : 0;

  int order = 0;
  std::uint64_t rows[bounded_order];
  word degree[bounded_order];

  word entry(int i, int j) const {
    if (i == j) return per_degree * degree[i];
    return (rows[i] >> j & 1U) != 0 ? apart + step : apart;
  }
  void multiply(int r, const word* v, word* w) const {
    const std::uint64_t block = (std::uint64_t{1} << r) - 1;
    word total = 0;
    if constexpr (apart != 0) {
      for (int j = 0; j < r; ++j) total += v[j];
    }
    for (int i = 0; i < r; ++i) {
      word sum = 0;
      for (std::uint64_t f = rows[i] & block; f != 0; f &= f - 1) sum += v[__builtin_ctzll(f)];
      w[i] = step * sum + per_degree * degree[i] * v[i] + apart * (total - v[i]);
    }
  }

  // The form of g, and the largest absolute row sum: d for A, 2 d for L
  // and Q, n - 1 for S.
  word fill(const graph& g) {
    order = g.order;
    word largest = 0;
    for (int i = 0; i < order; ++i) {
      rows[i] = g.rows[i];
      degree[i] = static_cast<word>(__builtin_popcountll(g.rows[i]));
      largest = std::max(largest, degree[i]);
    }
    return seidel ? static_cast<word>(std::max(order - 1, 0)) : (per_degree + 1) * largest;
  }
};

// Berkowitz's method: with M_r the leading r x r block, C the column above
// M(r, r) and R the row before it, the polynomial of M_(r+1) is T p_r, T the
// lower-triangular Toeplitz matrix whose first column is
//   1, -M(r, r), -R C, -R M_r C, ..., -R M_r^(r-1) C.
// For a symmetric M, R = C^T and R M_r^k C = u_a . u_b with u_j = M_r^j C
// and a + b = k: u_j . u_j for k = 2 j and u_j . u_(j+1) for k = 2 j + 1,
// so the r / 2 vectors u_1 .. u_(r/2) give the whole column, half the
// products of the vectors M_r^k C.  column[k + 2] = -(R M_r^k C) for
// k < r (for an even r the last pass writes one more, column[r + 2],
// which T does not use).
template <typename Form>
void toeplitz_column_symmetric(const Form& m, int r, word* column) {
  word u[bounded_order / 2 + 1][bounded_order];
  word square = 0;
  for (int i = 0; i < r; ++i) {
    u[0][i] = m.entry(i, r);
    square += u[0][i] * u[0][i];
  }
  column[2] = word{0} - square;
  for (int j = 0; 2 * j + 1 < r; ++j) {
    m.multiply(r, u[j], u[j + 1]);
    word across = 0;
    square = 0;
    for (int i = 0; i < r; ++i) {
      across += u[j][i] * u[j + 1][i];
      square += u[j + 1][i] * u[j + 1][i];
    }
    column[2 * j + 3] = word{0} - across;
    column[2 * j + 4] = word{0} - square;
  }
}

void toeplitz_column_general(const dense_form& m, int r, word* column) {
  word v[bounded_order];
  word w[bounded_order];
  word row[bounded_order];
  for (int i = 0; i < r; ++i) {
    v[i] = m.entry(i, r);
    row[i] = m.entry(r, i);
  }
  for (int k = 0; k < r; ++k) {
    column[k + 2] = word{0} - dot(row, v, r);
    if (k + 1 == r) break;
    m.multiply(r, v, w);
    std::copy(w, w + r, v);
  }
}

template <typename Form>
void berkowitz(const Form& m, bounded_poly& p) {
  const int n = m.order;
  // p_r's coefficients and a zero past them.
  word poly[bounded_order + 2] = {1, 0};
  word column[bounded_order + 2];
  for (int r = 0; r < n; ++r) {
    column[0] = 1;
    column[1] = word{0} - m.entry(r, r);
    if constexpr (std::is_same_v<Form, dense_form>) {
      if (!m.symmetric) {
        toeplitz_column_general(m, r, column);
      } else {
        toeplitz_column_symmetric(m, r, column);
      }
    } else {
      toeplitz_column_symmetric(m, r, column);
    }
    // p_(r+1) = T p_r: coefficient i is sum_(j<=i) column[i - j] p_r[j]
    // (p_r[r + 1] = 0), from the last down so that each p_r[j] is read
    // before its place is written; column[0] = 1 leaves coefficient 0 at 1.
    for (int i = r + 1; i >= 1; --i) {
      word sum = poly[i];
      for (int j = 0; j < i; ++j) sum += column[i - j] * poly[j];
      poly[i] = sum;
    }
    poly[r + 2] = 0;
  }
  p.order = n;
  for (int k = 0; k <= n; ++k) p.c[k] = as_signed(poly[k]);
}

template <matrix_kind kind>
bool graph_poly(const graph& g, bounded_poly& p) {
  graph_form<kind> m;
  if (!within_bound(m.fill(g), g.order)) return false;
  berkowitz(m, p);
  return true;
}

// The walk counts w_m = 1^T A^m 1 for m < n: with u_j = A^j 1,
// w_(2j) = u_j . u_j and w_(2j+1) = u_j . u_(j+1) (A is symmetric).
void walk_counts(const graph_form<matrix_kind::adjacency>& a, word* walks) {
  const int n = a.order;
  word u[bounded_order / 2 + 1][bounded_order];
  std::fill(u[0], u[0] + n, word{1});
  for (int j = 0; 2 * j + 1 < n; ++j) a.multiply(n, u[j], u[j + 1]);
  for (int m = 0; m < n; ++m) walks[m] = dot(u[m / 2], u[m - m / 2], n);
}

// The complement's adjacency matrix is J - I - A, so with y = -(x + 1)
//   xI - (J - I - A) = -((yI - A) + 1 1^T)
// and by the matrix determinant lemma, det(B + 1 1^T) = det B + 1^T adj(B) 1,
//   det(xI - (J - I - A)) = (-1)^n (P(y) + 1^T adj(yI - A) 1),
// P(y) = sum_k c_k y^(n-k) A's polynomial.  From (yI - A) adj(yI - A) = P(y) I,
// adj(yI - A) = sum_(k<n) y^(n-1-k) sum_(i<=k) c_i A^(k-i), so
//   1^T adj(yI - A) 1 = sum_(k<n) q_k y^(n-1-k),  q_k = sum_(i<=k) c_i w_(k-i),
// w_m the walk counts.  With r_0 = 1 and r_k = c_k + q_(k-1) the
// coefficients of P + 1^T adj 1, and (-1)^n (-(x+1))^(n-k) = (-1)^k (x+1)^(n-k),
//   det(xI - (J - I - A)) = sum_k (-1)^k r_k (x + 1)^(n-k),
// whose coefficient of x^(n-j) is sum_(k<=j) (-1)^k r_k C(n-k, j-k).  These
// are identities of polynomials over the integers, so they hold modulo 2^64.
void complement_poly(const graph_form<matrix_kind::adjacency>& a, const bounded_poly& pa, bounded_poly& p) {
  const int n = a.order;
  word walks[bounded_order];
  walk_counts(a, walks);
  word r[bounded_order + 1];
  r[0] = 1;
  for (int k = 1; k <= n; ++k) {
    word q = 0;  // q_(k-1)
    for (int i = 0; i < k; ++i) q += static_cast<word>(pa.c[i]) * walks[k - 1 - i];
    r[k] = static_cast<word>(pa.c[k]) + q;
  }
  p.order = n;
  for (int j = 0; j <= n; ++j) {
    word sum = 0;
    for (int k = 0; k <= j; ++k) {
      const word term = r[k] * binomial.at[n - k][j - k];
      sum += k % 2 == 0 ? term : word{0} - term;
    }
    p.c[j] = as_signed(sum);
  }
}

}  // namespace

bool bounded_matrix_poly(const std::vector<int>& entries, int n, bounded_poly& p) {
  if (n > bounded_order) return false;
  dense_form m;
  m.order = n;
  word s = 0;
  for (int i = 0; i < n; ++i) {
    word row = 0;
    for (int j = 0; j < n; ++j) {
      const int e = entries[static_cast<std::size_t>(i) * n + j];
      m.at[i][j] = static_cast<word>(static_cast<std::int64_t>(e));
      row += static_cast<word>(e < 0 ? -static_cast<std::int64_t>(e) : e);
      if (e != entries[static_cast<std::size_t>(j) * n + i]) m.symmetric = false;
    }
    s = std::max(s, row);
  }
  if (!within_bound(s, n)) return false;
  berkowitz(m, p);
  return true;
}

bool bounded_graph_poly(const graph& g, matrix_kind kind, bounded_poly& p) {
  if (g.order > bounded_order) return false;
  switch (kind) {
    case matrix_kind::adjacency:
      return graph_poly<matrix_kind::adjacency>(g, p);
    case matrix_kind::laplacian:
      return graph_poly<matrix_kind::laplacian>(g, p);
    case matrix_kind::signless_laplacian:
      return graph_poly<matrix_kind::signless_laplacian>(g, p);
    case matrix_kind::seidel:
      return graph_poly<matrix_kind::seidel>(g, p);
    default:
      return false;
  }
}

bool bounded_generalized_polys(const graph& g, bounded_poly& a, bounded_poly& complement) {
  const int n = g.order;
  if (n > bounded_order) return false;
  graph_form<matrix_kind::adjacency> m;
  const word s = m.fill(g);
  word least_degree = static_cast<word>(n);
  for (int i = 0; i < n; ++i) least_degree = std::min(least_degree, m.degree[i]);
  // The complement's largest row sum: n - 1 less the least degree.
  const word complement_s = n > 0 ? static_cast<word>(n - 1) - least_degree : 0;
  if (!within_bound(s, n) || !within_bound(complement_s, n)) return false;
  berkowitz(m, a);
  complement_poly(m, a, complement);
  return true;
}

}  // namespace spectral::search
