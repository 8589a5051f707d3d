#include "arithmetic/exact_spectrum.h"

#include <cmath>
#include <string>
#include <vector>

#include "arithmetic/graph_matrices.h"
#include "error.h"
#include "matrix.h"
#include "number_text.h"

namespace spectral::search {

using spectral::matrix::symmetric_matrix;

namespace {

// N in extended precision: 1 on the diagonal of a vertex of degree d > 0
// and 0 on an isolated one's, -1 / sqrtl(d(i) d(j)) for an edge (the
// product is an exact small integer; sqrtl and the division round once
// each), 0 elsewhere.
symmetric_matrix normalized_laplacian_matrix(const graph& g) {
  symmetric_matrix m(g.order, 0.0L);
  for (int i = 0; i < g.order; ++i) {
    const int di = g.degree(i);
    m(i + 1, i + 1) = di > 0 ? 1.0L : 0.0L;
    for (int j = i + 1; j < g.order; ++j) {
      if (!g.adjacent(i, j)) continue;
      m(i + 1, j + 1) = -1.0L / sqrtl(static_cast<long double>(di) * static_cast<long double>(g.degree(j)));
    }
  }
  return m;
}

// D, DL and DQ: integers, exact in long double.
symmetric_matrix distance_matrix(const graph& g, matrix_kind kind) {
  const std::vector<int> entries = integer_matrix(g, kind);
  symmetric_matrix m(g.order, 0.0L);
  for (int i = 0; i < g.order; ++i) {
    for (int j = i; j < g.order; ++j) m(i + 1, j + 1) = static_cast<long double>(entries[static_cast<std::size_t>(i) * g.order + j]);
  }
  return m;
}

// The matrix the distance tools build from a catalogue entry, as
// spectrum() sees it.  spectrum() reads only the diagonal and the upper
// triangle, so those are set here to the very values the tools hold there:
//   A: 1 and +0 as read from the text "1" and "0";
//   Q: A, and on the diagonal Matrix_Q's row sum, the degree (+0 for 0);
//   L: Matrix_L's negation, -1 and -0, and on the diagonal -(sum of the
//      negated row), the degree, or -0 for an isolated vertex (the sum of
//      negative zeros from +0 stays +0);
//   S: J - I - 2A, -1 and +1 off the diagonal, +0 on it.
// (The sums are exact small integers, so they are the values Matrix_Q and
// Matrix_L leave there.)
symmetric_matrix graph_matrix(const graph& g, matrix_kind kind) {
  if (kind == matrix_kind::normalized_laplacian) return normalized_laplacian_matrix(g);
  if (needs_connected(kind)) return distance_matrix(g, kind);
  if (!has_spectrum(kind)) throw error::failure("the matrix AC has no spectrum of its own");
  symmetric_matrix m(g.order, 0.0L);
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) {
      const bool edge = g.adjacent(i, j);
      long double v = 0.0L;
      switch (kind) {
        case matrix_kind::adjacency:
        case matrix_kind::signless_laplacian:
          v = edge ? 1.0L : 0.0L;
          break;
        case matrix_kind::laplacian:
          v = edge ? -1.0L : -0.0L;
          break;
        case matrix_kind::seidel:
          v = edge ? -1.0L : 1.0L;
          break;
        default:
          break;
      }
      m(i + 1, j + 1) = v;
    }
    const int degree = g.degree(i);
    if (kind == matrix_kind::signless_laplacian) m(i + 1, i + 1) = static_cast<long double>(degree);
    if (kind == matrix_kind::laplacian) m(i + 1, i + 1) = degree > 0 ? static_cast<long double>(degree) : -0.0L;
  }
  return m;
}

}  // namespace

void exact_spectrum_ticks(const graph& g, matrix_kind kind, std::int64_t* out) {
  if (g.order == 0) return;
  const std::vector<long double> values = spectral::matrix::spectrum(graph_matrix(g, kind));
  for (int p = 0; p < g.order; ++p) {
    // v * 10^12 is within a few units in the last place of the integer k
    // (|v| <= 2 * 61 for A, L, Q, S and N; the distance matrices' larger
    // values are caught by the check below), far inside half a tick.
    const long double v = values[static_cast<std::size_t>(p)];
    const std::int64_t k = std::llroundl(v * static_cast<long double>(ticks_per_unit));
    if (!(tick_value(k) == v)) {
      throw error::failure("eigenvalue " + std::to_string(p + 1) + " does not sit on the 12-decimal grid");
    }
    out[p] = k;
  }
}

long double tick_value(std::int64_t ticks) {
  return static_cast<long double>(static_cast<double>(ticks)) / spectral::matrix::symmetric_matrix::factor;
}

long double exact_distance(const std::int64_t* x, const std::int64_t* y, int order) {
  long double sum = 0.0L;
  for (int p = 0; p < order; ++p) sum = sum + std::fabs(tick_value(x[p]) - tick_value(y[p]));
  return sum;
}

std::size_t format_distance(long double value, char* buffer) { return spectral::console::format_general(value, 12, buffer); }

}  // namespace spectral::search
