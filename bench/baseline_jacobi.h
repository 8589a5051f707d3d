// The straightforward version of the classical Jacobi method, the yardstick
// of the benchmarks: a plain matrix class with a row table, and a spectrum
// that copies the whole matrix for every rotation, searches the pivot in one
// sweep and recomputes the off-diagonal measure in another.  Same method,
// same order of operations, so its eigenvalues are bit-identical to the
// library's; only the bookkeeping is naive.
#ifndef BENCH_BASELINE_JACOBI_H
#define BENCH_BASELINE_JACOBI_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace baseline {

class matrix {
 public:
  matrix(int order, long double value) : n(order) {
    allocate();
    for (int k = 0; k < n * n; ++k) rows[0][k] = 0.0L;
    for (int k = 0; k < n; ++k) rows[k][k] = value;
  }
  matrix(const matrix& other) : n(other.n) {
    allocate();
    for (int k = 0; k < n * n; ++k) rows[0][k] = other.rows[0][k];
  }
  ~matrix() { release(); }
  matrix& operator=(const matrix& other) {
    if (&other == this) return *this;
    release();
    n = other.n;
    allocate();
    for (int k = 0; k < n * n; ++k) rows[0][k] = other.rows[0][k];
    return *this;
  }

  // Becomes `a` with its row sums on the diagonal (signless Laplacian).
  matrix& signless_laplacian(const matrix& a) {
    if (&a == this) return *this;
    *this = a;
    for (int i = 0; i < n; ++i) {
      long double s = 0.0L;
      for (int j = 0; j < n; ++j) s = rows[i][j] + s;
      rows[i][i] = s;
    }
    return *this;
  }
  // Becomes -a off the diagonal with a's row sums on it (Laplacian).
  matrix& laplacian(const matrix& a) {
    if (&a == this) return *this;
    release();
    n = a.n;
    allocate();
    for (int k = 0; k < n * n; ++k) rows[0][k] = -a.rows[0][k];
    for (int i = 0; i < n; ++i) {
      long double s = 0.0L;
      for (int j = 0; j < n; ++j) s = rows[i][j] + s;
      rows[i][i] = -s;
    }
    return *this;
  }

  int order() const { return n; }
  long double& operator()(int i, int j) {
    if (j < i) std::swap(i, j);
    return rows[i - 1][j - 1];
  }
  long double get(int i, int j) const {
    if (j < i) std::swap(i, j);
    return rows[i - 1][j - 1];
  }
  long double norm2() const {
    long double s = 0.0L;
    for (int i = 1; i < n; ++i)
      for (int j = i + 1; j <= n; ++j) s = get(i, j) * get(i, j) + s;
    return s;
  }
  long double trace() const {
    long double t = 0.0L;
    for (int i = 1; i <= n; ++i) t = get(i, i) + t;
    return t;
  }

  // Replaces the order and storage (the reader's way in).
  void reset(int order) {
    release();
    n = order;
    allocate();
  }
  long double* element_block() { return rows[0]; }

  std::vector<long double> spectrum(long* rotation_count = nullptr) const;

 private:
  void allocate() {
    rows = new long double*[n];
    rows[0] = new long double[static_cast<std::size_t>(n) * n];
    for (int k = 1; k < n; ++k) rows[k] = rows[k - 1] + n;
  }
  void release() {
    if (rows != nullptr) {
      delete[] rows[0];
      delete[] rows;
      rows = nullptr;
    }
  }

  int n;
  long double** rows = nullptr;
};

inline std::vector<long double> matrix::spectrum(long* rotation_count) const {
  static const long double factor = static_cast<long double>(std::pow(10.0, 12));
  matrix w(*this);
  std::vector<long double> result(static_cast<std::size_t>(n), 0.0L);
  long double measure = norm2();
  long rotations = 0;
  for (;;) {
    long double p = -1.0L;
    int i = 0;
    int j = 0;
    for (int r = 1; r < n; ++r)
      for (int c = r + 1; c <= n; ++c)
        if (std::fabs(w(r, c)) > p) {
          p = std::fabs(w(r, c));
          i = r;
          j = c;
        }
    if (!(p > 0.0L)) break;

    const long double x = -w(i, j);
    const long double y = (w(j, j) - w(i, i)) / 2.0L;
    const long double sigma = y < 0.0L ? -1.0L : 1.0L;
    const long double rr = std::sqrt(x * x + y * y);
    const long double omega = (sigma * x) / rr;
    const long double s = omega / std::sqrt((std::sqrt(1.0L - omega * omega) + 1.0L) * 2.0L);
    const long double c = std::sqrt(1.0L - s * s);

    matrix* snapshot = new matrix(w);
    matrix& S = *snapshot;
    for (int k = 1; k <= n; ++k) {
      if (k == i || k == j) continue;
      w(i, k) = S(i, k) * c + S(j, k) * s;
      w(j, k) = S(j, k) * c - S(i, k) * s;
    }
    w(i, i) = ((S(i, i) * c) * c + (S(j, j) * s) * s) + ((S(i, j) + S(i, j)) * s) * c;
    w(j, j) = ((S(i, i) * s) * s + (S(j, j) * c) * c) - ((S(i, j) + S(i, j)) * s) * c;
    w(i, j) = ((S(j, j) - S(i, i)) * s) * c + S(i, j) * (c * c - s * s);
    const long double next = w.norm2();
    delete snapshot;
    ++rotations;

    if (!(next < measure && measure >= static_cast<long double>(1e-20))) break;
    measure = next;
  }
  for (int k = 1; k <= n; ++k) {
    const long double scaled = w(k, k) * factor;
    result[k - 1] = static_cast<long double>(std::round(static_cast<double>(scaled))) / factor;
  }
  std::stable_sort(result.begin(), result.end(), [](long double a, long double b) { return a < b; });
  if (rotation_count != nullptr) *rotation_count += rotations;
  return result;
}

}  // namespace baseline

#endif
