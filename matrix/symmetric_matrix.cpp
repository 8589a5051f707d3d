// Storage, copying, comparison and the graph-matrix operations of
// symmetric_matrix.
#include <cmath>

#include "matrix.h"

namespace spectral::matrix {

void symmetric_matrix::allocate(int order) {
  n = order;
  rows = new long double*[order];
  rows[0] = nullptr;  // safe to release should the block allocation fail
  long double* block = new long double[static_cast<std::size_t>(order) * order];
  for (int r = 0; r < order; ++r) rows[r] = block + static_cast<std::size_t>(r) * order;
}

void symmetric_matrix::release() {
  if (rows != nullptr) {
    delete[] rows[0];
    delete[] rows;
    rows = nullptr;
  }
}

symmetric_matrix::symmetric_matrix(int order, long double value) : n(0), rows(nullptr) {
  allocate(order);
  const std::size_t count = static_cast<std::size_t>(n) * n;
  for (std::size_t k = 0; k < count; ++k) rows[0][k] = 0.0L;
  for (int i = 0; i < n; ++i) rows[i][i] = value;
}

symmetric_matrix::symmetric_matrix(int order, const std::vector<long double>& row_major) : n(0), rows(nullptr) {
  allocate(order);
  const std::size_t count = static_cast<std::size_t>(n) * n;
  for (std::size_t k = 0; k < count; ++k) rows[0][k] = row_major[k];
}

symmetric_matrix::symmetric_matrix(const symmetric_matrix& other) : n(0), rows(nullptr) {
  allocate(other.n);
  const std::size_t count = static_cast<std::size_t>(n) * n;
  for (std::size_t k = 0; k < count; ++k) rows[0][k] = other.rows[0][k];
}

symmetric_matrix::~symmetric_matrix() { release(); }

symmetric_matrix& symmetric_matrix::operator=(const symmetric_matrix& other) {
  if (this == &other) return *this;
  release();
  allocate(other.n);
  const std::size_t count = static_cast<std::size_t>(n) * n;
  for (std::size_t k = 0; k < count; ++k) rows[0][k] = other.rows[0][k];
  return *this;
}

// Q = A with a(i, i) replaced by the sum of A's whole stored row i, the
// diagonal element itself included:  s = a(i, n) + (... + (a(i, 1) + 0)).
symmetric_matrix Matrix_Q(const symmetric_matrix& a) {
  const int n = a.order();
  std::vector<long double> q(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    long double s = 0.0L;
    for (int j = 0; j < n; ++j) {
      q[static_cast<std::size_t>(i) * n + j] = a.stored(i, j);
      s = a.stored(i, j) + s;
    }
    q[static_cast<std::size_t>(i) * n + i] = s;
  }
  return symmetric_matrix(n, q);
}

// L = -A off the diagonal; a(i, i) = -(sum of the negated stored row i).
// Zero elements become negative zeros, as negation makes them.
symmetric_matrix Matrix_L(const symmetric_matrix& a) {
  const int n = a.order();
  std::vector<long double> l(static_cast<std::size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    long double s = 0.0L;
    for (int j = 0; j < n; ++j) {
      const long double negated = -a.stored(i, j);
      l[static_cast<std::size_t>(i) * n + j] = negated;
      s = negated + s;
    }
    l[static_cast<std::size_t>(i) * n + i] = -s;
  }
  return symmetric_matrix(n, l);
}

long double Two_Times_Edges(const symmetric_matrix& m) {
  long double t = 0.0L;
  for (int i = 0; i < m.order(); ++i) t = m.stored(i, i) + t;
  return t;
}

// Element by element over the whole stored block; a NaN is unequal to
// everything, +0 equals -0.
bool symmetric_matrix::operator==(const symmetric_matrix& other) const {
  if (n != other.n) return false;
  const std::size_t count = static_cast<std::size_t>(n) * n;
  for (std::size_t k = 0; k < count; ++k) {
    if (!(rows[0][k] == other.rows[0][k])) return false;
  }
  return true;
}

bool symmetric_matrix::operator!=(const symmetric_matrix& other) const { return !(*this == other); }

// s = a(i, j) * a(i, j) + s over the strict upper triangle in row order.
long double symmetric_matrix::norm2() const {
  long double s = 0.0L;
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) s = rows[i][j] * rows[i][j] + s;
  }
  return s;
}

}  // namespace spectral::matrix
