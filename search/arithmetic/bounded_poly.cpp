#include "arithmetic/bounded_poly.h"

#include <algorithm>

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
// holds; beyond that, for all but the densest L and Q up to 16.
//
// The complement's polynomial (bounded_complement_poly) is formed from A's
// coefficients and walk counts by ring operations as well, so the same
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

// Berkowitz's method: with M_r the leading r x r block, C the column above
// M(r, r) and R the row before it, the polynomial of M_{r+1} is T p_r, T the
// lower-triangular Toeplitz matrix whose first column is
//   1, -M(r, r), -R C, -R M_r C, ..., -R M_r^(r-1) C.
// For a symmetric M, R = C^T and R M_r^k C = u_a . u_b with u_j = M_r^j C
// and a + b = k, so u_0 .. u_(r/2) give the whole column: half the
// products of the vectors M_r^k C.
// The column's entries from index 2 on: column[k + 2] = -(R M_r^k C).
void toeplitz_column_symmetric(const bounded_matrix& m, int r, word* column) {
  word u[bounded_order / 2 + 1][bounded_order];
  for (int i = 0; i < r; ++i) u[0][i] = m.at[i][r];
  for (int j = 0; j < r / 2; ++j) {
    // u_(j+1) = M_r u_j, column by column: column l of M_r is its row l.
    word* w = u[j + 1];
    std::fill(w, w + r, word{0});
    for (int l = 0; l < r; ++l) {
      const word x = u[j][l];
      const word* row = m.at[l];
      for (int i = 0; i < r; ++i) w[i] += row[i] * x;
    }
  }
  for (int k = 0; k < r; ++k) {
    const word* a = u[k / 2];
    const word* b = u[k - k / 2];
    word dot = 0;
    for (int i = 0; i < r; ++i) dot += a[i] * b[i];
    column[k + 2] = word{0} - dot;
  }
}

void toeplitz_column_general(const bounded_matrix& m, int r, word* column) {
  word v[bounded_order];
  word w[bounded_order];
  for (int i = 0; i < r; ++i) v[i] = m.at[i][r];
  for (int k = 0; k < r; ++k) {
    word dot = 0;
    for (int i = 0; i < r; ++i) dot += m.at[r][i] * v[i];
    column[k + 2] = word{0} - dot;
    if (k + 1 == r) break;
    for (int i = 0; i < r; ++i) {
      word sum = 0;
      for (int j = 0; j < r; ++j) sum += m.at[i][j] * v[j];
      w[i] = sum;
    }
    std::copy(w, w + r, v);
  }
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

// The walk counts w_m = 1^T A^m 1 for m < n: with u_j = A^j 1,
// w_(2j) = u_j . u_j and w_(2j+1) = u_j . u_(j+1) (A is symmetric).
void walk_counts(const graph& g, word* walks) {
  const int n = g.order;
  word u[bounded_order / 2 + 1][bounded_order];
  std::fill(u[0], u[0] + n, word{1});
  for (int j = 0; 2 * j + 1 < n; ++j) {
    for (int i = 0; i < n; ++i) {
      word sum = 0;
      for (std::uint64_t f = g.rows[i]; f != 0; f &= f - 1) sum += u[j][__builtin_ctzll(f)];
      u[j + 1][i] = sum;
    }
  }
  for (int m = 0; m < n; ++m) {
    const word* a = u[m / 2];
    const word* b = u[m - m / 2];
    word dot = 0;
    for (int i = 0; i < n; ++i) dot += a[i] * b[i];
    walks[m] = dot;
  }
}

}  // namespace

bool fits_bounded(const graph& g, matrix_kind kind, bounded_matrix& m) {
  const int n = g.order;
  if (n > bounded_order) return false;
  // Entry (i, j), i != j, is `joined` on an edge and `apart` off one; the
  // diagonal is `per_degree` d(i).  Largest row sum s: d + d for L and Q,
  // d for A, n - 1 for S.
  word joined = 1;
  word apart = 0;
  word per_degree = 0;
  switch (kind) {
    case matrix_kind::adjacency:
      break;
    case matrix_kind::laplacian:
      joined = word{0} - 1;
      per_degree = 1;
      break;
    case matrix_kind::signless_laplacian:
      per_degree = 1;
      break;
    case matrix_kind::seidel:
      joined = word{0} - 1;
      apart = 1;
      break;
    default:
      return false;
  }
  m.order = n;
  m.symmetric = true;
  word largest_degree = 0;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t row = g.rows[i];
    for (int j = 0; j < n; ++j) m.at[i][j] = (row >> j & 1U) != 0 ? joined : apart;
    const word d = static_cast<word>(__builtin_popcountll(row));
    m.at[i][i] = per_degree * d;
    largest_degree = std::max(largest_degree, d);
  }
  const word s = kind == matrix_kind::seidel ? static_cast<word>(std::max(n - 1, 0))
                                             : (per_degree + 1) * largest_degree;
  return within_bound(s, n);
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
bool bounded_complement_poly(const graph& g, const bounded_poly& a, bounded_poly& p) {
  const int n = g.order;
  if (n > bounded_order || a.order != n) return false;
  int least_degree = n;
  for (int i = 0; i < n; ++i) least_degree = std::min(least_degree, g.degree(i));
  if (!within_bound(static_cast<word>(std::max(n - 1 - least_degree, 0)), n)) return false;
  word walks[bounded_order];
  walk_counts(g, walks);
  word r[bounded_order + 1];
  r[0] = 1;
  for (int k = 1; k <= n; ++k) {
    word q = 0;  // q_(k-1)
    for (int i = 0; i < k; ++i) q += static_cast<word>(a.c[i]) * walks[k - 1 - i];
    r[k] = static_cast<word>(a.c[k]) + q;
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
  return true;
}

bool fits_bounded(const std::vector<int>& entries, int n, bounded_matrix& m) {
  if (n > bounded_order) return false;
  m.order = n;
  m.symmetric = true;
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
  return within_bound(s, n);
}

void bounded_char_poly(const bounded_matrix& m, bounded_poly& p) {
  const int n = m.order;
  word poly[bounded_order + 1] = {1};
  word next[bounded_order + 1];
  word column[bounded_order + 2];
  for (int r = 0; r < n; ++r) {
    column[0] = 1;
    column[1] = word{0} - m.at[r][r];
    if (m.symmetric) {
      toeplitz_column_symmetric(m, r, column);
    } else {
      toeplitz_column_general(m, r, column);
    }
    // p_(r+1) = T p_r: T(i, j) = column[i - j], p_r has r + 1 coefficients.
    for (int i = 0; i <= r + 1; ++i) {
      word sum = 0;
      for (int j = std::max(0, i - (r + 1)); j <= std::min(i, r); ++j) sum += column[i - j] * poly[j];
      next[i] = sum;
    }
    std::copy(next, next + r + 2, poly);
  }
  p.order = n;
  for (int k = 0; k <= n; ++k) p.c[k] = as_signed(poly[k]);
}

}  // namespace spectral::search
