#include "exact_spectrum.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "jacobi.h"
#include "number_text.h"

namespace spectral_search {

namespace {

// The adjacency matrix as the distance tools read it from a catalogue: 1 and
// 0 in long double.  Matrix_L and Matrix_Q then build L and Q exactly as the
// tools do (negative zeros included), always into a separate matrix.
symmetric_matrix adjacency_of(const graph& g) {
  symmetric_matrix a(g.order, 0.0L);
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) {
      if (g.adjacent(i, j)) a(i + 1, j + 1) = 1.0L;
    }
  }
  return a;
}

symmetric_matrix seidel_of(const graph& g) {
  symmetric_matrix s(g.order, 0.0L);
  for (int i = 0; i < g.order; ++i) {
    for (int j = i + 1; j < g.order; ++j) s(i + 1, j + 1) = g.adjacent(i, j) ? -1.0L : 1.0L;
  }
  return s;
}

}  // namespace

void exact_spectrum_ticks(const graph& g, matrix_kind kind, std::int64_t* out) {
  if (g.order == 0) return;
  std::vector<long double> values;
  if (kind == matrix_kind::seidel) {
    values = seidel_of(g).spectrum();
  } else {
    const symmetric_matrix a = adjacency_of(g);
    if (kind == matrix_kind::adjacency) {
      values = a.spectrum();
    } else {
      symmetric_matrix m(1, 0.0L);
      if (kind == matrix_kind::laplacian) {
        m.Matrix_L(a);
      } else {
        m.Matrix_Q(a);
      }
      values = m.spectrum();
    }
  }
  for (int p = 0; p < g.order; ++p) {
    // v * 10^12 is within a few units in the last place of the integer k
    // (|v| <= 2 * 61), far inside half a tick.
    const long double v = values[static_cast<std::size_t>(p)];
    const std::int64_t k = std::llroundl(v * static_cast<long double>(ticks_per_unit));
    if (!(tick_value(k) == v)) {
      throw std::runtime_error("eigenvalue " + std::to_string(p + 1) + " does not sit on the 12-decimal grid");
    }
    out[p] = k;
  }
}

long double tick_value(std::int64_t ticks) {
  return static_cast<long double>(static_cast<double>(ticks)) / symmetric_matrix::factor;
}

long double exact_distance(const std::int64_t* x, const std::int64_t* y, int order) {
  long double sum = 0.0L;
  for (int p = 0; p < order; ++p) sum = sum + std::fabs(tick_value(x[p]) - tick_value(y[p]));
  return sum;
}

std::size_t format_distance(long double value, char* buffer) { return formatGeneral(value, 12, buffer); }

}  // namespace spectral_search
