// The eigenvalues in double by plane rotations only (Givens reduction to
// tridiagonal form, then implicit QR steps), and the bound that makes them
// a filter.
//
// Why the bound holds.  Write u for the unit roundoff of a format (2^-53 for
// double, 2^-64 for x87 extended) and F for the Frobenius norm of the graph
// matrix M.
//
// 1. One computed plane rotation.  Both codes compute c and s with
//    c^2 + s^2 = 1 + d, |d| <= 6u, and every element of the rotated matrix
//    from the old elements with at most eight roundings.  So the computed
//    matrix is R^T W R (1 + d) + E with R exactly orthogonal and
//    ||E||_F <= 8u (1 + d) 2 ||W||_F: its eigenvalues, in ascending order,
//    lie within (6 + 16 + 1)u ||W||_F of W's (Weyl), and ||W||_F stays
//    within a factor 1 + 23u of F.  We charge every rotation 64 u F.
// 2. Setting elements to zero.  Setting a symmetric pair of elements of
//    magnitude x to zero moves every eigenvalue by at most x (Weyl again);
//    for the x87 code, ending with diagonal D of the final matrix W moves
//    them by at most ||W - D||_2 <= ||W - D||_F.
// 3. The double code below counts its rotations and adds up the
//    magnitudes it sets to zero (rounding residues of the elements a
//    rotation clears, negligible off-diagonal elements, and whatever is
//    left should the iteration not settle), so its bound is that sum +
//    rotations * 64 u F, with a margin for the rounding of those figures.
// 4. The x87 code (matrix/spectrum.cpp) is not run, so its end is bounded
//    from how it stops.  Its measure m (the sum of squares above the
//    diagonal) loses the pivot's square, at least m / N for N = n(n-1)/2
//    pairs, at every rotation, up to roundings of relative size below
//    (N + 32)u and an absolute residue below (64 u F)^2; for n <= 62 and
//    F <= 500 the loss wins while m >= 10^-20 (it needs m above about
//    N (64 u F)^2 < 10^-25).  So it stops only once m < 10^-20, with a
//    final measure below 1.01 10^-20 and ||O||_F = sqrt(2 m) < 1.43 10^-10,
//    after at most N ln(F^2 / 10^-20) + 1 rotations.  Its diagonal is then
//    rounded to 12 decimals: half a tick, 5 10^-13, and the rounding of
//    value * 10^12 to double (below 0.02 ticks).
// 5. N's elements are not integers: the double code stores each within
//    2.01u of its magnitude (a square root and a division, rounded once
//    each), the x87 code within 2.01u' (u' its unit); the two stored
//    matrices lie within 2.01u F and 2.01u' F (Frobenius) of the true N,
//    which moves their eigenvalues that far at most (Weyl), and F is taken
//    from the rounded sum of squares with a factor 1 + 10^-10 over the
//    summation's relative error (below 62^2 u).
// 6. The distance matrices' F exceeds 500 on larger graphs, where step 4's
//    proof no longer holds: there the bound is infinite (the commands use
//    no screen for D, DL and DQ; see screen_applies).
// Both spectra are ascending, so each of their p-th values lies within its
// bound of the true p-th eigenvalue, and within the sum of both bounds of
// the other's.
#include "arithmetic/fast_spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "arithmetic/graph_matrices.h"

