// The matrix library: a symmetric matrix of long double, the graph matrices
// derived from an adjacency matrix, and the classical Jacobi eigenvalue
// solver.  It knows no text format and no file.
//
// Every value is a long double in the x87 extended format, and every
// operation rounds once to that format in the order written in the sources.
#ifndef SPECTRAL_MATRIX_MATRIX_H
#define SPECTRAL_MATRIX_MATRIX_H

#include <cstddef>
#include <vector>

namespace spectral::matrix {

// A square matrix of order n >= 1 stored as one contiguous row-major block of
// n*n elements plus a table of n row pointers into it.  operator()(i, j) takes
// the 1-based indices in which the method is written, at(i, j) 0-based ones;
// both reach the element at row min(i, j), column max(i, j), so the matrix
// reads as symmetric whatever is stored below the diagonal.  Copies are
// deep; every refill allocates fresh storage.
class symmetric_matrix {
 public:
  symmetric_matrix(int order, long double value);
  // The order*order elements in row-major order, stored as they are.
  symmetric_matrix(int order, const std::vector<long double>& row_major);
  symmetric_matrix(const symmetric_matrix& other);
  ~symmetric_matrix();
  symmetric_matrix& operator=(const symmetric_matrix& other);

  bool operator==(const symmetric_matrix& other) const;
  bool operator!=(const symmetric_matrix& other) const;
  int order() const { return n; }
  long double& operator()(int i, int j) { return upper(i - 1, j - 1); }
  long double operator()(int i, int j) const { return const_cast<symmetric_matrix&>(*this).upper(i - 1, j - 1); }
  long double& at(int i, int j) { return upper(i, j); }
  long double at(int i, int j) const { return const_cast<symmetric_matrix&>(*this).upper(i, j); }
  // Row-major element (r, c), 0-based, with no mirroring.
  long double stored(int r, int c) const { return rows[r][c]; }
  // Sum of the squares of the strict upper triangle, in row order, no root.
  long double norm2() const;

  // Exactly 10^12: the scale of the eigenvalue rounding.
  static const long double factor;

 private:
  long double& upper(int i, int j) { return i <= j ? rows[i][j] : rows[j][i]; }
  void allocate(int order);
  void release();

  int n;
  long double** rows;
};

// A new matrix: A with each diagonal element replaced by the sum of A's stored row (the
// signless Laplacian D + A for an adjacency matrix).
symmetric_matrix Matrix_Q(const symmetric_matrix& a);
// A new matrix: -A off the diagonal with the sums of A's stored rows on the diagonal (the
// Laplacian D - A for an adjacency matrix).
symmetric_matrix Matrix_L(const symmetric_matrix& a);
// The trace: twice the number of edges for a Laplacian matrix.
long double Two_Times_Edges(const symmetric_matrix& m);
// All n eigenvalues by the classical Jacobi method, each rounded to 12
// decimal places, ascending.
std::vector<long double> spectrum(const symmetric_matrix& m);

// The energy of n eigenvalues about their mean d = trace / n:
//   E = sum over j = 0 .. n-1, in that order, from 0, of |eigenvalues[j] - d|.
// For a Laplacian (trace 2m) it is the Laplacian energy the energy tool
// writes, for the signless Laplacian the signless one, and for a matrix of
// trace 0 (A, the Seidel matrix) d is +0 and E = sum |lambda|, the graph
// energy: x - (+0) is x.  Every program takes its energies from here.
long double energy_about_mean(const long double* eigenvalues, int n, long double trace);

}  // namespace spectral::matrix

#endif
