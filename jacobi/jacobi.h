// The matrix library: a symmetric matrix of long double, its text reader and
// writer, the graph matrices derived from an adjacency matrix, and the
// classical Jacobi eigenvalue solver.
//
// Every value is a long double in the x87 extended format, and every
// operation rounds once to that format in the order written in the sources.
#ifndef JACOBI_JACOBI_H
#define JACOBI_JACOBI_H

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

// A square matrix of order n >= 1 stored as one contiguous row-major block of
// n*n elements plus a table of n row pointers into it.  operator()(i, j) takes
// 1-based indices and always reaches the element at row min(i, j), column
// max(i, j), so the matrix reads as symmetric whatever is stored below the
// diagonal.  Copies are deep; every refill allocates fresh storage.
class symmetric_matrix {
 public:
  symmetric_matrix(int order, long double value);
  symmetric_matrix(const symmetric_matrix& other);
  ~symmetric_matrix();
  symmetric_matrix& operator=(const symmetric_matrix& other);

  // Becomes A with each diagonal element replaced by the sum of A's stored
  // row (the signless Laplacian D + A for an adjacency matrix).
  symmetric_matrix& Matrix_Q(const symmetric_matrix& A);
  // Becomes -A off the diagonal with the sums of A's stored rows on the
  // diagonal (the Laplacian D - A for an adjacency matrix).
  symmetric_matrix& Matrix_L(const symmetric_matrix& A);
  // The trace: twice the number of edges for a Laplacian matrix.
  long double Two_Times_Edges() const;

  bool operator==(const symmetric_matrix& other) const;
  bool operator!=(const symmetric_matrix& other) const;
  int order() const { return n; }
  long double& operator()(int i, int j) {
    if (j < i) {
      const int t = i;
      i = j;
      j = t;
    }
    return rows[i - 1][j - 1];
  }
  // Sum of the squares of the strict upper triangle, in row order, no root.
  long double norm2() const;
  // All n eigenvalues, each rounded to 12 decimal places, ascending.
  std::vector<long double> spectrum() const;

  // Exactly 10^12: the scale of the eigenvalue rounding.
  static const long double factor;

 private:
  friend std::istream& operator>>(std::istream& in, symmetric_matrix& m);

  // Row-major element (r, c), 0-based, with no mirroring.
  long double stored(int r, int c) const { return rows[r][c]; }
  void allocate(int order);
  void release();

  int n;
  long double** rows;
};

// Writes each row as its n elements, each followed by one blank, then "\n".
std::ostream& operator<<(std::ostream& out, symmetric_matrix& m);

// Reads one matrix in the catalogue's text format.  The first line holding a
// number fixes the order; the other rows follow as whitespace-separated
// numbers.  On success the stream is left right behind the last number.
//
// The input ending before the matrix is complete throws the text
// "Unexpected end of file" (a const char*).  A number that cannot be read
// throws matrix_format_error.  In both cases m is left untouched.
std::istream& operator>>(std::istream& in, symmetric_matrix& m);

// A number in a matrix that the standard extraction cannot read (a lone "-",
// "1e", a word, a value outside the range of long double).
class matrix_format_error : public std::runtime_error {
 public:
  explicit matrix_format_error(std::string text_found)
      : std::runtime_error("cannot read a number from \"" + text_found + "\""),
        text(std::move(text_found)) {}
  std::string text;
};

#endif