namespace spectral::search {

namespace {

constexpr double double_unit = 0x1p-53;
constexpr double extended_unit = 0x1p-64;
constexpr double per_rotation = 64;

// The bound of step 4 for a matrix of order n and Frobenius norm f.
double x87_error(int n, double f) {
  const double pairs = n * (n - 1) / 2.0;
  const double rotations = pairs * std::log(std::max(f * f, 1.0) / 1e-20) + 1;
  return 1.43e-10 + rotations * per_rotation * extended_unit * f + 0.52e-12;
}

// The graph's matrix, every element stored (both triangles), row-major.
void fill_matrix(const graph& g, matrix_kind kind, double* a) {
  const int n = g.order;
  if (kind == matrix_kind::normalized_laplacian) {
    for (int i = 0; i < n; ++i) {
      const int di = g.degree(i);
      for (int j = 0; j < n; ++j) {
        const bool edge = i != j && g.adjacent(i, j);
        a[i * n + j] = i == j ? (di > 0 ? 1.0 : 0.0)
                              : (edge ? -1.0 / std::sqrt(static_cast<double>(di) * g.degree(j)) : 0.0);
      }
    }
    return;
  }
  if (needs_connected(kind)) {
    const std::vector<int> m = integer_matrix(g, kind);
    for (int k = 0; k < n * n; ++k) a[k] = m[static_cast<std::size_t>(k)];
    return;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) a[i * n + j] = matrix_element(g, kind, i, j);
  }
}

struct rotation {
  int p;
  int q;
  double c;
  double s;
};

// The rotation in the plane (p, q) whose new element (k, q) is zero, up to
// rounding, for the old elements x = a(k, p) and z = a(k, q); for k = p it
// is the rotation whose first column is along (x, z).
rotation rotation_against(int p, int q, double x, double z) {
  const double r = std::sqrt(x * x + z * z);
  if (r == 0) return rotation{p, q, 1, 0};
  return rotation{p, q, x / r, -z / r};
}

// Applies the rotation to the full matrix a (both triangles) in columns
// `from` and up: every element it changes is computed from the old ones
// (step 1); the columns before are zero in rows p and q.
void rotate(double* a, int n, const rotation& r, int from) {
  const int p = r.p;
  const int q = r.q;
  const double c = r.c;
  const double s = r.s;
  const double app = a[p * n + p];
  const double aqq = a[q * n + q];
  const double apq = a[p * n + q];
  for (int k = from; k < n; ++k) {
    if (k == p || k == q) continue;
    const double akp = a[k * n + p];
    const double akq = a[k * n + q];
    const double new_kp = c * akp - s * akq;
    const double new_kq = s * akp + c * akq;
    a[k * n + p] = new_kp;
    a[p * n + k] = new_kp;
    a[k * n + q] = new_kq;
    a[q * n + k] = new_kq;
  }
  const double cs = c * s;
  a[p * n + p] = (c * c * app - 2 * cs * apq) + s * s * aqq;
  a[q * n + q] = (s * s * app + 2 * cs * apq) + c * c * aqq;
  const double new_pq = (c * c - s * s) * apq + cs * (app - aqq);
  a[p * n + q] = new_pq;
  a[q * n + p] = new_pq;
}

// What the reduction has done, for the bound: rotations made, and the sum
// of the magnitudes of the elements it set to zero (each such symmetric
// pair moves the eigenvalues by at most its magnitude, Weyl).
struct reduction_cost {
  long rotations = 0;
  double dropped = 0;
};

// Givens reduction of the full matrix to tridiagonal form: the rotation in
// plane (i - 1, i) clears element (i, j), whose rounding residue is set to
// zero and counted.
void tridiagonalize(double* a, int n, reduction_cost& cost) {
  for (int j = 0; j + 2 < n; ++j) {
    for (int i = n - 1; i >= j + 2; --i) {
      const double z = a[i * n + j];
      if (z == 0) continue;
      rotate(a, n, rotation_against(i - 1, i, a[(i - 1) * n + j], z), j);
      ++cost.rotations;
      cost.dropped += std::fabs(a[i * n + j]);
      a[i * n + j] = 0;
      a[j * n + i] = 0;
    }
  }
}

// One implicit QR step with Wilkinson's shift on the block lo..hi of the
// tridiagonal matrix (diagonal d, off-diagonal e, e[i] joining i and
// i + 1): the rotation of plane (lo, lo + 1) along (d[lo] - mu, e[lo]),
// then rotations chasing the bulge down, each written out as the full
// rotation of step 1 on the few elements it changes; each bulge's residue
// is counted as dropped.
void qr_step(double* d, double* e, int lo, int hi, reduction_cost& cost) {
  const double delta = (d[hi - 1] - d[hi]) / 2;
  const double b = e[hi - 1];
  const double root = std::sqrt(delta * delta + b * b);
  const double mu = d[hi] - b * b / (delta + (delta >= 0 ? root : -root));
  double bulge = 0;
  for (int k = lo; k < hi; ++k) {
    const int p = k;
    const int q = k + 1;
    const rotation r = k == lo ? rotation_against(p, q, d[lo] - mu, e[lo]) : rotation_against(p, q, e[k - 1], bulge);
    const double c = r.c;
    const double s = r.s;
    if (k > lo) {
      const double old = e[k - 1];
      e[k - 1] = c * old - s * bulge;
      cost.dropped += std::fabs(s * old + c * bulge);
    }
    const double app = d[p];
    const double aqq = d[q];
    const double apq = e[p];
    const double cs = c * s;
    d[p] = (c * c * app - 2 * cs * apq) + s * s * aqq;
    d[q] = (s * s * app + 2 * cs * apq) + c * c * aqq;
    e[p] = (c * c - s * s) * apq + cs * (app - aqq);
    if (q < hi) {
      const double old = e[q];
      bulge = -s * old;
      e[q] = c * old;
    }
    ++cost.rotations;
  }
}

// The eigenvalues of the symmetric tridiagonal matrix into d; every
// off-diagonal element is set to zero once negligible (or, should the
// iteration not settle, at the end) and counted as dropped.
void tridiagonal_eigenvalues(double* d, double* e, int n, reduction_cost& cost) {
  const auto negligible = [&](int i) { return std::fabs(e[i]) <= double_unit * (std::fabs(d[i]) + std::fabs(d[i + 1])); };
  int steps = 0;
  for (int hi = n - 1; hi > 0;) {
    if (e[hi - 1] == 0) {
      --hi;
      continue;
    }
    int lo = hi - 1;
    while (lo > 0 && e[lo - 1] != 0) --lo;
    if (++steps > 40 * n) break;
    qr_step(d, e, lo, hi, cost);
    for (int i = lo; i < hi; ++i) {
      if (e[i] != 0 && negligible(i)) {
        cost.dropped += std::fabs(e[i]);
        e[i] = 0;
      }
    }
  }
  for (int i = 0; i + 1 < n; ++i) cost.dropped += std::fabs(e[i]);
}

}  // namespace

