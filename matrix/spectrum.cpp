// The classical Jacobi eigenvalue method in x87 extended precision.
//
// Every step annihilates the off-diagonal element of largest magnitude with
// one plane rotation, until the off-diagonal measure (the sum of squares of
// the strict upper triangle) stops falling or has become negligible.  The
// diagonal left is rounded to 12 decimal places and sorted ascending.
//
// Every expression below is written in the exact order of operations the
// method fixes; each product is rounded to extended precision before it is
// added, and nothing is contracted or reassociated (-ffp-contract=off).
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix.h"

namespace spectral::matrix {

const long double symmetric_matrix::factor = static_cast<long double>(std::pow(10.0, 12));

namespace {

// The working matrix W: only the diagonal and the upper triangle are used,
// and at(p, q) maps (p, q) and (q, p) to the same element, 0-based.
class working_matrix {
 public:
  explicit working_matrix(int order) : n_(order), w_(static_cast<std::size_t>(order) * order) {}
  long double& at(int p, int q) {
    return p <= q ? w_[static_cast<std::size_t>(p) * n_ + q] : w_[static_cast<std::size_t>(q) * n_ + p];
  }
  int order() const { return n_; }

 private:
  int n_;
  std::vector<long double> w_;
};

struct pivot {
  long double magnitude = -1.0L;
  int i = 0;
  int j = 0;
};

// One sweep over the upper pairs in row order that yields both the
// off-diagonal measure  s = a(p, q) * a(p, q) + s  and the pivot: the first
// element, in row order, of strictly largest magnitude.  A NaN never wins.
long double measure_and_pivot(working_matrix& w, pivot& best) {
  const int n = w.order();
  long double s = 0.0L;
  best = pivot{};
  for (int p = 0; p < n - 1; ++p) {
    for (int q = p + 1; q < n; ++q) {
      const long double a = w.at(p, q);
      s = a * a + s;
      const long double magnitude = std::fabs(a);
      if (magnitude > best.magnitude) {
        best.magnitude = magnitude;
        best.i = p;
        best.j = q;
      }
    }
  }
  return s;
}

// The plane rotation (c, s) that annihilates a(i, j):
//   x = -a(i, j),  y = (a(j, j) - a(i, i)) / 2,  sigma = y < 0 ? -1 : +1,
//   r = sqrt(x x + y y),  omega = (sigma x) / r          (= sin 2 theta)
//   s = omega / sqrt((sqrt(1 - omega omega) + 1) 2)       (= sin theta)
//   c = sqrt(1 - s s)                                     (= cos theta)
struct rotation {
  long double c;
  long double s;
};

rotation rotation_for(working_matrix& w, int i, int j) {
  const long double x = -w.at(i, j);
  const long double y = (w.at(j, j) - w.at(i, i)) / 2.0L;
  const long double sigma = y < 0.0L ? -1.0L : 1.0L;
  const long double r = std::sqrt(x * x + y * y);
  const long double omega = (sigma * x) / r;
  const long double s = omega / std::sqrt((std::sqrt(1.0L - omega * omega) + 1.0L) * 2.0L);
  const long double c = std::sqrt(1.0L - s * s);
  return rotation{c, s};
}

// Applies the rotation to rows and columns i and j.  Every value is read
// from the state before the rotation: only rows i and j change, so they are
// the whole snapshot.
void apply_rotation(working_matrix& w, int i, int j, rotation rot, std::vector<long double>& snap_i,
                    std::vector<long double>& snap_j) {
  const int n = w.order();
  const long double c = rot.c;
  const long double s = rot.s;
  for (int k = 0; k < n; ++k) {
    snap_i[k] = w.at(i, k);
    snap_j[k] = w.at(j, k);
  }
  for (int k = 0; k < n; ++k) {
    if (k == i || k == j) continue;
    w.at(i, k) = snap_i[k] * c + snap_j[k] * s;
    w.at(j, k) = snap_j[k] * c - snap_i[k] * s;
  }
  const long double sii = snap_i[i];
  const long double sjj = snap_j[j];
  const long double sij = snap_i[j];
  w.at(i, i) = ((sii * c) * c + (sjj * s) * s) + ((sij + sij) * s) * c;
  w.at(j, j) = ((sii * s) * s + (sjj * c) * c) - ((sij + sij) * s) * c;
  // Not forced to zero: the rounding residue counts in the next measure.
  w.at(i, j) = ((sjj - sii) * s) * c + sij * (c * c - s * s);
}

// W(k, k) * factor, through double, rounded half away from zero, back to
// extended and divided by factor: the extended value nearest a multiple of
// 10^-12 (on a coarser grid once |W(k, k)| reaches 2^53 / 10^12).
long double round_to_12_decimals(long double value) {
  const long double scaled = value * symmetric_matrix::factor;
  const double rounded = std::round(static_cast<double>(scaled));
  return static_cast<long double>(rounded) / symmetric_matrix::factor;
}

}  // namespace

std::vector<long double> spectrum(const symmetric_matrix& m) {
  const int n = m.order();
  working_matrix w(n);
  for (int p = 0; p < n; ++p) {
    for (int q = p; q < n; ++q) w.at(p, q) = m.stored(p, q);
  }
  std::vector<long double> result(static_cast<std::size_t>(n), 0.0L);
  std::vector<long double> snap_i(static_cast<std::size_t>(n));
  std::vector<long double> snap_j(static_cast<std::size_t>(n));

  // The threshold is the double constant 1e-20 compared with the extended M.
  const long double threshold = static_cast<long double>(1e-20);
  pivot next;
  long double measure = measure_and_pivot(w, next);
  for (;;) {
    if (!(next.magnitude > 0.0L)) break;
    apply_rotation(w, next.i, next.j, rotation_for(w, next.i, next.j), snap_i, snap_j);
    // Recomputed over all upper pairs after every rotation; the same sweep
    // finds the pivot of the next rotation.
    const long double new_measure = measure_and_pivot(w, next);
    if (!(new_measure < measure && measure >= threshold)) break;
    measure = new_measure;
  }

  for (int k = 0; k < n; ++k) result[k] = round_to_12_decimals(w.at(k, k));
  std::stable_sort(result.begin(), result.end(), [](long double a, long double b) { return a < b; });
  return result;
}

}  // namespace spectral::matrix
