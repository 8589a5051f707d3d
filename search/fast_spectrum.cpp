// The cyclic Jacobi method in double, and the bound that makes it a filter.
//
// Why the bound holds.  Write u for the unit roundoff of a format (2^-53 for
// double, 2^-64 for x87 extended) and F for the Frobenius norm of the graph
// matrix M.
//
// 1. One computed plane rotation.  Both Jacobi codes compute c and s with
//    c^2 + s^2 = 1 + d, |d| <= 6u, and every element of the rotated matrix
//    from the old elements with at most eight roundings.  So the computed
//    matrix is R^T W R (1 + d) + E with R exactly orthogonal and
//    ||E||_F <= 8u (1 + d) 2 ||W||_F: its eigenvalues, in ascending order,
//    lie within (6 + 16 + 1)u ||W||_F of W's (Weyl), and ||W||_F stays
//    within a factor 1 + 23u of F.  We charge every rotation 64 u F.
// 2. The end.  The diagonal D of the final matrix W differs from W by its
//    off-diagonal part O, so the ascending diagonal lies within
//    ||O||_2 <= ||O||_F of W's ascending eigenvalues (Weyl again).
// 3. The double code below counts its rotations and measures ||O||_F, so
//    its bound is ||O||_F + rotations * 64 u F (with a margin for the
//    rounding of those two figures).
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
// Both spectra are ascending, so each of their p-th values lies within its
// bound of the true p-th eigenvalue, and within the sum of both bounds of
// the other's.
#include "fast_spectrum.h"

#include <algorithm>
#include <cmath>

namespace spectral_search {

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
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double v = 0;
      if (i != j) {
        const bool edge = g.adjacent(i, j);
        switch (kind) {
          case matrix_kind::adjacency:
          case matrix_kind::signless_laplacian:
            v = edge ? 1 : 0;
            break;
          case matrix_kind::laplacian:
            v = edge ? -1 : 0;
            break;
          case matrix_kind::seidel:
            v = edge ? -1 : 1;
            break;
        }
      } else if (kind == matrix_kind::laplacian || kind == matrix_kind::signless_laplacian) {
        v = g.degree(i);
      }
      a[i * n + j] = v;
    }
  }
}

double off_diagonal_squares(const double* a, int n) {
  double sum = 0;
  for (int p = 0; p < n; ++p) {
    for (int q = p + 1; q < n; ++q) sum += a[p * n + q] * a[p * n + q];
  }
  return sum;
}

struct rotation {
  int p;
  int q;
  double c;
  double s;
};

// The rotation in the plane (p, q), p < q, that annihilates a(p, q) up to
// rounding.
rotation rotation_for(const double* a, int n, int p, int q) {
  const double app = a[p * n + p];
  const double aqq = a[q * n + q];
  const double apq = a[p * n + q];
  const double theta = (aqq - app) / (2 * apq);
  const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
  const double c = 1 / std::sqrt(t * t + 1);
  return rotation{p, q, c, t * c};
}

// Applies the rotation; every element it changes is computed from the old
// ones (step 1).
void rotate(double* a, int n, const rotation& r) {
  const int p = r.p;
  const int q = r.q;
  const double c = r.c;
  const double s = r.s;
  const double app = a[p * n + p];
  const double aqq = a[q * n + q];
  const double apq = a[p * n + q];
  for (int k = 0; k < n; ++k) {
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

}  // namespace

int matrix_trace(const graph& g, matrix_kind kind) {
  if (kind == matrix_kind::adjacency || kind == matrix_kind::seidel) return 0;
  return 2 * g.edge_count();
}

double fast_spectrum(const graph& g, matrix_kind kind, double* out) {
  const int n = g.order;
  if (n == 0) return 0;
  double a[max_order * max_order];
  fill_matrix(g, kind, a);
  double squares = 0;
  for (int k = 0; k < n * n; ++k) squares += a[k] * a[k];
  // Integer elements: the sum is exact, and so F up to one rounding.
  const double f = std::sqrt(squares) * (1 + 2 * double_unit);

  // Sweeps until the off-diagonal part is far below what the bound can
  // use (about 10^-13 F); the bound holds however many sweeps it took.
  // Each sweep visits every pair once in the round-robin order: a round
  // is up to n / 2 disjoint planes, whose rotations change none of each
  // other's three elements, so all their angles are computed first (side
  // by side, rather than one long chain of divisions and roots) and the
  // rotations applied after, exactly as if one by one.
  const double enough = 1e-26 * squares;
  const int slots = n + (n & 1);  // slot n, for odd n, pairs with nothing
  int seat[max_order + 1];
  for (int k = 0; k < slots; ++k) seat[k] = k;
  rotation round[max_order / 2 + 1];
  long rotations = 0;
  double off = off_diagonal_squares(a, n);
  for (int sweep = 0; sweep < 64 && off > enough; ++sweep) {
    for (int r = 0; r + 1 < slots; ++r) {
      int planes = 0;
      for (int k = 0; k < slots / 2; ++k) {
        const int p = std::min(seat[k], seat[slots - 1 - k]);
        const int q = std::max(seat[k], seat[slots - 1 - k]);
        if (q < n && a[p * n + q] != 0) round[planes++] = rotation{p, q, 0, 0};
      }
      for (int k = 0; k < planes; ++k) round[k] = rotation_for(a, n, round[k].p, round[k].q);
      for (int k = 0; k < planes; ++k) rotate(a, n, round[k]);
      rotations += planes;
      // Seat 0 stays; the others move round by one.
      const int last = seat[slots - 1];
      for (int k = slots - 1; k > 1; --k) seat[k] = seat[k - 1];
      if (slots > 1) seat[1] = last;
    }
    off = off_diagonal_squares(a, n);
  }
  for (int p = 0; p < n; ++p) out[p] = a[p * n + p];
  std::sort(out, out + n);
  // ||O||_F = sqrt(2 off), off summed with relative error below N u.
  const double remainder = std::sqrt(2 * off * (1 + n * n * double_unit));
  const double own = remainder + static_cast<double>(rotations) * per_rotation * double_unit * f;
  return (own + x87_error(n, f)) * (1 + 1e-6);
}

}  // namespace spectral_search