int matrix_trace(const graph& g, matrix_kind kind) {
  if (trace_is_twice_edges(kind)) return 2 * g.edge_count();
  if (kind == matrix_kind::normalized_laplacian) {
    int non_isolated = 0;
    for (int i = 0; i < g.order; ++i) non_isolated += g.degree(i) > 0 ? 1 : 0;
    return non_isolated;
  }
  if (kind == matrix_kind::distance_laplacian || kind == matrix_kind::distance_signless_laplacian) {
    // The sum of the transmissions.
    const std::vector<int> m = integer_matrix(g, matrix_kind::distance);
    int sum = 0;
    for (const int d : m) sum += d;
    return sum;
  }
  return 0;
}

double fast_spectrum(const graph& g, matrix_kind kind, double* out) {
  const int n = g.order;
  if (n == 0) return 0;
  double a[max_order * max_order];
  fill_matrix(g, kind, a);
  double squares = 0;
  for (int k = 0; k < n * n; ++k) squares += a[k] * a[k];
  // Integer elements: the sum is exact, and so F up to one rounding; N's
  // (step 5) carry the summation's error.
  const bool normalized = kind == matrix_kind::normalized_laplacian;
  const double f = std::sqrt(squares) * (normalized ? 1 + 1e-10 : 1 + 2 * double_unit);
  if (f > 500) return std::numeric_limits<double>::infinity();

  // Givens reduction to tridiagonal form, then implicit QR steps with
  // Wilkinson's shift: several times fewer operations than Jacobi.
  reduction_cost cost;
  tridiagonalize(a, n, cost);
  double e[max_order];
  for (int p = 0; p < n; ++p) out[p] = a[p * n + p];
  for (int p = 0; p + 1 < n; ++p) e[p] = a[p * n + p + 1];
  tridiagonal_eigenvalues(out, e, n, cost);
  std::sort(out, out + n);
  // The dropped magnitudes were summed with relative error below the
  // number of terms times u: a factor 1 + 10^-10 covers it.
  const double own = cost.dropped * (1 + 1e-10) + static_cast<double>(cost.rotations) * per_rotation * double_unit * f;
  const double entries = normalized ? 2.01 * (double_unit + extended_unit) * f : 0;
  return (own + x87_error(n, f) + entries) * (1 + 1e-6);
}

}  // namespace spectral::search
