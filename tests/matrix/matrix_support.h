// Small helpers shared by the matrix library tests: building matrices from
// text or from edge lists, looking at the stored block, and comparing
// extended values bit for bit.
#ifndef TESTS_JACOBI_MATRIX_SUPPORT_H
#define TESTS_JACOBI_MATRIX_SUPPORT_H

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "matrix.h"
#include "matrix_text.h"

namespace matrix_test {

using spectral::catalogue::matrix_read;
using spectral::catalogue::read_matrix;
using spectral::matrix::symmetric_matrix;
using spectral::matrix::Matrix_L;
using spectral::matrix::Matrix_Q;
using spectral::matrix::spectrum;
using spectral::matrix::Two_Times_Edges;

// Reads one matrix into m as the catalogue pass takes it: m becomes the
// matrix read when it is complete and stays as it was otherwise.
inline matrix_read::status read_into(std::istream& in, symmetric_matrix& m) {
  matrix_read got = read_matrix(in);
  if (got.matrix) m = *got.matrix;
  return got.result;
}

// The ten meaningful bytes of an x87 extended value as hex, most significant
// first, so that failures show both the value and its exact pattern.
inline std::string bits(long double v) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &v, sizeof v);
  char text[64];
  int length = std::snprintf(text, sizeof text, "%.21Lg [", v);
  for (int k = 9; k >= 0; --k) length += std::snprintf(text + length, sizeof text - length, "%02x", raw[k]);
  std::snprintf(text + length, sizeof text - length, "]");
  return text;
}

inline std::vector<std::string> patterns(const std::vector<long double>& values) {
  std::vector<std::string> out;
  for (long double v : values) out.push_back(bits(v));
  return out;
}

// All n*n stored elements in row order.  The element block is contiguous and
// starts at element (1, 1), so this sees the lower triangle as well.
inline std::vector<long double> stored(symmetric_matrix& m) {
  const long double* block = &m(1, 1);
  return std::vector<long double>(block, block + static_cast<std::size_t>(m.order()) * m.order());
}

// A matrix read from catalogue text; the stored block keeps what was read,
// lower triangle included.
inline symmetric_matrix parse(const std::string& text) {
  std::istringstream in(text);
  symmetric_matrix m(1, 0.0L);
  read_into(in, m);
  return m;
}

inline std::string write(const symmetric_matrix& m) {
  std::ostringstream out;
  spectral::catalogue::write_matrix(out, m);
  return out.str();
}

using edge_list = std::vector<std::pair<int, int>>;

// The adjacency matrix of a graph on vertices 1 ... n; both triangles set.
inline symmetric_matrix adjacency(int n, const edge_list& edges) {
  std::string text;
  std::vector<int> a(static_cast<std::size_t>(n) * n, 0);
  for (const auto& e : edges) {
    a[(e.first - 1) * n + (e.second - 1)] = 1;
    a[(e.second - 1) * n + (e.first - 1)] = 1;
  }
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) text += std::to_string(a[r * n + c]) + " ";
    text += "\n";
  }
  return parse(text);
}

inline edge_list path_edges(int n) {
  edge_list edges;
  for (int v = 1; v < n; ++v) edges.emplace_back(v, v + 1);
  return edges;
}

inline edge_list cycle_edges(int n) {
  edge_list edges = path_edges(n);
  edges.emplace_back(n, 1);
  return edges;
}

}  // namespace matrix_test

#endif
