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
// Values held in x87 registers keep the full 80-bit format, so which of them
// the compiler keeps in registers does not change any result.
#include <algorithm>
#include <cmath>
#include <vector>

#include "matrix.h"
#include "working_matrix.h"

namespace spectral::matrix {

const long double symmetric_matrix::factor = static_cast<long double>(std::pow(10.0, 12));

namespace {

struct pivot {
  long double magnitude;
  int i;
  int j;
};

// One sweep over the upper pairs in row order that yields both the
// off-diagonal measure  s = a(p, q) * a(p, q) + s  and the pivot: the first
// element, in row order, of strictly largest magnitude.  A NaN never wins.
// The running values are locals, so that the compiler keeps them in
// registers: stores into a pivot in memory could alias the elements.
long double measure_and_pivot(const working_matrix& w, pivot& best) {
  const int n = w.order();
  long double s = 0.0L;
  long double top = -1.0L;
  int top_i = 0;
  int top_j = 0;
  for (int p = 0; p < n - 1; ++p) {
    const long double* row = w.row(p);
    for (int q = p + 1; q < n; ++q) {
      const long double a = row[q];
      s = a * a + s;
      const long double magnitude = std::fabs(a);
      if (magnitude > top) {
        top = magnitude;
        top_i = p;
        top_j = q;
      }
    }
  }
  best = pivot{top, top_i, top_j};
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

rotation rotation_for(long double aij, long double aii, long double ajj) {
  const long double x = -aij;
  const long double y = (ajj - aii) / 2.0L;
  const long double sigma = y < 0.0L ? -1.0L : 1.0L;
  const long double r = std::sqrt(x * x + y * y);
  const long double omega = (sigma * x) / r;
  const long double s = omega / std::sqrt((std::sqrt(1.0L - omega * omega) + 1.0L) * 2.0L);
  const long double c = std::sqrt(1.0L - s * s);
  return rotation{c, s};
}

// Rotates the pair (a(i, k), a(j, k)) of one k other than i and j.  Both new
// values come from the two old ones alone, which are read before either is
// written: that is all the snapshot of the rotation has to keep for them.
inline void rotate_pair(long double& ik, long double& jk, long double c, long double s) {
  const long double old_ik = ik;
  const long double old_jk = jk;
  ik = old_ik * c + old_jk * s;
  jk = old_jk * c - old_ik * s;
}

// Applies the rotation to rows and columns i < j.  Only the upper triangle
// is stored, so a(i, k) and a(j, k) are found in a column above the diagonal
// and in a row right of it; the three ranges of k each get their own loop,
// so that no element access has to choose its triangle.  The pivot block is
// read before anything is written.
void apply_rotation(working_matrix& w, int i, int j, rotation rot) {
  const int n = w.order();
  const long double c = rot.c;
  const long double s = rot.s;
  long double* row_i = w.row(i);
  long double* row_j = w.row(j);
  const long double sii = row_i[i];
  const long double sjj = row_j[j];
  const long double sij = row_i[j];
  for (int k = 0; k < i; ++k) {
    long double* row_k = w.row(k);
    rotate_pair(row_k[i], row_k[j], c, s);
  }
  for (int k = i + 1; k < j; ++k) rotate_pair(row_i[k], w.row(k)[j], c, s);
  for (int k = j + 1; k < n; ++k) rotate_pair(row_i[k], row_j[k], c, s);
  row_i[i] = ((sii * c) * c + (sjj * s) * s) + ((sij + sij) * s) * c;
  row_j[j] = ((sii * s) * s + (sjj * c) * c) - ((sij + sij) * s) * c;
  // Not forced to zero: the rounding residue counts in the next measure.
  row_i[j] = ((sjj - sii) * s) * c + sij * (c * c - s * s);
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
    long double* row = w.row(p);
    for (int q = p; q < n; ++q) row[q] = m.stored(p, q);
  }
  std::vector<long double> result(static_cast<std::size_t>(n), 0.0L);

  // The threshold is the double constant 1e-20 compared with the extended M.
  const long double threshold = static_cast<long double>(1e-20);
  pivot next;
  long double measure = measure_and_pivot(w, next);
  for (;;) {
    if (!(next.magnitude > 0.0L)) break;
    const int i = next.i;
    const int j = next.j;
    apply_rotation(w, i, j, rotation_for(w.row(i)[j], w.row(i)[i], w.row(j)[j]));
    // Recomputed over all upper pairs after every rotation; the same sweep
    // finds the pivot of the next rotation.
    const long double new_measure = measure_and_pivot(w, next);
    if (!(new_measure < measure && measure >= threshold)) break;
    measure = new_measure;
  }

  for (int k = 0; k < n; ++k) result[k] = round_to_12_decimals(w.row(k)[k]);
  std::stable_sort(result.begin(), result.end(), [](long double a, long double b) { return a < b; });
  return result;
}

}  // namespace spectral::matrix
